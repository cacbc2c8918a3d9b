#pragma once
// Bytes as base64 text (RFC 4648, with padding, no line breaks): how the
// store keeps compressed documents, since both engines bind texts alike.
#include <optional>
#include <string>
#include <string_view>

namespace server {

std::string Base64Text(std::string_view bytes);
// nullopt for a text that is no base64.
std::optional<std::string> BytesOfBase64(std::string_view text);

}  // namespace server
