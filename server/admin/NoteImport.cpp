#include "NoteImport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <strings.h>

#include "DateText.h"
#include "FieldRules.h"
#include "TCsvReader.h"
#include "TStore.h"
#include "core/Utf8.h"

namespace server {

namespace {

enum TColumn {
    CDEMPRESA,
    CDINSCESTA,
    NRACESSONFE,
    NMRAZSOCEMIT,
    DTEMISSAO,
    VRNOTAFISC,
    IDSTATUSMANIF,
    IDSITUACAO,
    kColumns
};

constexpr std::array<const char*, kColumns> kColumnNames = {"CDEMPRESA", "CDINSCESTA", "NRACESSONFE",   "NMRAZSOCEMIT",
                                                            "DTEMISSAO", "VRNOTAFISC", "IDSTATUSMANIF", "IDSITUACAO"};

// Where each column is in the file's records.
using TColumnMap = std::array<std::size_t, kColumns>;

struct TRejected {
    std::string Message;
};

TColumnMap ReadHeader(const TCsvRecord& header) {
    TColumnMap map;
    map.fill(SIZE_MAX);
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        const auto known = std::find_if(kColumnNames.begin(), kColumnNames.end(), [&](const char* name) {
            return strcasecmp(name, header.Fields[i].c_str()) == 0;
        });
        if (known == kColumnNames.end()) throw TRejected{"unknown column " + Quoted(header.Fields[i])};
        std::size_t& slot = map[static_cast<std::size_t>(known - kColumnNames.begin())];
        if (slot != SIZE_MAX) throw TRejected{"column " + std::string(*known) + " appears twice"};
        slot = i;
    }
    for (std::size_t c = 0; c < kColumns; ++c)
        if (map[c] == SIZE_MAX) throw TRejected{"column " + std::string(kColumnNames[c]) + " is missing"};
    return map;
}

// A plain decimal with '.' or ',' before the decimals and no grouping; an
// empty field is a note without value.
std::optional<double> Value(const std::string& field) {
    if (field.empty()) return std::nullopt;
    std::string text = field;
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || std::count(text.begin(), text.end(), '.') > 1)
        throw TRejected{"value " + Quoted(field) + " is not a number like 1234.56 or 1234,56"};
    return value;
}

char Code(const std::string& field, const char* what) {
    if (field.size() != 1) throw TRejected{std::string(what) + " " + Quoted(field) + " must be one character"};
    return field[0];
}

TReceivedNote Note(const TCsvRecord& record, const TColumnMap& map) {
    for (const std::string& field : record.Fields)
        if (!Utf8::IsValid(field)) throw TRejected{"the line is not valid UTF-8"};
    if (record.Fields.size() != kColumns)
        throw TRejected{"has " + std::to_string(record.Fields.size()) + " fields, the header " +
                        std::to_string(kColumns)};
    const auto field = [&](TColumn c) -> const std::string& { return record.Fields[map[c]]; };
    TReceivedNote note;
    note.Company = field(CDEMPRESA);
    note.Ie = field(CDINSCESTA);
    note.AccessKey = field(NRACESSONFE);
    note.IssuerName = field(NMRAZSOCEMIT);
    const auto issued = ParseDateTime(field(DTEMISSAO));
    if (!issued)
        throw TRejected{"issue date " + Quoted(field(DTEMISSAO)) +
                        " is not a date like 2026-01-31 or 2026-01-31 14:05:00"};
    note.IssuedAt = *issued;
    note.Value = Value(field(VRNOTAFISC));
    note.ManifestationStatus = Code(field(IDSTATUSMANIF), "manifestation status");
    note.Situation = Code(field(IDSITUACAO), "situation");
    return note;
}

// The notes of the file and the line of each; problems of form go to problems.
struct TParsed {
    std::vector<TReceivedNote> Notes;
    std::vector<std::size_t> Lines;
};

TParsed Parse(std::istream& in, std::vector<TImportProblem>& problems) {
    TCsvReader reader(in, kCsvSeparator);
    TParsed parsed;
    const auto header = reader.Next();
    if (!header) throw EImportError({{1, "the file is empty; it needs a header line"}});
    TColumnMap map;
    try {
        map = ReadHeader(*header);
    } catch (const TRejected& r) {
        throw EImportError({{header->Line, r.Message}});
    }
    std::map<std::string, std::size_t> firstLineOfKey;
    while (const auto record = reader.Next()) {
        try {
            TReceivedNote note = Note(*record, map);
            const auto [seen, fresh] =
                firstLineOfKey.emplace(note.Company + "|" + note.Ie + "|" + note.AccessKey, record->Line);
            if (!fresh)
                throw TRejected{"access key " + Quoted(note.AccessKey) + " repeats line " +
                                std::to_string(seen->second)};
            parsed.Notes.push_back(std::move(note));
            parsed.Lines.push_back(record->Line);
        } catch (const TRejected& r) {
            problems.push_back({record->Line, r.Message});
        }
    }
    return parsed;
}

}  // namespace

EImportError::EImportError(std::vector<TImportProblem> problems)
    : std::runtime_error(problems.empty()
                             ? "import refused"
                             : "line " + std::to_string(problems.front().Line) + ": " + problems.front().Message),
      problems_(std::move(problems)) {}

std::size_t ImportNotesCsv(TStore& store, std::istream& in) {
    std::vector<TImportProblem> problems;
    TParsed parsed;
    try {
        parsed = Parse(in, problems);
    } catch (const ECsvError& e) {
        problems.push_back({e.Line(), e.Reason()});
        throw EImportError(std::move(problems));
    }
    // With problems of form already found, the good lines are still checked
    // against the store, so that one run reports everything, but nothing is written.
    for (const TRecordProblem& p : store.ImportNotes(parsed.Notes, !problems.empty()))
        problems.push_back({parsed.Lines[p.Index], p.Message});
    if (!problems.empty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.Line < b.Line; });
        throw EImportError(std::move(problems));
    }
    return parsed.Notes.size();
}

}  // namespace server
