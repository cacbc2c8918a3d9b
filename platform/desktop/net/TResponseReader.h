#pragma once
// The client's reader of the server's responses. A response whose result is
// a data packet (the bulk of the traffic: a 100,000-row packet is ~15 MB)
// is received straight into the packet's own memory, with no pass over its
// bytes besides the socket's; any other response goes through the generic
// framing (TFrameReader).
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wire/RpcMessage.h"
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
    // The head of a response carrying a data packet: its msgid, the head's
    // length and the packet's size.
    struct TPacketHead {
        std::uint32_t MsgId;
        std::size_t HeadBytes, PacketBytes;
    };
    enum class TSniff { NeedMore, Packet, Other };
    TSniff Sniff(TPacketHead& head) const;
    std::optional<TRpcResponse> StartPacket(const TPacketHead& head);
    std::optional<TRpcResponse> FinishPacket();
    std::optional<TRpcResponse> NextFramed();

    std::size_t maxResponseBytes_;
    TMode mode_ = TMode::Sniffing;
    std::vector<char> chunk_;  // what came while sniffing
    std::size_t chunkUsed_ = 0;
    std::uint32_t packetMsgId_ = 0;
    // Not cleared first: the socket fills every byte before it is handed over.
    std::shared_ptr<char[]> packet_;
    std::size_t packetBytes_ = 0, packetFilled_ = 0;
    TFrameReader frame_;
};
