// The map view's status-bar read-out: the exact texts of panes 1 and 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "core/MeasureUnits.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/view/PointNudgeSupport.h"

namespace {

using point_nudge::PageFixture;
using shape_scene::SetPlain;

constexpr double kPi = 3.1415926535;
// Angle cells hold radians while the cases are written in degrees. kPi is short of pi by about
// 9e-11; even over the million turns used further down that adds up to only about 0.01 degree,
// less than the one decimal shown.
double Radians(double degrees) { return degrees * kPi / 180.0; }

// The degree sign as the ANSI page holds it.
const std::string kDeg = "\xB0";

class StatusReadout : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowStatusBar());
    // A page unit is a tenth of a millimetre, so with this unit a width of 2500 reads 250 and a
    // height of 1200 reads 120.
    m_document->m_Drawing.SetMeasureUnit(UnitMillimeters);
  }
  std::string Pane(int index) { return std::string(static_cast<LPCTSTR>(m_bar->GetPaneText(index))); }
  // Refreshes the panes directly, so that the text belongs to the state just arranged and no idle
  // update has to run first.
  std::string Read() {
    m_view->UpdateStatusBar();
    return Pane(1);
  }
  // A line from (x0, y0) to (x1, y1) in the page's frame.
  CShapeObject* AddLine(double x0, double y0, double x1, double y1) {
    CShapeObject* line = Add(m_root, new CShapeObject, 0, 0, 100, 0);
    // With m_Is2D at 0 the shape counts as a line, and its end cells are then set to the wanted
    // points.
    line->m_Is2D = 0;
    SetPlain(line->LineEnds().BeginX, x0);
    SetPlain(line->LineEnds().BeginY, y0);
    SetPlain(line->LineEnds().EndX, x1);
    SetPlain(line->LineEnds().EndY, y1);
    return line;
  }
};

// One row of the table: arrange brings the view into a state, and pane1 is the exact text
// expected, trailing blanks included.
struct ReadoutCase {
  const char* name;
  std::function<void()> arrange;
  std::string pane1;
};

TEST_F(StatusReadout, DescribesTheDragOrTheFirstSelectedObject) {
  const ReadoutCase cases[] = {
      {"nothing selected", [] {}, "    "},
      {"a 250 x 120 mm rectangle",
       [this] { m_view->AddToSelection(AddBox(1000, 1000, 2500, 1200), 1, 1); },
       "Width: 250,Height: 120,Angle: 0.0" + kDeg + " "},
      {"only the first entry",
       [this] {
         m_view->AddToSelection(AddBox(1000, 1000, 2500, 1200), 1, 1);
         m_view->AddToSelection(AddBox(5000, 1000, 100, 100), 1, 1);
       },
       "Width: 250,Height: 120,Angle: 0.0" + kDeg + " "},
      {"an angle of 45.25 degrees rounds to one decimal",
       [this] {
         // 45.25 lies halfway between 45.2 and 45.3, and the pane is expected to show the upper
         // value.
         CShapeObject* box = AddBox(1000, 1000, 100, 50);
         SetPlain(box->m_Cells.Angle, Radians(45.25));
         m_view->AddToSelection(box, 1, 1);
       },
       "Width: 10,Height: 5,Angle: 45.3" + kDeg + " "},
      {"a box turned 190 degrees reads -170",
       [this] {
         // The shown range runs from just above -180 up to 180, so 190 becomes 190 - 360 = -170.
         CShapeObject* box = AddBox(1000, 1000, 100, 50);
         SetPlain(box->m_Cells.Angle, Radians(190));
         m_view->AddToSelection(box, 1, 1);
       },
       "Width: 10,Height: 5,Angle: -170.0" + kDeg + " "},
      {"-180 degrees reads 180",
       [this] {
         CShapeObject* box = AddBox(1000, 1000, 100, 50);
         // The lower end of the range is excluded: -180 + 360 = 180.
         SetPlain(box->m_Cells.Angle, Radians(-180));
         m_view->AddToSelection(box, 1, 1);
       },
       "Width: 10,Height: 5,Angle: 180.0" + kDeg + " "},
      {"a flipped line at 135 degrees reads -45",
       [this] {
         // From (0, 0) to (-100, 100) the direction is 135 degrees, and the flip takes off half a
         // turn: 135 - 180 = -45. The size shown matches the 100 by 0 that AddLine passes to Add,
         // not the distance of about 141 between the ends.
         CShapeObject* line = AddLine(0, 0, -100, 100);
         line->m_Cells.FlipX.SetValue(1);
         m_view->AddToSelection(line, 1, 1);
       },
       "Width: 10,Height: 0,Angle: -45.0" + kDeg + " "},
      {"a horizontal guide shows only its position",
       [this] {
         auto* guide = Add(m_root, new CGuideObject, 0, 500, 0, 0);
         guide->m_Orientation = 1;
         m_view->AddToSelection(guide, 1, 1);
       },
       " Y: 50 "},
      {"a vertical guide shows only its position",
       [this] { m_view->AddToSelection(Add(m_root, new CGuideObject, 700, 0, 0, 0), 1, 1); },
       " X: 70 "},
      {"an OLE object leaves the pane blank",
       [this] { m_view->AddToSelection(Add(m_root, new COleObject, 0, 0, 100, 100), 1, 1); },
       "    "},
      {"a group",
       [this] { m_view->AddToSelection(Add(m_root, new CGroupObject, 0, 0, 300, 200), 1, 1); },
       "Width: 30,Height: 20,Angle: 0.0" + kDeg + " "},
      {"a rectangle drawn 12.7 to the left reads 12 tenths",
       [this] {
         // The distances lose their fraction before they are converted: 100 - 87.3 = 12.7 becomes
         // 12 and reads 1.2000, while 130.9 - 100 = 30.9 becomes 30 and reads 3. Whole results
         // show no decimals, others show four.
         m_context->SetDragMode(3);
         m_view->m_ptDragStart = CDoublePoint(100, 100);
         m_view->m_ptDragCur = CDoublePoint(87.3, 130.9);
       },
       "Width: 1.2000,Height: 3 "},
      {"the rubber band the same",
       [this] {
         // The start is still the (0, 0) set by the loop, so the width of 0.5 is cut to 0 and the
         // height of 20 reads 2.
         m_context->SetDragMode(31);
         m_view->m_ptDragCur = CDoublePoint(-0.5, 20);
       },
       "Width: 0,Height: 2 "},
      {"a text frame being drawn is no drag read-out",
       [this] {
         // In mode 4 the drag points are ignored and the selected box is described as if no drag
         // ran.
         m_view->AddToSelection(AddBox(1000, 1000, 2500, 1200), 1, 1);
         m_context->SetDragMode(4);
         m_view->m_ptDragCur = CDoublePoint(500, 500);
       },
       "Width: 250,Height: 120,Angle: 0.0" + kDeg + " "},
      {"a selection turned past 180 degrees keeps its value",
       [this] {
         // Mode 21 shows m_dRotation as it stands, without bringing it into range, unlike mode 20
         // in the next case.
         m_context->SetDragMode(21);
         m_view->m_dRotation = Radians(200);
       },
       "Angle: 200.0" + kDeg + " "},
      {"an object turned by its handle is brought into range",
       [this] {
         // Mode 20 reads the angle of m_pHitObject, with nothing selected: 200 - 360 = -160.
         CShapeObject* box = AddBox(1000, 1000, 100, 50);
         SetPlain(box->m_Cells.Angle, Radians(200));
         m_view->m_pHitObject = box;
         m_context->SetDragMode(20);
       },
       "Angle: -160.0" + kDeg + " "},
      {"a resize shows the size reached",
       [this] {
         // The drag frame differs from the box's own 100 by 50, which would read 10 and 5, so the
         // text can only come from the frame.
         CShapeObject* box = AddBox(1000, 1000, 100, 50);
         box->Extras().m_DragFrameWidth = 250;
         box->Extras().m_DragFrameHeight = 75;
         m_view->m_pHitObject = box;
         m_context->SetDragMode(24);
       },
       "Width: 25,Height: 7.5000 "},
  };
  for (const ReadoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so selection, drag mode, drag points and hit object are cleared
    // before each. The objects added by earlier cases stay on the page, which does no harm because
    // the read-out goes by selection and drag state.
    m_view->ClearSelection(-1);
    m_context->SetDragMode(0);
    m_view->m_ptDragStart = CDoublePoint();
    m_view->m_ptDragCur = CDoublePoint();
    m_view->m_pHitObject = nullptr;
    c.arrange();
    EXPECT_EQ(Read(), c.pane1);
  }
  m_context->SetDragMode(0);
}

