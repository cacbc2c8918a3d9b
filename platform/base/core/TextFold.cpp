#include "core/TextFold.h"

#include "core/Utf8.h"

namespace {

// The base letters of U+00C0 to U+00FF, lower case; '\0' where the
// character is no letter (× and ÷) or has no one-letter base (ß).
constexpr char kLatin1Letters[] =
    "aaaaaaaceeeeiiii"    // À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "dnooooo\0ouuuuyt\0"  // Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "aaaaaaaceeeeiiii"    // à á â ã ä å æ ç è é ê ë ì í î ï
    "dnooooo\0ouuuuyty";  // ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ

}  // namespace

std::string FoldedText(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t ch = Utf8::Decode(text, offset);
        if (ch < 0x80) {
            folded.push_back(ch >= U'A' && ch <= U'Z' ? static_cast<char>(ch - U'A' + U'a') : static_cast<char>(ch));
        } else if (ch >= 0xC0 && ch <= 0xFF && kLatin1Letters[ch - 0xC0] != '\0') {
            folded.push_back(kLatin1Letters[ch - 0xC0]);
        } else {
            Utf8::Append(folded, ch);
        }
    }
    return folded;
}
