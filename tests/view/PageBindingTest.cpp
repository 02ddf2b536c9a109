// The map view's pages: centring, the scroll extent, switching pages, the
// first layout of a page and the state kept for the pages left.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/PageUpdateFlag.h"
#include "core/PageUndoRecords.h"
#include "app/controls/CLayerBar.h"
#include "objects/group/CGroupObject.h"
#include "platform/ui/CCmdUI.h"
#include "resources/resource.h"
#include "platform/ui/controls/CScrollBar.h"
#include "tests/view/MapViewFixture.h"

namespace {

// An object with bounds given by hand that notes its layout completion and
// which page context was current then.
class Marker : public CMapObject {
 public:
  Marker(double left, double top, double right, double bottom) {
    SetBoundsCorners(CDoublePoint(left, top), CDoublePoint(right, bottom));
  }
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new Marker(0, 0, 0, 0); }
  // Counts the end of a layout and does not call the base class, so the bounds given by hand stay
  // as they are. The context and the flag are noted at this moment because both may change again
  // before the test can look.
  void GlueToGuides() override {
    ++completions;
    currentDuringLayout = CPageContext::GetCurrent();
    updateFlagAtCompletion = GetPageUpdateFlag();
  }
  void BindToPage(CPageContext* context, CMapObjectArray* placed) override {
    // Read before the base class binds the object, so the value is the one the caller had set.
    updateFlagWhileBinding = GetPageUpdateFlag();
    CMapObject::BindToPage(context, placed);
  }
  int completions = 0;
  CPageContext* currentDuringLayout = nullptr;
  // -1 means that the method has not run. It differs from both flag values the tests expect, 0
  // while binding and 1 at completion.
  int updateFlagWhileBinding = -1;
  int updateFlagAtCompletion = -1;
};

// A root whose topic tree cannot be finished.
class FailingRoot : public CGroupObject {
 public:
  explicit FailingRoot(bool standard) : m_standard(standard) {}
  // Throws on each call, either a standard exception or a plain int. The int is not caught by a
  // handler for std::exception, so the two variants test separate paths in the view.
  void RestoreParentFromGlue() override {
    if (m_standard) throw std::runtime_error("no parent");
    throw 7;
  }

 private:
  bool m_standard;
};

// Makes the page context current for the test's duration and puts back
// what was current before.
struct CurrentContext {
  // A context that belongs to no view. Finding it current again after a call proves that the view
  // put back what was there, and did not leave its own.
  CPageContext sentinel;
  // Initialized before the constructor body runs, so it still sees the old context.
  CPageContext* previous = CPageContext::GetCurrent();
  CurrentContext() { CPageContext::SetCurrent(&sentinel); }
  ~CurrentContext() { CPageContext::SetCurrent(previous); }
};

class PageBinding : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_drawing = m_document->GetDrawing();
    m_context = m_view->GetPageContext();
  }

  // A page at the end of the drawing, with a root of its own.
  CMapPage* AddPage(const char* name = "", CGroupObject* root = nullptr) {
    // A root passed in replaces the plain group, which is how the failing roots get onto a page.
    // The page is not laid out yet; that is left to its first visit or to the test.
    auto* page = new CMapPage;
    page->SetRootGroup(root != nullptr ? root : new CGroupObject);
    page->SetDocument(m_document);
    // The id comes from the drawing's own counter and is not the index. The view keeps its page
    // states by id, so two pages must not share one.
    page->SetPageId(m_drawing->TakeNextPageId());
    // Read before the page is added, so the count equals the index the new page is about to get.
    page->SetPageValue(m_drawing->GetPageCount());
    page->SetName(name);
    m_drawing->AddPage(page);
    return page;
  }

  static Marker* AddMarker(CMapPage* page, double left, double top, double right, double bottom) {
    auto* root = static_cast<CGroupObject*>(page->GetRootGroup());
    auto* marker = new Marker(left, top, right, bottom);
    root->AddChild(marker);
    // The link has to be set in both directions: the root lists the marker, and the marker knows
    // its group.
    marker->SetGroup(root);
    return marker;
  }

  // The view at 100 % over a client area of cx by cy.
  void SetMapping(int cx, int cy) {
    // Sets the client area in the page context alone; the real window keeps its size. The scale is
    // updated last because it depends on the zoom set just before.
    m_context->m_ClientRect = RECT{0, 0, cx, cy};
    m_context->SetZoom(1.0);
    m_context->UpdateScale();
  }

  CDrawing* m_drawing = nullptr;
  CPageContext* m_context = nullptr;
};

