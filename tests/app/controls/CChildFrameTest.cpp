// The map child frame inside an MDI main frame: its caption, its bars and
// rulers, where it is placed, its registration with the application, the
// view's scroll bars and page switch through it, and the tool tips it
// answers for the main frame's library and symbols bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/controls/CChildFrame.h"
#include "app/controls/PlexarApplication.h"
#include "platform/base/CodePage.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/app/controls/MapViewDouble.h"

namespace {

// Hands the length over with the pointer, so the copy does not end at an embedded null character
// and compares by content.
std::string Text(const CString& text) { return std::string(text, static_cast<std::size_t>(text.GetLength())); }

// Adds nothing to CDocument but its own runtime class, which the document template needs to create
// the document by itself.
class CMapDocDouble : public CDocument {
  DECLARE_DYNCREATE(CMapDocDouble)
};
IMPLEMENT_DYNCREATE(CMapDocDouble, CDocument)

// The application as the frames see it: its frame list, its flags and the
// library and symbols bars' tool tips.
class ApplicationDouble : public IPlexarApplication {
 public:
  // Makes this object the application the frames reach and keeps the one set before, which the
  // destructor puts back. Two doubles therefore have to be destroyed in the reverse order of their
  // making.
  ApplicationDouble() : m_previous(SetPlexarApplication(this)) {}
  ~ApplicationDouble() override { SetPlexarApplication(m_previous); }
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd* frame) override { frames.push_back(frame); }
  // Takes out every entry equal to the frame and does nothing for a frame that is not listed.
  void RemoveFrame(CFrameWnd* frame) override { frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end()); }
  CApplicationFlags& GetApplicationFlags() override { return flags; }
  // Claims failingItem even when it has no text. GetLibraryItemToolTip then returns FALSE for it,
  // which gives the case of an item claimed but left without a tip.
  BOOL IsLibraryToolTipItem(int item) override { return libraryTips.count(item) != 0 || failingItem == item; }
  BOOL GetLibraryItemToolTip(int item, CString& text) override {
    if (libraryTips.count(item) == 0) return FALSE;
    text = libraryTips[item].c_str();
    return TRUE;
  }
  BOOL GetSymbolToolTip(int symbol, CString& text) override {
    // Noted before the lookup, so symbols without a text are recorded as well and a test can prove
    // that a symbol was not asked for.
    symbolsAsked.push_back(symbol);
    if (symbolTips.count(symbol) == 0) return FALSE;
    text = symbolTips[symbol].c_str();
    return TRUE;
  }

  std::vector<CFrameWnd*> frames;
  // Handed out by reference: a test writes its fields directly and the frame sees the change at
  // its next look.
  CApplicationFlags flags;
  std::map<int, std::string> libraryTips;
  std::map<int, std::string> symbolTips;
  std::vector<int> symbolsAsked;
  int failingItem = -1;

 private:
  IPlexarApplication* m_previous;
};

// The document template takes this id; the main frame is loaded from the id 1000 above it, 1111.
constexpr UINT kMapTypeId = 111;

