// The map view's services around the selection: tool changes, the centre of
// a list of objects, the copy of the selection into a group, the New Window
// command and the view settings a read document brings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/CLayerBar.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "document/CPendingViewState.h"
#include "mapstructure/CMapOperations.h"
#include "objects/guide/CGuideObject.h"
#include "tests/view/SelectionServicesSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using services_support::TrackedBox;

// Shared setup for the tests below, on top of the painted window the base fixture opens.
// SelectThreeBoxes gives a selection with cleared draw and handle counters, and
// SecondViewOnThePage adds a second window on the same objects. The second step paints the boxes
// again, so a test that uses both has to clear the draw counters once more.
class SelectionServices : public services_support::ServicesFixture {
 protected:
  // Three boxes side by side, all selected, with the page painted and their
  // counters cleared.
  std::vector<TrackedBox*> SelectThreeBoxes() {
    std::vector<TrackedBox*> boxes;
    for (int i = 0; i < 3; ++i) {
      // Centres at x = 400, 900 and 1400 fall on pixels 62, 102 and 142 (30 + 0.08 * x), and y =
      // 600 on pixel 68, so the boxes lie well inside the 240 by 180 client area.
      boxes.push_back(AddBox<TrackedBox>(m_root, 400 + 500 * i, 600));
      m_view->AddToSelection(boxes.back(), 1, 1);
    }
    m_view->Invalidate(FALSE);
    m_driver.Pump();
    // A draw count above zero proves that a paint reaches the box. Without that, a count of zero
    // later in a test would prove nothing.
    for (TrackedBox* box : boxes) {
      EXPECT_GT(box->draws, 0) << "the paint reaches the box";
      box->draws = 0;
      box->invalidated = 0;
      box->tools.clear();
    }
    m_context->SetOutputTargets(CDoubleRect());
    return boxes;
  }

  // Returns null when no second view opens, which the caller must check. Zoom and origin match the
  // first view, so a box covers the same pixels in both windows.
  CPlexarView* SecondViewOnThePage() {
    CPlexarView* other = SecondView();
    if (other == nullptr) return nullptr;
    SetClientSize(other, kClientWidth, kClientHeight);
    painting_support::ShowFirstPage(other, 0.2, 30, 20);
    // The root group refers to one page context at a time. Showing the page in the other view may
    // rebind it, so it is handed back to the first view's context, which the tests go on using.
    m_root->SetPageContext(m_context);
    other->Invalidate(FALSE);
    m_driver.Pump();
    return other;
  }
};

// ---- Tool changes ----

TEST_F(SelectionServices, ChoosingTheRotateToolRedrawsTheHandlesOfThreeObjectsAtOnceWithoutARepaint) {
  std::vector<TrackedBox*> boxes = SelectThreeBoxes();

  // The order matters: BeginToolChange has to run while the context still holds the old tool, and
  // EndToolChange after the new one is stored. The recorded tools show it, first 0 and then
  // ToolRotate.
  m_view->BeginToolChange();
  for (TrackedBox* box : boxes) EXPECT_EQ(box->tools, std::vector<int>{0}) << "the old tool's handle area";
  EXPECT_FALSE(m_context->m_DirtyRect.IsNull());
  m_context->m_Tool = ToolRotate;
  m_view->EndToolChange();

  for (TrackedBox* box : boxes) {
    EXPECT_EQ(box->tools, (std::vector<int>{0, ToolRotate}));
    EXPECT_EQ(box->invalidated, 2);
  }
  // The handles were drawn straight onto the window: nothing of the page
  // is drawn again, now or by a paint left waiting.
  EXPECT_TRUE(m_context->m_DirtyRect.IsNull());
  // Pumping delivers a paint that was only queued, so the zero draw counts below also cover a
  // deferred repaint.
  m_driver.Pump();
  for (TrackedBox* box : boxes) EXPECT_EQ(box->draws, 0);
  EXPECT_EQ(m_view->m_bFullRepaint, 0);
}

