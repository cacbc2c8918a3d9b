/*
 * Converts a double to decimal digits and rounds them as text. The to_chars output is split into
 * digits and a point position, and Trim then brings it to the one form the rest relies on: no
 * outer zeros, and empty Digits for zero. The sign is kept apart, so conversion and rounding work
 * on the magnitude, and rounding half up there is rounding away from zero.
 */
#include "format/TDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// A double's 15 significant digits always read back exactly.
constexpr int kFaithfulDigits = 15;

// Each leading zero removed lowers Point by one to keep the value: 0050 with Point 2 becomes 5
// with Point 0, still 0.5. Trailing zeros do not affect Point.
void Trim(TDecimal& d) {
    const std::size_t first = d.Digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.Digits.clear();
        d.Point = 0;
        return;
    }
    d.Digits.erase(0, first);
    d.Point -= static_cast<int>(first);
    d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
}

TDecimal ShortestMagnitude(double magnitude) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));  // d.ddde+XX
    const std::size_t e = text.find('e');
    TDecimal d;
    d.Digits = std::string(text.substr(0, 1));
    // A single digit comes without a point, as in 5e+00, and has no further digits to copy.
    if (e > 1) d.Digits += text.substr(2, e - 2);
    // One more than the exponent, since Digits start after the point: 1.2345e+03 gives 12345 with
    // Point 4.
    d.Point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    Trim(d);
    return d;
}

// Enough places that no double short of a tie at decimals places reads as
// one: the distance of a double from such a tie is at least 10^-(2*decimals+17).
TDecimal Exact(double magnitude, int decimals) {
    const int places = 2 * decimals + 18;
    // A double has at most 309 digits before the point, so 400 plus the decimals leaves room.
    std::string buf(400 + places, '\0');
    const auto end =
        std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, places).ptr;
    buf.resize(static_cast<std::size_t>(end - buf.data()));
    const std::size_t dot = buf.find('.');
    TDecimal d;
    d.Point = static_cast<int>(dot == std::string::npos ? buf.size() : dot);
    d.Digits = dot == std::string::npos ? buf : buf.substr(0, dot) + buf.substr(dot + 1);
    Trim(d);
    return d;
}

}  // namespace

TDecimal TDecimal::FromDouble(double value, int decimals) {
    const double magnitude = std::fabs(value);
    TDecimal d = ShortestMagnitude(magnitude);
    // Sixteen or more digits suggest a computed value, so rounding then goes by the exact binary
    // expansion.
    if (d.SignificantDigits() > kFaithfulDigits) d = Exact(magnitude, decimals < 0 ? 0 : decimals);
    d.Negative = std::signbit(value);
    return d;
}

TDecimal TDecimal::Shortest(double value) {
    TDecimal d = ShortestMagnitude(std::fabs(value));
    d.Negative = std::signbit(value);
    return d;
}

void TDecimal::RoundToSignificant(int digits) {
    if (IsZero()) return;
    // For 1234.56 and 5 digits, Point 4 leaves 1 place, giving 1234.6.
    RoundToPlaces(digits - Point);
}

void TDecimal::RoundToPlaces(int places) {
    const long keep = static_cast<long>(Point) + places;  // digits before the cut
    if (keep >= static_cast<long>(Digits.size())) return;
    // The cut lies at least one place left of the first digit, so the value is below a tenth of
    // the last place kept and rounds to zero.
    if (keep < 0) {
        Digits.clear();
        Point = 0;
        return;
    }
    // The first dropped digit decides alone: 2.675 to 2 places keeps 267, sees 5 and gives 2.68.
    const bool up = Digits[static_cast<std::size_t>(keep)] >= '5';
    Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        std::size_t i = Digits.size();
        while (i > 0 && Digits[i - 1] == '9') Digits[--i] = '0';
        // The carry ran off the front, or no digit was kept: 9.99 to 1 place turns 99 into 100
        // with Point 2, which is 10.
        if (i == 0) {
            Digits.insert(Digits.begin(), '1');
            ++Point;
        } else {
            ++Digits[i - 1];
        }
    }
    // Removes the zeros left by the cut or the carry, and resets Point when nothing remains.
    Trim(*this);
}
