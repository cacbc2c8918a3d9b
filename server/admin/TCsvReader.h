#pragma once
// Reads delimited text record by record: fields split by a separator
// character; a field in double quotes may hold the separator, line breaks
// and doubled quotes (""); blanks around unquoted fields are dropped; line
// ends may be LF or CRLF; blank lines between records are skipped.
//
// A record that breaks the format carries its problem instead of failing
// the reading, so that every bad line of a file is found in one pass. A
// quote left open would otherwise take the rest of the file into one field,
// hiding every later line: so when a quoted field runs past its line and
// the record then breaks the format (the quote never closes, text follows
// the closing quote, or the record has other than the expected number of
// fields), the quote is taken as left open on the record's first line,
// and reading starts again at the next line. (A field that runs to the end
// of the file never closes, so none of the lines after it holds a lone
// quote: reading them again finds no second such field, and the reader
// stays linear.)
#include <cstddef>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct TCsvRecord {
    std::size_t Line = 0;  // the line the record starts on, from 1
    std::vector<std::string> Fields;
    std::optional<std::string> Problem;  // with a problem, the fields are not to be trusted
};

class TCsvReader {
public:
    TCsvReader(std::istream& in, char separator);

    // From now on a record over several lines with other than count fields
    // is taken for a quote left open (see above).
    void ExpectFields(std::size_t count) { expectedFields_ = count; }

    // The next record that is not a blank line, or nullopt at the end.
    std::optional<TCsvRecord> Next();

private:
    using TLine = std::pair<std::size_t, std::string>;  // number, text without its line end

    bool ReadLine(TLine& line);
    // Splits the record starting at line; the problem, if any, in record.
    void Split(TCsvRecord& record, TLine line);
    // The quoted field opening at text[i]; leaves i after the closing quote.
    // nullopt when the input ends first.
    std::optional<std::string> QuotedField(TLine& line, std::size_t& i);
    // The lines after the record's first go back to be read again.
    void ReadAgainAfterFirst();

    std::istream& in_;
    char separator_;
    std::size_t expectedFields_ = 0;
    std::size_t lastLine_ = 0;
    std::size_t spanningField_ = 0;   // the field of the record that ran past its first line, from 1
    std::size_t spanningAt_ = 0;      // where its quote is on that line
    std::deque<TLine> again_;         // lines to read before in_'s next
    std::vector<TLine> recordLines_;  // the lines the current record has taken
};

}  // namespace server
