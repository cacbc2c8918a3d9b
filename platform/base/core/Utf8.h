#pragma once
// UTF-8 text helpers. Every length limit of the system counts characters
// (code points), never bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Utf8 {

// True when text is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool IsValid(std::string_view text);

// Number of code points of a valid text.
std::size_t Length(std::string_view text);

// Byte offset of the first invalid sequence, or nullopt when the text is valid.
std::optional<std::size_t> FirstInvalidOffset(std::string_view text);

// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t codePoint);

// Decodes the code point that starts at offset; advances offset past it.
// Invalid input yields U+FFFD and advances one byte.
char32_t Decode(std::string_view text, std::size_t& offset);

// The code points of a valid text.
std::u32string ToUtf32(std::string_view text);
std::string FromUtf32(std::u32string_view text);

}  // namespace Utf8