// At 96 dpi one tenth of a millimetre is 0.4 pixels at 100 %.
TEST_F(PageBinding, CentresASmallPageAndWidensTheExtentToObjectsBeyondEachEdge) {
  struct Case {
    const char* name;
    double pageWidth, pageHeight, scale;
    // The objects' bounds; none when left equals right.
    double left, top, right, bottom;
    double offsetX, offsetY;
    int extentX, extentY;
  };
  // The page of 1000 by 500 is 400 by 200 pixels, so in 600 by 400 it gets offsets of 100 and 100.
  // An object reaching to 1500 ends at pixel 100 + 600 = 700, the new width. One starting at -500
  // begins 200 pixels left of the page, 100 outside the window, which again gives 700. At scale 2
  // the bounds are halved first, so 3000 counts as 1500, while the page size is not scaled.
  const Case cases[] = {
      {"small page, empty", 1000, 500, 1, 0, 0, 0, 0, 100, 100, 600, 400},
      {"small page, objects inside", 1000, 500, 1, 100, 100, 900, 400, 100, 100, 600, 400},
      {"beyond the right edge", 1000, 500, 1, 100, 100, 1500, 400, 100, 100, 700, 400},
      {"beyond the bottom edge", 1000, 500, 1, 100, 100, 900, 1000, 100, 100, 600, 500},
      {"beyond the left edge", 1000, 500, 1, -500, 100, 900, 400, 100, 100, 700, 400},
      {"beyond the top edge", 1000, 500, 1, 100, -500, 900, 400, 100, 100, 600, 500},
      {"drawing units at scale 2", 1000, 500, 2, 200, 200, 3000, 800, 100, 100, 700, 400},
      {"page larger than the window", 2000, 1500, 1, 0, 0, 0, 0, 0, 0, 800, 600},
      {"wider only", 2000, 500, 1, 0, 0, 0, 0, 0, 100, 800, 400},
      {"larger, objects beyond the right", 2000, 1500, 1, 0, 0, 2500, 100, 0, 0, 1000, 600},
  };
  CMapPage* page = AddPage();
  // Marks the page as laid out, so switching to it does not start a first layout.
  page->SetPrepared(true);
  m_view->GoToPage(1);
  ASSERT_EQ(m_context->GetCurrentPage(), page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* root = static_cast<CGroupObject*>(page->GetRootGroup());
    // Empties the root from the front. Each object is taken out of the group and loses its link to
    // it before it is deleted, so the root holds no pointer to a deleted object.
    while (root->GetMemberCount() > 0) {
      CMapObject* member = root->GetMember(0);
      root->RemoveMember(0);
      member->SetGroup(nullptr);
      delete member;
    }
    if (c.left != c.right) AddMarker(page, c.left, c.top, c.right, c.bottom);
    m_drawing->PageWidth = c.pageWidth;
    m_drawing->PageHeight = c.pageHeight;
    m_drawing->GetScaleCell()->SetDouble(c.scale);
    SetMapping(600, 400);
    // -1 is no expected offset, so a call that failed to write either one would be noticed.
    m_context->SetPageOrigin(-1, -1);

    const CSize extent = m_view->ComputeScrollExtent(TRUE);
    EXPECT_EQ(m_context->GetPageOrigin().x, c.offsetX);
    EXPECT_EQ(m_context->GetPageOrigin().y, c.offsetY);
    EXPECT_EQ(extent.cx, c.extentX);
    EXPECT_EQ(extent.cy, c.extentY);
    // Without centring the offsets stay as they are and are read.
    m_context->SetPageOrigin(c.offsetX + 5, c.offsetY + 7);
    const CSize unCentred = m_view->ComputeScrollExtent(FALSE);
    EXPECT_EQ(m_context->GetPageOrigin().x, c.offsetX + 5);
    EXPECT_EQ(m_context->GetPageOrigin().y, c.offsetY + 7);
    // Only a lower bound is checked, as the page now sits 5 and 7 pixels away from its centred
    // place.
    EXPECT_GE(unCentred.cx, c.extentX);
    EXPECT_GE(unCentred.cy, c.extentY);
  }
  m_drawing->GetScaleCell()->SetDouble(1.0);
}

