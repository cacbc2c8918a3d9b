#pragma once
// The root of every object that a layout can create: a named component that
// owns, and on destruction destroys, the components it was given as owner.
#include <string>
#include <string_view>
#include <vector>

#include "TClassInfo.h"

class TObject {
public:
    virtual ~TObject() = default;
};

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

private:
    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};

// Declares the class-information members of a component class.
#define PM_DECLARE_CLASSINFO                                     \
public:                                                          \
    static const TClassInfo& StaticClassInfo();                  \
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
