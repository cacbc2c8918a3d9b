#pragma once
// The rows of the list of awaiting notes in its packet (kPendingListColumns
// of protocol/RdmPendenciasContract.h): a note at a time, as a read steps,
// or the notes kept by the read from the last, a column at a time.
#include <cstddef>
#include <vector>

#include "TKeptNotes.h"
#include "data/TDataPacketWriter.h"
#include "protocol/RdmPendenciasContract.h"
#include "store/StoreRecords.h"

namespace server {

const std::vector<TPacketColumn>& PendingListColumns();

namespace pendinglist {
// The positions of the packet's columns by their names, found when this is
// compiled.
consteval std::size_t Column(std::string_view name) {
    return protocol::ColumnIndex(protocol::kPendingListColumns, name);
}
}  // namespace pendinglist

// Inline: it runs once per note of a list of a million.
inline void AppendPendingNote(TDataPacketWriter& w, const TAwaitingNote& note) {
    using pendinglist::Column;
    w.AppendRow();
    w.SetString(Column("NRACESSONFE"), note.AccessKey);
    w.SetString(Column("NMRAZSOCEMIT"), note.IssuerName);
    w.SetDateTime(Column("DTEMISSAO"), note.IssuedAt);
    w.SetString(Column("IDSTATUSMANIF"), note.ManifestationStatus);
    w.SetString(Column("IDSITUACAO"), note.Situation);
    if (note.Value) w.SetFloat(Column("VRNOTAFISC"), *note.Value);
    w.SetString(Column("CDEMPRESA"), note.Company);
    w.SetString(Column("NMEMPRESA"), note.CompanyName);
}

// The notes of kept from the from-th on, with the bytes AppendPendingNote
// would give them.
void AppendKeptNotes(TDataPacketWriter& w, const TKeptNotes& kept, std::size_t from);

}  // namespace server
