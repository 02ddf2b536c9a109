// The importers' primitive list: what each builder stores and what the list
// owns.
#include "objects/picture/import/CVectorImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// The block comes from malloc with one byte beyond strlen for the terminator, so an empty string
// still gets a block of one byte. The returned HeapBlock owns it, and a test hands it on by
// assigning it to a primitive.
HeapBlock<char> HeapText(const char* text) {
  HeapBlock<char> block(static_cast<char*>(std::malloc(std::strlen(text) + 1)));
  std::strcpy(block.get(), text);
  return block;
}

// Exact comparison is enough here because the coordinates, offsets and scales in these tests are
// small whole numbers, which doubles hold without rounding.
bool Same(const CDoublePoint& a, const CDoublePoint& b) { return a.x == b.x && a.y == b.y; }

TEST(VectorImporter, BuildersMapEveryPointThroughOffsetAndScale) {
  CVectorImporter importer(2.0);
  importer.m_Offset = CDoublePoint(-10, -20);
  // The offset is added first and the sum is then scaled: b gives (30 - 10) * 2 = 40 and (40 - 20)
  // * 2 = 40, while a lands on the origin. Scaling first would leave a at (10, 20), so the order
  // of the two steps shows in the result.
  const CDoublePoint a(10, 20), b(30, 40);
  const CDoublePoint ta(0, 0), tb(40, 40);

  CLinePrimitive line;
  line.m_P1 = a;
  line.m_P2 = b;
  // The builder answers the index of the new entry, so the four additions count 0, 1, 2, 3 and the
  // casts below can rely on these positions.
  EXPECT_EQ(importer.AddLine(line), 0);
  CArcPrimitive arc;
  arc.m_P1 = a;
  arc.m_P2 = b;
  arc.m_StartAngle = 0.5;
  arc.m_EndAngle = 3.0;
  EXPECT_EQ(importer.AddArc(arc), 1);
  CBezierPrimitive bezier;
  bezier.m_P0 = a;
  bezier.m_P1 = b;
  bezier.m_P2 = a;
  bezier.m_P3 = b;
  EXPECT_EQ(importer.AddBezier(bezier), 2);
  CBitmapPrimitive bitmap;
  bitmap.m_P1 = a;
  bitmap.m_P2 = b;
  bitmap.m_Width = 3;
  bitmap.m_Height = 4;
  bitmap.m_RowBytes = 4;
  bitmap.m_BitsPerPixel = 8;
  EXPECT_EQ(importer.AddBitmap(bitmap), 3);

  const auto& list = importer.GetPrimitives();
  // The fatal check comes first because the lines below index the list and cast entries without
  // testing them for null or for their type.
  ASSERT_EQ(list.size(), 4u);
  const auto& storedLine = static_cast<const CLinePrimitive&>(*list[0]);
  EXPECT_EQ(storedLine.m_Kind, kLinePrimitive);
  EXPECT_TRUE(Same(storedLine.m_P1, ta) && Same(storedLine.m_P2, tb));
  const auto& storedArc = static_cast<const CArcPrimitive&>(*list[1]);
  EXPECT_TRUE(Same(storedArc.m_P1, ta) && Same(storedArc.m_P2, tb));
  EXPECT_EQ(storedArc.m_StartAngle, 0.5);
  EXPECT_EQ(storedArc.m_EndAngle, 3.0);
  const auto& storedBezier = static_cast<const CBezierPrimitive&>(*list[2]);
  EXPECT_TRUE(Same(storedBezier.m_P0, ta) && Same(storedBezier.m_P1, tb) && Same(storedBezier.m_P2, ta) &&
              Same(storedBezier.m_P3, tb));
  const auto& storedBitmap = static_cast<const CBitmapPrimitive&>(*list[3]);
  EXPECT_TRUE(Same(storedBitmap.m_P1, ta) && Same(storedBitmap.m_P2, tb));
  EXPECT_EQ(storedBitmap.m_Width, 3);
  EXPECT_EQ(storedBitmap.m_Height, 4);
  EXPECT_EQ(storedBitmap.m_RowBytes, 4);
  EXPECT_EQ(storedBitmap.m_BitsPerPixel, 8);
}

