/*
 * Turns a note's issue moment into the stored integer, Unix milliseconds cut to a whole second,
 * and back, refusing an integer outside the permitted range.
 */
#include "IssueDateColumn.h"

#include <string>

#include "EStoreError.h"
#include "FieldRules.h"
#include "StoreMessages.h"

namespace server {

std::int64_t StoredIssueDate(TDateTime moment) {
    const std::int64_t ms = moment.UnixMilliseconds();
    const std::int64_t sub = ms % 1000;
    // Rounds towards the earlier second before 1970 too: for -1500 the remainder is -500, which
    // becomes 500 and gives -2000.
    return ms - (sub < 0 ? sub + 1000 : sub);
}

TDateTime IssueDateOf(std::int64_t stored, std::string_view accessKey, std::string_view database) {
    if (stored >= kFirstIssueMs && stored <= kLastIssueMs) [[likely]]
        return TDateTime::FromUnixMilliseconds(stored);
    throw EStoreError(Message<TStoreText::IssueDateOutOfRange>(database, std::to_string(stored), Quoted(accessKey)));
}

}  // namespace server
