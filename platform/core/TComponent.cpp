/*
 * Keeps the ownership tree of named components: an owner holds raw pointers to its components and
 * deletes them in its destructor, while each of those points back to its owner. Both sides change
 * together in InsertComponent and RemoveComponent, which the constructor and destructor use to
 * join and leave an owner.
 */
#include "TComponent.h"

#include <algorithm>

#include "Exceptions.h"
#include "TClassInfoBuilder.h"

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Newest first, so a component never outlives one created before it.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // With the back pointer cleared, the destructor of last skips RemoveComponent on this
        // half-destroyed owner.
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

TComponent* TComponent::FindComponent(std::string_view name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    // Leaving the old owner first keeps two owners from deleting the same component. Inserting it
    // again under the same owner moves it to the end.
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
