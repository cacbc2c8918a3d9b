#pragma once
// Reads a data packet (docs/datapacket.md) into a table that shares its
// bytes. Validates everything first: a packet that is malformed in any way
// is refused with EDataPacketError naming the byte offset and the column.
#include "core/TDataPacket.h"
#include "data/TPacketTable.h"

class TDataPacketReader {
public:
    // Either version; a packet in pieces is read in place where each part
    // of it lies within one piece.
    static TPacketTable Read(const TDataPacket& packet);

private:
    static TPacketTable ReadWhole(const TDataPacket& packet);
    static TPacketTable ReadGrouped(const TDataPacket& packet);
};
