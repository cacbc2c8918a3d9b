/*
 * Converts between raw bytes and base64 text through OpenSSL's EVP block functions. Both
 * directions size a string for the largest result, let OpenSSL write into it and cut it to the
 * bytes that count.
 */
#include "Base64Text.h"

#include <openssl/evp.h>

namespace server {

std::string Base64Text(std::string_view bytes) {
    // Every started group of three bytes takes four characters: 4 bytes need 4 * ((4 + 2) / 3) =
    // 8.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::string> BytesOfBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes(3 * (text.size() / 4), '\0');
    const int decoded =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding's bytes as decoded zeros.
    std::size_t padding = 0;
    // "TQ==" decodes to 3 bytes, of which its two '=' account for 2, leaving 1.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) ++padding;
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

}  // namespace server
