/*
 * Splits a stream of delimited text into numbered records and recovers from quotes left open. Next
 * takes a line and has Split cut it into fields; a quoted field that reaches the end of its line
 * pulls in more lines. Each line taken is kept in recordLines_, so that when a record over several
 * lines turns out broken, Next can blame its first line and queue the others in again_. ReadLine
 * empties that queue before it touches the stream.
 */
#include "TCsvReader.h"

#include <algorithm>
#include <string_view>

#include "store/FieldRules.h"

namespace server {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::size_t SkipBlanks(const std::string& text, std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

// opening: the field's text on its line, from its quote on.
std::string UnclosedQuote(std::size_t field, std::string_view opening) {
    return "as aspas que abrem o campo " + std::to_string(field) + " (" + Quoted(opening) +
           ") não se fecham nesta linha";
}

}  // namespace

// The stream is held by reference and must outlive the reader.
TCsvReader::TCsvReader(std::istream& in, char separator) : in_(in), separator_(separator) {}

bool TCsvReader::ReadLine(TLine& line) {
    if (!again_.empty()) {
        line = std::move(again_.front());
        again_.pop_front();
    } else {
        std::string text;  // line stays as it was at the end of the input
        if (!std::getline(in_, text)) return false;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // The number grows only for lines fresh from the stream; a line read again keeps the
        // number it was given the first time.
        line = {++lastLine_, std::move(text)};
    }
    recordLines_.push_back(line);
    return true;
}

std::optional<TCsvRecord> TCsvReader::Next() {
    TLine line;
    do {
        // Cleared for each line tried, so that the front entry is the record's own first line and
        // not a blank one before it.
        recordLines_.clear();
        if (!ReadLine(line)) return std::nullopt;
    } while (Trimmed(line.second).empty());
    TCsvRecord record;
    record.Line = line.first;
    spanningField_ = 0;
    Split(record, std::move(line));
    if (spanningField_ && (record.Problem || (expectedFields_ && record.Fields.size() != expectedFields_))) {
        record.Problem =
            UnclosedQuote(spanningField_, std::string_view(recordLines_.front().second).substr(spanningAt_));
        ReadAgainAfterFirst();
    }
    return record;
}

void TCsvReader::ReadAgainAfterFirst() {
    // The lines go in front of those already waiting, since they come earlier in the file.
    again_.insert(again_.begin(), std::make_move_iterator(recordLines_.begin() + 1),
                  std::make_move_iterator(recordLines_.end()));
    recordLines_.resize(1);
}

// On entry i is at the opening quote. When the field crosses a line end, line is replaced by the
// next one and i restarts at 0, so on return both describe the line where the field closed.
std::optional<std::string> TCsvReader::QuotedField(TLine& line, std::size_t& i) {
    std::string field;
    ++i;
    for (;;) {
        const std::string& text = line.second;
        if (i == text.size()) {
            if (!ReadLine(line)) return std::nullopt;
            // ReadLine strips the line end, LF or CRLF, so the break inside the field is put back
            // as a single LF.
            field += '\n';
            i = 0;
        } else if (text[i] != '"') {
            // A doubled quote stands for one: "a""b" in quotes yields a"b. A lone quote closes the
            // field.
            field += text[i++];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
        } else {
            ++i;
            return field;
        }
    }
}

void TCsvReader::Split(TCsvRecord& record, TLine line) {
    std::size_t i = 0;
    for (;;) {
        const std::string& text = line.second;
        const std::size_t start = i;
        i = SkipBlanks(text, i);
        if (i < text.size() && text[i] == '"') {
            const std::size_t quoteAt = i;
            auto field = QuotedField(line, i);
            // Only the first field to leave the record's first line is noted, so quoteAt is still
            // a position on that line, as Next needs for its message.
            if (recordLines_.size() > 1 && !spanningField_) {
                spanningField_ = record.Fields.size() + 1;
                spanningAt_ = quoteAt;
            }
            if (!field) {
                // Next names a field that ran past its line, at the line where it opened.
                record.Problem = spanningField_
                                     ? std::string()
                                     : UnclosedQuote(record.Fields.size() + 1, std::string_view(text).substr(quoteAt));
                return;
            }
            record.Fields.push_back(std::move(*field));
            i = SkipBlanks(line.second, i);
            if (i < line.second.size() && line.second[i] != separator_) {
                record.Problem = "há texto depois das aspas que fecham o campo " +
                                 std::to_string(record.Fields.size()) + ": " +
                                 Quoted(std::string_view(line.second).substr(i));
                return;
            }
        } else {
            // A quote that is not the field's first character after blanks is plain text here, as
            // in ab"c.
            const std::size_t end = std::min(text.find(separator_, start), text.size());
            record.Fields.emplace_back(Trimmed(std::string_view(text).substr(start, end - start)));
            i = end;
        }
        // A separator at the very end does not stop the loop: "a;" goes round once more and yields
        // a second, empty field.
        if (i >= line.second.size()) return;
        ++i;  // past the separator
    }
}

}  // namespace server
