// What the view keeps track of while a drag runs: the offsets of dragged
// points, rotation steps by the grabbed radius, and panning the back
// buffer with the Scroll Hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/IAppOptions.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/controls/CScrollBar.h"
#include "tests/view/DragStepSupport.h"

namespace {

using drag_step::DragFixture;

constexpr double kPi = 3.1415926535;
constexpr COLORREF kWorkspace = RGB(10, 120, 30);
constexpr COLORREF kPaper = RGB(250, 240, 200);
constexpr COLORREF kMarker = RGB(255, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

double Radians(double degrees) { return degrees * kPi / 180.0; }

class DragTracking : public DragFixture {
 protected:
  void ExpectMoves(const std::vector<CPointMove>& expected, const std::string& name) {
    ASSERT_EQ(m_view->m_pointMoves.GetSize(), static_cast<int>(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
      const CPointMove& move = m_view->m_pointMoves[static_cast<int>(i)];
      EXPECT_EQ(move.entry, expected[i].entry) << name << " " << i;
      EXPECT_EQ(move.point, expected[i].point) << name << " " << i;
      EXPECT_DOUBLE_EQ(move.x, expected[i].x) << name << " " << i;
      EXPECT_DOUBLE_EQ(move.y, expected[i].y) << name << " " << i;
    }
  }
};

TEST_F(DragTracking, RecordedOffsetsByPointKind) {
  // The entry of the kind asked for is the second one: records carry its
  // index, and the first entry, of another kind, adds nothing.
  CShapeObject* other = AddBox(100, 100, 50, 50);
  CShapeObject* shape = AddBox(500, 400, 200, 100);
  shape_scene::SetPlain(shape->LineEnds().BeginX, 100.0);
  shape_scene::SetPlain(shape->LineEnds().BeginY, 200.0);
  shape_scene::SetPlain(shape->LineEnds().EndX, 300.0);
  shape_scene::SetPlain(shape->LineEnds().EndY, 260.0);
  for (int i = 0; i < 2; ++i) {
    auto* point = new CConnectionPointRow;
    shape_scene::SetPlain(point->X, 10.0 + i);
    shape_scene::SetPlain(point->Y, 20.0 + i);
    shape->AddConnectionPoint(point);
    auto* control = new CControlRow;
    shape_scene::SetPlain(control->X, 30.0 + i);
    shape_scene::SetPlain(control->Y, 40.0 + i);
    shape->AddControlRow(control);
  }
  auto* block = dynamic_cast<CTextBlock*>(shape->GetTextBlock(0));
  ASSERT_NE(block, nullptr);
  block->UpdateHandlePoints();
  ASSERT_GE(block->m_Handles.GetSize(), 3);
  SelectPoints(other, 7, {{0, 0, 0}});
  CSelectionEntry* entry = SelectPoints(shape, 0, {});
  const CDoublePoint start(15, -25);
  m_view->m_ptDragStart = start;

  auto offset = [&](CDoublePoint page, int point) {
    return CPointMove{1, point, page.x - start.x, page.y - start.y};
  };
  auto absolute = [](CDoublePoint page, int point) { return CPointMove{1, point, page.x, page.y}; };
  auto text = [&](double x, double y) {
    CDoublePoint local;
    block->TextToLocal(&local, x, y);
    return local;
  };
  const CShapePoint frame = shape->m_ShapePoints.GetAt(2);
  const CShapePoint handle = block->m_Handles.GetAt(2);
  CDoublePoint begin;
  m_root->LocalToWorld(&begin, CDoublePoint(100, 200));
  CDoublePoint end;
  m_root->LocalToWorld(&end, CDoublePoint(300, 260));
  const CDoublePoint pin = OnPage(shape, shape->GetLocPinX(), shape->GetLocPinY());
  const struct {
    const char* name;
    int kind;
    std::vector<CSelectedPoint> points;
    std::vector<CPointMove> expected;
  } cases[] = {
      {"resize handle 2", 1, {{0, 0, 2}, {0, 0, 5}}, {offset(OnPage(shape, frame.X, frame.Y), 2)}},
      {"rotation handle: the centre itself", 2, {{0, 0, 0}}, {absolute(pin, 0)}},
      {"begin point", 3, {{0, 0, 0}}, {offset(begin, 0)}},
      {"end point", 3, {{0, 0, 1}}, {offset(end, 1)}},
      {"pin", 4, {{0, 0, 0}}, {offset(pin, 0)}},
      {"text-block handle 2, in local coordinates", 5, {{0, 0, 2}}, {offset(text(handle.X, handle.Y), 2)}},
      {"text rotation: the text pin itself", 6, {{0, 0, 0}},
       {absolute(text(block->GetTextPinX(), block->GetTextPinY()), 0)}},
      {"connection points, one record each", 8, {{0, 0, 1}, {0, 0, 0}},
       {offset(OnPage(shape, 11, 21), 1), offset(OnPage(shape, 10, 20), 0)}},
      {"control points", 9, {{0, 0, 1}}, {offset(OnPage(shape, 31, 41), 1)}},
      {"a kind no entry has", 8, {}, {}},
  };
  for (const auto& c : cases) {
    entry->m_nPointKind = c.points.empty() ? 1 : c.kind;
    entry->m_points.RemoveAll();
    for (const CSelectedPoint& point : c.points) entry->m_points.Add(point);
    m_view->m_pointMoves.Add(CPointMove{9, 9, 9, 9});
    m_view->RecordPointOffsets(c.kind);
    ExpectMoves(c.expected, c.name);
  }
}

// A rotation of 41.26 degrees grabbed r pixels from the centre: the
// pointer on the centre's horizontal, the start turned back from it.
TEST_F(DragTracking, RotationStepsByTheGrabbedRadius) {
  const double ppu = m_context->GetPixelsPerUnitX();
  const CDoublePoint centre(300, 200);
  const struct {
    double radius;
    double angle;
    double expected;
  } cases[] = {
      {5, 41.26, 30},   {9.9, 41.26, 30},  {10, 41.26, 45},  {74, 41.26, 45},   {75, 41.26, 40},
      {149, 41.26, 40}, {150, 41.26, 41}, {199, 41.26, 41}, {200, 41.26, 41.3}, {250, 41.26, 41.3},
      {75, -41.26, -40}, {10, -7.4, 0}, {10, 7.6, 15},
  };
  for (const auto& c : cases) {
    double length = c.radius / ppu;
    ASSERT_DOUBLE_EQ(m_context->PageToDeviceLength(&length, 0.0), c.radius);
    const CDoublePoint pointer(centre.x + c.radius / ppu, centre.y);
    const CDoublePoint start(centre.x + 100 * std::cos(Radians(-c.angle)), centre.y + 100 * std::sin(Radians(-c.angle)));
    EXPECT_NEAR(m_view->SnapRotationAngle(centre, pointer, start), Radians(c.expected), 1e-9) << c.radius << " " << c.angle;
  }
}

TEST_F(DragTracking, APointerOnTheCentreCountsAsStraightUp) {
  // atan2 would give 0 here and no turn at all.
  const CDoublePoint centre(300, 200);
  EXPECT_NEAR(m_view->SnapRotationAngle(centre, centre, CDoublePoint(400, 200)), -1.57079632675, 1e-9);
}

TEST_F(DragTracking, RotationOffsetTakesThePresentAngleToItsNearestStep) {
  CShapeObject* shape = AddBox(500, 400, 200, 100);
  shape_scene::SetPlain(shape->m_Cells.Angle, Radians(41.26));
  IFormulaTextBlock* block = shape->GetTextBlock(0);
  ASSERT_NE(block, nullptr);
  shape_scene::SetPlain(*static_cast<CDoubleCell*>(block->GetFormulaCell(TextBlockCell::TextAngle)), Radians(-7.4));
  const double ppu = m_context->GetPixelsPerUnitX();
  const CDoublePoint centre(300, 200);
  const struct {
    int mode;
    double radius;
    double expected;
  } cases[] = {
      {21, 5, 41.26 - 30},
      {20, 75, 41.26 - 40},
      {11, 250, 41.26 - 41.3},
      {13, 10, -7.4},  // a pending text rotation measures the text's angle
  };
  for (const auto& c : cases) {
    m_context->SetDragMode(c.mode);
    const double offset = m_view->GetRotationSnapOffset(shape, centre, CDoublePoint(centre.x + c.radius / ppu, centre.y));
    EXPECT_NEAR(offset, Radians(c.expected), 1e-9) << c.mode;
  }
}

// The app's workspace colour as a setting.
class FixedAppColor : public IAppOptions {
 public:
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "AppColor" ? static_cast<int>(kWorkspace) : fallback;
  }
};

// An 800 x 600 client area; a 1000 x 1000 page (400 x 400 pixels) with
// its page origin at (200, 100); both bars 0..2000 at 500.
class PanTest : public DragFixture {
 protected:
  void SetUp() override {
    DragFixture::SetUp();
    m_previousOptions = GetAppOptions();
    SetAppOptions(&m_options);
    SetClientSize(m_view, 800, 600);
    m_driver.Pump();
    CDrawing* drawing = m_document->GetDrawing();
    drawing->PageWidth = 1000.0;
    drawing->PageHeight = 1000.0;
    m_document->m_BackgroundColor = kPaper;
    m_context->SetPageOrigin(200.0, 100.0);
    for (const int bar : {SB_HORZ, SB_VERT}) {
      ASSERT_NE(m_view->GetFrameScrollBar(bar), nullptr);
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 2000, 800, 500, 0};
      m_view->GetFrameScrollBar(bar)->SetScrollInfo(&info, FALSE);
    }
    SetOrigin(-500, -500);
    m_view->m_dcBack.SelectClipRgn(nullptr);
    m_view->m_dcBack.FillSolidRect(CRect(0, 0, 800, 600), kMarker);
  }
  void TearDown() override {
    DragFixture::TearDown();
    SetAppOptions(m_previousOptions);
  }

  void SetOrigin(double x, double y) {
    m_context->SetWindowOrigin(x, y);
    m_view->m_ptLastOrigin = CDoublePoint(x, y);
  }
  // The pointer moved from previous to present, in device pixels.
  void MovePointer(CPoint previous, CPoint present) {
    m_view->m_devPoints[0] = present;
    m_view->m_devPoints[1] = previous;
  }
  int Position(int bar) { return m_view->GetFrameScrollBar(bar)->GetScrollPos(); }
  COLORREF Px(int x, int y) { return m_view->m_dcBack.GetPixel(x, y); }
  // Every pixel of rect whose colour expected does not give.
  template <class Expected>
  int CountWrong(const CRect& rect, Expected expected) {
    int wrong = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) wrong += Px(x, y) != expected(x, y) ? 1 : 0;
    return wrong;
  }

