/*
 * Trims and pads text, with one set of blank characters deciding both what counts as empty and
 * what is cut off.
 */
#include "TextRoutines.h"

#include "core/Utf8.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

bool EmptyString(const std::string& text) { return text.find_first_not_of(kBlanks) == std::string::npos; }

std::string Ajusta(const std::string& text, int width) {
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return {};
    const auto length = static_cast<long long>(Utf8::Length(trimmed));
    std::string result;
    // "7" with width 3 has length 1, so two zeros go first. The signed comparison lets a zero or
    // negative width add none.
    if (length < width) result.assign(static_cast<std::size_t>(width - length), '0');
    result.append(trimmed);
    return result;
}
