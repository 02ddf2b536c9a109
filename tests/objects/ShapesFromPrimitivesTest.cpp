// The picture import's second stage: primitive lists, built through the
// importer's builders, turned into shapes, text boxes and raster pictures
// under a group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/import/CVectorImporter.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IProgressStepper.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "tests/support/ImportScene.h"
#include "tests/support/MapObjectKinds.h"

namespace {

// What the progress window was told.
struct ProgressLog {
  // The bounds start at -1 so that a lower bound of 0 shows that SetRange ran; a zero start would
  // look the same as no call.
  int lower = -1;
  int upper = -1;
  std::string text;
  int steps = 0;
  // Raised by the stepper's destructor, so 1 means that one stepper was opened and has been let go
  // again.
  int closed = 0;
};

// Writes through a reference into the log held by RecordingWindows, because the stepper itself is
// handed over in a unique_ptr and is already gone when a test reads the results. The log has to
// outlive the stepper.
class RecordingStepper : public IProgressStepper {
 public:
  explicit RecordingStepper(ProgressLog& log) : m_Log(log) {}
  ~RecordingStepper() override { ++m_Log.closed; }
  void SetRange(int lower, int upper) override {
    m_Log.lower = lower;
    m_Log.upper = upper;
  }
  void SetText(const CString& text) override { m_Log.text = static_cast<const char*>(text); }
  void StepIt() override { ++m_Log.steps; }

 private:
  ProgressLog& m_Log;
};

class RecordingWindows : public IProgressWindows {
 public:
  // Steppers opened one after another share the one log: steps and closed add up, while the range
  // and the text keep the last values set.
  std::unique_ptr<IProgressStepper> Open(HWND__*) override { return std::make_unique<RecordingStepper>(log); }
  ProgressLog log;
};

// Copies the text together with its terminating zero, hence the extra byte. The block belongs to
// the caller through the returned HeapBlock, and text must not be null.
HeapBlock<char> HeapText(const char* text) {
  HeapBlock<char> block(static_cast<char*>(std::malloc(std::strlen(text) + 1)));
  std::strcpy(block.get(), text);
  return block;
}

// A page, a group on it and an importer of scale 1 whose primitives the
// tests add in picture order.
struct Import : import_scene::ImportPage {
  // Scale 1 keeps picture and page coordinates equal, so the tests can expect the very numbers
  // they put in. The progress hook and the resource tables are set outside this object, so the
  // hook found here is remembered for the destructor.
  Import() : importer(1.0) {
    previous = SetProgressWindows(&windows);
    AfxSetResourceTables(&TessivoResourceTables());
  }
  // The hook has to be put back here, because it points at the member windows, which is destroyed
  // right after this body. The resource tables are reset to none and not to an earlier value, so a
  // second Import alive at the same time would lose its tables.
  ~Import() {
    AfxSetResourceTables(nullptr);
    SetProgressWindows(previous);
  }
  // A copy would put the hook back a second time, while the installed pointer still referred to
  // the windows of the original.
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

