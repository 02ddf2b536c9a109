// The table of display units and the lookups on it.
#include "core/MeasureUnits.h"

#include <cmath>

// Holds each display unit's factor and abbreviation, and the lookups on them. A unit number is the
// row index, so rows must keep the order of MeasureUnitNumber. Row order also settles which of
// several equal abbreviations FindMeasureUnit reports.
const MeasureUnit MeasureUnits[MeasureUnitCount] = {
    {"yards", 9150.0, "yd"},
    {"feet, decimal", 3050.0, "ft"},
    {"feet, decimal inches", 3050.0, "ft"},
    {"feet, fractional inches", 3050.0, "ft"},
    {"inches, decimal", 254.0, "in"},
    {"inches, fractional", 254.0, "in"},
    {"meters", 10000.0, "m"},
    {"centimeters", 100.0, "cm"},
    {"millimeters", 10.0, "mm"},
    {"kilometers", 10000000.0, "km"},
    {"miles", 18520000.0, "mi"},
    {"degrees", 0.01745329251994, "deg"},
    {"points", 3.52777777777778, "pt"},
    {"radians", 1.0, "rad"},
};

bool IsMeasureUnit(int unit) { return unit >= 0 && unit < MeasureUnitCount; }

int FindMeasureUnit(CString& word) {
  word.TrimLeft(' ');
  const int length = word.GetLength();
  if (length > 0 && word[length - 1] == '.') word.Delete(length - 1);
  for (int unit = 0; unit < MeasureUnitCount; ++unit) {
    // "ft" stands in rows 1 to 3, so it gives 2, the decimal form plus one.
    if (word == MeasureUnits[unit].abbreviation) return unit + 1;
  }
  return -1;
}

int BaseMeasureUnit(int unit) {
  switch (unit) {
    case UnitFeetDecimalInches:
    case UnitFeetFractionalInches:
      return UnitFeetDecimal;
    case UnitInchesFractional:
      return UnitInchesDecimal;
    default:
      return unit;
  }
}

// 120 dpi is 4.72 pixels per millimetre, rounded to 5, giving 0.5; 12 dpi or less gives 0.
double ResolutionFromDpi(int dotsPerInch) { return std::floor(dotsPerInch / 25.4 + 0.5) / 10.0; }
