/*
 * Builds pending-list packets from plain rows. The two public functions differ only in the writer
 * they set up, one plain and one handing groups of rows to a sink; Write then fills either in the
 * same way.
 */
#include "PendingListPacket.h"

#include <utility>

#include "PacketColumns.h"
#include "protocol/RdmPendenciasContract.h"

namespace {

consteval std::size_t Column(std::string_view name) {
    return protocol::ColumnIndex(protocol::kPendingListColumns, name);
}

TDataPacket Write(TDataPacketWriter writer, const std::vector<TPendingRow>& rows) {
    writer.Reserve(rows.size());
    for (const TPendingRow& row : rows) {
        writer.AppendRow();
        writer.SetString(Column("NRACESSONFE"), row.Key);
        writer.SetString(Column("NMRAZSOCEMIT"), row.Name);
        // An absent date or value is simply not set for that row, while a value of 0 is written.
        if (row.Issued) writer.SetDateTime(Column("DTEMISSAO"), *row.Issued);
        writer.SetString(Column("IDSTATUSMANIF"), row.Status);
        writer.SetString(Column("IDSITUACAO"), row.Situation);
        if (row.Value) writer.SetFloat(Column("VRNOTAFISC"), *row.Value);
        writer.SetString(Column("CDEMPRESA"), row.CompanyCode);
        writer.SetString(Column("NMEMPRESA"), row.CompanyName);
    }
    return writer.Finish();
}

}  // namespace

TDataPacket PendingListPacket(const std::vector<TPendingRow>& rows, TTextCheck textCheck) {
    return Write(TDataPacketWriter(PendingListColumns(), textCheck), rows);
}

TDataPacket GroupedPendingListPacket(const std::vector<TPendingRow>& rows, std::size_t rowsPerGroup,
                                     TTextCheck textCheck, TRowGroups::TSink sink) {
    return Write(TDataPacketWriter(PendingListColumns(), textCheck, {rowsPerGroup, std::move(sink)}), rows);
}

std::vector<TPendingRow> SomePendingRows(int n) {
    std::vector<TPendingRow> rows(static_cast<std::size_t>(n));
    // Characters 41 to 44 of the default key become 1000 + i, so row 12 ends in 1012. Up to 9000
    // rows the number keeps four digits and the key its length.
    for (int i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)].Key.replace(40, 4, std::to_string(1000 + i));
    return rows;
}
