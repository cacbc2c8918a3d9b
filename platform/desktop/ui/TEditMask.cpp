/*
 * Parses a mask into a list of positions, each a literal or a mask character with its letter case,
 * and checks and lays out text against that list. The constructor does all the parsing and raises
 * on a malformed mask; the other methods only read the result. BufferOf and TextOf convert between
 * saved text and the edit buffer, and Fits uses both, together with Accepts and Convert, to test a
 * text. Literals and the save setting must be treated alike in both directions, or saved texts no
 * longer fit.
 */
#include "TEditMask.h"

#include "core/Exceptions.h"
#include "core/Utf8.h"

namespace {

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// Letters of the Latin alphabets, accented ones included (the texts are
// Brazilian Portuguese); other scripts count as letters too.
bool IsLetter(char32_t ch) {
    if ((ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z')) return true;
    if (ch < 0xC0) return false;
    // From U+00C0 up, only the multiplication and division signs are not letters.
    return ch != 0xD7 && ch != 0xF7;
}

// In both ranges a capital lies 32 below its small letter: U+00E9 becomes U+00C9. U+00FF is left
// out because 32 below it is U+00DF, which is not its capital.
char32_t ToUpper(char32_t ch) {
    if (ch >= U'a' && ch <= U'z') return ch - 32;
    if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return ch - 32;
    return ch;
}

char32_t ToLower(char32_t ch) {
    if (ch >= U'A' && ch <= U'Z') return ch + 32;
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return ch + 32;
    return ch;
}

bool IsMaskChar(char32_t ch) {
    switch (ch) {
        case U'0':
        case U'9':
        case U'#':
        case U'L':
        case U'l':
        case U'A':
        case U'a':
        case U'C':
        case U'c': return true;
        default: return false;
    }
}

}  // namespace

TEditMask::TEditMask(std::string_view mask) : text_(mask) {
    if (!Utf8::IsValid(mask)) throw Exception("Edit mask is not valid UTF-8");
    std::u32string all = Utf8::ToUtf32(mask);
    // The fields after the mask: the last two ';' that are not escaped.
    std::vector<std::size_t> separators;
    // A backslash hides the next character from this search, so an escaped ';' stays part of the
    // mask.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == U'\\') {
            ++i;
            continue;
        }
        if (all[i] == U';') separators.push_back(i);
    }
    std::u32string body = all;
    if (separators.size() > 2) throw Exception("Edit mask '" + text_ + "' has more than three fields");
    if (!separators.empty()) {
        body = all.substr(0, separators[0]);
        std::size_t end = separators.size() > 1 ? separators[1] : all.size();
        // For "99;0; " the separators are at 2 and 4, so this takes 4 - 2 - 1 = 1 character, "0",
        // and the blank is the space after the second one.
        std::u32string save = all.substr(separators[0] + 1, end - separators[0] - 1);
        if (save == U"0")
            saveLiterals_ = false;
        else if (save == U"1" || save.empty())
            saveLiterals_ = true;
        else
            throw Exception("Edit mask '" + text_ + "': the second field must be 0 or 1");
        if (separators.size() > 1) {
            std::u32string blank = all.substr(separators[1] + 1);
            if (blank.size() != 1) throw Exception("Edit mask '" + text_ + "': the blank field must be one character");
            blank_ = blank[0];
        }
    }

    // The case holds for all following positions until another case mark; the marks themselves
    // take up no position.
    TCase letterCase = TCase::Keep;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char32_t ch = body[i];
        if (ch == U'>' || ch == U'<') {
            // The pair "<>" is looked for before a single '<'; otherwise its '>' would switch to
            // upper case.
            if (ch == U'<' && i + 1 < body.size() && body[i + 1] == U'>') {
                letterCase = TCase::Keep;
                ++i;
            } else {
                letterCase = ch == U'>' ? TCase::Upper : TCase::Lower;
            }
            continue;
        }
        TPosition position;
        position.Case = letterCase;
        if (ch == U'\\') {
            // Steps onto the escaped character, which becomes a literal as it stands: "\_" gives
            // an underscore, where a bare '_' gives a space.
            if (++i == body.size()) throw Exception("Edit mask '" + text_ + "' ends in '\\'");
            position.Literal = body[i];
        } else if (IsMaskChar(ch)) {
            position.Mask = ch;
        } else {
            position.Literal = ch == U'_' ? U' ' : ch;
        }
        positions_.push_back(position);
    }
}

// Throws on a position outside the mask, as IsRequired and Convert do; Accepts answers false
// instead.
bool TEditMask::IsLiteral(int position) const { return positions_.at(static_cast<std::size_t>(position)).Mask == 0; }

