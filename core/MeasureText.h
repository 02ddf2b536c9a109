// Lengths as texts and back: what dialogs, rulers, the status bar and the
// formula functions show and read in the user's display unit.
#pragma once

#include "platform/base/CString.h"

// value (internal units) in unit, as the user reads it: decimal units with
// four decimals or an exponent form for very large and very small numbers,
// feet and inches with decimal or 64ths inches, fractional inches; angle units
// and unknown unit numbers give no number, only the sign. With
// withAbbreviation a blank and the unit's abbreviation follow.
CString FormatMeasure(double value, int unit, bool withAbbreviation);

// The one-decimal form without abbreviation that the formula functions show.
CString FormatMeasureShort(double value, int unit);

// The text in unit (or in the unit its last word names) as an internal value;
// 0 for angle units, unknown unit numbers and texts without a number. The
// first comma of text becomes a point, in the caller's string: the decimal
// comma is accepted wherever the user can type a length.
double ParseMeasure(CString& text, int unit);

// A number with an optional unit abbreviation after it, as formulas and scale
// terms write them. Returns 1 with value set to the number times the unit's
// factor (the suffix's unit, else defaultUnit; -1 means no conversion), or 0
// with value untouched when something other than a unit follows the number.
int ParseNumberWithUnit(const char* text, int defaultUnit, double& value);

// fraction (0 <= fraction < 1) in 64ths, reduced: 0.5 gives 1/2, 0 gives
// 0/64, 0.999 gives 1/1 (the caller carries that into the whole part).
void ToSixtyFourths(double fraction, int& numerator, int& denominator);

// Reads W, W N/D or N/D (a minus sign in the first part negates the result)
// at cursor and advances it; each part takes up to 20 digits and its first
// decimal point, and an inch mark ends the text.
double ParseFraction(const char*& cursor);

// Collects the sign, digits and first decimal point of one feet-or-inches
// number into buffer (at most 20 characters) and advances cursor past the
// mark that ends it. Returns 1 at a foot mark, 2 at an inch mark, 0 at the
// end of the text.
int ReadFeetInchesToken(const char*& cursor, CString& buffer);
