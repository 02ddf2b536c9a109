// The document and its views: completing a load, a new document's first
// page, the display toggles, and the walks after a model change.
#include "platform/ui/CCmdUI.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WinMessages.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

using namespace docfakes;

// ---- Load completion ----

TEST_F(DocumentTest, ALoadedDocumentShowsPageZeroBehindProgressAndPutsTheBackgroundLast) {
  ScriptedPrompt resources;
  RecordingProgress progress;
  CPlexarDoc* document = NewDocument();
  CDrawing& drawing = document->m_Drawing;
  AddPage(drawing, "Background Page");
  CMapPage* ideas = AddPage(drawing, "Ideas");
  // One object sits inside topic and one beside it, so both the id search and the progress count
  // have to go down into nested groups.
  CGroupObject* topic = AddMember(ideas->GetRootGroup());
  AddMember(topic)->SetObjectId(3);
  AddMember(ideas->GetRootGroup())->SetObjectId(2);
  topic->SetObjectId(1);
  // The stored highest id is deliberately too low. The load has to raise it to 3, the id of the
  // member nested inside topic.
  ideas->SetHighestObjectId(1);
  AddPage(drawing, "Later");
  FakeLayerBar bar;
  RecordingMapView view;
  view.drawing = &drawing;
  view.layerBar = &bar;
  document->AddView(&view);
  // A pending state is left for the load to use up: the view must receive it, and the document's
  // pointer must be null afterwards.
  document->m_pPendingViewState = new CPendingViewState;
  document->SetTitle("Map");

  document->OnDocumentLoaded(TRUE);

  EXPECT_STREQ(document->GetPageName(0), "Ideas");
  EXPECT_STREQ(document->GetPageName(1), "Later");
  EXPECT_STREQ(document->GetPageName(2), "Background Page");
  EXPECT_EQ(ideas->GetHighestObjectId(), 3);
  EXPECT_TRUE(view.tookState);
  EXPECT_EQ(document->m_pPendingViewState, nullptr);
  // The page is set up before it is gone to, each once. Index 0 is "Ideas" by then, since the
  // background page has already moved to the end.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"SetUpPage 0", "GoToPage 0"}));
  // Page 0 is its root and three objects; the window is up while it is
  // laid out and gone afterwards.
  ASSERT_EQ(progress.windows.size(), 1u);
  EXPECT_EQ(progress.windows[0]->lower, 0);
  // The upper bound is the object count of page 0 alone: the root, topic, the member inside topic
  // and the one beside it make 4. The "Later" page does not count.
  EXPECT_EQ(progress.windows[0]->upper, 4);
  EXPECT_EQ(progress.windows[0]->text, "Open Document Map");
  EXPECT_FALSE(progress.windows[0]->open);
  EXPECT_TRUE(view.progressWhileLaidOut);
  // The drawing must not keep its pointer to the progress window once the window has closed.
  EXPECT_EQ(drawing.m_pLoadProgress, nullptr);
  EXPECT_EQ(bar.names, (std::vector<std::string>{"Ideas", "Later", "Background Page"}));
  EXPECT_EQ(bar.selected, 0);
}

TEST_F(DocumentTest, OnlyABackgroundPageAtTheFrontMoves) {
  CPlexarDoc* document = NewDocument();
  AddPage(document->m_Drawing, "First");
  AddPage(document->m_Drawing, "Background Page");
  AddPage(document->m_Drawing, "background page");
  // A background page already behind another page stays where it is, even though a further page
  // follows it. The order is the same after the load as before.
  document->OnDocumentLoaded(FALSE);
  EXPECT_STREQ(document->GetPageName(0), "First");
  EXPECT_STREQ(document->GetPageName(1), "Background Page");
  EXPECT_STREQ(document->GetPageName(2), "background page");
}

// ---- A new document ----

TEST_F(DocumentTest, ANewDocumentHasOnePageWithTheFontBoxFonts) {
  FakeApplication application;
  FakeFontBox box;
  // "Arial" appears twice with different charsets, and both entries must reach the font table.
  // Fonts are therefore told apart by face name and charset together.
  box.items = {{"Courier New", 0, 0}, {"Arial", 0, 0}, {"Arial", 204, 0}};
  application.fontBox = &box;
  CPlexarDoc* document = NewDocument();
  document->SetTitle("Map1");

  ASSERT_TRUE(document->OnNewDocument());
  CDrawing& drawing = document->m_Drawing;
  ASSERT_EQ(drawing.GetPageCount(), 1);
  EXPECT_EQ(drawing.GetPageId(0), 0);
  EXPECT_NE(drawing.GetPage(0)->GetRootGroup(), nullptr);
  ASSERT_EQ(drawing.GetFontTable().GetCount(), 3);
  EXPECT_TRUE(drawing.GetFontTable().GetAt(2)->HasFaceName("Arial"));
  EXPECT_EQ(drawing.GetFontTable().GetAt(2)->m_Charset, 204);
  // The program's default font is "Arial" in the western charset.
  EXPECT_EQ(drawing.m_DefaultCharRun.Font.GetValue(), 1);
  EXPECT_EQ(application.registered, std::vector<CPlexarDoc*>{document});
  EXPECT_STREQ(drawing.Title, "Map1");

  // While the application opens a file, the file brings the pages.
  application.openingState = 1;
  CPlexarDoc* opening = NewDocument();
  ASSERT_TRUE(opening->OnNewDocument());
  EXPECT_EQ(opening->m_Drawing.GetPageCount(), 0);
}

