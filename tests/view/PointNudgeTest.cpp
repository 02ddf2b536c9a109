// The arrow-key nudge of selected handles and points: one step per key,
// the first aligned to the pixel grid, and one undo step that puts the
// model back where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "geometry/CGeometrySection.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/view/PointNudgeSupport.h"

namespace {

using point_nudge::PageFixture;
using shape_scene::SetPlain;

constexpr double kPi = 3.1415926535;
constexpr int kLeft = 0;
constexpr int kUp = 1;
constexpr int kRight = 2;
constexpr int kDown = 3;

double Degrees(double radians) { return radians * 180.0 / kPi; }

// Zoom 1, drawing scale 1 and 0.4 pixels per tenth of a millimetre: a
// step of 2.5 page units.
class PointNudge : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    ShowAtZoomOne();
  }

  // What the nudge of each kind may change: every cell of the object, its
  // geometry rows and its text block.
  static std::vector<double> Snapshot(CMapObject* object) {
    std::vector<CCell*> cells;
    object->CollectCells(cells);
    std::vector<double> values;
    for (CCell* cell : cells) values.push_back(cell->GetDouble());
    return values;
  }

  static void ExpectSame(const std::vector<double>& expected, const std::vector<double>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 1e-6) << "value " << i;
  }

  // A point nudge as the key path runs it: the undo step opened at the
  // first key-down, the steps, the records at the key-up.
  void BeginNudge() {
    m_document->BeginUndoStep();
    m_view->m_nNudgeState = 3;
    m_view->m_ptNudgeOffset = CDoublePoint();
    m_view->m_dRotation = 0.0;
  }
  void Step(int direction, bool first) { m_view->NudgeSelectedPoints(direction, first ? 1 : 0); }
  void EndNudge() {
    m_view->RecordPointNudgeUndo();
    m_document->EndUndoStep();
    m_view->m_nNudgeState = 0;
  }

  // A 400 by 200 box with its pin at (1001, 1001), its points of kind
  // selected.
  CMapObject* Box(int kind, std::vector<CSelectedPoint> points) {
    CShapeObject* box = AddBox(1001, 1001, 400, 200);
    SelectPoints(box, kind, std::move(points));
    return box;
  }

  // A line from (x0, y0) to (x1, y1) on the page with its handles shown.
  CShapeObject* AddLine(double x0, double y0, double x1, double y1) {
    CShapeObject* line = Add(m_root, new CShapeObject, (x0 + x1) / 2, (y0 + y1) / 2, std::hypot(x1 - x0, y1 - y0), 0);
    line->m_Is2D = 0;
    SetPlain(line->LineEnds().BeginX, x0);
    SetPlain(line->LineEnds().BeginY, y0);
    SetPlain(line->LineEnds().EndX, x1);
    SetPlain(line->LineEnds().EndY, y1);
    return line;
  }
};

// The first step lands the reference point on the pixel grid (more than
// half a unit on), every repeat moves it one pixel further.
TEST_F(PointNudge, FirstStepAlignsToThePixelGridThenOnePixelPerStep) {
  // Each vertex case on its own box: vertex 0 of the rectangle sits at the
  // box's top-left corner.
  struct Row {
    double x;
    int direction;
    double first;
    double second;
  };
  const Row rows[] = {
      {101.0, kRight, 102.5, 105.0},  {102.3, kRight, 105.0, 107.5}, {102.5, kRight, 105.0, 107.5},
      {101.0, kLeft, 100.0, 97.5},    {100.3, kLeft, 97.5, 95.0},    {-101.0, kLeft, -102.5, -105.0},
      {-102.5, kRight, -100.0, -97.5}, {101.0, kDown, 102.5, 105.0}, {101.0, kUp, 100.0, 97.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.x << " direction " << row.direction);
    m_view->ClearSelection(-1);
    const bool vertical = row.direction == kUp || row.direction == kDown;
    CShapeObject* box = AddBox(vertical ? 500 : row.x + 20, vertical ? row.x + 10 : 500, 40, 20);
    SelectPoints(box, 0, {{0, 0, 0}});
    auto coordinate = [&] {
      const CDoublePoint p = box->GetRowHandlePoint(0, 0, 0);
      return vertical ? p.y : p.x;
    };
    ASSERT_NEAR(coordinate(), row.x, 1e-9);
    BeginNudge();
    Step(row.direction, true);
    EXPECT_NEAR(coordinate(), row.first, 1e-6);
    Step(row.direction, false);
    EXPECT_NEAR(coordinate(), row.second, 1e-6);
    EndNudge();
  }
}

struct KindCase {
  const char* name;
  // Builds the object, selects its points and answers it.
  std::function<CMapObject*()> arrange;
  int direction;
  // What two steps must have done, checked before the undo.
  std::function<void(CMapObject*)> check;
};

