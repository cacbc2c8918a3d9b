#pragma once
// The root of every object that a layout can create: a named component that
// owns, and on destruction destroys, the components it was given as owner.
#include <string>
#include <string_view>
#include <vector>

#include "component/TClassInfo.h"

class TObject {
public:
    virtual ~TObject() = default;
};

// What Notification reports: a component went away.
enum TOperation { opInsert, opRemove };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }

    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    // The owned component of that name, or nullptr.
    TComponent* FindComponent(std::string_view name) const;

    // Takes ownership of component (removing it from its previous owner).
    void InsertComponent(TComponent* component);
    // Gives up ownership without destroying component.
    void RemoveComponent(TComponent* component);

    // Called by the layout reader with the component that encloses this one
    // in the layout text: a control takes it as its parent, a field as its
    // dataset. Components that nest nowhere ignore it.
    virtual void SetParentComponent(TComponent* parent);

    // Asks to be told, through Notification(component, opRemove), when
    // component is destroyed, so that a reference to it (a grid's data
    // source) never dangles. Ends by itself when either side is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    // component is being destroyed (opRemove): only its address is still
    // good, to forget references to it.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    // Both ends of each free notification: who to tell, whom it watches.
    std::vector<TComponent*> notified_;
    std::vector<TComponent*> watched_;
};

// Declares the class-information members of a component class.
#define PM_DECLARE_CLASSINFO                    \
public:                                         \
    static const TClassInfo& StaticClassInfo(); \
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
