#include "ReplyMemory.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

#include "UsableCores.h"

namespace server {

namespace {

// Under AddressSanitizer the sanitizer's allocator replaces the system's,
// which these calls would only reach in vain: they are left out there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSystemAllocator = false;
#else
constexpr bool kSystemAllocator = true;
#endif

}  // namespace
}  // namespace server

// Present when the program is linked with jemalloc, as the server is: that
// allocator has settings of its own (server/app/JemallocSettings.cpp) and
// gives freed pages back by itself, so the C library's calls are left out.
extern "C" int mallctl(const char* name, void* old, std::size_t* oldSize, void* value, std::size_t size)
    __attribute__((weak));

namespace server {
namespace {

bool TunesSystemAllocator() { return kSystemAllocator && mallctl == nullptr; }

// The allocator gives each thread that contends for a heap a heap of its
// own, up to eight per core, and every heap keeps its own free memory, so
// the cap bounds the heaps that big packets, built on the threads that run
// the calls, leave memory in. Fewer heaps than threads
// serving calls make them wait for each other's heap (measured: 64 clients of
// short lists, 62,000 calls/s with one heap per thread, 45,000 with four,
// 17,000 with one), so the cap leaves about one per thread.
constexpr unsigned kHeapsPerCore = 2;

// A reply of 100,000 notes is a packet of some 16 MB built in column buffers
// of several MB. By default the allocator maps each such block on its own
// and unmaps it when freed, so every call paid again for the first touch of
// all that memory (a tenth of the call, measured). Blocks of up to 32 MB come
// from the heaps instead, which keep up to 32 MB free at their end for the
// next reply while replies come one after another: a heap other than the
// main one gives back the memory at its end only past that threshold, which
// ReturnFreeMemory cannot lower (measured: at 16 MB the calls of 100,000
// notes come a tenth slower, at 64 MB a burst leaves more memory held).
// ReturnFreeMemory gives back the rest once the server is quiet.
constexpr int kMappedAbove = 32 * 1024 * 1024;
constexpr int kTrimAbove = 32 * 1024 * 1024;

std::atomic<bool> trimming{false};

}  // namespace

void BoundReplyMemory() {
    if (!TunesSystemAllocator()) return;
    mallopt(M_ARENA_MAX, static_cast<int>(kHeapsPerCore * UsableCores()));
    mallopt(M_MMAP_THRESHOLD, kMappedAbove);
    mallopt(M_TRIM_THRESHOLD, kTrimAbove);
}

void ReturnFreeMemory() {
    if (!TunesSystemAllocator()) return;
    if (trimming.exchange(true)) return;
    malloc_trim(0);
    trimming.store(false);
}

}  // namespace server
