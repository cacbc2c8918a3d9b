/*
 * Turns a pattern into a list of tokens, then writes each one from the decoded value. Tokens
 * settles what depends on context, such as whether an m is a month or a minute, and throws on a
 * pattern it refuses before any text is made. The whole list is needed before writing because an
 * AM/PM mark changes the hours even when it comes after them. The other functions here go through
 * the same path with their own patterns and settings.
 */
#include "format/FormatDateTime.h"

#include <cctype>
#include <vector>

#include "core/Exceptions.h"

namespace {

enum class TPart { Literal, Day, Month, Year, Hour, Minute, Second, Millisecond, AmPm, DateSeparator, TimeSeparator };

struct TToken {
    TPart Part = TPart::Literal;
    // How many times the letter is repeated, which chooses the width; 1 for separators, 0 for
    // literals and AM/PM.
    int Count = 0;
    std::string Text;  // literal text; for AM/PM the texts written in the pattern, "" for the settings'
};

// prefix must be in lower case, as only text is lowered. The cast is needed because tolower is
// undefined for negative char values, which bytes of UTF-8 text can be.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

TPart PartOf(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'd': return TPart::Day;
        case 'm': return TPart::Month;
        case 'y': return TPart::Year;
        case 'h': return TPart::Hour;
        case 'n': return TPart::Minute;
        case 's': return TPart::Second;
        case 'z': return TPart::Millisecond;
        default: return TPart::Literal;
    }
}

std::vector<TToken> Tokens(std::string_view pattern) {
    std::vector<TToken> tokens;
    auto literal = [&](std::string_view text) {
        // Neighbouring literals join into one token, so quoted text and plain characters side by
        // side make a single piece.
        if (tokens.empty() || tokens.back().Part != TPart::Literal) tokens.push_back({TPart::Literal, 0, {}});
        tokens.back().Text += text;
    };
    // The last letter field seen. Separators, literals and AM/PM marks leave it alone, so in
    // "hh:mm" the m still follows an hour.
    TPart lastField = TPart::Literal;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            // Only the same kind of quote closes the text, so the other kind can be written inside
            // it.
            const std::size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos)
                throw EConvertError("FormatDateTime pattern '" + std::string(pattern) + "': a quote is not closed");
            literal(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (StartsWithNoCase(rest, "ampm")) {
            // The AM/PM forms are tried before single letters; otherwise the m in them would be
            // read as a month or minute.
            tokens.push_back({TPart::AmPm, 0, {}});
            i += 4;
        } else if (StartsWithNoCase(rest, "am/pm") || StartsWithNoCase(rest, "a/p")) {
            const std::size_t length = StartsWithNoCase(rest, "am/pm") ? 5 : 3;
            // Kept in the pattern's own case: "AM/PM" writes AM or PM, "a/p" writes a or p.
            tokens.push_back({TPart::AmPm, 0, std::string(rest.substr(0, length))});
            i += length;
        } else if (c == '/' || c == ':') {
            tokens.push_back({c == '/' ? TPart::DateSeparator : TPart::TimeSeparator, 1, {}});
            ++i;
        } else if (TPart part = PartOf(c); part != TPart::Literal) {
            std::size_t end = i;
            while (end < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[end])) ==
                                               std::tolower(static_cast<unsigned char>(c)))
                ++end;
            const int count = static_cast<int>(end - i);
            // Must come before the length check: in "h:mmm" the run is already a minute and is not
            // refused as a month name. In "hh:nn mm" the last field is the minute, so mm stays a
            // month.
            if (part == TPart::Month && lastField == TPart::Hour) part = TPart::Minute;
            if ((part == TPart::Day || part == TPart::Month) && count > 2)
                throw EConvertError("FormatDateTime pattern '" + std::string(pattern) +
                                    "': names of days and months are not supported");
            tokens.push_back({part, count, {}});
            lastField = part;
            i = end;
        } else {
            // Goes byte by byte; a character of several bytes comes out whole because literal
            // joins them again.
            literal(pattern.substr(i, 1));
            ++i;
        }
    }
    return tokens;
}

std::string Number(int value, int width) {
    std::string digits = std::to_string(value);
    // Pads but never cuts: 7 in width 2 gives "07", 2026 in width 2 stays "2026".
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string AmPmText(const TToken& t, bool pm, const TFormatSettings& s) {
    if (t.Text.empty()) return pm ? s.TimePMString : s.TimeAMString;
    const std::size_t slash = t.Text.find('/');
    return pm ? t.Text.substr(slash + 1) : t.Text.substr(0, slash);
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings) {
    const std::vector<TToken> tokens = Tokens(pattern);
    bool twelveHour = false;
    for (const TToken& t : tokens) twelveHour |= t.Part == TPart::AmPm;
    const TDateTimeParts p = value.Decode();
    std::string out;
    for (const TToken& t : tokens) {
        // Runs longer than two letters still give two digits.
        const int width = t.Count >= 2 ? 2 : 1;
        switch (t.Part) {
            case TPart::Literal: out += t.Text; break;
            case TPart::Day: out += Number(p.Day, width); break;
            case TPart::Month: out += Number(p.Month, width); break;
            // One or two letters give two digits, 2005 as "05"; three or more give "2005".
            case TPart::Year: out += t.Count <= 2 ? Number(p.Year % 100, 2) : Number(p.Year, 4); break;
            // Adding 11 before the remainder makes hours 0 and 12 both 12: (0 + 11) % 12 + 1 = 12,
            // and 13 gives 24 % 12 + 1 = 1.
            case TPart::Hour: out += Number(twelveHour ? (p.Hour + 11) % 12 + 1 : p.Hour, width); break;
            case TPart::Minute: out += Number(p.Minute, width); break;
            case TPart::Second: out += Number(p.Second, width); break;
            // Two letters count as one: 7 ms is "7" for z and zz, "007" for zzz.
            case TPart::Millisecond: out += Number(p.Millisecond, t.Count >= 3 ? 3 : 1); break;
            case TPart::AmPm: out += AmPmText(t, p.Hour >= 12, settings); break;
            case TPart::DateSeparator: out += settings.DateSeparator; break;
            case TPart::TimeSeparator: out += settings.TimeSeparator; break;
        }
    }
    return out;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    return FormatDateTime(pattern, value, FormatSettings());
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    std::string out = FormatDateTime(settings.ShortDateFormat, value, settings);
    if (!value.IsMidnight()) out += " " + FormatDateTime(settings.LongTimeFormat, value, settings);
    return out;
}

std::string DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

namespace {

const TFormatSettings& Brazil() {
    static const TFormatSettings settings = TFormatSettings::Brazilian();
    return settings;
}

}  // namespace

// The '/' in the pattern stands for the settings' separator, so passing Brazil() is what keeps the
// text free of the regional settings.
std::string BrazilianDate(TDateTime date) { return FormatDateTime("dd/mm/yyyy", date, Brazil()); }

std::string BrazilianMoment(TDateTime moment) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", moment, Brazil()); }
