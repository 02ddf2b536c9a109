// The document and its windows: which closes ask to save, group windows and
// their numbers, page tabs and page switches in every window, a frame for a
// document read elsewhere, and the page size an embedding container sets.
#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "document/Workspace.h"
#include "tests/document/DocumentFakes.h"

namespace {

using namespace docfakes;

// No resources: a frame's title is the document's alone.
constexpr UINT kMapType = 9001;

// ---- Frames under the class names the document tells apart ----

// The map frame, with its page-tab strip. Live frames are listed so that a
// test can reach one that no view leads to.
class CChildFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CChildFrame)

 public:
  CChildFrame() {
    // A strip left from an earlier page list, which a group window replaces.
    bar.tabs = {"stale"};
    // Frames are listed in the order they are made, so Live()[1] is the second map frame of a
    // test; the workspace test relies on that.
    Live().push_back(this);
  }
  // A frame object deletes itself with its window, so DestroyWindow changes this list. A loop that
  // destroys frames must run over a copy of it.
  ~CChildFrame() override { std::erase(Live(), this); }
  static std::vector<CChildFrame*>& Live() {
    static std::vector<CChildFrame*> frames;
    return frames;
  }
  // The strip belongs to the frame and not to a view: two views split inside one frame reach the
  // same bar through GetLayerBar.
  FakeLayerBar bar;
};
IMPLEMENT_DYNCREATE(CChildFrame, CFrameWnd)

class COutlineFrame : public CFrameWnd {
  DECLARE_DYNCREATE(COutlineFrame)
};
IMPLEMENT_DYNCREATE(COutlineFrame, CFrameWnd)

class CEditFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CEditFrame)
};
IMPLEMENT_DYNCREATE(CEditFrame, CFrameWnd)

// A frame that made its view and then could not be finished.
class CBrokenFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CBrokenFrame)

 public:
  BOOL LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) override {
    // The base call really makes the window and the view, so the document gains a view and loses
    // it again at DestroyWindow. That also deletes this frame object, so nothing below may touch a
    // member.
    if (CFrameWnd::LoadFrame(id, style, parent, context)) DestroyWindow();
    return FALSE;
  }
};
IMPLEMENT_DYNCREATE(CBrokenFrame, CFrameWnd)

// A frame whose making runs out of memory. Nothing else holds it, so it
// gives itself back before it throws.
class CThrowingFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CThrowingFrame)

 public:
  BOOL LoadFrame(UINT, DWORD, CWnd*, CCreateContext*) override {
    // Throwing skips the caller's use of the frame pointer, so the object has to go first; no
    // member may be read after this line.
    delete this;
    throw CMemoryException();
  }
};
IMPLEMENT_DYNCREATE(CThrowingFrame, CFrameWnd)

// The map view a frame makes: its own page context, its frame's strip.
class CFrameMapView : public RecordingMapView {
  // The document template and CCreateContext make views from their runtime class, which needs
  // dynamic creation and a default constructor.
  DECLARE_DYNCREATE(CFrameMapView)

 public:
  // Each view points the recorder's context at its own, so the current page and interaction mode
  // of one window can be told from those of another.
  CFrameMapView() { context = &ownContext; }
  // The framework makes these views on the heap and nothing in the tests deletes them, so a view
  // ends with its window. The recording views that stand on the stack in DocumentViewContexts are
  // of the base class, without this override.
  void PostNcDestroy() override { delete this; }
  ILayerBar* GetLayerBar() override {
    // Gives null for a view that has no parent frame or sits in a frame of another class, such as
    // CBrokenFrame.
    auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
    return frame != nullptr ? &frame->bar : nullptr;
  }
  void SetShownObject(CMapObject* group) override { shown = group; }
  // An outline frame of its own on the object.
  IDocOutlineView* OpenOutlineView(CMapObject* object) override;
  CPageContext ownContext;
};
IMPLEMENT_DYNCREATE(CFrameMapView, CView)

class CFrameOutlineView : public RecordingOutlineView {
  DECLARE_DYNCREATE(CFrameOutlineView)

