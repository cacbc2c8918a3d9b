#pragma once
// The store setting when it names a PostgreSQL database, as a user writes
// it: a URI whose scheme, postgresql:// or postgres://, is in any case, or
// libpq's keyword=value form ("host=db1 dbname=notas user=pendencias").
#include <string>
#include <string_view>

namespace server {

// Whether db names a PostgreSQL database rather than a SQLite file.
bool IsPostgresSetting(std::string_view db);

// db as libpq reads it: the URI's scheme in lower case (libpq takes no
// other), anything else as it is.
std::string PostgresConninfo(std::string_view db);

// db as a message may show it: any password in it (the URI's user:password@,
// a password= parameter or keyword) replaced by "***".
std::string ShownSetting(std::string_view db);

}  // namespace server