TEST_F(DocumentTest, PreparingPagesNumbersThemAndResetsTheirRootsUnlessGuarded) {
  CPlexarDoc* document = NewDocument();
  CMapPage* first = AddPage(document->m_Drawing, "A");
  CMapPage* second = AddPage(document->m_Drawing, "B");
  // The ids start out of order and with gaps. PreparePages renumbers by position in the drawing,
  // so 7 and 3 become 0 and 1, and the next free id becomes 2.
  first->SetPageId(7);
  second->SetPageId(3);
  CShapeCellBlock* free = first->GetRootGroup()->GetTransformCells();
  CShapeCellBlock* guarded = second->GetRootGroup()->GetTransformCells();
  free->OriginX.SetDouble(50.0);
  free->LocPinY.SetDouble(20.0);
  guarded->OriginX.SetDouble(50.0);
  // The state bit marks the cell as holding the user's own formula, which protects its value of 50
  // from the reset. The same cell on the first page has no such bit and goes back to 0.
  guarded->OriginX.SetStateBits(CellUserFormula);

  document->PreparePages();

  EXPECT_EQ(first->GetPageId(), 0);
  EXPECT_EQ(second->GetPageId(), 1);
  EXPECT_EQ(document->m_Drawing.GetNextPageId(), 2);
  EXPECT_EQ(free->OriginX.GetValue(), 0.0);
  EXPECT_EQ(free->LocPinY.GetValue(), 0.0);
  EXPECT_EQ(guarded->OriginX.GetValue(), 50.0);
  // The cast turns the document into the interface pointer the page holds, so both sides of the
  // comparison have the same type.
  EXPECT_EQ(first->GetDocument(), static_cast<IPageDocument*>(document));
}

// ---- Display toggles ----

struct CommandState {
  BOOL enabled;
  int checked;
};

// Sends an update request through the document as a menu would. FALSE asks DoUpdate not to disable
// a command merely because it has no handler, so a disabled result comes from the document's own
// update code.
CommandState Update(CPlexarDoc* document, UINT id) {
  CCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(document, FALSE);
  return {ui.IsEnabled(), ui.GetCheck()};
}

// Code 0 is the plain command notification, so this takes the same route as a menu choice or
// toolbar click.
void RunCommand(CPlexarDoc* document, UINT id) { document->OnCmdMsg(id, 0, nullptr, nullptr); }

TEST_F(DocumentTest, TheConnectionPointOptionCountsOnlyWhilePointsShow) {
  CPlexarDoc* document = NewDocument();
  CDrawing& drawing = document->m_Drawing;
  drawing.m_ShowConnectionPoints = 1;
  drawing.m_Command33231 = 0;
  RunCommand(document, 33231);
  EXPECT_EQ(drawing.m_Command33231, 1);
  EXPECT_EQ(Update(document, 33231).enabled, TRUE);
  EXPECT_EQ(Update(document, 33231).checked, 1);

  // Hiding the points only disables 33231. Its stored value stays 1 and it still shows as checked,
  // so the choice is there again when the points come back.
  RunCommand(document, 33038);
  EXPECT_EQ(drawing.m_ShowConnectionPoints, 0);
  EXPECT_EQ(Update(document, 33038).checked, 0);
  EXPECT_EQ(Update(document, 33231).enabled, FALSE);
  EXPECT_EQ(Update(document, 33231).checked, 1);
}

