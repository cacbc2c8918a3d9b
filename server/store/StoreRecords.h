#pragma once
// The rows the store takes and gives, as plain values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FieldRules.h"
#include "contract/TOperatorRecord.h"
#include "core/TDateTime.h"

namespace server {

struct TCompany {
    std::string Code;  // two digits
    std::string Name;
    int ManifestationDays = kDefaultManifestationDays;
    // Whether a Ciência da Operação goes out for every note a fetch brings
    // as a summary (the whole note comes only after a manifestation).
    bool AutoCiencia = false;
};

struct TStateRegistration {
    std::string Company;
    std::string Ie;
    int ClosingDay = 1;     // ClosingRule.h
    TDateTime ClosingDate;  // the closing in force, a date
    // The establishment whose IE it is, as written (Cnpj.h); none: not set.
    std::optional<std::string> Cnpj{};
};

struct TReceivedNote {
    std::string Company;
    std::string Ie;
    std::string AccessKey;
    std::string IssuerName;
    TDateTime IssuedAt;
    std::optional<double> Value;     // none: the note carries no value
    char ManifestationStatus = '0';  // '0'-'5'
    char Situation = '0';            // '0'-'6'
};

// A company and IE whose closing has come, is not concluded and has notes
// awaiting conclusion.
struct TDueClosing {
    TDateTime ClosingDate;
    std::string Company;
    std::string CompanyName;
    std::string Ie;
};

// A due closing with its notes awaiting conclusion in sum, and what the
// company's limit for manifestations is counted from.
struct TClosingOverview {
    TDueClosing Closing;
    std::int64_t Notes = 0;
    double NotesValue = 0;  // notes without value count as nothing
    TDateTime OldestIssue;
    // The oldest issue among the notes without a conclusive manifestation;
    // none when every note has one.
    std::optional<TDateTime> OldestOpenIssue;
    int ManifestationDays = kDefaultManifestationDays;
};

// A note awaiting conclusion as a query yields it; the texts stay valid
// only during the callback that receives it.
// Where a read of an ordered list starts: at its first or its last record.
enum class TListEnd { First, Last };

struct TAwaitingNote {
    std::string_view AccessKey;
    std::string_view IssuerName;
    TDateTime IssuedAt;
    std::string_view ManifestationStatus;
    std::string_view Situation;
    std::optional<double> Value;
    std::string_view Company;
    std::string_view CompanyName;
};

// What is wrong with one of a batch of records, by its index in the batch.
struct TRecordProblem {
    std::size_t Index = 0;
    std::string Message;
};

// What a batch of received notes did, or would have done when it was only
// checked or had problems: each note without problems counts once, as new,
// updated or unchanged. Concluded counts the unchanged notes that were left
// as they were because a conclusion had already taken them.
struct TNoteImportOutcome {
    std::size_t New = 0;
    std::size_t Updated = 0;
    std::size_t Unchanged = 0;
    std::size_t Concluded = 0;
    std::vector<TRecordProblem> Problems;
};

struct TConclusionRequest {
    std::string Company;
    std::string Ie;
    TDateTime ClosingDate;  // its date part counts
    std::string Operator;
};

enum class TConclusionOutcome { Recorded, AlreadyRecorded };

struct TConclusionResult {
    TConclusionOutcome Outcome = TConclusionOutcome::Recorded;
    std::int64_t Notes = 0;  // the notes it took; none for a repeat
};

// What the admin commands show and change. An operator, without its
// password hash.
struct TOperatorSummary {
    std::string Login;
    bool MayOpenScreen = false;
    bool MayConclude = false;
    bool Enabled = true;
    int PasswordIterations = 0;
    std::int64_t Conclusions = 0;  // entries of the record of conclusions in its name
    bool MayManifest = false;
};

// A change of an operator: what is set changes, the rest stays.
struct TOperatorChange {
    std::optional<bool> MayOpenScreen{}, MayConclude{}, Enabled{};
    std::optional<TPasswordHash> Password{};
    std::optional<bool> MayManifest{};
};

struct TCompanySummary {
    std::string Code;
    std::string Name;
    std::int64_t StateRegistrations = 0;
    std::int64_t Notes = 0;
    int ManifestationDays = kDefaultManifestationDays;
    bool AutoCiencia = false;
};

// A change of a company: what is set changes, the rest stays.
struct TCompanyChange {
    std::optional<std::string> Name{};
    std::optional<int> ManifestationDays{};
    std::optional<bool> AutoCiencia{};
};

struct TStateRegistrationSummary {
    std::string Company;
    std::string CompanyName;
    std::string Ie;
    int ClosingDay = 1;
    TDateTime ClosingDate;  // the closing in force
    bool ClosingConcluded = false;
    std::int64_t AwaitingNotes = 0;
    std::int64_t ConcludedNotes = 0;
    std::int64_t Conclusions = 0;
    std::optional<TDateTime> LastConcludedClosing;
    std::optional<std::string> Cnpj{};  // the establishment's, 14 characters
};

// A change of a state registration: its IE (a correction), its closing rule
// or its closing in force; what is not set stays.
struct TStateRegistrationChange {
    std::optional<std::string> Ie{};
    std::optional<int> ClosingDay{};
    std::optional<TDateTime> ClosingDate{};
    // The establishment's CNPJ as written (Cnpj.h); an empty text takes it
    // away.
    std::optional<std::string> Cnpj{};
};

// What a removal may take with it; without leave, dependants refuse it.
struct TRemovalLeave {
    bool StateRegistrations = false;
    bool AwaitingNotes = false;
};

struct TRemoved {
    std::int64_t StateRegistrations = 0;
    std::int64_t Notes = 0;
};

// An entry of the record of conclusions, with the total value of the notes
// it took (notes without value count as nothing).
struct TConclusionEntry {
    TDateTime ConcludedAt;
    std::string Operator;
    std::string Company;
    std::string CompanyName;
    std::string Ie;
    TDateTime ClosingDate;
    std::int64_t Notes = 0;
    double NotesValue = 0;
};

// Which entries: those concluded on the days from From to To (both
// included), of the company and IE when given.
struct TConclusionFilter {
    std::optional<TDateTime> From, To;
    std::optional<std::string> Company, Ie;
};

// One line of the audit trail (log/AuditLog.h). At: the moment in UTC.
struct TAuditRecord {
    TDateTime At;
    std::string Actor;   // an operator's login, or the system user of a command
    std::string Behind;  // the person behind a command's user; empty when none
    std::string What;
    bool operator==(const TAuditRecord&) const = default;
};

// Which lines: those of the days (UTC) from From to To, both included.
struct TAuditFilter {
    std::optional<TDateTime> From, To;
};

// An event on a note as the distribution gave it.
struct TNoteEvent {
    int EventType = 0;  // tpEvento
    int Sequence = 1;
    std::string Author;  // CNPJ or CPF
    std::string Protocol;
    TDateTime RegisteredAt;
    bool XmlKept = false;
};

// A received note as show-note shows it: its row under one company and IE,
// and, when the distribution brought it, the issuer, cSitNFe, whether the
// whole procNFe is kept, and the note's events by moment of registration.
struct TNoteDetail {
    TReceivedNote Note;
    bool Concluded = false;
    std::optional<std::string> IssuerCnpj{};
    std::optional<int> DistributedSituation{};  // cSitNFe: 1 authorised, 2 denied, 3 cancelled
    bool XmlKept = false;
    std::vector<TNoteEvent> Events{};
};

}  // namespace server
