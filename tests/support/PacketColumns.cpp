/*
 * Both lists are derived from the contract's own tables, so fixtures follow its changes.
 */
#include "PacketColumns.h"

#include "protocol/RdmPendenciasContract.h"

std::vector<TPacketColumn> FilterColumns() { return protocol::PacketColumns(protocol::kFilterColumns); }

std::vector<TPacketColumn> PendingListColumns() { return protocol::PacketColumns(protocol::kPendingListColumns); }
