#pragma once
// How the server's allocator treats the memory of big replies: a bounded
// number of heaps, and free memory given back to the system once a big
// reply is gone, so that the resident size follows the replies in flight
// rather than the largest burst the server ever saw.
#include <cstddef>

namespace server {

// Replies of at least this many bytes give their memory back when freed:
// some 7,000 notes, a packet whose building costs far more than the trim.
constexpr std::size_t kTrimAfterReplyBytes = std::size_t{1} << 20;

// Caps the allocator's heaps. Call once at start-up, before other threads
// start (a heap, once made, stays).
void BoundReplyMemory();

// Gives the allocator's free pages back to the system, in every heap; a
// call while another one runs returns at once, as that one does the work.
void ReturnFreeMemory();

}  // namespace server
