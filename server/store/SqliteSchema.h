#pragma once
// The schema of the SQLite engine's store, as the ordered list of its migrations
// (PostgresSchema.h has the other engine's, version for version).
#include <span>

#include "Migrations.h"

namespace server {

std::span<const TMigration> SqliteMigrations();

}  // namespace server
