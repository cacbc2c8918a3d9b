/*
 * Writes rows of text to a stream that must outlive the writer. Row passes each field through
 * SpreadsheetSafe and then Field, in that order, so that an added apostrophe lands inside the
 * quotes. The static functions only make text, which the caller hands to Row. As the constructor
 * writes the byte order mark, a file takes one writer, created before anything else is written.
 */
#include "format/BrazilianCsv.h"

#include "format/FormatDateTime.h"
#include "format/FormatFloat.h"
#include "format/TFormatSettings.h"

namespace {

const TFormatSettings& Brazil() {
    static const TFormatSettings settings = TFormatSettings::Brazilian();
    return settings;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-1234,5" or "-1.234,50": a minus, digits with points between them, and
// decimals after a comma.
bool IsNegativeNumber(std::string_view text) {
    if (text.size() < 2 || text[0] != '-' || !IsDigit(text[1])) return false;
    const std::size_t comma = text.find(',');
    // For "-1234,5" the comma is at 5, so 4 characters from 1 give "1234"; without a comma, npos
    // takes the rest.
    const std::string_view whole = text.substr(1, comma == std::string_view::npos ? comma : comma - 1);
    for (char c : whole)
        if (!IsDigit(c) && c != '.') return false;
    // back() is valid because text[1] is known to be a digit. Points need not stand at thousands:
    // "-1.2" passes, "-1..2" does not.
    if (whole.back() == '.' || whole.find("..") != std::string_view::npos) return false;
    if (comma == std::string_view::npos) return true;
    const std::string_view decimals = text.substr(comma + 1);
    if (decimals.empty()) return false;
    for (char c : decimals)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace

std::string SpreadsheetSafe(std::string_view text) {
    // The empty test must come first, since front() needs a character. "-1234,5" stays as it is,
    // while "-1+2" gets the apostrophe.
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos ||
        IsNegativeNumber(text))
        return std::string(text);
    return "'" + std::string(text);
}

TBrazilianCsvWriter::TBrazilianCsvWriter(std::ostream& out) : out_(out) { out_ << "\xEF\xBB\xBF"; }

void TBrazilianCsvWriter::Row(const std::vector<std::string>& fields) { Row(fields, {}); }

void TBrazilianCsvWriter::Row(const std::vector<std::string>& fields, const std::vector<bool>& quoted) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out_ << ';';
        // quoted may be shorter than fields, even empty; fields past its end are quoted only when
        // their text needs it.
        Field(SpreadsheetSafe(fields[i]), i < quoted.size() && quoted[i]);
    }
    out_ << "\r\n";
}

void TBrazilianCsvWriter::Field(std::string_view text, bool quoted) {
    if (!quoted && text.find_first_of(";\"\r\n") == std::string_view::npos) {
        out_ << text;
        return;
    }
    out_ << '"';
    for (char c : text) out_ << (c == '"' ? "\"\"" : std::string(1, c));
    out_ << '"';
}

std::string TBrazilianCsvWriter::Decimal(double value) { return FormatFloat("0.00", value, Brazil()); }

std::string TBrazilianCsvWriter::Number(double value) { return FloatToStr(value, Brazil()); }

std::string TBrazilianCsvWriter::Date(TDateTime date) { return BrazilianDate(date); }

std::string TBrazilianCsvWriter::Moment(TDateTime moment) { return BrazilianMoment(moment); }
