#pragma once
// The issue date-time of a received note as the store keeps it: an INTEGER,
// the milliseconds since 1970-01-01 00:00:00 on the wall clock of the
// server's time zone. That is TDateTime's own count and the packet's
// date-time value, so a row goes to a packet without any conversion, and
// the integers sort as the moments do. Like the text it replaced, it names
// a wall-clock reading, not an instant: no zone offset is applied, so a
// time that a DST change makes repeat or skip keeps the reading it had.
// Moments are kept to the second, as the text was.
#include <cstdint>
#include <string_view>

#include "core/TDateTime.h"

namespace server {

// 0001-01-01 00:00:00 and 9999-12-31 23:59:59, the first and last moments
// the store takes; the schema's CHECK repeats them.
constexpr std::int64_t kFirstIssueMs = -62'135'596'800'000;
constexpr std::int64_t kLastIssueMs = 253'402'300'799'000;

// The stored value of a moment: its milliseconds dropped, as the text form
// dropped them.
std::int64_t StoredIssueDate(TDateTime moment);

// The moment of a stored value; fails with EStoreError naming the database, the
// note and the value when a database changed behind the store's back holds one
// outside the store's range (which a packet could not carry).
TDateTime IssueDateOf(std::int64_t stored, std::string_view accessKey, std::string_view database);

}  // namespace server
