/*
 * Turns spreadsheet text into numbers and moments, and words the reasons for refusing it.
 * ParseDecimal has SplitDecimal settle which separators are decimal and which are grouping, then
 * rebuilds the number in plain form with a point before converting it. ParseMoment reads the
 * slashed form itself, rewrites it as ISO text and leaves the final word to ParseDateTime. The two
 * hints convert nothing: NoteImport.cpp asks for the access key's before normalizing the key, and
 * for the date's only once ParseMoment has failed. No state is kept between calls.
 */
#include "SpreadsheetValues.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "store/DateText.h"
#include "store/FieldRules.h"

namespace server {

namespace {

// False for empty text, which callers rely on: it is what refuses a lone "-", ",5" and "12,".
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1.234.567": one to three digits, not starting with 0, then groups of three
// after points. The digits without the points, or nullopt.
std::optional<std::string> Ungrouped(std::string_view text) {
    std::string digits;
    std::size_t group = 0;
    // Each turn takes the part up to the next point or the end. A trailing point leaves an empty
    // last part, which fails the size test, so "1." is refused.
    for (std::size_t start = 0;; ++group) {
        const std::size_t point = std::min(text.find('.', start), text.size());
        const std::string_view part = text.substr(start, point - start);
        // The first part may not start with 0, so "0.234" is no grouping and SplitDecimal can read
        // it as a plain decimal.
        const bool fits = group == 0 ? part.size() >= 1 && part.size() <= 3 && part[0] != '0' : part.size() == 3;
        if (!fits || !AllDigits(part)) return std::nullopt;
        digits += part;
        if (point == text.size()) return digits;
        start = point + 1;
    }
}

// The integer digits of text and, when it has a decimal separator, the
// decimal ones; false, with the problem, for misplaced or ambiguous points.
bool SplitDecimal(std::string_view text, std::string& integer, std::optional<std::string>& decimals,
                  std::string& problem) {
    const auto named = [&] { return "valor " + Quoted(text); };
    const std::size_t comma = text.find(','), point = text.find('.');
    if (comma != std::string_view::npos) {
        // A second comma stays in the decimals, where ParseDecimal's digit check refuses it.
        decimals = std::string(text.substr(comma + 1));
        const std::string_view whole = text.substr(0, comma);
        if (point == std::string_view::npos) {
            // No points, so nothing to check for grouping: "1234,56" gives 1234 and 56.
            integer = whole;
        } else if (auto digits = Ungrouped(whole); digits && point < comma) {
            integer = *digits;
        } else {
            problem = named() +
                      " tem pontos de milhar fora do lugar (o certo é 1.234.567,89: grupos de três "
                      "dígitos antes da vírgula)";
            return false;
        }
    } else if (point != std::string_view::npos && text.find('.', point + 1) == std::string_view::npos) {
        integer = text.substr(0, point);
        decimals = std::string(text.substr(point + 1));
        // Only text that is also valid grouping is ambiguous: "1.234" is refused, while "1234.567"
        // and "0.234" pass as decimals.
        if (decimals->size() == 3 && Ungrouped(text)) {
            const std::string thousands = integer + *decimals, decimal = integer + "," + *decimals;
            problem = named() + " é ambíguo: com ponto de milhar seria " + thousands + ", com ponto decimal " +
                      decimal + "; escreva " + thousands + " ou " + decimal;
            return false;
        }
    } else if (point != std::string_view::npos) {
        // Two points or more can only be grouping: "1.234.567" gives 1234567, and "1.23.456" is
        // refused.
        const auto digits = Ungrouped(text);
        if (!digits) {
            problem = named() + " tem pontos de milhar fora do lugar (o certo é 1.234.567: grupos de três dígitos)";
            return false;
        }
        integer = *digits;
    } else {
        integer = text;
    }
    return true;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text, std::string& problem) {
    const bool negative = text.starts_with('-');
    std::string integer;
    std::optional<std::string> decimals;
    // The sign is taken off first, as Ungrouped accepts digits and points only; a second sign
    // stays in the integer part and fails the digit check below.
    if (!SplitDecimal(text.substr(negative ? 1 : 0), integer, decimals, problem)) return std::nullopt;
    if (!AllDigits(integer) || (decimals && !AllDigits(*decimals))) {
        problem = "valor " + Quoted(text) + " não é um número como 1.234,56, 1234,56 ou 1234.56";
        return std::nullopt;
    }
    // "-1.234,56" has become "-1234.56" here, the form from_chars reads whatever the locale.
    const std::string plain = (negative ? "-" : "") + integer + (decimals ? "." + *decimals : "");
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    // Only digits, one sign and one point get this far, so what fails here is a number too large
    // or too small for a double.
    if (ec != std::errc() || end != plain.data() + plain.size()) {
        problem = "valor " + Quoted(text) + " está fora do alcance de um número";
        return std::nullopt;
    }
    return value;
}

std::optional<TDateTime> ParseMoment(std::string_view text) {
    if (text.find('/') == std::string_view::npos) return ParseDateTime(text);
    std::size_t at = 0;
    // Reads up to maxWidth digits, nullopt for fewer than minWidth. At most four are ever asked
    // for, so the int can't overflow.
    const auto number = [&](std::size_t minWidth, std::size_t maxWidth) -> std::optional<int> {
        int value = 0;
        std::size_t width = 0;
        for (; width < maxWidth && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++width, ++at)
            value = value * 10 + (text[at] - '0');
        return width >= minWidth ? std::optional(value) : std::nullopt;
    };
    // Moves on even when the character differs; that does no harm, since every mismatch ends in
    // nullopt.
    const auto skip = [&](char c) { return at < text.size() && text[at++] == c; };
    const auto day = number(1, 2);
    const bool slash1 = skip('/');
    const auto month = number(1, 2);
    const bool slash2 = skip('/');
    const auto year = number(4, 4);
    if (!day || !month || !year || !slash1 || !slash2) return std::nullopt;
    // A date alone means midnight. Once anything follows the year, hour and minute are both
    // required, with two digits each: "1/2/2026 9:05" is refused.
    std::optional<int> hour = 0, minute = 0, second = 0;
    if (at < text.size()) {
        if (!skip(' ') || !(hour = number(2, 2)) || !skip(':') || !(minute = number(2, 2))) return std::nullopt;
        if (at < text.size() && (!skip(':') || !(second = number(2, 2)))) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    char iso[32];
    // Only the shape has been checked so far; a day such as 31/02 is left for ParseDateTime to
    // judge. "5/3/2026" arrives there as "2026-03-05 00:00:00".
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", *year, *month, *day, *hour, *minute, *second);
    return ParseDateTime(iso);
}

std::optional<std::string> ScientificNotationHint(std::string_view what, std::string_view text) {
    const std::size_t exponent = text.find_first_of("eE");
    // Something must stand on both sides of the E. "3,52612E+43" splits into the mantissa
    // "3,52612" and, without its sign, the power "43".
    if (exponent == std::string_view::npos || exponent == 0 || exponent + 1 == text.size()) return std::nullopt;
    const std::string_view mantissa = text.substr(0, exponent);
    std::string_view power = text.substr(exponent + 1);
    if (power.starts_with('+') || power.starts_with('-')) power.remove_prefix(1);
    const bool numeric = AllDigits(power) && mantissa.find_first_not_of("0123456789,.") == std::string_view::npos &&
                         mantissa.find_first_of("0123456789") != std::string_view::npos;
    if (!numeric) return std::nullopt;
    return std::string(what) + " " + Quoted(text) +
           " está em notação científica: a planilha tomou a coluna por número e perdeu dígitos; formate a coluna "
           "como Texto e digite ou cole os valores de novo antes de salvar";
}

std::optional<std::string> TwoDigitYearHint(std::string_view what, std::string_view text) {
    // Without any slash, first + 1 wraps to 0 and the second search finds nothing either; the
    // check below returns before either position is used.
    const std::size_t first = text.find('/'), second = text.find('/', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    // The year ends at the blank before the time or at the end of the text: "05/12/26 10:30" gives
    // "26".
    const std::size_t yearEnd = std::min(text.find(' ', second), text.size());
    const std::string_view year = text.substr(second + 1, yearEnd - second - 1);
    if (year.size() != 2 || !AllDigits(year)) return std::nullopt;
    return std::string(what) + " " + Quoted(text) +
           " tem o ano com 2 dígitos; o ano precisa ter 4 dígitos, como 31/01/2026 14:05: formate a coluna como "
           "DD/MM/AAAA HH:MM:SS antes de salvar";
}

}  // namespace server
