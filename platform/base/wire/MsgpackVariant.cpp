/*
 * Converts Variant values to msgpack and back, one kind at a time, with arrays handled by
 * recursion. Most kinds go straight to the library's packer; doubles and timestamps have their
 * bytes laid out here, most significant first. PackTimestamp and UnpackTimestamp mirror each
 * other's three layouts, so a change to one needs the same change in the other. Text is checked as
 * UTF-8 in both directions, and whatever cannot be represented ends in EWireError.
 */
#include "MsgpackVariant.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "EWireError.h"
#include "RpcProtocol.h"
#include "core/Utf8.h"

namespace {

// Only the byte offset is known at this level, so the fault's method and argument stay empty and
// 0.
void RequireUtf8(std::string_view text) {
    if (const auto offset = Utf8::FirstInvalidOffset(text))
        throw EWireError("text is not valid UTF-8 (byte " + std::to_string(*offset) + ")", std::nullopt,
                         TWireTextFault{{}, 0, *offset});
}

// Timestamps are big-endian on the wire.
template <class T>
void PutBigEndian(char* out, T value) {
    // For four bytes the shifts are 24, 16, 8 and 0. A negative value keeps its two's complement
    // bits through the unsigned cast.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * (sizeof(T) - 1 - i)));
}

template <class T>
T GetBigEndian(const char* in) {
    std::uint64_t value = 0;
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended over the bits
    // already gathered.
    for (std::size_t i = 0; i < sizeof(T); ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
    return static_cast<T>(value);
}

// Always float 64, as the protocol says: the library's pack_double writes a
// double that holds a whole number as an integer (and -0.0 as 0), which the
// other end would read as another kind, or refuse past 2^63. The packer
// appends the nine bytes as they are.
void PackFloat64(msgpack::packer<msgpack::sbuffer>& packer, double value) {
    char bytes[9];
    // The msgpack marker for float 64; the eight bytes of the value follow it.
    bytes[0] = static_cast<char>(0xcb);
    PutBigEndian(bytes + 1, std::bit_cast<std::uint64_t>(value));
    packer.pack_str_body(bytes, sizeof bytes);
}

// The smallest of the three timestamp layouts that holds the instant.
void PackTimestamp(msgpack::packer<msgpack::sbuffer>& packer, TDateTime value) {
    const std::int64_t ms = value.UnixMilliseconds();
    std::int64_t seconds = ms / 1000;
    std::int64_t milli = ms % 1000;
    // Division truncates toward zero, so an instant before 1970 can leave a negative rest, while
    // the nanoseconds must not be negative. For -1 ms, 0 s and -1 ms become -1 s and 999 ms.
    if (milli < 0) {
        milli += 1000;
        --seconds;
    }
    const auto nanos = static_cast<std::uint32_t>(milli * 1000000);
    char body[12];
    // The 8-byte layout has 34 bits for unsigned seconds; negative or larger ones need the 12-byte
    // layout.
    if (seconds >= 0 && (seconds >> 34) == 0) {
        if (nanos == 0 && seconds <= 0xFFFFFFFFLL) {
            PutBigEndian(body, static_cast<std::uint32_t>(seconds));
            packer.pack_ext(4, RpcProtocol::TimestampExtType);
            packer.pack_ext_body(body, 4);
            return;
        }
        // Nanoseconds take the upper 30 bits and seconds the lower 34: 1500 ms is packed as
        // 500,000,000 above 1.
        PutBigEndian(body, (std::uint64_t{nanos} << 34) | static_cast<std::uint64_t>(seconds));
        packer.pack_ext(8, RpcProtocol::TimestampExtType);
        packer.pack_ext_body(body, 8);
        return;
    }
    // Here the nanoseconds come first, in 4 bytes, followed by the signed seconds in 8.
    PutBigEndian(body, nanos);
    PutBigEndian(body + 4, seconds);
    packer.pack_ext(12, RpcProtocol::TimestampExtType);
    packer.pack_ext_body(body, 12);
}

TDateTime UnpackTimestamp(const msgpack::object_ext& ext) {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    switch (ext.size) {
        case 4: seconds = GetBigEndian<std::uint32_t>(ext.data()); break;
        case 8: {
            const auto packed = GetBigEndian<std::uint64_t>(ext.data());
            nanos = static_cast<std::uint32_t>(packed >> 34);
            seconds = static_cast<std::int64_t>(packed & 0x3FFFFFFFFULL);
            break;
        }
        case 12:
            nanos = GetBigEndian<std::uint32_t>(ext.data());
            seconds = GetBigEndian<std::int64_t>(ext.data() + 4);
            break;
        default: throw EWireError("timestamp of " + std::to_string(ext.size) + " bytes (4, 8 or 12 expected)");
    }
    // The 30-bit field can hold up to 1,073,741,823, more than the nanoseconds of one second, so
    // the range is checked for what arrives.
    if (nanos > 999999999) throw EWireError("timestamp with " + std::to_string(nanos) + " nanoseconds");
    // Taking one off leaves room for the milliseconds added below: the product with 1000 plus at
    // most 999 still fits in 64 bits. The check has to come before that multiplication.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
    if (seconds > limit || seconds < -limit)
        throw EWireError("timestamp of " + std::to_string(seconds) + " seconds is out of range");
    // Below a millisecond the clock has nothing to say; the rest is dropped.
    return TDateTime::FromUnixMilliseconds(seconds * 1000 + nanos / 1000000);
}

}  // namespace

// Appends as it goes, so when an item in an array fails, the array's header and the items before
// it are already in the buffer, and the caller cannot use that output as a message.
void PackVariant(msgpack::packer<msgpack::sbuffer>& packer, const Variant& value) {
    switch (value.Kind()) {
        case Variant::TKind::Null: packer.pack_nil(); return;
        case Variant::TKind::Boolean: value.AsBoolean() ? packer.pack_true() : packer.pack_false(); return;
        case Variant::TKind::Integer: packer.pack_int64(value.AsInteger()); return;
        case Variant::TKind::Double: PackFloat64(packer, value.AsDouble()); return;
        case Variant::TKind::Text: {
            const std::string text = value.AsString();
            // Checked before the header is written, so a bad text adds nothing of its own to the
            // buffer.
            RequireUtf8(text);
            packer.pack_str(static_cast<std::uint32_t>(text.size()));
            packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
            return;
        }
        case Variant::TKind::DateTime: PackTimestamp(packer, value.AsDateTime()); return;
        case Variant::TKind::DataPacket: {
            const std::string_view bytes = value.AsDataPacket().Bytes();
            // The length travels in 32 bits, and the casts below would silently shorten a bigger
            // one.
            if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
                throw EWireError("data packet of " + std::to_string(bytes.size()) + " bytes is too big to send");
            packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
            packer.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            return;
        }
        case Variant::TKind::Array: {
            const auto& items = value.AsArray();
            // The header announces the count, so exactly that many values must follow.
            packer.pack_array(static_cast<std::uint32_t>(items.size()));
            for (const Variant& item : items) PackVariant(packer, item);
            return;
        }
        case Variant::TKind::Error: throw EWireError("an error value cannot be sent: " + value.ErrorText());
    }
}

// Text and binary data are copied out into strings of their own, so the result does not depend on
// the memory behind object.
Variant UnpackVariant(const msgpack::object& object) {
    switch (object.type) {
        case msgpack::type::NIL: return Variant();
        case msgpack::type::BOOLEAN: return Variant(object.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // The library delivers non-negative integers as unsigned 64-bit values; one above
            // 9223372036854775807 would turn negative in the cast, so it is refused.
            if (object.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw EWireError("integer " + std::to_string(object.via.u64) + " is out of range");
            return Variant(static_cast<std::int64_t>(object.via.u64));
        case msgpack::type::NEGATIVE_INTEGER: return Variant(object.via.i64);
        // The library widens a float 32 to a double when it parses, so both types are read from
        // the same field.
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64: return Variant(object.via.f64);
        case msgpack::type::STR: {
            std::string text(object.via.str.ptr, object.via.str.size);
            RequireUtf8(text);
            return Variant(std::move(text));
        }
        case msgpack::type::BIN: return Variant(TDataPacket(std::string(object.via.bin.ptr, object.via.bin.size)));
        case msgpack::type::EXT:
            if (object.via.ext.type() != RpcProtocol::TimestampExtType)
                throw EWireError("extension type " + std::to_string(object.via.ext.type()) + " is not supported");
            return Variant(UnpackTimestamp(object.via.ext));
        case msgpack::type::ARRAY: {
            std::vector<Variant> items;
            items.reserve(object.via.array.size);
            for (std::uint32_t i = 0; i < object.via.array.size; ++i)
                items.push_back(UnpackVariant(object.via.array.ptr[i]));
            return Variant(std::move(items));
        }
        case msgpack::type::MAP: throw EWireError("maps are not supported");
    }
    throw EWireError("unknown msgpack type " + std::to_string(static_cast<int>(object.type)));
}
