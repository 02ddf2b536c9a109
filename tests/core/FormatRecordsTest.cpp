// Character and paragraph runs, whole-record copies and the rich-edit
// mappings of alignment and style.
#include <gtest/gtest.h>

#include "tests/support/MapObjectKinds.h"
#include "core/CCharRun.h"
#include "core/CParaRun.h"
#include "core/FormatRecords.h"

using namespace mapobject_kinds;

namespace {

TEST(CharRun, SameFormatNeedsTheSameEndPosition) {
  CCharRun a;
  a.m_EndPosition = 4;
  a.Font.SetValue(2);
  a.Size.SetValue(12);
  a.Style.SetValue(TextStyleBold | TextStyleItalic);
  a.Color.SetValue(7);
  // The copy constructor takes the end position along with the cells, otherwise the first
  // comparison would already fail.
  CCharRun b(a);
  EXPECT_TRUE(a.IsSameFormat(b));
  b.m_EndPosition = 9;
  EXPECT_FALSE(a.IsSameFormat(b));
  // The position is put back so that the colour is the only difference left for the next check.
  b.m_EndPosition = 4;
  b.Color.SetValue(8);
  EXPECT_FALSE(a.IsSameFormat(b));
}

TEST(CharRun, CopyTakesFormulaTextAndFlags) {
  CCharRun source;
  // Formula text, kind, state bits and value are set separately, since each must survive the
  // assignment by itself; copying the value alone would lose the formula.
  source.Size.SetFormula("=Width*2");
  source.Size.SetKind(CellFormula);
  source.Size.SetStateBits(CellUserFormula);
  source.Size.SetValue(14);
  CCharRun copy;
  copy = source;
  EXPECT_STREQ(copy.Size.GetFormula(), "=Width*2");
  EXPECT_TRUE(copy.Size.HasKind(CellFormula));
  EXPECT_TRUE(copy.Size.HasState(CellUserFormula));
  EXPECT_EQ(copy.Size.GetValue(), 14);
}

TEST(CharRun, MaskSelectsOnePropertyInOrder) {
  // Four different values, so the number returned tells which property the mask picked.
  CCharRun run;
  run.Style.SetValue(5);
  run.Size.SetValue(11);
  run.Color.SetValue(3);
  run.Font.SetValue(6);
  // Masks with several bits show the precedence: 0x80000003 holds a style bit and the size bit and
  // gives the style, and 0xC0000000 holds size and colour and gives the size. The mask is then
  // narrowed to the bits of the chosen property, so either font bit alone comes back as
  // 0x28000000. A mask that matches no property gives 0 and stays unchanged.
  const struct {
    unsigned mask;
    int value;
    unsigned narrowed;
  } cases[] = {
      {0x80000003u, 5, 15u},         {0x1000000u, 5, 0x1000000u},   {0xC0000000u, 11, 0x80000000u},
      {0x40000000u, 3, 0x40000000u}, {0x20000000u, 6, 0x28000000u}, {0x08000000u, 6, 0x28000000u},
      {0x00000100u, 0, 0x00000100u},
  };
  for (const auto& c : cases) {
    // GetMaskedProperty writes the narrowed mask back through its argument, so it gets a copy and
    // the table stays constant.
    unsigned mask = c.mask;
    EXPECT_EQ(run.GetMaskedProperty(mask), c.value) << std::hex << c.mask;
    EXPECT_EQ(mask, c.narrowed) << std::hex << c.mask;
  }
}

TEST(ParaRun, AlignOffsetIsNeverNegative) {
  // Centre takes half the free space, (100 - 60) / 2 = 20, and right takes all of it, 40. With 120
  // used the space would be negative and the offset is held at 0. An unknown alignment such as 7
  // behaves like left.
  const struct {
    BYTE align;
    double available;
    double used;
    double offset;
  } cases[] = {
      {TextAlignCenter, 100, 60, 20}, {TextAlignCenter, 100, 120, 0}, {TextAlignRight, 100, 60, 40},
      {TextAlignRight, 100, 120, 0},  {TextAlignLeft, 100, 60, 0},    {7, 100, 60, 0},
  };
  for (const auto& c : cases) {
    CParaRun run;
    run.HAlign.SetValue(c.align);
    EXPECT_EQ(run.GetAlignOffset(c.available, c.used), c.offset) << int(c.align);
  }
}

TEST(ParaRun, SameFormatComparesEveryValueAndCopyTakesThemAll) {
  CParaRun a;
  a.m_EndPosition = 3;
  a.LeftInd.SetDouble(1.5);
  a.HeightValue2.SetDouble(2.0);
  a.HeightValue3.SetValue(4);
  a.HAlign.SetValue(TextAlignRight);
  CParaRun b;
  b = a;
  EXPECT_TRUE(a.IsSameFormat(b));
  EXPECT_EQ(b.HeightValue3.GetValue(), 4);
  b.HeightValue3.SetValue(5);
  EXPECT_FALSE(a.IsSameFormat(b));
  // Assigning again undoes the change to HeightValue3, so HeightValue1 alone must make the next
  // comparison fail.
  b = a;
  b.HeightValue1.SetDouble(0.5);
  EXPECT_FALSE(a.IsSameFormat(b));
}

TEST(FormatRecords, CopiesCarryEveryFieldOfTheRecord) {
  // Within each group of fields the values differ, so a copy that mixed up two of them would show.
  TestShape source;
  source.FillForegnd.SetFormula("=3");
  source.FillForegnd.SetValue(3);
  source.m_FillPatColor = 4;
  source.m_ShadowColor = 5;
  source.m_ShadowPatColor = 6;
  source.m_FillPattern = 11;
  source.m_ShadowPattern = 2;
  source.m_LineWeight = 7;
  source.m_LineEndSize = 4;
  source.m_LineColor = 9;
  source.m_Cells.Width.SetDouble(300);
  source.m_Cells.LocPinX.SetFormula("Width*0.5");
  TestShape target;
  // All three copies go into the same target, and the checks run after the last one, so none may
  // disturb what another has written.
  CopyFillFormat(target, source);
  CopyLineFormat(target, source);
  CopyTransformCells(target, source);
  EXPECT_STREQ(target.FillForegnd.GetFormula(), "=3");
  EXPECT_EQ(target.FillForegnd.GetValue(), 3);
  EXPECT_EQ(target.m_FillPatColor, 4);
  EXPECT_EQ(target.m_ShadowColor, 5);
  EXPECT_EQ(target.m_ShadowPatColor, 6);
  EXPECT_EQ(target.m_FillPattern, 11);
  EXPECT_EQ(target.m_ShadowPattern, 2);
  EXPECT_EQ(target.m_LineWeight, 7);
  EXPECT_EQ(target.m_LineEndSize, 4);
  EXPECT_EQ(target.m_LineColor, 9);
  EXPECT_EQ(target.m_Cells.Width.GetValue(), 300);
  EXPECT_STREQ(target.m_Cells.LocPinX.GetFormula(), "Width*0.5");

  CTextBlockCells block;
  block.TopMargin.SetDouble(12);
  block.TextBkgnd.SetValue(16);
  CTextBlockCells copy;
  CopyTextBlockCells(copy, block);
  EXPECT_EQ(copy.TopMargin.GetValue(), 12);
  EXPECT_EQ(copy.TextBkgnd.GetValue(), 16);
  // Neither block sets VAlign, so 1 is the value the cell starts with, and the copy must leave it
  // at that.
  EXPECT_EQ(copy.VAlign.GetValue(), 1);
}

TEST(RichEditMapping, AlignmentAndStyleConvertBothWays) {
  // Pairs of input and expected result. Only the low byte is converted and the upper bits are
  // kept: 0x103 has 3 in its low byte, which becomes 1, giving 0x101. Unknown values such as 9
  // become 0.
  const int richToText[][2] = {{1, 0}, {2, 2}, {3, 1}, {0, 0}, {9, 0}, {0x103, 0x101}};
  for (const auto& c : richToText) EXPECT_EQ(RichEditAlignToTextAlign(c[0]), c[1]) << c[0];
  // In this direction the upper bits are dropped, so 0x201 gives the same 3 as plain 1, and an
  // unknown value such as 5 falls back to 1.
  const int textToRich[][2] = {{1, 3}, {2, 2}, {0, 1}, {5, 1}, {0x201, 3}};
  for (const auto& c : textToRich) EXPECT_EQ(TextAlignToRichEditAlign(c[0]), c[1]) << c[0];

  EXPECT_EQ(TextStyleToCharEffects(0xFF), 0xFu);
  EXPECT_EQ(TextStyleToCharEffects(TextStyleUnderline), 4u);
  // A style bit comes out only if it is set in both arguments and lies in the low four bits: 0x0F
  // and 0x05 share 5, while 0xF0 and 0xFF share only higher bits, which gives 0.
  EXPECT_EQ(CharEffectsToTextStyle(0x0F, 0x05), 5);
  EXPECT_EQ(CharEffectsToTextStyle(0xF0, 0xFF), 0);
  EXPECT_EQ(CharEffectsToTextStyle(0x02, 0x0F), TextStyleItalic);
}

}  // namespace
