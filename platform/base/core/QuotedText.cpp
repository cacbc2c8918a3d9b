#include "core/QuotedText.h"

#include <cstdio>

#include "core/Utf8.h"

namespace {

constexpr std::size_t kShownCharacters = 80;

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == '\\'; }

// Invisible marks that a terminal or a log viewer acts on.
bool IsLayoutMark(char32_t c) {
    return c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, format, value);
    out += escaped;
}

// Appends text from offset, escaped, up to maxCharacters; leaves offset
// after the last one shown.
void AppendEscaped(std::string& out, std::string_view text, std::size_t& offset, std::size_t maxCharacters) {
    for (std::size_t shown = 0; offset < text.size() && shown < maxCharacters; ++shown) {
        const std::size_t start = offset;
        const char32_t c = Utf8::Decode(text, offset);
        // Decode reads a byte that starts no valid sequence as U+FFFD, one
        // byte long; the character itself takes three.
        if (c == 0xFFFD && offset == start + 1)
            AppendEscape(out, "\\x%02X", static_cast<unsigned char>(text[start]));
        else if (IsControl(c))
            AppendEscape(out, "\\x%02X", static_cast<unsigned>(c));
        else if (IsLayoutMark(c))
            AppendEscape(out, "\\u%04X", static_cast<unsigned>(c));
        else
            Utf8::Append(out, c);
    }
}

}  // namespace

std::string QuotedText(std::string_view text, char quote) {
    std::string out(1, quote);
    std::size_t offset = 0;
    AppendEscaped(out, text, offset, kShownCharacters);
    if (offset < text.size()) out += "...";
    return out + quote;
}

std::string EscapedText(std::string_view text) {
    std::string out;
    std::size_t offset = 0;
    AppendEscaped(out, text, offset, text.size());
    return out;
}
