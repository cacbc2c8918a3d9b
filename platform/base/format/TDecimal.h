#pragma once
// A finite double as decimal digits, for formatting that must round the way
// a person reads the number rather than the way the binary value lies.
#include <string>

struct TDecimal {
    std::string Digits;  // no leading or trailing zeros; empty for zero
    int Point = 0;       // the value is 0.Digits x 10^Point
    bool Negative = false;

    // The decimal a person wrote: the shortest that reads back as value when
    // it has at most 15 significant digits (every such decimal survives the
    // trip through a double), otherwise the double's exact binary value,
    // precise enough to round it correctly to decimals places.
    static TDecimal FromDouble(double value, int decimals);
    // The shortest decimal that reads back as value.
    static TDecimal Shortest(double value);

    bool IsZero() const { return Digits.empty(); }
    int SignificantDigits() const { return static_cast<int>(Digits.size()); }

    // Rounds to that many places after the point, halves away from zero.
    void RoundToPlaces(int places);
    // Rounds to that many significant digits, halves away from zero.
    void RoundToSignificant(int digits);
};
