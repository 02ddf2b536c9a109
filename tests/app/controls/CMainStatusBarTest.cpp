// The main window's status bar and the Toolbars dialog: the indicators
// dimmed by their modes, the keys a double click presses, the position
// texts, and the tool bars the dialog shows and hides.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/controls/CCustomizeToolbarsDialog.h"
#include "app/controls/CMainStatusBar.h"
#include "app/controls/PlexarApplication.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CToolBar.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

// Stands in for the application while it lives: the constructor installs it and keeps the one
// before, and the destructor puts that one back. The flags are public so that a test can set a
// mode directly; the other methods do nothing or return an empty answer.
class FakeApplication : public IPlexarApplication {
 public:
  FakeApplication() { m_previous = SetPlexarApplication(this); }
  ~FakeApplication() override { SetPlexarApplication(m_previous); }
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return m_flags; }

  CApplicationFlags m_flags;

 private:
  IPlexarApplication* m_previous = nullptr;
};

// The focus window while a topic text is edited: the Insert key switches
// the application's mode, as the editor and the frame do together.
class CEditorStandIn : public CWnd {
 public:
  explicit CEditorStandIn(FakeApplication& application) : m_application(application) {}
  // One entry per press, holding its lParam, so the count gives the presses and the bits tell how
  // the key was sent.
  std::vector<LPARAM> m_insertDown;
  int m_insertUp = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && wParam == VK_INSERT) {
      m_insertDown.push_back(lParam);
      // Flips between 0 and 1. The message still goes on to the base class below.
      m_application.m_flags.insertMode ^= 1;
    }
    if (message == WM_KEYUP && wParam == VK_INSERT) ++m_insertUp;
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  FakeApplication& m_application;
};

constexpr UINT kPointerIndicator = 33045;

// Text edges are smoothed: the darkest pixel of a glyph comes within a few
// steps of its colour.
::testing::AssertionResult Near(COLORREF actual, COLORREF expected) {
  // 12 is wide enough for smoothed text and far too narrow to mix up the two colours tested: grey
  // accepts 116 to 140 in each channel, black only 0 to 12.
  const auto close = [](int a, int b) { return a - b <= 12 && b - a <= 12; };
  if (close(GetRValue(actual), GetRValue(expected)) && close(GetGValue(actual), GetGValue(expected)) &&
      close(GetBValue(actual), GetBValue(expected))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "RGB(" << int(GetRValue(actual)) << ", " << int(GetGValue(actual)) << ", "
                                       << int(GetBValue(actual)) << ")";
}

// Builds a frame with a six-pane status bar. Panes are addressed by index: 0 the message, 1 and 2
// the position texts, 3 OVR, 4 NUM and 5 CAP.
class MainStatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    // A CFrameWnd deletes itself when its window is destroyed, so it is made with new, and
    // TearDown destroys the window without deleting the object.
    m_frame = new CFrameWnd;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 400, nullptr, nullptr));
    ASSERT_TRUE(m_bar.Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 59393));
    // The layout the frame gives it.
    const UINT panes[] = {ID_SEPARATOR,       ID_SEPARATOR,     kPointerIndicator,
                          ID_INDICATOR_OVR, ID_INDICATOR_NUM, ID_INDICATOR_CAPS};
    // This creates the panes, so it has to come before the calls that set their style, width and
    // text.
    m_bar.SetIndicators(panes, 6);
    const int widths[] = {0, 255, 180, 11, 20, 34};
    for (int i = 0; i < 6; ++i) {
      // Pane 0 takes whatever width the others leave, hence its 0 in the table. Owner drawing lets
      // the bar choose each pane's text colour.
      m_bar.SetPaneInfo(i, panes[i], SBPS_OWNERDRAW | (i == 0 ? SBPS_STRETCH : 0), widths[i]);
    }
    const char* texts[] = {"Ready", " ", " ", "OVR", "NUM", "CAP"};
    for (int i = 0; i < 6; ++i) m_bar.SetPaneText(i, texts[i]);
    m_frame->ShowWindow(SW_SHOW);
    // Layout gives the bar its place and width, and with them the pane rectangles that Centre and
    // Ink read.
    m_frame->RecalcLayout();
  }
  void TearDown() override {
    // A frame whose window is already gone is left alone here.
    if (::IsWindow(m_frame->m_hWnd)) m_frame->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  CPoint Centre(int pane) {
    CRect rect;
    m_bar.GetItemRect(pane, &rect);
    return rect.CenterPoint();
  }
  // The darkest colour painted inside a pane.
  COLORREF Ink(int pane) {
    // UPDATENOW paints before the call returns, so the pixels read below show the present state
    // and not the last painting.
    m_bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect rect;
    m_bar.GetItemRect(pane, &rect);
    COLORREF darkest = RGB(255, 255, 255);
    int darkestSum = 3 * 255;
    // Leaves out the outermost pixel on each side, so that a pane's border is not taken for ink.
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
      for (int x = rect.left + 1; x < rect.right - 1; ++x) {
        const COLORREF c = m_driver.Pixel(m_bar.m_hWnd, x, y);
        const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
        // A blank pane has nothing darker than its background, so that colour is what comes back.
        if (sum < darkestSum) {
          darkestSum = sum;
          darkest = c;
        }
      }
    }
    return darkest;
  }

  UiTestDriver m_driver;
  FakeApplication m_application;
  CFrameWnd* m_frame = nullptr;
  CMainStatusBar m_bar;
};

