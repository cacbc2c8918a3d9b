// The store's received notes: their import and the closings and notes that
// await conclusion.
#include <algorithm>
#include <charconv>
#include <map>
#include <variant>

#include "AccessKey.h"
#include "AwaitingNotesQuery.h"
#include "DateText.h"
#include "EStoreError.h"
#include "FieldRules.h"
#include "IeComparison.h"
#include "IssueDateColumn.h"
#include "TStore.h"
#include "contract/ServerMessages.h"
#include "format/FormatDateTime.h"
#include "format/FormatFloat.h"

namespace server {

namespace {

// A closing in force that has come by ?1, is not concluded and has notes
// awaiting conclusion.
const std::string kDueClosing =
    "sr.closing_date <= ?1 "
    "AND NOT EXISTS (SELECT 1 FROM conclusions c WHERE c.company = sr.company AND c.ie = sr.ie "
    "                AND c.closing_date = sr.closing_date) "
    "AND EXISTS (SELECT 1 FROM received_notes n WHERE n.company = sr.company AND n.ie = sr.ie "
    "            AND n.conclusion IS NULL)";

const std::string kAwaitingNotes = kAwaitingNotesQuery;
const std::string kAwaitingNotesFromLast = kAwaitingNotesFromLastQuery;
const std::string kGeneration = "SELECT generation FROM store_generation";

// The right of TRdmPendencias's check of it (TRight::OpenScreen), refused
// with the same texts.
void CheckMayOpenScreen(TStoreConnection& db, std::string_view login) {
    auto query = db.Query("SELECT enabled, may_open_screen FROM operators WHERE login = ?1", login);
    if (!query.Step()) throw Refusal<TServerText::OperatorGone>(Quoted(login));
    if (query.Integer(0) == 0) throw Refusal<TServerText::OperatorDisabled>(Quoted(login));
    if (query.Integer(1) == 0) throw Refusal<TServerText::MayNotOpenScreen>(Quoted(login));
}

// The problem of a note's own values, before the database sees it; its IE
// is one registered.
std::optional<std::string> ValueProblem(const TReceivedNote& note) {
    for (auto problem : {AccessKeyProblem(note.AccessKey), IssuerNameProblem(note.IssuerName),
                         ManifestationStatusProblem(std::string_view(&note.ManifestationStatus, 1)),
                         SituationProblem(std::string_view(&note.Situation, 1)), NoteValueProblem(note.Value)})
        if (problem) return problem;
    return std::nullopt;
}

// As a Brazilian file writes a value (7.600,50), which is how an import's
// user knows it.
std::string ValueText(std::optional<double> value) {
    if (!value) return "sem valor";
    return FormatFloat("#,##0.00", *value, TFormatSettings::Brazilian());
}

// What a recorded note keeps: only its status and situation follow a new
// import. The differences of the rest, as one problem.
std::optional<std::string> FixedValuesProblem(const TStoreQuery& stored, const TReceivedNote& note) {
    std::string differences;
    const auto differ = [&](const std::string& what, const std::string& before, const std::string& now) {
        differences += (differences.empty() ? "" : ", ") + what + " " + before + " (no arquivo " + now + ")";
    };
    if (stored.Text(0) != note.IssuerName) differ("razão social", Quoted(stored.Text(0)), Quoted(note.IssuerName));
    if (stored.Integer(1) != StoredIssueDate(note.IssuedAt))
        differ("data de emissão", BrazilianMoment(TDateTime::FromUnixMilliseconds(stored.Integer(1))),
               BrazilianMoment(note.IssuedAt));
    if (stored.OptionalDouble(2) != note.Value)
        differ("valor", ValueText(stored.OptionalDouble(2)), ValueText(note.Value));
    if (differences.empty()) return std::nullopt;
    return "a nota de chave de acesso " + Quoted(note.AccessKey) + " já está gravada para a empresa " +
           Quoted(note.Company) + " IE " + Quoted(note.Ie) + " com outros dados: " + differences +
           "; de uma nota gravada só mudam o status de manifestação e a situação";
}

// What became of a note that had no problem. Concluded means it was found already concluded and
// left as it was.
enum class TNoteWrite { New, Updated, Unchanged, Concluded };

// The IE registered under each company and IE a batch names, asked of the
// database once per pair (IeComparison.h): the batch's own transaction
// registers no IE meanwhile, and a batch names few pairs for many notes.
class TBatchIes {
public:
    explicit TBatchIes(TStoreConnection& db) : db_(db) {}

