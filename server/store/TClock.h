#pragma once
// Where the server reads "now": the wall clock of its configured time zone.
// An interface so that tests can fix the date.
#include "core/TDateTime.h"

namespace server {

class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() const = 0;
    TDateTime Today() const { return Now().DatePart(); }
};

}  // namespace server
