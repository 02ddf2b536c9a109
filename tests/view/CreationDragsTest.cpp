// Drawing new objects with the drawing tools through real presses, moves
// and releases: what each tool makes, how it is recorded for undo, the
// freehand simplification, and the feedback every drag takes off again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/CUndoAction.h"
#include "document/LoadText.h"
#include "geometry/CGeometryRow.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "resources/resource.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/DrawingDragSupport.h"
#include "tests/view/HyperlinkSupport.h"
#include "view/interaction/FreehandPath.h"

namespace {

using drawing_drag::DrawingDragFixture;

// Codes of the undo records expected when the begin or the end of a line is glued to an object.
// They are compared with the last step's codes together with the named ones.
constexpr int kGlueBegin = 115;
constexpr int kGlueEnd = 116;

// ---- The freehand rule on its own ----

TEST(FreehandPath, AKnotIsNeededWhereThePathBendsTwentyPixelsOffItsChordOrTheListIsFull) {
  // One unit is two pixels: the bend is measured in pixels.
  CDoublePoint points[kFreehandMostPoints];
  // The points lie on the x axis one unit apart, so with a pointer on the same axis none of them
  // is off the chord.
  for (int i = 0; i < kFreehandMostPoints; ++i) points[i] = CDoublePoint(i, 0);
  struct Case {
    const char* name;
    int count;
    CDoublePoint off;  // replaces point 5 when count allows
    CDoublePoint current;
    bool knot;
  };
  // At two pixels per unit, a point 9.95 units off is 19.9 pixels away and needs no knot, while 10
  // units make exactly 20 and do, so the limit itself counts. A pointer turned back to (-200, 0)
  // leaves the points on the chord's line. One at (0, 200) puts point 49 at 98 pixels from it.
  const Case cases[] = {
      {"empty list", 0, {5, 0}, {200, 0}, false},
      {"straight, 99 kept", 99, {5, 0}, {200, 0}, false},
      {"straight, list full", 100, {5, 0}, {200, 0}, true},
      {"point 19.9 pixels off", 50, {5, 9.95}, {200, 0}, false},
      {"point 20 pixels off", 50, {5, 10}, {200, 0}, true},
      {"point off on the other side", 50, {5, -10}, {200, 0}, true},
      {"pointer turned back across", 50, {5, 0}, {-200, 0}, false},
      {"pointer turned square", 50, {5, 0}, {0, 200}, true},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy, because point 5 is overwritten.
    CDoublePoint list[kFreehandMostPoints];
    std::copy(points, points + kFreehandMostPoints, list);
    list[5] = c.off;
    EXPECT_EQ(FreehandNeedsKnot(list, c.count, c.current, 2.0, 2.0), c.knot) << c.name;
  }
}

// ---- Drags of the drawing tools ----

class CreationDrags : public DrawingDragFixture {
 protected:
  int Members() { return m_root->GetMemberCount(); }
  // New objects are appended to the group, so the last member is the one the drag has just made.
  CMapObject* Last() { return m_root->GetMember(m_root->GetMemberCount() - 1); }
  // Gives the place of a geometry row on the page. The row's cells hold coordinates local to the
  // object, so they go through its transform. The object must be a shape that has this section and
  // row.
  CDoublePoint RowOnPage(CMapObject* object, int section, int row) {
    auto* shape = dynamic_cast<CShapeObject*>(object);
    CGeometryRow* r = shape->GetGeometryRow(section, row);
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(r->X.GetValue(), r->Y.GetValue()));
    return page;
  }
};

TEST_F(CreationDrags, AStraightFreehandStrokeGetsNoKnotUntilAHundredPointsAreKept) {
  m_context->m_Tool = ToolSpline;
  const CPoint from(100, 300);
  Press(from);
  // The first move keeps the press and the pointer; each later one adds one.
  for (int i = 1; i <= 99; ++i) MoveTo(CPoint(from.x + 8 + 2 * i, from.y));
  // The first move brings the list to two points and the other 98 fill it to a hundred, yet
  // nothing is fixed so far, because the list is checked against its limit on the next move.
  ASSERT_EQ(m_context->GetDragMode(), DragCreatePath);
  CMapObject* path = m_view->m_pDragObjectB;
  EXPECT_EQ(path->GetGeometryRowCount(0), 3) << "start, spline start and the moving knot";
  EXPECT_EQ(m_view->m_nPolyPoints, kFreehandMostPoints);
  MoveTo(CPoint(from.x + 8 + 200, from.y));
  // The full list forces a knot although the stroke is straight. The path gains one row and
  // collecting starts again with a single point.
  EXPECT_EQ(path->GetGeometryRowCount(0), 4);
  EXPECT_EQ(m_view->m_nPolyPoints, 1);
  Up(CPoint(from.x + 8 + 200, from.y));
  ExpectCleanEnd();
}

