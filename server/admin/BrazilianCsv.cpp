/*
 * Writes fields straight to the caller's stream, which must outlive the writer, while the static
 * formatters only make text that the caller then passes to Row.
 */
#include "BrazilianCsv.h"

#include "format/FormatDateTime.h"
#include "format/FormatFloat.h"
#include "format/TFormatSettings.h"

namespace server {

namespace {

const TFormatSettings& Brazil() {
    static const TFormatSettings settings = TFormatSettings::Brazilian();
    return settings;
}

}  // namespace

TBrazilianCsvWriter::TBrazilianCsvWriter(std::ostream& out) : out_(out) { out_ << "\xEF\xBB\xBF"; }

void TBrazilianCsvWriter::Row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out_ << ';';
        Field(fields[i]);
    }
    out_ << "\r\n";
}

void TBrazilianCsvWriter::Field(std::string_view text) {
    // Text without any of these goes out as it is; a;b becomes "a;b", and 5" becomes "5""", so a
    // reader gets back one field.
    if (text.find_first_of(";\"\r\n") == std::string_view::npos) {
        out_ << text;
        return;
    }
    out_ << '"';
    for (char c : text) out_ << (c == '"' ? "\"\"" : std::string(1, c));
    out_ << '"';
}

std::string TBrazilianCsvWriter::Decimal(double value) { return FormatFloat("0.00", value, Brazil()); }

std::string TBrazilianCsvWriter::Date(TDateTime date) { return ::FormatDateTime("dd/mm/yyyy", date, Brazil()); }

std::string TBrazilianCsvWriter::Moment(TDateTime moment) {
    // nn gives the minutes, since mm already stands for the month in this pattern.
    return ::FormatDateTime("dd/mm/yyyy hh:nn:ss", moment, Brazil());
}

}  // namespace server
