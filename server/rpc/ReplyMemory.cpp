#include "ReplyMemory.h"

#include <malloc.h>

#include <atomic>

namespace server {

namespace {

// Under AddressSanitizer the sanitizer's allocator replaces the system's,
// which these calls would only reach in vain: they are left out there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSystemAllocator = false;
#else
constexpr bool kSystemAllocator = true;
#endif

// The allocator gives each thread that contends for a heap a heap of its
// own, up to eight per core, and every heap keeps its own free memory: with
// a thread per call, or the front end's threads building packets, the
// resident size grew with each new heap by the size of a packet (measured:
// 391 MiB held after 24 concurrent calls of 15 MiB replies). Four heaps —
// the main one and three shared by the front end's threads and the packet
// builders — keep contention for a heap's lock rare with the two default
// builders, and bound what free memory can hide in heaps to four of them.
constexpr int kHeaps = 4;

std::atomic<bool> trimming{false};

}  // namespace

// The former policy raised the allocator's thresholds so that packet-sized
// blocks came from the heaps and stayed there for the next call, which
// saved the first touch of that memory (a few ms of a call of 100,000
// notes) but let every heap keep up to 64 MB: resident memory grew with the
// heaps and never came down while idle. Now the default thresholds hold and
// the memory of big replies is given back once they are sent.
void BoundReplyMemory() {
    if constexpr (kSystemAllocator) mallopt(M_ARENA_MAX, kHeaps);
}

void ReturnFreeMemory() {
    if constexpr (!kSystemAllocator) return;
    if (trimming.exchange(true)) return;
    malloc_trim(0);
    trimming.store(false);
}

}  // namespace server
