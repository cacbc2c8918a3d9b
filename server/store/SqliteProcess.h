#pragma once
// SQLite's settings for the whole process. They take effect only before
// SQLite's first use in the process, so everything here that opens a SQLite
// file calls ConfigureSqliteProcess first; a process that used SQLite before
// keeps its defaults and loses only speed.
namespace server {

// Without the count of memory in use, which nothing here reads, SQLite
// allocates without taking its one lock of the process for the count: with
// it, the threads of many short calls at once queue for that lock (measured:
// 64 clients of 50-note lists, 74,000 calls/s with the count, 233,000
// without). Safe to call from any thread, any number of times.
void ConfigureSqliteProcess();

// Whether the process runs with those settings: false when SQLite was used
// before ConfigureSqliteProcess.
bool SqliteProcessConfigured();

}  // namespace server