TEST_F(MainStatusBar, CapsLockPaneIsGreyWhileOffAndADoubleClickTurnsItOn) {
  // Bit 0 is the toggle. The test starts from whatever state the keyboard is in and expects the
  // opposite after the double click.
  const bool wasOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
  EXPECT_TRUE(Near(Ink(5), wasOn ? RGB(0, 0, 0) : RGB(128, 128, 128)));
  m_driver.DoubleClick(m_bar.m_hWnd, Centre(5));
  // The double click only injects the key; pumping delivers it, and the key state changes then.
  m_driver.Pump();
  EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, !wasOn) << "the injected key toggles Caps Lock";
  // The high bit is set while a key is held down, so this would catch a press without its release.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8000, 0) << "and lets it go";
  EXPECT_TRUE(Near(Ink(5), wasOn ? RGB(128, 128, 128) : RGB(0, 0, 0)));
  // Twice leaves the state as it was.
  m_driver.DoubleClick(m_bar.m_hWnd, Centre(5));
  m_driver.Pump();
  // The second double click also puts the keyboard back for the tests that follow.
  EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, wasOn);
}

TEST_F(MainStatusBar, OverwritePaneFollowsTheInsertModeAndADoubleClickPressesInsert) {
  CEditorStandIn editor(m_application);
  ASSERT_TRUE(editor.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), m_frame, 1172));
  editor.SetFocus();
  m_application.m_flags.insertMode = 1;
  EXPECT_TRUE(Near(Ink(3), RGB(128, 128, 128))) << "inserting: OVR dimmed";

  m_driver.DoubleClick(m_bar.m_hWnd, Centre(3));
  EXPECT_TRUE(editor.m_insertDown.empty()) << "the key comes after the click, as input does";
  m_driver.Pump();
  ASSERT_EQ(editor.m_insertDown.size(), 1u);
  EXPECT_EQ(editor.m_insertUp, 1);
  // Bit 24 of a key message's lParam is the extended flag. The separate Insert key sets it, the
  // one on the number pad does not.
  EXPECT_NE(editor.m_insertDown[0] & (1 << 24), 0) << "an extended key";
  EXPECT_EQ(m_application.m_flags.insertMode, 0);
  EXPECT_TRUE(Near(Ink(3), RGB(0, 0, 0)));

  // Other panes press nothing.
  m_driver.DoubleClick(m_bar.m_hWnd, Centre(4));
  m_driver.DoubleClick(m_bar.m_hWnd, Centre(1));
  m_driver.Pump();
  EXPECT_EQ(editor.m_insertDown.size(), 1u);
}