// Object bounds are divided by the drawing scale, which has no meaning at zero or below. The
// extent then stays at the client size of 600 by 400, although at scale 1 the marker would reach
// 2000 pixels from the page's origin.
TEST_F(PageBinding, AZeroOrBrokenDrawingScaleAddsNothingForObjects) {
  CMapPage* page = AddPage();
  page->SetPrepared(true);
  AddMarker(page, -5000, -5000, 5000, 5000);
  m_view->GoToPage(1);
  m_drawing->PageWidth = 1000;
  m_drawing->PageHeight = 500;
  SetMapping(600, 400);
  for (double scale : {0.0, -1.0}) {
    m_drawing->GetScaleCell()->SetDouble(scale);
    const CSize extent = m_view->ComputeScrollExtent(TRUE);
    EXPECT_EQ(extent.cx, 600) << scale;
    EXPECT_EQ(extent.cy, 400) << scale;
  }
  m_drawing->GetScaleCell()->SetDouble(1.0);
}

TEST_F(PageBinding, AnIndexOutsideThePagesChangesNothing) {
  AddPage("Second");
  m_view->GoToPage(0);
  m_document->SetTitle("Plan");
  SetMapping(600, 400);
  m_context->SetZoom(1.5);
  // Tests the index just below the first page and the one just past the last.
  for (int index : {-1, m_drawing->GetPageCount()}) {
    m_view->GoToPage(index);
    EXPECT_EQ(m_view->GetPageIndex(), 0) << index;
    EXPECT_EQ(m_context->GetCurrentPage(), m_drawing->GetPage(0)) << index;
    EXPECT_EQ(m_context->GetZoom(), 1.5) << index;
    // No state was kept, so the index is refused before the view starts to leave the page shown.
    EXPECT_EQ(m_view->m_pageStates.GetSize(), 0) << index;
    EXPECT_EQ(m_document->GetTitle(), CString("Plan")) << index;
  }
}

