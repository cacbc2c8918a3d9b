// The frame reader and the two message decoders behind it, as a server
// session and the client connection use them: bytes arrive in chunks, every
// whole message is taken as a request and as a response. The first input
// byte sets the chunk size (1 to 256), so a message arrives cut anywhere.
// The frame limit is small so that inputs of a few kilobytes reach it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wire/EWireError.h"
#include "wire/RpcMessage.h"
#include "wire/TFrameReader.h"

namespace {

constexpr std::size_t kMaxFrameBytes = 1024;

void Decode(const msgpack::object& message) {
    try {
        DecodeRequest(message);
    } catch (const EWireError&) {
    }
    try {
        DecodeResponse(message);
    } catch (const EWireError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    TFrameReader reader(kMaxFrameBytes);
    try {
        for (std::size_t at = 1; at < size;) {
            const std::size_t bytes = std::min(chunk, size - at);
            std::memcpy(reader.Buffer(bytes).data(), data + at, bytes);
            reader.Consumed(bytes);
            at += bytes;
            while (auto message = reader.Next()) Decode(message->get());
        }
    } catch (const EWireError&) {
        // a refused stream: the session closes it
    }
    return 0;
}