// Unlike the rotate case, a text edit is open here and two windows show the page. Both views must
// end with an empty dirty rectangle, and the root must still be bound to the first view's context.
TEST_F(SelectionServices, ChangingToolsWhileATopicsTextIsEditedEndsTheEditingAndRefreshesEveryViewOfThePage) {
  std::vector<TrackedBox*> boxes = SelectThreeBoxes();
  CPlexarView* other = SecondViewOnThePage();
  ASSERT_NE(other, nullptr);
  m_driver.Pump();
  // Opening the second view painted the boxes after their counters were cleared. Both windows draw
  // the same objects and so add to the same counters.
  for (TrackedBox* box : boxes) box->draws = 0;
  ASSERT_TRUE(m_view->BeginTextEdit(boxes[1], nullptr, 1, 0));

  m_view->BeginToolChange();
  m_context->m_Tool = ToolTextBox;
  m_view->EndToolChange();

  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  EXPECT_FALSE(m_view->m_pTextEditor->IsWindowVisible());
  EXPECT_TRUE(m_context->m_DirtyRect.IsNull());
  EXPECT_TRUE(other->GetPageContext()->m_DirtyRect.IsNull());
  EXPECT_EQ(m_root->GetPageContext(), m_context);
  // Each box's handle area lies on the box: both views drew every one,
  // at once or, in a view waiting to be painted whole, by that paint.
  m_driver.Pump();
  // One draw from each of the two views makes 2. A lower count means a view was missed, a higher
  // one that a view drew the box twice.
  for (TrackedBox* box : boxes) EXPECT_EQ(box->draws, 2);
}

// ---- Centres and copies ----

TEST_F(SelectionServices, ListBoundsAverageTheBoxCentresOfVisibleObjectsOtherThanGuides) {
  // The two counted boxes differ in size on purpose, so that an average of centres and the centre
  // of the joint bounds give different points.
  CShapeObject* left = AddBox(m_root, 300, 400, 200, 100);
  CShapeObject* right = AddBox(m_root, 900, 800, 400, 300);
  CShapeObject* hidden = AddBox(m_root, 5000, 5000);
  m_document->m_Drawing.SetLayerVisible(1, 0);
  hidden->m_LayerIndex = 1;
  auto* guide = Add(m_root, new CGuideObject, 3000, 3000, 0, 0);

  CMapObjectArray objects;
  // The hidden box and the guide stand between the two counted boxes, so skipping them must not
  // end the walk through the list.
  for (CMapObject* object : {static_cast<CMapObject*>(left), static_cast<CMapObject*>(hidden),
                             static_cast<CMapObject*>(guide), static_cast<CMapObject*>(right)})
    objects.Add(object);
  CDoublePoint centre;
  // The result is a flag and not a count: two objects are averaged here and it is 1.
  ASSERT_EQ(m_view->GetListBounds(objects, centre), 1);
  // (300 + 900) / 2 and (400 + 800) / 2 both give 600. The centre of the joint bounds, 200 to 1100
  // by 350 to 950, would be (650, 650).
  EXPECT_DOUBLE_EQ(centre.x, 600);
  EXPECT_DOUBLE_EQ(centre.y, 600);

  // Nothing counted: the point keeps what it held.
  CMapObjectArray uncounted;
  uncounted.Add(hidden);
  uncounted.Add(guide);
  CDoublePoint untouched(-7, 9);
  EXPECT_EQ(m_view->GetListBounds(uncounted, untouched), 0);
  EXPECT_DOUBLE_EQ(untouched.x, -7);
  EXPECT_DOUBLE_EQ(untouched.y, 9);
}

