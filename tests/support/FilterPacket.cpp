/*
 * Turns each TFilterRow into one row of the packet, finding the columns by name in the contract's
 * declaration and not by a position written here.
 */
#include "FilterPacket.h"

#include "PacketColumns.h"
#include "data/TDataPacketWriter.h"
#include "protocol/RdmPendenciasContract.h"

namespace {

// Worked out while compiling, so the loop looks up no names.
consteval std::size_t Column(std::string_view name) { return protocol::ColumnIndex(protocol::kFilterColumns, name); }

}  // namespace

TDataPacket FilterPacket(const std::vector<TFilterRow>& rows) {
    TDataPacketWriter writer(FilterColumns());
    for (const TFilterRow& row : rows) {
        writer.AppendRow();
        writer.SetDateTime(Column("DTFECHMANIF"), row.Closing);
        writer.SetString(Column("CDEMPRESA"), row.CompanyCode);
        writer.SetString(Column("NMEMPRESA"), row.CompanyName);
        writer.SetString(Column("CDINSCESTA"), row.Ie);
    }
    return writer.Finish();
}