  // The default colours are red over blue with a green line, three distinct values, so a colour
  // that lands in the wrong cell shows up in the comparison.
  void Attributes(int fillPattern, int lineWeight = 1, COLORREF fore = RGB(255, 0, 0),
                  COLORREF back = RGB(0, 0, 255), int linePattern = 1) {
    CAttributePrimitive a;
    a.m_FillForeground = fore;
    a.m_FillBackground = back;
    a.m_LineColor = RGB(0, 255, 0);
    a.m_FillPattern = fillPattern;
    a.m_LineWeight = lineWeight;
    a.m_LinePattern = linePattern;
    importer.SetAttributes(a);
  }
  void Begin() { importer.BeginFigure(CBeginFigurePrimitive()); }
  // The angle is in radians, unlike the degrees that Text takes. Closed defaults to 1, so a test
  // about open figures has to pass 0.
  void End(int closed = 1, double angle = 0.0, CDoublePoint centre = CDoublePoint()) {
    CEndFigurePrimitive e;
    e.m_Closed = closed;
    e.m_RotationAngle = angle;
    e.m_RotationCenter = centre;
    importer.EndFigure(e);
  }
  void Line(double x1, double y1, double x2, double y2) {
    CLinePrimitive l;
    l.m_P1 = CDoublePoint(x1, y1);
    l.m_P2 = CDoublePoint(x2, y2);
    importer.AddLine(l);
  }
  // An open or closed path through the points.
  void Path(const std::vector<CDoublePoint>& points) {
    // Starts at the second point, so n points give n - 1 lines and fewer than two give none. The
    // path closes just when the caller repeats the first point at the end.
    for (std::size_t i = 1; i < points.size(); ++i)
      Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  }
  void Text(const char* text, CDoublePoint anchor, int alignment, const char* face = "Arial",
            double wantedHeight = 0.0, double angle = 0.0) {
    CTextPrimitive t;
    t.m_Anchor = anchor;
    t.m_Text = HeapText(text);
    t.m_Alignment = alignment;
    // Copies at most one byte less than the field holds, so a longer face name is cut instead of
    // running past the array.
    std::strncpy(t.m_FaceName, face, sizeof t.m_FaceName - 1);
    t.m_WantedHeight = wantedHeight;
    t.m_Angle = angle;
    importer.AddText(t);
  }
  // A 2 × 2 bitmap of depth bits over the rectangle.
  void Bitmap(int bits, CDoublePoint p1, CDoublePoint p2) {
    CBitmapPrimitive b;
    b.m_P1 = p1;
    b.m_P2 = p2;
    b.m_Width = 2;
    b.m_Height = 2;
    b.m_BitsPerPixel = bits;
    // Two rows of 8 bytes make the 16 bytes allocated below. The sizes stay the same for each
    // depth passed in; at 8 bits the two pixels of a row fill 2 of its 8 bytes.
    b.m_RowBytes = 8;
    b.m_PixelBytes = 16;
    b.m_Pixels.reset(static_cast<std::uint8_t*>(std::calloc(16, 1)));
    importer.AddBitmap(b);
  }

  // Turns the collected list into members of the group. The result is 0 when the whole list was
  // walked and 1 when a primitive failed on the way.
  int Run() { return importer.CreateShapes(group.get(), nullptr); }
  int Count() const { return group->GetMemberCount(); }
  // Gives null when the member is of another class, so a test that dereferences the result first
  // has to know what stands at that index.
  CShapeObject* Shape(int index) const { return dynamic_cast<CShapeObject*>(group->GetMember(index)); }