 public:
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(CFrameOutlineView, CView)

IDocOutlineView* CFrameMapView::OpenOutlineView(CMapObject* object) {
  // The context names the view class and the document: LoadFrame creates the view from the first,
  // and the new view attaches itself to the second. Without m_pCurrentDoc the outline would not be
  // among the document's views.
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CFrameOutlineView);
  context.m_pCurrentDoc = GetDocument();
  auto* frame = new COutlineFrame;
  if (!frame->LoadFrame(kMapType, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  // Makes the frame visible and, as no view is active yet, activates the one in the first pane.
  // GetActiveView on the next line depends on this.
  frame->InitialUpdateFrame(GetDocument(), TRUE);
  auto* outline = dynamic_cast<CFrameOutlineView*>(frame->GetActiveView());
  if (outline != nullptr) outline->current = object;
  return outline;
}

// No main window picks an active view here: the first map view is it.
class FirstViewActiveDoc : public CPlexarDoc {
 public:
  // The test that uses this class sets no m_pMainWnd, through which an active view would otherwise
  // be sought.
  IDocMapView* GetActiveMapView() const override { return GetFirstMapView(); }
};

// The item that serves a document to a container, with its extent.
class ExtentItem : public COleServerItem, public CPlexarDoc::IItemExtent {
 public:
  // FALSE turns off the item's self-deletion, so it can stand on the stack. The tests declare it
  // after its document, because an item takes itself out of the document when it is destroyed.
  explicit ExtentItem(CPlexarDoc* document) : COleServerItem(document, FALSE) {}
  BOOL OnDraw(CDC*, CSize&) override { return TRUE; }
  CRect GetExtentRect() const override { return extent; }
  void SetExtentRect(const CRect& rect) override { extent = rect; }
  CRect extent;
};

// The application with one map template whose frames are of frameClass.
// Documents made through it belong to the framework, as in the program.
class DocumentFramesTest : public ::testing::Test {
 protected:
  // Derived fixtures pass another frame class to make every frame of the template fail. After
  // AddDocTemplate the application owns the template, so m_maps is not deleted here.
  explicit DocumentFramesTest(const CRuntimeClass* frameClass = RUNTIME_CLASS(CChildFrame)) {
    m_maps = new CMultiDocTemplate(kMapType, RUNTIME_CLASS(CPlexarDoc), frameClass, RUNTIME_CLASS(CFrameMapView));
    m_app.AddDocTemplate(m_maps);
  }
  ~DocumentFramesTest() override {
    // A test may have made one of its frames the main window; the pointer is dropped before that
    // frame is destroyed.
    m_app.m_pMainWnd = nullptr;
    // Closes the documents without asking to save, so maps left modified by a test bring up no
    // message box here.
    m_app.CloseAllDocuments(FALSE);
    // Frames without a view are not reached through a document and are still open now. The loop
    // runs over a copy because each destroyed frame erases itself from Live().
    for (CChildFrame* frame : std::vector<CChildFrame*>(CChildFrame::Live())) frame->DestroyWindow();
    // The queue of scripted answers is reached through a static function and not through this
    // fixture's driver object, so answers a test did not use are drained before the next test
    // begins.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
  }

  // A new map in one map frame.
  CPlexarDoc* NewMap() { return static_cast<CPlexarDoc*>(m_maps->OpenDocumentFile(nullptr)); }
  // A map of two pages whose first, shown in its frame, holds a central
  // theme (id 7) and a topic (id 8).
  CPlexarDoc* NewTwoPageMap() {
    CPlexarDoc* map = NewMap();
    CMapObject* root = map->m_Drawing.GetPage(0)->GetRootGroup();
    CGroupObject* theme = AddMember(root);
    theme->SetObjectId(7);
    // Element type 1 is what makes this member the central theme; the topic below keeps its
    // default type.
    theme->SetElementType(1);
    AddMember(root)->SetObjectId(8);
    AddPage(map->m_Drawing, "Second");
    // RestoreWorkspaceWindows needs a map view that shows a whole page to begin with, so the view
    // is given the page's root group and not a member of it.
    ViewOfFirstFrame(map)->shown = root;
    return map;
  }
  static CChildFrame* FirstFrame(CDocument* document) {
    // The document must have a view. The result is null if the first view's frame is not a
    // CChildFrame.
    POSITION position = document->GetFirstViewPosition();
    return dynamic_cast<CChildFrame*>(document->GetNextView(position)->GetParentFrame());
  }
  static CFrameMapView* ViewOf(CFrameWnd* frame) { return dynamic_cast<CFrameMapView*>(frame->GetActiveView()); }
  static CFrameMapView* ViewOfFirstFrame(CDocument* document) { return ViewOf(FirstFrame(document)); }
  // One more frame of the kind on the document, its view made and shown.
  template <class Frame>
  static Frame* AddFrame(CDocument* document, const CRuntimeClass* viewClass) {
    // Goes round the document template, so a test can put any frame class and any view class on a
    // document. A null result means the frame could not be loaded; the tests use the pointer
    // unchecked.
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = document;
    auto* frame = new Frame;
    if (!frame->LoadFrame(kMapType, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    frame->InitialUpdateFrame(document, TRUE);
    return frame;
  }
  // Takes a handle and not a frame pointer, because a frame that closes deletes its object while
  // IsWindow can still be asked about the handle. SendMessage returns after the close has been
  // handled, so results can be checked at once.
  static void Close(HWND frame) { ::SendMessage(frame, WM_CLOSE, 0, 0); }
  // The next message box is answered with button; its text is kept.
  void Answer(int button) {
    // Answers are used up in the order they were queued, one for each box. A test that expects no
    // question queues IDCANCEL: a wrong question then shows up in m_prompts and also keeps the
    // window open.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this, button](HWND, const CString& text) -> INT_PTR {
      m_prompts.push_back(static_cast<const char*>(text));
      return button;
    });
  }

  // Members are destroyed in reverse order, so the driver and the fake application outlive m_app
  // and its template.
  UiTestDriver m_driver;
  ScriptedPrompt m_resources;
  FakeApplication m_application;
  CWinApp m_app{"Frames"};
  CMultiDocTemplate* m_maps = nullptr;
  TemporaryFolder m_folder;
  std::vector<std::string> m_prompts;
};

// ---- Closing ----

TEST_F(DocumentFramesTest, ClosingAnOutlineFrameNeverAsks) {
  CPlexarDoc* map = NewMap();
  map->SetModifiedFlag(TRUE);
  const HWND outline = AddFrame<COutlineFrame>(map, RUNTIME_CLASS(CFrameOutlineView))->GetSafeHwnd();
  const HWND mapFrame = FirstFrame(map)->GetSafeHwnd();
  Answer(IDCANCEL);

  Close(outline);

  EXPECT_TRUE(m_prompts.empty());
  EXPECT_FALSE(::IsWindow(outline));
  EXPECT_TRUE(::IsWindow(mapFrame));
  // The whole list is compared, so making the map and the outline must have written nothing to the
  // status bar; closing the outline blanks panes 1 and 2, in that order.
  EXPECT_EQ(m_application.statusPanes, (std::vector<std::string>{"1= ", "2= "}));
}

TEST_F(DocumentFramesTest, TheLastMapFrameAsksOnceThenClosesTheOutlineAndEditFrames) {
  struct Case {
    int answer;
    bool closes;
  };
  // No discards the changes and closes, Yes saves and closes, Cancel keeps all three windows.
  // Cancel comes last because its map stays open and is left to the fixture's destructor.
  for (const Case& c : {Case{IDNO, true}, Case{IDYES, true}, Case{IDCANCEL, false}}) {
    SCOPED_TRACE(c.answer);
    m_prompts.clear();
    CPlexarDoc* map = NewMap();
    // The answer's number is part of the name, so each case has its own file: IDYES is 6 and gives
    // Plan6.pxd, IDNO is 7 and gives Plan7.pxd. A file saved in one case cannot be taken for that
    // of another.
    const std::string path = m_folder.File(("Plan" + std::to_string(c.answer) + ".pxd").c_str());
    // With a path set, Yes can save without asking for a file name; FALSE keeps the path out of
    // the recent file list.
    map->SetPathName(path.c_str(), FALSE);
    map->SetModifiedFlag(TRUE);
    const HWND mapFrame = FirstFrame(map)->GetSafeHwnd();
    const HWND outline = AddFrame<COutlineFrame>(map, RUNTIME_CLASS(CFrameOutlineView))->GetSafeHwnd();
    // The edit frame holds an outline view too, so it differs from the outline frame by its frame
    // class alone.
    const HWND edit = AddFrame<CEditFrame>(map, RUNTIME_CLASS(CFrameOutlineView))->GetSafeHwnd();
    Answer(c.answer);
    // A second question would be a fault; it would keep everything open.
    Answer(IDCANCEL);

    Close(mapFrame);

    EXPECT_EQ(m_prompts.size(), 1u);
    for (HWND frame : {mapFrame, outline, edit}) EXPECT_EQ(::IsWindow(frame) != FALSE, !c.closes);
    EXPECT_EQ(std::filesystem::exists(path), c.answer == IDYES);
    // The second answer is still queued when just one question was asked. Left there, its IDCANCEL
    // would answer the first question of the next case.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
  }
}

TEST_F(DocumentFramesTest, WithTwoMapFramesEitherClosesWithoutAsking) {
  CPlexarDoc* map = NewMap();
  map->SetModifiedFlag(TRUE);
  const HWND first = FirstFrame(map)->GetSafeHwnd();
  const HWND second = AddFrame<CChildFrame>(map, RUNTIME_CLASS(CFrameMapView))->GetSafeHwnd();
  const HWND outline = AddFrame<COutlineFrame>(map, RUNTIME_CLASS(CFrameOutlineView))->GetSafeHwnd();
  // One answer serves both closes. The first close must leave it unused, and the second, of the
  // last map frame, takes it and is cancelled.
  Answer(IDCANCEL);

  Close(second);
  EXPECT_TRUE(m_prompts.empty());
  EXPECT_FALSE(::IsWindow(second));
  EXPECT_TRUE(::IsWindow(outline));

  // The other is the last map window now, and asks.
  Close(first);
  EXPECT_EQ(m_prompts.size(), 1u);
  EXPECT_TRUE(::IsWindow(first));
  EXPECT_TRUE(::IsWindow(outline));
}

TEST_F(DocumentFramesTest, AMapFrameSplitInTwoViewsIsStillTheLastMapWindow) {
  CPlexarDoc* map = NewMap();
  map->SetModifiedFlag(TRUE);
  CChildFrame* frame = FirstFrame(map);
  CCreateContext context;
  context.m_pCurrentDoc = map;
  auto* lower = new CFrameMapView;
  // The second pane gets the next pane id, so the frame's own view stays the first pane. The
  // document now has two map views in one frame: counting views instead of frames would find
  // another map window and close without asking.
  ASSERT_TRUE(lower->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), frame, AFX_IDW_PANE_FIRST + 1,
                            &context));
  const HWND frameWindow = frame->GetSafeHwnd();
  Answer(IDCANCEL);

