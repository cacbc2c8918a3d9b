#pragma once
// The client's reader of the server's responses. A response whose result is
// a data packet (the bulk of the traffic: a 100,000-row packet is ~15 MB)
// is received straight into the packet's own memory, with no pass over its
// bytes besides the socket's; any other response goes through the generic
// framing (TFrameReader). The parts of a streamed packet that come before
// its response ([2, "$part", [msgid, bin]]) are received likewise, each into
// a block of its own, and the response's packet is those blocks and its
// own; any other response drops them (the server failed the call midway).
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wire/RpcMessage.h"
#include "wire/RpcReplyHead.h"
#include "wire/TFrameReader.h"

class TResponseReader {
public:
    explicit TResponseReader(std::size_t maxResponseBytes);

    // Room for the next bytes from the socket; fill some, then call Consumed.
    std::span<char> Buffer();
    void Consumed(std::size_t bytes);

    // The next whole response, or nullopt while it is incomplete. Fails with
    // EWireError like TFrameReader, and for a response over the limit.
    std::optional<TRpcResponse> Next();

private:
    enum class TMode { Sniffing, Packet, Framed };
    // One message's worth of progress: a whole response, a part, or nothing.
    std::optional<TRpcResponse> Step();
    std::optional<TRpcResponse> StartPacket(const TPacketHead& head);
    std::optional<TRpcResponse> FinishPacket();
    std::optional<TRpcResponse> NextFramed();
    // Where bytes more of the packet being received go.
    char* Room(std::size_t bytes, bool streamed);
    void DropParts();

    std::size_t maxResponseBytes_;
    TMode mode_ = TMode::Sniffing;
    std::vector<char> chunk_;  // what came while sniffing
    std::size_t chunkUsed_ = 0;
    TPacketHead head_;      // of the bytes being received
    char* into_ = nullptr;  // where they go
    std::size_t packetFilled_ = 0;
    // The memory of the packet being received, block by block; not cleared
    // first: the socket fills every byte before it is handed over.
    std::vector<std::shared_ptr<char[]>> blocks_;
    std::size_t blockSize_ = 0, blockRoom_ = 0;  // of the last block
    // The parts received of the reply to partsMsgId_, in order.
    std::vector<std::string_view> partViews_;
    std::size_t partBytes_ = 0;
    std::uint32_t partsMsgId_ = 0;
    std::size_t lastStreamedBytes_ = 0;  // of the last packet that came in parts
    TFrameReader frame_;
};