TEST_F(MainStatusBar, NumLockPaneFollowsItsToggle) {
  const bool on = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  // Asks for the colour directly and needs no painting: black while the toggle is on, grey while
  // it is off.
  EXPECT_EQ(m_bar.PaneTextColor(4), on ? RGB(0, 0, 0) : RGB(128, 128, 128));
  // A press and a release make one change of the toggle. The same pair at the end changes it back,
  // so later tests find the keyboard as it was.
  keybd_event(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  m_driver.Pump();
  EXPECT_EQ(m_bar.PaneTextColor(4), on ? RGB(128, 128, 128) : RGB(0, 0, 0));
  keybd_event(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  m_driver.Pump();
}

TEST_F(MainStatusBar, PositionTextsAndTheirBlankClearing) {
  // Shows first that the pane has no dark pixels, so the black found after the text is set must
  // come from the text.
  EXPECT_FALSE(Near(Ink(2), RGB(0, 0, 0))) << "a blank pane";
  m_bar.SetPositionTexts("Topic 3", "X = 12 mm  Y = 40 mm");
  EXPECT_STREQ(m_bar.GetPaneText(1), "Topic 3");
  EXPECT_STREQ(m_bar.GetPaneText(2), "X = 12 mm  Y = 40 mm");
  EXPECT_TRUE(Near(Ink(2), RGB(0, 0, 0))) << "the text is painted in black";
  m_bar.ClearPositionTexts();
  // Clearing leaves one blank, the same text SetUp gives these panes, and not an empty string.
  EXPECT_STREQ(m_bar.GetPaneText(1), " ");
  EXPECT_STREQ(m_bar.GetPaneText(2), " ");
}

TEST_F(MainStatusBar, HitTestFindsThePaneUnderAPoint) {
  // Pane rectangles and the hit test use the same client coordinates, so each pane's centre must
  // lead back to its own index.
  for (int pane = 0; pane < 6; ++pane) EXPECT_EQ(m_bar.HitTestPane(Centre(pane)), pane);
  CRect client;
  m_bar.GetClientRect(&client);
  // Five pixels past the right end: the stretching pane and the last pane do not reach beyond the
  // bar.
  EXPECT_EQ(m_bar.HitTestPane(CPoint(client.right + 5, client.top + 2)), -1);
  EXPECT_EQ(m_bar.HitTestPane(CPoint(-1, -1)), -1);
}

// The main frame's eleven tool bars by their control ids.
struct ToolBarId {
  UINT bar;
  int box;
};
// Ties each bar's control id to its check box. The ids have a gap at 33805, so a box cannot be
// found by counting up from the first bar.
constexpr ToolBarId kToolBars[] = {
    {33800, IDC_TOOLBAR_MAIN},          {33801, IDC_TOOLBAR_DRAWING_TOOLS},
    {33802, IDC_TOOLBAR_ZOOM},          {33803, IDC_TOOLBAR_LINE_AND_FILL},
    {33804, IDC_TOOLBAR_ADDITIONAL_TOOLS}, {33806, IDC_TOOLBAR_TEXT},
    {33807, IDC_TOOLBAR_MAP_MANAGEMENT}, {33808, IDC_TOOLBAR_BRANCH_MANAGEMENT},
    {33809, IDC_TOOLBAR_TIMER},         {33810, IDC_TOOLBAR_LIBRARY},
    {33811, IDC_TOOLBAR_PAGE},
};

// Adds the tool bars to the frame of the status bar tests. The base SetUp must run first, since
// the bars are created as children of m_frame.
class ToolbarsDialog : public MainStatusBar {
 protected:
  void SetUp() override {
    MainStatusBar::SetUp();
    for (const ToolBarId& id : kToolBars) {
      // Each bar has its own allocation, so its address stays the same when the vector grows while
      // the frame refers to it.
      auto bar = std::make_unique<CToolBar>();
      ASSERT_TRUE(bar->Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, id.bar));
      m_toolBars.push_back(std::move(bar));
    }
    // Library and Page start hidden, as the frame makes them.
    m_frame->ShowControlBar(Bar(33810), FALSE, FALSE);
    m_frame->ShowControlBar(Bar(33811), FALSE, FALSE);
    // Set once the frame and its bars exist; TearDown clears it before the base class destroys the
    // frame.
    m_app.m_pMainWnd = m_frame;
  }
  void TearDown() override {
    m_app.m_pMainWnd = nullptr;
    MainStatusBar::TearDown();
  }
  CControlBar* Bar(UINT id) { return m_frame->GetControlBar(id); }
  // Brings the layout up to date and handles waiting messages, so that bars shown or hidden late
  // have reached their final state before they are checked.
  void Settle() {
    m_frame->RecalcLayout();
    m_driver.Pump();
  }

  CWinApp m_app{"Toolbars"};
  std::vector<std::unique_ptr<CToolBar>> m_toolBars;
};

TEST_F(ToolbarsDialog, BoxesShowTheVisibleBarsAndOkAppliesExactlyTheChanges) {
  CCustomizeToolbarsDialog dialog;
  // Create makes the dialog modeless, so the test can set the boxes and call OnOK or OnCancel
  // itself with no message loop waiting.
  ASSERT_TRUE(dialog.Create(IDD_CUSTOMIZE_TOOLBARS, m_frame));
  for (const ToolBarId& id : kToolBars) {
    const bool hidden = id.bar == 33810 || id.bar == 33811;
    EXPECT_EQ(dialog.IsDlgButtonChecked(id.box), hidden ? BST_UNCHECKED : BST_CHECKED) << id.bar;
  }
  dialog.CheckDlgButton(IDC_TOOLBAR_TIMER, BST_UNCHECKED);
  dialog.CheckDlgButton(IDC_TOOLBAR_MAP_MANAGEMENT, BST_UNCHECKED);
  dialog.OnOK();
  Settle();
  for (const ToolBarId& id : kToolBars) {
    // The two bars hidden from the start and the two just unticked; the other seven must still be
    // visible, which shows that OK leaves unchanged boxes' bars alone.
    const bool hidden = id.bar == 33810 || id.bar == 33811 || id.bar == 33809 || id.bar == 33807;
    EXPECT_EQ(Bar(id.bar)->IsWindowVisible() != FALSE, !hidden) << id.bar;
  }
}

TEST_F(ToolbarsDialog, CancelChangesNothing) {
  CCustomizeToolbarsDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_CUSTOMIZE_TOOLBARS, m_frame));
  dialog.CheckDlgButton(IDC_TOOLBAR_TIMER, BST_UNCHECKED);
  // One box is cleared and one ticked, so both a hidden and a shown bar would reveal a change
  // applied despite the cancel.
  dialog.CheckDlgButton(IDC_TOOLBAR_PAGE, BST_CHECKED);
  dialog.OnCancel();
  Settle();
  EXPECT_TRUE(Bar(33809)->IsWindowVisible());
  EXPECT_FALSE(Bar(33811)->IsWindowVisible());
}

