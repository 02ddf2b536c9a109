// Placing a text box: the mappings between text-box and page coordinates
// under every turn and flip, the default transform, the page rectangle and
// bounds, turning about the pin, and copies bound to their own owner.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/GeometryHelpers.h"
#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

constexpr double Pi = std::numbers::pi;

void Place(CTextBlock& text, double originX, double originY, double angle, double pinX, double pinY) {
  text.TextOriginX.ClearFormula();
  text.TextOriginY.ClearFormula();
  text.TextPinX.ClearFormula();
  text.TextPinY.ClearFormula();
  text.TextOriginX.SetDouble(originX);
  text.TextOriginY.SetDouble(originY);
  text.TextAngle.SetDouble(angle);
  text.TextPinX.SetDouble(pinX);
  text.TextPinY.SetDouble(pinY);
  text.RefreshDerived();
}

TEST(TextBlockTransform, PageToTextUndoesTextToPageUnderTurnsAndFlips) {
  TextPage page;
  CTextBlock& text = page.text();
  const CDoublePoint points[] = {{0, 0}, {100, 40}, {-7.5, 13.25}};
  for (double angle : {0.0, 0.3, Pi / 2, -2.0, GeomPi, GeomPi / 2}) {
    for (int signX : {1, -1}) {
      for (int signY : {1, -1}) {
        for (double parentAngle : {0.0, 1.1}) {
          Place(text, 30, -12, angle, 20, 8);
          text.m_Placement = CPointTransform(250, -40, parentAngle, signX, signY);
          for (CDoublePoint p : points) {
            CDoublePoint page;
            CDoublePoint back;
            text.PageToText(&back, *text.TextToPage(&page, p));
            EXPECT_NEAR(p.x, back.x, 1e-9) << angle << " " << signX << signY << " " << parentAngle;
            EXPECT_NEAR(p.y, back.y, 1e-9) << angle << " " << signX << signY << " " << parentAngle;
          }
        }
      }
    }
  }
}

// A branch on the left turns its text upright by the formulas' pi, a
// little short of the exact half turn its frame makes: the text lands
// where the same text on the right does, turned by neither, so that a
// topic's box is the same on both sides.
TEST(TextBlockTransform, TheFormulasHalfTurnInAHalfTurnedFrameLeavesTheTextUpright) {
  TextPage page;
  CTextBlock& text = page.text();
  const CDoublePoint corners[] = {{-20, -8}, {80, 36.4375}};
  struct Case {
    double textAngle;
    double frameAngle;
  };
  for (const Case c : {Case{GeomPi, Pi}, Case{-GeomPi, Pi}, Case{GeomPi / 2, -Pi / 2}}) {
    SCOPED_TRACE(c.textAngle);
    Place(text, 30, -12, c.textAngle, 20, 8);
    text.m_Placement = CPointTransform(1250.5, -26255.9375, c.frameAngle, 1, 1);
    for (const CDoublePoint p : corners) {
      CDoublePoint turned;
      text.TextToPage(&turned, p);
      // Turned by the sum of both angles, a whole turn: the text's own
      // place moves with the frame, the point keeps its offset from it.
      CDoublePoint origin(30, -12);
      RotatePoint(origin, c.frameAngle);
      EXPECT_NEAR(turned.x, 1250.5 + origin.x + p.x - 20, 1e-12);
      EXPECT_NEAR(turned.y, -26255.9375 + origin.y + p.y - 8, 1e-12);
    }
  }
}

