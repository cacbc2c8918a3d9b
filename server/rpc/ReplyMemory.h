#pragma once

namespace server {

// Lets the allocator keep, for the next call, the memory of the large data
// packets the pool threads build and send. Call once at start-up, before
// the pool starts.
void KeepReplyMemory();

}  // namespace server
