#pragma once
// The query of a company and IE's notes awaiting conclusion, in the order the
// pending list shows them, and the same notes from the last. Its columns are
// TAwaitingNote's members up to the value; the company and its name are the
// same for every row, so the store reads them once. In a header of its own
// so that the benchmark's reference, the bare SELECT, runs the very same SQL.
namespace server {

#define PM_AWAITING_NOTES                                                                                    \
    "SELECT access_key, issuer_name, issued_at, manifestation_status, situation, value FROM received_notes " \
    "WHERE company = ?1 AND ie = ?2 AND conclusion IS NULL "

inline constexpr const char* kAwaitingNotesQuery = PM_AWAITING_NOTES "ORDER BY issued_at, access_key";
inline constexpr const char* kAwaitingNotesFromLastQuery = PM_AWAITING_NOTES "ORDER BY issued_at DESC, access_key DESC";

#undef PM_AWAITING_NOTES

}  // namespace server
