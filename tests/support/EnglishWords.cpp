/*
 * Finds English marker words in a text by cutting it into runs of ASCII letters and looking each
 * run up, in lower case, in a fixed list. Runs that touch an accented letter or follow a dollar
 * sign are passed over as pieces of something longer.
 */
#include "EnglishWords.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Entries must be lower case, as words are lowered before the search.
constexpr std::array<std::string_view, 36> kMarkers = {
    "the",    "cannot", "could",   "must",    "not",     "is",         "are",        "of",       "with",
    "within", "failed", "refused", "error",   "unknown", "invalid",    "allowed",    "argument", "characters",
    "into",   "type",   "field",   "dataset", "closed",  "server",     "connection", "answer",   "answered",
    "lost",   "reply",  "than",    "more",    "has",     "registered", "company",    "expects",  "while",
};

// Takes unsigned char because std::tolower is undefined for negative values, which bytes of
// accented letters can be.
std::string Lower(std::string_view word) {
    std::string out(word);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::vector<std::string> EnglishWords(std::string_view text) {
    std::vector<std::string> found;
    std::size_t i = 0;
    while (i < text.size()) {
        // A word is a run of ASCII letters between non-letters; the bytes of
        // accented letters end it, so "então" never reads as "ent".
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
        // Without this, "ofício" would report "of", since the run stops at the first byte of "í".
        const bool partOfName =
            (start > 0 && (text[start - 1] == '$' || static_cast<unsigned char>(text[start - 1]) >= 0x80)) ||
            (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80);
        const std::string word = Lower(text.substr(start, i - start));
        // Only whole runs match, so "FieldName" is not "field". The word is returned in its
        // original case, once per occurrence.
        if (!partOfName && std::find(kMarkers.begin(), kMarkers.end(), word) != kMarkers.end())
            found.push_back(std::string(text.substr(start, i - start)));
    }
    return found;
}
