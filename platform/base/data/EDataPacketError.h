#pragma once
// A data packet could not be written or read; the message names the column,
// the row or the byte offset at fault.
#include "data/EDatabaseError.h"

class EDataPacketError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};
