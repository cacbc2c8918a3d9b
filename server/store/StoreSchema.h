#pragma once
// The store's schema, as the ordered list of its migrations.
#include <span>

#include "Migrations.h"

namespace server {

std::span<const TMigration> StoreMigrations();

}  // namespace server
