/*
 * Sorts incoming bytes by the head of each response. While sniffing they gather in chunk_; a data
 * packet's head switches to filling packet_ directly, and any other start hands the bytes to
 * frame_. The caller must repeat Next, Buffer and Consumed in that order, since only Next changes
 * the mode and Buffer relies on it.
 */
#include "TResponseReader.h"

#include <cstring>

#include "ConnectionMessages.h"
#include "wire/EWireError.h"

namespace {

// Far more than the longest packet head, which is 13 bytes (2 + 5 for the msgid + 2 + 4 for the
// length), so sniffing always decides before the chunk is full.
constexpr std::size_t ChunkBytes = 256 * 1024;

// Most significant byte first: 01 00 gives 256.
std::uint64_t BigEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

TResponseReader::TResponseReader(std::size_t maxResponseBytes)
    : maxResponseBytes_(maxResponseBytes), chunk_(ChunkBytes), frame_(maxResponseBytes) {}

std::span<char> TResponseReader::Buffer() {
    switch (mode_) {
        // Bytes of the next message that came with a small packet wait in the
        // chunk, and Next hands the packet over before any more is read.
        case TMode::Packet: return {packet_.get() + packetFilled_, packetBytes_ - packetFilled_};
        case TMode::Framed: return frame_.Buffer(ChunkBytes);
        case TMode::Sniffing: break;
    }
    return {chunk_.data() + chunkUsed_, chunk_.size() - chunkUsed_};
}

void TResponseReader::Consumed(std::size_t bytes) {
    switch (mode_) {
        case TMode::Packet: packetFilled_ += bytes; return;
        case TMode::Framed: frame_.Consumed(bytes); return;
        case TMode::Sniffing: chunkUsed_ += bytes; return;
    }
}

// [1, msgid, nil, bin]: 94 01 <uint> c0 <c4|c5|c6 length>.
TResponseReader::TSniff TResponseReader::Sniff(TPacketHead& head) const {
    // Reads without consuming, so it can start over when more bytes come. For 94 01 05 C0 C5 01 00
    // the msgid is 5, the packet has 256 bytes and the head 7.
    const auto* b = reinterpret_cast<const unsigned char*>(chunk_.data());
    const std::size_t n = chunkUsed_;
    std::size_t at = 0;
    auto need = [&](std::size_t count) { return at + count <= n; };
    // A single wrong first byte is enough to decide; an empty chunk is not.
    if (!need(2)) return n == 0 || b[0] == 0x94 ? TSniff::NeedMore : TSniff::Other;
    if (b[0] != 0x94 || b[1] != 0x01) return TSniff::Other;
    at = 2;
    if (!need(1)) return TSniff::NeedMore;
    std::size_t idBytes = 0;
    if (b[at] <= 0x7F) {
        head.MsgId = b[at];
    } else if (b[at] >= 0xCC && b[at] <= 0xCE) {
        // CC, CD and CE announce 1, 2 and 4 bytes. A 64-bit msgid falls to Other, which is no
        // error but leaves the message to the generic framing.
        idBytes = std::size_t{1} << (b[at] - 0xCC);
        if (!need(1 + idBytes)) return TSniff::NeedMore;
        head.MsgId = static_cast<std::uint32_t>(BigEndian(b + at + 1, idBytes));
    } else {
        return TSniff::Other;
    }
    at += 1 + idBytes;
    if (!need(2)) return TSniff::NeedMore;
    if (b[at] != 0xC0 || b[at + 1] < 0xC4 || b[at + 1] > 0xC6) return TSniff::Other;
    const std::size_t lengthBytes = std::size_t{1} << (b[at + 1] - 0xC4);
    at += 2;
    if (!need(lengthBytes)) return TSniff::NeedMore;
    head.PacketBytes = static_cast<std::size_t>(BigEndian(b + at, lengthBytes));
    head.HeadBytes = at + lengthBytes;
    return TSniff::Packet;
}

std::optional<TRpcResponse> TResponseReader::Next() {
    switch (mode_) {
        case TMode::Packet: return FinishPacket();
        case TMode::Framed: return NextFramed();
        case TMode::Sniffing: break;
    }
    TPacketHead head{};
    switch (Sniff(head)) {
        case TSniff::NeedMore: return std::nullopt;
        case TSniff::Packet: return StartPacket(head);
        case TSniff::Other: break;
    }
    // Everything gathered moves to frame_, so the message is seen there from its first byte.
    const std::span<char> room = frame_.Buffer(chunkUsed_);
    std::memcpy(room.data(), chunk_.data(), chunkUsed_);
    frame_.Consumed(chunkUsed_);
    chunkUsed_ = 0;
    mode_ = TMode::Framed;
    return NextFramed();
}

std::optional<TRpcResponse> TResponseReader::StartPacket(const TPacketHead& head) {
    // Checked before allocating, so an oversized length is refused on the head alone. The head
    // counts towards the limit.
    if (head.HeadBytes + head.PacketBytes > maxResponseBytes_)
        throw EWireError(Message<TConnectionText::ReplyTooLarge>(std::to_string(maxResponseBytes_)));
    packetMsgId_ = head.MsgId;
    packet_ = std::make_shared_for_overwrite<char[]>(head.PacketBytes);
    packetBytes_ = head.PacketBytes;
    // Takes no more than the packet's own bytes: with 300 in the chunk, a head of 7 and a packet
    // of 256, it copies 256 and leaves 37.
    packetFilled_ = std::min(chunkUsed_ - head.HeadBytes, head.PacketBytes);
    std::memcpy(packet_.get(), chunk_.data() + head.HeadBytes, packetFilled_);
    // Whatever came after the packet belongs to the next message.
    const std::size_t taken = head.HeadBytes + packetFilled_;
    // The two ranges may overlap, which memcpy does not allow.
    std::memmove(chunk_.data(), chunk_.data() + taken, chunkUsed_ - taken);
    chunkUsed_ -= taken;
    mode_ = TMode::Packet;
    // A small or empty packet is already whole and is returned without another read.
    return FinishPacket();
}

std::optional<TRpcResponse> TResponseReader::FinishPacket() {
    if (packetFilled_ < packetBytes_) return std::nullopt;
    mode_ = TMode::Sniffing;
    TRpcResponse response;
    response.MsgId = packetMsgId_;
    // Taken before packet_ is moved away; the array keeps its address, so the view stays valid in
    // the new owner.
    const std::string_view bytes(packet_.get(), packetBytes_);
    response.Result = Variant(TDataPacket(std::move(packet_), {bytes}));
    packet_.reset();
    return response;
}

std::optional<TRpcResponse> TResponseReader::NextFramed() {
    auto message = frame_.Next();
    if (!message) return std::nullopt;
    // While frame_ is still inside a message, the following bytes must go on to it. The mode is
    // settled before decoding, so it holds even if decoding throws.
    if (!frame_.InFrame()) mode_ = TMode::Sniffing;
    return DecodeResponse(message->get());
}