  FixedAppColor m_options;
  IAppOptions* m_previousOptions = nullptr;
};

TEST_F(PanTest, ADisabledHorizontalBarLeavesOnlyTheVerticalPan) {
  m_view->m_dcBack.FillSolidRect(CRect(0, 300, 800, 301), kBlack);
  m_view->GetFrameScrollBar(SB_HORZ)->EnableWindow(FALSE);
  // The pointer went 30 left and 20 up: the page follows it.
  MovePointer(CPoint(130, 120), CPoint(100, 100));
  m_view->PanStep();
  EXPECT_EQ(Position(SB_HORZ), 500);
  EXPECT_EQ(Position(SB_VERT), 520);
  EXPECT_EQ(m_context->GetWindowOrigin(), CDoublePoint(-500, -520));
  EXPECT_EQ(m_view->m_ptLastOrigin, CDoublePoint(-500, -520));
  // The buffer moved up by 20; the uncovered 20 rows below lie wholly
  // off the page (which now ends at y -20) and take the workspace colour.
  EXPECT_EQ(Px(400, 280), kBlack);
  EXPECT_EQ(Px(400, 300), kMarker);
  EXPECT_EQ(CountWrong(CRect(0, 0, 800, 580), [](int, int y) { return y == 280 ? kBlack : kMarker; }), 0);
  EXPECT_EQ(CountWrong(CRect(0, 580, 800, 600), [](int, int) { return kWorkspace; }), 0);
}