TEST_F(SelectionServices, CopiesOfSeveralObjectsKeepTheirStackingOrderNotTheSelectionOrder) {
  // Widths tell the copies apart.
  CShapeObject* bottom = AddBox(m_root, 300, 300, 110, 100);
  // Never selected, so a copy 120 wide would show that the group was built from the page and not
  // from the selection.
  AddBox(m_root, 600, 300, 120, 100);
  CShapeObject* top = AddBox(m_root, 900, 300, 130, 100);
  auto* guide = Add(m_root, new CGuideObject, 3000, 3000, 0, 0);
  // A guide can be selected only while this is set. Without it the selection would hold two
  // entries and the guide's absence from the copy would go untested.
  m_document->m_Drawing.m_GuideGlue = 1;
  m_view->AddToSelection(top, 1, 1);
  m_view->AddToSelection(guide, 1, 1);
  m_view->AddToSelection(bottom, 1, 1);
  ASSERT_EQ(m_view->GetSelection()->GetSize(), 3);

  CDoublePoint pin;
  // The caller owns the returned group, hence the unique_ptr, which frees it along with its
  // copies.
  std::unique_ptr<CGroupObject> group(m_view->CopySelectionToGroup(&pin, 0));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(group->GetMember(0)->m_Cells.Width.GetValue(), 110);
  EXPECT_EQ(group->GetMember(1)->m_Cells.Width.GetValue(), 130);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(group->GetMember(i), bottom);
    EXPECT_NE(group->GetMember(i), top);
    EXPECT_EQ(group->GetMember(i)->GetOwningGroup(), group.get());
  }
  // The frame spans the two copies (245 to 965 by 250 to 350) at scale 1;
  // its pin is handed back for the caller to place it.
  EXPECT_DOUBLE_EQ(group->m_Cells.Width.GetValue(), 720);
  EXPECT_DOUBLE_EQ(group->m_Cells.Height.GetValue(), 100);
  // The pin is the middle of the frame: (245 + 965) / 2 = 605 and (250 + 350) / 2 = 300.
  EXPECT_DOUBLE_EQ(pin.x, 605);
  EXPECT_DOUBLE_EQ(pin.y, 300);
  EXPECT_EQ(m_root->GetMemberCount(), 4) << "the page keeps its objects";
}

// Selecting a member makes its top-level group the selection entry and the member that entry's
// focus. The second argument of CopySelectionToGroup decides which of the two is copied: 1 takes
// the focus, 0 the whole group.
TEST_F(SelectionServices, ASelectedMemberIsCopiedAloneOnlyWithUseFocus) {
  auto* holder = Add(m_root, new CGroupObject, 500, 500, 400, 400);
  CShapeObject* member = AddBox(holder, 100, 100, 150, 80);
  AddBox(holder, 300, 300, 60, 60);
  m_view->AddToSelection(member, 1, 1);
  ASSERT_EQ(m_view->GetSelectionFocus(holder), member);

  std::unique_ptr<CGroupObject> focused(m_view->CopySelectionToGroup(nullptr, 1));
  ASSERT_NE(focused, nullptr);
  ASSERT_EQ(focused->GetMemberCount(), 1);
  // The type tells the two results apart: 2 for the copied box here, 1 for the copied group below.
  EXPECT_EQ(focused->GetMember(0)->GetType(), 2);
  EXPECT_EQ(focused->GetMember(0)->m_Cells.Width.GetValue(), 150);

  std::unique_ptr<CGroupObject> whole(m_view->CopySelectionToGroup(nullptr, 0));
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->GetMemberCount(), 1);
  EXPECT_EQ(whole->GetMember(0)->GetType(), 1);
  EXPECT_EQ(whole->GetMember(0)->GetMemberCount(), 2);

  // At drawing scale 2 the copy leaves in units of scale 1.
  m_document->m_Drawing.GetScaleCell()->SetDouble(2.0);
  // The box is 150 wide, and 150 / 2 = 75 is expected both for the copy and for the group that
  // frames it.
  std::unique_ptr<CGroupObject> unscaled(m_view->CopySelectionToGroup(nullptr, 1));
  // Restored before the checks, because a failing ASSERT leaves the test at once.
  m_document->m_Drawing.GetScaleCell()->SetDouble(1.0);
  ASSERT_NE(unscaled, nullptr);
  EXPECT_DOUBLE_EQ(unscaled->GetMember(0)->m_Cells.Width.GetValue(), 75);
  EXPECT_DOUBLE_EQ(unscaled->m_Cells.Width.GetValue(), 75);

  // Nothing but a guide selected: no group.
  m_view->ClearSelection(-1);
  m_document->m_Drawing.m_GuideGlue = 1;
  m_view->AddToSelection(Add(m_root, new CGuideObject, 3000, 3000, 0, 0), 1, 1);
  // Makes sure the guide really is selected. Otherwise the null result below would only show what
  // an empty selection gives.
  ASSERT_EQ(m_view->GetSelection()->GetSize(), 1);
  EXPECT_EQ(m_view->CopySelectionToGroup(nullptr, 1), nullptr);
}

