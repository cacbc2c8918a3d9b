#pragma once
// A fuzz input taken as a byte stream that arrives in chunks, the way a
// socket hands it over: the first byte sets the chunk size (1 to 256), the
// rest is the stream, so a message arrives cut anywhere. Each chunk goes to
// take, which returns how many of its bytes the reader had room for.
#include <algorithm>
#include <cstddef>
#include <cstdint>

template <class Take>
void FeedInChunks(const std::uint8_t* data, std::size_t size, Take&& take) {
    if (size == 0) return;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    for (std::size_t at = 1; at < size;) at += take(data + at, std::min(chunk, size - at));
}
