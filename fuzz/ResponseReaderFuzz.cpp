// The client's reader of responses, as the connection drives it: bytes
// arrive in chunks (ChunkedStream.h) no bigger than the room it offers, and
// every whole response is taken before more are read. A response whose
// result is a data packet goes into the packet's own memory, any other
// through the frame reader. The limit is small so that inputs of a few
// kilobytes reach it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "ChunkedStream.h"
#include "net/TResponseReader.h"
#include "wire/EWireError.h"

namespace {

constexpr std::size_t kMaxResponseBytes = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TResponseReader reader(kMaxResponseBytes);
    try {
        FeedInChunks(data, size, [&](const std::uint8_t* bytes, std::size_t count) {
            const std::span<char> room = reader.Buffer();
            const std::size_t taken = std::min(count, room.size());
            std::memcpy(room.data(), bytes, taken);
            reader.Consumed(taken);
            while (reader.Next()) {
            }
            return taken;
        });
    } catch (const EWireError&) {
        // a refused stream: the connection closes it
    }
    return 0;
}