bool TEditMask::IsRequired(int position) const {
    switch (positions_.at(static_cast<std::size_t>(position)).Mask) {
        case U'0':
        case U'L':
        case U'A':
        case U'C': return true;
        default: return false;
    }
}

bool TEditMask::Accepts(int position, char32_t ch) const {
    // Control characters are refused even where any character goes, which also keeps Unfilled from
    // being typed.
    if (position < 0 || position >= Length() || ch < 0x20 || ch == 0x7F) return false;
    switch (positions_[static_cast<std::size_t>(position)].Mask) {
        case U'0':
        case U'9': return IsDigit(ch);
        case U'#': return IsDigit(ch) || ch == U'+' || ch == U'-';
        case U'L':
        case U'l': return IsLetter(ch);
        case U'A':
        case U'a': return IsLetter(ch) || IsDigit(ch);
        case U'C':
        case U'c': return true;
        // Literals have Mask 0 and end up here, so nothing can be typed over them.
        default: return false;
    }
}

char32_t TEditMask::Convert(int position, char32_t ch) const {
    switch (positions_.at(static_cast<std::size_t>(position)).Case) {
        case TCase::Upper: return ToUpper(ch);
        case TCase::Lower: return ToLower(ch);
        case TCase::Keep: break;
    }
    return ch;
}

// In "99/99" the next editable position from 2 is 3 and the previous one is 1. Starting points
// outside the mask are brought to its nearer end.
int TEditMask::NextEditable(int position) const {
    for (int p = position < 0 ? 0 : position; p < Length(); ++p)
        if (!IsLiteral(p)) return p;
    return Length();
}

int TEditMask::PreviousEditable(int position) const {
    for (int p = position >= Length() ? Length() - 1 : position; p >= 0; --p)
        if (!IsLiteral(p)) return p;
    return -1;
}

std::u32string TEditMask::EmptyBuffer() const {
    std::u32string buffer;
    for (const TPosition& p : positions_) buffer.push_back(p.Mask ? Unfilled : p.Literal);
    return buffer;
}

std::u32string TEditMask::Display(std::u32string_view buffer) const {
    std::u32string shown(buffer);
    for (char32_t& ch : shown)
        if (ch == Unfilled) ch = blank_;
    return shown;
}

// For "99/99" with only the first digit 1 filled in, the text is "1 /" when literals are saved and
// "1" when they are not. The inner space stays so that later characters keep their positions.
std::u32string TEditMask::TextOf(std::u32string_view buffer) const {
    std::u32string text;
    for (int p = 0; p < Length() && p < static_cast<int>(buffer.size()); ++p) {
        if (IsLiteral(p) && !saveLiterals_) continue;
        char32_t ch = buffer[static_cast<std::size_t>(p)];
        text.push_back(ch == Unfilled ? U' ' : ch);
    }
    while (!text.empty() && text.back() == U' ') text.pop_back();
    return text;
}

// The round trip through the buffer rejects text that is too long, has a wrong saved literal or
// ends in spaces. Unfilled required positions do not make it fail; FirstMissing finds those.
bool TEditMask::Fits(std::u32string_view text) const {
    std::u32string buffer = BufferOf(text);
    if (TextOf(buffer) != text) return false;
    for (int p = 0; p < Length(); ++p) {
        char32_t ch = buffer[static_cast<std::size_t>(p)];
        if (IsLiteral(p) || ch == Unfilled) continue;
        // A character must already be in its stored case, so a small letter fails at an upper-case
        // position.
        if (!Accepts(p, ch) || Convert(p, ch) != ch) return false;
    }
    return true;
}

std::u32string TEditMask::BufferOf(std::u32string_view text) const {
    std::u32string buffer = EmptyBuffer();
    std::size_t next = 0;
    for (int p = 0; p < Length() && next < text.size(); ++p) {
        if (IsLiteral(p)) {
            // Saved literals take their place in the text.
            if (saveLiterals_) ++next;
            continue;
        }
        char32_t ch = text[next++];
        // The reverse of TextOf, which writes unfilled positions as spaces; a space therefore
        // counts as unfilled even at a C position.
        buffer[static_cast<std::size_t>(p)] = ch == U' ' ? Unfilled : ch;
    }
    return buffer;
}

// A buffer shorter than the mask is checked only as far as it reaches.
int TEditMask::FirstMissing(std::u32string_view buffer) const {
    for (int p = 0; p < Length() && p < static_cast<int>(buffer.size()); ++p)
        if (IsRequired(p) && buffer[static_cast<std::size_t>(p)] == Unfilled) return p;
    return -1;
}
