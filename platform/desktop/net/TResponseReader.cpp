#include "TResponseReader.h"

#include <cstring>

#include "ConnectionMessages.h"
#include "wire/EWireError.h"

namespace {

constexpr std::size_t ChunkBytes = 256 * 1024;
// Between the parts of a streamed packet the next message is most likely
// another part: read no more than its head, so that its bytes go straight
// into its block rather than through the chunk.
constexpr std::size_t PartHeadBytes = 32;

}  // namespace

TResponseReader::TResponseReader(std::size_t maxResponseBytes)
    : maxResponseBytes_(maxResponseBytes), chunk_(ChunkBytes), frame_(maxResponseBytes) {}

std::span<char> TResponseReader::Buffer() {
    switch (mode_) {
        // Bytes of the next message that came with a small packet wait in the
        // chunk, and Next hands the packet over before any more is read.
        case TMode::Packet: return {into_ + packetFilled_, head_.PacketBytes - packetFilled_};
        case TMode::Framed: return frame_.Buffer(ChunkBytes);
        case TMode::Sniffing: break;
    }
    const std::size_t room = chunk_.size() - chunkUsed_;
    return {chunk_.data() + chunkUsed_, partViews_.empty() ? room : std::min(room, PartHeadBytes)};
}

void TResponseReader::Consumed(std::size_t bytes) {
    switch (mode_) {
        case TMode::Packet: packetFilled_ += bytes; return;
        case TMode::Framed: frame_.Consumed(bytes); return;
        case TMode::Sniffing: chunkUsed_ += bytes; return;
    }
}

std::optional<TRpcResponse> TResponseReader::Next() {
    // A part taken whole may leave the next message ready to read.
    for (;;) {
        const std::size_t partsBefore = partViews_.size();
        std::optional<TRpcResponse> response = Step();
        if (response || partViews_.size() == partsBefore) return response;
    }
}

std::optional<TRpcResponse> TResponseReader::Step() {
    switch (mode_) {
        case TMode::Packet: return FinishPacket();
        case TMode::Framed: return NextFramed();
        case TMode::Sniffing: break;
    }
    TPacketHead head;
    switch (SniffPacketHead(chunk_.data(), chunkUsed_, head)) {
        case THeadSniff::NeedMore: return std::nullopt;
        case THeadSniff::Packet: return StartPacket(head);
        case THeadSniff::Other: break;
    }
    const std::span<char> room = frame_.Buffer(chunkUsed_);
    std::memcpy(room.data(), chunk_.data(), chunkUsed_);
    frame_.Consumed(chunkUsed_);
    chunkUsed_ = 0;
    mode_ = TMode::Framed;
    return NextFramed();
}

std::optional<TRpcResponse> TResponseReader::StartPacket(const TPacketHead& head) {
    if (!partViews_.empty() && head.MsgId != partsMsgId_)
        throw EWireError(Message<TConnectionText::PartOfAnotherReply>(std::to_string(head.MsgId),
                                                                      std::to_string(partsMsgId_)));
    if (head.HeadBytes + head.PacketBytes + partBytes_ > maxResponseBytes_)
        throw EWireError(Message<TConnectionText::ReplyTooLarge>(std::to_string(maxResponseBytes_)));
    head_ = head;
    into_ = Room(head.PacketBytes, head.Part || !partViews_.empty());
    packetFilled_ = std::min(chunkUsed_ - head.HeadBytes, head.PacketBytes);
    std::memcpy(into_, chunk_.data() + head.HeadBytes, packetFilled_);
    // Whatever came after the packet's bytes belongs to the next message.
    const std::size_t taken = head.HeadBytes + packetFilled_;
    std::memmove(chunk_.data(), chunk_.data() + taken, chunkUsed_ - taken);
    chunkUsed_ -= taken;
    mode_ = TMode::Packet;
    return FinishPacket();
}

std::optional<TRpcResponse> TResponseReader::FinishPacket() {
    if (packetFilled_ < head_.PacketBytes) return std::nullopt;
    mode_ = TMode::Sniffing;
    partViews_.emplace_back(into_, head_.PacketBytes);
    partBytes_ += head_.PacketBytes;
    partsMsgId_ = head_.MsgId;
    if (head_.Part) return std::nullopt;
    if (partViews_.size() > 1) lastStreamedBytes_ = partBytes_;
    TRpcResponse response;
    response.MsgId = head_.MsgId;
    response.Result =
        Variant(TDataPacket(std::make_shared<std::vector<std::shared_ptr<char[]>>>(std::move(blocks_)), partViews_));
    DropParts();
    return response;
}

// A packet whole in its response takes a block of its size. A streamed one
// starts with a block the size of the last streamed packet, so that its
// parts take one block as a whole packet does, and the allocator reuses that
// memory call after call: blocks of a few hundred KB, freed by the dozen,
// would be given back to the system each time and faulted in again.
char* TResponseReader::Room(std::size_t bytes, bool streamed) {
    if (blocks_.empty() || bytes > blockRoom_) {
        blockSize_ = streamed ? std::max({bytes, lastStreamedBytes_, partBytes_}) : bytes;
        blocks_.push_back(std::make_shared_for_overwrite<char[]>(blockSize_));
        blockRoom_ = blockSize_;
    }
    char* at = blocks_.back().get() + (blockSize_ - blockRoom_);
    blockRoom_ -= bytes;
    return at;
}

std::optional<TRpcResponse> TResponseReader::NextFramed() {
    auto message = frame_.Next();
    if (!message) return std::nullopt;
    if (!frame_.InFrame()) mode_ = TMode::Sniffing;
    DropParts();
    return DecodeResponse(message->get());
}

void TResponseReader::DropParts() {
    blocks_.clear();
    blockRoom_ = 0;
    partViews_.clear();
    partBytes_ = 0;
}