TEST_F(PageBinding, LeavingAndReturningRestoresZoomOffsetsAndScrollPositions) {
  AddPage("Second");
  m_view->GoToPage(0);
  // The scroll bars belong to the frame around the view, so they are fetched from there.
  CScrollBar* horizontal = FrameOf(m_view)->GetScrollBarCtrl(SB_HORZ);
  CScrollBar* vertical = FrameOf(m_view)->GetScrollBarCtrl(SB_VERT);
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  // Ranges well beyond any page size the view gave the bars.
  horizontal->SetScrollRange(0, 100000, FALSE);
  vertical->SetScrollRange(0, 100000, FALSE);
  horizontal->EnableWindow(TRUE);
  vertical->EnableWindow(TRUE);

  // Page 0 as the user left it.
  m_context->SetZoom(1.52);
  // The four zoom values are all different, so a value restored into the wrong member cannot go
  // unnoticed.
  m_view->m_dZoom = 1.5;
  m_view->m_dPrevZoom = 0.75;
  m_view->m_dPrevContextZoom = 0.76;
  m_context->SetPageOrigin(12, 34);
  m_context->UpdateScale();
  horizontal->SetScrollPos(120, FALSE);
  vertical->SetScrollPos(45, FALSE);

  // Leaving the page is what stores its state, including the positions read from the scroll bars.
  m_view->GoToPage(1);
  const CPageViewState* kept = m_view->FindPageState(m_drawing->GetPage(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->horzPos, 120);
  EXPECT_EQ(kept->vertPos, 45);

  // Page 1 shown otherwise.
  m_context->SetZoom(0.5);
  m_view->m_dZoom = 0.5;
  m_context->SetPageOrigin(0, 0);
  m_context->UpdateScale();

  m_view->GoToPage(0);
  EXPECT_EQ(m_context->GetZoom(), 1.52);
  EXPECT_EQ(m_view->m_dZoom, 1.5);
  EXPECT_EQ(m_view->m_dPrevZoom, 0.75);
  EXPECT_EQ(m_view->m_dPrevContextZoom, 0.76);
  EXPECT_EQ(m_context->GetPageOrigin().x, 12);
  EXPECT_EQ(m_context->GetPageOrigin().y, 34);
  // The pixel ratio has to be worked out again from the restored zoom: 0.4 times 1.52 is 0.608.
  // With the zoom alone put back, the page would still be drawn at half size.
  EXPECT_DOUBLE_EQ(m_context->GetPixelsPerTenthMmX(), 0.4 * 1.52);
  EXPECT_EQ(m_view->m_bGrowScrollRange, 1);

  // Page 1 kept its own state meanwhile.
  const CPageViewState* second = m_view->FindPageState(m_drawing->GetPage(1));
  ASSERT_NE(second, nullptr);
  // Returning to page 0 stored page 1 with the zoom it had then, so the states of the two pages do
  // not overwrite each other.
  EXPECT_EQ(second->contextZoom, 0.5);
}

TEST_F(PageBinding, AfterTheDrawingScaleChangedOnlyTheScrollPositionComesBack) {
  AddPage("Second");
  m_view->GoToPage(0);
  m_context->SetZoom(2.0);
  m_view->m_dZoom = 2.0;
  m_context->SetPageOrigin(12, 34);
  m_view->GoToPage(1);
  m_context->SetZoom(0.5);
  m_view->m_dZoom = 0.5;
  m_context->SetPageOrigin(7, 8);
  // The scale changes after page 0's state was stored and before the return to it, so the stored
  // zoom and offsets belong to another scale.
  m_drawing->GetScaleCell()->SetDouble(4.0);

  m_view->GoToPage(0);
  // Zoom and offsets are those last used on page 1, not the 2.0, 12 and 34 stored for page 0.
  EXPECT_EQ(m_context->GetZoom(), 0.5);
  EXPECT_EQ(m_view->m_dZoom, 0.5);
  EXPECT_EQ(m_context->GetPageOrigin().x, 7);
  EXPECT_EQ(m_context->GetPageOrigin().y, 8);
  m_drawing->GetScaleCell()->SetDouble(1.0);
}

TEST_F(PageBinding, APageIsLaidOutOnItsFirstVisitOnlyWithTheViewsContextCurrent) {
  CMapPage* page = AddPage("Second");
  Marker* marker = AddMarker(page, 0, 0, 100, 100);
  // Must stand before the switch. With another context current, the test sees both that the layout
  // runs under the view's context and that the old one comes back.
  CurrentContext current;
  m_view->GoToPage(1);
  EXPECT_TRUE(page->IsPrepared());
  EXPECT_EQ(marker->completions, 1);
  EXPECT_EQ(marker->currentDuringLayout, m_context);
  EXPECT_EQ(marker->GetPageContext(), m_context);
  EXPECT_EQ(CPageContext::GetCurrent(), &current.sentinel);
  EXPECT_EQ(marker->updateFlagWhileBinding, 0) << "the objects attach with the update flag off";
  EXPECT_EQ(marker->updateFlagAtCompletion, 1);
  EXPECT_EQ(GetPageUpdateFlag(), 1);

  m_view->GoToPage(0);
  m_view->GoToPage(1);
  // The second visit finds the page prepared and skips the layout, so the count stays at 1 while
  // the page is still shown.
  EXPECT_EQ(marker->completions, 1);
  EXPECT_EQ(m_view->GetShownObject(), page->GetRootGroup());
}

TEST_F(PageBinding, AFailedLayoutIsReportedAndLeavesTheCurrentContextAndThePageUsable) {
  for (bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "std::exception" : "another exception");
    auto* root = new FailingRoot(standard);
    CMapPage* page = AddPage("Failing", root);
    Marker* marker = AddMarker(page, 0, 0, 100, 100);
    CurrentContext current;
    EXPECT_FALSE(m_view->LayOutPage(page, FALSE));
    EXPECT_EQ(CPageContext::GetCurrent(), &current.sentinel);
    // A page whose layout failed still counts as prepared, so a later visit shows it as it is and
    // does not run into the same failure again.
    EXPECT_TRUE(page->IsPrepared());
    // The exception does not end the layout: the objects on the page still get their completion
    // call.
    EXPECT_EQ(marker->completions, 1);

    // Switching to such a page goes on and shows it.
    CMapPage* other = AddPage("Failing too", new FailingRoot(standard));
    // AddPage appends, so the new page has the last index. It has not been visited yet, and the
    // switch therefore runs the failing layout itself.
    const int index = m_drawing->GetPageCount() - 1;
    EXPECT_NO_THROW(m_view->GoToPage(index));
    EXPECT_EQ(CPageContext::GetCurrent(), &current.sentinel);
    EXPECT_EQ(m_view->GetPageIndex(), index);
    EXPECT_EQ(m_context->GetCurrentPage(), other);
    EXPECT_TRUE(other->IsPrepared());
  }
  CMapPage* plain = AddPage("Plain");
  // A sound page succeeds afterwards, so an earlier failure does not affect the result for the
  // next page.
  EXPECT_TRUE(m_view->LayOutPage(plain, FALSE));
}

