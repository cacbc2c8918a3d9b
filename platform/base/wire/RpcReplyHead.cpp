#include "RpcReplyHead.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "EWireError.h"
#include "RpcProtocol.h"

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

void PackBinHead(Packer& packer, std::size_t packetBytes) {
    if (packetBytes > std::numeric_limits<std::uint32_t>::max())
        throw EWireError("a data packet of " + std::to_string(packetBytes) + " bytes is too big to send");
    packer.pack_bin(static_cast<std::uint32_t>(packetBytes));
}

std::uint64_t BigEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Reads the fixed shapes of the two heads off the bytes that came so far.
class THeadBytes {
public:
    THeadBytes(const char* bytes, std::size_t size) : b_(reinterpret_cast<const unsigned char*>(bytes)), n_(size) {}

    std::size_t At() const { return at_; }
    bool Has(std::size_t count) const { return at_ + count <= n_; }
    // Whether the next bytes are these; nullopt when they have not all come.
    std::optional<bool> Literal(std::string_view bytes) {
        const std::size_t have = std::min(bytes.size(), n_ - at_);
        if (std::memcmp(b_ + at_, bytes.data(), have) != 0) return false;
        if (have < bytes.size()) return std::nullopt;
        at_ += bytes.size();
        return true;
    }
    // A msgpack unsigned integer of up to 32 bits, or a bin's length:
    // nullopt when it has not all come, false in *shape when it is another value.
    std::optional<std::uint64_t> Number(unsigned char firstLong, bool fixint, bool& shape) {
        shape = true;
        if (!Has(1)) return std::nullopt;
        const unsigned char tag = b_[at_];
        if (fixint && tag <= 0x7F) {
            ++at_;
            return tag;
        }
        if (tag < firstLong || tag > firstLong + 2) {
            shape = false;
            return std::nullopt;
        }
        const std::size_t bytes = std::size_t{1} << (tag - firstLong);
        if (!Has(1 + bytes)) return std::nullopt;
        const std::uint64_t value = BigEndian(b_ + at_ + 1, bytes);
        at_ += 1 + bytes;
        return value;
    }

private:
    const unsigned char* b_;
    std::size_t n_, at_ = 0;
};

// The first bytes of each head, up to its msgid: the array, the message type
// and, for a part, its method and the array of its parameters.
const std::string& ResponseStart() {
    static const std::string bytes = "\x94\x01";
    return bytes;
}

const std::string& PartStart() {
    static const std::string bytes = "\x93\x02\xA5" + std::string(RpcProtocol::PartMethod) + "\x92";
    return bytes;
}

}  // namespace

msgpack::sbuffer EncodePacketResponseHead(std::uint32_t msgId, std::size_t packetBytes) {
    msgpack::sbuffer head;
    Packer packer(head);
    packer.pack_array(4);
    packer.pack_uint32(RpcProtocol::ResponseType);
    packer.pack_uint32(msgId);
    packer.pack_nil();
    PackBinHead(packer, packetBytes);
    return head;
}

msgpack::sbuffer EncodePartHead(std::uint32_t msgId, std::size_t packetBytes) {
    msgpack::sbuffer head;
    Packer packer(head);
    packer.pack_array(3);
    packer.pack_uint32(RpcProtocol::NotificationType);
    packer.pack_str(static_cast<std::uint32_t>(RpcProtocol::PartMethod.size()));
    packer.pack_str_body(RpcProtocol::PartMethod.data(), static_cast<std::uint32_t>(RpcProtocol::PartMethod.size()));
    packer.pack_array(2);
    packer.pack_uint32(msgId);
    PackBinHead(packer, packetBytes);
    return head;
}

THeadSniff SniffPacketHead(const char* bytes, std::size_t size, TPacketHead& head) {
    THeadBytes in(bytes, size);
    head.Part = false;
    std::optional<bool> matched = in.Literal(ResponseStart());
    if (matched == false) {
        matched = in.Literal(PartStart());
        head.Part = true;
    }
    if (!matched) return THeadSniff::NeedMore;
    if (!*matched) return THeadSniff::Other;
    bool shape = true;
    const auto msgId = in.Number(0xCC, true, shape);
    if (!shape) return THeadSniff::Other;
    if (!msgId) return THeadSniff::NeedMore;
    if (!head.Part) {
        const std::optional<bool> nil = in.Literal("\xC0");
        if (!nil) return THeadSniff::NeedMore;
        if (!*nil) return THeadSniff::Other;
    }
    const auto length = in.Number(0xC4, false, shape);
    if (!shape) return THeadSniff::Other;
    if (!length) return THeadSniff::NeedMore;
    head.MsgId = static_cast<std::uint32_t>(*msgId);
    head.PacketBytes = static_cast<std::size_t>(*length);
    head.HeadBytes = in.At();
    return THeadSniff::Packet;
}
