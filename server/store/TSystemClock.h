#pragma once
// The machine's clock read in an IANA time zone ("America/Sao_Paulo").
// The C library's zone is process-wide, so the zone is chosen once, at
// start-up, before any thread starts; constructing a second clock with
// another zone is refused.
#include <string>

#include "TClock.h"

namespace server {

class TSystemClock : public TClock {
public:
    // Fails with EServerError when zone is no zone of the system's database.
    explicit TSystemClock(const std::string& zone);
    TDateTime Now() const override;
    const std::string& Zone() const { return zone_; }

private:
    std::string zone_;
};

}  // namespace server
