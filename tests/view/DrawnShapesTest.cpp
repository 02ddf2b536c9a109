// The figures the drawing tools leave and the text boxes made for text:
// where their outlines run, how drags without extent are treated, and what
// a pasted address becomes.
#include <gtest/gtest.h>

#include <vector>

#include "core/CDrawing.h"
#include "core/FormatRecords.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CTextBlock.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

// The mode CreateEllipse is expected to leave in the context. The tests put a tool's own mode in
// first, so that the change can be seen.
constexpr int kDrawingNewFigure = 26;
// The drag modes of the Rectangle and Ellipse tools while they draw.
constexpr int kDrawingRectangle = 3;
constexpr int kDrawingEllipse = 6;

// Checks outlines in page coordinates, so that a test does not depend on where a shape keeps its
// pin or its local origin. Figures built from corners or for text belong to the test, which
// deletes them; the rectangles and ellipses made from drags are already members of the page root
// and must not be deleted here.
class DrawnShapes : public services_support::ServicesFixture {
 protected:
  // The section's vertices on the page, the Start row first.
  static std::vector<CDoublePoint> Vertices(CShapeObject* shape, int section = 0) {
    // A missing section gives an empty list, because the loop tests the pointer before it asks for
    // the row count; an assertion on the number of points then reports it.
    std::vector<CDoublePoint> points;
    CGeometrySection* s = shape->GetSection(section);
    for (int r = 0; s != nullptr && r < s->GetRowCount(); ++r) {
      CDoublePoint page;
      // The cells hold local coordinates, so each row is taken through the shape's own transform
      // before it is compared.
      shape->LocalToWorld(&page, CDoublePoint(s->GetRow(r)->X.GetValue(), s->GetRow(r)->Y.GetValue()));
      points.push_back(page);
    }
    return points;
  }
  static void ExpectNear(const CDoublePoint& actual, const CDoublePoint& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
  }
  // The box the shape's outline spans on the page.
  static CDoubleRect Extent(CShapeObject* shape) {
    // Needs at least one vertex, since the first one seeds the box. Only the vertices count, not
    // the bulge of a curve: an ellipse, whose three vertices share one y, would come out flat, so
    // its test asks GetBounds instead.
    std::vector<CDoublePoint> points = Vertices(shape);
    // This rectangle takes left, right, top, bottom, not the order of a Windows RECT. Seeded with
    // (100, 200) it is 100, 100, 200, 200; a vertex at (700, 500) widens it to 100, 700, 200, 500.
    CDoubleRect box(points[0].x, points[0].x, points[0].y, points[0].y);
    for (const CDoublePoint& p : points)
      box = CDoubleRect(std::min(box.left, p.x), std::max(box.right, p.x), std::min(box.top, p.y),
                        std::max(box.bottom, p.y));
    return box;
  }
  // Compares pointers among the root's direct members; an object inside a group is not found.
  bool InRoot(CMapObject* object) {
    for (int i = 0; i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i) == object) return true;
    return false;
  }
};

// ---- Figures from corners ----

TEST_F(DrawnShapes, ARectangleRunsThroughItsFourCornersWhicheverWayItWasDrawn) {
  struct Case {
    double x1, y1, x2, y2;
  };
  // Each pair of corners spans 600 by 300, so one size check serves the three directions, and a
  // width or height that turned negative for a backward drag would fail it.
  const Case cases[] = {{100, 200, 700, 500}, {700, 500, 100, 200}, {100, 500, 700, 200}};
  // The layer is set before creation, because the new shape is expected to take its index from the
  // drawing's current layer.
  m_document->m_Drawing.SetCurrentLayer(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    CShapeObject* shape = m_view->CreateRectangle(c.x1, c.y1, c.x2, c.y2);
    ASSERT_NE(shape, nullptr);
    const std::vector<CDoublePoint> points = Vertices(shape);
    ASSERT_EQ(points.size(), 5u);
    // The outline leaves the first corner along y, then crosses along x, and returns to its start,
    // hence five vertices for four corners. The second case runs (700, 500), (700, 200), (100,
    // 200), (100, 500), (700, 500).
    const CDoublePoint expected[] = {{c.x1, c.y1}, {c.x1, c.y2}, {c.x2, c.y2}, {c.x2, c.y1}, {c.x1, c.y1}};
    for (int i = 0; i < 5; ++i) ExpectNear(points[static_cast<size_t>(i)], expected[i], "vertex");
    EXPECT_NEAR(shape->m_Cells.Width.GetValue(), 600, 1e-6);
    EXPECT_NEAR(shape->m_Cells.Height.GetValue(), 300, 1e-6);
    EXPECT_EQ(shape->GetSection(0)->Filled.GetValue(), 1);
    EXPECT_EQ(shape->GetSection(0)->m_Closed, 1);
    EXPECT_EQ(shape->m_LayerIndex, 3);
    EXPECT_EQ(shape->m_LastRow, nullptr);
    EXPECT_EQ(shape->GetGeometryEditMode(), -1);
    EXPECT_FALSE(InRoot(shape)) << "the caller adds it";
    delete shape;
  }
}

