/*
 * Brings the common spellings of a SHA-256 fingerprint into one form, so that two of them can be
 * compared as plain text.
 */
#include "TServerTrust.h"

#include <cctype>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

std::optional<std::string> NormalisedFingerprint(std::string_view text) {
    for (std::string_view prefix : {"sha256 fingerprint=", "sha256:", "sha256="})
        if (StartsWithNoCase(text, prefix)) {
            text.remove_prefix(prefix.size());
            break;
        }
    std::string digits;
    for (const char c : text) {
        // Colons are dropped wherever they stand; another character that is not a hex digit, even
        // a space, gives nullopt.
        if (c == ':') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // 32 bytes make 64 digits, so a SHA-1 fingerprint with its 40 digits ends here.
    if (digits.size() != 64) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (i) out += ':';
        out += digits.substr(i, 2);
    }
    return out;
}
