#include "component/TComponent.h"

#include <algorithm>

#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    for (TComponent* watched : watched_) std::erase(watched->notified_, this);
    // Copied: a notified component may end other notifications meanwhile.
    std::vector<TComponent*> notified = std::move(notified_);
    notified_.clear();
    for (TComponent* other : notified) {
        std::erase(other->watched_, this);
        other->Notification(this, opRemove);
    }
    // Newest first, so a component never outlives one created before it.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(std::string name) {
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw Exception("A component named " + name + " already exists in " +
                            (owner_->Name().empty() ? owner_->ClassInfo().Name : owner_->Name()));
    }
    name_ = std::move(name);
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(component->notified_.begin(), component->notified_.end(), this) != component->notified_.end()) return;
    component->notified_.push_back(this);
    watched_.push_back(component);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    std::erase(component->notified_, this);
    std::erase(watched_, component);
}

void TComponent::Notification(TComponent*, TOperation) {}

TComponent* TComponent::FindComponent(std::string_view name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) {
        components_.erase(it);
        component->owner_ = nullptr;
    }
}

const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TComponent>("TComponent", nullptr).Build();
    return info;
}