TEST_F(CreationDrags, ASharpBendFixesAKnotAtTheLastPointCollected) {
  m_context->m_Tool = ToolSpline;
  const CPoint from(100, 300);
  Press(from);
  CPoint last;
  // Ten moves, ten pixels apart, end 100 pixels to the right of the press at (200, 300). All lie
  // on one line, so the path still has its three rows.
  for (int i = 0; i < 10; ++i) {
    last = CPoint(from.x + 10 + 10 * i, from.y);
    MoveTo(last);
  }
  CMapObject* path = m_view->m_pDragObjectB;
  ASSERT_EQ(path->GetGeometryRowCount(0), 3);
  const CDoublePoint collected = Page(last);
  // Straight down from the last point: every kept point lies far off the
  // new chord.
  MoveTo(CPoint(last.x, last.y + 60));
  // The chord now runs from the press at (100, 300) to (200, 360), and the last collected point,
  // (200, 300), is about 51 pixels away from it, well over the limit of twenty.
  ASSERT_EQ(path->GetGeometryRowCount(0), 4);
  // Rows 0 and 1 start the path and row 3 follows the pointer, so row 2 is the knot just fixed. It
  // belongs where the pointer was before the turn, not where it is now.
  const CDoublePoint knot = RowOnPage(path, 0, 2);
  EXPECT_NEAR(knot.x, collected.x, 1e-6);
  EXPECT_NEAR(knot.y, collected.y, 1e-6);
  Up(CPoint(last.x, last.y + 60));
  ExpectCleanEnd();
}

