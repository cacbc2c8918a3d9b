#include "PendenciasPackets.h"

#include <algorithm>
#include <tuple>

#include "ReadFromBothEnds.h"
#include "data/TDataPacketWriter.h"
#include "store/FieldRules.h"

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

enum TOverviewColumn {
    O_CDEMPRESA,
    O_NMEMPRESA,
    O_CDINSCESTA,
    O_DTFECHMANIF,
    O_QTNOTAS,
    O_VRNOTAS,
    O_DTEMISSAO,
    O_NRDIASPRAZO,
    O_DTPRAZO,
    O_NRDIASRESTANTES,
    O_DTREFERENCIA
};

const std::vector<TPacketColumn>& OverviewColumns() {
    static const std::vector<TPacketColumn> columns = {
        {"CDEMPRESA", TFieldKind::String, Size(kCompanyCodeLength)},
        {"NMEMPRESA", TFieldKind::String, Size(kCompanyNameMax)},
        {"CDINSCESTA", TFieldKind::String, Size(kIeMax)},
        {"DTFECHMANIF", TFieldKind::DateTime},
        {"QTNOTAS", TFieldKind::Integer},
        {"VRNOTAS", TFieldKind::Float},
        {"DTEMISSAO", TFieldKind::DateTime},
        {"NRDIASPRAZO", TFieldKind::Integer},
        {"DTPRAZO", TFieldKind::DateTime},
        {"NRDIASRESTANTES", TFieldKind::Integer},
        {"DTREFERENCIA", TFieldKind::DateTime},
    };
    return columns;
}

// The limit of the most urgent note without a conclusive manifestation: the
// days count from its issue date, which stands for its authorisation.
std::optional<TDateTime> UrgentLimit(const TClosingOverview& overview) {
    if (!overview.OldestOpenIssue) return std::nullopt;
    return overview.OldestOpenIssue->DatePart().AddDays(overview.ManifestationDays);
}

// The nearest limit first, closings without a running limit last; then the
// older closing, then company code and IE.
void SortByUrgency(std::vector<TClosingOverview>& overviews) {
    const auto key = [](const TClosingOverview& o) {
        const std::optional<TDateTime> limit = UrgentLimit(o);
        return std::tuple<bool, TDateTime, TDateTime, const std::string&, const std::string&>(
            !limit, limit.value_or(TDateTime()), o.Closing.ClosingDate, o.Closing.Company, o.Closing.Ie);
    };
    std::stable_sort(overviews.begin(), overviews.end(),
                     [&](const TClosingOverview& a, const TClosingOverview& b) { return key(a) < key(b); });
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

// A streamed packet's group leaves as soon as its last note is written:
// some 300 KB of notes, which loopback takes in a fraction of the time the
// query steps through the next.
constexpr std::size_t NotesPerGroup = 2048;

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

TDataPacket ClosingOverviewPacket(std::vector<TClosingOverview> overviews, TDateTime today) {
    SortByUrgency(overviews);
    TDataPacketWriter w(OverviewColumns(), kStoredTexts);
    w.Reserve(overviews.size());
    for (const TClosingOverview& o : overviews) {
        w.AppendRow();
        w.SetString(O_CDEMPRESA, o.Closing.Company);
        w.SetString(O_NMEMPRESA, o.Closing.CompanyName);
        w.SetString(O_CDINSCESTA, o.Closing.Ie);
        w.SetDateTime(O_DTFECHMANIF, o.Closing.ClosingDate);
        w.SetInteger(O_QTNOTAS, o.Notes);
        w.SetFloat(O_VRNOTAS, o.NotesValue);
        w.SetDateTime(O_DTEMISSAO, o.OldestIssue);
        w.SetInteger(O_NRDIASPRAZO, o.ManifestationDays);
        if (const std::optional<TDateTime> limit = UrgentLimit(o)) {
            w.SetDateTime(O_DTPRAZO, *limit);
            w.SetInteger(O_NRDIASRESTANTES, limit->DaysSince(today));
        }
        w.SetDateTime(O_DTREFERENCIA, today);
    }
    return w.Finish();
}

TDataPacket AwaitingNotesPacket(TStore& store, TWorkerPool& helpers, std::string_view company, std::string_view ie,
                                TPacketStream& stream) {
    TDataPacketWriter w = NotesWriter(stream);
    ReadAwaitingNotesFromBothEnds(store, helpers, company, ie, [&w](const TAwaitingNote& note) { AppendNote(w, note); });
    return w.Finish();
}

}  // namespace server