TEST(TextBlockTransform, ResetTransformFollowsTheShape) {
  TextPage page;
  CTextBlock& text = page.text();
  text.TextOriginX.ClearFormula();
  text.TextWidth.ClearFormula();
  text.ResetTransform();
  text.EvaluateTransform();
  EXPECT_EQ(100.0, text.GetTextWidth());
  EXPECT_EQ(40.0, text.GetTextHeight());
  EXPECT_EQ(50.0, text.GetTextPinX());
  EXPECT_EQ(20.0, text.GetTextPinY());
  CDoublePoint pin;
  text.TextToShape(&pin, CDoublePoint(text.GetTextPinX(), text.GetTextPinY()));
  EXPECT_EQ(CDoublePoint(50, 20), pin);
  EXPECT_EQ(1, text.HasDefaultTransform());
  EXPECT_EQ(100.0, text.m_Handles.GetAt(4).X);

  // Exact comparison: the smallest turn is not the default.
  text.TextAngle.SetDouble(1e-12);
  EXPECT_EQ(0, text.HasDefaultTransform());
  EXPECT_EQ(0, text.IsBareTextShape());

  // A text box that follows the shape follows a new width.
  page.owner->m_Cells.Width.SetDouble(60);
  text.RefreshHorizontal();
  EXPECT_EQ(60.0, text.GetTextWidth());
  EXPECT_EQ(30.0, text.GetTextPinX());
}

TEST(TextBlockTransform, PageRectAndBoundsOfTheBox) {
  TextPage page;
  CTextBlock& text = page.text();
  text.TextWidth.ClearFormula();
  text.TextHeight.ClearFormula();
  text.TextWidth.SetDouble(100);
  text.TextHeight.SetDouble(40);
  Place(text, 50, 20, 0, 50, 20);
  text.m_Placement = CPointTransform(10, 10, 0, 1, 1);
  RECT rect;
  text.GetPageRect(&rect);
  EXPECT_EQ(9, rect.left);
  EXPECT_EQ(9, rect.top);
  EXPECT_EQ(111, rect.right);
  EXPECT_EQ(51, rect.bottom);

  // An empty text adds nothing, whatever the start flag says.
  CDoublePoint minimum(1, 2);
  CDoublePoint maximum(3, 4);
  text.AddToBounds(&minimum, &maximum, 1);
  EXPECT_EQ(CDoublePoint(1, 2), minimum);
  EXPECT_EQ(CDoublePoint(3, 4), maximum);

  // The laid-out text, mirrored in a box flipped along x.
  text.SetText("abc", nullptr, nullptr);
  text.m_TextMin = CDoublePoint(10, 5);
  text.m_TextMax = CDoublePoint(30, 15);
  text.m_Placement = CPointTransform(10, 10, 0, -1, 1);
  text.AddToBounds(&minimum, &maximum, 1);
  EXPECT_EQ(CDoublePoint(-80, 15), minimum);
  EXPECT_EQ(CDoublePoint(-60, 25), maximum);
}

TEST(TextBlockTransform, RotateByTurnsAboutThePinAndTheMirrorTurnsItBack) {
  TextPage page;
  CTextBlock& text = page.text();
  Place(text, 30, 10, 0, 10, 5);
  text.m_Placement = CPointTransform(0, 0, 0, -1, 1);
  CDoublePoint pinBefore;
  text.TextToShape(&pinBefore, CDoublePoint(10, 5));
  text.RotateBy(Pi / 2, CDoublePoint());
  EXPECT_NEAR(-Pi / 2, text.TextAngle.GetValue(), 1e-12);
  CDoublePoint pinAfter;
  text.TextToShape(&pinAfter, CDoublePoint(10, 5));
  EXPECT_NEAR(pinBefore.x, pinAfter.x, 1e-9);
  EXPECT_NEAR(pinBefore.y, pinAfter.y, 1e-9);
  // -pi comes out as pi.
  text.RotateBy(Pi / 2, CDoublePoint());
  EXPECT_NEAR(Pi, text.TextAngle.GetValue(), 1e-9);
}

