#pragma once
// The store's files are its owner's alone: the database holds the password
// hashes, which anyone who can copy them may guess offline. The files are
// the database and the -wal and -shm files SQLite keeps beside it; SQLite
// gives a new -wal or -shm the database's own mode, so a database made
// private keeps its companions private too.
#include <filesystem>
#include <string>

namespace server {

// Before SQLite opens it: a missing database is made, empty, with mode 0600
// when create is set; and while the database is its owner's alone, a -wal
// or -shm beside it that others may use (left by an older server) is made
// the owner's alone as well.
void KeepStoreFilesPrivate(const std::filesystem::path& database, bool create);

// Throws EStoreError when other users may read or change the database file,
// naming the file, its mode and the remedy. A missing file passes, and so
// does a PostgreSQL store setting: the database's own rights guard it.
void RequirePrivateStore(const std::string& database);

}  // namespace server
