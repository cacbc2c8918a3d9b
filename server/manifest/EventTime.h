#pragma once
// The moment of an event as the authority wants it: the installation's
// local time with its offset, "2027-01-04T10:30:00-03:00", in a zone of the
// system's time zone database (a setting such as America/Sao_Paulo), so that
// a change of the zone's rules needs only the database's update.
#include <chrono>
#include <string>

namespace server {

// now in zone, to the second. Fails with EServerError (UnknownTimeZone)
// when the database has no such zone.
std::string LocalTimestamp(std::chrono::system_clock::time_point now, const std::string& zone);

}  // namespace server