// Opens real child frames through a document template inside a real main frame. Only the view, the
// document and the application are doubles, so a test acts on the document or the frame and then
// reads the window or what the doubles recorded.
class ChildFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables come first, because the main frame is loaded by resource id from them.
    AfxSetResourceTables(&TessivoResourceTables());
    m_template = new CMultiDocTemplate(kMapTypeId, RUNTIME_CLASS(CMapDocDouble), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CMapViewDouble));
    m_app.AddDocTemplate(m_template);
    m_main = new CMDIFrameWnd;
    ASSERT_TRUE(m_main->LoadFrame(kMapTypeId + 1000));
    m_app.m_pMainWnd = m_main;
    // A known size, large enough for the placement of 300 by 200 that one test asks for.
    m_main->MoveWindow(0, 0, 800, 600);
    m_main->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The documents close while the main frame, the resource tables and the application double
    // still exist, since a closing child frame takes itself off the application's list. The tables
    // are withdrawn last.
    m_app.CloseAllDocuments(FALSE);
    m_main->DestroyWindow();
    m_app.m_pMainWnd = nullptr;
    AfxSetResourceTables(nullptr);
  }
  CDocument* Open() { return m_template->OpenDocumentFile(nullptr); }
  // Goes from the document's first view to the frame around it. The result is null when there is
  // no view or when the parent is of another class. With two windows on one document it gives the
  // first view's frame.
  static CChildFrame* FrameOf(CDocument* document) {
    POSITION position = document->GetFirstViewPosition();
    CView* view = document->GetNextView(position);
    return view != nullptr ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
  }
  static CMapViewDouble* ViewOf(CDocument* document) {
    POSITION position = document->GetFirstViewPosition();
    return dynamic_cast<CMapViewDouble*>(document->GetNextView(position));
  }
  // Reads the text of the window itself, so a caption that was worked out but not set would show
  // up as a failure.
  std::string Caption(CWnd* frame) { return Text(m_driver.WindowText(frame->GetSafeHwnd())); }

  UiTestDriver m_driver;
  // Declared before m_app and so destroyed after it: the application stays registered while m_app
  // goes down.
  ApplicationDouble m_application;
  CWinApp m_app;
  CMultiDocTemplate* m_template = nullptr;
  CMDIFrameWnd* m_main = nullptr;
};

// The title loses its extension first and is measured afterwards. Up to 23 characters stay whole;
// from 24 on the first 20 are kept and "..." is added, which makes 23 again. In "Plan v1.2.pxd"
// only the last dot starts an extension, so "v1.2" survives. A page without a name is called by
// its number counted from one, so page 2 reads "Page-3".
TEST_F(ChildFrame, CaptionsCutTheExtensionThenTheLengthAndNameThePage) {
  CDocument* document = Open();
  ASSERT_NE(document, nullptr);
  CChildFrame* frame = FrameOf(document);
  CMapViewDouble* view = ViewOf(document);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* title;
    int page;
    const char* pageName;
    const char* caption;
  };
  const Case cases[] = {
      // 32 characters with the extension: the extension goes, then 28 > 23.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZab.pxd", 0, "Intro", "ABCDEFGHIJKLMNOPQRST... - Intro"},
      // 25 with the extension: 21 are left, no "...".
      {"ABCDEFGHIJKLMNOPQRSTU.pxd", 0, "Intro", "ABCDEFGHIJKLMNOPQRSTU - Intro"},
      {"ABCDEFGHIJKLMNOPQRSTUVW", 0, "Intro", "ABCDEFGHIJKLMNOPQRSTUVW - Intro"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", 0, "Intro", "ABCDEFGHIJKLMNOPQRST... - Intro"},
      {"Plan v1.2.pxd", 2, "", "Plan v1.2 - Page-3"},
      {"Plan", 0, "", "Plan - Page-1"},
  };
  for (const Case& c : cases) {
    // The page is set before the title, so the caption made for the new title already names it.
    view->ShowPage(c.page, c.pageName);
    document->SetTitle(c.title);
    EXPECT_EQ(Caption(frame), c.caption) << c.title;
  }
}

// Lengths count characters, not bytes. The 24 characters take 48 bytes and exceed the limit of 23,
// so 20 characters, which are 40 bytes, stay in front of the "...". A limit of 20 bytes would
// leave only 10 of them.
TEST_F(ChildFrame, ADoubleByteTitleIsCutBetweenCharacters) {
  const UINT before = GetACP();
  SetProcessAnsiCodePage(932);
  CDocument* document = Open();
  std::string title;
  for (int i = 0; i < 24; ++i) title += "\x82\xA0";
  ViewOf(document)->ShowPage(0, "P");
  document->SetTitle(title.c_str());
  const std::string caption = Caption(FrameOf(document));
  // The code page belongs to the whole process, so it is put back before the check, but only after
  // the caption has been made and read under 932.
  SetProcessAnsiCodePage(before);
  EXPECT_EQ(caption, title.substr(0, 40) + "... - P");
}

