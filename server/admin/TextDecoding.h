#pragma once
// Reads a text file in one of the encodings an office's files come in and
// gives it as UTF-8, line by line, through the C library's iconv: UTF-8 (a
// byte order mark at the start is dropped), WINDOWS-1252 (or CP1252) and
// ISO-8859-1 (or LATIN1), named in any case. ISO-8859-1 is read as
// WINDOWS-1252, as web browsers do, so that the bytes 0x80 to 0x9F give the
// characters a Windows program meant (“ ” – €) and never control characters. Lines end at LF in all three, so each line
// is decoded on its own and a byte sequence invalid in the encoding is reported with its line; it reads as U+FFFD, so
// the rest of the line can still be checked.
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "ImportProblem.h"

namespace server {

constexpr const char* kDefaultEncoding = "UTF-8";

struct TDecodedText {
    std::string Utf8;  // the lines, each ended by LF
    std::vector<TImportProblem> Problems;
};

// Fails with EServerError for an encoding other than the three.
TDecodedText DecodeText(std::istream& in, std::string_view encoding);

}  // namespace server