  Close(frameWindow);

  EXPECT_EQ(m_prompts.size(), 1u);
  EXPECT_TRUE(::IsWindow(frameWindow));
}

// ---- Titles and group windows ----

TEST_F(DocumentFramesTest, FrameTitlesLeaveTheDocumentOutWhileOneOpensAndAreNotNumbered) {
  CPlexarDoc* map = NewMap();
  const HWND first = FirstFrame(map)->GetSafeHwnd();
  const HWND second = AddFrame<CChildFrame>(map, RUNTIME_CLASS(CFrameMapView))->GetSafeHwnd();

  // While a document is being opened, SetTitle must leave the frame's title empty; the same call
  // with state 0 then sets it.
  m_application.openingState = 1;
  map->SetTitle("Plan");
  EXPECT_STREQ(m_driver.WindowText(first), "");

  m_application.openingState = 0;
  map->SetTitle("Plan");
  EXPECT_STREQ(m_driver.WindowText(first), "Plan");
  // Two map frames on one document would normally read "Plan:1" and "Plan:2" in the framework;
  // here both keep the bare title.
  EXPECT_STREQ(m_driver.WindowText(second), "Plan");
}

TEST_F(DocumentFramesTest, AGroupWindowIsNumberedAfterTheVisibleMapFramesAndShowsItsPage) {
  CPlexarDoc* map = NewMap();
  CMapPage* second = AddPage(map->m_Drawing, "Second");
  CGroupObject* topic = AddMember(second->GetRootGroup());
  // A braced list is evaluated from left to right, so frames[0] to frames[2] are in the order they
  // were made, which is the order of the numbers checked below.
  std::vector<CFrameWnd*> frames{FirstFrame(map), AddFrame<CChildFrame>(map, RUNTIME_CLASS(CFrameMapView)),
                                 AddFrame<CChildFrame>(map, RUNTIME_CLASS(CFrameMapView))};
  AddFrame<COutlineFrame>(map, RUNTIME_CLASS(CFrameOutlineView));
  map->SetTitle("Plan");

  IDocMapView* opened = map->OpenGroupWindow(topic, 1);

  ASSERT_NE(opened, nullptr);
  auto* view = dynamic_cast<CFrameMapView*>(opened);
  auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[i]->m_nWindow, i);
  // The three map frames have 0, 1 and 2, so the new one gets 3. The outline frame is visible too
  // but does not count, or the number would be 4.
  EXPECT_EQ(frame->m_nWindow, 3);
  EXPECT_TRUE(::IsWindowVisible(frame->GetSafeHwnd()));
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_EQ(view->shown, topic);
  EXPECT_EQ(view->ownContext.GetCurrentPage(), second);
  EXPECT_EQ(view->calls.back(), "GoToPage 1");
  // The "stale" tab must be gone, which shows that the strip is refilled and not added to. The
  // first name is asked of the document, as the test does not set it.
  EXPECT_EQ(frame->bar.tabs, (std::vector<std::string>{static_cast<const char*>(map->GetPageName(0)), "Second"}));
  EXPECT_EQ(frame->bar.selected, 1);
  EXPECT_STREQ(m_driver.WindowText(frame->GetSafeHwnd()), "Plan:3");
  EXPECT_STREQ(m_driver.WindowText(frames[0]->GetSafeHwnd()), "Plan");
}