// With two windows on one document the window number follows the page name. The preview title
// leaves out both and keeps the extension.
TEST_F(ChildFrame, ASecondWindowCarriesItsNumberAndThePreviewNoPage) {
  CDocument* document = Open();
  document->SetTitle("Map.pxd");
  CChildFrame* first = FrameOf(document);
  CFrameWnd* second = m_template->CreateNewFrame(document, first);
  ASSERT_NE(second, nullptr);
  m_template->InitialUpdateFrame(second, document);
  // Set again now that there are two windows, so that both captions are made anew, the first one
  // with its ":1".
  document->SetTitle("Map.pxd");
  EXPECT_EQ(Caption(first), "Map - Page-1:1");
  EXPECT_EQ(Caption(second), "Map - Page-1:2");

  first->SetPreviewTitle();
  EXPECT_EQ(Caption(first), "Map.pxd");
  // 32 characters with the extension, which is not taken off here: the first 20 and "..." remain.
  document->SetTitle("A title of thirty characters.pxd");
  first->SetPreviewTitle();
  EXPECT_EQ(Caption(first), "A title of thirty ch...");
}

TEST_F(ChildFrame, NoCaptionWhileATemplateIsLoaded) {
  CDocument* document = Open();
  document->SetTitle("Before");
  // While this is set, a title change must leave the caption alone.
  m_application.flags.templateOpening = 1;
  document->SetTitle("After");
  EXPECT_EQ(Caption(FrameOf(document)), "Before - Page-1");
  m_application.flags.templateOpening = 0;
  // The same title a second time still has to renew the caption; skipping an unchanged title would
  // leave "Before" in place.
  document->SetTitle("After");
  EXPECT_EQ(Caption(FrameOf(document)), "After - Page-1");
}

// A new frame starts with one tab for page 0, and with rulers that exist but are hidden.
// GetScrollBarCtrl has to return the frame's own bars, because that is how a view's scrolling
// reaches them.
TEST_F(ChildFrame, BarsAreMadeWithTheirIdsAndOnePageTab) {
  CChildFrame* frame = FrameOf(Open());
  ASSERT_NE(frame, nullptr);
  CLayerBar* tabs = frame->GetLayerBar();
  EXPECT_EQ(tabs->GetDlgCtrlID(), static_cast<int>(CChildFrame::kLayerBarId));
  EXPECT_EQ(tabs->GetCommandId(), ID_SET_ACTIVE_PAGE);
  EXPECT_TRUE(tabs->GetBarStyle() & CBRS_TOOLTIPS);
  ASSERT_EQ(tabs->GetTabCount(), 1);
  EXPECT_EQ(Text(tabs->GetTab(0).text), "Page-1");
  EXPECT_EQ(tabs->GetTab(0).page, 0);
  EXPECT_EQ(tabs->GetCurrentTab(), 0);
  // The cast yields null for a missing control and for one of another class, so this checks the id
  // and the type together.
  EXPECT_NE(dynamic_cast<CFrameScrollBar*>(frame->GetDlgItem(static_cast<int>(CChildFrame::kEdgeBarId))), nullptr);
  EXPECT_FALSE(frame->GetHorzRuler()->IsWindowVisible());
  EXPECT_FALSE(frame->GetVertRuler()->IsWindowVisible());
  EXPECT_TRUE(frame->GetHorzRuler()->IsHorizontal());
  EXPECT_FALSE(frame->GetVertRuler()->IsHorizontal());
  EXPECT_EQ(frame->GetScrollBarCtrl(SB_HORZ), frame->GetHorzScrollBar());
  EXPECT_EQ(frame->GetScrollBarCtrl(SB_VERT), frame->GetVertScrollBar());
}