TEST(VectorImporter, AnglesSizesAndAttributesAreCopiedUnscaled) {
  CVectorImporter importer(3.0);
  // With scale 3 the centre (1, 2) becomes ((1 + 1) * 3, (2 + 1) * 3) = (6, 9) and the anchor (4,
  // 5) becomes (15, 18). The offset is not zero, so a value that wrongly went through the mapping
  // would differ from its input.
  importer.m_Offset = CDoublePoint(1, 1);

  CEndFigurePrimitive end;
  end.m_RotationAngle = 0.25;
  end.m_RotationCenter = CDoublePoint(1, 2);
  end.m_Closed = 0;
  importer.EndFigure(end);

  CTextPrimitive text;
  text.m_Anchor = CDoublePoint(4, 5);
  text.m_Angle = 30;
  text.m_Size = 14;
  text.m_WantedHeight = 6.5;
  text.m_Style = kTextBold | kTextStrikeOut;
  text.m_Color = RGB(1, 2, 3);
  text.m_Alignment = 7;
  std::memset(text.m_FaceName, 'A', sizeof text.m_FaceName);  // no terminator
  importer.AddText(text);

  CAttributePrimitive attributes;
  // The negative values have to survive as they are, and the numbers differ from one another so
  // that two swapped fields would be noticed.
  attributes.m_FillPattern = -3;
  attributes.m_LineWeight = -1;
  attributes.m_LinePattern = 5;
  attributes.m_LineColor = RGB(9, 8, 7);
  importer.SetAttributes(attributes);

  const auto& list = importer.GetPrimitives();
  ASSERT_EQ(list.size(), 3u);
  const auto& storedEnd = static_cast<const CEndFigurePrimitive&>(*list[0]);
  EXPECT_EQ(storedEnd.m_RotationAngle, 0.25);
  EXPECT_TRUE(Same(storedEnd.m_RotationCenter, CDoublePoint(6, 9)));
  EXPECT_EQ(storedEnd.m_Closed, 0);
  const auto& storedText = static_cast<const CTextPrimitive&>(*list[1]);
  EXPECT_TRUE(Same(storedText.m_Anchor, CDoublePoint(15, 18)));
  EXPECT_EQ(storedText.m_Angle, 30);
  EXPECT_EQ(storedText.m_Size, 14);
  EXPECT_EQ(storedText.m_WantedHeight, 6.5);
  EXPECT_EQ(storedText.m_Style, kTextBold | kTextStrikeOut);
  EXPECT_EQ(storedText.m_Color, RGB(1, 2, 3));
  EXPECT_EQ(storedText.m_Alignment, 7);
  EXPECT_EQ(std::strlen(storedText.m_FaceName), 255u) << "a face name always ends inside its field";
  const auto& storedAttributes = static_cast<const CAttributePrimitive&>(*list[2]);
  EXPECT_EQ(storedAttributes.m_FillPattern, -3);
  EXPECT_EQ(storedAttributes.m_LineWeight, -1);
  EXPECT_EQ(storedAttributes.m_LinePattern, 5);
  EXPECT_EQ(storedAttributes.m_LineColor, RGB(9, 8, 7));
}

// The buffers move from the reader's template into the list, which frees
// whatever no object took (LeakSanitizer checks the rest).
TEST(VectorImporter, BuffersMoveIntoTheListAndAreFreedWithIt) {
  CVectorImporter importer(1.0);
  CTextPrimitive text;
  text.m_Text = HeapText("first");
  importer.AddText(text);
  EXPECT_EQ(text.m_Text, nullptr) << "the template gives up its text";
  // The same template is filled again after giving up its first text. The earlier entry keeps its
  // own block, which is why entry 1 can hold "second" without disturbing entry 0.
  text.m_Text = HeapText("second");
  importer.AddText(text);

  CBitmapPrimitive bitmap;
  // The pixel bytes are left unset because the test looks at ownership and byte counts, never at
  // the contents.
  bitmap.m_Pixels.reset(static_cast<std::uint8_t*>(std::malloc(16)));
  bitmap.m_PixelBytes = 16;
  bitmap.m_ColorTable.reset(static_cast<std::uint8_t*>(std::malloc(24)));
  bitmap.m_ColorTableBytes = 24;
  importer.AddBitmap(bitmap);
  EXPECT_EQ(bitmap.m_Pixels, nullptr);
  EXPECT_EQ(bitmap.m_ColorTable, nullptr);

  const auto& list = importer.GetPrimitives();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(static_cast<const CTextPrimitive&>(*list[1]).m_Text.get(), "second");
  EXPECT_EQ(static_cast<const CBitmapPrimitive&>(*list[2]).m_PixelBytes, 16u);

  // Release gives up the text but leaves the entry in the list, so list[0] can still be read on
  // the next line.
  list[0]->Release();
  EXPECT_EQ(static_cast<const CTextPrimitive&>(*list[0]).m_Text, nullptr);
  list[0]->Release();  // released again by the destructor: harmless
}

}  // namespace