// The ellipse is two halves between the middles of its left and right sides: y is (200 + 500) / 2
// = 350 at each vertex. The vertices therefore say nothing about the height, which is checked
// through the cells and the bounds.
TEST_F(DrawnShapes, AnEllipseFillsItsBoxAndATextFrameHasNeitherLineNorFill) {
  m_context->SetDragMode(kDrawingEllipse);
  CShapeObject* ellipse = m_view->CreateEllipse(100, 200, 700, 500);
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(m_context->GetDragMode(), kDrawingNewFigure);
  const std::vector<CDoublePoint> points = Vertices(ellipse);
  ASSERT_EQ(points.size(), 3u);
  ExpectNear(points[0], {100, 350}, "start");
  ExpectNear(points[1], {700, 350}, "first half");
  ExpectNear(points[2], {100, 350}, "second half");
  EXPECT_NEAR(ellipse->m_Cells.Width.GetValue(), 600, 1e-6);
  EXPECT_NEAR(ellipse->m_Cells.Height.GetValue(), 300, 1e-6);
  CDoublePoint low;
  CDoublePoint high;
  ellipse->GetBounds(low, high);
  EXPECT_NEAR(low.x, 100, 1e-6);
  EXPECT_NEAR(high.x, 700, 1e-6);
  // The cached bounds come from the flattened curve.
  EXPECT_NEAR(low.y, 200, 0.1);
  EXPECT_NEAR(high.y, 500, 0.1);
  delete ellipse;

  CShapeObject* frame = m_view->CreateTextFrame(100, 200, 700, 500);
  EXPECT_EQ(frame->m_LinePattern, 0);
  EXPECT_EQ(frame->m_FillPattern, 0);
  delete frame;
}

// ---- Figures from drags ----

TEST_F(DrawnShapes, AClickWithoutMovementCreatesNothing) {
  // A selected box stands by because a drag that does create a figure replaces the selection; here
  // the count must stay at one.
  CShapeObject* box = AddBox(m_root, 400, 300);
  m_view->AddToSelection(box, 1, 1);
  const int members = m_root->GetMemberCount();
  // Both axes are without extent. That is what makes it a click: with extent on one axis a figure
  // is made, as the next test shows.
  m_view->m_ptDragStart = CDoublePoint(250, 250);
  m_view->m_ptDragCur = CDoublePoint(250, 250);
  EXPECT_EQ(m_view->CreateRectangleFromDrag(), nullptr);
  EXPECT_EQ(m_view->CreateEllipseFromDrag(), nullptr);
  EXPECT_EQ(m_view->CreateTextFrameFromDrag(), nullptr);
  EXPECT_EQ(m_root->GetMemberCount(), members);
  EXPECT_EQ(m_view->GetSelectionCount(), 1);
}

