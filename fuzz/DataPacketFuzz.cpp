// A data packet as a client receives it: read whole by the validating reader,
// then every cell of the table it accepted read through the accessors, which
// trust what the reader validated. What the reader promises is checked too:
// texts are UTF-8 and fit their column's size, and the packet in two pieces
// (as a streamed one comes, cut where the size says) reads as it does whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/Utf8.h"
#include "data/EDataPacketError.h"
#include "data/TDataPacketReader.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

void ReadCell(const TPacketTable& table, std::size_t column, std::size_t row) {
    if (table.IsNull(column, row)) return;
    switch (table.Column(column).Kind) {
        case TFieldKind::String: Require(Utf8::IsValid(table.String(column, row))); break;
        case TFieldKind::Float: table.Float(column, row); break;
        case TFieldKind::DateTime: table.DateTime(column, row); break;
        case TFieldKind::Integer: table.Integer(column, row); break;
        case TFieldKind::Boolean: table.Boolean(column, row); break;
    }
}

// Every cell as text, to compare two readings of one packet.
std::string Cells(const TPacketTable& table) {
    std::string out;
    for (std::size_t c = 0; c < table.ColumnCount(); ++c)
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            if (table.IsNull(c, r)) continue;
            switch (table.Column(c).Kind) {
                case TFieldKind::String: out += table.String(c, r); break;
                case TFieldKind::Float: out += std::to_string(table.Float(c, r)); break;
                case TFieldKind::DateTime: out += std::to_string(table.DateTime(c, r).UnixMilliseconds()); break;
                case TFieldKind::Integer: out += std::to_string(table.Integer(c, r)); break;
                case TFieldKind::Boolean: out += table.Boolean(c, r) ? "1" : "0"; break;
            }
            out += '|';
        }
    return out;
}

std::optional<TPacketTable> Read(const TDataPacket& packet) {
    try {
        return TDataPacketReader::Read(packet);
    } catch (const EDataPacketError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto held = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    const std::string_view bytes(*held);
    const std::optional<TPacketTable> whole = Read(TDataPacket(held, {bytes}));
    const std::size_t cut = size == 0 ? 0 : (size * 7 / 13) / 8 * 8;
    const std::optional<TPacketTable> pieces = Read(TDataPacket(held, {bytes.substr(0, cut), bytes.substr(cut)}));
    Require(whole.has_value() == pieces.has_value());
    if (!whole) return 0;
    Require(Cells(*whole) == Cells(*pieces));
    const TPacketTable& table = *whole;
    for (std::size_t c = 0; c < table.ColumnCount(); ++c) {
        Require(table.FindColumn(table.Column(c).Name) == c);
        for (std::size_t r = 0; r < table.RowCount(); ++r) ReadCell(table, c, r);
        const int columnSize = table.Column(c).Size;
        if (table.Column(c).Kind == TFieldKind::String && columnSize > 0)
            Require(!table.FirstTextLongerThan(c, static_cast<std::size_t>(columnSize)));
    }
    table.Emptied();
    return 0;
}
