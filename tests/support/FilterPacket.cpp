/*
 * Builds the filter packet row by row; the numbers passed to the setters are positions in
 * FilterColumns, so both must change together.
 */
#include "FilterPacket.h"

#include "PacketColumns.h"
#include "data/TDataPacketWriter.h"

TDataPacket FilterPacket(const std::vector<TFilterRow>& rows) {
    TDataPacketWriter writer(FilterColumns());
    for (const TFilterRow& row : rows) {
        writer.AppendRow();
        writer.SetDateTime(0, row.Closing);
        writer.SetString(1, row.CompanyCode);
        writer.SetString(2, row.CompanyName);
        writer.SetString(3, row.Ie);
    }
    return writer.Finish();
}
