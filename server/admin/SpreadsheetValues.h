#pragma once
// The text forms of numbers and dates in the files that offices export from
// their spreadsheets and systems, Brazilian and ISO, read strictly: a text
// that two readings would take for different values is refused rather than
// guessed.
#include <optional>
#include <string>
#include <string_view>

#include "core/TDateTime.h"

namespace server {

// A decimal: a comma before the decimals and points between the thousands
// ("1.234.567,89", "1234,56", "-2,5", "1.234.567"), or a point before the
// decimals and no grouping ("1234567.89"). A single point followed by three
// digits after one to three others ("1.234") is refused as ambiguous: it
// reads as a thousand with a point between thousands or as a decimal. On
// failure, the reason, naming the text, in problem.
std::optional<double> ParseDecimal(std::string_view text, std::string& problem);

// A moment: "dd/mm/yyyy" with or without " hh:mm" or " hh:mm:ss" (the day
// and month may have one digit), or the store's own "yyyy-mm-dd" with or
// without " hh:mm[:ss]" (a 'T' may take the blank's place). nullopt for any
// other text and for a moment that does not exist.
std::optional<TDateTime> ParseMoment(std::string_view text);

// The mistakes a spreadsheet makes when it saves a column it took for
// numbers or dates, which lose what the file needs; each names the text,
// says what was lost and how to set the sheet so it is not. nullopt for a
// text without that mistake.
//
// A number in scientific notation ("3,52612E+43"): a long code, such as an
// access key, saved from a column formatted as a number.
std::optional<std::string> ScientificNotationHint(std::string_view what, std::string_view text);
// A date with a two-digit year ("05/12/26 10:30", LibreOffice Calc's
// default date format).
std::optional<std::string> TwoDigitYearHint(std::string_view what, std::string_view text);

}  // namespace server
