/*
 * Builds a form's components from its layout texts. ReadFormLayouts picks the classes of the
 * form's chain that have a layout and runs one reader over them, base first, so the component map
 * carries over from one layout to the next. Read parses a text, ApplyRoot checks and applies the
 * root, ApplyNode walks down the tree, and ResolveReferences links components last. Property
 * setters call back into the reader through TLayoutContext, relying on the line and target that
 * Guarded has set.
 */
#include "layout/TLayoutReader.h"

#include "core/Exceptions.h"
#include "layout/TLayoutParser.h"

namespace {

bool HasLayout(const TClassInfo& info) { return !info.Layout.empty() || !info.LayoutName.empty(); }

std::string LayoutNameOf(const TClassInfo& info) {
    return info.LayoutName.empty() ? info.Name : std::string(info.LayoutName);
}

bool ChainHasClass(const TClassInfo& info, std::string_view className) {
    for (const TClassInfo* c = &info; c; c = c->Parent)
        if (c->Name == className) return true;
    return false;
}

}  // namespace

void ReadFormLayouts(TComponent& form) {
    std::vector<const TClassInfo*> layouts;
    for (const TClassInfo* c = &form.ClassInfo(); c; c = c->Parent)
        if (HasLayout(*c)) layouts.push_back(c);
    TLayoutReader reader(form);
    // Collected from derived to base, hence walked backwards. hasBase is false only for the first:
    // with layouts on a class and its grandchild, the class is read with false and the grandchild
    // with true.
    for (auto it = layouts.rbegin(); it != layouts.rend(); ++it) reader.Read(**it, it != layouts.rbegin());
}

TLayoutReader::TLayoutReader(TComponent& form) : form_(form) {
    for (int i = 0; i < form.ComponentCount(); ++i) components_.emplace(form.Components(i)->Name(), form.Components(i));
    // emplace keeps the entry already there, so a field of a derived class hides one of the same
    // name further up.
    for (const TClassInfo* c = &form.ClassInfo(); c; c = c->Parent)
        for (const TPublishedField& field : c->Fields) fields_.emplace(field.Name, &field);
}

TComponent* TLayoutReader::FindFormComponent(std::string_view name) const {
    auto it = components_.find(std::string(name));
    return it == components_.end() ? nullptr : it->second;
}

void TLayoutReader::Read(const TClassInfo& layoutClass, bool hasBase) {
    layoutName_ = LayoutNameOf(layoutClass);
    TLayoutNode root = TLayoutParser(layoutName_, layoutClass.Layout).Parse();
    ApplyRoot(root, layoutClass, hasBase);
    // Waits until all nodes are applied, so a property may name a component that comes later in
    // the text. It must run while root is alive, because the queued targets hold views into its
    // names.
    ResolveReferences();
}

void TLayoutReader::ApplyRoot(const TLayoutNode& root, const TClassInfo& layoutClass, bool hasBase) {
    if (root.Kind == TLayoutNode::TKind::Inherited) {
        if (!hasBase)
            FailAt(root.Line,
                   "the root is inherited, but no ancestor of " + layoutClass.Name + " has a layout; use object");
        if (root.ClassName != layoutClass.Name)
            FailAt(root.Line, "the root's class " + root.ClassName + " is not " + layoutClass.Name);
    } else {
        if (hasBase)
            FailAt(root.Line,
                   "an ancestor of " + layoutClass.Name + " has a layout, so the root must be inherited, not object");
        if (!ChainHasClass(layoutClass, root.ClassName))
            FailAt(root.Line,
                   "the root's class " + root.ClassName + " is not " + layoutClass.Name + " or one of its ancestors");
    }
    Guarded(root.Line, {root.Name, {}}, [&] { NameForm(root.Name); });
    ApplyProperties(form_, root.Properties);
    for (const TLayoutNode& child : root.Children) ApplyNode(child, form_);
}

// A second instance of a form takes a numbered name rather than failing
// next to the first one under the same owner.
void TLayoutReader::NameForm(const std::string& name) {
    TComponent* owner = form_.Owner();
    std::string unique = name;
    // If Main is taken, Main_1 is tried, then Main_2. When a derived layout names the form again,
    // the loop can end at the name the form already has. Without an owner there is nothing to
    // clash with.
    for (int n = 1; owner; ++n) {
        TComponent* other = owner->FindComponent(unique);
        if (!other || other == &form_) break;
        unique = name + "_" + std::to_string(n);
    }
    form_.SetName(unique);
}

void TLayoutReader::ApplyNode(const TLayoutNode& node, TComponent& enclosing) {
    TComponent& component =
        node.Kind == TLayoutNode::TKind::Object ? CreateComponent(node, enclosing) : FindInherited(node);
    ApplyProperties(component, node.Properties);
    for (const TLayoutNode& child : node.Children) ApplyNode(child, component);
}