TEST_F(PointNudge, EachKindTwoStepsAndUndoPutTheModelBack) {
  const KindCase cases[] = {
      {"vertex",
       [this] {
         return Box(0, {{0, 1, 0}});
       },
       kRight,
       [](CMapObject* o) {
         // Vertex 1 is the top-right corner at x 1201: 1202.5, then 1205.
         EXPECT_NEAR(static_cast<CShapeObject*>(o)->GetRowHandlePoint(0, 1, 0).x, 1205.0, 1e-6);
       }},
      {"resize handle",
       [this] {
         return Box(1, {{0, 0, 5}});
       },
       kRight, [](CMapObject* o) { EXPECT_NEAR(o->m_Cells.Width.GetValue(), 404.0, 1e-6); }},
      {"rotation handle",
       [this] {
         CMapObject* box = Box(2, {{0, 0, 0}});
         SetPlain(box->m_Cells.Angle, 10.4 * kPi / 180.0);
         return box;
       },
       kRight, [](CMapObject* o) { EXPECT_NEAR(Degrees(o->m_Cells.Angle.GetValue()), 12.0, 1e-6); }},
      {"line end",
       [this] {
         CShapeObject* line = AddLine(1001, 1001, 1301, 1001);
         SelectPoints(line, 3, {{0, 0, 1}});
         return line;
       },
       kUp, [](CMapObject* o) { EXPECT_NEAR(o->PeekLineEnds().EndY.GetValue(), 997.5, 1e-6); }},
      {"pin",
       [this] {
         return Box(4, {{0, 0, 0}});
       },
       kLeft, [](CMapObject* o) { EXPECT_NEAR(o->m_Cells.OriginX.GetValue(), 997.5, 1e-6); }},
      {"connection points",
       [this] {
         CMapObject* box = Box(8, {{0, 0, 0}, {0, 0, 1}});
         for (double x : {0.0, 400.0}) {
           auto* row = new CConnectionPointRow;
           SetPlain(row->X, x);
           SetPlain(row->Y, 100.0);
           box->AddConnectionPoint(row);
         }
         return box;
       },
       kDown,
       [](CMapObject* o) {
         // The box's top is at 901: both points from 1001 to 1002.5, then 1005.
         for (int i = 0; i < 2; ++i) {
           CDoublePoint page;
           o->LocalToWorld(&page, CDoublePoint(o->GetConnectionPoint(i)->X.GetValue(),
                                               o->GetConnectionPoint(i)->Y.GetValue()));
           EXPECT_NEAR(page.y, 1005.0, 1e-6) << "point " << i;
         }
       }},
      {"control points",
       [this] {
         CMapObject* box = Box(9, {{0, 0, 0}, {0, 0, 1}});
         for (double x : {100.0, 300.0}) {
           CControlRow* row = CMapObject::CreateControlRow();
           SetPlain(row->X, x);
           SetPlain(row->Y, 50.0);
           box->AddControlRow(row);
         }
         return box;
       },
       kRight,
       [](CMapObject* o) {
         EXPECT_NEAR(o->GetControlRow(0)->X.GetValue(), 104.0, 1e-6);
         EXPECT_NEAR(o->GetControlRow(1)->X.GetValue(), 304.0, 1e-6);
       }},
      {"text handle",
       [this] {
         CMapObject* box = Box(5, {{0, 0, 5}});
         CTextBlock* block = static_cast<CShapeObject*>(box)->m_TextBlock;
         SetPlain(block->TextWidth, 400.0);
         SetPlain(block->TextHeight, 200.0);
         block->UpdateHandlePoints();
         return box;
       },
       kRight,
       [](CMapObject* o) { EXPECT_GT(static_cast<CShapeObject*>(o)->m_TextBlock->TextWidth.GetValue(), 400.0); }},
      {"text rotation",
       [this] {
         CMapObject* box = Box(6, {{0, 0, 0}});
         SetPlain(static_cast<CShapeObject*>(box)->m_TextBlock->TextAngle, 10.4 * kPi / 180.0);
         return box;
       },
       kLeft,
       [](CMapObject* o) {
         EXPECT_NEAR(Degrees(static_cast<CShapeObject*>(o)->m_TextBlock->TextAngle.GetValue()), 9.0, 1e-6);
       }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    CMapObject* object = c.arrange();
    const std::vector<double> start = Snapshot(object);
    BeginNudge();
    Step(c.direction, true);
    Step(c.direction, false);
    c.check(object);
    EndNudge();
    EXPECT_EQ(m_context->m_GlueOn, 1);
    m_document->Undo();
    ExpectSame(start, Snapshot(object));
  }
}

// The first step of a rotation handle goes to the next whole degree in
// the key's direction; Up and Down do not turn.
TEST_F(PointNudge, RotationHandleStepsToWholeDegrees) {
  struct Row {
    double from;
    int direction;
    double first;
  };
  const Row rows[] = {{10.4, kRight, 11.0}, {10.4, kLeft, 10.0}, {10.0, kLeft, 9.0},
                      {-10.4, kLeft, -11.0}, {-10.4, kRight, -10.0}, {10.4, kUp, 10.4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.from << " direction " << row.direction);
    m_view->ClearSelection(-1);
    CShapeObject* box = AddBox(1000, 1000, 400, 200);
    SetPlain(box->m_Cells.Angle, row.from * kPi / 180.0);
    SelectPoints(box, 2, {{0, 0, 0}});
    BeginNudge();
    Step(row.direction, true);
    EXPECT_NEAR(Degrees(box->m_Cells.Angle.GetValue()), row.first, 1e-6);
    EndNudge();
  }
}

// A line end moved by the keys glues to nothing it passes and keeps the
// object it was glued to.
TEST_F(PointNudge, LineEndKeepsItsConnectionWithGlueOffDuringTheStep) {
  CShapeObject* target = AddBox(1400, 1000, 100, 100);
  CShapeObject* line = AddLine(1001, 1001, 1350, 1001);
  line->m_pGluedEnd = target;
  line->m_ConnectTypeEnd = 1;
  // A box right under the end's path that glue would catch.
  AddBox(1352, 1001, 20, 20);
  SelectPoints(line, 3, {{0, 0, 1}});
  BeginNudge();
  Step(kRight, true);
  Step(kRight, false);
  EndNudge();
  EXPECT_EQ(line->m_pGluedEnd, target);
  EXPECT_EQ(line->m_ConnectTypeEnd, 0);
  EXPECT_NEAR(line->PeekLineEnds().EndX.GetValue(), 1355.0, 1e-6);
  EXPECT_EQ(m_context->m_GlueOn, 1);
}

// A point the keys move out of the window scrolls the view so that it lies
// 10 pixels inside the edge it passed.
TEST_F(PointNudge, AMovedPointLeavingTheWindowScrollsItTenPixelsInside) {
  SetClientSize(m_view, 800, 600);
  m_context->SetPageOrigin(0.0, 0.0);
  m_context->SetWindowOrigin(0.0, 0.0);
  m_root->SetBoundsCorners(CDoublePoint(-100000, -100000), CDoublePoint(100000, 100000));
  m_view->UpdateScrollBars();
  CRect client;
  m_view->GetClientRect(&client);
  // The pin 2500 page units right: 1000 pixels, beyond the right edge.
  CShapeObject* box = AddBox(2500, 500, 100, 100);
  SelectPoints(box, 4, {{0, 0, 0}});
  BeginNudge();
  Step(kRight, true);
  CDoublePoint pin;
  box->LocalToWorld(&pin, CDoublePoint(box->GetLocPinX(), box->GetLocPinY()));
  const POINT device = m_context->PageToDevicePoint(pin);
  EXPECT_EQ(device.x, client.right - 10);
  EXPECT_EQ(device.y, 200);
  EndNudge();
}

// A connector that counts the re-routes it is asked for.
class CountingConnector : public CConnectorObject {
 public:
  void RouteConnector() override { ++routes; }
  int routes = 0;
};

TEST_F(PointNudge, SmartConnectorReroutesAfterEachStepOfAnEnd) {
  auto* connector = Add(m_root, new CountingConnector, 1150, 1000, 300, 0);
  connector->m_Is2D = 0;
  SetPlain(connector->LineEnds().BeginX, 1001);
  SetPlain(connector->LineEnds().BeginY, 1001);
  SetPlain(connector->LineEnds().EndX, 1301);
  SetPlain(connector->LineEnds().EndY, 1001);
  connector->SetSmart(1);
  SelectPoints(connector, 3, {{0, 0, 0}});
  BeginNudge();
  Step(kDown, true);
  const int afterFirst = connector->routes;
  EXPECT_GT(afterFirst, 0);
  Step(kDown, false);
  EXPECT_GT(connector->routes, afterFirst);
  EXPECT_NEAR(connector->PeekLineEnds().BeginY.GetValue(), 1005.0, 1e-6);
  EndNudge();
  m_document->Undo();
  EXPECT_NEAR(connector->PeekLineEnds().BeginY.GetValue(), 1001.0, 1e-6);
}

// A shape that fails while a step moves it.
class FailingBox : public CShapeObject {
 public:
  void InvalidateArea() override {
    if (m_pPageContext != nullptr && m_pPageContext->m_GlueOn == 0) {
      sawGlueOff = true;
      throw std::runtime_error("step failed");
    }
    CShapeObject::InvalidateArea();
  }
  bool sawGlueOff = false;
};

TEST_F(PointNudge, GlueSwitchComesBackWhenAStepThrows) {
  auto* box = Add(m_root, new FailingBox, 1000, 1000, 400, 200);
  shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, 400, 200), true);
  SelectPoints(box, 8, {{0, 0, 0}});
  auto* row = new CConnectionPointRow;
  SetPlain(row->X, 0.0);
  SetPlain(row->Y, 0.0);
  box->AddConnectionPoint(row);
  BeginNudge();
  EXPECT_THROW(Step(kRight, true), std::runtime_error);
  EXPECT_TRUE(box->sawGlueOff);
  EXPECT_EQ(m_context->m_GlueOn, 1);
  m_document->CancelUndoStep();
  m_view->m_nNudgeState = 0;
}

}  // namespace
