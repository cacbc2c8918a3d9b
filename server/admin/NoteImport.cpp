#include "NoteImport.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <strings.h>

#include "SpreadsheetValues.h"
#include "TCsvReader.h"
#include "contract/EServerError.h"
#include "format/FormatDateTime.h"
#include "store/AccessKey.h"
#include "store/FieldRules.h"
#include "store/IeComparison.h"
#include "store/TStore.h"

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

// The separators files come with instead of ours, as a message names them.
constexpr std::pair<char, const char*> kOtherSeparators[] = {{',', "','"}, {'\t', "tabulação"}, {'|', "'|'"}};

// Where each column is in the file's records, and how many fields a record
// has.
struct THeader {
    std::array<std::size_t, kColumns> At;
    std::size_t Fields = 0;
};

std::optional<std::size_t> ColumnNamed(const std::string& name) {
    const auto known = std::find_if(kColumnNames.begin(), kColumnNames.end(),
                                    [&](const char* column) { return strcasecmp(column, name.c_str()) == 0; });
    if (known == kColumnNames.end()) return std::nullopt;
    return static_cast<std::size_t>(known - kColumnNames.begin());
}

// A header read as one field that splits into our columns at another
// separator names that separator, rather than one unknown column.
std::optional<std::string> WrongSeparator(const TCsvRecord& header) {
    if (header.Fields.size() != 1) return std::nullopt;
    for (const auto& [separator, name] : kOtherSeparators) {
        std::istringstream line(header.Fields[0]);
        const auto fields = TCsvReader(line, separator).Next();
        if (fields && std::count_if(fields->Fields.begin(), fields->Fields.end(),
                                    [](const std::string& f) { return ColumnNamed(f).has_value(); }) >= 2)
            return std::string("o arquivo é separado por ") + name + ", mas ';' é o esperado";
    }
    return std::nullopt;
}

// Every problem of the header into problems; the header when each column
// was found, so that the lines can be read.
std::optional<THeader> ReadHeader(const std::optional<TCsvRecord>& header, std::vector<TImportProblem>& problems) {
    if (!header) {
        problems.push_back({1, "o arquivo está vazio; precisa de uma linha de cabeçalho com as colunas"});
        return std::nullopt;
    }
    const auto problem = [&](std::string message) { problems.push_back({header->Line, std::move(message)}); };
    if (header->Problem) {
        problem("cabeçalho: " + *header->Problem);
        return std::nullopt;
    }
    if (auto wrong = WrongSeparator(*header)) {
        problem(std::move(*wrong));
        return std::nullopt;
    }
    THeader map;
    map.At.fill(SIZE_MAX);
    map.Fields = header->Fields.size();
    for (std::size_t i = 0; i < header->Fields.size(); ++i) {
        const auto column = ColumnNamed(header->Fields[i]);
        if (!column)
            problem("coluna desconhecida " + Quoted(header->Fields[i]));
        else if (map.At[*column] != SIZE_MAX)
            problem(std::string("a coluna ") + kColumnNames[*column] + " aparece duas vezes");
        else
            map.At[*column] = i;
    }
    bool complete = true;
    for (std::size_t c = 0; c < kColumns; ++c)
        if (map.At[c] == SIZE_MAX) {
            problem(std::string("falta a coluna ") + kColumnNames[c]);
            complete = false;
        }
    return complete ? std::optional(map) : std::nullopt;
}

// Runs a check of the store's rules, which throw, into problems.
template <class TCheck>
void Collect(std::vector<std::string>& problems, TCheck check) {
    try {
        check();
    } catch (const EServerError& e) {
        problems.emplace_back(e.what());
    }
}

void Collect(std::vector<std::string>& problems, std::optional<std::string> problem) {
    if (problem) problems.push_back(std::move(*problem));
}

