// Tests of the unit table lookups and the screen resolution rule.
#include "core/MeasureUnits.h"

#include <gtest/gtest.h>

TEST(MeasureUnits, FindMeasureUnitGivesUnitPlusOne) {
  const struct {
    const char* word;
    int expected;
    const char* wordAfter;
  } cases[] = {
      {" mm.", 9, "mm"},   // leading blanks skipped, one trailing point removed in place
      {"ft", 2, "ft"},     // first of the three feet units
      {"in", 5, "in"},     // first of the two inch units
      {"yd", 1, "yd"},
      {"rad", 14, "rad"},
      {"mm..", -1, "mm."},  // only one point goes
      {"MM", -1, "MM"},     // case matters
      {"mm ", -1, "mm "},   // trailing blanks are not skipped
      {"", -1, ""},
  };
  for (const auto& c : cases) {
    CString word(c.word);
    EXPECT_EQ(FindMeasureUnit(word), c.expected) << "'" << c.word << "'";
    EXPECT_EQ(word, c.wordAfter) << "'" << c.word << "'";
  }
}

TEST(MeasureUnits, FeetAndInchFormsReduceToTheirDecimalUnit) {
  const int expected[MeasureUnitCount] = {0, 1, 1, 1, 4, 4, 6, 7, 8, 9, 10, 11, 12, 13};
  for (int unit = 0; unit < MeasureUnitCount; ++unit) EXPECT_EQ(BaseMeasureUnit(unit), expected[unit]) << unit;
}

TEST(MeasureUnits, ResolutionIsWholePixelsPerMillimetre) {
  const struct {
    int dpi;
    double expected;
  } cases[] = {{96, 0.4}, {120, 0.5}, {72, 0.3}, {144, 0.6}, {600, 2.4}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ResolutionFromDpi(c.dpi), c.expected) << c.dpi;
}
