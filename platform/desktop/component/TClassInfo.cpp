/*
 * Answers by-name lookups along a class's chain of Parent pointers, and keeps the registry that
 * maps class names to their information.
 */
#include "component/TClassInfo.h"

#include "core/Exceptions.h"

// Compares addresses, not names, and counts a class as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == &other) return true;
    return false;
}

// The nearest class wins, so a property set again in a descendant hides its ancestor's.
const TPropertySetter* TClassInfo::FindProperty(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->Parent) {
        auto it = c->Properties.find(name);
        if (it != c->Properties.end()) return &it->second;
    }
    return nullptr;
}

const TPublishedHandler* TClassInfo::FindHandler(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const TPublishedHandler& h : c->Handlers)
            if (h.Name == name) return &h;
    return nullptr;
}

const TPublishedField* TClassInfo::FindField(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const TPublishedField& f : c->Fields)
            if (f.Name == name) return &f;
    return nullptr;
}

// Built on first use, so static TClassRegistration objects can register whatever their order of
// initialisation.
TClassRegistry& TClassRegistry::Instance() {
    static TClassRegistry registry;
    return registry;
}

// Keeps only a pointer, so info must outlive its entry. Registering the same object again changes
// nothing.
void TClassRegistry::Register(const TClassInfo& info) {
    auto [it, inserted] = classes_.emplace(info.Name, &info);
    if (!inserted && it->second != &info) throw Exception("Class " + info.Name + " is registered twice");
}

void TClassRegistry::Unregister(const TClassInfo& info) {
    auto it = classes_.find(info.Name);
    // Another object registered under the same name stays.
    if (it != classes_.end() && it->second == &info) classes_.erase(it);
}

const TClassInfo* TClassRegistry::Find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}
