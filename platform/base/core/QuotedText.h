#pragma once
// How a text that came from outside (a client's argument, a file's field, a
// command-line value) is shown inside a log line or a message: between
// quotes, with nothing in it that could start a new line, move a
// terminal's cursor or turn the line's writing direction, so that no input
// can forge a line or reach a terminal raw.
#include <string>
#include <string_view>

// text between two quote characters. Control characters (U+0000 to U+001F,
// U+007F to U+009F), each byte that is not part of valid UTF-8 and the
// backslash, so that an escape in the result is always one, are written as
// \xNN; the line and paragraph separators and the marks that turn the
// writing direction (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as
// \uNNNN. Everything else, quotes included, is written as it is. After 80
// characters of text the rest is cut and "..." ends the text inside the
// quotes, so that an oversized input does not flood the line.
std::string QuotedText(std::string_view text, char quote);

// text with the same escapes as QuotedText, but neither quoted nor cut: a
// value shown in a table or a field of a command's output.
std::string EscapedText(std::string_view text);