// The command switches the rulers of the frame it is sent to, and a second one switches them back.
// The state is kept per frame, so the other frame's rulers and menu check stay off.
TEST_F(ChildFrame, RulersAreShownPerFrame) {
  CChildFrame* first = FrameOf(Open());
  CChildFrame* second = FrameOf(Open());
  first->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
  // The layout is run at once, so the visibility read next is that of the finished arrangement.
  first->RecalcLayout();
  EXPECT_TRUE(first->AreRulersShown());
  EXPECT_TRUE(first->GetHorzRuler()->IsWindowVisible());
  EXPECT_TRUE(first->GetVertRuler()->IsWindowVisible());
  EXPECT_FALSE(second->AreRulersShown());
  EXPECT_FALSE(second->GetHorzRuler()->IsWindowVisible());
  CCmdUI state;
  state.m_nID = ID_VIEW_RULERS;
  state.DoUpdate(first, FALSE);
  EXPECT_EQ(state.GetCheck(), 1);
  // The same object still holds the check of the first frame, so the handler has to set 0
  // explicitly and not merely leave the check out.
  state.DoUpdate(second, FALSE);
  EXPECT_EQ(state.GetCheck(), 0);
  first->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
  first->RecalcLayout();
  EXPECT_FALSE(first->GetHorzRuler()->IsWindowVisible());
}

// The list holds plain pointers, so a frame has to leave it when its document closes or the
// application would keep a dangling one.
TEST_F(ChildFrame, FramesJoinAndLeaveTheApplicationsList) {
  CDocument* document = Open();
  CChildFrame* frame = FrameOf(document);
  EXPECT_EQ(m_application.frames, std::vector<CFrameWnd*>{frame});
  document->OnCloseDocument();
  EXPECT_TRUE(m_application.frames.empty());
}

TEST_F(ChildFrame, APendingNormalPlacementIsTakenAndOtherwiseTheFrameIsMaximised) {
  CChildFrame* maximised = FrameOf(Open());
  BOOL isMaximised = FALSE;
  EXPECT_EQ(m_main->MDIGetActive(&isMaximised), maximised);
  EXPECT_TRUE(isMaximised);
  // No maximised frame may remain, since an MDI client tends to pass that state on to the next
  // child.
  m_app.CloseAllDocuments(FALSE);

  m_application.flags.workspaceLoading = 1;
  m_application.flags.pendingPlacementFlags = 0;
  m_application.flags.pendingPlacement = RECT{30, 40, 330, 240};
  CChildFrame* placed = FrameOf(Open());
  m_main->MDIGetActive(&isMaximised);
  EXPECT_FALSE(isMaximised);
  CRect rect;
  placed->GetWindowRect(&rect);
  // The placement is in coordinates of the MDI client, while GetWindowRect answers in those of the
  // screen.
  m_main->GetMDIClient()->ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(30, 40, 330, 240));

  // A placement that was maximised gives a maximised frame.
  m_application.flags.pendingPlacementFlags = 2;
  Open();
  m_main->MDIGetActive(&isMaximised);
  EXPECT_TRUE(isMaximised);
}

// Follows both directions: ranges set on the view arrive at the frame's bars, and a scroll message
// or a tab click on the layer bar arrives at the view.
TEST_F(ChildFrame, TheViewsScrollBarsAndPageSwitchGoThroughTheBars) {
  CDocument* document = Open();
  CChildFrame* frame = FrameOf(document);
  CMapViewDouble* view = ViewOf(document);
  view->SetScrollRange(SB_HORZ, 0, 300, FALSE);
  view->SetScrollRange(SB_VERT, 0, 700, FALSE);
  int low = -1;
  int high = -1;
  frame->GetHorzScrollBar()->GetScrollRange(&low, &high);
  EXPECT_EQ(high, 300);
  frame->GetVertScrollBar()->GetScrollRange(&low, &high);
  EXPECT_EQ(high, 700);

  CLayerBar* tabs = frame->GetLayerBar();
  tabs->SendMessage(WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(frame->GetHorzScrollBar()->GetSafeHwnd()));
  EXPECT_EQ(view->scrollCodes, std::vector<UINT>{SB_PAGERIGHT});

  tabs->AddTab("Second", 1, FALSE);
  const CLayerTab& second = tabs->GetTab(1);
  // Tab rectangles do not include the bar's scrolling, so the offset is subtracted to get the
  // point in the window; the click lands in the middle of the tab.
  m_driver.Click(tabs->GetSafeHwnd(), POINT{(second.rect.left + second.rect.right) / 2 - tabs->GetScrollOffset(), 8});
  EXPECT_EQ(view->pagesShown, std::vector<int>{1});
}