TEST_F(ToolbarsDialog, TheTemplateHasItsCaptionAndElevenBoxes) {
  CCustomizeToolbarsDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_CUSTOMIZE_TOOLBARS, m_frame));
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_STREQ(caption, "Toolbars");
  const struct {
    int id;
    const char* text;
  } boxes[] = {{IDC_TOOLBAR_MAIN, "Main"},           {IDC_TOOLBAR_MAP_MANAGEMENT, "Map Management"},
               {IDC_TOOLBAR_BRANCH_MANAGEMENT, "Branch Management"}, {IDC_TOOLBAR_TIMER, "Timer"},
               {IDC_TOOLBAR_ZOOM, "Zoom"},           {IDC_TOOLBAR_LINE_AND_FILL, "Line and Fill"},
               {IDC_TOOLBAR_TEXT, "Text"},           {IDC_TOOLBAR_DRAWING_TOOLS, "Drawing Tools"},
               {IDC_TOOLBAR_ADDITIONAL_TOOLS, "Additional"}, {IDC_TOOLBAR_LIBRARY, "Library"},
               {IDC_TOOLBAR_PAGE, "Page"}};
  for (const auto& box : boxes) {
    CWnd* control = dialog.GetDlgItem(box.id);
    // Stops the test when a box is missing, before the pointer is used to read its text.
    ASSERT_NE(control, nullptr) << box.text;
    CString text;
    control->GetWindowText(text);
    EXPECT_STREQ(text, box.text);
  }
}

}  // namespace
