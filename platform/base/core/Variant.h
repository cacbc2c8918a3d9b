#pragma once
// A value of late-bound calls: the arguments and replies of server methods.
// Conversions never guess: a value that is not of a convertible kind fails
// with EConvertError naming the value, so a text that is no boolean never
// becomes false. An Error value is a server's failed reply carried as a
// value; converting it to anything raises the server's text.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "TDataPacket.h"
#include "TDateTime.h"

class Variant;
using OleVariant = Variant;

struct TVariantError {
    std::string Text;
    bool operator==(const TVariantError&) const = default;
};

class Variant {
public:
    enum class TKind { Null, Boolean, Integer, Double, Text, DateTime, DataPacket, Array, Error };

    Variant() = default;  // Null
    Variant(bool value) : value_(value) {}
    Variant(int value) : value_(std::int64_t{value}) {}
    Variant(std::int64_t value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(const char* value) : value_(std::string(value)) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(TDateTime value) : value_(value) {}
    Variant(TDataPacket value) : value_(std::move(value)) {}
    Variant(std::vector<Variant> items) : value_(std::move(items)) {}
    static Variant Error(std::string text) { return Variant(TVariantError{std::move(text)}); }

    TKind Kind() const { return static_cast<TKind>(value_.index()); }
    static const char* KindName(TKind kind);
    // The kind in the user's words, for the texts the user reads ("texto").
    static std::string_view KindText(TKind kind);
    bool IsNull() const { return Kind() == TKind::Null; }
    bool IsError() const { return Kind() == TKind::Error; }

    // Boolean; Integer 0 or 1; Text "True"/"False" (any case).
    bool AsBoolean() const;
    // Integer; a Double without fraction in range; Text of a whole number.
    std::int64_t AsInteger() const;
    // Double or Integer; Text in plain decimal notation ('.' as separator).
    double AsDouble() const;
    // Text as is; Null as empty; Boolean, Integer, Double and DateTime written
    // in a fixed, locale-free form (True, 42, 1.5, 2026-12-18 14:30:00).
    std::string AsString() const;
    TDateTime AsDateTime() const;
    const TDataPacket& AsDataPacket() const;
    const std::vector<Variant>& AsArray() const;
    // The server's text of an Error value.
    const std::string& ErrorText() const;

    bool operator==(const Variant&) const = default;

private:
    explicit Variant(TVariantError error) : value_(std::move(error)) {}
    [[noreturn]] void FailConversion(TKind wanted) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, TDateTime, TDataPacket, std::vector<Variant>,
                 TVariantError>
        value_;
};
