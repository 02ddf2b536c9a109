// Tests of lengths formatted in display units and read back from texts.
#include "core/MeasureText.h"

#include <gtest/gtest.h>

#include "core/MeasureUnits.h"

TEST(FormatMeasure, WorkedExamples) {
  const struct {
    double value;
    int unit;
    bool withAbbreviation;
    const char* expected;
  } cases[] = {
      {254.0, UnitInchesDecimal, true, "1 in"},
      {25.4, UnitInchesDecimal, false, "0.1000"},
      {-3050.0, UnitFeetDecimal, false, "-1"},
      {300.0, UnitInchesFractional, false, "1 3/16"},  // 11.59/64 rounds up to 12/64
      {254.0, UnitInchesFractional, false, "1 "},      // the whole part keeps its blank
      {0.0, UnitInchesFractional, false, "0"},
      {-190.5, UnitInchesFractional, false, "-3/4"},
      {253.9, UnitInchesFractional, false, "1 "},        // 63.97/64 carries into the whole inch
      {3050.0 * 2.5, UnitFeetDecimalInches, false, "2' 6.004\""},  // a foot holds 12.0079 inches
      {-3050.0 * 2.5, UnitFeetDecimalInches, true, "-2' 6.004\" ft"},
      {3050.0 * 2.5, UnitFeetFractionalInches, false, "2' 6\""},
      {3050.0 * 2 + 254.0 * 6.5, UnitFeetFractionalInches, false, "2' 6 1/2\""},
      {5e7, UnitMillimeters, false, "5.0000e+006"},
      {1e7, UnitMillimeters, false, "1000000"},  // exactly 10^6 is not above it
      {0.005, UnitMillimeters, false, "5.0000e-004"},
      {0.01, UnitMillimeters, false, "0.0010"},
      {-1e-9, UnitInchesDecimal, false, "0"},  // below 10^-10 in the unit: no sign either
      {12.5, UnitMillimeters, true, "1.2500 mm"},
      {-5.0, 99, true, "-"},  // an unknown unit has no number and no abbreviation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatMeasure(c.value, c.unit, c.withAbbreviation), c.expected) << c.value << " in unit " << c.unit;
  }
}

TEST(FormatMeasure, AnglesShowAsDecimalNumbers) {
  EXPECT_EQ(FormatMeasure(1.57079632675, UnitDegrees, true), "90.0000 deg");
  EXPECT_EQ(FormatMeasure(-2.0, UnitRadians, true), "-2 rad");
  EXPECT_EQ(FormatMeasureShort(0.5, UnitRadians), "0.5");
}

