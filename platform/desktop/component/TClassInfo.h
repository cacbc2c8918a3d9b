#pragma once
// Run-time class information of components: what a layout description may
// create, which properties it may set, and for forms the published handlers
// and component members that the layout binds by name.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "component/TLayoutContext.h"
#include "component/TLayoutValue.h"

class TComponent;

using TPropertySetter = std::function<void(TComponent&, const TLayoutValue&, TLayoutContext&)>;

struct TPublishedHandler {
    std::string Name;
    // Returns std::function<void(Args...)> calling the handler on that form.
    std::function<std::any(TComponent& form)> Bind;
};

struct TPublishedField {
    std::string Name;
    std::string ClassName;  // of the member's type, for errors
    // Stores component in the form's member; false when its class does not fit.
    std::function<bool(TComponent& form, TComponent& component)> Assign;
};

class TClassInfo {
public:
    std::string Name;
    const TClassInfo* Parent = nullptr;
    std::function<TComponent*(TComponent* owner)> Create;  // empty: not creatable
    std::map<std::string, TPropertySetter, std::less<>> Properties;
    std::vector<TPublishedHandler> Handlers;
    std::vector<TPublishedField> Fields;
    std::string_view LayoutName;  // a form class's own layout, empty when it has none
    std::string_view Layout;

    bool InheritsFrom(const TClassInfo& other) const;
    // These look in this class first, then in its ancestors.
    const TPropertySetter* FindProperty(std::string_view name) const;
    const TPublishedHandler* FindHandler(std::string_view name) const;
    const TPublishedField* FindField(std::string_view name) const;
};

// Classes known by name to the layout reader. A shared library registers its
// classes with static TClassRegistration objects, which unregister them when
// the library is unloaded.
class TClassRegistry {
public:
    static TClassRegistry& Instance();
    void Register(const TClassInfo& info);
    void Unregister(const TClassInfo& info);
    const TClassInfo* Find(std::string_view name) const;

private:
    std::map<std::string, const TClassInfo*, std::less<>> classes_;
};

class TClassRegistration {
public:
    explicit TClassRegistration(const TClassInfo& info) : info_(info) { TClassRegistry::Instance().Register(info_); }
    ~TClassRegistration() { TClassRegistry::Instance().Unregister(info_); }
    TClassRegistration(const TClassRegistration&) = delete;
    TClassRegistration& operator=(const TClassRegistration&) = delete;

private:
    const TClassInfo& info_;
};
