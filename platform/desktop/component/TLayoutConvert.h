#pragma once
// Conversion of a layout value to the type a property setter takes. A value
// of the wrong kind or out of range fails through the layout context, which
// names the layout and line.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/TEnumNames.h"
#include "component/TLayoutContext.h"
#include "component/TLayoutValue.h"
#include "component/TSet.h"

template <class T>
struct TLayoutConvert;

namespace LayoutConvertDetail {
inline void Expect(const TLayoutValue& v, TLayoutValue::TKind kind, const char* wanted, TLayoutContext& ctx) {
    if (v.Kind != kind) ctx.Fail(std::string("expected ") + wanted + ", found " + v.KindName());
}
}  // namespace LayoutConvertDetail

template <>
struct TLayoutConvert<bool> {
    static bool From(const TLayoutValue& v, TLayoutContext& ctx) {
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::Identifier, "True or False", ctx);
        if (v.Text == "True") return true;
        // Fail is noreturn, but g++ 12 still warns when it ends the function.
        if (v.Text != "False") ctx.Fail("expected True or False, found " + v.Text);
        return false;
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct TLayoutConvert<T> {
    static T From(const TLayoutValue& v, TLayoutContext& ctx) {
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::Integer, "an integer", ctx);
        if (!std::in_range<T>(v.Integer)) ctx.Fail("integer " + std::to_string(v.Integer) + " is out of range");
        return static_cast<T>(v.Integer);
    }
};

template <>
struct TLayoutConvert<double> {
    static double From(const TLayoutValue& v, TLayoutContext& ctx) {
        if (v.Kind == TLayoutValue::TKind::Integer) return static_cast<double>(v.Integer);
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::Float, "a number", ctx);
        return v.Float;
    }
};

template <>
struct TLayoutConvert<std::string> {
    static std::string From(const TLayoutValue& v, TLayoutContext& ctx) {
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::String, "a quoted text", ctx);
        return v.Text;
    }
};

template <>
struct TLayoutConvert<std::vector<std::string>> {
    static std::vector<std::string> From(const TLayoutValue& v, TLayoutContext& ctx) {
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::StringList, "a list of texts", ctx);
        return v.Items;
    }
};

template <NamedEnum E>
struct TLayoutConvert<E> {
    static E From(const TLayoutValue& v, TLayoutContext& ctx) {
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::Identifier, "a name", ctx);
        auto value = EnumFromName<E>(v.Text);
        if (!value) ctx.Fail("unknown value " + v.Text);
        return *value;
    }
};

template <NamedEnum E>
struct TLayoutConvert<TSet<E>> {
    static TSet<E> From(const TLayoutValue& v, TLayoutContext& ctx) {
        LayoutConvertDetail::Expect(v, TLayoutValue::TKind::Set, "a set [a, b]", ctx);
        TSet<E> set;
        for (const std::string& item : v.Items) {
            auto value = EnumFromName<E>(item);
            if (!value) ctx.Fail("unknown set member " + item);
            set.Include(*value);
        }
        return set;
    }
};
