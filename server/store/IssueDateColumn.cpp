#include "IssueDateColumn.h"

#include <string>

#include "EStoreError.h"
#include "FieldRules.h"

namespace server {

std::int64_t StoredIssueDate(TDateTime moment) {
    const std::int64_t ms = moment.UnixMilliseconds();
    const std::int64_t sub = ms % 1000;
    return ms - (sub < 0 ? sub + 1000 : sub);
}

TDateTime IssueDateOf(std::int64_t stored, std::string_view accessKey, std::string_view database) {
    if (stored >= kFirstIssueMs && stored <= kLastIssueMs) [[likely]]
        return TDateTime::FromUnixMilliseconds(stored);
    throw EStoreError("database " + std::string(database) + " holds the issue date-time " + std::to_string(stored) +
                      " for note " + Quoted(accessKey) + ", outside 0001-01-01 00:00:00 to 9999-12-31 23:59:59");
}

}  // namespace server