    // The registered IE; empty, and why in problem, when there is none.
    std::string Registered(const std::string& company, const std::string& ie, std::string& problem) {
        auto [found, fresh] = known_.try_emplace({company, ie});
        if (fresh) found->second.Ie = RegisteredIe(db_, company, ie, found->second.Problem);
        problem = found->second.Problem;
        return found->second.Ie;
    }

private:
    struct TFound {
        std::string Ie, Problem;
    };
    TStoreConnection& db_;
    std::map<std::pair<std::string, std::string>, TFound> known_;
};

// The schema's CHECKs back the checks above up.
std::variant<TNoteWrite, std::string> WriteNote(TStoreConnection& db, TBatchIes& ies, TReceivedNote note) {
    std::string problem;
    note.Ie = ies.Registered(note.Company, note.Ie, problem);
    if (!problem.empty()) return problem;
    if (auto invalid = ValueProblem(note)) return *invalid;
    const std::string_view status(&note.ManifestationStatus, 1), situation(&note.Situation, 1);
    auto stored = db.Query(
        "SELECT issuer_name, issued_at, value, manifestation_status, situation, conclusion IS NOT NULL "
        "FROM received_notes WHERE company = ?1 AND ie = ?2 AND access_key = ?3",
        note.Company, note.Ie, note.AccessKey);
    if (!stored.Step()) {
        db.Run(
            "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, "
            "manifestation_status, situation) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            note.Company, note.Ie, note.AccessKey, note.IssuerName, StoredIssueDate(note.IssuedAt), note.Value, status,
            situation);
        return TNoteWrite::New;
    }
    if (auto changed = FixedValuesProblem(stored, note)) return *changed;
    if (stored.Integer(5)) return TNoteWrite::Concluded;
    if (stored.Text(3) == status && stored.Text(4) == situation) return TNoteWrite::Unchanged;
    db.Run(
        "UPDATE received_notes SET manifestation_status = ?4, situation = ?5 "
        "WHERE company = ?1 AND ie = ?2 AND access_key = ?3 AND conclusion IS NULL",
        note.Company, note.Ie, note.AccessKey, status, situation);
    return TNoteWrite::Updated;
}

// A refusal of the database fails this note's statements only (a savepoint:
// PostgreSQL would end the whole transaction), and the batch goes on to
// report every problem. A write that met another at once is no problem of
// the note: the whole batch runs again.
std::variant<TNoteWrite, std::string> WriteNoteAlone(TStoreConnection& db, TBatchIes& ies, const TReceivedNote& note) {
    db.Execute("SAVEPOINT note");
    try {
        auto written = WriteNote(db, ies, note);
        db.Execute("RELEASE note");
        return written;
    } catch (const EStoreConflict&) {
        throw;
    } catch (const EStoreError& e) {
        db.Execute("ROLLBACK TO note");
        db.Execute("RELEASE note");
        return std::string(e.what());
    }
}

void Count(TNoteImportOutcome& outcome, TNoteWrite write) {
    switch (write) {
        case TNoteWrite::New: ++outcome.New; break;
        case TNoteWrite::Updated: ++outcome.Updated; break;
        // Concluded notes are counted twice on purpose: Concluded is a part of Unchanged, not a
        // separate group. New, Updated and Unchanged therefore add up to the notes without a
        // problem.
        case TNoteWrite::Concluded: ++outcome.Concluded; [[fallthrough]];
        case TNoteWrite::Unchanged: ++outcome.Unchanged; break;
    }
}

// Rolls the batch back; carries nothing out.
struct TRejectedBatch {};

// The notes of a file that passed the checks of their own, for the merge,
// under the CHECKs of received_notes, so that a note the database would
// refuse fails the stage; line: the note's index in the batch.
constexpr const char* kCreateStagedNotes =
    "CREATE TEMP TABLE staged_notes (line integer NOT NULL, LIKE received_notes INCLUDING CONSTRAINTS)";
constexpr const char* kCopyStagedNotes =
    "COPY staged_notes (line, company, ie, access_key, issuer_name, issued_at, value, manifestation_status, "
    "situation) FROM STDIN";

constexpr std::size_t kCopyChunkBytes = 1 << 16;

// COPY's text form: a tab between fields, a backslash before what would
// end one.
void AppendCopyText(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

void AppendCopyLine(std::string& out, std::size_t line, const TReceivedNote& note) {
    out += std::to_string(line);
    for (const std::string* text : {&note.Company, &note.Ie, &note.AccessKey, &note.IssuerName}) {
        out += '\t';
        AppendCopyText(out, *text);
    }
    out += '\t' + std::to_string(StoredIssueDate(note.IssuedAt)) + '\t';
    if (note.Value) {
        char text[64];
        out.append(text, std::to_chars(text, text + sizeof text, *note.Value).ptr);  // shortest exact form
    } else {
        out += "\\N";
    }
    out += '\t';
    out += note.ManifestationStatus;
    out += '\t';
    out += note.Situation;
    out += '\n';
}

// The notes as stored (their IE the one registered) that passed the checks
// of their own, the problems of the others in outcome.
std::vector<std::pair<std::size_t, TReceivedNote>> CheckedNotes(TStoreConnection& db,
                                                                const std::vector<TReceivedNote>& notes,
                                                                TNoteImportOutcome& outcome) {
    TBatchIes ies(db);
    std::vector<std::pair<std::size_t, TReceivedNote>> checked;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        TReceivedNote note = notes[i];
        std::string problem;
        note.Ie = ies.Registered(note.Company, note.Ie, problem);
        if (problem.empty())
            if (auto invalid = ValueProblem(note)) problem = *invalid;
        if (problem.empty())
            checked.emplace_back(i, std::move(note));
        else
            outcome.Problems.push_back({i, std::move(problem)});
    }
    return checked;
}

void StageNotes(TStoreConnection& db, const std::vector<std::pair<std::size_t, TReceivedNote>>& checked) {
    db.Execute(kCreateStagedNotes);
    std::size_t next = 0;
    db.CopyIn(kCopyStagedNotes, [&](std::string& chunk) {
        while (next < checked.size() && chunk.size() < kCopyChunkBytes) {
            AppendCopyLine(chunk, checked[next].first, checked[next].second);
            ++next;
        }
        return !chunk.empty();
    });
    db.Execute("ANALYZE staged_notes");
}

// What the staged notes would do to the database as the stage's moment
// sees it: the counts, and the problems of recorded notes whose fixed
// values differ.
void CountStagedNotes(TStoreConnection& db, const std::vector<std::pair<std::size_t, TReceivedNote>>& checked,
                      TNoteImportOutcome& outcome) {
    std::map<std::size_t, const TReceivedNote*> byLine;
    for (const auto& [line, note] : checked) byLine.emplace(line, &note);
    auto stored = db.Query(
        "SELECT r.issuer_name, r.issued_at, r.value, r.manifestation_status, r.situation, r.conclusion IS NOT NULL, "
        "s.line FROM staged_notes s JOIN received_notes r USING (company, ie, access_key)");
    std::size_t recorded = 0;
    while (stored.Step()) {
        ++recorded;
        const auto line = static_cast<std::size_t>(stored.Integer(6));
        const TReceivedNote& note = *byLine.at(line);
        if (auto changed = FixedValuesProblem(stored, note)) {
            outcome.Problems.push_back({line, *changed});
        } else if (stored.Integer(5)) {
            Count(outcome, TNoteWrite::Concluded);
        } else {
            const bool same = stored.Text(3) == std::string_view(&note.ManifestationStatus, 1) &&
                              stored.Text(4) == std::string_view(&note.Situation, 1);
            Count(outcome, same ? TNoteWrite::Unchanged : TNoteWrite::Updated);
        }
    }
    outcome.New = checked.size() - recorded;
    std::sort(outcome.Problems.begin(), outcome.Problems.end(),
              [](const TRecordProblem& a, const TRecordProblem& b) { return a.Index < b.Index; });
}

// Under the writes' turn, from the staged table in a few statements; the
// counts are the merge's own. A note another import recorded with other
// fixed values since the stage fails the merge, which then writes nothing.
void MergeStagedNotes(TStoreConnection& db, std::size_t staged, TNoteImportOutcome& outcome) {
    auto differing = db.Query(
        "SELECT count(*) FROM staged_notes s JOIN received_notes r USING (company, ie, access_key) "
        "WHERE r.issuer_name <> s.issuer_name OR r.issued_at <> s.issued_at OR r.value IS DISTINCT FROM s.value");
    if (differing.Step() && differing.Integer(0) > 0)
        throw EStoreError("banco de dados " + db.Name() + ": " + std::to_string(differing.Integer(0)) +
                              " nota(s) do arquivo foram gravadas por outra importação, com outros dados, enquanto "
                              "esta era preparada; nada foi importado. Importe o arquivo de novo para ver quais",
                          TStoreFault::Busy);
    const int added = db.Run(
        "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, manifestation_status, "
        "situation) SELECT company, ie, access_key, issuer_name, issued_at, value, manifestation_status, situation "
        "FROM staged_notes s WHERE NOT EXISTS (SELECT 1 FROM received_notes r WHERE r.company = s.company "
        "AND r.ie = s.ie AND r.access_key = s.access_key)");
    const int updated = db.Run(
        "UPDATE received_notes r SET manifestation_status = s.manifestation_status, situation = s.situation "
        "FROM staged_notes s WHERE r.company = s.company AND r.ie = s.ie AND r.access_key = s.access_key "
        "AND r.conclusion IS NULL AND (r.manifestation_status <> s.manifestation_status OR r.situation <> "
        "s.situation)");
    auto concluded = db.Query(
        "SELECT count(*) FROM staged_notes s JOIN received_notes r USING (company, ie, access_key) "
        "WHERE r.conclusion IS NOT NULL");
    concluded.Step();
    outcome.New = static_cast<std::size_t>(added);
    outcome.Updated = static_cast<std::size_t>(updated);
    outcome.Concluded = static_cast<std::size_t>(concluded.Integer(0));
    outcome.Unchanged = staged - outcome.New - outcome.Updated;
}

}  // namespace

// Where writes take turns with every server's (PostgreSQL), the file is
// checked and streamed into a table of its own first, outside the turn, and
// merged in one short write: the conclusions wait for the merge only. The
// file is still applied whole or not at all. A stage or a merge the
// database refuses for a note runs the batch the long way, in one write, to
// name that note among the others.
TNoteImportOutcome TStore::ImportStagedNotes(const std::vector<TReceivedNote>& notes, bool checkOnly) {
    TNoteImportOutcome outcome;
    std::size_t staged = 0;
    try {
        engine_->StagedWrite(
            [&](TStoreConnection& db) {
                outcome = {};
                const auto checked = CheckedNotes(db, notes, outcome);
                staged = checked.size();
                StageNotes(db, checked);
                CountStagedNotes(db, checked, outcome);
                return !checkOnly && outcome.Problems.empty();
            },
            [&](TStoreConnection& db) {
                MergeStagedNotes(db, staged, outcome);
                MoveGenerationOn(db);
            });
    } catch (const EStoreError& e) {
        if (e.Fault() != TStoreFault::Failed) throw;
        return ImportNotesWhole(notes, checkOnly);
    }
    return outcome;
}

// The notes go first without savepoints: the checks above find what the
// database would refuse, so a batch seldom meets a refusal of its own, and a
// savepoint per note would cost PostgreSQL a subtransaction each. When one
// comes, the batch runs again with every note under its savepoint, to report
// each note the database refuses beside the other problems.
TNoteImportOutcome TStore::ImportNotes(const std::vector<TReceivedNote>& notes, bool checkOnly) {
    return engine_->StagesWrites() ? ImportStagedNotes(notes, checkOnly) : ImportNotesWhole(notes, checkOnly);
}

TNoteImportOutcome TStore::ImportNotesWhole(const std::vector<TReceivedNote>& notes, bool checkOnly) {
    TNoteImportOutcome outcome;
    for (const bool noteByNote : {false, true}) {
        try {
            Write([&](TStoreConnection& db) {
                outcome = {};
                TBatchIes ies(db);
                for (std::size_t i = 0; i < notes.size(); ++i) {
                    auto written = noteByNote ? WriteNoteAlone(db, ies, notes[i]) : WriteNote(db, ies, notes[i]);
                    if (written.index() == 0)
                        Count(outcome, std::get<0>(written));
                    else
                        outcome.Problems.push_back({i, std::get<1>(std::move(written))});
                }
                if (checkOnly || !outcome.Problems.empty()) throw TRejectedBatch{};
            });
            return outcome;
        } catch (const TRejectedBatch&) {
            return outcome;
        } catch (const EStoreError&) {
            if (noteByNote) throw;
        }
    }
    return outcome;
}

std::optional<std::string> TStore::StateRegistrationProblem(std::string_view company, std::string_view ie) {
    std::string problem;
    Read([&](TStoreConnection& db) { RegisteredIe(db, company, ie, problem); });
    if (problem.empty()) return std::nullopt;
    return problem;
}

bool TStore::AnyDueClosing(TDateTime today) {
    bool any = false;
    Read([&](TStoreConnection& db) {
        static const std::string sql = "SELECT 1 FROM state_registrations sr WHERE " + kDueClosing + " LIMIT 1";
        any = db.Query(sql, FormatDate(today)).Step();
    });
    return any;
}

std::vector<TDueClosing> TStore::DueClosings(TDateTime today) {
    std::vector<TDueClosing> closings;
    Read([&](TStoreConnection& db) {
        static const std::string sql =
            "SELECT sr.closing_date, sr.company, co.name, sr.ie FROM state_registrations sr "
            "JOIN companies co ON co.code = sr.company WHERE " +
            kDueClosing + " ORDER BY sr.company, sr.ie";
        auto query = db.Query(sql, FormatDate(today));
        while (query.Step())
            closings.push_back({StoredDateTime(query.Text(0), db.Name()), std::string(query.Text(1)),
                                std::string(query.Text(2)), std::string(query.Text(3))});
    });
    return closings;
}

// One row per due closing with its notes awaiting conclusion in sum. The
// notes are summed per pair first, in the order of the index of awaiting
// notes, and only then joined to the pairs: joining each note to its pair
// would cost two lookups and a sort per note. The conclusive manifestations
// are the statuses 1 to 3 (Confirmação, Desconhecimento, Operação não
// Realizada); none, Ciência and an error leave a note's limit running. The
// schema's CHECK keeps every issue date in the range a TDateTime takes.
std::vector<TClosingOverview> TStore::ClosingOverviews(TDateTime today) {
    std::vector<TClosingOverview> overviews;
    Read([&](TStoreConnection& db) {
        static const std::string sql =
            "SELECT sr.closing_date, sr.company, co.name, sr.ie, a.notes, a.total, a.oldest, a.oldest_open, "
            "co.manifestation_days FROM (SELECT company, ie, count(*) AS notes, coalesce(sum(value), 0) AS total, "
            "min(issued_at) AS oldest, "
            "min(CASE WHEN manifestation_status NOT IN ('1', '2', '3') THEN issued_at END) AS oldest_open "
            "FROM received_notes WHERE conclusion IS NULL GROUP BY company, ie) a "
            "JOIN state_registrations sr ON sr.company = a.company AND sr.ie = a.ie "
            "JOIN companies co ON co.code = sr.company WHERE " +
            kDueClosing + " ORDER BY sr.company, sr.ie";
        auto query = db.Query(sql, FormatDate(today));
        while (query.Step()) {
            TClosingOverview overview{{StoredDateTime(query.Text(0), db.Name()), std::string(query.Text(1)),
                                       std::string(query.Text(2)), std::string(query.Text(3))},
                                      query.Integer(4),
                                      *query.OptionalDouble(5),
                                      TDateTime::FromUnixMilliseconds(query.Integer(6)),
                                      std::nullopt,
                                      static_cast<int>(query.Integer(8))};
            if (!query.IsNull(7)) overview.OldestOpenIssue = TDateTime::FromUnixMilliseconds(query.Integer(7));
            overviews.push_back(std::move(overview));
        }
    });
    return overviews;
}

void TStore::ForEachAwaitingNote(std::string_view company, std::string_view ie,
                                 const std::function<void(const TAwaitingNote&)>& visit) {
    ReadAwaitingNotes(company, ie, TListEnd::First, {nullptr, [&visit](const TAwaitingNote& note) {
                                                         visit(note);
                                                         return true;
                                                     }});
}

// The texts are the engine's own, read in place; the date is the stored
// integer as it stands, checked against the range a packet can carry. A
// company that is not registered has no notes.
void TStore::ReadAwaitingNotes(std::string_view company, std::string_view ie, TListEnd from,
                               const TAwaitingNotesRead& read) {
    Read([&](TStoreConnection& db) {
        if (!read.Reader.empty()) CheckMayOpenScreen(db, read.Reader);
        auto name = db.Query("SELECT name FROM companies WHERE code = ?1", company);
        if (!name.Step()) return;
        const std::string companyName(name.Text(0));
        const auto atGeneration = [&] {
            auto generation = db.Query(kGeneration);
            if (!generation.Step()) throw EStoreError("the store " + db.Name() + " has no generation");
            return read.AtGeneration(generation.Integer(0));
        };
        const bool asksGeneration = static_cast<bool>(read.AtGeneration);
        if (asksGeneration && read.GenerationBefore == 0 && !atGeneration()) return;
        auto query = db.Query(from == TListEnd::First ? kAwaitingNotes : kAwaitingNotesFromLast, company, ie);
        for (std::size_t position = 0; query.Step(); ++position) {
            if (asksGeneration && position > 0 && position == read.GenerationBefore && !atGeneration()) return;
            if (!read.Note({query.Text(0), query.Text(1), IssueDateOf(query.Integer(2), query.Text(0), db.Name()),
                            query.Text(3), query.Text(4), query.OptionalDouble(5), company, companyName}))
                return;
        }
    });
}

}  // namespace server
