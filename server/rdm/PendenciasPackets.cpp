#include "PendenciasPackets.h"

#include <algorithm>
#include <tuple>

#include "PendingListRows.h"
#include "ReadFromBothEnds.h"
#include "core/Utf8.h"
#include "data/TDataPacketWriter.h"
#include "protocol/RdmPendenciasContract.h"

namespace server {

namespace {

using protocol::ColumnIndex;
using protocol::kClosingOverviewColumns;
using protocol::kFilterColumns;
using protocol::kManifestationOutcomeColumns;

// The positions of the packets' columns by their names, found when this is
// compiled.
consteval std::size_t Filter(std::string_view name) { return ColumnIndex(kFilterColumns, name); }
consteval std::size_t Overview(std::string_view name) { return ColumnIndex(kClosingOverviewColumns, name); }
consteval std::size_t Outcome(std::string_view name) { return ColumnIndex(kManifestationOutcomeColumns, name); }

const std::vector<TPacketColumn>& FilterColumns() {
    static const std::vector<TPacketColumn> columns = protocol::PacketColumns(kFilterColumns);
    return columns;
}

const std::vector<TPacketColumn>& OverviewColumns() {
    static const std::vector<TPacketColumn> columns = protocol::PacketColumns(kClosingOverviewColumns);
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

// A streamed packet's group leaves as soon as its last note is written:
// some 300 KB of notes, which loopback takes in a fraction of the time the
// query steps through the next.
constexpr std::size_t NotesPerGroup = 2048;

// The store checked every text on the way in: valid UTF-8, within the sizes
// of these columns.
constexpr TTextCheck kStoredTexts = TTextCheck::DoneByCaller;

// The packet's memory is asked of the stream as it grows, whole or in
// groups, so a list longer than expected waits for room before it takes it.
TDataPacketWriter NotesWriter(TPacketStream& stream) {
    TDataPacketWriter w =
        stream.Open()
            ? TDataPacketWriter(PendingListColumns(), kStoredTexts,
                                {NotesPerGroup, [&stream](TDataPacket bytes) { stream.Send(std::move(bytes)); }})
            : TDataPacketWriter(PendingListColumns(), kStoredTexts);
    w.CheckRoomWith([&stream](std::size_t heldBytes) { stream.Reserve(heldBytes); });
    return w;
}

// text whole when it has at most maxChars characters, else its first ones
// and "...", maxChars in all.
std::string WithinChars(const std::string& text, std::size_t maxChars) {
    if (Utf8::Length(text) <= maxChars) return text;
    std::u32string chars = Utf8::ToUtf32(text);
    chars.resize(maxChars - 3);
    return Utf8::FromUtf32(chars) + "...";
}

}  // namespace

TDataPacket ManifestationOutcomesPacket(const std::vector<TManifestationOutcome>& outcomes) {
    static const std::vector<TPacketColumn> columns = protocol::PacketColumns(kManifestationOutcomeColumns);
    TDataPacketWriter w(columns);
    w.Reserve(outcomes.size());
    for (const TManifestationOutcome& o : outcomes) {
        w.AppendRow();
        w.SetString(Outcome("NRACESSONFE"), o.AccessKey);
        w.SetInteger(Outcome("CDRETORNO"), o.Code);
        w.SetString(Outcome("DSRETORNO"), WithinChars(o.Text, protocol::kReturnTextMax));
        w.SetString(Outcome("NRPROTOCOLO"), WithinChars(o.Protocol, protocol::kProtocolNumberMax));
    }
    return w.Finish();
}

TDataPacket FilterPacket(const std::vector<TDueClosing>& closings) {
    TDataPacketWriter w(FilterColumns(), kStoredTexts);
    w.Reserve(closings.size());
    for (const TDueClosing& closing : closings) {
        w.AppendRow();
        w.SetDateTime(Filter("DTFECHMANIF"), closing.ClosingDate);
        w.SetString(Filter("CDEMPRESA"), closing.Company);
        w.SetString(Filter("NMEMPRESA"), closing.CompanyName);
        w.SetString(Filter("CDINSCESTA"), closing.Ie);
    }
    return w.Finish();
}

TDataPacket ClosingOverviewPacket(std::vector<TClosingOverview> overviews, TDateTime today) {
    SortByUrgency(overviews);
    TDataPacketWriter w(OverviewColumns(), kStoredTexts);
    w.Reserve(overviews.size());
    for (const TClosingOverview& o : overviews) {
        w.AppendRow();
        w.SetString(Overview("CDEMPRESA"), o.Closing.Company);
        w.SetString(Overview("NMEMPRESA"), o.Closing.CompanyName);
        w.SetString(Overview("CDINSCESTA"), o.Closing.Ie);
        w.SetDateTime(Overview("DTFECHMANIF"), o.Closing.ClosingDate);
        w.SetInteger(Overview("QTNOTAS"), o.Notes);
        w.SetFloat(Overview("VRNOTAS"), o.NotesValue);
        w.SetDateTime(Overview("DTEMISSAO"), o.OldestIssue);
        w.SetInteger(Overview("NRDIASPRAZO"), o.ManifestationDays);
        if (const std::optional<TDateTime> limit = UrgentLimit(o)) {
            w.SetDateTime(Overview("DTPRAZO"), *limit);
            w.SetInteger(Overview("NRDIASRESTANTES"), limit->DaysSince(today));
        }
        w.SetDateTime(Overview("DTREFERENCIA"), today);
    }
    return w.Finish();
}

TDataPacket AwaitingNotesPacket(TStore& store, TWorkerPool& helpers, std::string_view company, std::string_view ie,
                                TPacketStream& stream, std::string_view reader) {
    TDataPacketWriter w = NotesWriter(stream);
    ReadAwaitingNotesFromBothEnds(store, helpers, company, ie, w, reader);
    return w.Finish();
}

}  // namespace server
