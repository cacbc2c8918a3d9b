/*
 * Turns the value a Variant holds into the C++ type the caller asks for, or throws. Each
 * conversion method switches on the held kind and returns if that kind and value convert;
 * otherwise it ends in FailConversion, which does not return, so these methods need no final
 * return statement. FailConversion in turn builds its message with KindText and AsString. Kind is
 * the index of value_, so the order of TKind must match the order of the variant's alternatives.
 */
#include "Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "Exceptions.h"
#include "PlatformMessages.h"

const char* Variant::KindName(TKind kind) {
    switch (kind) {
        case TKind::Null: return "Null";
        case TKind::Boolean: return "Boolean";
        case TKind::Integer: return "Integer";
        case TKind::Double: return "Double";
        case TKind::Text: return "Text";
        case TKind::DateTime: return "DateTime";
        case TKind::DataPacket: return "DataPacket";
        case TKind::Array: return "Array";
        case TKind::Error: return "Error";
    }
    // Reached only for a number outside the enum. The switch has no default, so a compiler can
    // warn when a new kind gets no name.
    return "?";
}

std::string_view Variant::KindText(TKind kind) {
    switch (kind) {
        case TKind::Null: return TextOf(TPlatformText::KindNull);
        case TKind::Boolean: return TextOf(TPlatformText::KindBoolean);
        case TKind::Integer: return TextOf(TPlatformText::KindInteger);
        case TKind::Double: return TextOf(TPlatformText::KindNumber);
        case TKind::Text: return TextOf(TPlatformText::KindText);
        case TKind::DateTime: return TextOf(TPlatformText::KindDateTime);
        case TKind::DataPacket: return TextOf(TPlatformText::KindDataPacket);
        case TKind::Array: return TextOf(TPlatformText::KindArray);
        case TKind::Error: return TextOf(TPlatformText::KindError);
    }
    return "?";
}

void Variant::FailConversion(TKind wanted) const {
    // An Error value raises the server's text as a plain Exception, not as EConvertError, whatever
    // kind was wanted.
    if (IsError()) throw Exception(ErrorText());
    switch (Kind()) {
        case TKind::Null:
        case TKind::DataPacket:
        // These kinds are named without their value. AsString fails for a packet or an array by
        // calling back here, so quoting the value would recurse without end.
        case TKind::Array: throw EConvertError(Message<TPlatformText::ConvertKind>(KindText(Kind()), KindText(wanted)));
        default:
            throw EConvertError(Message<TPlatformText::ConvertValue>("'" + AsString() + "'", KindText(Kind()),
                                                                     KindText(wanted)));
    }
}

bool Variant::AsBoolean() const {
    switch (Kind()) {
        case TKind::Boolean: return std::get<bool>(value_);
        case TKind::Integer: {
            const auto i = std::get<std::int64_t>(value_);
            // Only 0 and 1 convert; 2 fails instead of counting as true.
            if (i == 0 || i == 1) return i == 1;
            break;
        }
        case TKind::Text: {
            const std::string& s = std::get<std::string>(value_);
            if (strcasecmp(s.c_str(), "true") == 0) return true;
            if (strcasecmp(s.c_str(), "false") == 0) return false;
            break;
        }
        default: break;
    }
    FailConversion(TKind::Boolean);
}

std::int64_t Variant::AsInteger() const {
    switch (Kind()) {
        case TKind::Integer: return std::get<std::int64_t>(value_);
        case TKind::Double: {
            const double d = std::get<double>(value_);
            // The bound lies just under 2^63 (about 9.223e18), so the cast cannot overflow. 42.0
            // gives 42, while 42.5, infinity and NaN fail.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
            break;
        }
        case TKind::Text: {
            const std::string& s = std::get<std::string>(value_);
            std::int64_t out = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            // The whole text must be used up: "12a" stops at the a, " 12" does not parse at all,
            // and a number too big for 64 bits sets ec.
            if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
            break;
        }
        default: break;
    }
    FailConversion(TKind::Integer);
}

double Variant::AsDouble() const {
    switch (Kind()) {
        case TKind::Double: return std::get<double>(value_);
        // Beyond 2^53 an integer may be rounded to the nearest double.
        case TKind::Integer: return static_cast<double>(std::get<std::int64_t>(value_));
        case TKind::Text: {
            const std::string& s = std::get<std::string>(value_);
            double out = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
            break;
        }
        default: break;
    }
    FailConversion(TKind::Double);
}

std::string Variant::AsString() const {
    switch (Kind()) {
        case TKind::Null: return {};
        case TKind::Boolean: return std::get<bool>(value_) ? "True" : "False";
        case TKind::Integer: return std::to_string(std::get<std::int64_t>(value_));
        case TKind::Double: {
            char buf[32];
            // Gives the shortest digits that read back as the same double, at most 24 characters,
            // so buf is large enough.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(value_));
            return std::string(buf, end);
        }
        case TKind::Text: return std::get<std::string>(value_);
        case TKind::DateTime: {
            const TDateTimeParts p = std::get<TDateTime>(value_).Decode();
            char buf[40];
            // Anything below a second is left out, so two different date-times can give the same
            // text.
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                          p.Second);
            return buf;
        }
        default: break;
    }
    FailConversion(TKind::Text);
}

TDateTime Variant::AsDateTime() const {
    if (Kind() == TKind::DateTime) return std::get<TDateTime>(value_);
    FailConversion(TKind::DateTime);
}

const TDataPacket& Variant::AsDataPacket() const {
    // The reference points into this Variant: it holds only while the Variant lives and keeps its
    // value.
    if (Kind() == TKind::DataPacket) return std::get<TDataPacket>(value_);
    FailConversion(TKind::DataPacket);
}

const std::vector<Variant>& Variant::AsArray() const {
    if (Kind() == TKind::Array) return std::get<std::vector<Variant>>(value_);
    FailConversion(TKind::Array);
}

const std::string& Variant::ErrorText() const {
    if (IsError()) return std::get<TVariantError>(value_).Text;
    // A static empty text, so the reference returned for a value that is no error stays valid.
    static const std::string none;
    return none;
}
