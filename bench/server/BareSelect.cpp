#include "BareSelect.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace bench {

namespace {

// The store's query of a pair's awaiting notes, word for word as
// server/store/TStoreNotes.cpp has it (kAwaitingNotes, not in a header).
// The server benchmark checks at start that both give the same rows.
constexpr const char* AwaitingNotesSql =
    "SELECT n.access_key, n.issuer_name, n.issued_at, n.manifestation_status, n.situation, "
    "n.value, n.company, co.name FROM received_notes n "
    "JOIN companies co ON co.code = n.company "
    "WHERE n.company = ?1 AND n.ie = ?2 AND n.conclusion IS NULL "
    "ORDER BY n.issued_at, n.access_key";

constexpr int ValueColumn = 5;
constexpr int Columns = 8;

}  // namespace

TBareSelect::TBareSelect(const std::filesystem::path& file) : file_(file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open bench database " + file.string() + ": " + reason);
    }
    // As the store's readers: the same journal, and reading only.
    const char* setup = "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA query_only = ON;";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, AwaitingNotesSql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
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
    sqlite3_bind_text(statement_, 1, company.data(), static_cast<int>(company.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement_, 2, ie.data(), static_cast<int>(ie.size()), SQLITE_STATIC);
    TSelectTotals totals;
    int step;
    while ((step = sqlite3_step(statement_)) == SQLITE_ROW) {
        ++totals.Rows;
        for (int column = 0; column < Columns; ++column) {
            if (column == ValueColumn) {
                if (sqlite3_column_type(statement_, column) == SQLITE_NULL) continue;
                benchmark::DoNotOptimize(sqlite3_column_double(statement_, column));
                totals.Bytes += sizeof(double);
            } else {
                benchmark::DoNotOptimize(sqlite3_column_text(statement_, column));
                totals.Bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
            }
        }
    }
    if (step != SQLITE_DONE) Fail("stepping the awaiting notes' query");
    sqlite3_reset(statement_);
    return totals;
}

void TBareSelect::Fail(std::string_view doing) const {
    throw std::runtime_error("bench database " + file_.string() + ": " + sqlite3_errmsg(db_) + " (" +
                             std::string(doing) + ")");
}

}  // namespace bench