TEST_F(CreationDrags, CtrlWithASegmentToolAppendsASectionOnlyToASelectedShape) {
  for (const bool selected : {true, false}) {
    SCOPED_TRACE(selected ? "a shape selected" : "nothing selected");
    CShapeObject* shape = Box(300, 300);
    m_view->ClearSelection(-1);
    if (selected) m_view->AddToSelection(shape, 1, 1);
    // Taken after the box is in place, so undoing the drag has to bring back exactly this state,
    // box included.
    const std::string before = Dump();
    const int members = Members();
    const int steps = Undo()->GetPosition();
    m_context->m_Tool = ToolLine;
    Hold(VK_CONTROL);
    ForgetRecordedCalls();
    // Ctrl is given both as a held key and in the flags of the mouse messages, so the two sources
    // agree whichever one is read.
    Drag({Device(800, 600), Device(900, 650), Device(1000, 700)}, MK_CONTROL);
    Let(VK_CONTROL);
    ExpectCleanEnd();
    ASSERT_EQ(Undo()->GetPosition(), steps + 1);
    // With a shape selected, the drag adds a second section to it and undo only has to remove that
    // section. Otherwise the same drag makes an object of its own, and undo removes the object.
    if (selected) {
      EXPECT_EQ(Members(), members);
      EXPECT_EQ(shape->GetGeometrySectionCount(), 2);
      EXPECT_EQ(LastStepCodes({UndoRemoveSection, UndoRemoveObject}), std::vector<int>{UndoRemoveSection});
    } else {
      EXPECT_EQ(Members(), members + 1);
      EXPECT_EQ(shape->GetGeometrySectionCount(), 1);
      EXPECT_EQ(LastStepCodes({UndoRemoveSection, UndoRemoveObject}), std::vector<int>{UndoRemoveObject});
    }
    m_document->Undo();
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(CreationDrags, ALineRecordsItsCreationAndTheGlueOfEachEndItDroppedOnAnObject) {
  CShapeObject* from = Box(400, 400);
  CShapeObject* to = Box(1200, 400);
  struct Case {
    const char* name;
    int tool;
    bool ontoObject;
    std::vector<int> codes;
    int kind;  // of the object made
  };
  const Case cases[] = {
      {"connector glued at both ends", ToolConnector, true, {UndoRemoveObject, kGlueBegin, kGlueEnd}, 5},
      {"connector with a free end", ToolConnector, false, {UndoRemoveObject, kGlueBegin}, 5},
      {"direct connector glued at both ends", ToolDirectConnector, true, {UndoRemoveObject, kGlueBegin, kGlueEnd}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Dump();
    const int members = Members();
    m_context->m_Tool = c.tool;
    ForgetRecordedCalls();
    // Device(1200, 900) lies well below the box at (1200, 400), so the line ends on empty page and
    // its end stays unglued.
    const CPoint end = c.ontoObject ? Device(1200, 400) : Device(1200, 900);
    Drag({Device(400, 400), Device(700, 420), end});
    ExpectCleanEnd();
    ASSERT_EQ(Members(), members + 1);
    CMapObject* line = Last();
    EXPECT_EQ(line->GetType(), c.kind);
    EXPECT_EQ(line->Is2D(), 0);
    EXPECT_EQ(line->m_pGluedBegin, from);
    EXPECT_EQ(line->m_pGluedEnd, c.ontoObject ? to : nullptr);
    // All three codes are asked for, so a free end shows up as a missing record, and the order is
    // checked too: the object is created first, then its begin is glued, then its end.
    EXPECT_EQ(LastStepCodes({UndoRemoveObject, kGlueBegin, kGlueEnd}), c.codes);
    // The new line is the first entry of the selection.
    EXPECT_EQ(m_view->FindInSelection(line), 0);
    m_document->Undo();
    // One Undo has to remove the line and its glue together, which also gives the next case the
    // same starting state.
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(CreationDrags, AFrameWithoutExtentMakesNothingAndAReversedFrameTheSameShape) {
  for (const int tool : {ToolRectangle, ToolEllipse}) {
    SCOPED_TRACE(tool);
    m_context->m_Tool = tool;
    const int members = Members();
    const int steps = Undo()->GetPosition();
    const CPoint a = Device(400, 300);
    const CPoint b = Device(900, 700);
    ForgetRecordedCalls();
    // The pointer leaves the corner and returns to it before the release, so the drag really
    // starts but its frame ends with no width and no height.
    Drag({a, CPoint(a.x + 40, a.y + 30), a});
    ExpectCleanEnd();
    EXPECT_EQ(Members(), members) << "nothing made";
    EXPECT_EQ(Undo()->GetPosition(), steps) << "nothing recorded";

    std::string shapes[2];
    // Draws the same frame twice, from corner a to b and then from b to a. Undoing after each
    // round lets both start from the same drawing.
    for (int reversed = 0; reversed < 2; ++reversed) {
      ForgetRecordedCalls();
      if (reversed == 0)
        Drag({a, CPoint(a.x + 40, a.y + 30), b});
      else
        Drag({b, CPoint(b.x - 40, b.y - 30), a});
      ExpectCleanEnd();
      ASSERT_EQ(Members(), members + 1);
      EXPECT_EQ(LastStepCodes({UndoRemoveObject}), std::vector<int>{UndoRemoveObject});
      std::ostringstream out;
      DrawingDragFixture::DumpGroup(out, m_root, 0);
      // Its place and size; its outline starts at the corner pressed.
      const std::string line = out.str().substr(out.str().rfind(" type "));
      shapes[reversed] = line.substr(0, line.find(" s0:"));
      m_document->Undo();
      EXPECT_EQ(Members(), members);
    }
    EXPECT_EQ(shapes[0], shapes[1]);
  }
}

TEST_F(CreationDrags, ATextBoxFrameEndsInEditingOfABoxWithoutLineOrFill) {
  m_context->m_Tool = ToolTextBox;
  const int members = Members();
  ForgetRecordedCalls();
  Drag({Device(400, 300), Device(500, 350), Device(900, 600)});
  ExpectCleanEnd();
  ASSERT_EQ(Members(), members + 1);
  auto* box = dynamic_cast<CShapeObject*>(Last());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_LinePattern, 0);
  EXPECT_EQ(box->m_FillPattern, 0);
  // The release alone opens the new box for editing, without a further click. The step recorded by
  // then holds the creation of the box.
  EXPECT_TRUE(m_view->IsEditingText());
  EXPECT_EQ(m_view->m_pEditedShape, box);
  EXPECT_EQ(LastStepCodes({UndoRemoveObject}), std::vector<int>{UndoRemoveObject});
}

TEST_F(CreationDrags, ShiftKeepsTheSelectionAndAddsTheNewObjectToIt) {
  CShapeObject* kept = Box(300, 300);
  for (const int tool : {ToolConnector, ToolLine}) {
    for (const bool shift : {false, true}) {
      SCOPED_TRACE(std::to_string(tool) + (shift ? " with Shift" : " without Shift"));
      // Objects from earlier rounds stay in the drawing, so the selection is set back to the kept
      // box alone each time.
      m_view->ClearSelection(-1);
      m_view->AddToSelection(kept, 1, 1);
      m_context->m_Tool = tool;
      const UINT keys = shift ? MK_SHIFT : 0;
      if (shift) Hold(VK_SHIFT);
      Drag({Device(800, 800), Device(900, 850), Device(1000, 900)}, keys);
      if (shift) Let(VK_SHIFT);
      // The search gives a position in the selection, negative when the object is not there. The
      // new object must be selected in every case, the old one only with Shift.
      EXPECT_GE(m_view->FindInSelection(Last()), 0);
      EXPECT_EQ(m_view->FindInSelection(kept) >= 0, shift);
      EXPECT_EQ(m_view->GetSelectionCount(), shift ? 2 : 1);
    }
  }
}

TEST_F(CreationDrags, APathContinuedFromItsEndVertexGrowsByASegmentThatUndoTakesOff) {
  m_context->m_Tool = ToolLine;
  Drag({Device(400, 400), Device(500, 420), Device(800, 400)});
  ASSERT_EQ(m_context->GetDragMode(), DragNone);
  CMapObject* path = Last();
  // A line has two rows, its start and its end, so the segment added later becomes row 2.
  ASSERT_EQ(path->GetGeometryRowCount(0), 2);
  ASSERT_EQ(m_view->FindInSelection(path), 0);
  CPoint onEnd;
  // Searches around the end of the line for a pixel where the hit test reports a vertex, so that
  // the press below is sure to land on the handle.
  ASSERT_TRUE(FindHandle(path, HitVertex, CDoublePoint(800, 400), 20, &onEnd));
  const std::string before = Dump();
  const int members = Members();
  ForgetRecordedCalls();
  Press(onEnd);
  // The press alone decides nothing. The first move turns it into appending a segment, because the
  // vertex is the end of the path.
  ASSERT_EQ(m_context->GetDragMode(), DragVertexPending);
  MoveTo(Device(900, 500));
  EXPECT_EQ(m_context->GetDragMode(), DragAppendSegment);
  MoveTo(Device(1000, 700));
  Up(Device(1000, 700));
  ExpectCleanEnd();
  EXPECT_EQ(Members(), members);
  EXPECT_EQ(path->GetGeometryRowCount(0), 3);
  const CDoublePoint added = RowOnPage(path, 0, 2);
  EXPECT_NEAR(added.x, Page(Device(1000, 700)).x, 1e-6);
  EXPECT_NEAR(added.y, Page(Device(1000, 700)).y, 1e-6);
  // Undo cuts the section back to its old length. Asking for UndoRemoveObject as well shows that
  // the path was extended and no new object was recorded.
  EXPECT_EQ(LastStepCodes({UndoTruncateSection, UndoRemoveObject}), std::vector<int>{UndoTruncateSection});
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(CreationDrags, AGuideDraggedOutOfARulerIsOneStepThatUndoRemoves) {
  // Switched on before the dump is taken, so the setting is part of the state that undo has to
  // restore.
  m_document->m_Drawing.m_ShowGuides = 1;
  const std::string before = Dump();
  const int members = Members();
  const int steps = Undo()->GetPosition();
  ForgetRecordedCalls();
  const CPoint from = Device(600, 20);
  // This call takes the place of the button press: it makes the guide and leaves the view in the
  // middle of a drag, which the moves and the release then finish.
  CGuideObject* guide = m_view->CreateGuideFromRuler(from.x, from.y, 1);
  ASSERT_NE(guide, nullptr);
  ASSERT_EQ(m_context->GetDragMode(), DragNewGuide);
  MoveTo(Device(600, 200));
  MoveTo(Device(600, 400));
  Up(Device(600, 400));
  ExpectCleanEnd();
  ASSERT_EQ(Members(), members + 1);
  EXPECT_EQ(Undo()->GetPosition(), steps + 1);
  EXPECT_EQ(LastStepCodes({UndoRemoveObject}), std::vector<int>{UndoRemoveObject});
  m_document->Undo();
  EXPECT_EQ(Members(), members);
  EXPECT_EQ(Dump(), before);
}

// ---- Relationships between topics ----

class RelationshipDrags : public CreationDrags {};

TEST_F(RelationshipDrags, ARelationshipDrawnFromTopicToTopicIsOneNamedStepThatUndoes) {
  // Provides the masters for as long as it is in scope. Without a relationship master the drag
  // ends on its first move, so the test cannot go on unless they are loaded.
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  CShapeObject* from = Box(400, 400, 200, 100, 2);
  CShapeObject* to = Box(1200, 400, 200, 100, 2);
  const std::string before = Dump();
  const int members = Members();
  const int steps = Undo()->GetPosition();
  m_context->m_Tool = ToolRelationship;
  // The tool to go back to has to be set by hand here, since no real tool change came before. The
  // check after the drag expects the view to have returned to it.
  m_view->m_PreviousTool = ToolSelect;
  ForgetRecordedCalls();
  Drag({Device(400, 400), Device(600, 450), Device(1200, 400)});
  ExpectCleanEnd();
  ASSERT_EQ(Members(), members + 1);
  CMapObject* line = Last();
  EXPECT_EQ(line->GetElementType(), 21);
  EXPECT_EQ(line->m_pGluedBegin, from);
  EXPECT_EQ(line->m_pGluedEnd, to);
  EXPECT_EQ(Undo()->GetPosition(), steps + 1);
  // The codes asked for and the codes expected are the same four, so each must be in the step once
  // and in this order: creation, both glue records, then the step's name.
  EXPECT_EQ(LastStepCodes({UndoRemoveObject, kGlueBegin, kGlueEnd, UndoKindStepName}),
            (std::vector<int>{UndoRemoveObject, kGlueBegin, kGlueEnd, UndoKindStepName}));
  EXPECT_EQ(m_context->m_Tool, ToolSelect);
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(RelationshipDrags, AMissingRelationshipMasterEndsTheDragWithAMessage) {
  // Taking the libraries away makes the master impossible to find. They and the prompt are set for
  // the whole process, so both are put back at the end. The prompt is also a local object that
  // must not stay in use after the test.
  IBuiltInLibraries* previous = SetBuiltInLibraries(nullptr);
  link_support::RecordingPrompt prompt;
  IPrompt* previousPrompt = SetPrompt(&prompt);
  Box(400, 400, 200, 100, 2);
  const std::string before = Dump();
  const int steps = Undo()->GetPosition();
  m_context->m_Tool = ToolRelationship;
  Press(Device(400, 400));
  MoveTo(Device(600, 450));
  // The drag is given up on the first move, while the button is still down. No step may stay open
  // and the capture must be gone, or the rest of the gesture would still reach the drag.
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_NE(::GetCapture(), Window());
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, LoadText(IDS_RELATIONSHIP_MASTER_MISSING).Str());
  MoveTo(Device(800, 450));
  Up(Device(800, 450));
  // The remaining move and the release belong to a drag that no longer exists, so they must not
  // repeat the message or change the drawing.
  EXPECT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Undo()->GetPosition(), steps);
  SetPrompt(previousPrompt);
  SetBuiltInLibraries(previous);
}

// ---- A line end reached by a real drag ----

TEST_F(CreationDrags, ALineEndDraggedOntoAnObjectGluesThereAndUndoesInOneStep) {
  Box(1200, 700);
  // Built directly and not with a tool, so that the only step to check is the one made by dragging
  // its end.
  auto* line = new CShapeObject(m_root, CDoublePoint(400, 400), CDoublePoint(800, 400));
  m_root->AddChild(line);
  line->RefreshGeometry();
  m_view->AddToSelection(line, 1, 1);
  CPoint onEnd;
  int end = -1;
  ASSERT_TRUE(FindHandle(line, HitLineEnd, CDoublePoint(800, 400), 20, &onEnd, &end));
  // The ends are counted from 0, so 1 is the end at (800, 400). The variable starts at -1, which
  // shows that the search has set it.
  ASSERT_EQ(end, 1);
  const std::string before = Dump();
  ForgetRecordedCalls();
  Press(onEnd);
  // As with a vertex, the press only marks the end as a candidate, and it takes a move to start
  // the drag.
  ASSERT_EQ(m_context->GetDragMode(), DragLineEndPending);
  MoveTo(Device(900, 500));
  EXPECT_EQ(m_context->GetDragMode(), DragLineEnd);
  MoveTo(Device(1200, 700));
  Up(Device(1200, 700));
  ExpectCleanEnd();
  // The drag must have changed something, or the comparison after Undo would hold without proving
  // anything.
  EXPECT_NE(Dump(), before);
  EXPECT_EQ(LastStepCodes({UndoEndPoint}), std::vector<int>{UndoEndPoint});
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

}  // namespace