// ---- Topics, windows and loaded settings ----

TEST_F(SelectionServices, PlacingATopicTreeGoesThroughTheControllerOnTheViewsPageContext) {
  CMapOperations operations(m_document);
  m_view->m_pMapOperations = &operations;
  CMapObjectArray none;
  EXPECT_EQ(m_view->PlaceTopicTree(CDoublePoint(10, 10), none), 0);
  // An empty list yields 0 with or without a controller, so the return value alone proves nothing.
  // The context now set on the controller shows that the call reached it.
  EXPECT_EQ(operations.GetPageContext(), m_context);
  // Serves the second check and also detaches the controller, a local object that must not stay
  // referenced by the view once the test returns.
  m_view->m_pMapOperations = nullptr;
  EXPECT_EQ(m_view->PlaceTopicTree(CDoublePoint(10, 10), none), 0);
}

TEST_F(SelectionServices, NewWindowOpensAnotherMapWindowOnTheViewsOwnPage) {
  CDrawing& drawing = m_document->m_Drawing;
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  page->SetDocument(m_document);
  page->SetPageId(drawing.TakeNextPageId());
  page->SetName("Second");
  drawing.AddPage(page);
  // The view leaves page 0 first, so a new window that merely opened on the first page would fail
  // the checks below.
  m_view->GoToPage(1);
  ASSERT_EQ(m_view->GetPageIndex(), 1);

  // Through the command routing, as the Window menu sends it.
  m_main->SendMessage(WM_COMMAND, 57648, 0);

  CPlexarView* other = ViewOf(m_document, 1);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, m_view);
  EXPECT_EQ(other->GetPageIndex(), 1);
  // Both windows show the same root group, not a copy, so they work on the same objects.
  EXPECT_EQ(other->m_pRootGroup, page->GetRootGroup());
  EXPECT_NE(FrameOf(other), FrameOf(m_view));
}

// One loaded record: the values a file may hold, each either taken or,
// outside its meaning, left as the view had it.
struct LoadedValue {
  const char* what;
  double gridValues[3];
  int gridOptions[4];
  // Written into all of the record's flags first; pageSetting then overwrites those from index 8
  // on.
  int snap;
  int pageSetting;
  // Whether the record's values should reach the view. It holds for the whole row, so a refused
  // row has to be out of range in all its fields.
  bool taken;
};