TEST_F(DocumentTest, TogglesClearWhatTheyHideInEveryMapView) {
  CPlexarDoc* document = NewDocument();
  CPageContext editing;
  CPageContext plain;
  // Mode 13 has to fall back to 0 when 33038 runs, while mode 5 in the other view is left alone.
  // The two contexts show that the reset depends on the mode each view is in.
  editing.SetInteractionMode(13);
  plain.SetInteractionMode(5);
  RecordingMapView first;
  RecordingMapView second;
  first.context = &editing;
  second.context = &plain;
  document->AddView(&first);
  document->AddView(&second);

  RunCommand(document, 33038);
  EXPECT_EQ(editing.GetInteractionMode(), 0);
  EXPECT_EQ(plain.GetInteractionMode(), 5);
  // The starting value is read and not assumed, so the test holds whichever way the guides are set
  // by default.
  const int guides = document->m_Drawing.m_ShowGuides;
  RunCommand(document, 33037);
  EXPECT_EQ(document->m_Drawing.m_ShowGuides, !guides);
  EXPECT_EQ(Update(document, 33037).checked, !guides ? 1 : 0);
  // Both views must have recorded the codes, including the one whose interaction mode did not
  // change.
  for (RecordingMapView* view : {&first, &second}) EXPECT_EQ(view->clearCodes, (std::vector<int>{-3, -2}));

  const BOOL grid = document->m_GridShown;
  RunCommand(document, 32922);
  // The grid flag belongs to the document, while the guide and connection point flags belong to
  // its drawing.
  EXPECT_EQ(document->m_GridShown, !grid);
  EXPECT_EQ(Update(document, 32922).checked, !grid ? 1 : 0);
}

// ---- After a model change ----

// A page whose root holds a topic group with a shape-like member inside.
struct SmallPage {
  explicit SmallPage(CDrawing& drawing) : page(AddPage(drawing, "P")) {
    root = page->GetRootGroup();
    topic = AddMember(root);
    inner = AddMember(topic);
  }
  CMapPage* page;
  CMapObject* root;
  CGroupObject* topic;
  CGroupObject* inner;
};

TEST_F(DocumentTest, AChangedObjectIsSelectedOnceInEachMapViewThatShowsIt) {
  CPlexarDoc* document = NewDocument();
  SmallPage model(document->m_Drawing);
  CMapPage* other = AddPage(document->m_Drawing, "Q");
  RecordingMapView selected;
  RecordingMapView unselected;
  RecordingMapView elsewhere;
  RecordingMapView empty;
  RecordingOutlineView outline;
  selected.shown = unselected.shown = model.root;
  // This view already has the object selected, so the call must not add it a second time.
  selected.selection = {model.inner};
  elsewhere.shown = other->GetRootGroup();
  for (CView* view : std::initializer_list<CView*>{&selected, &unselected, &elsewhere, &empty, &outline})
    document->AddView(view);

  CPodArray points;
  points.Add({1, 2, 3});
  document->ShowChangedObject(model.inner, &points);

  // A view counts as showing the object when its group contains it at any depth: the views on the
  // root qualify although inner sits inside topic. The view on the other page and the one showing
  // nothing are passed over.
  EXPECT_EQ(selected.added, 0);
  EXPECT_EQ(unselected.added, 1);
  EXPECT_EQ(unselected.selection, std::vector<CMapObject*>{model.inner});
  EXPECT_EQ(elsewhere.added, 0);
  EXPECT_EQ(empty.added, 0);
  // Points are chosen only in views that show the object's own group.
  EXPECT_TRUE(selected.points.empty());
  // The outline is asked to refresh topic, the group that holds the changed object, and not the
  // object itself.
  EXPECT_EQ(outline.refreshItems, std::vector<CMapObject*>{model.topic});

  RecordingMapView inTopic;
  // This view shows topic, which is inner's direct group, so it is the one that gets the point
  // selected.
  inTopic.shown = model.topic;
  document->AddView(&inTopic);
  document->ShowChangedObject(model.inner, &points);
  ASSERT_EQ(inTopic.points.size(), 1u);
  EXPECT_EQ(inTopic.points[0].point, (CSelectedPoint{1, 2, 3}));
  EXPECT_EQ(inTopic.points[0].kind, 0);
  // The first call put the object into this view's selection, so the second one finds it there and
  // adds nothing.
  EXPECT_EQ(unselected.added, 1);
}

