#pragma once
// The names under which the values of an enumeration appear in layout
// descriptions. Specialise TEnumNames<E> with PM_ENUM_NAMES next to the enum.
#include <optional>
#include <string_view>
#include <utility>

template <class E>
struct TEnumNames;

template <class E>
concept NamedEnum = requires {
    TEnumNames<E>::Items;
};

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& [value, text] : TEnumNames<E>::Items)
        if (text == name) return value;
    return std::nullopt;
}

template <NamedEnum E>
std::string_view EnumName(E value) {
    for (const auto& [v, text] : TEnumNames<E>::Items)
        if (v == value) return text;
    return "?";
}

// Usage: PM_ENUM_NAMES(TAlign, {alNone, "alNone"}, {alTop, "alTop"});
#define PM_ENUM_NAMES(E, ...)                                                    \
    template <>                                                                  \
    struct TEnumNames<E> {                                                       \
        static constexpr std::pair<E, std::string_view> Items[] = {__VA_ARGS__}; \
    }
