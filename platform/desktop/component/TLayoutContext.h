#pragma once
// What a property setter may ask of the layout reader while it applies a
// layout to a form.
#include <any>
#include <functional>
#include <string>
#include <string_view>

class TComponent;

class TLayoutContext {
public:
    virtual ~TLayoutContext() = default;

    // The published handler of that name of the form being read, bound to the
    // form, as the std::function its signature gives. Fails when there is none.
    virtual std::any BindHandler(std::string_view handlerName) = 0;

    // Calls assign with the form's component of that name once the whole
    // component tree exists. Fails (at the end of reading) when there is none.
    virtual void ResolveReference(std::string_view componentName, std::function<void(TComponent&)> assign) = 0;

    // Raises ELayoutError naming the layout and the line of the property
    // being applied.
    [[noreturn]] virtual void Fail(const std::string& message) = 0;
};