TEST(TextBlockTransform, CopiedProportionalCellsFollowTheirNewOwner) {
  TextPage source;
  source.text().EvaluateTransform();
  source.text().SetText("abc", nullptr, nullptr);
  source.text().TextBkgnd.SetValue(3);

  mapobject_kinds::KindsPage other;
  auto* owner = other.root.Add<TextOwner>(1);
  owner->m_Cells.Width.SetDouble(0);
  owner->m_Cells.Height.SetDouble(40);
  CTextBlock& copy = owner->MakeText(0);
  copy.CopyTransformFrom(source.text());
  EXPECT_EQ("abc", std::string(copy.GetText()));
  EXPECT_EQ(1, copy.GetCharRunCount());
  EXPECT_EQ(1, copy.GetParaRunCount());
  EXPECT_EQ(3, copy.TextBkgnd.GetValue());
  ASSERT_TRUE(copy.TextOriginX.HasKind(CellScaledReference));
  // The factor is 0.5 on a base of 0, and the base is the new owner's Width.
  owner->m_Cells.Width.SetDouble(30);
  copy.EvaluateTransform();
  EXPECT_EQ(15.0, copy.TextOriginX.GetValue());
  EXPECT_EQ(15.0, copy.GetTextWidth());  // 0.5 on a base of 0, whatever the cell
  EXPECT_EQ(7.5, copy.GetTextPinX());
  source.owner->m_Cells.Width.SetDouble(500);
  copy.EvaluateTransform();
  EXPECT_EQ(15.0, copy.TextOriginX.GetValue());

  // A copy without paragraphs keeps its own background and paragraph runs.
  copy.TextBkgnd.SetValue(7);
  copy.GetParagraphRun(0)->LeftInd.SetDouble(9);
  copy.CopyFrom(source.text(), 0);
  EXPECT_EQ(7, copy.TextBkgnd.GetValue());
  EXPECT_EQ(9.0, copy.GetParagraphRun(0)->LeftInd.GetValue());
}

TEST(TextBlockTransform, SetBoxRecordsAndMoveAndRotateAnnounceWithoutAPage) {
  TextPage page;
  CTextBlock& text = page.text();
  page.undo().BeginStep();
  text.SetBox(20, 30, 80, 50, CDoublePoint(-40, -25));
  EXPECT_EQ(80.0, text.GetTextWidth());
  EXPECT_EQ(20.0, text.TextOriginX.GetValue());
  EXPECT_EQ(CDoublePoint(-40, -25), text.m_Offset);
  EXPECT_NE(0u, text.m_Pending & TextPending::Reanchor);
  page.undo().DiscardStep();

  // On the clipboard: no page context, nothing to announce or record.
  CTextBlock loose;
  loose.Move(CDoublePoint(5, 5));
  loose.Rotate(1.0, CDoublePoint());
  loose.SetBox(1, 2, 3, 4, CDoublePoint());
  EXPECT_EQ(3.0, loose.GetTextWidth());
  EXPECT_EQ(1.0, loose.TextAngle.GetValue());
}

}  // namespace

namespace {

// A bare text shape (no line, no fill, the default transform) is anchored
// at the shape's pin; any other text box at its own pin.
TEST(TextBlockTransform, TheAnchorIsTheShapesPinOnlyForABareTextShape) {
  TextPage page;
  CTextBlock& text = page.text();
  text.EvaluateTransform();
  page.owner->m_Cells.LocPinX.SetDouble(30);
  page.owner->m_Cells.LocPinY.SetDouble(5);
  page.owner->m_Cells.OriginX.SetDouble(200);
  page.owner->m_Cells.OriginY.SetDouble(100);
  text.m_Placement = CPointTransform(170, 95, 0, 1, 1);

  CDoublePoint anchor;
  text.GetAnchorPoint(&anchor);
  EXPECT_EQ(CDoublePoint(220, 115), anchor);  // the text pin (50, 20) on the page

  page.owner->m_LinePattern = 0;
  page.owner->m_FillPattern = 0;
  ASSERT_EQ(1, text.IsBareTextShape());
  text.GetAnchorPoint(&anchor);
  CDoublePoint pin;
  page.owner->LocalToWorld(&pin, CDoublePoint(30, 5));
  EXPECT_EQ(pin, anchor);  // the shape's pin, wherever its frame puts it
  EXPECT_NE(CDoublePoint(220, 115), anchor);
}

}  // namespace
