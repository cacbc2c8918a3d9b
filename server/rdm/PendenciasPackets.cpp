#include "PendenciasPackets.h"

#include "TBatchPipeline.h"
#include "TNoteBatch.h"
#include "data/TDataPacketWriter.h"
#include "store/FieldRules.h"
#include "store/TStore.h"

namespace server {

namespace {

constexpr int Size(std::size_t chars) { return static_cast<int>(chars); }

enum TFilterColumn { F_DTFECHMANIF, F_CDEMPRESA, F_NMEMPRESA, F_CDINSCESTA };

const std::vector<TPacketColumn>& FilterColumns() {
    static const std::vector<TPacketColumn> columns = {
        {"DTFECHMANIF", TFieldKind::DateTime},
        {"CDEMPRESA", TFieldKind::String, Size(kCompanyCodeLength)},
        {"NMEMPRESA", TFieldKind::String, Size(kCompanyNameMax)},
        {"CDINSCESTA", TFieldKind::String, Size(kIeMax)},
    };
    return columns;
}

enum TNoteColumn { NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO, IDSTATUSMANIF, IDSITUACAO, VRNOTAFISC, CDEMPRESA, NMEMPRESA };

const std::vector<TPacketColumn>& NoteColumns() {
    static const std::vector<TPacketColumn> columns = {
        {"NRACESSONFE", TFieldKind::String, 50},
        {"NMRAZSOCEMIT", TFieldKind::String, Size(kIssuerNameMax)},
        {"DTEMISSAO", TFieldKind::DateTime},
        {"IDSTATUSMANIF", TFieldKind::String, 1},
        {"IDSITUACAO", TFieldKind::String, 1, true},
        {"VRNOTAFISC", TFieldKind::Float},
        {"CDEMPRESA", TFieldKind::String, Size(kCompanyCodeLength)},
        {"NMEMPRESA", TFieldKind::String, Size(kCompanyNameMax)},
    };
    return columns;
}

void AppendNote(TDataPacketWriter& w, const TAwaitingNote& note) {
    w.AppendRow();
    w.SetString(NRACESSONFE, note.AccessKey);
    w.SetString(NMRAZSOCEMIT, note.IssuerName);
    w.SetDateTime(DTEMISSAO, note.IssuedAt);
    w.SetString(IDSTATUSMANIF, note.ManifestationStatus);
    w.SetString(IDSITUACAO, note.Situation);
    if (note.Value) w.SetFloat(VRNOTAFISC, *note.Value);
    w.SetString(CDEMPRESA, note.Company);
    w.SetString(NMEMPRESA, note.CompanyName);
}

// Past this many notes the packet is built on a builder thread while the
// query steps through the rest (building it is about a third of a big
// call); a list this short is built after the query, on the caller's
// thread.
constexpr std::size_t NotesPerBatch = 2048;
// A streamed packet's group leaves as its batch is built: some 300 KB of
// notes, which loopback takes in a fraction of the time the query steps
// through the next.
constexpr std::size_t NotesPerGroup = NotesPerBatch;

// The store checked every text on the way in: valid UTF-8, within the sizes
// of these columns.
constexpr TTextCheck kStoredTexts = TTextCheck::DoneByCaller;

TDataPacketWriter NotesWriter(TPacketStream& stream) {
    if (!stream.Open()) return TDataPacketWriter(NoteColumns(), kStoredTexts);
    return TDataPacketWriter(NoteColumns(), kStoredTexts,
                             {NotesPerGroup, [&stream](TDataPacket bytes) { stream.Send(std::move(bytes)); }});
}

}  // namespace

TDataPacket FilterPacket(const std::vector<TDueClosing>& closings) {
    TDataPacketWriter w(FilterColumns(), kStoredTexts);
    w.Reserve(closings.size());
    for (const TDueClosing& closing : closings) {
        w.AppendRow();
        w.SetDateTime(F_DTFECHMANIF, closing.ClosingDate);
        w.SetString(F_CDEMPRESA, closing.Company);
        w.SetString(F_NMEMPRESA, closing.CompanyName);
        w.SetString(F_CDINSCESTA, closing.Ie);
    }
    return w.Finish();
}

TDataPacket AwaitingNotesPacket(TStore& store, TWorkerPool& builders, std::string_view company, std::string_view ie,
                                TPacketStream& stream) {
    TDataPacketWriter w = NotesWriter(stream);
    TBatchPipeline<TNoteBatch> notes(builders, NotesPerBatch, [&](const TNoteBatch& batch) {
        batch.ForEach([&](const TAwaitingNote& note) { AppendNote(w, note); });
    });
    store.ForEachAwaitingNote(company, ie, [&notes](const TAwaitingNote& note) { notes.Add(note); });
    notes.Finish();
    return w.Finish();
}

}  // namespace server
