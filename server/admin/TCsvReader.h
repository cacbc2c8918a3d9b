#pragma once
// Reads delimited text record by record: fields split by a separator
// character; a field in double quotes may hold the separator, line breaks
// and doubled quotes (""); blanks around unquoted fields are dropped; line
// ends may be LF or CRLF; a UTF-8 byte order mark at the start is skipped.
#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct TCsvRecord {
    std::size_t Line = 0;  // the line the record starts on, from 1
    std::vector<std::string> Fields;
};

class TCsvReader {
public:
    TCsvReader(std::istream& in, char separator);

    // The next record that is not a blank line, or nullopt at the end.
    // Fails with ECsvError for a quote left open or text after a closing quote.
    std::optional<TCsvRecord> Next();

private:
    bool ReadLine(std::string& line);
    void SplitInto(TCsvRecord& record, std::string line);
    std::string Quoted(const TCsvRecord& record, std::string& line, std::size_t& i);
    static std::size_t SkipBlanks(const std::string& line, std::size_t i);

    std::istream& in_;
    char separator_;
    std::size_t line_ = 0;
};

class ECsvError : public std::runtime_error {
public:
    ECsvError(std::size_t line, const std::string& reason)
        : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line), reason_(reason) {}
    std::size_t Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    std::size_t line_;
    std::string reason_;
};

}  // namespace server