TEST_F(DrawnShapes, ADragUnderOneUnitGivesExactlyOneUnitOnTheSideThePointerIs) {
  // The corner is where the figure should end once the short side has been brought to one unit.
  struct Case {
    CDoublePoint start, pointer, corner;
  };
  // Only the short axis is adjusted. A width of 0.4 gives x 501 and one of -0.3 gives 499, while y
  // stays at 800; a width of exactly 0 counts as positive and gives 501.
  const Case cases[] = {
      {{500, 500}, {500.4, 800}, {501, 800}},  // short to the right
      {{500, 500}, {499.7, 800}, {499, 800}},  // short to the left
      {{500, 500}, {500, 200}, {501, 200}},    // none at all: the positive side
      {{500, 500}, {900, 500.2}, {900, 501}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
    m_view->m_ptDragStart = c.start;
    m_view->m_ptDragCur = c.pointer;
    CShapeObject* shape = m_view->CreateRectangleFromDrag();
    ASSERT_NE(shape, nullptr);
    // The adjusted corner is written back into the view's current drag point, so code that reads
    // that point after the creation sees the figure's real extent.
    ExpectNear(m_view->m_ptDragCur, c.corner, "corner stored back");
    const CDoubleRect extent = Extent(shape);
    // The figure may lie on either side of its start, so the expected edges are sorted: the second
    // case runs from 499 to 500.
    EXPECT_NEAR(extent.left, std::min(c.start.x, c.corner.x), 1e-6);
    EXPECT_NEAR(extent.right, std::max(c.start.x, c.corner.x), 1e-6);
    EXPECT_NEAR(extent.top, std::min(c.start.y, c.corner.y), 1e-6);
    EXPECT_NEAR(extent.bottom, std::max(c.start.y, c.corner.y), 1e-6);
  }
}

TEST_F(DrawnShapes, ADraggedFigureIsAddedAndSelectedAloneAndItsSquareRepainted) {
  CShapeObject* other = AddBox(m_root, 1500, 300);
  for (bool ellipse : {false, true}) {
    SCOPED_TRACE(ellipse ? "ellipse" : "rectangle");
    // The other box is selected again in each pass, so that the new figure has a selection to
    // replace.
    m_view->AddToSelection(other, 1, 1);
    const int toolMode = ellipse ? kDrawingEllipse : kDrawingRectangle;
    m_context->SetDragMode(toolMode);
    m_context->SetOutputTargets(CDoubleRect());
    // Starting from another object tells the two outcomes apart: the rectangle must clear the hit
    // object and the ellipse must set it to itself.
    m_view->m_pHitObject = other;
    // The drag goes 300 to the right but only 100 up, which makes the figure and the square on its
    // longer side differ in height.
    m_view->m_ptDragStart = CDoublePoint(200, 600);
    m_view->m_ptDragCur = CDoublePoint(500, 500);
    CShapeObject* shape = ellipse ? m_view->CreateEllipseFromDrag() : m_view->CreateRectangleFromDrag();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(InRoot(shape));
    ASSERT_EQ(m_view->GetSelectionCount(), 1);
    EXPECT_EQ(m_view->GetPrimarySelection(), shape);
    // The rectangle puts the mode back; the ellipse leaves its creation's.
    EXPECT_EQ(m_context->GetDragMode(), ellipse ? kDrawingNewFigure : toolMode);
    EXPECT_EQ(m_view->m_pHitObject, ellipse ? static_cast<CMapObject*>(shape) : nullptr);
    // The square on the longer side, 300 by 300 up and to the right.
    const CDoubleRect& dirty = m_context->GetDrawnArea();
    // The square runs from (200, 600) to (500, 300), and the repainted area must reach at least
    // one unit past it on each side. The figure's own box would stop at y 500 and fail the check
    // on the top.
    EXPECT_LE(dirty.left, 199);
    EXPECT_GE(dirty.right, 501);
    EXPECT_LE(dirty.top, 299);
    EXPECT_GE(dirty.bottom, 601);
  }
}

TEST_F(DrawnShapes, ATextFrameFromADragHasNeitherLineNorFill) {
  m_view->m_ptDragStart = CDoublePoint(200, 200);
  m_view->m_ptDragCur = CDoublePoint(600, 400);
  CShapeObject* frame = m_view->CreateTextFrameFromDrag();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->m_LinePattern, 0);
  EXPECT_EQ(frame->m_FillPattern, 0);
}

// ---- Text boxes ----

TEST_F(DrawnShapes, ATextBoxIsAsHighAsItsLaidOutTextPlusMarginsAndCentred) {
  // The two margins differ so that exchanging them would show, and their sum of 100 is taken off
  // again below to find the height of a line.
  CTextBlockCells cells;
  cells.TopMargin.SetDouble(40);
  cells.BottomMargin.SetDouble(60);
  const CDoublePoint centre(800, 900);
  CShapeObject* one = m_view->CreateTextBoxForText(centre, "Main idea", nullptr, 0, &cells);
  // Same centre, margins and first line as the other box, so the difference in height comes from
  // the second line alone.
  CShapeObject* two = m_view->CreateTextBoxForText(centre, "Main idea\r\nsecond line", nullptr, 0, &cells);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->GetText(), CString("Main idea\r\nsecond line"));
  EXPECT_EQ(two->m_TextBlock->TopMargin.GetValue(), 40);
  EXPECT_EQ(two->m_TextBlock->BottomMargin.GetValue(), 60);
  EXPECT_EQ(two->m_LinePattern, 0);
  EXPECT_EQ(two->m_FillPattern, 0);

  CDoublePoint laidOut;
  // The layout is asked for its size after the box was built, and the box must match it without a
  // margin being added a second time.
  two->m_TextBlock->GetLayoutSize(&laidOut, 0);
  EXPECT_NEAR(two->m_Cells.Height.GetValue(), laidOut.y, 1e-6);
  EXPECT_NEAR(two->m_Cells.Width.GetValue(), laidOut.x, 1e-6);
  // The margins are in it, and a second line adds a line's height.
  const double line = one->m_Cells.Height.GetValue() - 100;
  EXPECT_GT(line, 0);
  // With a one-line box 150 high, a line is 50 and the two-line box should be 200, give or take
  // 10. The slack allows for spacing between lines.
  EXPECT_NEAR(two->m_Cells.Height.GetValue(), 100 + 2 * line, line * 0.2);
  const CDoubleRect extent = Extent(two);
  EXPECT_NEAR((extent.left + extent.right) / 2, centre.x, 1e-6);
  EXPECT_NEAR((extent.top + extent.bottom) / 2, centre.y, 1e-6);
  delete one;
  delete two;
}