TEST_F(DocumentFramesTest, AGroupWindowWithoutAViewPaneIsNullAndItsFrameStaysOpen) {
  CPlexarDoc* map = NewMap();
  // With no view class the template makes a frame that has no view, so there is nothing
  // OpenGroupWindow could return.
  CMultiDocTemplate bare(kMapType, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame), nullptr);
  map->m_pDocTemplate = &bare;

  EXPECT_EQ(map->OpenGroupWindow(map->m_Drawing.GetPage(0)->GetRootGroup(), 0), nullptr);
  EXPECT_EQ(map->OpenGroupWindow(map->m_Drawing.GetPage(0)->GetRootGroup(), 1), nullptr);

  // bare is destroyed at the end of this test, before the fixture closes the map, so the map must
  // not point to it any longer.
  map->m_pDocTemplate = m_maps;
  // Two calls leave one extra frame, not two: a new map has a single page, so page 1 does not
  // exist and the second call makes no frame.
  EXPECT_EQ(CChildFrame::Live().size(), 2u) << "the map's own frame and the one without a pane";
}

TEST(DocumentViewContexts, TheOtherMapViewsBindWhatTheyShowToTheirOwnContextsAgain) {
  CPlexarDoc document;
  // The document is on the stack, and the views, declared after it, are destroyed first and detach
  // from it. With automatic deletion on, losing its last view would make the document delete
  // itself.
  document.m_bAutoDelete = FALSE;
  CMapPage* page = AddPage(document.m_Drawing, "Page-1");
  CMapObject* root = page->GetRootGroup();
  CGroupObject* member = AddMember(root);
  CPageContext closingContext;
  CPageContext staysContext;
  RecordingMapView stays;
  RecordingMapView closing;
  stays.shown = closing.shown = root;
  stays.context = &staysContext;
  closing.context = &closingContext;
  // The closing view comes last: were it not skipped, its context would win.
  document.AddView(&stays);
  document.AddView(&closing);
  // The page starts out bound to the context that is about to go. After the rebind both the root
  // and its member must have the remaining view's context, so the binding has to reach down
  // through the group.
  root->SetPageContext(&closingContext);

  document.RebindViewContexts(&closing);

  EXPECT_EQ(root->GetPageContext(), &staysContext);
  EXPECT_EQ(member->GetPageContext(), &staysContext);
  // The contexts go before the document.
  root->SetPageContext(nullptr);
}

