/*
 * Hands a batch of kept notes to the packet writer as whole columns: each column is a view into
 * the batch's own storage, placed at the packet's position for that name, and a single AppendRows
 * call takes them all.
 */
#include "PendingListRows.h"

namespace server {

const std::vector<TPacketColumn>& PendingListColumns() {
    static const std::vector<TPacketColumn> columns = protocol::PacketColumns(protocol::kPendingListColumns);
    return columns;
}

void AppendKeptNotes(TDataPacketWriter& w, const TKeptNotes& kept, std::size_t from) {
    using pendinglist::Column;
    using TText = TKeptNotes::TText;
    std::vector<TColumnRows> columns(PendingListColumns().size());
    columns[Column("NRACESSONFE")] = kept.Text(TText::AccessKey, from);
    columns[Column("NMRAZSOCEMIT")] = kept.Text(TText::IssuerName, from);
    columns[Column("DTEMISSAO")] = kept.IssuedAt(from);
    columns[Column("IDSTATUSMANIF")] = kept.Text(TText::ManifestationStatus, from);
    columns[Column("IDSITUACAO")] = kept.Text(TText::Situation, from);
    columns[Column("VRNOTAFISC")] = kept.Value(from);
    columns[Column("CDEMPRESA")] = kept.Text(TText::Company, from);
    columns[Column("NMEMPRESA")] = kept.Text(TText::CompanyName, from);
    // from must not exceed kept.Size(), or the unsigned subtraction wraps. With 10 notes kept and
    // from 3, 7 rows go in.
    w.AppendRows(kept.Size() - from, columns);
}

}  // namespace server
