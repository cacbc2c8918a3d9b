#include "PostgresFaults.h"

namespace server {

namespace {

struct TStateFault {
    std::string_view State;  // a full SQLSTATE, or a two-character class
    TStoreFault Fault;
};

// The full codes first: the first entry that matches decides.
constexpr TStateFault kStateFaults[] = {
    {"40001", TStoreFault::Busy},         // serialization_failure
    {"40P01", TStoreFault::Busy},         // deadlock_detected
    {"55P03", TStoreFault::Busy},         // lock_not_available (lock_timeout)
    {"57014", TStoreFault::Busy},         // query_canceled (statement_timeout)
    {"53100", TStoreFault::Damaged},      // disk_full: someone must make room
    {"25006", TStoreFault::Unavailable},  // read_only_sql_transaction: a standby
    {"57P01", TStoreFault::Unavailable},  // admin_shutdown
    {"57P02", TStoreFault::Unavailable},  // crash_shutdown
    {"57P03", TStoreFault::Unavailable},  // cannot_connect_now: starting up
    {"57P04", TStoreFault::Unavailable},  // database_dropped
    {"08", TStoreFault::Unavailable},     // connection exception
    {"53", TStoreFault::Busy},            // insufficient resources: connections, memory
    {"42P01", TStoreFault::Damaged},      // undefined_table
    {"42703", TStoreFault::Damaged},      // undefined_column
    {"42704", TStoreFault::Damaged},      // undefined_object
    {"42883", TStoreFault::Damaged},      // undefined_function
    {"58", TStoreFault::Damaged},         // system error: I/O
    {"XX001", TStoreFault::Damaged},      // data_corrupted
    {"XX002", TStoreFault::Damaged},      // index_corrupted
};

}  // namespace

TStoreFault PostgresFault(std::string_view sqlState, bool connectionLost) {
    if (connectionLost) return TStoreFault::Unavailable;
    for (const TStateFault& entry : kStateFaults)
        if (sqlState.starts_with(entry.State)) return entry.Fault;
    return TStoreFault::Failed;
}

bool IsPostgresConflict(std::string_view sqlState) { return sqlState == "40001" || sqlState == "40P01"; }

}  // namespace server
