// The msgpack forms of values and the cutting of a stream into messages.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "net/TResponseReader.h"
#include "wire/EWireError.h"
#include "wire/MsgpackVariant.h"
#include "wire/RpcMessage.h"
#include "wire/RpcProtocol.h"
#include "wire/TFrameReader.h"

namespace {

// Writes two lowercase digits for each byte, high half first: 0xd6 splits into 13 and 6 and gives
// "d6". The cast to unsigned char matters where char is signed: a byte from 0x80 up would
// otherwise shift to a negative index into digits.
std::string Hex(const msgpack::sbuffer& buffer) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const auto byte = static_cast<unsigned char>(buffer.data()[i]);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// The reverse of Hex: "c328" becomes the bytes 0xC3 and 0x28. The loop needs a full pair, so an
// odd last digit is dropped.
std::string Bytes(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

msgpack::sbuffer Packed(const Variant& value) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    PackVariant(packer, value);
    return buffer;
}

// The handle owns the parsed object's memory, so it stays a named local until UnpackVariant has
// read from it.
Variant Unpacked(std::string_view bytes) {
    const msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
    return UnpackVariant(handle.get());
}

TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) { return TDateTime::Encode({y, mo, d, h, mi, s, ms}); }

}  // namespace

// The three timestamp layouts other languages' decoders expect, byte for byte.
TEST(MsgpackVariant, DateTimesUseTheSmallestTimestampLayout) {
    // The second case traced: 123 ms are 123,000,000 ns, which shifted left by two bits make
    // 492,000,000, the word 1d535300; the seconds since 1970, 1797604200, are 6b254368. The third
    // counts its nanoseconds forward from the second below: -1 s, all ones, plus 999,000,000 ns,
    // 3b8b87c0.
    struct Case {
        TDateTime Value;
        const char* Hex;
    } cases[] = {
        {At(1970, 1, 1, 0, 0, 1, 0), "d6ff00000001"},                           // 32 bits: whole seconds
        {At(2026, 12, 18, 14, 30, 0, 123), "d7ff1d5353006b254368"},             // 64 bits: with nanoseconds
        {At(1969, 12, 31, 23, 59, 59, 999), "c70cff3b8b87c0ffffffffffffffff"},  // 96 bits: before 1970
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hex);
        EXPECT_EQ(Hex(Packed(Variant(c.Value))), c.Hex);
        // Reading starts from the literal and not from Packed's output, so a mistake made alike in
        // packing and unpacking still shows.
        EXPECT_EQ(Unpacked(Bytes(c.Hex)), Variant(c.Value));
    }
}

TEST(MsgpackVariant, EveryKindComesBackAsItWent) {
    // Picked for their edges: both ends of int64, years 1 and 9999, empty text, an empty packet, a
    // list in a list. The first packet states its length, 8, because the text would otherwise end
    // at the leading NUL. Its literal is split because the b of "bytes" would be read as another
    // digit of \xFF.
    const Variant values[] = {
        Variant(),
        Variant(true),
        Variant(false),
        Variant(std::int64_t{0}),
        Variant(std::numeric_limits<std::int64_t>::min()),
        Variant(std::numeric_limits<std::int64_t>::max()),
        Variant(-1.25),
        Variant(std::string()),
        Variant(std::string("Manifestações concluídas.")),
        Variant(At(9999, 12, 31, 23, 59, 59, 999)),
        Variant(At(1, 1, 1, 0, 0, 0, 0)),
        Variant(TDataPacket(std::string("\0\x01\xFF"
                                        "bytes",
                                        8))),
        Variant(TDataPacket()),
        Variant(std::vector<Variant>{Variant(1), Variant(std::vector<Variant>{Variant("a"), Variant()})}),
    };
    for (const Variant& value : values) {
        SCOPED_TRACE(Variant::KindName(value.Kind()));
        const msgpack::sbuffer buffer = Packed(value);
        EXPECT_EQ(Unpacked({buffer.data(), buffer.size()}), value);
    }
}

