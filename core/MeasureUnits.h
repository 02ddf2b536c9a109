// The table of display units through which internal lengths (tenths of a
// millimetre) and angles (radians) are shown to and read from the user.
#pragma once

#include "platform/base/CString.h"

// One display unit: how it is called, how it is abbreviated after a number,
// and how many internal units (tenths of a millimetre, or radians) one of it
// holds.
struct MeasureUnit {
  const char* name;
  double factor;
  const char* abbreviation;
};

// Unit numbers as the drawing, the application settings and every caller
// store them.
enum MeasureUnitNumber : int {
  UnitYards = 0,
  UnitFeetDecimal = 1,
  UnitFeetDecimalInches = 2,
  UnitFeetFractionalInches = 3,
  UnitInchesDecimal = 4,
  UnitInchesFractional = 5,
  UnitMeters = 6,
  UnitCentimeters = 7,
  UnitMillimeters = 8,
  UnitKilometers = 9,
  UnitMiles = 10,
  UnitDegrees = 11,
  UnitPoints = 12,
  UnitRadians = 13,
};

constexpr int MeasureUnitCount = 14;

// Factors are those stored documents and formulas were computed with (a foot
// of 3050, a yard of 9150, a nautical mile under the name "miles"), so they
// stay as they are.
extern const MeasureUnit MeasureUnits[MeasureUnitCount];

// Whether unit is a valid index into MeasureUnits.
bool IsMeasureUnit(int unit);

// The unit number plus one (1..14) whose abbreviation is word, or -1. Leading
// blanks are skipped and one trailing point is removed from word in place;
// the comparison is case-sensitive and the first match in table order wins.
int FindMeasureUnit(CString& word);

// The unit whose plain decimal form a unit reduces to: 1 for the two
// feet-and-inches units, 4 for fractional inches, the unit itself otherwise.
int BaseMeasureUnit(int unit);

// Screen resolution as the page context keeps it: whole pixels per
// millimetre, expressed per tenth of a millimetre (96 dpi gives 0.4).
double ResolutionFromDpi(int dotsPerInch);
