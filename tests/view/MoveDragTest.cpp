// Move and copy drags of the selection, the drop-target search, and the
// ends of line-end and relationship drags, driven from the drag state a
// button-down leaves: the XOR feedback always leaves the window as it was,
// and each drag is one undo step that takes the document back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CUndoList.h"
#include "core/CUndoAction.h"
#include "core/CUndoStep.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/BoundsHitTolerance.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/ui/Input.h"
#include "resources/resource.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/UndoRecordsSupport.h"
#include "view/interaction/DropCandidateIndex.h"

namespace {

using services_support::ServicesFixture;

constexpr UINT kCtrl = 8;
constexpr UINT kShift = 4;
constexpr int kDragMovePending = 1;
constexpr int kDragMove = 34;
constexpr int kDragLineEnd = 36;
constexpr int kDragRelationship = 45;
constexpr int kToolSelect = 0;
constexpr int kToolRelationship = 20;

// A 1-D line on the page whose end glues where the test says once the
// drag finishes, as the glue search would.
class GluingLine : public CShapeObject {
 public:
  int FinishDrag(void* reserved) override {
    const int result = CShapeObject::FinishDrag(reserved);
    if (endTarget != nullptr) m_pGluedEnd = endTarget;
    return result;
  }
  void DetachFromPage(bool invalidateDependents) override {
    if (failDetach) throw std::runtime_error("detach failed");
    CShapeObject::DetachFromPage(invalidateDependents);
  }
  CMapObject* endTarget = nullptr;
  bool failDetach = false;
};

using undo_records::ControlRecordsOfLastStep;

class MoveDrag : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    if (HasFatalFailure()) return;
    // One page unit per pixel, the page's top-left at the client's.
    m_root = painting_support::ShowFirstPage(m_view, 2.5, 0, 0);
    m_context = m_view->GetPageContext();
    m_view->m_snapOptions[0] = 0;
    m_recording.Attach(CreateRecordingDC(800, 600));
    Device()->SetDC(&m_recording);
  }
  void TearDown() override {
    Device()->SetDC(nullptr);
    m_view->FreeConnectorSnapshots();
    m_context->SetDragMode(0);
    ServicesFixture::TearDown();
  }

  CGdiOutputDevice* Device() { return dynamic_cast<CGdiOutputDevice*>(m_context->GetOutputDevice()); }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }

  CShapeObject* Box(double x, double y, int elementType = 0) {
    CShapeObject* box = AddBox(m_root, x, y, 40, 20);
    box->SetElementType(elementType);
    return box;
  }

  // The state a press on hit at start leaves: a pending move, an open step.
  void Press(CMapObject* hit, CDoublePoint start) {
    m_view->m_pHitObject = hit;
    m_view->m_ptDragStart = m_view->m_ptSavedStart = m_view->m_ptDragCur = m_view->m_ptDragPrev = start;
    m_view->m_ptPointer = m_view->m_ptSavedPrev = start;
    m_view->m_Moved = 0;
    m_view->m_FeedbackUndrawn = 1;
    m_context->SetDragMode(kDragMovePending);
    m_document->BeginUndoStep();
    ClearRecordedCalls(m_recording.m_hDC);
  }
  void Move(CDoublePoint to, UINT flags = 0) {
    m_view->m_ptDragPrev = m_view->m_ptDragCur;
    m_view->m_ptSavedPrev = m_view->m_ptPointer;
    m_view->TrackDrag(flags, to, TRUE);
  }
  // The move's end and what the end dispatcher does around it.
  void Release(UINT flags = 0) {
    m_view->m_nDragFlags = static_cast<int>(flags);
    int redraw = 0;
    ASSERT_EQ(m_context->GetDragMode(), kDragMove);
    EXPECT_TRUE(m_view->FinishMoveDrag(m_view->m_ptMoveApplied, &redraw));
    EXPECT_EQ(redraw, 1);
    m_document->EndUndoStep();
    m_context->SetDragMode(0);
    m_view->m_pHitObject = nullptr;
    m_view->m_DropTarget = nullptr;
  }

  // Every XOR figure drawn since the press, drawn an even number of times.
  void ExpectFeedbackGone() {
    std::map<std::string, int> counts;
    for (const std::string& call : GetRecordedCalls(m_recording.m_hDC))
      if (call.find(" rop2=XORPEN") != std::string::npos) ++counts[call];
    EXPECT_FALSE(counts.empty());
    for (const auto& [call, count] : counts) EXPECT_EQ(count % 2, 0) << call;
  }
  int CountXorCalls() {
    int count = 0;
    for (const std::string& call : GetRecordedCalls(m_recording.m_hDC))
      if (call.find(" rop2=XORPEN") != std::string::npos) ++count;
    return count;
  }

  // The page as pins by object id, in page order.
  std::vector<std::tuple<int, double, double>> Dump() {
    std::vector<std::tuple<int, double, double>> dump;
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* object = m_root->GetMember(i);
      dump.emplace_back(object->GetObjectId(), object->m_Cells.OriginX.GetValue(), object->m_Cells.OriginY.GetValue());
    }
    return dump;
  }

  CDC m_recording;
};

