/*
 * Cuts a layout text into names, numbers, quoted texts and symbols, and counts lines for error
 * messages. One token is scanned ahead: the constructor fills current_, and Next hands it out and
 * scans the one after. Scan skips blanks and comments, then picks a scanning method by the first
 * character; these methods leave pos_ just behind their token. Faults throw ELayoutError through
 * Fail.
 */
#include "layout/TLayoutTokenizer.h"

#include <charconv>
#include <cmath>

#include "core/Exceptions.h"
#include "core/Utf8.h"

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

constexpr std::string_view kSymbols = "=:,+[]()<>";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string TLayoutToken::Describe() const {
    switch (Kind) {
        case TKind::Name:
        case TKind::Symbol: return "'" + Text + "'";
        case TKind::Integer: return "integer " + Text;
        case TKind::Float: return "number " + Text;
        case TKind::String: return "a quoted text";
        case TKind::EndOfText: return "the end of the text";
    }
    return "a token";
}

TLayoutTokenizer::TLayoutTokenizer(std::string layoutName, std::string_view text)
    : layoutName_(std::move(layoutName)), text_(text) {
    if (text_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
    // The constructor can therefore already throw, when the first token is malformed.
    current_ = Scan();
}

TLayoutToken TLayoutTokenizer::Next() {
    TLayoutToken token = std::move(current_);
    // A fault in the following token is raised here, before the current one reaches the caller. At
    // the end of the text Scan gives EndOfText again, so Next can be repeated there.
    current_ = Scan();
    return token;
}

void TLayoutTokenizer::Fail(int line, const std::string& message) const {
    throw ELayoutError(layoutName_, line, message);
}

TLayoutToken TLayoutTokenizer::Make(TLayoutToken::TKind kind, std::string text) const {
    TLayoutToken token;
    token.Kind = kind;
    token.Text = std::move(text);
    // No token spans a line break, so the current line is also the line the token starts on.
    token.Line = line_;
    return token;
}

void TLayoutTokenizer::SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++pos_;
        } else if (text_.substr(pos_, 2) == "//") {
            // Stops at the newline, not behind it, so that the branch above counts it.
            std::size_t end = text_.find('\n', pos_);
            pos_ = end == std::string_view::npos ? text_.size() : end;
        } else {
            return;
        }
    }
}

TLayoutToken TLayoutTokenizer::Scan() {
    SkipBlanksAndComments();
    if (pos_ >= text_.size()) return Make(TLayoutToken::TKind::EndOfText, "");
    char c = text_[pos_];
    if (IsNameStart(c)) return ScanName();
    // A minus belongs to a number only with a digit right behind it; otherwise it is reported as
    // an unexpected character.
    if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) return ScanNumber();
    if (c == '\'') return ScanString();
    if (kSymbols.find(c) != std::string_view::npos) {
        ++pos_;
        return Make(TLayoutToken::TKind::Symbol, std::string(1, c));
    }
    FailUnexpectedCharacter();
}

// Dotted names (Font.Name) are one token; where a dot is not allowed the
// parser says so.
TLayoutToken TLayoutTokenizer::ScanName() {
    std::size_t start = pos_;
    while (true) {
        while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
        // The dot is taken only before a letter or underscore: "Font." gives the name Font, and
        // the dot then fails as an unexpected character.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsNameStart(text_[pos_ + 1]))
            ++pos_;
        else
            break;
    }
    return Make(TLayoutToken::TKind::Name, std::string(text_.substr(start, pos_ - start)));
}

TLayoutToken TLayoutTokenizer::ScanNumber() {
    std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    auto digits = [this] {
        std::size_t from = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        return pos_ > from;
    };
    // The result can be ignored, as Scan has made sure of at least one digit.
    digits();
    bool isFloat = false;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        isFloat = true;
        if (!digits())
            Fail(line_, "number " + std::string(text_.substr(start, pos_ - start)) + " needs digits after the point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        isFloat = true;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digits())
            Fail(line_, "number " + std::string(text_.substr(start, pos_ - start)) + " needs digits in its exponent");
    }
    // Keeps 12abc from splitting into the integer 12 and the name abc.
    if (pos_ < text_.size() && IsNameStart(text_[pos_]))
        Fail(line_, "number " + std::string(text_.substr(start, pos_ - start)) + " runs into the letter '" +
                        text_[pos_] + "'");

    std::string literal(text_.substr(start, pos_ - start));
    TLayoutToken token = Make(isFloat ? TLayoutToken::TKind::Float : TLayoutToken::TKind::Integer, literal);
    const char* first = literal.data();
    const char* last = first + literal.size();
    // from_chars ignores the locale, so the point stays the decimal separator. It also reports a
    // value that does not fit the field.
    auto [end, error] =
        isFloat ? std::from_chars(first, last, token.Float) : std::from_chars(first, last, token.Integer);
    if (error != std::errc() || end != last || (isFloat && !std::isfinite(token.Float)))
        Fail(line_, "number " + literal + " is out of range");
    return token;
}

TLayoutToken TLayoutTokenizer::ScanString() {
    TLayoutToken token = Make(TLayoutToken::TKind::String, "");
    ++pos_;  // opening quote
    while (true) {
        // Whichever comes first, a quote or a newline, decides. A quote directly followed by
        // another stands for one quote: 'it''s' gives it's.
        std::size_t quote = text_.find_first_of("'\n", pos_);
        if (quote == std::string_view::npos || text_[quote] == '\n')
            Fail(line_, "quoted text is not closed on its line");
        token.Text.append(text_.substr(pos_, quote - pos_));
        pos_ = quote + 1;
        if (pos_ < text_.size() && text_[pos_] == '\'') {
            token.Text.push_back('\'');
            ++pos_;
        } else {
            break;
        }
    }
    if (!Utf8::IsValid(token.Text)) Fail(line_, "quoted text is not valid UTF-8");
    return token;
}

void TLayoutTokenizer::FailUnexpectedCharacter() const {
    // A copy, because Decode moves the offset past the whole character, and the message needs both
    // ends of it.
    std::size_t offset = pos_;
    char32_t codePoint = Utf8::Decode(text_, offset);
    // Control characters and bytes that do not decode are given in hex, as they would not be
    // readable in the message. A properly encoded U+FFFD takes this way too and shows its first
    // byte, EF.
    if (codePoint == U'\uFFFD' || codePoint < 0x20) {
        static const char* hex = "0123456789ABCDEF";
        unsigned char byte = static_cast<unsigned char>(text_[pos_]);
        Fail(line_, std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 15]);
    }
    Fail(line_, "unexpected character '" + std::string(text_.substr(pos_, offset - pos_)) + "'");
}
