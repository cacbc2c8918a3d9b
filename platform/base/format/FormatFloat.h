#pragma once
// Numbers as text under regional settings.
//
// FormatFloat patterns: up to three sections separated by ';' (positive or
// any value; negative; zero). In a section, '0' is a digit always shown, '#'
// a digit shown when significant, the first '.' marks the decimal separator,
// a ',' among the integer placeholders groups the integer digits by
// thousands, and text before the first or after the last placeholder (plain
// or in '' or "" quotes) is written as is. An empty pattern writes as
// FloatToStr does. Exponent formats and text between placeholders are
// refused with EConvertError.
//
// Rounding: the value is taken as the decimal a person wrote (2.675 is
// 2.675, not the 2.67499... that a double holds), when that decimal has at
// most 15 significant digits, otherwise as the double's exact value; it is
// rounded to the pattern's decimals with halves away from zero (0.125 gives
// 0,13 and -0.125 gives -0,13). Values up to 1e15 are exact to the cent.
// A value that rounds to zero is written without a minus sign.
//
// Values that are no numbers are written "NaN", "Infinity" and "-Infinity"
// whatever the pattern.
#include <string>
#include <string_view>

#include "format/TFormatSettings.h"

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings);
std::string FormatFloat(std::string_view pattern, double value);

// The shortest text that gives the value back, rounded to 15 significant
// digits, without thousands separators: 1234,5; 0,1; -2. Exponents from -5
// to 14 are written out, others in scientific form: 1,5E20, 1E-7.
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStr(double value);