TEST_F(PageBinding, AStateGoesWithItsPageAndAPageTakingItsIdStartsAfresh) {
  AddPage("Second");
  m_view->GoToPage(1);
  m_context->SetZoom(2.0);
  m_view->m_dZoom = 2.0;
  m_view->GoToPage(0);
  CMapPage* second = m_drawing->GetPage(1);
  // Noted while the page is still in the drawing, to look for its state later and to give the same
  // id to a new page.
  const int id = second->GetPageId();
  ASSERT_NE(m_view->FindPageState(second), nullptr);

  // The page leaves the document through its undo action.
  CUndoAction remove(UndoRemovePage, nullptr, std::make_unique<CPageIndexUndoRecord>(1, 1));
  ASSERT_EQ(m_document->ApplyUndoAction(&remove, FALSE), 1);
  ASSERT_EQ(m_drawing->GetPageCount(), 1);
  // The removed page is no longer in the drawing, so the test takes it over and deletes it. The
  // count check above must come first: a page still in the drawing would have two owners.
  std::unique_ptr<CMapPage> removed(second);
  for (int i = 0; i < m_view->m_pageStates.GetSize(); ++i) EXPECT_NE(m_view->m_pageStates[i]->pageId, id);
  // The one state left is that of page 0, stored when the view first moved to page 1.
  ASSERT_EQ(m_view->m_pageStates.GetSize(), 1);
  EXPECT_EQ(m_view->m_pageStates[0]->pageId, m_drawing->GetPage(0)->GetPageId());

  // A page that comes with the same id, as after reading the file again.
  m_context->SetZoom(1.0);
  m_view->m_dZoom = 1.0;
  CMapPage* fresh = AddPage("Fresh");
  // Replaces the id AddPage took from the counter with that of the removed page.
  fresh->SetPageId(id);
  EXPECT_EQ(m_view->FindPageState(fresh), nullptr);
  m_view->GoToPage(1);
  // The zoom is the 1.0 set above. A state found by the old id would have brought back 2.0.
  EXPECT_EQ(m_context->GetZoom(), 1.0);
}