TEST_F(MoveDrag, AMoveIsOneUndoStepAndItsFeedbackLeavesNothingBehind) {
  CShapeObject* a = Box(100, 100);
  CShapeObject* b = Box(200, 100);
  const auto before = Dump();
  m_view->AddToSelection(b, 1, 1);

  // A press on an unselected object replaces the selection with it.
  Press(a, CDoublePoint(100, 100));
  Move(CDoublePoint(110, 95));
  EXPECT_EQ(m_context->GetDragMode(), kDragMove);
  EXPECT_EQ(m_view->FindInSelection(a), 0);
  EXPECT_EQ(m_view->FindInSelection(b), -1);
  Move(CDoublePoint(100, 100));
  Move(CDoublePoint(130, 140));
  ASSERT_NO_FATAL_FAILURE(Release());
  ExpectFeedbackGone();

  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 130);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginY.GetValue(), 140);
  EXPECT_EQ(a->m_DragPart, -1);
  EXPECT_EQ(m_view->m_connectorSnapshots.GetSize(), 0);
  const auto after = Dump();
  EXPECT_EQ(Undo()->GetSize(), 1);
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
  m_document->Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(MoveDrag, ShiftAtThePressAddsTheHitObjectToTheSelection) {
  CShapeObject* a = Box(100, 100);
  CShapeObject* b = Box(200, 100);
  m_view->AddToSelection(b, 1, 1);
  Press(a, CDoublePoint(100, 100));
  Move(CDoublePoint(110, 110), kShift);
  EXPECT_NE(m_view->FindInSelection(a), -1);
  EXPECT_NE(m_view->FindInSelection(b), -1);
  ASSERT_NO_FATAL_FAILURE(Release());
  EXPECT_DOUBLE_EQ(b->m_Cells.OriginX.GetValue(), 210);
}

// The decision between move and copy is taken at the release alone.
TEST_F(MoveDrag, CtrlAtTheReleaseCopiesAndPutsTheSourcesBackExactly) {
  CShapeObject* a = Box(100, 100);
  CShapeObject* b = Box(200, 160);
  m_view->AddToSelection(a, 1, 1);
  m_view->AddToSelection(b, 1, 1);
  const auto before = Dump();

  Press(a, CDoublePoint(100, 100));
  Move(CDoublePoint(103.25, 120.5));
  Move(CDoublePoint(137.75, 161.5));
  ASSERT_NO_FATAL_FAILURE(Release(kCtrl));
  ExpectFeedbackGone();

  // The sources hold plain pins and stand where they stood.
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 100);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginY.GetValue(), 100);
  EXPECT_DOUBLE_EQ(b->m_Cells.OriginX.GetValue(), 200);
  EXPECT_DOUBLE_EQ(b->m_Cells.OriginY.GetValue(), 160);
  ASSERT_EQ(m_root->GetMemberCount(), 4);
  CMapObject* copyA = m_root->GetMember(2);
  CMapObject* copyB = m_root->GetMember(3);
  EXPECT_DOUBLE_EQ(copyA->m_Cells.OriginX.GetValue(), 137.75);
  EXPECT_DOUBLE_EQ(copyA->m_Cells.OriginY.GetValue(), 161.5);
  EXPECT_DOUBLE_EQ(copyB->m_Cells.OriginX.GetValue(), 237.75);
  EXPECT_DOUBLE_EQ(copyB->m_Cells.OriginY.GetValue(), 221.5);
  for (CMapObject* copy : {copyA, copyB}) {
    EXPECT_NE(copy->GetObjectId(), a->GetObjectId());
    EXPECT_NE(copy->GetObjectId(), b->GetObjectId());
  }
  EXPECT_NE(copyA->GetObjectId(), copyB->GetObjectId());
  EXPECT_EQ(m_view->GetSelectionCount(), 2);
  EXPECT_NE(m_view->FindInSelection(copyA), -1);
  EXPECT_NE(m_view->FindInSelection(copyB), -1);

  const auto after = Dump();
  EXPECT_EQ(Undo()->GetSize(), 1);
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
  m_document->Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(MoveDrag, ACopyRecordsWhereTheCopiesControlPointsWent) {
  CShapeObject* source = Box(100, 100);
  CControlRow* row = CMapObject::CreateControlRow();
  row->X.SetDouble(20);
  row->Y.SetDouble(30);
  source->AddControlRow(row);
  m_view->AddToSelection(source, 1, 1);
  Press(source, CDoublePoint(100, 100));
  Move(CDoublePoint(140, 150));
  ASSERT_NO_FATAL_FAILURE(Release(kCtrl));
  ASSERT_EQ(m_root->GetMemberCount(), 2);
  CMapObject* copy = m_root->GetMember(1);
  CDoublePoint expected;
  copy->LocalToWorld(&expected, CDoublePoint(20, 30));
  const auto records = ControlRecordsOfLastStep(Undo());
  // The control point's own record and the view's, both of the copy's
  // only control point where the copy has it.
  ASSERT_FALSE(records.empty());
  for (const auto& [target, row, point] : records) {
    EXPECT_EQ(target, copy);
    EXPECT_EQ(row, 0);
    EXPECT_NEAR(point.x, expected.x, 1e-6);
    EXPECT_NEAR(point.y, expected.y, 1e-6);
  }
}