// ---- Workspace windows ----

// A record of a workspace window; kind 1 map, 3 outline.
CWorkspaceView WindowRecord(int kind, int page, int objectId, int tool, RECT normal, int zOrder) {
  CWorkspaceView record;
  record.kind = kind;
  record.page = page;
  record.objectId = objectId;
  record.tool = tool;
  record.hasPlacement = TRUE;
  // Windows refuses a WINDOWPLACEMENT whose length is not set to the structure's size.
  record.placement.length = sizeof(WINDOWPLACEMENT);
  record.placement.showCmd = SW_SHOWNORMAL;
  // The coordinates -1, -1 stand for no stored minimized or maximized position.
  record.placement.ptMinPosition = record.placement.ptMaxPosition = POINT{-1, -1};
  record.placement.rcNormalPosition = normal;
  record.zOrder = zOrder;
  return record;
}

TEST_F(DocumentFramesTest, AWorkspaceRestoresEveryWindowItCanAndSaysWhenOneIsMissing) {
  CPlexarDoc* map = NewTwoPageMap();
  CChildFrame* first = FirstFrame(map);
  const RECT places[] = {{10, 20, 310, 220}, {30, 40, 330, 240}, {50, 60, 350, 260}};
  const std::vector<CWorkspaceView> records{
      WindowRecord(1, 0, 0, 4, places[0], 2),
      WindowRecord(3, 0, 99, 0, places[1], 0),  // its object is gone
      WindowRecord(1, 1, 0, 5, places[1], 1),
      WindowRecord(3, 0, 7, 0, places[2], 3),
  };

  // FALSE because the outline record for object 99 fails, yet the three other records are
  // restored: one lost window does not stop the rest.
  EXPECT_FALSE(map->RestoreWorkspaceWindows(records));

  CFrameMapView* firstView = ViewOf(first);
  // The first map record reuses the frame that is already open; the second opens a new one. That
  // is why two map frames are live and not three.
  EXPECT_EQ(firstView->calls.back(), "GoToPage 0");
  EXPECT_EQ(firstView->ownContext.GetInteractionMode(), 4);
  ASSERT_EQ(CChildFrame::Live().size(), 2u);
  CChildFrame* second = CChildFrame::Live()[1];
  CFrameMapView* secondView = ViewOf(second);
  EXPECT_EQ(secondView->shown, map->m_Drawing.GetPage(1)->GetRootGroup());
  EXPECT_EQ(secondView->calls.back(), "GoToPage 1");
  EXPECT_EQ(secondView->ownContext.GetInteractionMode(), 5);
  EXPECT_EQ(second->bar.selected, 1);
  ASSERT_EQ(m_application.restoredFrames.size(), 3u);
  auto* outlineFrame = dynamic_cast<COutlineFrame*>(m_application.restoredFrames[2].first);
  ASSERT_NE(outlineFrame, nullptr);
  EXPECT_EQ(dynamic_cast<CFrameOutlineView*>(outlineFrame->GetActiveView())->current,
            map->m_Drawing.GetPage(0)->GetRootGroup()->FindObjectById(7));
  // The frames are handed over in the order of the records, each with its own zOrder: 2, 1, 3.
  // Sorting by zOrder is not expected, and the failed record leaves no entry.
  const std::vector<std::pair<CWnd*, int>> stacking{{first, 2}, {second, 1}, {outlineFrame, 3}};
  EXPECT_EQ(m_application.restoredFrames, stacking);
  CWnd* placed[] = {first, second, outlineFrame};
  for (int i = 0; i < 3; ++i) {
    CRect rect;
    placed[i]->GetWindowRect(&rect);
    EXPECT_EQ(rect, places[i]) << i;
  }
  // There is one entry for each of the four records, the failed one included, unlike
  // restoredFrames with its three.
  EXPECT_EQ(m_application.nextPlacements.size(), records.size());
}

