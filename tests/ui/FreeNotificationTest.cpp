#include <gtest/gtest.h>

#include <vector>

#include "component/TComponent.h"

namespace {

// Holds a reference to another component, as a grid holds its data source.
class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    void Watch(TComponent* target) {
        if (target_) RemoveFreeNotification(target_);
        target_ = target;
        if (target_) FreeNotification(target_);
    }
    TComponent* Target() const { return target_; }
    std::vector<TComponent*> removed;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation != opRemove) return;
        removed.push_back(component);
        if (component == target_) target_ = nullptr;
    }

private:
    TComponent* target_ = nullptr;
};

TEST(FreeNotification, DestroyingTheTargetClearsTheReference) {
    TComponent owner;
    auto* watcher = new TWatcher(&owner);
    auto* target = new TComponent(&owner);
    watcher->Watch(target);
    watcher->Watch(target);  // asked twice, told once
    // The owner destroys the newest first: the target goes before the watcher.
    delete target;
    EXPECT_EQ(watcher->Target(), nullptr);
    EXPECT_EQ(watcher->removed, (std::vector<TComponent*>{target}));
}

TEST(FreeNotification, DestroyingTheWatcherEndsTheNotification) {
    auto* target = new TComponent;
    {
        TWatcher watcher;
        watcher.Watch(target);
    }
    delete target;  // must not tell the destroyed watcher

    TWatcher watcher;
    TComponent first;
    {
        TComponent second;
        watcher.Watch(&second);
        watcher.Watch(&first);  // stops watching second
    }
    EXPECT_TRUE(watcher.removed.empty());
    EXPECT_EQ(watcher.Target(), &first);
}

}  // namespace