TComponent& TLayoutReader::CreateComponent(const TLayoutNode& node, TComponent& enclosing) {
    const TClassInfo* info = TClassRegistry::Instance().Find(node.ClassName);
    if (!info) FailAt(node.Line, "unknown class " + node.ClassName + " of " + node.Name);
    if (!info->Create)
        FailAt(node.Line, "class " + node.ClassName + " of " + node.Name + " cannot be created by a layout");
    // The map also holds the components of the layouts read before, so a derived layout cannot
    // declare a base component anew.
    if (FindFormComponent(node.Name)) FailAt(node.Line, "duplicate component name " + node.Name);
    // Owned by the form from the start: an error later on frees it with the form.
    TComponent* component = nullptr;
    Guarded(node.Line, {node.Name, {}}, [&] {
        component = info->Create(&form_);
        // The name is set once the owner is known, so that SetName can check it there. The owner
        // is the form, however deep the node; only the parent set last is the enclosing component.
        component->SetName(node.Name);
        components_.emplace(node.Name, component);
        BindMember(node, *component);
        component->SetParentComponent(&enclosing);
    });
    return *component;
}

TComponent& TLayoutReader::FindInherited(const TLayoutNode& node) {
    TComponent* component = FindFormComponent(node.Name);
    if (!component) FailAt(node.Line, "inherited component " + node.Name + " does not exist in the base layout");
    // The layout may give the component's own class or an ancestor of it, but not a more derived
    // one.
    if (!ChainHasClass(component->ClassInfo(), node.ClassName)) {
        // Only chooses the message: a class that is not registered is reported as unknown rather
        // than as a mismatch.
        if (!TClassRegistry::Instance().Find(node.ClassName))
            FailAt(node.Line, "unknown class " + node.ClassName + " of " + node.Name);
        FailAt(node.Line, "inherited component " + node.Name + " is a " + component->ClassInfo().Name + ", not a " +
                              node.ClassName);
    }
    return *component;
}

void TLayoutReader::BindMember(const TLayoutNode& node, TComponent& component) {
    auto it = fields_.find(node.Name);
    const TPublishedField* field = it == fields_.end() ? nullptr : it->second;
    if (!field) FailAt(node.Line, "component " + node.Name + " has no published member in " + form_.ClassInfo().Name);
    if (!field->Assign(form_, component))
        FailAt(node.Line, "member " + node.Name + " of " + form_.ClassInfo().Name + " is a " + field->ClassName +
                              ", but the component is a " + node.ClassName);
}

void TLayoutReader::ApplyProperties(TComponent& component, const std::vector<TLayoutProperty>& properties) {
    const TClassInfo& info = component.ClassInfo();
    for (const TLayoutProperty& property : properties) {
        const TPropertySetter* setter = info.FindProperty(property.Name);
        if (!setter)
            FailAt(property.Line,
                   "unknown property " + property.Name + " of " + component.Name() + " (" + info.Name + ")");
        Guarded(property.Line, {component.Name(), property.Name}, [&] { (*setter)(component, property.Value, *this); });
    }
}

void TLayoutReader::ResolveReferences() {
    // Moved out first, so the member is empty for the next layout and the loop does not run over a
    // vector that an Assign could extend.
    std::vector<TPendingReference> pending;
    pending.swap(references_);
    for (TPendingReference& reference : pending) {
        // The map holds the components known by now, so a base layout cannot refer to one that
        // only a derived layout adds.
        TComponent* target = FindFormComponent(reference.ComponentName);
        if (!target)
            FailAt(reference.Line, reference.Target.Text() + ": no component named " + reference.ComponentName);
        Guarded(reference.Line, reference.Target, [&] { reference.Assign(*target); });
    }
}

template <class F>
void TLayoutReader::Guarded(int line, TTarget target, F&& step) {
    // Recorded before the step runs, because Fail and ResolveReference read them while it does.
    line_ = line;
    target_ = target;
    try {
        step();
    } catch (const ELayoutError&) {
        // Already carries its line; going through Fail would wrap one layout error in another.
        throw;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    target_ = {};
}

std::string TLayoutReader::TTarget::Text() const {
    std::string text(Component);
    if (!Property.empty()) text.append(".").append(Property);
    return text;
}

std::any TLayoutReader::BindHandler(std::string_view handlerName) {
    const TPublishedHandler* handler = form_.ClassInfo().FindHandler(handlerName);
    if (!handler)
        Fail("unknown handler " + std::string(handlerName) + ": " + form_.ClassInfo().Name +
             " publishes none of that name");
    return handler->Bind(form_);
}

void TLayoutReader::ResolveReference(std::string_view componentName, std::function<void(TComponent&)> assign) {
    // Only queued, together with the current line and target, so that a failure in
    // ResolveReferences still points at the property that refers.
    references_.push_back({std::string(componentName), target_, line_, std::move(assign)});
}

void TLayoutReader::Fail(const std::string& message) {
    FailAt(line_, target_.Component.empty() ? message : target_.Text() + ": " + message);
}

void TLayoutReader::FailAt(int line, const std::string& message) const {
    throw ELayoutError(layoutName_, line, message);
}