// Whole numbers included: they come back Doubles, -0.0 keeps its sign, and a
// whole number past 2^63 is not refused as an integer out of range.
TEST(MsgpackVariant, DoublesTravelAsFloat64) {
    struct Case {
        double Value;
        const char* Hex;
    } cases[] = {
        {2.0, "cb4000000000000000"},
        {-0.0, "cb8000000000000000"},
        {1.6096841434547618e19, "cb43ebec6f00000000"},
        {-1e300, "cbfe37e43c8800759c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hex);
        EXPECT_EQ(Hex(Packed(Variant(c.Value))), c.Hex);
        const Variant back = Unpacked(Bytes(c.Hex));
        ASSERT_EQ(back.Kind(), Variant::TKind::Double);
        // Compared as bits because == holds -0.0 and 0.0 equal and would let a lost sign pass.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.AsDouble()), std::bit_cast<std::uint64_t>(c.Value));
    }
}

TEST(MsgpackVariant, RefusesWhatHasNoValue) {
    // Each input is well-formed msgpack, so the refusal has to come from UnpackVariant. The
    // nanoseconds case sets all 30 bits, 1,073,741,823. In c3 28 the first byte opens a two-byte
    // sequence that 28 cannot continue, hence byte 0; in 61 2d 80 the stray continuation byte
    // stands third, hence byte 2.
    struct Case {
        const char* Hex;
        const char* Message;
    } cases[] = {
        {"cfffffffffffffffff", "integer 18446744073709551615 is out of range"},
        {"81a161a162", "maps are not supported"},
        {"d40501", "extension type 5 is not supported"},
        {"d5ff0000", "timestamp of 2 bytes"},
        {"d7ffffffffff00000000", "nanoseconds"},  // 64-bit layout, nanoseconds over 999,999,999
        {"a2c328", "text is not valid UTF-8 (byte 0)"},
        {"a3612d80", "text is not valid UTF-8 (byte 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hex);
        try {
            Unpacked(Bytes(c.Hex));
            ADD_FAILURE() << "accepted";
        } catch (const EWireError& e) {
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
        }
    }
}

// In the timestamp the first word is 0x1770, 6000; its upper 30 bits are 1500 nanoseconds, which
// go with 1 second. The 1500 ns vanish and 1000 ms remain.
TEST(MsgpackVariant, ReadsForeignFormsOfNumbersAndTimes) {
    EXPECT_EQ(Unpacked(Bytes("ca3fc00000")), Variant(1.5));  // float32
    // A timestamp finer than our clock loses what is below the millisecond.
    EXPECT_EQ(Unpacked(Bytes("d7ff0000177000000001")).AsDateTime(), TDateTime::FromUnixMilliseconds(1000));
}

TEST(MsgpackVariant, WillNotSendAnErrorValueOrBadText) {
    EXPECT_THROW(Packed(Variant::Error("x")), EWireError);
    EXPECT_THROW(Packed(Variant(std::string("\xFF"))), EWireError);
}

namespace {

// Next is drained after each piece because one piece can finish several messages. chunk must not
// be 0, or the loop would never advance. Each message has to be a string, and a refusal by the
// reader passes through to the caller.
std::vector<std::string> Feed(TFrameReader& reader, std::string_view bytes, std::size_t chunk) {
    std::vector<std::string> messages;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, reader.Buffer(n).data());
        reader.Consumed(n);
        while (auto message = reader.Next()) messages.push_back(message->get().as<std::string>());
    }
    return messages;
}

std::string Str(std::size_t length) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, std::string(length, 'x'));
    return {buffer.data(), buffer.size()};
}

}  // namespace

TEST(TFrameReader, CutsTheStreamAtMessageEndsHoweverItArrives) {
    const std::string stream = Str(3) + Str(300) + Str(0);
    // The stream is 4 + 303 + 1 = 308 bytes. Pieces of 1 split the length header of the 300-byte
    // text, pieces of 7 end the first one just behind that header, and the whole stream at once
    // makes a single piece yield three messages.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        TFrameReader reader(1000);
        const auto messages = Feed(reader, stream, chunk);
        ASSERT_EQ(messages.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(messages[1], std::string(300, 'x'));
        EXPECT_FALSE(reader.InFrame());
    }
}

TEST(TFrameReader, RefusesOversizedAndMalformedStreams) {
    // The nils make a complete message of 3 + 1000 = 1003 bytes, too long only as a whole. The
    // last three cases are far below the limit, so they are refused for their form: the array
    // header claims 4,294,967,295 elements, and the nesting is 40 arrays of one around a nil.
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Message;
    } cases[] = {
        // A str32 of 65,536 bytes: refused once 1000 have come, not at the end.
        {"declared length", Bytes("db00010000") + std::string(1000, 'x'), "more than 1000 bytes"},
        {"actual size", Bytes("dc03e8") + std::string(1000, '\xC0'), "more than 1000 bytes"},  // 1000 nils
        {"reserved byte", Bytes("c1"), "malformed message"},
        {"huge array header", Bytes("ddffffffff"), "malformed message"},
        {"deep nesting", std::string(40, '\x91') + Bytes("c0"), "malformed message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrameReader reader(1000);
        try {
            Feed(reader, c.Bytes, c.Bytes.size());
            ADD_FAILURE() << "accepted";
        } catch (const EWireError& e) {
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
        }
    }
}

namespace {

std::string Encoded(const TRpcResponse& response) {
    const TEncodedResponse encoded = EncodeResponse(response);
    return std::string(encoded.Head.data(), encoded.Head.size()) + std::string(encoded.Body.Bytes());
}

// Unlike in Feed, the reader chooses how much room it offers, so a step takes the smallest of
// chunk, that room and what is left. Next is drained before the end is tested, since the last
// bytes may complete a response. An unfinished response at the end is not reported.
std::vector<TRpcResponse> Responses(TResponseReader& reader, std::string_view bytes, std::size_t chunk) {
    std::vector<TRpcResponse> responses;
    std::size_t at = 0;
    for (;;) {
        while (auto response = reader.Next()) responses.push_back(std::move(*response));
        if (at == bytes.size()) return responses;
        const std::span<char> room = reader.Buffer();
        const std::size_t n = std::min({chunk, room.size(), bytes.size() - at});
        std::copy_n(bytes.data() + at, n, room.data());
        reader.Consumed(n);
        at += n;
    }
}

}  // namespace

