/*
 * Turns a SQLite failure into one Portuguese message: the result code picks the text, and a few
 * cases add a reason in words. Failures to open and of input or output take the system's reason
 * first, through SystemReason; the constraint and default cases quote SQLite's own. Without a
 * connection, the words come from the code alone.
 */
#include "SqliteErrorText.h"

#include <sqlite3.h>

#include "StoreMessages.h"
#include "core/SystemErrorText.h"

namespace server {

namespace {

// The system's reason SQLite kept for the failure; SQLite's own when none.
std::string SystemReason(sqlite3* db, int rc) {
    // Zero stands for no system error, so a null db falls through to SQLite's text for rc.
    const int error = db ? sqlite3_system_errno(db) : 0;
    if (error != 0) return SystemErrorText(error);
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

}  // namespace

std::string SqliteErrorText(sqlite3* db, int rc) {
    // An extended code keeps its primary code in the low byte: 2067 (a UNIQUE failure) & 0xff is
    // 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_CANTOPEN: return Message<TStoreText::SqliteCannotOpen>(SystemReason(db, rc));
        case SQLITE_BUSY: return std::string(TextOf(TStoreText::SqliteBusy));
        case SQLITE_LOCKED: return std::string(TextOf(TStoreText::SqliteLocked));
        case SQLITE_READONLY: return std::string(TextOf(TStoreText::SqliteReadOnly));
        case SQLITE_FULL: return std::string(TextOf(TStoreText::SqliteFull));
        case SQLITE_CORRUPT: return std::string(TextOf(TStoreText::SqliteCorrupt));
        case SQLITE_NOTADB: return std::string(TextOf(TStoreText::SqliteNotADatabase));
        case SQLITE_IOERR: return Message<TStoreText::SqliteIoError>(SystemReason(db, rc));
        case SQLITE_PERM:
        case SQLITE_AUTH: return std::string(TextOf(TStoreText::SqlitePermission));
        case SQLITE_NOMEM: return std::string(TextOf(TStoreText::SqliteNoMemory));
        case SQLITE_CONSTRAINT:
            // SQLite's text names the rule and the column: "UNIQUE constraint
            // failed: companies.code".
            return Message<TStoreText::SqliteConstraint>(std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        default:
            return Message<TStoreText::SqliteOther>(std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                                                    std::to_string(rc));
    }
}

}  // namespace server
