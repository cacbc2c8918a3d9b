// A data packet as a client receives it: read whole by the validating reader,
// then every cell of the table it accepted read through the accessors, which
// trust what the reader validated. What the reader promises is checked too:
// texts are UTF-8 and fit their column's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPacketTable table;
    try {
        table = TDataPacketReader::Read(TDataPacket(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const EDataPacketError&) {
        return 0;
    }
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