  // Declared before the importer and therefore destroyed after it, since members go in reverse
  // order.
  RecordingWindows windows;
  IProgressWindows* previous = nullptr;
  CVectorImporter importer;
};

// Rows hold coordinates local to their shape. Taking them through LocalToWorld lets the tests
// compare with picture coordinates, whatever origin and size the shape was given.
CDoublePoint PageOf(const CShapeObject& shape, const CGeometryRow* row) {
  CDoublePoint page;
  shape.LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

void ExpectPagePoint(const CShapeObject& shape, const CGeometryRow* row, double x, double y, const char* what) {
  const CDoublePoint p = PageOf(shape, row);
  EXPECT_NEAR(x, p.x, 1e-6) << what;
  EXPECT_NEAR(y, p.y, 1e-6) << what;
}

// The tolerance is bracketed from both sides on either axis: gaps of 0.9e-05 still join, gaps of
// 2e-05 do not. The negative y gap makes sure that the size of the gap counts and not its sign.
TEST(ShapesFromPrimitives, SegmentsJoinWithinTheToleranceAndOtherwiseStartASection) {
  const struct {
    double gapX, gapY;
    int sections;
  } cases[] = {{0.0, 0.0, 1}, {0.9e-05, -0.9e-05, 1}, {2e-05, 0.0, 2}, {0.0, 2e-05, 2}, {5.0, 5.0, 2}};
  for (const auto& c : cases) {
    Import t;
    t.Attributes(0);
    t.Begin();
    t.Line(0, 0, 10, 0);
    t.Line(10 + c.gapX, c.gapY, 10 + c.gapX, 20);
    t.End(0);
    ASSERT_EQ(0, t.Run());
    ASSERT_EQ(1, t.Count());
    const CShapeObject& shape = *t.Shape(0);
    // Has to be an ASSERT, because the next line uses the expected count as an index.
    ASSERT_EQ(c.sections, shape.m_Sections.GetSize()) << c.gapX << " " << c.gapY;
    const CGeometrySection* last = shape.m_Sections[c.sections - 1];
    ExpectPagePoint(shape, last->GetRow(last->GetRowCount() - 1), 10 + c.gapX, 20, "end of the second line");
    ExpectPagePoint(shape, shape.m_Sections[0]->GetRow(0), 0, 0, "start of the first line");
    // A joined path has one start row and two line ends, 3 rows. A split one has a start and an
    // end in each of its two sections, so 2 rows in the first.
    if (c.sections == 1) {
      EXPECT_EQ(3, shape.m_Sections[0]->GetRowCount());
    } else {
      EXPECT_EQ(2, shape.m_Sections[0]->GetRowCount());
      ExpectPagePoint(shape, last->GetRow(0), 10 + c.gapX, c.gapY, "start of the second section");
    }
  }
}

TEST(ShapesFromPrimitives, ClosedPathsAreTiedToTheirStartAndFilledByPatternAndClosedFlag) {
  const struct {
    bool meets;
    int fillPattern;
    int closed;
    int filled;
  } cases[] = {
      {true, 0, 1, 1},   // an unfilled closed polygon still gets its Filled cell
      {true, 0, 0, 0},   {true, 2, 1, 1}, {true, 2, 0, 0},
      {false, 2, 1, 1},  // a filled open path: filled, not tied
      {false, 0, 1, 0},
  };
  for (const auto& c : cases) {
    Import t;
    t.Attributes(c.fillPattern);
    t.Begin();
    // The near end misses the start by 4e-06, inside the joining tolerance but more than the 1e-6
    // that ExpectPagePoint allows. The check for (0, 0) below therefore passes just when the last
    // row was really moved onto the start.
    t.Path({{0, 0}, {30, 0}, {30, 20}, {c.meets ? 0.000004 : 3.0, 0}});
    t.End(c.closed);
    ASSERT_EQ(0, t.Run());
    const CShapeObject& shape = *t.Shape(0);
    ASSERT_EQ(1, shape.m_Sections.GetSize());
    const CGeometrySection* section = shape.m_Sections[0];
    const CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
    const std::string what = std::to_string(c.meets) + " " + std::to_string(c.fillPattern) + " " +
                             std::to_string(c.closed);
    // The table amounts to this: with the closed flag at 0 nothing is filled; with the flag at 1
    // the section is filled if the path meets its start or the fill pattern is not 0.
    EXPECT_EQ(c.filled, section->Filled.GetValue()) << what;
    if (c.meets) {
      // Comparing the formula and not just the value shows that the last row refers to the first
      // one, so the path stays closed when its start is moved later.
      EXPECT_STREQ("Geometry1.X1", static_cast<const char*>(last->X.GetFormula())) << what;
      EXPECT_STREQ("Geometry1.Y1", static_cast<const char*>(last->Y.GetFormula())) << what;
      ExpectPagePoint(shape, last, 0, 0, "closing row on the start");
    } else {
      ExpectPagePoint(shape, last, 3, 0, "open end");
    }
    // This follows the geometry alone: a path that meets its start counts as closed even when the
    // end figure says 0, and an open one stays open when it says 1.
    EXPECT_EQ(c.meets ? 1 : 0, section->m_Closed) << what;
  }
}

TEST(ShapesFromPrimitives, ATwoRowFigureOnOnePointMakesNoShapeButAThirdRowKeepsIt) {
  Import t;
  t.Attributes(1);
  t.Begin();
  t.Line(5, 5, 5, 5);
  t.End();
  t.Begin();
  t.Line(5, 5, 5, 5);
  t.Line(5, 5, 8, 5);
  t.End();
  // Nearly the same point is a real segment.
  t.Begin();
  // The two ends are 1e-7 apart, far below the tolerance at which segments join. The test for a
  // figure on one point must therefore not borrow that tolerance, or tiny strokes would vanish.
  t.Line(5, 5, 5, 5.0000001);
  t.End();
  ASSERT_EQ(0, t.Run());
  // Three figures went in; the first, with nothing but a start and an end on the same point, is
  // the one left out.
  ASSERT_EQ(2, t.Count());
  EXPECT_EQ(3, t.Shape(0)->m_Sections[0]->GetRowCount());
  EXPECT_EQ(2, t.Shape(1)->m_Sections[0]->GetRowCount());
}

TEST(ShapesFromPrimitives, AFigureWithoutItsEndFigureNeverJoinsTheGroup) {
  Import t;
  t.Attributes(0);
  // Begun again before it ended: the first shape is dropped (ASan: freed).
  t.Begin();
  t.Line(0, 0, 10, 0);
  t.Begin();
  t.Line(0, 50, 10, 50);
  t.Line(10, 50, 10, 60);
  t.End(0);
  // Segments after an end figure without a begin figure make nothing.
  t.Line(0, 90, 10, 90);
  // Left open at the end of the list.
  t.Begin();
  // With no End after it, this figure must not reach the group, which is why the count below is 1.
  t.Line(0, 70, 10, 70);
  ASSERT_EQ(0, t.Run());
  ASSERT_EQ(1, t.Count());
  const CShapeObject& shape = *t.Shape(0);
  // A single section shows that the line of the dropped figure was not carried over into the one
  // that replaced it.
  ASSERT_EQ(1, shape.m_Sections.GetSize());
  ExpectPagePoint(shape, shape.m_Sections[0]->GetRow(0), 0, 50, "the second figure's start");
}

TEST(ShapesFromPrimitives, FlatFiguresGetOneDrawingUnitOfSize) {
  Import t;
  // A scale other than 1 tells one drawing unit from a plain 1: the flat side must come out as
  // 2.5.
  t.page.drawing.scale.SetDouble(2.5);
  t.Attributes(0);
  t.Begin();
  t.Line(10, 40, 70, 40);
  t.End(0);
  t.Begin();
  t.Line(10, 40, 10, 90);
  t.End(0);
  ASSERT_EQ(0, t.Run());
  ASSERT_EQ(2, t.Count());
  const CShapeCellBlock& horizontal = *t.Shape(0)->GetTransformCells();
  // The long side is the plain extent of the line, 70 - 10 = 60, and is not touched by the scale;
  // the vertical line gives 90 - 40 = 50 in the same way.
  EXPECT_DOUBLE_EQ(60.0, horizontal.Width.GetValue());
  EXPECT_DOUBLE_EQ(2.5, horizontal.Height.GetValue());
  const CShapeCellBlock& vertical = *t.Shape(1)->GetTransformCells();
  EXPECT_DOUBLE_EQ(2.5, vertical.Width.GetValue());
  EXPECT_DOUBLE_EQ(50.0, vertical.Height.GetValue());
  // The geometry stays where the picture drew it.
  ExpectPagePoint(*t.Shape(0), t.Shape(0)->m_Sections[0]->GetRow(1), 70, 40, "horizontal end");
  ExpectPagePoint(*t.Shape(1), t.Shape(1)->m_Sections[0]->GetRow(1), 10, 90, "vertical end");
}

TEST(ShapesFromPrimitives, FillAndLineAttributesMapToPatternsColoursAndWeights) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const struct {
    int fillPattern, lineWeight, linePattern;
    int pattern;
    COLORREF fill, patternColour;
    int weight, linePatternOut;
  } cases[] = {
      {3, 1, 2, 3, red, blue, 1, 2},
      {-3, 1, 2, 3, blue, red, 1, 2},   // a negated pattern exchanges the colours
      {1, 0, 4, 1, red, blue, 1, 0},    // weight 0: no line
      {1, -1, 4, 1, red, blue, 0, 4},   // the thinnest line
      {1, 7, 4, 1, red, blue, 7, 4},
  };
  for (const auto& c : cases) {
    Import t;
    t.Attributes(c.fillPattern, c.lineWeight, red, blue, c.linePattern);
    t.Begin();
    t.Path({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    t.End();
    ASSERT_EQ(0, t.Run());
    const CShapeObject& shape = *t.Shape(0);
    const std::string what = std::to_string(c.fillPattern) + "/" + std::to_string(c.lineWeight);
    EXPECT_EQ(c.pattern, shape.m_FillPattern) << what;
    // Shapes store colour indices, not RGB values, so the expected colour goes through the same
    // nearest-colour lookup of the drawing.
    EXPECT_EQ(t.page.drawing.GetNearestColorIndex(c.fill), shape.FillForegnd.GetValue()) << what;
    EXPECT_EQ(t.page.drawing.GetNearestColorIndex(c.patternColour), shape.m_FillPatColor) << what;
    // Guards the two checks above: if red and blue fell on the same index, the exchange for a
    // negative pattern could not be noticed.
    EXPECT_NE(shape.FillForegnd.GetValue(), shape.m_FillPatColor) << what;
    // Weight 0 ends as weight 1 with line pattern 0, while -1 ends as weight 0 and keeps its
    // pattern. The two inputs are easily mixed up, since a stored weight of 0 is a visible line
    // here.
    EXPECT_EQ(c.weight, shape.m_LineWeight) << what;
    EXPECT_EQ(c.linePatternOut, shape.m_LinePattern) << what;
    EXPECT_EQ(t.page.drawing.GetNearestColorIndex(RGB(0, 255, 0)), shape.m_LineColor) << what;
    EXPECT_EQ(0, shape.m_ShadowPattern) << what;
  }
}

TEST(ShapesFromPrimitives, ArcRowsTakeTheBoxRatioAndPassThroughTheArcsPoints) {
  const struct {
    CDoublePoint p1, p2;
    double c, d;
  } cases[] = {
      {{0, 0}, {10, 40}, 4.0, 1.57079632675},  // taller than wide
      {{0, 0}, {40, 10}, 4.0, 0.0},
  };
  for (const auto& c : cases) {
    Import t;
    t.Attributes(0);
    t.Begin();
    CArcPrimitive arc;
    arc.m_P1 = c.p1;
    arc.m_P2 = c.p2;
    // Half a turn from angle 0. In the 10 by 40 box it runs from (10, 20) through (5, 40) to (0,
    // 20), with y growing downwards.
    arc.m_StartAngle = 0.0;
    arc.m_EndAngle = 3.14159265358979;
    t.importer.AddArc(arc);
    t.End(0);
    ASSERT_EQ(0, t.Run());
    const CShapeObject& shape = *t.Shape(0);
    const CGeometrySection* section = shape.m_Sections[0];
    ASSERT_EQ(2, section->GetRowCount());
    const auto* row = dynamic_cast<const CSegmentRow*>(section->GetRow(1));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(RowEllipseTo, row->GetRowType());
    // C is the long side over the short one, 40 / 10 = 4 for both boxes, and D is the direction of
    // the long axis: a quarter turn for the tall box, 0 for the wide one.
    EXPECT_NEAR(c.c, row->C.GetValue(), 1e-9);
    EXPECT_NEAR(c.d, row->D.GetValue(), 1e-9);
    // From the right end of the box over its lower half to the left end.
    const double cy = (c.p1.y + c.p2.y) / 2;
    ExpectPagePoint(shape, section->GetRow(0), c.p2.x, cy, "arc start");
    ExpectPagePoint(shape, row, c.p1.x, cy, "arc end");
    CDoublePoint middle;
    // A and B hold a point on the arc in local coordinates, here its middle. It decides which half
    // of the ellipse is drawn, as both halves share the same end points.
    shape.LocalToWorld(&middle, CDoublePoint(row->A.GetValue(), row->B.GetValue()));
    EXPECT_NEAR((c.p1.x + c.p2.x) / 2, middle.x, 1e-6);
    EXPECT_NEAR(c.p2.y, middle.y, 1e-6);
  }
}

TEST(ShapesFromPrimitives, BezierBecomesASplineStartAndKnot) {
  Import t;
  t.Attributes(0);
  t.Begin();
  CBezierPrimitive b;
  b.m_P0 = CDoublePoint(0, 0);
  b.m_P1 = CDoublePoint(10, 30);
  b.m_P2 = CDoublePoint(30, 30);
  b.m_P3 = CDoublePoint(40, 0);
  t.importer.AddBezier(b);
  t.End(0);
  ASSERT_EQ(0, t.Run());
  const CShapeObject& shape = *t.Shape(0);
  const CGeometrySection* section = shape.m_Sections[0];
  // The rows are the start point, the spline start and the knot. The curve's last point, (40, 0),
  // sits in the knot row.
  ASSERT_EQ(3, section->GetRowCount());
  EXPECT_EQ(RowSplineStart, section->GetRow(1)->GetRowType());
  EXPECT_EQ(RowSplineKnot, section->GetRow(2)->GetRowType());
  ExpectPagePoint(shape, section->GetRow(2), 40, 0, "knot");
}

TEST(ShapesFromPrimitives, AnEndFigureAngleTurnsThePinAboutItsCentre) {
  Import t;
  t.Attributes(0);
  t.Begin();
  t.Path({{10, 0}, {20, 0}, {20, 10}});
  t.End(0, 1.5707963267948966, CDoublePoint(0, 0));
  ASSERT_EQ(0, t.Run());
  const CShapeCellBlock& cells = *t.Shape(0)->GetTransformCells();
  // The path spans x 10 to 20 and y 0 to 10, so its centre is (15, 5). A quarter turn about the
  // origin takes (x, y) to (-y, x), which gives (-5, 15).
  EXPECT_NEAR(-5.0, cells.OriginX.GetValue(), 1e-9);
  EXPECT_NEAR(15.0, cells.OriginY.GetValue(), 1e-9);
  EXPECT_NEAR(1.5707963267948966, cells.Angle.GetValue(), 1e-12);
}

// The box of a text shape on the page, before any turn.
struct Box {
  double left, top, right, bottom;
};
Box PageBox(CShapeObject& shape) {
  CShapeCellBlock& cells = *shape.GetTransformCells();
  // The origin is the pin on the page and LocPin is the pin inside the box, so their difference is
  // the top left corner. The angle is left out on purpose: a turn about the pin does not change
  // this result.
  const double left = cells.OriginX.GetValue() - cells.LocPinX.GetValue();
  const double top = cells.OriginY.GetValue() - cells.LocPinY.GetValue();
  return {left, top, left + cells.Width.GetValue(), top + cells.Height.GetValue()};
}

TEST(ShapesFromPrimitives, TextBoxesArePlacedByAlignmentCode) {
  // Codes that no baseline moves: the box against the anchor in units of
  // the layout size.
  const struct {
    int code;
    double dx, dy;  // box's top left = anchor + (dx·w, dy·h)
  } cases[] = {{7, 0, -0.5}, {8, 0, 0}, {10, -0.5, -0.5}, {11, -0.5, 0}, {13, -1, -0.5}, {14, -1, 0},
               {6, 0, -1},   {4, -0.5, -1}, {12, -1, -1}, {99, 0, 0}};
  for (const auto& c : cases) {
    Import t;
    t.Text("Wide text", CDoublePoint(100, 100), c.code);
    ASSERT_EQ(0, t.Run());
    ASSERT_EQ(1, t.Count()) << c.code;
    CShapeObject& shape = *t.Shape(0);
    EXPECT_EQ(CString("Wide text"), shape.m_TextBlock->GetText());
    const CShapeCellBlock& cells = *shape.GetTransformCells();
    const double w = cells.Width.GetValue();
    const double h = cells.Height.GetValue();
    // The text must be wider than tall, or a mix-up of w and h in the offsets below could go
    // unnoticed.
    ASSERT_GT(w, h) << c.code;
    const Box box = PageBox(shape);
    // Code 4, for example, has dx -0.5 and dy -1: the anchor is at the middle of the bottom edge.
    // The unknown code 99 is placed like code 8, with its top left corner on the anchor.
    EXPECT_NEAR(100 + c.dx * w, box.left, 1e-6) << c.code;
    EXPECT_NEAR(100 + c.dy * h, box.top, 1e-6) << c.code;
    EXPECT_EQ(0, shape.m_LinePattern);
    EXPECT_EQ(0, shape.m_FillPattern);
    const CGeometrySection* section = shape.m_Sections[0];
    // A start row and four corners, the last of which refers back to the first, as in any closed
    // path.
    ASSERT_EQ(5, section->GetRowCount());
    EXPECT_STREQ("Geometry1.X1", static_cast<const char*>(section->GetRow(4)->X.GetFormula()));
  }
}

TEST(ShapesFromPrimitives, BaselineCodesMoveTheBoxDownAndCodeMinusOneUpAndTurnsIt) {
  Import t;
  // The text and face are the same in the first four, so their boxes have equal size and a
  // difference in position comes from the code alone.
  t.Text("Same", CDoublePoint(100, 100), 6);
  t.Text("Same", CDoublePoint(100, 100), 0);
  t.Text("Same", CDoublePoint(100, 100), 8);
  t.Text("Same", CDoublePoint(100, 100), -1);
  t.Text("Turned", CDoublePoint(100, 100), -1, "Arial", 0.0, 30.0);
  ASSERT_EQ(0, t.Run());
  ASSERT_EQ(5, t.Count());
  const Box unmoved = PageBox(*t.Shape(0));
  const Box down = PageBox(*t.Shape(1));
  EXPECT_DOUBLE_EQ(unmoved.left, down.left);
  EXPECT_GT(down.top, unmoved.top);
  // Code -1 is placed as code 8 and lifted by the font's ascent.
  const Box below = PageBox(*t.Shape(2));
  const Box up = PageBox(*t.Shape(3));
  EXPECT_LT(up.top, below.top);
  // Text angles arrive in degrees. The shortened value of pi is part of the expectation: with full
  // precision the result for 30 degrees would differ by about 1.5e-11, more than the 1e-12
  // allowed.
  EXPECT_NEAR(30.0 * 3.1415926535 / 180, t.Shape(4)->GetTransformCells()->Angle.GetValue(), 1e-12);
  EXPECT_EQ(0.0, t.Shape(2)->GetTransformCells()->Angle.GetValue());
}

TEST(ShapesFromPrimitives, EachShapeTakesOneObjectIdOfThePage) {
  Import t;
  t.Text("first", CDoublePoint(0, 0), 8);
  t.Begin();
  t.Path({{0, 0}, {50, 0}, {50, 50}});
  t.End(0);
  t.Text("second", CDoublePoint(0, 90), 8);
  ASSERT_EQ(0, t.Run());
  ASSERT_EQ(3, t.Count());
  const int first = t.Shape(0)->GetObjectId();
  EXPECT_NE(0, first);
  // A text and a figure each use up one number, so an id taken for a helper object or drawn twice
  // for a shape would leave a gap here.
  for (int i = 1; i < 3; ++i) EXPECT_EQ(first + i, t.Shape(i)->GetObjectId()) << "shape " << i << " follows without a gap";
}

TEST(ShapesFromPrimitives, TextFontsAreLookedUpOnceWithCharsetOne) {
  Import t;
  const std::string longFace(300, 'F');
  t.Text("a", CDoublePoint(0, 0), 8, "Courier New");
  t.Text("b", CDoublePoint(0, 50), 8, "Courier New");
  t.Text("c", CDoublePoint(0, 90), 8, longFace.c_str());
  t.Text("d", CDoublePoint(0, 130), 8, longFace.c_str());
  // Taken after the texts were added but before Run, because the fonts are looked up while the
  // shapes are made.
  const int before = t.page.drawing.GetFontTable().GetCount();
  ASSERT_EQ(0, t.Run());
  const CFontTable& fonts = t.page.drawing.GetFontTable();
  // Four texts with two faces may add just two entries. The very long name has to be found again
  // in the form in which it was stored, or its second text would add a third.
  ASSERT_EQ(before + 2, fonts.GetCount());
  const int courier = t.page.drawing.FindFont("Courier New", 1);
  // An index from before upwards proves that this is an entry added by the import and not one the
  // drawing already had.
  ASSERT_GE(courier, before);
  EXPECT_EQ(courier, t.Shape(0)->m_TextBlock->GetCharRun(0)->Font.GetValue());
  EXPECT_EQ(courier, t.Shape(1)->m_TextBlock->GetCharRun(0)->Font.GetValue());
  EXPECT_EQ(t.Shape(2)->m_TextBlock->GetCharRun(0)->Font.GetValue(),
            t.Shape(3)->m_TextBlock->GetCharRun(0)->Font.GetValue());
}

TEST(ShapesFromPrimitives, WantedHeightGrowsTheSizeAndStopsAtTheLargestSize) {
  Import t;
  t.Text("small", CDoublePoint(0, 0), 8, "Arial", 10.0);
  t.Text("huge", CDoublePoint(0, 0), 8, "Arial", 1e9);
  t.Text("no face", CDoublePoint(0, 0), 8, "", 1e9);
  ASSERT_EQ(0, t.Run());
  ASSERT_EQ(3, t.Count());
  // Capitals in Arial are about 0.72 of the font size and 10 mm is about 28.3 points, so a size
  // near 40 is expected. The bounds leave room for a face with other proportions.
  const int small = t.Shape(0)->m_TextBlock->GetCharRun(0)->Size.GetValue();
  // 10 mm of cap height is far more than 12 points give.
  EXPECT_GT(small, 30);
  EXPECT_LT(small, 80);
  // A wanted height of 1e9 cannot be reached, so the search has to end at the limit of 1638, with
  // or without a face name.
  EXPECT_EQ(1638, t.Shape(1)->m_TextBlock->GetCharRun(0)->Size.GetValue());
  EXPECT_EQ(1638, t.Shape(2)->m_TextBlock->GetCharRun(0)->Size.GetValue());
}

TEST(ShapesFromPrimitives, BitmapBlocksBecomeRasterPicturesOnTheirRectangle) {
  Import t;
  t.Bitmap(8, CDoublePoint(10, 20), CDoublePoint(50, 40));
  ASSERT_EQ(0, t.Run());
  ASSERT_EQ(1, t.Count());
  auto* picture = dynamic_cast<CRasterPictureObject*>(t.group->GetMember(0));
  ASSERT_NE(nullptr, picture);
  EXPECT_NE(nullptr, picture->m_Bitmap);
  const CShapeCellBlock& cells = *picture->GetTransformCells();
  // The origin is the centre of the rectangle, (10 + 50) / 2 and (20 + 40) / 2, and the size is
  // the difference of its corners, 40 by 20.
  EXPECT_DOUBLE_EQ(30.0, cells.OriginX.GetValue());
  EXPECT_DOUBLE_EQ(30.0, cells.OriginY.GetValue());
  EXPECT_DOUBLE_EQ(40.0, cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(20.0, cells.Height.GetValue());
}

TEST(ShapesFromPrimitives, AFailureMidWalkKeepsWhatWasAddedAndFreesTheRest) {
  Import t;
  t.Attributes(1);
  t.Begin();
  t.Path({{0, 0}, {10, 0}, {10, 10}});
  t.End();
  t.Text("kept", CDoublePoint(0, 40), 8);
  // A figure still open when a block of an impossible depth throws.
  t.Begin();
  t.Line(0, 0, 5, 5);
  // The walk stops at this block, so the primitives after it are never turned into anything, not
  // even the valid 8-bit bitmap at the end.
  t.Bitmap(3, CDoublePoint(0, 0), CDoublePoint(10, 10));
  t.Line(5, 5, 9, 9);
  t.End();
  t.Text("never made", CDoublePoint(0, 80), 8);
  t.Bitmap(8, CDoublePoint(0, 0), CDoublePoint(10, 10));
  // The exception stays inside CreateShapes; the caller sees it as the result 1 and in m_Failed.
  EXPECT_EQ(1, t.Run());
  EXPECT_EQ(1, t.importer.m_Failed);
  // The figure, the text and the picture made before the throw.
  ASSERT_EQ(3, t.Count());
  EXPECT_NE(nullptr, t.Shape(0));
  EXPECT_EQ(CString("kept"), t.Shape(1)->m_TextBlock->GetText());
  // The third member belongs to the block that failed: its picture had joined the group before the
  // pixels were refused. The open figure is absent, because its End was not reached.
  EXPECT_NE(nullptr, dynamic_cast<CRasterPictureObject*>(t.group->GetMember(2)));
  // The progress window must also close when the walk is cut short.
  EXPECT_EQ(1, t.windows.log.closed);
  // The remaining text and pixel blocks go with the importer (ASan).
}

TEST(ShapesFromPrimitives, TheProgressWindowStepsOncePerPrimitive) {
  Import t;
  t.Attributes(0);
  t.Begin();
  t.Line(0, 0, 10, 10);
  t.End();
  t.Text("x", CDoublePoint(0, 0), 8);
  ASSERT_EQ(0, t.Run());
  EXPECT_EQ(0, t.windows.log.lower);
  // Attributes, begin, line, end and text make 5. Primitives that yield no shape of their own
  // count too, so the steps reach exactly the upper bound.
  EXPECT_EQ(5, t.windows.log.upper);
  EXPECT_EQ("Transforming vectors ... Please wait...", t.windows.log.text);
  EXPECT_EQ(5, t.windows.log.steps);
  EXPECT_EQ(1, t.windows.log.closed);
  EXPECT_EQ(0, t.importer.m_Failed);
}

}  // namespace