TEST(FormatMeasure, ShortFormHasOneDecimalAndNoAbbreviation) {
  const struct {
    double value;
    int unit;
    const char* expected;
  } cases[] = {
      {50.8, UnitInchesDecimal, "0.2"},
      {12.5, UnitMillimeters, "1.3"},   // half rounds away from zero
      {0.5, UnitMillimeters, "5.0e-002"},  // below 0.1 goes to the exponent form
      {1e8, UnitMillimeters, "1.0e+007"},
      {-30.0, UnitMillimeters, "-3"},
      {300.0, UnitInchesFractional, "1 3/16"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMeasureShort(c.value, c.unit), c.expected) << c.value;
}

TEST(FormatMeasure, EveryLengthUnitReadsBackWhatItWrote) {
  // The tolerance is what the written form keeps: four decimals, three for
  // inches after feet, a 64th of an inch for the fractional forms.
  const struct {
    int unit;
    double value;
    double tolerance;
  } cases[] = {
      {UnitYards, 9150.0 * 1.75, 1e-6},       {UnitFeetDecimal, 3050.0 * 3.25, 1e-6},
      {UnitFeetDecimalInches, 3050.0 * 2.5, 0.13}, {UnitFeetFractionalInches, 3050.0 * 2.4, 254.0 / 128},
      {UnitInchesDecimal, 254.0 * 7.5, 1e-6}, {UnitInchesFractional, 254.0 * 7.3, 254.0 / 128},
      {UnitMeters, 10000.0 * 1.5, 1e-6},      {UnitCentimeters, 125.0, 1e-6},
      {UnitMillimeters, 37.5, 1e-6},          {UnitKilometers, 10000000.0 * 2.25, 1e-6},
      {UnitMiles, 18520000.0 * 0.5, 1e-6},    {UnitPoints, 3.52777777777778 * 10.0, 1e-6},
      {UnitMillimeters, -37.5, 1e-6},         {UnitInchesFractional, -254.0 * 2.25, 1e-6},
      {UnitFeetDecimalInches, -3050.0 * 1.5, 0.13},
  };
  for (const auto& c : cases) {
    CString text = FormatMeasure(c.value, c.unit, true);
    EXPECT_NEAR(ParseMeasure(text, c.unit), c.value, c.tolerance) << text.c_str();
  }
}

TEST(ParseMeasure, WorkedExamples) {
  const struct {
    const char* text;
    int unit;
    double expected;
  } cases[] = {
      {"12,5 mm", UnitInchesDecimal, 125.0},         // the suffix overrides the unit
      {"3' 6\"", UnitFeetDecimalInches, 10674.0},  // 3 x 3050 + 6 x 254
      {"2 1/2", UnitInchesFractional, 635.0},
      {"7", UnitDegrees, 0.0},
      {"7", UnitRadians, 0.0},
      {"7", 14, 0.0},
      {"7", -1, 0.0},
      {"5in", UnitMillimeters, 50.0},  // no blank: no suffix
      {"10 ft", UnitFeetFractionalInches, 30500.0},  // same family keeps the special reading
      {"10 ft", UnitMillimeters, 30500.0},
      {"2 in", UnitInchesFractional, 508.0},
      {"3 deg", UnitMillimeters, 0.0},  // a suffix can make the unit an angle
      {"3 mm   ", UnitInchesDecimal, 30.0},  // trailing blanks are ignored
      {"3 parsecs", UnitMillimeters, 30.0},  // an unknown suffix leaves the unit alone
      {"mm", UnitInchesDecimal, 0.0},
      {"", UnitMillimeters, 0.0},
      {"6\"", UnitFeetDecimalInches, 1524.0},
      {"4", UnitFeetDecimalInches, 12200.0},
      {"-3' 6\"", UnitFeetDecimalInches, -10674.0},
      {"3' -6\"", UnitFeetDecimalInches, -10674.0},
      {"-0' 6\"", UnitFeetDecimalInches, -1524.0},
      {"2' 6 1/2\"", UnitFeetFractionalInches, 6100.0 + 6.5 * 254.0},
      {"2' 3/4\"", UnitFeetFractionalInches, 6100.0 + 0.75 * 254.0},
      {"-3/4", UnitInchesFractional, -190.5},
      {"1 3/0", UnitInchesFractional, 254.0},  // a zero denominator leaves the whole part
      {"1.5", UnitInchesFractional, 381.0},    // a decimal point is read, not skipped
      {"1e2", UnitMillimeters, 1000.0},
  };
  for (const auto& c : cases) {
    CString text(c.text);
    EXPECT_DOUBLE_EQ(ParseMeasure(text, c.unit), c.expected) << "'" << c.text << "' in unit " << c.unit;
  }
}

TEST(ParseMeasure, FirstCommaBecomesAPointInTheCallersText) {
  CString text("1,5,2 cm");
  EXPECT_DOUBLE_EQ(ParseMeasure(text, UnitMillimeters), 150.0);
  EXPECT_EQ(text, "1.5,2 cm");
}

TEST(ParseMeasure, OverlongNumbersAreCutNotOverrun) {
  CString text(CString('9', 400) + "' " + CString('9', 400) + "\"");
  // Twenty nines of each are read, 1e20 as a double.
  EXPECT_DOUBLE_EQ(ParseMeasure(text, UnitFeetDecimalInches), 1e20 * 3050.0 + 1e20 * 254.0);

  CString fraction(CString('1', 300) + "/" + CString('4', 300));
  EXPECT_NEAR(ParseMeasure(fraction, UnitInchesFractional), 254.0 * 0.25, 1e-9);
}

TEST(ParseNumberWithUnit, SuffixOrDefaultUnitGivesTheFactor) {
  const struct {
    const char* text;
    int defaultUnit;
    double expected;
  } cases[] = {
      {"12mm", -1, 120.0},
      {"12 mm", -1, 120.0},
      {"2,5cm", -1, 250.0},
      {"12", -1, 12.0},
      {"12", UnitInchesDecimal, 3048.0},
      {"1ft.", UnitMillimeters, 3050.0},
      {"90deg", -1, 90.0 * 0.01745329251994},
      {"-3in", -1, -762.0},
  };
  for (const auto& c : cases) {
    double value = -1.0;
    EXPECT_EQ(ParseNumberWithUnit(c.text, c.defaultUnit, value), 1) << c.text;
    EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
  }
}

TEST(ParseNumberWithUnit, UnknownWordAfterTheNumberFailsAndLeavesValue) {
  for (const char* text : {"12 parsecs", "12m m", "abc", "12 mm x"}) {
    double value = 42.0;
    EXPECT_EQ(ParseNumberWithUnit(text, UnitMillimeters, value), 0) << text;
    EXPECT_EQ(value, 42.0) << text;
  }
}

TEST(ToSixtyFourths, RoundsOnTheFirstDecimalAndReduces) {
  const struct {
    double fraction;
    int numerator;
    int denominator;
  } cases[] = {
      {0.5, 1, 2},  {0.0, 0, 64},     {0.999, 1, 1},  {0.1811, 3, 16},
      {0.0078125, 1, 64},  // exactly half a 64th rounds up
      {0.0077, 0, 64},     {0.75, 3, 4},  {0.2, 13, 64},
  };
  for (const auto& c : cases) {
    int n = -1;
    int d = -1;
    ToSixtyFourths(c.fraction, n, d);
    EXPECT_EQ(n, c.numerator) << c.fraction;
    EXPECT_EQ(d, c.denominator) << c.fraction;
  }
}

TEST(ReadFeetInchesToken, StopsAtTheMarkAndKeepsSignsDigitsAndOnePoint) {
  const struct {
    const char* text;
    int result;
    const char* buffer;
    const char* rest;
  } cases[] = {
      {"3' 6\"", 1, "3", " 6\""},
      {" 6.5.2\" x", 2, "6.52", " x"},
      {"-1 ft", 0, "-1", ""},
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    const char* cursor = c.text;
    CString buffer("old");
    EXPECT_EQ(ReadFeetInchesToken(cursor, buffer), c.result) << c.text;
    EXPECT_EQ(buffer, c.buffer) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}
