/*
 * Writes dates as fixed-width text and reads them back strictly. Parsing has two stages: Digits
 * and the separator tests settle the shape, then Encode settles whether the moment exists. The
 * parsers answer nullopt for bad text, while StoredDateTime turns that into an EStoreError, since
 * a malformed date in the database is a failure of the store and not of someone's typing.
 */
#include "DateText.h"

#include <charconv>
#include <cstdio>

#include "EStoreError.h"
#include "FieldRules.h"
#include "StoreMessages.h"
#include "core/Exceptions.h"

namespace server {

namespace {

// A field of exactly width digits at text[at...].
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t width) {
    // A field cut short by the end of the text fails here, before any character is read. Signs and
    // blanks fail in the loop, so "+7" is no month.
    if (at + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<TDateTime> Encode(const TDateTimeParts& parts) {
    try {
        return TDateTime::Encode(parts);
    } catch (const EConvertError&) {
        // 2025-02-30 has the right shape and gets this far; the exception becomes the same nullopt
        // as any other bad text.
        return std::nullopt;
    }
}

bool DateParts(std::string_view text, TDateTimeParts& parts) {
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    // Three parsed fields prove that the text has at least 10 characters, so text[4] and text[7]
    // exist.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return false;
    parts.Year = *year;
    parts.Month = *month;
    parts.Day = *day;
    return true;
}

}  // namespace

std::string FormatDate(TDateTime date) {
    const TDateTimeParts p = date.Decode();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
    return text;
}

std::string FormatDateTime(TDateTime moment) {
    const TDateTimeParts p = moment.Decode();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second);
    return text;
}

std::optional<TDateTime> ParseDate(std::string_view text) {
    TDateTimeParts parts;
    if (text.size() != 10 || !DateParts(text, parts)) return std::nullopt;
    return Encode(parts);
}

std::optional<TDateTime> ParseDateTime(std::string_view text) {
    TDateTimeParts parts;
    if (text.size() < 10 || !DateParts(text, parts)) return std::nullopt;
    if (text.size() == 10) return Encode(parts);
    // Beyond the bare date, 16 characters are a time to the minute and 19 one to the second; a
    // fraction or a zone suffix fails here or at the separators.
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
    if (!hour || !minute || text[13] != ':') return std::nullopt;
    parts.Hour = *hour;
    parts.Minute = *minute;
    if (text.size() == 19) {
        const auto second = Digits(text, 17, 2);
        if (!second || text[16] != ':') return std::nullopt;
        parts.Second = *second;
    }
    return Encode(parts);
}

TDateTime StoredDateTime(std::string_view text, std::string_view database) {
    if (const auto value = ParseDateTime(text)) return *value;
    throw EStoreError(Message<TStoreText::MalformedDate>(database, Quoted(text)));
}

}  // namespace server