// Packets take a path of their own; every cut of the stream must give the
// same responses as the generic framing would.
TEST(TResponseReader, ReadsEveryResponseHoweverTheStreamIsCut) {
    // The sizes reach different headers: 300 bytes need a 16-bit length, 70000 a 32-bit one.
    // Packets, errors and plain values are mixed, so state left over from one response would spoil
    // the next.
    const std::vector<TRpcResponse> sent = {
        {1, std::nullopt, Variant(TDataPacket(std::string(300, 'p')))},
        {70000, std::nullopt, Variant(TDataPacket())},  // msgid of 4 bytes, empty packet
        {2, std::string("no closing for company 01"), Variant()},
        {200, std::nullopt, Variant(true)},
        {3, std::nullopt, Variant(TDataPacket(std::string(70000, 'q')))},  // bin 32
        {0, std::string("a message of more than 10 bytes was refused"), Variant()},
    };
    std::string stream;
    for (const TRpcResponse& response : sent) stream += Encoded(response);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, stream.size()}) {
        SCOPED_TRACE(chunk);
        TResponseReader reader(1 << 20);
        const auto received = Responses(reader, stream, chunk);
        ASSERT_EQ(received.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(received[i].MsgId, sent[i].MsgId);
            EXPECT_EQ(received[i].Error, sent[i].Error);
            EXPECT_EQ(received[i].Result, sent[i].Result);
        }
    }
}

// The head ends with the length of the packet, so the bytes themselves are appended here.
std::string EncodedPart(std::uint32_t msgId, const std::string& bytes) {
    const TEncodedResponse part = EncodePart(msgId, TDataPacket(bytes));
    return std::string(part.Head.data(), part.Head.size()) + bytes;
}

// A streamed packet's parts, whatever their sizes, make one packet with its
// response's bytes, each received in place; a failed call's error drops them.
TEST(TResponseReader, TakesThePartsOfAPacketBeforeItsResponse) {
    // The packet of msgid 7 travels as three parts and a response, but the empty part adds no
    // piece, so Pieces counts 3. Response 9 must then hold only "end": the part sent for 8 went
    // with its error.
    const std::string first(300, 'a'), second(70000, 'b'), last = "end";
    const std::string stream = EncodedPart(7, first) + EncodedPart(7, "") + EncodedPart(7, second) +
                               Encoded({7, std::nullopt, Variant(TDataPacket(last))}) + EncodedPart(8, first) +
                               Encoded({8, std::string("falhou"), Variant()}) +
                               Encoded({9, std::nullopt, Variant(TDataPacket(last))});
    EXPECT_EQ(Hex(EncodePart(70000, TDataPacket(first)).Head),
              "9302a52470617274"
              "92ce00011170c5012c");
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        SCOPED_TRACE(chunk);
        TResponseReader reader(1 << 20);
        const auto received = Responses(reader, stream, chunk);
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(received[0].MsgId, 7u);
        EXPECT_EQ(received[0].Result.AsDataPacket().Pieces().size(), 3u);
        EXPECT_EQ(received[0].Result.AsDataPacket().Bytes(), first + second + last);
        EXPECT_EQ(received[1].Error, "falhou");
        EXPECT_EQ(received[2].Result.AsDataPacket().Bytes(), last);
    }
}

TEST(TResponseReader, RefusesPartsOfAnotherReplyOrOverTheLimit) {
    const std::string last = "end";
    const std::string mixed = EncodedPart(7, "x") + Encoded({8, std::nullopt, Variant(TDataPacket(last))});
    TResponseReader reader(1 << 20);
    EXPECT_THROW(Responses(reader, mixed, mixed.size()), EWireError);
    // Each part of 600 bytes is below the limit of 1000; their sum of 1200 is not.
    const std::string big = EncodedPart(7, std::string(600, 'x')) + EncodedPart(7, std::string(600, 'y'));
    TResponseReader small(1000);
    EXPECT_THROW(Responses(small, big + Encoded({7, std::nullopt, Variant(TDataPacket(last))}), big.size()),
                 EWireError);
}

TEST(TResponseReader, RefusesAPacketOverTheLimitByItsDeclaredSize) {
    TResponseReader reader(1000);
    // Eight bytes hold the declared length of 2000 and hardly any of the packet. A reader that
    // counted only received bytes would see 8, under 1000, and Responses would return without a
    // throw.
    const std::string head = Encoded({1, std::nullopt, Variant(TDataPacket(std::string(2000, 'x')))}).substr(0, 8);
    EXPECT_THROW(Responses(reader, head, head.size()), EWireError);
}
