#pragma once
// The declaration of a data packet's column, usable at compile time: the
// writers find a column's position by its name when they are compiled, and
// the readers check the packet they receive against the same declaration.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "data/TPacketColumn.h"

namespace protocol {

struct TColumnSpec {
    std::string_view Name;
    TFieldKind Kind = TFieldKind::String;
    std::size_t Size = 0;    // strings: most characters a value may hold, 0 for no limit
    bool FixedChar = false;  // strings only, as TPacketColumn carries it
};

// The position of the column named name. Evaluated at compile time, a name
// that columns lack does not compile.
consteval std::size_t ColumnIndex(std::span<const TColumnSpec> columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Name == name) return i;
    throw "no column of that name";
}

consteval TColumnSpec ColumnNamed(std::span<const TColumnSpec> columns, std::string_view name) {
    return columns[ColumnIndex(columns, name)];
}

// The columns as a packet's writer takes them.
inline std::vector<TPacketColumn> PacketColumns(std::span<const TColumnSpec> columns) {
    std::vector<TPacketColumn> out;
    out.reserve(columns.size());
    for (const TColumnSpec& c : columns)
        out.push_back({std::string(c.Name), c.Kind, static_cast<int>(c.Size), c.FixedChar});
    return out;
}

}  // namespace protocol