TEST_F(MoveDrag, CtrlHeldDuringTheDragButNotAtTheReleaseMoves) {
  CShapeObject* a = Box(100, 100);
  Press(a, CDoublePoint(100, 100));
  Move(CDoublePoint(120, 100), kCtrl);
  ASSERT_NO_FATAL_FAILURE(Release(0));
  EXPECT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 120);
}

// Twelve objects show twelve outlines; from thirteen on one frame stands
// for them all, whatever their number.
TEST_F(MoveDrag, AboveTwelveObjectsOneFrameReplacesTheOutlines) {
  auto xorCallsOfOneStep = [this](int objects) {
    while (m_root->GetMemberCount() > 0) {
      CMapObject* member = m_root->GetMember(0);
      m_view->RemoveFromSelection(member, 1);
      m_root->RemoveMember(0);
      delete member;
    }
    for (int i = 0; i < objects; ++i) m_view->AddToSelection(Box(60 + 50 * (i % 10), 60 + 40 * (i / 10)), 1, 1);
    Press(m_root->GetMember(0), CDoublePoint(60, 60));
    Move(CDoublePoint(70, 70));
    ClearRecordedCalls(m_recording.m_hDC);
    Move(CDoublePoint(80, 75));
    const int calls = CountXorCalls();
    EXPECT_EQ(m_view->m_nDragCount, objects > 12 ? objects : 0);
    Release();
    m_document->m_Drawing.GetUndoList()->Clear();
    return calls;
  };
  const int one = xorCallsOfOneStep(1);
  EXPECT_GT(one, 0);
  EXPECT_EQ(xorCallsOfOneStep(12), 12 * one);
  const int thirteen = xorCallsOfOneStep(13);
  EXPECT_GT(thirteen, 0);
  EXPECT_LT(thirteen, 12 * one);
  EXPECT_EQ(xorCallsOfOneStep(40), thirteen);
}

TEST_F(MoveDrag, TheFrameOfThirteenObjectsIsErasedAtTheRelease) {
  for (int i = 0; i < 13; ++i) m_view->AddToSelection(Box(60 + 50 * (i % 10), 60 + 40 * (i / 10)), 1, 1);
  Press(m_root->GetMember(0), CDoublePoint(60, 60));
  Move(CDoublePoint(75, 70));
  Move(CDoublePoint(90, 71));
  ASSERT_NO_FATAL_FAILURE(Release());
  ExpectFeedbackGone();
}

TEST_F(MoveDrag, AMovementWithoutTrackingOnlyFollowsThePointer) {
  CShapeObject* a = Box(100, 100);
  Press(a, CDoublePoint(100, 100));
  m_view->TrackDrag(0, CDoublePoint(150, 140), FALSE);
  EXPECT_EQ(m_context->GetDragMode(), kDragMovePending);
  EXPECT_EQ(m_view->m_Moved, 0);
  EXPECT_DOUBLE_EQ(m_view->m_ptPointer.x, 150);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 100);
  EXPECT_EQ(CountXorCalls(), 0);
  m_document->CancelUndoStep();
  m_context->SetDragMode(0);
}

