#pragma once
// Builds the class information of a component class C: its properties, the
// events a layout attaches, and for forms its published handlers, published
// component members and embedded layout.
#include <any>
#include <functional>
#include <string>
#include <type_traits>

#include "component/TClassInfo.h"
#include "component/TComponent.h"
#include "component/TLayoutConvert.h"

template <class C>
class TClassInfoBuilder {
public:
    TClassInfoBuilder(std::string name, const TClassInfo* parent) {
        info_.Name = std::move(name);
        info_.Parent = parent;
    }

    // The layout may create this class; C must have a constructor taking the owner.
    TClassInfoBuilder& Creatable() {
        info_.Create = [](TComponent* owner) -> TComponent* { return new C(owner); };
        return *this;
    }

    // A property set through a member function taking one value.
    template <class V>
    TClassInfoBuilder& Property(std::string name, void (C::*setter)(V)) {
        using Value = std::remove_cvref_t<V>;
        info_.Properties[std::move(name)] = [setter](TComponent& c, const TLayoutValue& v, TLayoutContext& ctx) {
            (static_cast<C&>(c).*setter)(TLayoutConvert<Value>::From(v, ctx));
        };
        return *this;
    }

    // An event member (a std::function) set to a published handler of the form.
    template <class E>
    TClassInfoBuilder& Event(std::string name, E C::*member) {
        info_.Properties[name] = [member, name](TComponent& c, const TLayoutValue& v, TLayoutContext& ctx) {
            if (v.Kind != TLayoutValue::TKind::Identifier)
                ctx.Fail("event " + name + " needs a handler name, not " + v.KindName());
            std::any bound = ctx.BindHandler(v.Text);
            const E* handler = std::any_cast<E>(&bound);
            if (!handler) ctx.Fail("handler " + v.Text + " does not fit event " + name);
            static_cast<C&>(c).*member = *handler;
        };
        return *this;
    }

    // A reference to another component of the form, resolved once all exist.
    template <class R>
    TClassInfoBuilder& Reference(std::string name, void (C::*setter)(R*)) {
        info_.Properties[name] = [setter, name](TComponent& c, const TLayoutValue& v, TLayoutContext& ctx) {
            if (v.Kind != TLayoutValue::TKind::Identifier)
                ctx.Fail(name + " needs a component name, not " + v.KindName());
            std::string target = v.Text;
            C& self = static_cast<C&>(c);
            ctx.ResolveReference(target, [&self, setter, name, target, &ctx](TComponent& other) {
                R* typed = dynamic_cast<R*>(&other);
                if (!typed) ctx.Fail(name + ": " + target + " is a " + other.ClassInfo().Name);
                (self.*setter)(typed);
            });
        };
        return *this;
    }

    // A property with its own interpretation of the value (collections, say).
    TClassInfoBuilder& Custom(std::string name, TPropertySetter setter) {
        info_.Properties[std::move(name)] = std::move(setter);
        return *this;
    }

    // A published handler: a member function the layout may attach to an event.
    template <class... A>
    TClassInfoBuilder& Handler(std::string name, void (C::*method)(A...)) {
        info_.Handlers.push_back({std::move(name), [method](TComponent& form) -> std::any {
                                      C* self = &static_cast<C&>(form);
                                      return std::function<void(A...)>([self, method](A... args) {
                                          (self->*method)(std::forward<A>(args)...);
                                      });
                                  }});
        return *this;
    }

    // A published component member that the layout fills with the component
    // of the same name.
    template <class T>
    TClassInfoBuilder& Field(std::string name, T* C::*member) {
        info_.Fields.push_back({std::move(name), T::StaticClassInfo().Name,
                                [member](TComponent& form, TComponent& component) {
                                    T* typed = dynamic_cast<T*>(&component);
                                    if (!typed) return false;
                                    static_cast<C&>(form).*member = typed;
                                    return true;
                                }});
        return *this;
    }

    TClassInfoBuilder& Layout(std::string_view layoutName, std::string_view text) {
        info_.LayoutName = layoutName;
        info_.Layout = text;
        return *this;
    }

    TClassInfo Build() { return std::move(info_); }

private:
    TClassInfo info_;
};