TEST_F(DocumentFramesTest, AWorkspaceWhoseMapRecordHasNoPageRestoresNothing) {
  CPlexarDoc* map = NewTwoPageMap();
  const RECT place{10, 20, 310, 220};
  // The map has pages 0 and 1, so 2 is just past the end and -1 is below the start. The records
  // that follow are valid, but a first map record without a page must stop them as well.
  for (int page : {2, -1}) {
    SCOPED_TRACE(page);
    ViewOfFirstFrame(map)->calls.clear();
    EXPECT_FALSE(map->RestoreWorkspaceWindows({WindowRecord(1, page, 0, 4, place, 0),
                                               WindowRecord(1, 1, 0, 4, place, 1),
                                               WindowRecord(3, 0, 7, 0, place, 2)}));
    EXPECT_EQ(CChildFrame::Live().size(), 1u);
    EXPECT_TRUE(m_application.restoredFrames.empty());
    EXPECT_TRUE(ViewOfFirstFrame(map)->calls.empty());
  }
  // Without a map view on a whole page there is nothing to begin with.
  ViewOfFirstFrame(map)->shown = map->m_Drawing.GetPage(0)->GetRootGroup()->FindObjectById(8);
  EXPECT_FALSE(map->RestoreWorkspaceWindows({WindowRecord(1, 0, 0, 4, place, 0)}));
  EXPECT_TRUE(m_application.restoredFrames.empty());
}

// ---- Pages in every window ----

