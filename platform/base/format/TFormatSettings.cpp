#include "format/TFormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "core/Utf8.h"

namespace {

bool IsNeutral(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The locale name the C library takes for a category from the environment.
std::string UserLocaleName(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// Runs read with the named locale's category open; false when it is neutral
// or cannot be opened.
bool WithLocale(int mask, std::string_view name, const std::function<void(locale_t)>& read) {
    if (IsNeutral(name)) return false;
    locale_t locale = newlocale(mask, std::string(name).c_str(), nullptr);
    if (!locale) return false;
    read(locale);
    freelocale(locale);
    return true;
}

void ReadNumbers(locale_t locale, TFormatSettings& s) {
    const std::string decimal = nl_langinfo_l(RADIXCHAR, locale);
    if (!decimal.empty()) s.DecimalSeparator = decimal;
    s.ThousandSeparator = nl_langinfo_l(THOUSEP, locale);
}

// The first character of a date or time pattern outside quotes that is not
// a letter or a blank: the separator that '/' or ':' stands for.
std::optional<std::string> SeparatorOf(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size();) {
        const std::size_t start = i;
        const char32_t c = Utf8::Decode(pattern, i);
        if (c == '"') {
            i = std::min(pattern.find('"', i), pattern.size() - 1) + 1;
        } else if (c >= 0x80 || (!std::isalpha(static_cast<int>(c)) && c != ' ')) {
            return std::string(pattern.substr(start, i - start));
        }
    }
    return std::nullopt;
}

void ReadTimes(locale_t locale, TFormatSettings& s) {
    if (auto date = PatternFromLocaleFormat(nl_langinfo_l(D_FMT, locale))) {
        s.ShortDateFormat = *date;
        s.DateSeparator = SeparatorOf(*date).value_or(s.DateSeparator);
    }
    if (auto time = PatternFromLocaleFormat(nl_langinfo_l(T_FMT, locale))) {
        s.LongTimeFormat = *time;
        s.TimeSeparator = SeparatorOf(*time).value_or(s.TimeSeparator);
    }
    const std::string am = nl_langinfo_l(AM_STR, locale), pm = nl_langinfo_l(PM_STR, locale);
    if (!am.empty() && !pm.empty()) {
        s.TimeAMString = am;
        s.TimePMString = pm;
    }
}

// Our pattern for one conversion, or nullopt when we do not render it.
std::optional<std::string> Conversion(char c) {
    switch (c) {
        case 'd': return "dd";
        case 'e': return "d";
        case 'm': return "mm";
        case 'Y': return "yyyy";
        case 'y': return "yy";
        case 'H':
        case 'I': return "hh";
        case 'k':
        case 'l': return "h";
        case 'M': return "nn";
        case 'S': return "ss";
        case 'p': return "ampm";
        case '%': return "%";
        // The composites expand to conversions above only.
        case 'D': return PatternFromLocaleFormat("%m/%d/%y");
        case 'F': return PatternFromLocaleFormat("%Y-%m-%d");
        case 'T': return PatternFromLocaleFormat("%H:%M:%S");
        case 'R': return PatternFromLocaleFormat("%H:%M");
        case 'r': return PatternFromLocaleFormat("%I:%M:%S %p");
        default: return std::nullopt;
    }
}

// A run of literal text, quoted when it holds letters that a pattern would
// otherwise read as placeholders.
std::string Literal(std::string text) {
    bool letters = false;
    for (char c : text) letters |= std::isalpha(static_cast<unsigned char>(c)) != 0;
    if (!letters) return text;
    std::erase(text, '"');
    return '"' + text + '"';
}

}  // namespace

std::optional<std::string> PatternFromLocaleFormat(std::string_view format) {
    std::string out;
    std::string literal;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal += format[i];
            continue;
        }
        // Padding and alternative-form modifiers change nothing we render.
        do ++i;
        while (i < format.size() && std::string_view("-_0EO").find(format[i]) != std::string_view::npos);
        if (i == format.size()) return std::nullopt;
        auto part = Conversion(format[i]);
        if (!part) return std::nullopt;
        out += Literal(std::move(literal)) + *part;
        literal.clear();
    }
    out += Literal(std::move(literal));
    if (out.empty()) return std::nullopt;
    return out;
}

TFormatSettings TFormatSettings::Brazilian() { return TFormatSettings{}; }

std::optional<TFormatSettings> TFormatSettings::FromLocale(std::string_view name) {
    TFormatSettings s = Brazilian();
    const bool opened = WithLocale(LC_NUMERIC_MASK | LC_TIME_MASK, name, [&](locale_t locale) {
        ReadNumbers(locale, s);
        ReadTimes(locale, s);
    });
    if (!opened) return std::nullopt;
    return s;
}

TFormatSettings TFormatSettings::FromUserLocale() {
    TFormatSettings s = Brazilian();
    WithLocale(LC_NUMERIC_MASK, UserLocaleName("LC_NUMERIC"), [&](locale_t l) { ReadNumbers(l, s); });
    WithLocale(LC_TIME_MASK, UserLocaleName("LC_TIME"), [&](locale_t l) { ReadTimes(l, s); });
    return s;
}

TFormatSettings& FormatSettings() {
    static TFormatSettings current = TFormatSettings::FromUserLocale();
    return current;
}
