#include "ReplyMemory.h"

#include <malloc.h>

namespace server {

namespace {

// The allocator's largest: a pool thread's own heap grows to at most 64 MB,
// and blocks above half of that are mapped one by one whatever the setting.
constexpr int MappedAbove = 32 * 1024 * 1024;
constexpr int TrimAbove = 64 * 1024 * 1024;

}  // namespace

// A reply of 100,000 notes is a packet of some 16 MB built in column
// buffers of several MB. By default the allocator maps each such block on
// its own and unmaps it when freed, and trims the pool threads' heaps, so
// every call paid again for the first touch of all that memory (a fifth of
// the call). Blocks of up to 32 MB now come from the heaps, which keep up to
// 64 MB free: a bounded amount per pool thread, reused by the next reply,
// which is what a server sending packets of this size wants.
void KeepReplyMemory() {
    mallopt(M_MMAP_THRESHOLD, MappedAbove);
    mallopt(M_TRIM_THRESHOLD, TrimAbove);
}

}  // namespace server
