/*
 * Wraps one cached sqlite3_stmt for the length of one run: parameters are bound first, then Step
 * or Run executes it, and the column readers look at the row Step last reached. A failed bind or
 * step goes to the connection's Fail, which throws. The statement itself is not finalized here,
 * just reset for its next user.
 */
#include "TSqliteStatement.h"

#include <sqlite3.h>

#include <string>

#include "TSqliteConnection.h"

namespace server {

TSqliteStatement::TSqliteStatement(TSqliteConnection& connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement) {}

TSqliteStatement::~TSqliteStatement() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

void TSqliteStatement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go once this
    // returns. A view whose data() is null binds NULL, not an empty text.
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        connection_.Fail("o parâmetro " + std::to_string(index));
}

void TSqliteStatement::BindInteger(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        connection_.Fail("o parâmetro " + std::to_string(index));
}

void TSqliteStatement::BindDouble(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK)
        connection_.Fail("o parâmetro " + std::to_string(index));
}

void TSqliteStatement::BindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) connection_.Fail("o parâmetro " + std::to_string(index));
}

bool TSqliteStatement::Step() {
    switch (sqlite3_step(statement_)) {
        case SQLITE_ROW: return true;
        case SQLITE_DONE: return false;
        default: connection_.Fail(std::string("o comando ") + std::string(sqlite3_sql(statement_)).substr(0, 60));
    }
}

int TSqliteStatement::Run() {
    // A single step completes a statement that yields no rows, so a row here means that a query
    // was passed to Run.
    if (Step())
        connection_.Fail(std::string("a statement that should yield no rows yielded one: ") +
                         std::string(sqlite3_sql(statement_)).substr(0, 60));
    return connection_.Changes();
}

bool TSqliteStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string_view TSqliteStatement::Text(int column) const {
    // The text is fetched before its length, since fetching may convert the value and change the
    // byte count. The view points into SQLite's memory and ends with the next Step or the reset,
    // so callers copy what they keep. NULL reads as an empty view; IsNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string_view();
}

std::int64_t TSqliteStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

double TSqliteStatement::Double(int column) const { return sqlite3_column_double(statement_, column); }

}  // namespace server
