#pragma once
// The schema of the PostgreSQL engine's store, as the ordered list of its
// migrations: version for version the schema of SqliteSchema.h, so that a
// version number means the same tables, rules and columns on both engines.
#include <span>

#include "Migrations.h"

namespace server {

std::span<const TMigration> PostgresMigrations();

}  // namespace server
