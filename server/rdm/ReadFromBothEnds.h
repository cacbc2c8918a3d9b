#pragma once
// A long list of awaiting notes read from both ends at once, on two of the
// store's connections, so that stepping the query — most of a big
// getPendencias — is shared by two cores:
//
// 1. The front, on the caller's thread, reads from the first note and writes
//    each note into the packet as it comes (so a streamed packet's groups
//    leave while it reads).
// 2. Once the front has written HelpAfter notes the list counts as long, and
//    the back starts on a helper thread if one is free (TWorkerPool::TryRun):
//    it reads from the last note and keeps each, column by column in the
//    list's order (TKeptNotes), so that they go into the packet a column at
//    a time.
// 3. Every CheckEvery notes each tells the other where it stands: the back,
//    the lowest note it has kept, from which it holds every note to the
//    last; the front, the last note it wrote.
// 4. The front stops at the first note at or past the back's lowest as it
//    last heard it; the back stops when the front says so, or once its notes
//    are ones the front has written.
// 5. The front then writes the back's notes from the one it stopped at on,
//    in the list's order, a batch of columns at a time. Each note is written
//    once, and in order: the front wrote every note before the one it
//    stopped at, and the back holds that one and every note after it.
//
// Two reads see the same notes only when they see the same generation of
// the store (TStore::ReadAwaitingNotes); when they do not, the back keeps
// nothing. The front then reads the whole list alone, as it does when the
// list is short or no helper is free. A failure of the back is logged and
// costs only its help: what it kept before the failure stays good.
//
// Only a store whose query steps in this process (SQLite) is read from both
// ends. A database server steps it in its own processes and this one only
// takes the rows, so there a second read only adds to the server's work
// (measured on PostgreSQL: 1.08 times the bare SELECT alone, 1.31 from both
// ends).
#include <cstddef>
#include <string_view>

#include "TWorkerPool.h"
#include "data/TDataPacketWriter.h"
#include "store/TStore.h"

namespace server {

// Writes into packet, on the caller's thread, a row (PendingListRows.h) for
// every note of company and ie that awaits conclusion, in the list's order.
// Returns how many of them the back read: 0 when the front read the whole
// list (the two reads did not join). Fails as the front's read or the
// packet fails, once the back has stopped. A reader given is checked by
// the front's read (TStore::TAwaitingNotesRead).
std::size_t ReadAwaitingNotesFromBothEnds(TStore& store, TWorkerPool& helpers, std::string_view company,
                                          std::string_view ie, TDataPacketWriter& packet, std::string_view reader = {});

}  // namespace server
