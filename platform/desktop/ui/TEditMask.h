#pragma once
// An edit mask: "<mask>[;<save literals>[;<blank>]]", e.g. "99;0; ".
//
// Mask characters (each stands for one position of the edit text):
//   0 digit, required          9 digit, optional
//   # digit or + or -, optional
//   L letter, required         l letter, optional
//   A letter or digit, required a letter or digit, optional
//   C any character, required  c any character, optional
//   >  following letters are made upper case, <  lower case, <> neither
//   \  the next character is a literal
//   _  a literal blank; any other character is a literal
// Save literals: 0 leaves literals out of the text, anything else keeps them
// (the default). Blank: the character shown in unfilled positions ('_' when
// the field is absent).
//
// The edit buffer holds one character per position; an unfilled position
// holds Unfilled. The text of a buffer gives unfilled positions as spaces
// and drops the spaces on the right ("  " gives "", " 1" gives " 1").
#include <string>
#include <string_view>
#include <vector>

class TEditMask {
public:
    static constexpr char32_t Unfilled = U'\0';

    TEditMask() = default;  // no mask: Empty()
    // Raises Exception naming the mask when it is malformed (a trailing
    // '\', a field that is not 0/1 or one character).
    explicit TEditMask(std::string_view mask);

    bool Empty() const { return positions_.empty(); }
    const std::string& Text() const { return text_; }
    // Positions of the edit text, literals included.
    int Length() const { return static_cast<int>(positions_.size()); }
    bool IsLiteral(int position) const;
    bool IsRequired(int position) const;
    bool SaveLiterals() const { return saveLiterals_; }
    char32_t Blank() const { return blank_; }

    // Whether ch may be typed at a (non-literal) position.
    bool Accepts(int position, char32_t ch) const;
    // ch as it is stored at that position (case conversion).
    char32_t Convert(int position, char32_t ch) const;
    // The next non-literal position at or after (before) position, or
    // Length() (-1) when there is none.
    int NextEditable(int position) const;
    int PreviousEditable(int position) const;

    // An empty buffer: literals in place, every other position unfilled.
    std::u32string EmptyBuffer() const;
    // The buffer shown to the user: unfilled positions as the blank.
    std::u32string Display(std::u32string_view buffer) const;
    // The text of a buffer (see above).
    std::u32string TextOf(std::u32string_view buffer) const;
    // Whether text is exactly the text of some buffer the user could fill.
    bool Fits(std::u32string_view text) const;
    // Places text into positions as Fits would, without checking: a
    // character that does not fit stays, one past the last position is lost.
    std::u32string BufferOf(std::u32string_view text) const;
    // The first required position left unfilled, or -1.
    int FirstMissing(std::u32string_view buffer) const;

private:
    enum class TCase { Keep, Upper, Lower };
    struct TPosition {
        char32_t Mask = 0;  // the mask character, 0 for a literal
        char32_t Literal = 0;
        TCase Case = TCase::Keep;
    };

    std::string text_;
    std::vector<TPosition> positions_;
    bool saveLiterals_ = true;
    char32_t blank_ = U'_';
};
