#pragma once
// How the audit trail is kept in a store (log/AuditLog.h, TStore::RecordAudit):
// each entry with the moment it is kept, in UTC.
#include "log/AuditLog.h"

namespace server {

class TStore;

TAuditKeeping::TKeep KeepIn(TStore& store);

}  // namespace server