TEST_F(PageBinding, SwitchingCutsOnlyAPageSuffixFromTheTitle) {
  AddPage("Ideas");
  // Has no name, so its suffix comes from its position: the third page is "Page-3".
  AddPage();
  struct Case {
    const char* title;
    const char* after;
  };
  // The text after " - " must be the whole name of a page, so "Ideas2" does not match "Ideas" and
  // "Draft.pxd" matches nothing. " - Ideas" stays because cutting it would leave an empty title.
  const Case cases[] = {
      {"Map1 - Ideas", "Map1"},
      {"Map1 - Page-3", "Map1"},
      {"Plan - Draft.pxd", "Plan - Draft.pxd"},
      {"Notes - Ideas2", "Notes - Ideas2"},
      {"Plain", "Plain"},
      {" - Ideas", " - Ideas"},
  };
  for (const Case& c : cases) {
    m_document->SetTitle(c.title);
    // Goes back and forth between pages 1 and 2, so every case is a real change of page. Going to
    // the page already shown would not test the title.
    m_view->GoToPage(m_view->GetPageIndex() == 1 ? 2 : 1);
    EXPECT_EQ(m_document->GetTitle(), CString(c.after)) << c.title;
  }
}

TEST_F(PageBinding, RelayingOutBindsEveryPageAndReturnsToThePageShown) {
  AddPage("Second");
  CMapPage* third = AddPage("Third");
  Marker* marker = AddMarker(third, 0, 0, 10, 10);
  m_view->GoToPage(1);
  // Makes sure that the third page was not laid out earlier, so its prepared state below comes
  // from the relayout.
  ASSERT_FALSE(third->IsPrepared());

  m_view->RelayoutAllPages();
  for (int i = 0; i < m_drawing->GetPageCount(); ++i) EXPECT_TRUE(m_drawing->GetPage(i)->IsPrepared()) << i;
  // Laid out once, then glued to guides again where centring put it.
  EXPECT_EQ(marker->completions, 2);
  EXPECT_EQ(marker->GetPageContext(), m_context);
  // The relayout passes through all pages, but the view has to end on the page it started from,
  // with that page's root shown.
  EXPECT_EQ(m_view->GetPageIndex(), 1);
  EXPECT_EQ(m_context->GetCurrentPage(), m_drawing->GetPage(1));
  EXPECT_EQ(m_view->GetShownObject(), m_drawing->GetPage(1)->GetRootGroup());
}

TEST_F(PageBinding, RefreshingTheExtentRedrawsBothRulersAtOnceAndTheViewLater) {
  SetClientSize(m_view, 600, 400);
  CChildFrame* frame = FrameOf(m_view);
  frame->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
  ASSERT_TRUE(frame->AreRulersShown());
  // Paints what is still waiting in the view, so an update area found at the end comes from the
  // refresh.
  m_view->UpdateWindow();
  // The rulers are marked for repainting before the call. An empty update area afterwards then
  // means that they were painted during it.
  for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()}) ruler->Invalidate();

  m_view->RefreshExtentAndRulers();
  for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()})
    EXPECT_FALSE(ruler->GetUpdateRect(nullptr, FALSE));
  EXPECT_TRUE(m_view->GetUpdateRect(nullptr, FALSE));
}