TEST_F(DocumentFramesTest, ANewPageTabGoesOnceOnEveryMapStripAndAnswersWhetherAnyTookIt) {
  CPlexarDoc* map = NewMap();
  CChildFrame* first = FirstFrame(map);
  auto* second = AddFrame<CChildFrame>(map, RUNTIME_CLASS(CFrameMapView));
  AddFrame<COutlineFrame>(map, RUNTIME_CLASS(CFrameOutlineView));
  CCreateContext context;
  context.m_pCurrentDoc = map;
  // The first frame now has two map views on one strip. Going by views would add the tab there
  // twice.
  auto* split = new CFrameMapView;
  ASSERT_TRUE(split->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), first, AFX_IDW_PANE_FIRST + 1,
                            &context));
  CMapPage* page = AddPage(map->m_Drawing, "New");
  for (CChildFrame* frame : {first, second}) {
    frame->bar.tabs.clear();
    frame->bar.addAnswer = FALSE;
  }

  // Both strips refuse, so the answer is FALSE. With one accepting, the next call gives TRUE.
  EXPECT_FALSE(map->AddPageTabToViews("New", page));
  second->bar.addAnswer = TRUE;
  EXPECT_TRUE(map->AddPageTabToViews("Newer", page));

  // The fake keeps a name even when it answers FALSE, so this shows that both strips were asked in
  // both calls: neither a refusal nor an acceptance ends the round.
  for (CChildFrame* frame : {first, second}) EXPECT_EQ(frame->bar.tabs, (std::vector<std::string>{"New", "Newer"}));
}

TEST_F(DocumentFramesTest, GoingToAPageByNameMatchesItsLetterCase) {
  CPlexarDoc* map = NewMap();
  map->m_Drawing.GetPage(0)->SetName("Plan");
  AddPage(map->m_Drawing, "Notes");
  AddPage(map->m_Drawing, "notes");
  AddPage(map->m_Drawing, "Notes");
  CChildFrame* frame = FirstFrame(map);
  CFrameMapView* view = ViewOf(frame);
  // The active map view is found through the main window, so the frame is made that window first.
  m_app.m_pMainWnd = frame;
  struct Case {
    const char* name;
    int page;
  };
  // Pages 1 and 3 are both "Notes", and the first match wins, giving 1. "notes" passes over page 1
  // and gives 2. Another letter case, a mere prefix and null find nothing.
  for (const Case& c : {Case{"notes", 2}, Case{"Notes", 1}, Case{"NOTES", -1}, Case{"Note", -1}, Case{nullptr, -1}}) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "null");
    view->calls.clear();
    view->invalidated = 0;
    // With -1 set beforehand, a miss must leave the value as it is, so c.page can be compared in
    // both outcomes.
    frame->bar.selected = -1;
    EXPECT_EQ(map->GoToPageByName(c.name), c.page >= 0);
    EXPECT_EQ(view->calls, c.page >= 0 ? std::vector<std::string>{"GoToPage " + std::to_string(c.page)}
                                       : std::vector<std::string>{});
    EXPECT_EQ(frame->bar.selected, c.page);
    EXPECT_EQ(view->invalidated, c.page >= 0 ? 1 : 0);
  }

  m_app.m_pMainWnd = nullptr;
  EXPECT_FALSE(map->GoToPageByName("Notes")) << "without an active map view";
}

// ---- A document read outside the framework ----

TEST_F(DocumentFramesTest, ADocumentReadElsewhereGetsAFrameAtTheNamedPage) {
  // Allocated without an owner here: on success the document joins the template with automatic
  // deletion on, and the fixture's destructor closes it with the others.
  auto* document = new FirstViewActiveDoc;
  AddPage(document->m_Drawing, "One");
  AddPage(document->m_Drawing, "Two");
  document->SetModifiedFlag(TRUE);
  const std::string path = m_folder.File("Found.pxd");

  ASSERT_TRUE(document->ShowInNewFrame(path.c_str(), "Two"));

  EXPECT_EQ(document->GetDocTemplate(), m_maps);
  EXPECT_TRUE(document->m_bAutoDelete);
  EXPECT_FALSE(document->IsModified());
  EXPECT_STREQ(document->GetPathName(), path.c_str());
  EXPECT_EQ(m_application.registered, (std::vector<CPlexarDoc*>{document}));
  CChildFrame* frame = FirstFrame(document);
  EXPECT_TRUE(::IsWindowVisible(frame->GetSafeHwnd()));
  EXPECT_EQ(ViewOf(frame)->calls.back(), "GoToPage 1");
  EXPECT_EQ(frame->bar.selected, 1);
}

