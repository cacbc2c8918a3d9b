#pragma once
#include <stdexcept>
#include <string>

namespace server {

// A command line or a config file that cannot be used: options that do not
// go together, a setting no run can work with (an unknown zone, a missing
// certificate). The program exits with code 2 for it, as for the parser's
// own refusals, so that a service manager does not restart into the same
// mistake (the unit's RestartPreventExitStatus=2).
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
