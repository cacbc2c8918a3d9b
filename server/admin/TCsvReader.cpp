#include "TCsvReader.h"

#include <algorithm>
#include <string_view>

namespace server {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TCsvReader::TCsvReader(std::istream& in, char separator) : in_(in), separator_(separator) {}

bool TCsvReader::ReadLine(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ++line_;
    if (line_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::optional<TCsvRecord> TCsvReader::Next() {
    std::string line;
    do {
        if (!ReadLine(line)) return std::nullopt;
    } while (Trimmed(line).empty());
    TCsvRecord record;
    record.Line = line_;
    SplitInto(record, std::move(line));
    return record;
}

std::size_t TCsvReader::SkipBlanks(const std::string& line, std::size_t i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

// From the opening quote at line[i] to the closing one; a field that reaches
// the end of the line goes on with the next line. Leaves i after the
// closing quote.
std::string TCsvReader::Quoted(const TCsvRecord& record, std::string& line, std::size_t& i) {
    std::string field;
    ++i;
    for (;;) {
        if (i == line.size()) {
            if (!ReadLine(line)) throw ECsvError(record.Line, "a quoted field is never closed");
            field += '\n';
            i = 0;
        } else if (line[i] != '"') {
            field += line[i++];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
        } else {
            ++i;
            return field;
        }
    }
}

void TCsvReader::SplitInto(TCsvRecord& record, std::string line) {
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        i = SkipBlanks(line, i);
        if (i < line.size() && line[i] == '"') {
            record.Fields.push_back(Quoted(record, line, i));
            i = SkipBlanks(line, i);
            if (i < line.size() && line[i] != separator_)
                throw ECsvError(line_, "text after the closing quote of field " + std::to_string(record.Fields.size()));
        } else {
            const std::size_t end = std::min(line.find(separator_, start), line.size());
            record.Fields.emplace_back(Trimmed(std::string_view(line).substr(start, end - start)));
            i = end;
        }
        if (i >= line.size()) return;
        ++i;  // past the separator
    }
}

}  // namespace server
