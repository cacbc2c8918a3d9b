/*
 * Copies the text piece by piece, putting a value in place of each placeholder; inserted values
 * are not scanned again, so braces inside them stay as they are.
 */
#include "MessageCatalogue.h"

std::string FormatMessage(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t open = text.find('{', i);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        // "{2}" gives 2 and takes values.begin()[1]; "{x}" and "{0}" give 0 and are copied
        // unchanged.
        const std::size_t n = PlaceholderCount(text.substr(open, close - open + 1));
        if (n >= 1 && n <= values.size())
            out += values.begin()[n - 1];
        else
            out += text.substr(open, close - open + 1);
        i = close + 1;
    }
    return out;
}
