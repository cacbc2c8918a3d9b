#pragma once
// The description of one column of a data packet.
#include <string>

#include "data/TFieldKind.h"

struct TPacketColumn {
    std::string Name;  // UTF-8, 1 to 255 bytes, unique in the packet
    TFieldKind Kind = TFieldKind::String;
    int Size = 0;            // strings: most characters a value may hold, 0 for no limit
    bool FixedChar = false;  // strings only; carried for the reader, values are not padded
};
