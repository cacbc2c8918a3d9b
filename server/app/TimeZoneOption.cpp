/*
 * Checks a zone option with ZoneProblem, whose empty text accepts it.
 */
#include "Commands.h"
#include "store/TSystemClock.h"

namespace server {

CLI::Validator KnownTimeZone() {
    return CLI::Validator([](const std::string& zone) { return TSystemClock::ZoneProblem(zone); }, "");
}

}  // namespace server
