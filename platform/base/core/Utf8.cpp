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
    auto cont = [&](std::size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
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

bool AsciiBlock(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// A validating automaton that takes no branch on the data, so text mixing
// ASCII with accented letters costs no mispredicted jumps. Each state is a
// shift of 6 bits; a byte's table entry holds, at each state's shift, the
// shift of the state that the byte leads to.
enum TScanState : unsigned {
    Accept = 0,  // between characters
    Reject = 6,  // an invalid sequence was seen; stays
    Need1 = 12,  // continuation bytes still to come
    Need2 = 18,
    Need3 = 24,
    AfterE0 = 30,  // A0..BF next: no overlong forms
    AfterED = 36,  // 80..9F next: no surrogates
    AfterF0 = 42,  // 90..BF next: no overlong forms
    AfterF4 = 48,  // 80..8F next: nothing above U+10FFFF
};

constexpr TScanState Next(TScanState state, unsigned b) {
    const bool cont = b >= 0x80 && b <= 0xBF;
    switch (state) {
        case Accept:
            if (b < 0x80) return Accept;
            if (b >= 0xC2 && b <= 0xDF) return Need1;
            if (b == 0xE0) return AfterE0;
            if (b == 0xED) return AfterED;
            if (b >= 0xE1 && b <= 0xEF) return Need2;
            if (b == 0xF0) return AfterF0;
            if (b == 0xF4) return AfterF4;
            if (b >= 0xF1 && b <= 0xF3) return Need3;
            return Reject;
        case Need1: return cont ? Accept : Reject;
        case Need2: return cont ? Need1 : Reject;
        case Need3: return cont ? Need2 : Reject;
        case AfterE0: return b >= 0xA0 && b <= 0xBF ? Need1 : Reject;
        case AfterED: return b >= 0x80 && b <= 0x9F ? Need1 : Reject;
        case AfterF0: return b >= 0x90 && b <= 0xBF ? Need2 : Reject;
        case AfterF4: return b >= 0x80 && b <= 0x8F ? Need2 : Reject;
        case Reject: break;
    }
    return Reject;
}

struct TScanTable {
    std::uint64_t ByByte[256] = {};
    constexpr TScanTable() {
        constexpr TScanState states[] = {Accept, Reject, Need1, Need2, Need3, AfterE0, AfterED, AfterF0, AfterF4};
        for (unsigned b = 0; b < 256; ++b)
            for (TScanState s : states) ByByte[b] |= static_cast<std::uint64_t>(Next(s, b)) << s;
    }
};
constexpr TScanTable kScanTable;

// Whether text is valid, fast; FirstInvalidOffset then finds where it is not.
bool ScanValid(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::uint64_t state = Accept;
    std::size_t i = 0;
    while (i < size) {
        if (state == Accept && i + 8 <= size && AsciiBlock(text.data() + i)) {
            i += 8;
            continue;
        }
        // Runs of a fixed length keep the inner loop free of jumps on the data.
        const std::size_t end = i + 32 <= size ? i + 32 : size;
        for (; i < end; ++i) state = (kScanTable.ByByte[p[i]] >> state) & 63;
        if (state == Reject) return false;
    }
    return state == Accept;
}

}  // namespace

std::optional<std::size_t> FirstInvalidOffset(std::string_view text) {
    if (ScanValid(text)) return std::nullopt;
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
    if (n == 0) {
        ++offset;
        return U'\uFFFD';
    }
    offset += n;
    switch (n) {
        case 1: return s[0];
        case 2: return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        case 3: return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        default: return ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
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
