/*
 * Defines the two packet layouts; the order of the entries is what the packet builders' column
 * numbers refer to.
 */
#include "PacketColumns.h"

std::vector<TPacketColumn> FilterColumns() {
    return {{"DTFECHMANIF", TFieldKind::DateTime},
            {"CDEMPRESA", TFieldKind::String, 2},
            {"NMEMPRESA", TFieldKind::String, 40},
            {"CDINSCESTA", TFieldKind::String, 16}};
}

// Positions 0 to 7; the issue date at 2 and the value at 5 are the ones PendingListPacket may
// leave unset.
std::vector<TPacketColumn> PendingListColumns() {
    return {{"NRACESSONFE", TFieldKind::String, 50},     {"NMRAZSOCEMIT", TFieldKind::String, 250},
            {"DTEMISSAO", TFieldKind::DateTime},         {"IDSTATUSMANIF", TFieldKind::String, 1},
            {"IDSITUACAO", TFieldKind::String, 1, true}, {"VRNOTAFISC", TFieldKind::Float},
            {"CDEMPRESA", TFieldKind::String, 2},        {"NMEMPRESA", TFieldKind::String, 40}};
}