// The access key of the field and, when it has the key's form, the issue
// date's problems against it.
std::string ReadAccessKey(const std::string& field, bool& wellFormed, std::vector<std::string>& problems) {
    if (auto hint = ScientificNotationHint("chave de acesso", field)) {
        wellFormed = false;
        problems.push_back(std::move(*hint));
        return field;
    }
    std::string key = NormalizedAccessKey(field);
    auto problem = AccessKeyProblem(key);
    wellFormed = !problem;
    Collect(problems, std::move(problem));
    if (wellFormed)
        for (std::string& content : AccessKeyContentProblems(key)) problems.push_back(std::move(content));
    return key;
}

TDateTime ReadIssueDate(const std::string& field, const std::string& key, bool keyWellFormed, TDateTime now,
                        std::vector<std::string>& problems) {
    const auto issued = ParseMoment(field);
    if (!issued) {
        auto hint = TwoDigitYearHint("data de emissão", field);
        problems.push_back(hint
                               ? std::move(*hint)
                               : "data de emissão " + Quoted(field) +
                                     " não é uma data válida como 31/01/2026, 31/01/2026 14:05 ou 2026-01-31 14:05:00");
        return {};
    }
    if (issued->UnixMilliseconds() > now.UnixMilliseconds() + kIssueLeadMs)
        problems.push_back("data de emissão " + Quoted(field) + " está no futuro: agora são " + BrazilianMoment(now) +
                           " no relógio do servidor");
    if (keyWellFormed) Collect(problems, AccessKeyIssueMonthProblem(key, *issued, field));
    return *issued;
}

std::optional<double> ReadValue(const std::string& field, std::vector<std::string>& problems) {
    if (field.empty()) return std::nullopt;
    std::string problem;
    const auto value = ParseDecimal(field, problem);
    if (!value) problems.push_back(std::move(problem));
    Collect(problems, NoteValueProblem(value));
    return value;
}

// The code of the field, which a rule of the store's checks.
char ReadCode(const std::string& field, std::optional<std::string> (*rule)(std::string_view),
              std::vector<std::string>& problems) {
    auto problem = rule(field);
    if (!problem) return field[0];
    problems.push_back(std::move(*problem));
    return '0';
}

// The lines with problems of their own do not go to the store, which finds
// an unknown company or IE of the others; for those lines the store is
// asked for that apart, once for each company and IE.
class TRegistrationProblems {
public:
    explicit TRegistrationProblems(TStore& store) : store_(store) {}

    std::optional<std::string> Problem(const std::string& company, const std::string& ie) {
        const auto [known, fresh] = problems_.try_emplace(company + "|" + ie);
        if (fresh) known->second = store_.StateRegistrationProblem(company, ie);
        return known->second;
    }

private:
    TStore& store_;
    std::map<std::string, std::optional<std::string>> problems_;
};

// The note of a record; every problem of its values into problems, and for a
// line with any, whether its company and IE are registered.
TReceivedNote ReadNote(const TCsvRecord& record, const THeader& header, TDateTime now,
                       TRegistrationProblems& registrations, std::vector<std::string>& problems) {
    if (record.Problem) {
        problems.push_back(*record.Problem);
        return {};
    }
    if (record.Fields.size() != header.Fields) {
        problems.push_back("tem " + std::to_string(record.Fields.size()) + " campos, o cabeçalho " +
                           std::to_string(header.Fields));
        return {};
    }
    const auto field = [&](TColumn c) -> const std::string& { return record.Fields[header.At[c]]; };
    // A control character (a tab, a line break inside quotes, an escape, or
    // a byte 0x80 to 0x9F that some program wrote) would be stored and then
    // shown raw: the line's other checks wait until it is gone.
    for (std::size_t c = 0; c < kColumns; ++c)
        Collect(problems, ControlCharacterProblem(kColumnNames[c], field(static_cast<TColumn>(c))));
    if (!problems.empty()) return {};
    TReceivedNote note;
    note.Company = CompanyCodeForm(field(CDEMPRESA));
    Collect(problems, [&] { CheckCompanyCode(note.Company); });
    const bool companyCodeRight = problems.empty();
    note.Ie = field(CDINSCESTA);
    bool keyWellFormed = false;
    note.AccessKey = ReadAccessKey(field(NRACESSONFE), keyWellFormed, problems);
    note.IssuerName = field(NMRAZSOCEMIT);
    Collect(problems, IssuerNameProblem(note.IssuerName));
    note.IssuedAt = ReadIssueDate(field(DTEMISSAO), note.AccessKey, keyWellFormed, now, problems);
    note.Value = ReadValue(field(VRNOTAFISC), problems);
    note.ManifestationStatus = ReadCode(field(IDSTATUSMANIF), ManifestationStatusProblem, problems);
    note.Situation = ReadCode(field(IDSITUACAO), SituationProblem, problems);
    if (!problems.empty() && companyCodeRight) Collect(problems, registrations.Problem(note.Company, note.Ie));
    return note;
}