// The rows mark out the accepted ranges. The first two grid values must be finite and positive,
// while the third may be negative (-120 is taken) but not infinite or NaN. The second option
// accepts 2, a value refused for the third and fourth.
TEST_F(SelectionServices, LoadedViewSettingsOutsideTheirMeaningLeaveTheViewsValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const LoadedValue cases[] = {
      {"ordinary values", {25.0, 50.0, -120.0}, {0, 2, 0, 1}, 0, 0, true},
      {"not finite", {nan, inf, inf}, {3, -1, 2, 7}, 2, 255, false},
      {"not positive", {0.0, -5.0, nan}, {-1, 3, -1, 2}, -1, -1, false},
  };
  // These starting values differ from the loaded ones at the same index in all three rows, so a
  // value taken and a value left alone cannot be confused.
  const double viewGrid[4] = {10.0, 20.0, 30.0, 40.0};
  const int viewSwitches[4] = {1, 1, 1, 0};
  for (const LoadedValue& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) {
      m_view->m_rulerValues[i] = viewGrid[i];
      m_view->m_gridSwitches[i] = viewSwitches[i];
    }
    for (int& option : m_view->m_snapOptions) option = 1;
    for (int i = 0; i < CPageContext::kViewSettingCount; ++i) m_context->SetViewSetting(i, 1);
    // Starts away from 1.0 in both the view and its context, so the reset is visible. It is
    // expected even when the record's values are refused.
    m_view->m_dZoom = 2.0;
    m_context->SetZoom(2.0);
    auto* record = new CPendingViewState;
    for (int i = 0; i < 3; ++i) record->gridValues[i] = c.gridValues[i];
    // Finite and positive, so it would pass the test applied to the first two values. That it is
    // still not applied depends on its position alone.
    record->gridValues[3] = 99.0;
    for (int i = 0; i < 4; ++i) record->gridOptions[i] = c.gridOptions[i];
    for (int& flag : record->flags) flag = c.snap;
    for (int i = 0; i < CPageContext::kViewSettingCount; ++i) record->flags[8 + i] = c.pageSetting;
    m_document->m_pPendingViewState = record;

    m_view->ApplyLoadedViewSettings();

    EXPECT_EQ(m_document->m_pPendingViewState, nullptr);
    EXPECT_EQ(m_view->m_dZoom, 1.0);
    EXPECT_EQ(m_context->GetZoom(), 1.0);
    for (int i = 0; i < 3; ++i) {
      if (c.taken)
        EXPECT_EQ(m_view->m_rulerValues[i], c.gridValues[i]) << i;
      else
        EXPECT_EQ(m_view->m_rulerValues[i], viewGrid[i]) << i;
    }
    EXPECT_EQ(m_view->m_rulerValues[3], viewGrid[3]) << "the fourth value is never applied";
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(m_view->m_gridSwitches[i], c.taken ? c.gridOptions[i] : viewSwitches[i]) << i;
    for (int option : m_view->m_snapOptions) EXPECT_EQ(option, c.taken ? c.snap : 1);
    for (int i = 0; i < CPageContext::kViewSettingCount; ++i)
      EXPECT_EQ(m_context->GetViewSetting(i), c.taken ? c.pageSetting : 1) << i;
  }
}

// Covers the path without a record: the tabs must be rebuilt from the document's pages while the
// zoom stays as it was.
TEST_F(SelectionServices, LoadedViewSettingsRebuildThePageTabsWithOrWithoutARecord) {
  CDrawing& drawing = m_document->m_Drawing;
  for (const char* name : {"Budget", "Plans"}) {
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetDocument(m_document);
    page->SetPageId(drawing.TakeNextPageId());
    page->SetName(name);
    drawing.AddPage(page);
  }
  CLayerBar* bar = FrameOf(m_view)->GetLayerBar();
  ASSERT_NE(bar, nullptr);
  // A tab left from before the pages changed.
  bar->AddTab("stale", bar->GetTabCount(), FALSE);
  ASSERT_EQ(m_document->m_pPendingViewState, nullptr);
  m_view->m_dZoom = 2.0;

  m_view->ApplyLoadedViewSettings();

  // The page the document started with plus the two added here. The stale tab must be gone, so the
  // bar is rebuilt and not just extended.
  ASSERT_EQ(bar->GetTabCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(bar->GetTab(i).text), std::string(m_document->GetPageName(i))) << i;
    EXPECT_EQ(bar->GetTab(i).page, i);
  }
  EXPECT_EQ(m_view->m_dZoom, 2.0) << "no record, no zoom change";
}

}  // namespace