// The id alone decides who answers. From 100000 up the library bar is asked first, so 100005 is
// its item 5. If it does not claim the item, the symbols bar gets the id less 90000: 100007
// becomes symbol 10007. Other ids, such as a command's, get their own tip text.
TEST_F(ChildFrame, ToolTipsGoToTheLibraryOrTheSymbolsBar) {
  CChildFrame* frame = FrameOf(Open());
  m_application.libraryTips[5] = "Library item five";
  m_application.symbolTips[3] = "Symbol three";
  m_application.symbolTips[10007] = "Symbol 10007";
  m_application.failingItem = 9;
  struct Case {
    UINT_PTR id;
    const char* text;  // "" when the frame gives none
  };
  const Case cases[] = {
      {100005, "Library item five"},
      {90003, "Symbol three"},
      // Not claimed by the library bar: the symbols bar as id - 90000.
      {100007, "Symbol 10007"},
      {100009, ""},  // claimed, but no text
      {90004, ""},
      {ID_VIEW_RULERS, "Show(Hide) Rulers"},
  };
  for (const Case& c : cases) {
    // Zeroed, so szText is empty beforehand and "" means that the frame wrote no text.
    NMTTDISPINFOA info{};
    info.hdr = NMHDR{nullptr, c.id, TTN_NEEDTEXTA};
    frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(info.szText, c.text) << c.id;
  }
  // Wide notifications get the text converted.
  NMTTDISPINFOW wide{};
  wide.hdr = NMHDR{nullptr, 100005, TTN_NEEDTEXTW};
  frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
  EXPECT_EQ(wide.szText[0], u'L');
  // "Library item five" has 17 characters, so its last one is at 16 and the terminator at 17.
  EXPECT_EQ(wide.szText[16], u'e');
  EXPECT_EQ(wide.szText[17], 0);
  EXPECT_EQ(std::count(m_application.symbolsAsked.begin(), m_application.symbolsAsked.end(), 10009), 0)
      << "a library item the bar claims never goes to the symbols bar";
}

// The buffer takes 80 bytes, 79 of text and the terminator. Plain text is cut to 79. After 78
// single bytes a character of two would need byte 80, so it is dropped whole and 78 remain; half
// of it would be a stray lead byte.
TEST_F(ChildFrame, ToolTipTextsAreCutByCharactersToTheBuffer) {
  CChildFrame* frame = FrameOf(Open());
  const UINT before = GetACP();
  SetProcessAnsiCodePage(932);
  // 78 single bytes, then a double-byte character that would straddle the
  // last byte before the terminator.
  m_application.symbolTips[1] = std::string(78, 'a') + "\x82\xA0" + "tail";
  m_application.symbolTips[2] = std::string(100, 'b');
  NMTTDISPINFOA straddling{};
  straddling.hdr = NMHDR{nullptr, 90001, TTN_NEEDTEXTA};
  frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&straddling));
  NMTTDISPINFOA plain{};
  plain.hdr = NMHDR{nullptr, 90002, TTN_NEEDTEXTA};
  frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&plain));
  SetProcessAnsiCodePage(before);
  EXPECT_EQ(std::string(straddling.szText), std::string(78, 'a'));
  EXPECT_EQ(std::string(plain.szText), std::string(79, 'b'));
}

}  // namespace