TEST_F(StatusReadout, TheTextBoxToolDescribesTheTextBlock) {
  CShapeObject* box = AddBox(1000, 1000, 400, 200);
  CTextBlock* block = box->m_TextBlock;
  ASSERT_NE(block, nullptr);
  SetPlain(block->TextWidth, 300);
  SetPlain(block->TextHeight, 150);
  SetPlain(block->TextAngle, Radians(30));
  m_view->AddToSelection(box, 1, 1);
  // The selection stays the same and only the tool changes: the text block's 300 by 150 at 30
  // degrees is shown with it, the box's own 400 by 200 without it.
  m_context->m_Tool = ToolTextBox;
  EXPECT_EQ(Read(), "Width: 30,Height: 15,Angle: 30.0" + kDeg + " ");
  m_context->m_Tool = 0;
  EXPECT_EQ(Read(), "Width: 40,Height: 20,Angle: 0.0" + kDeg + " ");
}

TEST_F(StatusReadout, ThePointerPaneFollowsThePointerWithNothingSelected) {
  m_view->m_ptPointer = CDoublePoint(1234, -56);
  m_view->UpdateStatusBar();
  EXPECT_EQ(Pane(1), "    ");
  EXPECT_EQ(Pane(2), " Mouse: [ 123.4000, -5.6000 ]");
}

// An angle cell can hold any double a formula or a file gave it: the
// read-out ends and shows a value in range, or a non-finite one as it is.
TEST_F(StatusReadout, HugeAndNonFiniteAnglesEnd) {
  CShapeObject* box = AddBox(1000, 1000, 100, 50);
  m_view->AddToSelection(box, 1, 1);
  const std::string prefix = "Width: 10,Height: 5,Angle: ";
  // Near 1e300 neighbouring doubles lie far more than a full turn apart, so taking off one turn at
  // a time would never change the value. No particular angle can be expected either, only one in
  // range.
  SetPlain(box->m_Cells.Angle, 1e300);
  std::string text = Read();
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  const double shown = std::strtod(text.c_str() + prefix.size(), nullptr);
  // The margin of 0.05 allows for rounding to one decimal: an angle just above -180 may be printed
  // as -180.0.
  EXPECT_GT(shown, -180.05);
  EXPECT_LE(shown, 180.05);
  // A million whole turns must drop out and leave the 90 degrees.
  SetPlain(box->m_Cells.Angle, Radians(360.0 * 1e6 + 90.0));
  EXPECT_EQ(Read(), prefix + "90.0" + kDeg + " ");
  for (double odd : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    SetPlain(box->m_Cells.Angle, odd);
    text = Read();
    // Only the text before the angle is compared, which leaves open how a non-finite number is
    // printed.
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  }
}

}  // namespace