TEST_F(PageBinding, PreviousAndNextPageAreEnabledAndChangeNothing) {
  AddPage("Second");
  m_view->GoToPage(1);
  // With page 1 of two shown, a previous page does exist, so staying put on that command is not an
  // effect of reaching the end. Both commands count as handled even though the page stays the
  // same.
  for (UINT id : {CPlexarView::ID_VIEW_PREVIOUS_PAGE, CPlexarView::ID_VIEW_NEXT_PAGE}) {
    EnableRecorder update;
    update.m_nID = id;
    EXPECT_TRUE(update.DoUpdate(m_view, FALSE)) << id;
    EXPECT_TRUE(update.enabled) << id;
    EXPECT_TRUE(m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    EXPECT_EQ(m_view->GetPageIndex(), 1) << id;
  }
}

// ---- The document, the frame's page tabs and the real view together ----

using MapViewSeams = PageBinding;

TEST_F(MapViewSeams, TheDocumentAndThePageTabsDriveTheMapView) {
  SetClientSize(m_view, 600, 400);
  // Opened: the view shows page 0 of the new map.
  CMapPage* first = m_drawing->GetPage(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(m_context->GetCurrentPage(), first);
  EXPECT_EQ(m_view->GetShownObject(), first->GetRootGroup());
  EXPECT_EQ(first->GetRootGroup()->GetPageContext(), m_context);

  // Two pages come in through the document, which takes every view there.
  for (int index : {1, 2}) {
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetPageId(m_drawing->TakeNextPageId());
    CUndoAction insert(UndoInsertPage, nullptr, std::make_unique<CPageUndoRecord>(page, index, 0));
    ASSERT_EQ(m_document->ApplyUndoAction(&insert, FALSE), 1);
    // The page now belongs to the drawing, while the action ends with this pass of the loop. It is
    // detached so that the action does not take the page with it.
    insert.DetachAppliedData();
    // Inserting a page also moves the view to it and lays it out, without a separate call to
    // GoToPage.
    EXPECT_EQ(m_view->GetPageIndex(), index);
    EXPECT_EQ(m_context->GetCurrentPage(), page);
    EXPECT_TRUE(page->IsPrepared());
  }

  // A page renamed is found by its name; the frame's caption follows.
  m_drawing->GetPage(1)->SetName("Ideas");
  FrameOf(m_view)->ActivateFrame();
  ASSERT_TRUE(m_document->GoToPageByName("Ideas"));
  EXPECT_EQ(m_view->GetPageIndex(), 1);
  CString caption;
  FrameOf(m_view)->GetWindowText(caption);
  // " - Ideas" has eight characters, so the last eight of the caption are the whole page suffix.
  EXPECT_EQ(caption.Right(8), CString(" - Ideas"));

  // The page tabs: the document keeps them in step through the view, and a
  // click on one switches the view.
  ASSERT_NE(m_view->GetLayerBar(), nullptr);
  CLayerBar* tabs = FrameOf(m_view)->GetLayerBar();
  ASSERT_EQ(tabs->GetTabCount(), 3);
  EXPECT_EQ(tabs->GetCurrentTab(), 1);
  const CLayerTab& tab = tabs->GetTab(2);
  // A tab's rectangle is measured along the whole strip, so the scroll offset is subtracted to get
  // the place in the window. The click goes to the middle of the tab, 8 pixels down.
  m_driver.Click(tabs->GetSafeHwnd(), POINT{(tab.rect.left + tab.rect.right) / 2 - tabs->GetScrollOffset(), 8});
  EXPECT_EQ(tabs->GetCurrentTab(), 2);
  EXPECT_EQ(m_view->GetPageIndex(), 2);
  EXPECT_EQ(m_context->GetCurrentPage(), m_drawing->GetPage(2));
  EXPECT_EQ(m_view->GetShownObject(), m_drawing->GetPage(2)->GetRootGroup());
  // Changing the page by a click stores the state of the page left, as a direct call to GoToPage
  // does.
  EXPECT_NE(m_view->FindPageState(m_drawing->GetPage(1)), nullptr);
}

}  // namespace
