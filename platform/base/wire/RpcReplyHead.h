#pragma once
// The heads of the two messages that carry a data packet's bytes, written
// by the server and sniffed by the client from the same description:
//   a response  [1, msgid, nil, bin]         94 01 <uint> c0 <c4|c5|c6 length>
//   a part      [2, "$part", [msgid, bin]]   93 02 a5 "$part" 92 <uint> <c4|c5|c6 length>
// The bytes of the packet follow the head. The server sends them from where
// they are, and the client, once it has the head, receives them straight
// into the packet's memory, so neither end passes over them (a packet of
// 100,000 notes is some 16 MB). Every other message goes through the
// generic codec (RpcMessage.h).
#include <cstddef>
#include <cstdint>

#include <msgpack.hpp>

// A head the client read: which message, its msgid, the head's length and
// the packet's bytes that follow it.
struct TPacketHead {
    bool Part = false;
    std::uint32_t MsgId = 0;
    std::size_t HeadBytes = 0, PacketBytes = 0;
};

// The head of a response whose result is a packet of packetBytes. Fails
// with EWireError for a packet over 4 GiB, which a bin cannot hold.
msgpack::sbuffer EncodePacketResponseHead(std::uint32_t msgId, std::size_t packetBytes);
// The head of a part of msgId's packet of packetBytes. Fails as above.
msgpack::sbuffer EncodePartHead(std::uint32_t msgId, std::size_t packetBytes);

enum class THeadSniff {
    NeedMore,  // the bytes so far begin like one of the heads: more are needed
    Packet,    // head is set
    Other      // another message (an error, a result of another kind)
};
// Reads one of the two heads off the first size bytes of a message.
THeadSniff SniffPacketHead(const char* bytes, std::size_t size, TPacketHead& head);
