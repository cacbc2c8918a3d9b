#pragma once
// How the C library's allocator treats the memory of big replies, in a
// program that runs on it (the server runs on jemalloc, which gives freed
// pages back by itself, and these calls do nothing there): a bounded
// number of heaps that keep the memory of one big reply for the next while
// replies come one after another, and give it back to the system once the
// server is quiet, so that the resident size follows the replies in flight
// rather than the largest burst the server ever saw.
#include <cstddef>

namespace server {

// Replies of at least this many bytes count as big: some 7,000 notes, a
// packet whose building costs far more than giving its memory back.
constexpr std::size_t kTrimAfterReplyBytes = std::size_t{1} << 20;

// Caps the allocator's heaps and lets them keep packet-sized blocks. Call
// once at start-up, before other threads start (a heap, once made, stays).
void BoundReplyMemory();

// Gives the allocator's free pages back to the system, in every heap; a
// call while another one runs returns at once, as that one does the work.
void ReturnFreeMemory();

}  // namespace server
