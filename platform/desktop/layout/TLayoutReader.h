#pragma once
// Applies layout descriptions to a form: creates the components they name,
// nests them, sets their properties, binds events to the form's published
// handlers and components to its published members.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "component/TClassInfo.h"
#include "component/TComponent.h"
#include "component/TLayoutContext.h"
#include "layout/TLayoutNode.h"

// Applies the embedded layout of every class of the form's class chain, the
// root-most first, so that a derived layout adjusts its base's. Raises
// ELayoutError on the first fault; the components made so far are owned by
// the form, so destroying the form frees them.
void ReadFormLayouts(TComponent& form);

class TLayoutReader : private TLayoutContext {
public:
    explicit TLayoutReader(TComponent& form);

    // Applies the layout that layoutClass (a class of the form's chain)
    // embeds. hasBase says whether an ancestor's layout was applied before,
    // which the root must match: inherited when it was, object when not.
    void Read(const TClassInfo& layoutClass, bool hasBase);

private:
    // What a step that fails was at: names that stay alive while a layout
    // is read, joined only when an error needs them.
    struct TTarget {
        std::string_view Component;
        std::string_view Property;  // empty for the component itself
        std::string Text() const;
    };

    struct TPendingReference {
        std::string ComponentName;
        TTarget Target;  // the property that refers
        int Line;
        std::function<void(TComponent&)> Assign;
    };

    void ApplyRoot(const TLayoutNode& root, const TClassInfo& layoutClass, bool hasBase);
    void NameForm(const std::string& name);
    void ApplyNode(const TLayoutNode& node, TComponent& enclosing);
    TComponent& CreateComponent(const TLayoutNode& node, TComponent& enclosing);
    TComponent& FindInherited(const TLayoutNode& node);
    void BindMember(const TLayoutNode& node, TComponent& component);
    void ApplyProperties(TComponent& component, const std::vector<TLayoutProperty>& properties);
    void ResolveReferences();
    // Runs step with the errors a component raises turned into layout errors
    // naming line and target.
    template <class F>
    void Guarded(int line, TTarget target, F&& step);

    std::any BindHandler(std::string_view handlerName) override;
    void ResolveReference(std::string_view componentName, std::function<void(TComponent&)> assign) override;
    [[noreturn]] void Fail(const std::string& message) override;
    [[noreturn]] void FailAt(int line, const std::string& message) const;

    TComponent* FindFormComponent(std::string_view name) const;

    TComponent& form_;
    // Lookups by name that a big form would otherwise pay for with a scan
    // per component. Fields: most derived class first, as FindField.
    std::unordered_map<std::string, TComponent*> components_;
    std::unordered_map<std::string_view, const TPublishedField*> fields_;
    std::string layoutName_;
    // Where a setter that fails is: its line and component.property.
    int line_ = 0;
    TTarget target_;
    std::vector<TPendingReference> references_;
};