TEST_F(MoveDrag, AStepOfNothingDrawsNothing) {
  CShapeObject* a = Box(100, 100);
  Press(a, CDoublePoint(100, 100));
  Move(CDoublePoint(120, 110));
  ClearRecordedCalls(m_recording.m_hDC);
  Move(CDoublePoint(120, 110));
  EXPECT_EQ(CountXorCalls(), 0);
  ASSERT_NO_FATAL_FAILURE(Release());
}

// Who may be dropped onto whom: topics onto topics but never onto their own
// subtree or present parent without Ctrl, plain objects onto topics, and
// attached objects only with Ctrl.
TEST_F(MoveDrag, TheDropTargetFollowsTheAncestorAndParentRules) {
  CShapeObject* parent = Box(100, 100, 2);
  CShapeObject* child = Box(100, 200, 2);
  CShapeObject* other = Box(300, 100, 2);
  CShapeObject* plain = Box(300, 200, 0);
  CShapeObject* attached = Box(300, 300, 24);
  ASSERT_TRUE(parent->AddChildNoUndo(child, false));

  struct Case {
    const char* name;
    CMapObject* dragged;
    CMapObject* over;
    UINT flags;
    CMapObject* expected;
  };
  const Case cases[] = {
      {"topic over another topic", other, child, 0, child},
      {"child over its parent", child, parent, 0, nullptr},
      {"child over its parent with Ctrl", child, parent, kCtrl, parent},
      {"parent over its child", parent, child, 0, nullptr},
      {"parent over its child with Ctrl", parent, child, kCtrl, child},
      {"plain shape over a topic", plain, other, 0, other},
      {"attached object over a topic", attached, other, 0, nullptr},
      {"attached object over a topic with Ctrl", attached, other, kCtrl, other},
      {"topic over a plain shape", other, plain, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    const CDoublePoint start(c.dragged->m_Cells.OriginX.GetValue(), c.dragged->m_Cells.OriginY.GetValue());
    const CDoublePoint target(c.over->m_Cells.OriginX.GetValue(), c.over->m_Cells.OriginY.GetValue());
    Press(c.dragged, start);
    Move(CDoublePoint(start.x + 5, start.y + 5), c.flags);
    Move(target, c.flags);
    EXPECT_EQ(m_view->m_DropTarget, c.expected);
    EXPECT_EQ(m_view->m_rcTargetFrame.IsRectEmpty(), c.expected == nullptr);
    // Back where it came from, so that the next case finds the same page.
    Move(start, c.flags);
    m_view->m_DropTarget = nullptr;
    ASSERT_NO_FATAL_FAILURE(Release());
    m_view->m_rcTargetFrame.SetRectEmpty();
    m_view->m_rcPrevTargetFrame.SetRectEmpty();
  }
}

// The drop target is the topic under the pointer. A move widens the area
// the next paint covers with every step, and a topic whose outline crosses
// that area is still no target while the pointer is far from it: the
// dropped object stays free where it was let go.
TEST_F(MoveDrag, ADropOnlyTakesATopicUnderThePointer) {
  // An unfilled topic: only its outline is under a pointer.
  CShapeObject* ring = AddBox(m_root, 300, 300, 400, 400);
  ring->SetElementType(2);
  ring->m_FillPattern = 0;
  CShapeObject* dropped = Box(700, 300);
  const struct {
    const char* name;
    CDoublePoint at;
    CMapObject* expected;
  } cases[] = {
      {"on the outline", {500, 320}, ring},
      {"inside the outline, far from it", {300, 320}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    Press(dropped, CDoublePoint(700, 300));
    Move(CDoublePoint(690, 300));
    Move(c.at);
    EXPECT_EQ(m_view->m_DropTarget, c.expected);
    if (c.expected != nullptr) {
      // Back where it came from, so that the next case finds the same page.
      Move(CDoublePoint(700, 300));
      m_view->m_DropTarget = nullptr;
      ASSERT_NO_FATAL_FAILURE(Release());
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(Release());
    EXPECT_EQ(dropped->m_pAttachedTo, nullptr);
    EXPECT_DOUBLE_EQ(dropped->m_Cells.OriginX.GetValue(), c.at.x);
    EXPECT_DOUBLE_EQ(dropped->m_Cells.OriginY.GetValue(), c.at.y);
  }
}

TEST_F(MoveDrag, AGuideFromTheRulerFollowsThePointerAndLeavesNoOutlineBackAtItsStart) {
  CGuideObject* guide = m_view->CreateGuideFromRuler(0, 100, 0);
  ASSERT_NE(guide, nullptr);
  ClearRecordedCalls(m_recording.m_hDC);
  const CDoublePoint start = m_view->m_ptDragStart;
  const CDoublePoint pin(guide->m_Cells.OriginX.GetValue(), guide->m_Cells.OriginY.GetValue());
  Move(CDoublePoint(start.x + 40, start.y + 30));
  EXPECT_TRUE(guide->m_Cells.OriginX.GetValue() != pin.x || guide->m_Cells.OriginY.GetValue() != pin.y);
  Move(start);
  EXPECT_DOUBLE_EQ(guide->m_Cells.OriginX.GetValue(), pin.x);
  EXPECT_DOUBLE_EQ(guide->m_Cells.OriginY.GetValue(), pin.y);
  ExpectFeedbackGone();
  guide->FinishDrag(nullptr);
  m_document->CancelUndoStep();
  if (CWnd::GetCapture() == m_view) ::ReleaseCapture();
}

// The drop-target search asks only the members the kept index gives near
// the pointer. Over a page of overlapping boxes and groups, topics with
// notes, bounds given corner last, empty boxes and boxes across the page,
// at every step of a drag of some topics: a member left out at a point is
// never hit there, on the borders of the hit tolerance and on the note
// markers included, and the target found is the one the walk of every
// member finds.
TEST_F(MoveDrag, TheDropTargetIndexLeavesOutOnlyMembersThatCannotBeHit) {
  std::mt19937 random(11);
  const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  std::vector<CMapObject*> topics;
  std::vector<CDoublePoint> markers;
  for (int i = 0; i < 240; ++i) {
    const double x = uniform(0, 700);
    const double y = uniform(0, 500);
    const double w = i % 9 == 0 ? 0.0 : uniform(1, 40);
    const double h = i % 9 == 0 ? 0.0 : uniform(1, 30);
    CMapObject* member = nullptr;
    switch (i % 4) {
      case 0:
        member = AddBox(m_root, x, y, i % 40 == 0 ? 600 : w, h);
        break;
      case 1: {
        CShapeObject* topic = AddBox(m_root, x, y, w + 60, h + 20);
        topic->SetElementType(2);
        if (i % 3 == 0) {
          topic->Extras().m_Description = "a note";
          topic->RefreshGeometry();
          CDoublePoint probe;
          const CDoublePoint& low = *topic->GetBoundsCorner1();
          for (probe.y = low.y - 40; probe.y <= low.y + h + 60; probe.y += 2)
            for (probe.x = low.x - 40; probe.x <= low.x + w + 100; probe.x += 2)
              if (CDoublePoint at = probe; topic->HitTestNoteIcon(at, false) != nullptr) markers.push_back(probe);
        }
        topics.push_back(topic);
        member = topic;
        break;
      }
      case 2: {
        auto* group = Add(m_root, new CGroupObject, x, y, w, h);
        AddBox(group, x, y, w / 2, h / 2);
        member = group;
        break;
      }
      default:
        member = AddBox(m_root, x, y, w, i % 40 == 3 ? 450 : h);
        break;
    }
    if (i % 5 == 0) member->SetBoundsCorners(*member->GetBoundsCorner2(), *member->GetBoundsCorner1());
  }
  ASSERT_GE(topics.size(), 3u);
  ASSERT_FALSE(markers.empty());
  for (int i = 0; i < 3; ++i) m_view->AddToSelection(topics[static_cast<size_t>(i)], 1, 1);

  CDropCandidateIndex::ResetCheckCounts();
  CDropCandidateIndex::SetCheckedAgainstWalk(true);
  const CDoublePoint start(topics[0]->m_Cells.OriginX.GetValue(), topics[0]->m_Cells.OriginY.GetValue());
  Press(topics[0], start);
  const CDoublePoint tolerance = BoundsHitTolerance(m_context);
  std::vector<int> given;
  int hitsSeen = 0;
  for (int step = 0; step < 6; ++step) {
    Move(CDoublePoint(uniform(0, 700), uniform(0, 500)));
    const CDropCandidateIndex* index = CDropCandidateIndex::For(m_root);
    ASSERT_NE(index, nullptr);
    std::vector<CDoublePoint> points = markers;
    for (int i = 0; i < 40; ++i) points.emplace_back(uniform(-20, 740), uniform(-20, 540));
    // The corners of the members' bounds, widened by the tolerance.
    for (int i = step; i < m_root->GetMemberCount(); i += 6) {
      const CDoublePoint& a = *m_root->GetMember(i)->GetBoundsCorner1();
      const CDoublePoint& b = *m_root->GetMember(i)->GetBoundsCorner2();
      points.emplace_back(std::min(a.x, b.x) - tolerance.x, std::min(a.y, b.y) - tolerance.y);
      points.emplace_back(std::max(a.x, b.x) + tolerance.x, std::max(a.y, b.y) + tolerance.y);
    }
    for (const CDoublePoint& point : points) {
      index->Candidates(point, given);
      ASSERT_TRUE(std::is_sorted(given.begin(), given.end(), [](int a, int b) { return a > b; }));
      for (int i = 0; i < m_root->GetMemberCount(); ++i) {
        CMapObject* member = m_root->GetMember(i);
        const bool hit = member->m_DragPart == -1 && member->HitTestBounds(&point, 3) != nullptr;
        hitsSeen += hit ? 1 : 0;
        if (hit) ASSERT_NE(std::find(given.begin(), given.end(), i), given.end()) << i << " at " << point.x << ", " << point.y;
      }
    }
  }
  CDropCandidateIndex::SetCheckedAgainstWalk(false);
  EXPECT_GT(hitsSeen, 0);
  EXPECT_GT(CDropCandidateIndex::CheckedAnswers(), 0);
  EXPECT_EQ(CDropCandidateIndex::MismatchedAnswers(), 0);
  CDropCandidateIndex::ResetCheckCounts();
  Move(start);
  m_view->m_DropTarget = nullptr;
  Release();
}

// A file may hold topics whose parents form a ring: the walks of the drag
// end instead of going round it.
TEST_F(MoveDrag, TopicsWhoseParentsFormARingStillMoveAndFindTheirTarget) {
  CShapeObject* a = Box(100, 100, 2);
  CShapeObject* b = Box(100, 200, 2);
  CShapeObject* c = Box(300, 100, 2);
  a->m_Children.Add(b);
  b->m_Children.Add(a);
  a->m_pParent = b;
  b->m_pParent = a;
  m_view->AddToSelection(a, 1, 1);
  m_view->AddToSelection(b, 1, 1);
  Press(a, CDoublePoint(100, 100));
  Move(CDoublePoint(110, 100));
  Move(CDoublePoint(300, 100));
  EXPECT_EQ(m_view->m_DropTarget, c);
  m_view->m_DropTarget = nullptr;
  Release();
  a->m_Children.RemoveAll();
  b->m_Children.RemoveAll();
  a->m_pParent = nullptr;
  b->m_pParent = nullptr;
}

// ---- Line ends and relationships, from the state their tracking leaves ----

class ConnectionEnds : public MoveDrag {
 protected:
  GluingLine* Line(double x1, double y1, double x2, double y2) {
    auto* line = Add(m_root, new GluingLine, (x1 + x2) / 2, (y1 + y2) / 2, 10, 10);
    line->m_Is2D = 0;
    shape_scene::SetPlain(line->LineEnds().BeginX, x1);
    shape_scene::SetPlain(line->LineEnds().BeginY, y1);
    shape_scene::SetPlain(line->LineEnds().EndX, x2);
    shape_scene::SetPlain(line->LineEnds().EndY, y2);
    return line;
  }
  std::vector<int> StepCodes() {
    std::vector<int> codes;
    CUndoStep* step = Undo()->GetOpenStep();
    for (INT_PTR i = step != nullptr ? step->GetSize() - 1 : -1; i >= 0; --i) codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }
};

TEST_F(ConnectionEnds, ALineEndRecordsWhereItStoodAndTheGlueOfTheDraggedEnd) {
  CShapeObject* target = Box(300, 300);
  GluingLine* line = Line(50, 50, 250, 250);
  m_view->AddToSelection(line, 1, 1);
  m_document->BeginUndoStep();
  m_context->SetDragMode(kDragLineEnd);
  m_view->m_ptDragStart = CDoublePoint(250, 250);
  // The end stood 2 and 3 units off the press.
  m_view->m_pointMoves.Add(CPointMove{0, 1, 2.0, 3.0});
  shape_scene::SetPlain(line->LineEnds().EndX, 300);
  shape_scene::SetPlain(line->LineEnds().EndY, 300);
  line->endTarget = target;

  EXPECT_TRUE(m_view->FinishLineEndDrag());
  EXPECT_EQ(StepCodes(), (std::vector<int>{UndoEndPoint, 116}));
  CUndoStep* step = Undo()->GetOpenStep();
  const auto* record = dynamic_cast<CEndPointUndoRecord*>(step->GetAt(step->GetSize() - 1)->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_DOUBLE_EQ(record->m_X, 252);
  EXPECT_DOUBLE_EQ(record->m_Y, 253);
  EXPECT_EQ(record->m_End, 1);
  EXPECT_EQ(line->m_HitIndex, -1);
  m_view->m_pointMoves.RemoveAll();
  m_document->EndUndoStep();
}

TEST_F(ConnectionEnds, ARelationshipGluedAtBothEndsIsOneNamedStep) {
  CShapeObject* from = Box(100, 100, 2);
  CShapeObject* to = Box(300, 100, 2);
  GluingLine* line = Line(100, 100, 200, 100);
  line->m_pGluedBegin = from;
  line->endTarget = to;
  m_context->m_Tool = kToolRelationship;
  m_view->m_PreviousTool = kToolSelect;
  m_document->BeginUndoStep();
  m_context->SetDragMode(kDragRelationship);
  m_view->m_pDragObjectB = line;
  m_view->m_ptDragCur = CDoublePoint(300, 100);

  EXPECT_TRUE(m_view->FinishRelationshipDrag());
  EXPECT_EQ(StepCodes(), (std::vector<int>{48, 115, 116, UndoKindStepName}));
  EXPECT_EQ(Undo()->GetOpenStep()->GetAt(0)->GetValue(), IDS_UNDO_INSERT_RELATIONSHIP);
  EXPECT_EQ(m_view->GetSelectionCount(), 1);
  EXPECT_EQ(m_view->FindInSelection(line), 0);
  EXPECT_EQ(m_view->m_pDragObjectB, nullptr);
  EXPECT_EQ(m_context->m_Tool, kToolSelect);
  m_document->EndUndoStep();
}

TEST_F(ConnectionEnds, ARelationshipThatReachesNoTopicLeavesNoTrace) {
  CShapeObject* from = Box(100, 100, 2);
  m_document->BeginUndoStep();
  const int members = m_root->GetMemberCount();
  GluingLine* line = Line(100, 100, 200, 100);
  line->m_pGluedBegin = from;
  const int id = line->GetObjectId();
  m_context->m_Tool = kToolRelationship;
  m_view->m_PreviousTool = kToolSelect;
  m_context->SetDragMode(kDragRelationship);
  m_view->m_pDragObjectB = line;
  m_view->m_ptDragCur = CDoublePoint(400, 400);

  EXPECT_TRUE(m_view->FinishRelationshipDrag());
  EXPECT_EQ(m_root->GetMemberCount(), members);
  const std::vector<int>& free = m_document->m_Drawing.GetPage(0)->GetFreeIds();
  EXPECT_NE(std::find(free.begin(), free.end(), id), free.end());
  EXPECT_TRUE(StepCodes().empty());
  EXPECT_TRUE(Undo()->IsRecording());
  EXPECT_EQ(m_context->m_Tool, kToolSelect);
  EXPECT_FALSE(m_document->EndUndoStep());
  EXPECT_EQ(Undo()->GetSize(), 0);
}

TEST_F(ConnectionEnds, ADiscardThatFailsStillSwitchesRecordingBackOn) {
  Box(100, 100, 2);
  m_document->BeginUndoStep();
  GluingLine* line = Line(100, 100, 200, 100);
  line->failDetach = true;
  m_context->SetDragMode(kDragRelationship);
  m_view->m_pDragObjectB = line;
  m_view->m_ptDragCur = CDoublePoint(400, 400);
  ASSERT_TRUE(Undo()->IsRecording());
  EXPECT_THROW(m_view->FinishRelationshipDrag(), std::runtime_error);
  EXPECT_TRUE(Undo()->IsRecording());
  m_document->CancelUndoStep();
}

}  // namespace
