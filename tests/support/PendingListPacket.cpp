#include "PendingListPacket.h"

#include <utility>

#include "PacketColumns.h"

namespace {

TDataPacket Write(TDataPacketWriter writer, const std::vector<TPendingRow>& rows) {
    writer.Reserve(rows.size());
    for (const TPendingRow& row : rows) {
        writer.AppendRow();
        writer.SetString(0, row.Key);
        writer.SetString(1, row.Name);
        if (row.Issued) writer.SetDateTime(2, *row.Issued);
        writer.SetString(3, row.Status);
        writer.SetString(4, row.Situation);
        if (row.Value) writer.SetFloat(5, *row.Value);
        writer.SetString(6, row.CompanyCode);
        writer.SetString(7, row.CompanyName);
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
    for (int i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)].Key.replace(40, 4, std::to_string(1000 + i));
    return rows;
}
