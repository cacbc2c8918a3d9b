#pragma once
// SQLite's reason for the last failure of a connection, in Portuguese
// (StoreMessages.h), with the system's reason where SQLite keeps one (a
// file that cannot be opened: missing, not allowed).
#include <string>

struct sqlite3;

namespace server {

// db: the connection that failed, or nullptr when SQLite could not make
// one; rc: the result code of the failure.
std::string SqliteErrorText(sqlite3* db, int rc);

}  // namespace server