// The template of these makes frames that never come about.
class BrokenFramesTest : public DocumentFramesTest {
 protected:
  BrokenFramesTest() : DocumentFramesTest(RUNTIME_CLASS(CBrokenFrame)) {}
};
class ThrowingFramesTest : public DocumentFramesTest {
 protected:
  ThrowingFramesTest() : DocumentFramesTest(RUNTIME_CLASS(CThrowingFrame)) {}
};

// A document the caller still owns: it must come back as it went in, and
// alive although its only view came and went.
std::unique_ptr<CPlexarDoc> DocumentReadElsewhere() {
  // Automatic deletion is set to TRUE on purpose: ShowInNewFrame must keep the document from
  // deleting itself when the broken frame takes its view away, and must then put the flag back.
  auto document = std::make_unique<CPlexarDoc>();
  AddPage(document->m_Drawing, "One");
  document->m_bAutoDelete = TRUE;
  return document;
}

TEST_F(BrokenFramesTest, AFrameThatCannotBeMadeIsReportedAndTheDocumentStaysTheCallers) {
  std::unique_ptr<CPlexarDoc> document = DocumentReadElsewhere();
  Answer(IDOK);

  EXPECT_FALSE(document->ShowInNewFrame("/tmp/Found.pxd", "One"));

  EXPECT_EQ(m_prompts, (std::vector<std::string>{"Failed to create empty document."}));
  EXPECT_TRUE(document->m_bAutoDelete);
  EXPECT_EQ(document->GetDocTemplate(), nullptr);
  // The document must not stay in the template's list, or the application would later close one
  // that the caller has deleted.
  EXPECT_EQ(m_maps->GetFirstDocPosition(), nullptr);
  // The unique_ptr deletes the document, so the framework's own deletion is turned off before
  // that.
  document->m_bAutoDelete = FALSE;
}

TEST_F(ThrowingFramesTest, AFrameThatThrowsLeavesTheDocumentAsItWas) {
  std::unique_ptr<CPlexarDoc> document = DocumentReadElsewhere();

  // The exception must reach the caller, so the flag and the template have to be put back while it
  // passes through and not just on the normal failure path.
  EXPECT_THROW(document->ShowInNewFrame("/tmp/Found.pxd", "One"), CMemoryException);

  EXPECT_TRUE(document->m_bAutoDelete);
  EXPECT_EQ(document->GetDocTemplate(), nullptr);
  document->m_bAutoDelete = FALSE;
}

// ---- Embedding ----

TEST(DocumentEmbedding, AContainersExtentSizesThePageInWholeUnitsUnlessTheFileFixedIt) {
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  RecordingMapView view;
  document.AddView(&view);
  ExtentItem item(&document);
  item.extent = CRect(0, 0, 95, 120);

  document.SetPageSizeFromItem(&item);
  // One page unit is ten extent units and a fraction is dropped: 95 gives 9, where rounding would
  // give 10, and 120 gives 12.
  EXPECT_EQ(document.m_Drawing.PageWidth, 9.0);
  EXPECT_EQ(document.m_Drawing.PageHeight, 12.0);
  EXPECT_EQ(view.calls, std::vector<std::string>{"SetUpPage 0"});

  // With this entry set the page size counts as fixed by the file, so the next extent, which would
  // give 500 by 600, must change nothing.
  document.m_LoadedFromFile[1] = TRUE;
  item.extent = CRect(0, 0, 5000, 6000);
  document.SetPageSizeFromItem(&item);
  EXPECT_EQ(document.m_Drawing.PageWidth, 9.0);
  EXPECT_EQ(document.m_Drawing.PageHeight, 12.0);
}

TEST(DocumentEmbedding, NewItemRectanglesBecomeTheItemsExtentInHimetric) {
  UiTestDriver driver;
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  ExtentItem item(&document);
  // The item stands for the whole document, as one made for an embedding.
  document.m_pEmbeddedItem = &item;
  item.extent = CRect(1, 2, 3, 4);

  // An empty position leaves the extent alone.
  const CRect empty(10, 20, 10, 68);
  document.OnSetItemRects(&empty, &empty);
  EXPECT_EQ(item.extent, CRect(1, 2, 3, 4));

  // 96 by 48 pixels of a 96-dpi screen.
  const CRect position(10, 20, 106, 68);
  document.OnSetItemRects(&position, &position);
  // At 96 dpi 96 pixels are one inch, or 2540 hundredths of a millimetre, and 48 are half of that,
  // 1270. The position's offset of 10, 20 is dropped: the extent starts at 0, 0.
  EXPECT_EQ(item.extent, CRect(0, 0, 2540, 1270));
}

}  // namespace
