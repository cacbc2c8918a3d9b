#pragma once
// A dataset operation failed: a closed dataset, a missing field, a packet
// that does not fit the declared fields.
#include "core/Exceptions.h"

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
