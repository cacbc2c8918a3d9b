#pragma once
// A property value as a layout description writes it, before any component
// has interpreted it.
#include <cstdint>
#include <string>
#include <vector>

struct TLayoutProperty;

struct TLayoutValue {
    enum class TKind {
        Integer,     // 42, -11
        Float,       // 1.5
        String,      // 'text' (UTF-8; '' inside stands for one quote)
        Identifier,  // True, alClient, clInfoBk, a component or handler name
        Set,         // [dgTitles, dgRowLines]
        StringList,  // ('line one' 'line two')
        Collection,  // <item ... end item ... end>
    };

    TKind Kind = TKind::Integer;
    std::int64_t Integer = 0;
    double Float = 0;
    std::string Text;                                   // String, Identifier
    std::vector<std::string> Items;                     // Set, StringList
    std::vector<std::vector<TLayoutProperty>> Entries;  // Collection
    int Line = 0;

    const char* KindName() const;
};

struct TLayoutProperty {
    std::string Name;  // may be dotted: Font.Name
    TLayoutValue Value;
    int Line = 0;
};
