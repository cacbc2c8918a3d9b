// The heads of the messages that carry a packet's bytes: what the server
// writes, byte for byte, and what the client's sniffer reads off them, at
// every width of msgid and length and however few of their bytes have come.
#include <gtest/gtest.h>

#include <string>

#include "wire/EWireError.h"
#include "wire/RpcMessage.h"
#include "wire/RpcReplyHead.h"

namespace {

std::string Bytes(const msgpack::sbuffer& buffer) { return std::string(buffer.data(), buffer.size()); }

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

THeadSniff Sniff(const std::string& bytes, TPacketHead& head) {
    return SniffPacketHead(bytes.data(), bytes.size(), head);
}

}  // namespace

TEST(RpcReplyHead, EachShapeGoesOutAsWrittenAndIsReadBackFromItsFirstBytes) {
    struct Case {
        bool Part;
        std::uint32_t MsgId;
        std::size_t PacketBytes;
        const char* Hex;
    };
    const Case cases[] = {
        {false, 5, 0, "940105c0c400"},                     // fixint msgid, bin 8
        {false, 200, 300, "9401ccc8c0c5012c"},             // uint8 msgid, bin 16
        {false, 300, 70000, "9401cd012cc0c600011170"},     // uint16 msgid, bin 32
        {false, 0xFFFFFFFF, 255, "9401ceffffffffc0c4ff"},  // uint32 msgid
        {true, 7, 10,
         "9302a5247061727492"
         "07c40a"},  // a part, the smallest
        {true, 70000, 300,
         "9302a5247061727492"
         "ce00011170c5012c"},  // uint32 msgid, bin 16
        {true, 128, 65536,
         "9302a5247061727492"
         "cc80c600010000"},  // uint8 msgid, bin 32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hex);
        const std::string head =
            Bytes(c.Part ? EncodePartHead(c.MsgId, c.PacketBytes) : EncodePacketResponseHead(c.MsgId, c.PacketBytes));
        EXPECT_EQ(Hex(head), c.Hex);
        TPacketHead read;
        for (std::size_t have = 0; have < head.size(); ++have)
            EXPECT_EQ(Sniff(head.substr(0, have), read), THeadSniff::NeedMore) << have << " bytes";
        // The packet's first bytes after the head are none of the head's.
        ASSERT_EQ(Sniff(head + "xyz", read), THeadSniff::Packet);
        EXPECT_EQ(read.Part, c.Part);
        EXPECT_EQ(read.MsgId, c.MsgId);
        EXPECT_EQ(read.HeadBytes, head.size());
        EXPECT_EQ(read.PacketBytes, c.PacketBytes);
    }
}

// Every other message is left to the generic codec, as soon as its bytes
// tell it apart.
TEST(RpcReplyHead, AnyOtherMessageIsNotTakenForAPacket) {
    const auto response = [](const TRpcResponse& r) { return Bytes(EncodeResponse(r).Head); };
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"an error", response({3, std::string("falhou"), Variant(), 301})},
        {"a result of another kind", response({3, std::nullopt, Variant(true)})},
        {"a msgid of 64 bits", std::string("\x94\x01\xCF\0\0\0\0\0\0\0\x01\xC0\xC4\x00", 14)},
        {"a request", Bytes(EncodeRequest({4, "getPendencias", {}}))},
        {"a notification of another method", std::string("\x93\x02\xA5$pert\x92\x07\xC4\x00", 11)},
        {"a part whose bytes are a text", std::string("\x93\x02\xA5$part\x92\x07\xA1x", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPacketHead head;
        EXPECT_EQ(Sniff(c.Bytes, head), THeadSniff::Other);
    }
}

TEST(RpcReplyHead, RefusesAPacketABinCannotHold) {
    EXPECT_THROW(EncodePacketResponseHead(1, std::size_t{1} << 32), EWireError);
    EXPECT_THROW(EncodePartHead(1, std::size_t{1} << 32), EWireError);
}
