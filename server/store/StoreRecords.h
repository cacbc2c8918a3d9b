#pragma once
// The rows the store takes and gives, as plain values.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/TOperatorRecord.h"
#include "core/TDateTime.h"

namespace server {

struct TCompany {
    std::string Code;  // two digits
    std::string Name;
};

struct TStateRegistration {
    std::string Company;
    std::string Ie;
    int ClosingDay = 1;     // ClosingRule.h
    TDateTime ClosingDate;  // the closing in force, a date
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

// A note awaiting conclusion as a query yields it; the texts stay valid
// only during the callback that receives it.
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

}  // namespace server