TEST_F(PanTest, APanTheBarsCannotTakePaintsNothing) {
  m_view->m_bGrowScrollRange = 0;
  for (const int bar : {SB_HORZ, SB_VERT}) m_view->GetFrameScrollBar(bar)->SetScrollPos(0, FALSE);
  SetOrigin(0, 0);
  // Towards the bars' beginnings, where they already stand.
  MovePointer(CPoint(100, 100), CPoint(140, 130));
  m_view->PanStep();
  EXPECT_EQ(Position(SB_HORZ), 0);
  EXPECT_EQ(Position(SB_VERT), 0);
  EXPECT_EQ(m_context->GetWindowOrigin(), CDoublePoint(0, 0));
  EXPECT_EQ(CountWrong(CRect(0, 0, 800, 600), [](int, int) { return kMarker; }), 0);
}

TEST_F(PanTest, AStripAcrossThePageCornerShowsPaperWorkspaceAndTheBorder) {
  SetOrigin(0, 0);
  // The page covers (200, 100) - (600, 500); the strip holds its top-left
  // corner.
  const CRect strip(180, 90, 220, 130);
  m_view->PaintUncoveredStrip(strip);
  const auto expected = [](int x, int y) {
    if (x < 200 || y < 100) return kWorkspace;
    if (x == 200 || y == 100) return kBlack;
    return kPaper;
  };
  EXPECT_EQ(CountWrong(strip, expected), 0);
  // Nothing outside the strip.
  EXPECT_EQ(Px(179, 110), kMarker);
  EXPECT_EQ(Px(220, 110), kMarker);
  EXPECT_EQ(Px(200, 130), kMarker);

  // Across the bottom-right corner the closing edges are drawn as a full
  // paint draws them.
  const CRect corner(590, 490, 610, 510);
  m_view->PaintUncoveredStrip(corner);
  const auto closing = [](int x, int y) {
    if ((x == 600 && y < 500) || (y == 500 && x < 600)) return kBlack;
    if (x > 600 || y > 500 || (x == 600 && y == 500)) return kWorkspace;
    return kPaper;
  };
  EXPECT_EQ(CountWrong(corner, closing), 0);

  // A strip ending on the page's top edge leaves the edge's row alone.
  const CRect above(250, 80, 270, 100);
  m_view->PaintUncoveredStrip(above);
  EXPECT_EQ(CountWrong(above, [](int, int) { return kWorkspace; }), 0);
  EXPECT_EQ(Px(260, 100), kMarker);
}

TEST_F(PanTest, AStripOffThePageIsOneWorkspaceFill) {
  SetOrigin(0, 0);
  const CRect strip(620, 30, 700, 90);
  m_view->PaintUncoveredStrip(strip);
  EXPECT_EQ(CountWrong(strip, [](int, int) { return kWorkspace; }), 0);
  EXPECT_EQ(Px(619, 50), kMarker);
  EXPECT_EQ(Px(700, 50), kMarker);
}

}  // namespace
