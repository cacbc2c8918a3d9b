/*
 * Steps one prepared SELECT straight through the sqlite3 API and totals the rows and bytes it
 * reads. The constructor opens the connection and prepares the statement once; each Run binds its
 * two texts, steps to the end and leaves the statement reset for the next. The connection is
 * opened without SQLite's mutexes and its one statement is shared by successive runs, so runs on
 * one object must not overlap.
 */
#include "BareSelect.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "store/AwaitingNotesQuery.h"

namespace bench {

TBareSelect::TBareSelect(const std::filesystem::path& file) : file_(file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a connection, which has to be closed; it is null
        // only when there was no memory for one. The message is copied before the close because it
        // lives in the connection.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open bench database " + file.string() + ": " + reason);
    }
    // As the store's readers: reading only, waiting out another's lock.
    // The file is in WAL mode already (it stays so); setting the mode again
    // takes a lock, which many readers opening at once would contend for.
    const char* setup = "PRAGMA foreign_keys = ON; PRAGMA query_only = ON;";
    if (sqlite3_busy_timeout(db_, 5000) != SQLITE_OK ||
        sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, server::kAwaitingNotesQuery, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
            SQLITE_OK) {
        // The destructor does not run when a constructor throws, so both handles are released
        // here. The statement is still null if an earlier step failed, and finalizing null does
        // nothing.
        const std::string reason = sqlite3_errmsg(db_);
        sqlite3_finalize(statement_);
        sqlite3_close(db_);
        throw std::runtime_error("cannot prepare the awaiting notes' query on " + file.string() + ": " + reason);
    }
}

TBareSelect::~TBareSelect() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

TSelectTotals TBareSelect::Run(std::string_view company, std::string_view ie) {
    sqlite3_reset(statement_);
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so both texts must stay alive
    // and unchanged until the last step.
    sqlite3_bind_text(statement_, 1, company.data(), static_cast<int>(company.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement_, 2, ie.data(), static_cast<int>(ie.size()), SQLITE_STATIC);
    TSelectTotals totals;
    int step;
    while ((step = sqlite3_step(statement_)) == SQLITE_ROW) {
        ++totals.Rows;
        // Every column read in the type it is stored in, as the store reads it.
        for (int column = 0, columns = sqlite3_column_count(statement_); column < columns; ++column) {
            switch (sqlite3_column_type(statement_, column)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(statement_, column));
                    totals.Bytes += sizeof(sqlite3_int64);
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(statement_, column));
                    totals.Bytes += sizeof(double);
                    break;
                case SQLITE_NULL: break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(statement_, column));
                    totals.Bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
            }
        }
    }
    if (step != SQLITE_DONE) Fail("stepping the awaiting notes' query");
    // Ends the statement's read transaction, so that an idle reader does not hold back a WAL
    // checkpoint.
    sqlite3_reset(statement_);
    return totals;
}

void TBareSelect::Fail(std::string_view doing) const {
    throw std::runtime_error("bench database " + file_.string() + ": " + sqlite3_errmsg(db_) + " (" +
                             std::string(doing) + ")");
}

}  // namespace bench