// The notes without problems of their own, and the line of each.
struct TReadNotes {
    std::vector<TReceivedNote> Notes;
    std::vector<std::size_t> Lines;
};

// The lines with problems already found (their encoding) go to the store no
// more.
TReadNotes ReadNotes(std::istream& text, TStore& store, TDateTime now, std::vector<TImportProblem>& problems) {
    TRegistrationProblems registrations(store);
    std::set<std::size_t> refused;
    for (const TImportProblem& p : problems) refused.insert(p.Line);
    TCsvReader reader(text, kCsvSeparator);
    TReadNotes read;
    const auto header = ReadHeader(reader.Next(), problems);
    if (!header) return read;
    reader.ExpectFields(header->Fields);
    std::map<std::string, std::size_t> firstLineOfKey;
    while (const auto record = reader.Next()) {
        std::vector<std::string> own;
        TReceivedNote note = ReadNote(*record, *header, now, registrations, own);
        if (own.empty()) {
            const auto [first, fresh] =
                firstLineOfKey.emplace(note.Company + "|" + IeComparisonForm(note.Ie) + "|" + note.AccessKey,
                                       record->Line);
            if (!fresh)
                own.push_back("a chave de acesso " + Quoted(note.AccessKey) + " repete a da linha " +
                              std::to_string(first->second));
        }
        for (std::string& message : own) problems.push_back({record->Line, std::move(message)});
        if (!own.empty() || refused.count(record->Line)) continue;
        read.Notes.push_back(std::move(note));
        read.Lines.push_back(record->Line);
    }
    return read;
}

std::size_t LinesAmong(const std::vector<TImportProblem>& problems) {
    std::set<std::size_t> lines;
    for (const TImportProblem& p : problems)
        if (p.Line) lines.insert(p.Line);
    return lines.size();
}

}  // namespace

EImportError::EImportError(std::vector<TImportProblem> problems, const TImportSummary& summary)
    : std::runtime_error(problems.empty()
                             ? "importação recusada"
                             : "linha " + std::to_string(problems.front().Line) + ": " + problems.front().Message),
      problems_(std::move(problems)),
      summary_(summary) {}

TImportSummary ImportNotesCsv(TStore& store, std::istream& in, const TImportSettings& settings) {
    TDecodedText text = DecodeText(in, settings.Encoding);
    std::vector<TImportProblem> problems = std::move(text.Problems);
    std::istringstream decoded(std::move(text.Utf8));
    const TReadNotes read = ReadNotes(decoded, store, settings.Now, problems);
    // With problems already found, the good lines are still checked against
    // the store, so that one run reports everything, but nothing is written.
    TNoteImportOutcome outcome = store.ImportNotes(read.Notes, settings.DryRun || !problems.empty());
    for (TRecordProblem& p : outcome.Problems) problems.push_back({read.Lines[p.Index], std::move(p.Message)});
    const TImportSummary summary{outcome.New, outcome.Updated, outcome.Unchanged, outcome.Concluded,
                                 LinesAmong(problems)};
    if (problems.empty()) return summary;
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.Line < b.Line; });
    throw EImportError(std::move(problems), summary);
}

}  // namespace server
