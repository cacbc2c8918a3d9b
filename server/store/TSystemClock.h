#pragma once
// The machine's clock read in an IANA time zone ("America/Sao_Paulo"),
// through the zone database as the date library reads it, the one way the
// server turns an instant into its wall clock (the manifestation events'
// moments too, manifest/EventTime.h). The zone is also set as the C
// library's, for what reads the wall clock through it (a certificate's
// dates); that zone is process-wide, so it is chosen once, at start-up,
// before any thread starts, and a second clock with another zone is
// refused.
#include <string>

#include "TClock.h"

namespace date {
class time_zone;
}

namespace server {

class TSystemClock : public TClock {
public:
    // Fails with EServerError when zone is no zone of the system's database.
    explicit TSystemClock(const std::string& zone);
    // Why zone is no zone of the system's database, in a sentence naming it;
    // empty when it is one. For a setting checked before anything starts.
    static std::string ZoneProblem(const std::string& zone);
    TDateTime Now() const override;
    const std::string& Zone() const { return zone_; }

private:
    std::string zone_;
    const date::time_zone* tz_ = nullptr;
};

}  // namespace server
