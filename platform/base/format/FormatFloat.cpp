/*
 * Formats doubles by turning them into decimal digits, rounding those digits and only then laying
 * them out, so no binary arithmetic touches the result. FormatFloat splits the pattern into
 * sections, parses the one the value's sign selects, rounds to its decimals and passes both to
 * Render. FloatToStr skips the pattern and uses Render with a plain one, or builds scientific form
 * itself. Render and its helpers do not round and write no sign; their callers do both.
 */
#include "format/FormatFloat.h"

#include <cmath>
#include <vector>

#include "core/Exceptions.h"
#include "format/TDecimal.h"

namespace {

constexpr int kFloatToStrDigits = 15;

struct TNumberPattern {
    std::string Prefix, Suffix;
    int MinIntegerDigits = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Grouping = false;
};

[[noreturn]] void Refuse(std::string_view pattern, const std::string& why) {
    throw EConvertError("FormatFloat pattern '" + std::string(pattern) + "': " + why);
}

// Semicolons inside quotes do not split. The result holds at least one section, possibly empty, so
// sections[0] can be read without a check.
std::vector<std::string_view> Sections(std::string_view pattern) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    // ParseSection relies on this when it looks for a closing quote without testing the result.
    if (quote) Refuse(pattern, "a quote is not closed");
    sections.push_back(pattern.substr(start));
    if (sections.size() > 3) Refuse(pattern, "more than three sections");
    return sections;
}

TNumberPattern ParseSection(std::string_view section, std::string_view pattern) {
    TNumberPattern p;
    bool placeholders = false, ended = false, decimals = false;
    std::string literal;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        const bool placeholder = c == '0' || c == '#' || c == '.' || c == ',';
        if (placeholder) {
            // Literal text after a placeholder sets ended, so a further placeholder would leave
            // that text inside the number.
            if (ended) Refuse(pattern, "text between digit placeholders");
            // Text gathered before the first placeholder is the prefix; what follows the last one
            // becomes the suffix after the loop.
            if (!placeholders) p.Prefix = std::move(literal);
            literal.clear();
            placeholders = true;
            if (c == '.') {
                decimals = true;
            } else if (c == ',') {
                // A comma after the decimal point is accepted but has no effect.
                p.Grouping |= !decimals;
            } else if (decimals) {
                ++p.MaxDecimals;
                // The last 0 fixes the minimum, whatever # came before it: 0.00# gives 2 to 3
                // decimals, 0.0#0 exactly 3.
                if (c == '0') p.MinDecimals = p.MaxDecimals;
            } else if (c == '0') {
                ++p.MinIntegerDigits;
            }
            continue;
        }
        if ((c == 'E' || c == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-'))
            Refuse(pattern, "exponent formats are not supported");
        if (placeholders) ended = true;
        if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            literal += section.substr(i + 1, close - i - 1);
            i = close;
        } else {
            literal += c;
        }
    }
    (placeholders ? p.Suffix : p.Prefix) += literal;
    return p;
}

// Writes the digits left of the point, filling with zeros where the number has none: Digits 12
// with Point 4 gives 1200. A Point of 0 or less gives no digits, so only minDigits puts a 0 before
// the separator.
std::string GroupedInteger(const TDecimal& d, int minDigits, const std::string* separator) {
    std::string digits;
    for (int i = 0; i < d.Point; ++i) digits += i < d.SignificantDigits() ? d.Digits[static_cast<std::size_t>(i)] : '0';
    // Padding comes before grouping, so the added zeros are grouped too.
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    if (!separator || separator->empty()) return digits;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits remains: in 1200 at i = 1, with 3
        // left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += *separator;
        out += digits[i];
    }
    return out;
}

std::string Fraction(const TDecimal& d, int minDecimals) {
    std::string out;
    // A negative Point counts the zeros between the point and the first digit: 0.05 is Digits 5
    // with Point -1, giving 05.
    if (!d.IsZero() && d.Point < 0) out.append(static_cast<std::size_t>(-d.Point), '0');
    for (int i = std::max(d.Point, 0); i < d.SignificantDigits(); ++i) out += d.Digits[static_cast<std::size_t>(i)];
    if (static_cast<int>(out.size()) < minDecimals) out.append(minDecimals - out.size(), '0');
    return out;
}

std::string Render(const TNumberPattern& p, const TDecimal& d, const TFormatSettings& s) {
    std::string out = p.Prefix + GroupedInteger(d, p.MinIntegerDigits, p.Grouping ? &s.ThousandSeparator : nullptr);
    const std::string fraction = Fraction(d, p.MinDecimals);
    // A whole number with no required decimals gets no trailing separator.
    if (!fraction.empty()) out += s.DecimalSeparator + fraction;
    return out + p.Suffix;
}

const char* NotANumber(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings) {
    // TDecimal holds finite values only, so this test has to come first.
    if (!std::isfinite(value)) return NotANumber(value);
    if (pattern.empty()) return FloatToStr(value, settings);
    const std::vector<std::string_view> sections = Sections(pattern);
    // An empty negative section counts as absent. A section in use supplies its own sign or
    // brackets, so no minus is added below.
    const bool negativeSection = value < 0 && sections.size() > 1 && !sections[1].empty();
    TNumberPattern p = ParseSection(negativeSection ? sections[1] : sections[0], pattern);
    TDecimal d = TDecimal::FromDouble(value, p.MaxDecimals);
    d.RoundToPlaces(p.MaxDecimals);
    // Tested after rounding: -0.004 under 0.00 has become zero here and takes the zero or first
    // section, even if a negative section was parsed above.
    if (d.IsZero()) {
        // Zero has no sign: the zero section when there is one, else the first.
        const bool zeroSection = sections.size() > 2 && !sections[2].empty();
        return Render(ParseSection(sections[zeroSection ? 2 : 0], pattern), d, settings);
    }
    return (d.Negative && !negativeSection ? "-" : "") + Render(p, d, settings);
}

std::string FormatFloat(std::string_view pattern, double value) {
    return FormatFloat(pattern, value, FormatSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
    if (!std::isfinite(value)) return NotANumber(value);
    TDecimal d = TDecimal::Shortest(value);
    // Drops binary noise: 0.1 + 0.2 reads as 0.30000000000000004 and becomes 0.3.
    d.RoundToSignificant(kFloatToStrDigits);
    if (d.IsZero()) return "0";
    const std::string sign = d.Negative ? "-" : "";
    // Digits are read as 0.ddd, while scientific form has one digit before the point, hence one
    // less: 1234.5 has Point 4 and exponent 3.
    const int exponent = d.Point - 1;
    if (exponent >= -5 && exponent < kFloatToStrDigits) {
        TNumberPattern plain;
        plain.MinIntegerDigits = 1;
        return sign + Render(plain, d, settings);
    }
    std::string out = sign + d.Digits.substr(0, 1);
    if (d.SignificantDigits() > 1) out += settings.DecimalSeparator + d.Digits.substr(1);
    return out + "E" + std::to_string(exponent);
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }
