#pragma once
// Splits a layout text into tokens, one token of lookahead. Comments (// to
// the end of the line) and white space are skipped; quoted texts arrive
// decoded ('' is one quote) and checked to be UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

struct TLayoutToken {
    enum class TKind {
        Name,  // an identifier, possibly dotted: Font.Name
        Integer,
        Float,
        String,
        Symbol,  // one of = : , + [ ] ( ) < >
        EndOfText,
    };

    TKind Kind = TKind::EndOfText;
    std::string Text;  // Name, String (decoded), Symbol; the literal for numbers
    std::int64_t Integer = 0;
    double Float = 0;
    int Line = 1;

    bool IsSymbol(char c) const { return Kind == TKind::Symbol && Text.size() == 1 && Text[0] == c; }
    bool IsName(std::string_view name) const { return Kind == TKind::Name && Text == name; }
    // For error messages: 'end', integer 5, a quoted text, the end of the text.
    std::string Describe() const;
};

class TLayoutTokenizer {
public:
    TLayoutTokenizer(std::string layoutName, std::string_view text);

    const TLayoutToken& Peek() const { return current_; }
    TLayoutToken Next();

    [[noreturn]] void Fail(int line, const std::string& message) const;

private:
    TLayoutToken Scan();
    void SkipBlanksAndComments();
    TLayoutToken ScanName();
    TLayoutToken ScanNumber();
    TLayoutToken ScanString();
    TLayoutToken Make(TLayoutToken::TKind kind, std::string text) const;
    [[noreturn]] void FailUnexpectedCharacter() const;

    std::string layoutName_;
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    TLayoutToken current_;
};
