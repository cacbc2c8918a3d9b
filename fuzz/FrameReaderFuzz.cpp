// The frame reader and the two message decoders behind it, as a server
// session and the client connection use them: bytes arrive in chunks
// (ChunkedStream.h), every whole message is taken as a request and as a
// response. The frame limit is small so that inputs of a few kilobytes
// reach it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ChunkedStream.h"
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
    TFrameReader reader(kMaxFrameBytes);
    try {
        FeedInChunks(data, size, [&](const std::uint8_t* bytes, std::size_t count) {
            std::memcpy(reader.Buffer(count).data(), bytes, count);
            reader.Consumed(count);
            while (auto message = reader.Next()) Decode(message->get());
            return count;
        });
    } catch (const EWireError&) {
        // a refused stream: the session closes it
    }
    return 0;
}