TEST_F(DocumentTest, AnUndoBatchRunsOnTheFirstViewThatShowsAPage) {
  CPlexarDoc* document = NewDocument();
  SmallPage model(document->m_Drawing);
  CPageContext first;
  CPageContext second;
  first.SetDrawing(&document->m_Drawing);
  first.SetCurrentPage(model.page);
  RecordingOutlineView outline;
  RecordingMapView noPage;
  RecordingMapView showing;
  RecordingMapView alsoShowing;
  // This view has a context but no page shown. It comes before the showing view in the list, so
  // the batch has to pass over it and not simply take the first map view.
  noPage.context = &second;
  showing.shown = alsoShowing.shown = model.root;
  showing.context = &first;
  // Shared with noPage, so one check that second is not replaying covers both views that must stay
  // out of the batch.
  alsoShowing.context = &second;
  for (CView* view : std::initializer_list<CView*>{&outline, &noPage, &showing, &alsoShowing})
    document->AddView(view);

  document->BeginUndoBatch();
  EXPECT_TRUE(first.IsReplaying());
  EXPECT_FALSE(second.IsReplaying());
  // The page's batch depth goes up with BeginUndoBatch and must be back at 0 after
  // FlushPendingRecalc, so the two calls belong together as a pair.
  EXPECT_EQ(model.page->GetBatchDepth(), 1);
  model.page->SetPendingViewUpdate(1);
  document->FlushPendingRecalc();
  EXPECT_FALSE(first.IsReplaying());
  EXPECT_EQ(model.page->GetBatchDepth(), 0);
  EXPECT_EQ(model.page->GetPendingViewUpdate(), 0);
}

TEST_F(DocumentTest, WithoutAMapViewOnAPageTheUndoBatchStillAppliesPageUpdates) {
  CPlexarDoc* document = NewDocument();
  SmallPage model(document->m_Drawing);
  RecordingOutlineView outline;
  document->AddView(&outline);
  document->BeginUndoBatch();
  EXPECT_EQ(model.page->GetBatchDepth(), 0);
  model.page->SetPendingViewUpdate(1);
  // No batch was opened, as the depth of 0 shows, yet the flush still has to clear the page's
  // pending update.
  document->FlushPendingRecalc();
  EXPECT_EQ(model.page->GetPendingViewUpdate(), 0);
}

TEST_F(DocumentTest, AnObjectsPageIsThePageOfItsOutermostGroup) {
  CPlexarDoc* document = NewDocument();
  // A page in front puts the model's page at index 1, so a result that merely defaulted to 0 would
  // be noticed.
  AddPage(document->m_Drawing, "A");
  SmallPage model(document->m_Drawing);
  CGroupObject loose;
  EXPECT_EQ(document->GetPageIndexOfObject(model.inner), 1);
  EXPECT_EQ(document->GetPageIndexOfObject(model.root), 1);
  // A group that belongs to no page gives -1, and so does a null object.
  EXPECT_EQ(document->GetPageIndexOfObject(&loose), -1);
  EXPECT_EQ(document->GetPageIndexOfObject(nullptr), -1);
}

// A frame that counts the requests to close it.
class CountingFrame : public CWnd {
 public:
  int closes = 0;

 protected:
  // Only counts and does not pass the message on, so the window survives a close request. That
  // lets the test see a second request, and it is why each frame is destroyed by hand at the end.
  void OnClose() { ++closes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingFrame, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

TEST_F(DocumentTest, ClosingAGroupsViewsClosesEachFrameOnce) {
  UiTestDriver driver;
  CPlexarDoc* document = NewDocument();
  SmallPage model(document->m_Drawing);
  // The view is declared after its frame and so is destroyed first, before the window that is its
  // parent.
  struct Shown {
    CountingFrame frame;
    RecordingMapView view;
  };
  Shown onPage;
  Shown onTopic;
  Shown onInner;
  Shown alsoOnTopic;
  onPage.view.shown = model.root;
  onTopic.view.shown = alsoOnTopic.view.shown = model.topic;
  onInner.view.shown = model.inner;
  CountingFrame outlineFrame;
  RecordingOutlineView outline;
  outline.current = model.inner;
  auto create = [&](CountingFrame& frame, CView& view) {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // Each view is created as a child of its own frame, which is how a view leads to the frame
    // that is asked to close.
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &frame, 1));
    document->AddView(&view);
  };
  for (Shown* shown : {&onPage, &onTopic, &onInner, &alsoOnTopic}) create(shown->frame, shown->view);
  create(outlineFrame, outline);

  document->CloseViewsOfObject(model.topic);
  // The repeated call must not queue anything twice: each frame still gets a single close request
  // when the collected views are closed.
  document->CloseViewsOfObject(model.topic);
  document->CloseCollectedViews();

  // The page's root lies above topic, so its view stays open. Views on topic itself and on inner,
  // which lies inside it, are closed, and so is the outline, whose current object is inner.
  EXPECT_EQ(onPage.frame.closes, 0);
  EXPECT_EQ(onTopic.frame.closes, 1);
  EXPECT_EQ(onInner.frame.closes, 1);
  EXPECT_EQ(alsoOnTopic.frame.closes, 1);
  EXPECT_EQ(outlineFrame.closes, 1);
  EXPECT_TRUE(document->m_CloseList.empty());

  for (Shown* shown : {&onPage, &onTopic, &onInner, &alsoOnTopic}) shown->frame.DestroyWindow();
  outlineFrame.DestroyWindow();
}

}  // namespace
