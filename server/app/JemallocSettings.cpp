// The server runs on jemalloc (linked in, docs/server.md "Memory"), which
// reads its settings from this symbol at its first allocation. Every page a
// freed reply leaves is given back to the system at once (no decay): a burst
// of slow readers on a fresh server then peaks within the reply budget and
// some 64 MiB, and the server is back near its start-up size the moment the
// last reply is freed. Kept for a while instead (measured, decay of 30 ms to
// 1 s), freed pages pile up faster than they are given back and the burst
// peaks at one and a half times the budget; the C library's allocator, capped
// and trimmed, keeps 200 MiB or more after the same burst.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:0,muzzy_decay_ms:0";
}
