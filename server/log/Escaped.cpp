/*
 * Decodes the text character by character and builds a quoted copy for log lines.
 */
#include "Escaped.h"

#include <cstdio>

#include "core/Utf8.h"

namespace server {

std::string Escaped(std::string_view text) {
    constexpr std::size_t shown = 80;
    std::string out = "\"";
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        // Counts characters, not bytes: 80 are shown whole, an 81st becomes "..." and ends the
        // loop.
        if (++count > shown) {
            out += "...";
            break;
        }
        const char32_t c = Utf8::Decode(text, offset);
        // Quotes and backslashes are escaped too, so they cannot pass for the closing quote; a
        // line feed becomes \x0A.
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            Utf8::Append(out, c);
        }
    }
    return out + "\"";
}

}  // namespace server