TEST_F(DrawnShapes, APastedAddressBecomesALinkThatADoubleClickFollows) {
  const CDoublePoint centre(800, 900);
  CShapeObject* link = m_view->CreatePastedTextBox(centre, "http://www.example.com/", nullptr, 0);
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->m_pHyperlink, nullptr);
  EXPECT_EQ(link->m_pHyperlink->m_Kind, 3);
  EXPECT_EQ(link->m_pHyperlink->m_Target, CString("http://www.example.com/"));
  EXPECT_EQ(link->m_pHyperlink->m_LinkFlag, 1);
  // The link also records the id of the drawing's first page.
  EXPECT_EQ(link->m_pHyperlink->m_PageId, m_document->m_Drawing.GetPageId(0));
  EXPECT_EQ(link->GetDblClickAction(), 5);
  EXPECT_EQ(link->GetText(), CString("http://www.example.com/"));
  EXPECT_EQ(link->m_LinePattern, 0);
  EXPECT_EQ(link->m_FillPattern, 0);
  delete link;

  // Text that is no address takes the same route and must get neither the link nor the
  // double-click action of one.
  CShapeObject* plain = m_view->CreatePastedTextBox(centre, "just words", nullptr, 0);
  EXPECT_EQ(plain->m_pHyperlink, nullptr);
  EXPECT_NE(plain->GetDblClickAction(), 5);
  delete plain;
}

TEST_F(DrawnShapes, APastedBoxIsCentredAndItsLastVertexFollowsTheFirst) {
  const CDoublePoint centre(800, 900);
  CShapeObject* box = m_view->CreatePastedTextBox(centre, "pasted\r\ntext", nullptr, 0);
  ASSERT_NE(box, nullptr);
  // The box already knows its page context and its owning group, yet it is still the test's to
  // delete.
  EXPECT_EQ(box->GetPageContext(), m_context);
  EXPECT_EQ(box->GetOwningGroup(), m_root);
  EXPECT_EQ(box->m_LastRow, nullptr);
  EXPECT_EQ(box->m_CurrentSection, -1);
  EXPECT_EQ(box->GetHitIndex(), -1);
  EXPECT_EQ(box->GetSection(0)->m_Closed, 1);
  EXPECT_EQ(box->GetSection(0)->Filled.GetValue(), 1);
  CDoublePoint laidOut;
  box->m_TextBlock->GetLayoutSize(&laidOut, 0);
  EXPECT_NEAR(box->m_Cells.Width.GetValue(), laidOut.x, 1e-6);
  EXPECT_NEAR(box->m_Cells.Height.GetValue(), laidOut.y, 1e-6);
  // The pin sits on the requested centre, and the extent below shows that the outline is centred
  // on it too.
  EXPECT_NEAR(box->m_Cells.OriginX.GetValue(), centre.x, 1e-6);
  EXPECT_NEAR(box->m_Cells.OriginY.GetValue(), centre.y, 1e-6);
  const CDoubleRect extent = Extent(box);
  EXPECT_NEAR(extent.right - extent.left, laidOut.x, 1e-6);
  EXPECT_NEAR((extent.left + extent.right) / 2, centre.x, 1e-6);
  EXPECT_NEAR((extent.top + extent.bottom) / 2, centre.y, 1e-6);

  CGeometrySection* section = box->GetSection(0);
  // Stops the test here if a row is missing, because the fifth row is read next.
  ASSERT_EQ(section->GetRowCount(), 5);
  CGeometryRow* first = section->GetRow(0);
  CGeometryRow* last = section->GetRow(4);
  // The closing vertex refers to the first by formula rather than holding a copy of its
  // coordinates, so reshaping the first corner keeps the outline closed.
  EXPECT_EQ(CString(last->X.GetFormula()), CString("Geometry1.X1"));
  EXPECT_EQ(CString(last->Y.GetFormula()), CString("Geometry1.Y1"));
  first->X.SetDouble(first->X.GetValue() + 25);
  first->Y.SetDouble(first->Y.GetValue() - 15);
  // Recomputes the two formulas from the moved first vertex, so that the comparison does not rest
  // on values worked out before the move.
  last->X.ForceEvaluate();
  last->Y.ForceEvaluate();
  // Compared exactly, since a plain reference passes the value on without arithmetic.
  EXPECT_EQ(last->X.GetValue(), first->X.GetValue());
  EXPECT_EQ(last->Y.GetValue(), first->Y.GetValue());
  delete box;
}

}  // namespace
