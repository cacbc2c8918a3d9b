/*
 * Checks, counts and converts UTF-8 text. SequenceLength holds the rules for a well-formed
 * sequence, and both validation and decoding rest on it, so they agree on what is invalid.
 * FirstInvalidOffset stops at the first bad byte, while Decode replaces it and moves on, which
 * lets ToUtf32 get through malformed text. Append is the encoding side, and FromUtf32 calls it for
 * each code point.
 */
#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace Utf8 {
namespace {

// Length of the valid sequence at offset, or 0 when it is invalid.
std::size_t SequenceLength(std::string_view text, std::size_t offset) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    const std::size_t left = text.size() - offset;
    const unsigned char b0 = s[0];
    if (b0 < 0x80) return 1;
    // Tests the bound before reading, so a sequence cut off by the end of the text counts as
    // invalid.
    auto cont = [&](std::size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
    // C0 and C1 could only start overlong forms of ASCII, and 80 to BF are continuation bytes;
    // both fall through to the final 0.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (b0 == 0xE0 && s[1] < 0xA0) return 0;   // overlong
        if (b0 == 0xED && s[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (b0 == 0xF0 && s[1] < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && s[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Tests the top bit of eight bytes at once. The caller must make sure that eight bytes are there;
// memcpy keeps the read valid at an unaligned address.
bool AsciiBlock(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

std::optional<std::size_t> FirstInvalidOffset(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size() && AsciiBlock(text.data() + i)) {
            i += 8;
            continue;
        }
        const std::size_t n = SequenceLength(text, i);
        if (n == 0) return i;
        i += n;
    }
    return std::nullopt;
}

bool IsValid(std::string_view text) { return !FirstInvalidOffset(text); }

std::size_t Length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Decode(std::string_view text, std::size_t& offset) {
    const std::size_t n = SequenceLength(text, offset);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    // One byte is skipped, so a caller's loop still advances. offset must be below the text's
    // size, since SequenceLength reads the byte there unchecked.
    if (n == 0) {
        ++offset;
        return U'\uFFFD';
    }
    offset += n;
    switch (n) {
        case 1: return s[0];
        case 2: return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        case 3: return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        default:
            return ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) |
                   (s[3] & 0x3F);
    }
}

std::u32string ToUtf32(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) out += Decode(text, i);
    return out;
}

std::string FromUtf32(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) Append(out, cp);
    return out;
}

}  // namespace Utf8
