// One msgpack value, read under the frame reader's limits as every value on
// the wire is, taken as a Variant; a value that decodes must encode again and
// decode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wire/EWireError.h"
#include "wire/MsgpackVariant.h"
#include "wire/TFrameReader.h"

namespace {

constexpr std::size_t kMaxFrameBytes = 1 << 20;

msgpack::sbuffer Packed(const Variant& value) {
    msgpack::sbuffer bytes;
    msgpack::packer<msgpack::sbuffer> packer(bytes);
    PackVariant(packer, value);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFrameReader reader(kMaxFrameBytes);
    std::memcpy(reader.Buffer(size).data(), data, size);
    reader.Consumed(size);
    Variant value;
    try {
        const auto message = reader.Next();
        if (!message) return 0;
        value = UnpackVariant(message->get());
    } catch (const EWireError&) {
        return 0;
    }
    const msgpack::sbuffer once = Packed(value);
    const msgpack::sbuffer twice = Packed(UnpackVariant(msgpack::unpack(once.data(), once.size()).get()));
    if (once.size() != twice.size() || std::memcmp(once.data(), twice.data(), once.size()) != 0) std::abort();
    return 0;
}
