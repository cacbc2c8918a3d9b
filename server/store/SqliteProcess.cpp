/*
 * Applies the process-wide SQLite setting once and remembers whether SQLite took it.
 */
#include "SqliteProcess.h"

#include <sqlite3.h>

namespace server {

namespace {

bool Configured() {
    // The static's initialiser runs once, even with several threads calling.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    return configured;
}

}  // namespace

void ConfigureSqliteProcess() { Configured(); }

bool SqliteProcessConfigured() { return Configured(); }

}  // namespace server
