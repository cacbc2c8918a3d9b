#include "PendingListPacket.h"

#include "PacketColumns.h"

TDataPacket PendingListPacket(const std::vector<TPendingRow>& rows, std::string_view companyName,
                              TTextCheck textCheck) {
    TDataPacketWriter w(PendingListColumns(), textCheck);
    for (const TPendingRow& r : rows) {
        w.AppendRow();
        w.SetString(0, r.Key);
        w.SetString(1, r.Name);
        w.SetDateTime(2, r.Issued);
        w.SetString(3, r.Status);
        w.SetString(4, r.Situation);
        if (r.Value) w.SetFloat(5, *r.Value);
        w.SetString(6, PendingCompanyCode);
        w.SetString(7, companyName);
    }
    return w.Finish();
}
