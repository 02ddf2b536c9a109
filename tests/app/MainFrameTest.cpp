// The main frame: its bars as they come up, the docking layout across
// minimising and closing, tool tips of the library and symbols bars, the
// wheel, the branch-levels refresh and the shell's commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/MainFrameView.h"
#include "app/controls/ToolTipText.h"
#include "app/shell/CMainFrame.h"
#include "platform/gdi/Printer.h"
#include "libraries/QuickSymbols.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Profile.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/shell/DdeCommand.h"
#include "resources/resource.h"
#include "tests/support/InstalledBuiltInLibraries.h"
#include "tests/app/CommandsFixture.h"
#include "tests/support/TreePaths.h"

namespace commandtests {
namespace {

// A map view as the main frame sees it: it counts the refills of the
// branch-levels menu and names shape actions.
class CLevelsView : public CView, public IMainFrameMapView {
  DECLARE_DYNCREATE(CLevelsView)

 public:
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override { delete this; }
  int GetActionPrompt(UINT id, CString& text) override {
    text.Format("Action %u", id);
    return 1;
  }
  void BuildLevelMenu(CMenu* menu) override {
    ++Refills();
    // The frame passes its own branch-levels menu, which must still begin with its fixed item when
    // a refill starts.
    ASSERT_EQ(menu->GetMenuItemID(0), ID_VIEW_ALL_BRANCHES);
  }
  void ForceEndDrag() override {}
  // The template creates the view, so a test has no pointer to it and the count is kept per class.
  // It carries over from test to test, so a test sets it to 0 before counting.
  static int& Refills() {
    static int refills = 0;
    return refills;
  }
};
IMPLEMENT_DYNCREATE(CLevelsView, CView)

class MainFrameTest : public CommandsTest {
 protected:
  ~MainFrameTest() override {
    // Null when a test made no frame or has already destroyed its own.
    if (m_frame != nullptr) {
      m_app.m_pMainWnd = nullptr;
      m_frame->DestroyWindow();
    }
    // The DPI is set for the whole process, so it is put back for the tests that follow.
    SetScreenDpiForTesting(96);
  }

  // Called by each test instead of the constructor, so that options can be set first. The DPI must
  // be set before the frame is made, because the controls get their widths as they are created.
  void CreateFrame(int dpi = 96) {
    SetScreenDpiForTesting(dpi);
    m_frame = new CMainFrame;
    ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_frame;
    m_driver.Pump();
  }
  // A new library in the shown bar with an item of each name, in order.
  void AddLibraryItems(const std::vector<std::string>& names) {
    CLibraryBar& bar = m_frame->m_wndLibraryBar;
    bar.NewLibrary("C:\\Libraries\\Untitled");
    // A new library is marked as not modified at once, so that a test which adds no items leaves
    // nothing to save either.
    bar.GetLibrary(bar.GetCurrentLibrary())->SetModified(FALSE);
    m_frame->ShowControlBar(&bar, TRUE, FALSE);
    m_frame->RecalcLayout();
    for (const std::string& name : names) {
      // Cleared before each addition, so that the place of a new item does not depend on a
      // selection left by the one before.
      bar.SetSelectedItem(-1);
      std::unique_ptr<CMapObject> item = std::make_unique<CGroupObject>();
      const int index = bar.AddItemFromSelection(item, nullptr, nullptr);
      ASSERT_GE(index, 0);
      bar.SetItemTexts(index, name.c_str(), "");
    }
    // Adding and naming items changes the library; clearing the mark keeps a question about saving
    // from coming up when the frame is destroyed.
    bar.GetLibrary(bar.GetCurrentLibrary())->SetModified(FALSE);
  }

  // The ids of a bar's items, separators 0, slots their control's id.
  static std::vector<UINT> Ids(const CToolBarEasy& bar) {
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
    return ids;
  }

  static int WidthOf(CWnd* control) {
    CRect rect;
    // The width of the whole window, borders included.
    control->GetWindowRect(&rect);
    return rect.Width();
  }

  // Sends a tool-tip request for id; the answered text, or "-" for none.
  std::string ToolTip(UINT id) {
    // Zeroed, so szText stays empty unless a handler fills it.
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = m_frame->m_hWnd;
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXTA;
    const LRESULT answered =
        m_frame->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    // An empty text has two readings: "" when the request was answered with nothing, and "-" when
    // nobody answered it.
    if (info.szText[0] == '\0') return answered ? "" : "-";
    return info.szText;
  }

  CMainFrame* m_frame = nullptr;
};

TEST_F(MainFrameTest, BarsComeUpWithTheirButtonsTitlesAndVisibility) {
  CreateFrame();
  struct Expected {
    CToolBarEasy& bar;
    UINT id;
    const char* title;
    bool visible;
    // Compared item by item, so the order of the buttons and the places of the separators count as
    // well.
    std::vector<UINT> items;
  };
  const Expected table[] = {
      {m_frame->m_wndMainBar, 33800, "Main", true,
       {57600, 57601, 57603, 0, 57607, 57609, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 32852}},
      {m_frame->m_wndDrawingBar, 33801, "Drawing Tools", true, {32774, 32790, 32823, 1189}},
      {m_frame->m_wndZoomBar, 33802, "Zoom", true, {1171, 0, 32799, 32813}},
      {m_frame->m_wndLineFillBar, 33803, "Line and Fill", true, {32899, 32900, 32901, 32896, 0, 32786, 32902, 32854}},
      {m_frame->m_wndTextBar, 33806, "Text", true, {1187, 1188, 1173, 1174, 1175, 1249, 1176, 1177, 1178}},
      {m_frame->m_wndAdditionalBar, 33804, "Additional Tools", false,
       {32841, 33215, 0, 32792, 32793, 32784, 32785, 0, 32843, 32927, 32847}},
      {m_frame->m_wndLibraryToolBar, 33810, "Library", false,
       {32969, 32852, 32930, 0, 33198, 32977, 33170, 0, 32887, 33168, 33022, 0, 32893, 32894}},
      {m_frame->m_wndPageBar, 33811, "Page", false,
       {32846, 32842, 32840, 32844, 104, 34736, 34737, 34740, 34738, 34739}},
      {m_frame->m_wndMapBar, 33807, "Map Management", true,
       {33283, 35194, 1239, 0, 1244, 633, 35145, 0, 33294, 34806, 0, 34819, 33295, 35238}},
      {m_frame->m_wndBranchBar, 33808, "Branch Management", true,
       {35195, 35196, 35197, 0, 35198, 35199, 35200, 35201}},
      {m_frame->m_wndTimerBar, 33809, "Timer", true, {3109, 0, 35222, 0, 35223, 0, 35224}},
  };
  for (const Expected& expected : table) {
    SCOPED_TRACE(expected.title);
    EXPECT_EQ(static_cast<UINT>(expected.bar.GetDlgCtrlID()), expected.id);
    EXPECT_EQ(m_driver.WindowText(expected.bar.m_hWnd), CString(expected.title));
    EXPECT_EQ(Ids(expected.bar), expected.items);
    EXPECT_EQ(expected.bar.IsVisible() != FALSE, expected.visible);
  }
  // Docked in rows: Main, Map Management, Branch Management and Timer side
  // by side at the top; Additional Tools on the left; Line and Fill, Text,
  // Drawing Tools and Zoom along the bottom in that order.
  const auto rectOf = [](CWnd& bar) {
    CRect rect;
    bar.GetWindowRect(&rect);
    return rect;
  };
  // True when the second bar stands to the right in the same row or in any lower row. From top 0,
  // left 0, both top 0, left 300 and top 30, left 0 follow. Rows may therefore wrap differently
  // with the width of the frame while the order is still checked.
  const auto follows = [](const CRect& before, const CRect& after) {
    return (after.top == before.top && after.left > before.left) || after.top > before.top;
  };
  const CRect main = rectOf(m_frame->m_wndMainBar);
  // `follows` alone would accept a lower row, so the shared row of Main and Map Management is
  // checked separately.
  EXPECT_EQ(rectOf(m_frame->m_wndMapBar).top, main.top);
  EXPECT_TRUE(follows(main, rectOf(m_frame->m_wndMapBar)));
  EXPECT_TRUE(follows(rectOf(m_frame->m_wndMapBar), rectOf(m_frame->m_wndBranchBar)));
  EXPECT_TRUE(follows(rectOf(m_frame->m_wndBranchBar), rectOf(m_frame->m_wndTimerBar)));
  const CRect lineFill = rectOf(m_frame->m_wndLineFillBar);
  // The bottom group has to begin below the whole of the Main bar, not just lower than its top
  // edge.
  EXPECT_GT(lineFill.top, main.bottom);
  EXPECT_TRUE(follows(lineFill, rectOf(m_frame->m_wndTextBar)));
  EXPECT_TRUE(follows(rectOf(m_frame->m_wndTextBar), rectOf(m_frame->m_wndDrawingBar)));
  EXPECT_TRUE(follows(rectOf(m_frame->m_wndDrawingBar), rectOf(m_frame->m_wndZoomBar)));
  // The docking windows: the library bar hidden, the symbols bar as the
  // setting says, the status bar as its setting says (off by default).
  EXPECT_FALSE(m_frame->m_wndLibraryBar.IsVisible());
  EXPECT_EQ(m_driver.WindowText(m_frame->m_wndLibraryBar.m_hWnd), CString("Libraries"));
  EXPECT_TRUE(m_frame->m_wndSymbolsBar.IsVisible());
  EXPECT_FALSE(m_frame->m_wndStatusBar.IsVisible());
  EXPECT_TRUE(m_frame->m_wndTextNoteBar.IsCreated());
  EXPECT_FALSE(m_frame->m_wndTextNoteBar.IsShown());
  // The popup marks and drop-downs the frame set up.
  const int levels = m_frame->m_wndMapBar.CommandToIndex(35145);
  EXPECT_NE(m_frame->m_wndMapBar.GetButtonStyle(levels) & CToolBarEasy::kPopupButtonStyle, 0u);
  const int text = m_frame->m_wndTextBar.CommandToIndex(1175);
  EXPECT_NE(m_frame->m_wndTextBar.GetButtonStyle(text) & CToolBarEasy::kPopupButtonStyle, 0u);
  // The argument is a position: item 1 of the drawing bar is 32790 in the table above, and the
  // same command heads its drop-down list.
  const CDropDownInfo* shapes = m_frame->m_wndDrawingBar.FindDropDown(1);
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(shapes->commands, (std::vector<UINT>{32790, 32791, 32777, 32787, 32788, 32789}));
  const int style = m_frame->m_wndMapBar.CommandToIndex(34806);
  EXPECT_NE(m_frame->m_wndMapBar.GetButtonStyle(style) & TBSTYLE_DROPDOWN, 0u);
  // The branch-levels menu holds its one item.
  ASSERT_EQ(m_frame->GetBranchLevelsMenu().GetMenuItemCount(), 1u);
  EXPECT_EQ(m_frame->GetBranchLevelsMenu().GetMenuItemID(0), ID_VIEW_ALL_BRANCHES);
}

TEST_F(MainFrameTest, EveryToolBarButtonHasATip) {
  CreateFrame();
  const CToolBarEasy* bars[] = {&m_frame->m_wndMainBar,    &m_frame->m_wndDrawingBar,     &m_frame->m_wndAdditionalBar,
                                &m_frame->m_wndZoomBar,    &m_frame->m_wndLineFillBar,    &m_frame->m_wndTextBar,
                                &m_frame->m_wndMapBar,     &m_frame->m_wndBranchBar,      &m_frame->m_wndTimerBar,
                                &m_frame->m_wndLibraryToolBar, &m_frame->m_wndPageBar};
  int buttons = 0;
  for (const CToolBarEasy* bar : bars) {
    for (const UINT id : Ids(*bar)) {
      // Separators, and the slots of embedded controls, which are no buttons.
      if (id == 0 || bar->GetDlgItem(static_cast<int>(id)) != nullptr) continue;
      SCOPED_TRACE(id);
      ++buttons;
      CString tip;
      EXPECT_TRUE(CommandToolTipText(id, tip));
      EXPECT_FALSE(tip.IsEmpty());
    }
  }
  // Keeps the test from passing when the loops find few buttons or none.
  EXPECT_GT(buttons, 60);
}

TEST_F(MainFrameTest, SettingsShowTheStatusBarAndHideTheSymbolsBar) {
  // Both options are set before the frame is made, since it reads them while it loads.
  AfxGetAppOptions().m_ShowStatusBar = 1;
  AfxGetAppOptions().m_ShowSymbolsBar = 0;
  CreateFrame();
  m_frame->RecalcLayout();
  EXPECT_TRUE(m_frame->m_wndStatusBar.IsVisible());
  EXPECT_FALSE(m_frame->m_wndSymbolsBar.IsVisible());
  // Coming up hidden must not write to the option.
  EXPECT_EQ(AfxGetAppOptions().m_ShowSymbolsBar, 0);
}

TEST_F(MainFrameTest, TheSymbolsBarOnTheRightWrapsItsCellsToTheHeightBetweenTheToolBarsAndTheStatusBar) {
  // Loaded before the frame, so that the symbols bar has its 46 cells when it is first laid out.
  InstalledBuiltInLibraries libraries;
  ASSERT_TRUE(libraries.Loaded());
  AfxGetAppOptions().m_ShowStatusBar = 1;
  AfxGetAppOptions().m_ShowSymbolsBar = 1;
  CreateFrame();
  CSymbolsBar& bar = m_frame->m_wndSymbolsBar;
  ASSERT_EQ(bar.GetSymbolCount(), 46);
  // 46 cells need 924 pixels in one column: frames a little taller than
  // that still leave less between the tool bars and the status bar.
  for (const int height : {1000, 980, 700, 500}) {
    SCOPED_TRACE(height);
    // Only the height changes. At 1000 the frame has just 76 pixels more than one column needs,
    // and at 980 just 56, which is less than the bars above and below take; at 700 and 500 even
    // the whole frame is shorter than the column.
    m_frame->MoveWindow(0, 0, 1000, height);
    m_frame->RecalcLayout();
    m_driver.Pump();
    ASSERT_TRUE(bar.IsVisible());
    CRect barRect;
    bar.GetWindowRect(&barRect);
    CRect status;
    m_frame->m_wndStatusBar.GetWindowRect(&status);
    // The bar has to end above the status bar and not run on behind it.
    EXPECT_LE(barRect.bottom, status.top);
    CRect client;
    bar.GetClientRect(&client);
    // Cells are laid out in order, so if the last one lies inside the client area, the wrapping
    // has left room for it. Both rectangles are in the bar's client coordinates.
    const CRect last = bar.GetCellRect(bar.GetSymbolCount() - 1);
    EXPECT_LE(last.bottom, client.bottom) << "the last cell is shown";
    EXPECT_LE(last.right, client.right);
  }
}

TEST_F(MainFrameTest, TheMessagePaneWidensWhileThePointerIsOverTheLibraryBarAndNarrowsAfter) {
  AfxGetAppOptions().m_ShowStatusBar = 1;
  CreateFrame();
  AddLibraryItems({"A"});
  CMainStatusBar& status = m_frame->m_wndStatusBar;
  UINT id = 0;
  UINT style = 0;
  int before = 0;
  status.GetPaneInfo(0, id, style, before);
  CRect client;
  status.GetClientRect(&client);
  // The pane must start out narrower than the status bar, or the widening could not be seen.
  ASSERT_LT(before, client.Width());
  CLibraryBar& bar = m_frame->m_wndLibraryBar;
  m_driver.MouseMove(bar.m_hWnd, CPoint(5, 5));
  m_driver.Pump();
  int width = 0;
  status.GetPaneInfo(0, id, style, width);
  EXPECT_EQ(width, client.Width());
  // The leave message is sent straight to the bar, so the test does not depend on pointer tracking
  // to produce it.
  bar.SendMessage(WM_MOUSELEAVE, 0, 0);
  status.GetPaneInfo(0, id, style, width);
  // The pane goes back to exactly the width it had before.
  EXPECT_EQ(width, before);
}

TEST_F(MainFrameTest, ControlsAndTheirItems) {
  struct Widths {
    int dpi;
    int zoom, page, fontName, fontSize;
  };
  // Three of the widths grow by 120/96 with the fraction dropped: 90 gives 112.5 and so 112, 200
  // gives 250, 45 gives 56.25 and so 56. The page box does not follow this: 85 would give 106, but
  // 98 is expected.
  for (const Widths& widths : {Widths{96, 90, 85, 200, 45}, Widths{120, 112, 98, 250, 56}}) {
    SCOPED_TRACE(widths.dpi);
    CreateFrame(widths.dpi);
    EXPECT_EQ(WidthOf(m_frame->m_pZoomCombo), widths.zoom);
    EXPECT_EQ(WidthOf(m_frame->m_pPageCombo), widths.page);
    EXPECT_EQ(WidthOf(m_frame->m_pFontNameCombo), widths.fontName);
    EXPECT_EQ(WidthOf(m_frame->m_pFontSizeCombo), widths.fontSize);
    // Each pass needs a frame made at its own DPI, so the old one is taken down here. m_frame is
    // set to null so that the destructor does not destroy it a second time.
    m_app.m_pMainWnd = nullptr;
    m_frame->DestroyWindow();
    m_frame = nullptr;
  }

  CreateFrame();
  std::vector<std::string> zoom;
  for (int i = 0; i < m_frame->m_pZoomCombo->GetCount(); ++i) {
    CString item;
    m_frame->m_pZoomCombo->GetLBText(i, item);
    zoom.push_back(item.Str());
  }
  EXPECT_EQ(zoom, (std::vector<std::string>{"400%", "200%", "150%", "125%", "100%", "75%", "50%", "Last", "Page",
                                            "Width", "Map"}));
  // Index 4 in the list above is "100%".
  EXPECT_EQ(m_frame->m_pZoomCombo->GetCurSel(), 4);
  std::string sizes;
  for (int i = 0; i < m_frame->m_pFontSizeCombo->GetCount(); ++i) {
    CString item;
    m_frame->m_pFontSizeCombo->GetLBText(i, item);
    sizes += item.Str() + " ";
  }
  // The loop puts a space after each size, the last one included.
  EXPECT_EQ(sizes, "6 8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72 ");
  // With no document open the page box still has one entry, and it is selected.
  EXPECT_EQ(m_frame->m_pPageCombo->GetCount(), 1);
  EXPECT_EQ(m_frame->m_pPageCombo->GetCurSel(), 0);
  // The three fields together read 00:10:00 at the start.
  EXPECT_EQ(m_driver.WindowText(m_frame->m_pHoursField->m_hWnd), CString("00"));
  EXPECT_EQ(m_driver.WindowText(m_frame->m_pMinutesField->m_hWnd), CString("10"));
  EXPECT_EQ(m_driver.WindowText(m_frame->m_pSecondsField->m_hWnd), CString("00"));
  EXPECT_EQ(m_driver.WindowText(m_frame->m_pFirstColon->m_hWnd), CString(":"));
  // The qualified name picks the combo's own count, whatever the font box declares under that
  // name. The fonts differ from machine to machine, so it is only checked that there are some.
  EXPECT_GT(m_frame->m_pFontNameCombo->CComboEx::GetCount(), 0);
}

TEST_F(MainFrameTest, MinimiseAndRestoreBringBackTheLayoutAndButtons) {
  CreateFrame();
  // The size types are those of WM_SIZE: 0 restored, 1 minimised, 2 maximised. The frame comes up
  // maximised, which the steps below rely on.
  ASSERT_EQ(m_frame->GetLastSizeType(), 2);
  // Leaving the maximised state captures the layout of that moment.
  m_frame->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(m_frame->GetLastSizeType(), 1);
  // Meanwhile the layout and a bar's buttons change.
  m_frame->ShowControlBar(&m_frame->m_wndPageBar, TRUE, FALSE);
  m_frame->ShowControlBar(&m_frame->m_wndMapBar, FALSE, FALSE);
  const UINT other[] = {57600};
  // Leaves the Main bar with a single button, so that a layout restored without its buttons would
  // show.
  m_frame->m_wndMainBar.SetButtons(other, 1);
  // Going back to maximised applies the captured layout and drops what was changed in between:
  // Page is hidden again, Map Management shows, and Main has its 15 items instead of one.
  m_frame->SendMessage(WM_SIZE, 2, MAKELPARAM(800, 600));
  EXPECT_EQ(m_frame->GetLastSizeType(), 2);
  EXPECT_FALSE(m_frame->m_wndPageBar.IsVisible());
  EXPECT_TRUE(m_frame->m_wndMapBar.IsVisible());
  EXPECT_EQ(m_frame->m_wndMainBar.GetCount(), 15);
  // Looked up after the layout came back, because an index taken earlier need not fit the restored
  // buttons.
  const int arrange = m_frame->m_wndMapBar.CommandToIndex(33295);
  ASSERT_NE(m_frame->m_wndMapBar.FindDropDown(arrange), nullptr);
  // The restored button must have its drop-down list again, with all five commands.
  EXPECT_EQ(m_frame->m_wndMapBar.FindDropDown(arrange)->commands.size(), 5u);

  // Restored from maximised: captured; maximised again: applied.
  m_frame->SendMessage(WM_SIZE, 0, MAKELPARAM(600, 400));
  EXPECT_EQ(m_frame->GetLastSizeType(), 0);
  // Hidden after the capture, so the next maximising has to bring it back.
  m_frame->ShowControlBar(&m_frame->m_wndBranchBar, FALSE, FALSE);
  m_frame->SendMessage(WM_SIZE, 2, MAKELPARAM(800, 600));
  EXPECT_TRUE(m_frame->m_wndBranchBar.IsVisible());
  // Restored after restored changes nothing.
  m_frame->SendMessage(WM_SIZE, 0, MAKELPARAM(600, 400));
  m_frame->ShowControlBar(&m_frame->m_wndBranchBar, FALSE, FALSE);
  // Going from 0 to 0 neither captures nor applies a layout, so the bar hidden just before stays
  // hidden.
  m_frame->SendMessage(WM_SIZE, 0, MAKELPARAM(610, 400));
  EXPECT_FALSE(m_frame->m_wndBranchBar.IsVisible());
}

TEST_F(MainFrameTest, ACloseCancelledAtASaveQuestionStillSavesTheDockingLayout) {
  CreateFrame();
  // With no path this makes a new, empty document.
  CDocument* document = m_app.OpenFileByType(nullptr, nullptr, FALSE);
  ASSERT_NE(document, nullptr);
  document->SetModifiedFlag(TRUE);
  // Queued before the close, since the question about saving comes up while WM_CLOSE is being
  // handled.
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) { return IDCANCEL; });
  m_frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(::IsWindow(m_frame->m_hWnd));
  EXPECT_EQ(m_app.GetOpenDocuments().size(), 1u);
  // Every bar of the frame is in the saved layout.
  const int bars =
      static_cast<int>(AfxGetProfile().GetProfileInt("Settings\\DockToolbarsPRO-Summary", "Bars", -1));
  // The count is read with -1 as its default, so a layout that was never written fails here as
  // well.
  EXPECT_GE(bars, 14);
  // Cleared so that the end of the test raises no second question.
  document->SetModifiedFlag(FALSE);
}

TEST_F(MainFrameTest, LibraryAndSymbolToolTipsOnlyWhileTheirBarShows) {
  CreateFrame();
  AddLibraryItems({"a", "b", "c", "d", "e", "Q&A"});
  m_frame->ShowControlBar(&m_frame->m_wndLibraryBar, FALSE, FALSE);
  // Cell 3 is Codes item 3.
  InstalledBuiltInLibraries libraries;
  ASSERT_TRUE(libraries.Loaded());
  SetQuickSymbolText(3, "Idea");
  // The item's index is the id less 100000: 100005 is item 5, "Q&A", the last of the six. It gets
  // no tip while the bar is hidden.
  EXPECT_EQ(ToolTip(100005), "-");
  m_frame->ShowControlBar(&m_frame->m_wndLibraryBar, TRUE, FALSE);
  // The ampersand is doubled so that the tool tip shows it and does not take it for a shortcut
  // mark.
  EXPECT_EQ(ToolTip(100005), "Q&&A");
  // Item 6 is one past the end: the request is declined rather than answered with an empty text.
  EXPECT_EQ(ToolTip(100006), "-");
  // Symbols count from 90000 in the same way, so 90003 is cell 3.
  EXPECT_EQ(ToolTip(90003), "Idea");
  // The 46 cells have the indices 0 to 45, so 90046 is the first id without one.
  EXPECT_EQ(ToolTip(90046), "-") << "past the symbols";
  // A bar's own tool tip asks the bar, which hands the request to the frame.
  NMTTDISPINFOA fromBar{};
  // Points the text at the structure's own buffer, as a tool tip control does before it asks.
  fromBar.lpszText = fromBar.szText;
  fromBar.hdr.idFrom = 100001;
  fromBar.hdr.code = TTN_NEEDTEXTA;
  m_frame->m_wndLibraryBar.SendMessage(WM_NOTIFY, 100001, reinterpret_cast<LPARAM>(&fromBar));
  // 100001 is item 1, the second name added.
  EXPECT_STREQ(fromBar.szText, "b");
  m_frame->ShowControlBar(&m_frame->m_wndSymbolsBar, FALSE, FALSE);
  EXPECT_EQ(ToolTip(90003), "-");
  // The symbol texts are shared by the whole program, so the changed one is put back for later
  // tests.
  RestoreAllQuickSymbolTexts();
}

TEST_F(MainFrameTest, TheWheelScrollsTheLibraryBarUnlessShiftOrCtrlIsHeld) {
  CreateFrame();
  // Enough items to leave more rows than the bar can show; with nothing to scroll, the position
  // would stay 0 in every case.
  std::vector<std::string> names(200, "x");
  AddLibraryItems(names);
  CRect bar;
  m_frame->m_wndLibraryBar.GetWindowRect(&bar);
  ASSERT_FALSE(bar.IsRectEmpty());
  ASSERT_GT(m_frame->m_wndLibraryBar.GetScrollLimit(), 2) << m_frame->m_wndLibraryBar.GetColumns() << " "
                                                          << m_frame->m_wndLibraryBar.GetVisibleRows();
  // The wheel message carries a screen position, which is what GetWindowRect gives.
  const LPARAM over = MAKELPARAM(bar.CenterPoint().x, bar.CenterPoint().y);
  // The keys held are in the low word and the distance in the high word. The negative distance,
  // towards later rows, is cast to WORD so that its sign does not spill over the rest.
  m_frame->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-240)), over);
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetScrollPosition(), 0);
  m_frame->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-240)), over);
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetScrollPosition(), 0);
  // One row a wheel message, whatever its delta.
  m_frame->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), over);
  m_frame->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), over);
  // The messages of -240 and -120 move one row each and so give 2; counted in steps of 120 they
  // would give 3.
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetScrollPosition(), 2);
  // Elsewhere the wheel is not the bar's.
  m_frame->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(bar.right + 300, bar.top));
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetScrollPosition(), 2);
}

TEST_F(MainFrameTest, BranchLevelsRefreshOnlyFromTheFourthPopup) {
  CreateFrame();
  // A template of its own, so that the active view is one that counts its refills.
  auto* maps = new CMultiDocTemplate(IDR_MAPTYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CMDIChildWnd),
                                     RUNTIME_CLASS(CLevelsView));
  m_app.AddDocTemplate(maps);
  ASSERT_NE(maps->OpenDocumentFile(nullptr), nullptr);
  m_driver.Pump();
  CMDIChildWnd* child = m_frame->MDIGetActive();
  ASSERT_NE(child, nullptr);
  // The child's state at creation is not relied on; the first half of the test needs it not
  // maximised.
  m_frame->MDIRestore(child);
  CMenu* menuBar = m_frame->GetMenu();
  ASSERT_NE(menuBar, nullptr);
  CString viewName;
  menuBar->GetMenuString(2, viewName, MF_BYPOSITION);
  // Makes sure that index 2 is View, since the steps below name popups by number only.
  ASSERT_EQ(viewName, CString("&View"));
  // Selects a popup by sending its own menu handle in lParam; the item number in wParam is 0 each
  // time, so the popups can be told apart only by the handle.
  const auto select = [&](int popup) {
    m_frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP),
                         reinterpret_cast<LPARAM>(menuBar->GetSubMenu(popup)->GetSafeHmenu()));
  };
  // The count belongs to the class and may hold refills from elsewhere, so it starts from 0 here.
  CLevelsView::Refills() = 0;
  // Not maximised: the fourth popup is Insert, and View is never searched.
  select(3);
  select(2);
  EXPECT_EQ(CLevelsView::Refills(), 0);
  // Maximised: the child's system menu counts first, and View is fourth.
  m_frame->MDIMaximize(child);
  // View keeps index 2 in the menu itself. With the child's system menu counted in front of it,
  // its place becomes 3 from zero, which is the fourth.
  select(2);
  EXPECT_EQ(CLevelsView::Refills(), 1);
  // Not while print preview shows.
  m_app.GetApplicationFlags().printPreview = 1;
  select(2);
  m_app.GetApplicationFlags().printPreview = 0;
  EXPECT_EQ(CLevelsView::Refills(), 1);
}

// Add Text Note's item is renamed Edit Text Note only while the note has
// text; its prompt speaks of adding, as the item does when it first shows.
TEST_F(MainFrameTest, TheAddTextNotePromptSaysAdd) {
  AfxGetAppOptions().m_ShowStatusBar = 1;
  CreateFrame();
  m_frame->SendMessage(WM_SETMESSAGESTRING, IDS_EDIT_TEXT_NOTE_COMMAND);
  EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), CString("Add Text Note"));
}

TEST_F(MainFrameTest, PromptsInTheMessagePane) {
  AfxGetAppOptions().m_ShowStatusBar = 1;
  CreateFrame();
  m_frame->SendMessage(WM_SETMESSAGESTRING, IDS_TEXT_NOTE_WINDOW);
  EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), CString("Edit Text Note"));
  // The message returns the id of the prompt it replaces, which is how the line below knows the
  // one set before.
  const LRESULT before = m_frame->SendMessage(WM_SETMESSAGESTRING, 61190);
  EXPECT_EQ(before, static_cast<LRESULT>(IDS_TEXT_NOTE_WINDOW));
  m_app.GetApplicationFlags().printPreview = 1;
  // The same id is sent again with the preview flag on, so the different text comes from the flag
  // alone.
  m_frame->SendMessage(WM_SETMESSAGESTRING, 61190);
  m_app.GetApplicationFlags().printPreview = 0;
  EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), CString("Close Print Preview Mode"));
  // With id 0 the text comes from lParam and is shown as it stands.
  m_frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Moving"));
  EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), CString("Moving"));
  // Overwrite mode: each toggle from an in-place editor flips the flag.
  const int insertMode = m_app.GetApplicationFlags().insertMode;
  NMHDR toggle{nullptr, 1172, static_cast<UINT>(-60)};
  m_frame->SendMessage(WM_NOTIFY, 1172, reinterpret_cast<LPARAM>(&toggle));
  EXPECT_EQ(m_app.GetApplicationFlags().insertMode, insertMode ? 0 : 1);
  // The second toggle comes from another control id, so both editors are shown to reach the same
  // flag.
  toggle.idFrom = 1144;
  m_frame->SendMessage(WM_NOTIFY, 1144, reinterpret_cast<LPARAM>(&toggle));
  EXPECT_EQ(m_app.GetApplicationFlags().insertMode, insertMode);
}

TEST_F(MainFrameTest, HelpRequestsOpenTheHelpUnlessAModifierIsHeld) {
  CreateFrame();
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 0, {0, 0}};
  // No help file here: an attempt to open it is reported.
  m_driver.KeyDown(m_frame->m_hWnd, VK_SHIFT);
  // With Shift down the request must leave no trace, so any report in m_prompt would mean that the
  // help had been tried.
  m_frame->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  m_driver.KeyUp(m_frame->m_hWnd, VK_SHIFT);
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_EQ(m_frame->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  // Exactly one report: the request made with Shift held has not been kept for later.
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_NE(m_prompt.shown[0].text.find("The help could not be opened"), std::string::npos);
}

// F1 in a window with a help context: the installed page of that context,
// at its anchor, through the launcher; a context without a topic opens the
// start page.
TEST_F(MainFrameTest, AHelpRequestOpensTheInstalledPageOfItsContext) {
  CreateFrame();
  const std::string help = std::string(treepaths::ProgramFolder()) + "/Help";
  // The application holds paths in its own form, so the native path is converted before it is set.
  m_app.m_pszHelpFilePath = PathFromNative(help + "/TessivoHelp.chm");
  // Context 37 has a topic and leads to its page and anchor; 43 has none and falls back to
  // index.html.
  for (DWORD context : {37u, 43u}) {
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, context, {0, 0}};
    EXPECT_EQ(m_frame->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  }
  const std::vector<std::string> expected{"file://" + help + "/HelpHtml/TextProperties.html#TextBlock",
                                          "file://" + help + "/index.html"};
  // Compared as a whole list, so the order counts and each request must open one target and no
  // more.
  EXPECT_EQ(m_launcher.targets, expected);
  EXPECT_TRUE(m_prompt.shown.empty());
}

// A DDE execute message carrying text, as a client sends it.
HGLOBAL CommandBlock(const std::string& text) {
  // One byte more than the text, for the closing zero. A movable block is only a handle, so it has
  // to be locked before its bytes can be written. The caller frees it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  auto* bytes = static_cast<char*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), bytes);
  bytes[text.size()] = '\0';
  GlobalUnlock(block);
  return block;
}

TEST_F(MainFrameTest, ShellCommandsWhileAModalDialogRunsAreCarriedOutAfterIt) {
  CreateFrame();
  const std::string library = WriteFile("shapes.pxl", "");
  // The path is quoted inside the brackets, giving [open("...")].
  const std::string command = "[open(\"" + library + "\")]";
  HGLOBAL block = CommandBlock(command);
  // A modal dialog disables the frame: no conversation is taken up, and a
  // command waits instead of being lost.
  m_frame->EnableWindow(FALSE);
  // The answer 0 turns the conversation down; once the frame is enabled again the same message
  // gets another answer.
  EXPECT_EQ(m_frame->SendMessage(WM_DDE_INITIATE), 0);
  m_frame->SendMessage(WM_DDE_EXECUTE, 0, reinterpret_cast<LPARAM>(block));
  EXPECT_EQ(m_frame->GetPendingShellCommandCount(), 1u);
  // The command has been queued and not run: one is pending and no library is open yet.
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetLibraryCount(), 0);
  // Enabling the frame runs the queue at once, so the checks below need no pump in between.
  m_frame->EnableWindow(TRUE);
  EXPECT_EQ(m_frame->GetPendingShellCommandCount(), 0u);
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetLibraryCount(), 1);
  EXPECT_NE(m_frame->SendMessage(WM_DDE_INITIATE), 0);
  // The test made the block and frees it, after the waiting command has been carried out.
  GlobalFree(block);
}

TEST_F(MainFrameTest, PrintingADocumentTheUserHasOpenLeavesItOpen) {
  CreateFrame();
  const std::string path = WriteFile("open.pxd", "not read");
  CDocument* document = m_app.OpenFileByType(nullptr, nullptr, FALSE);
  ASSERT_NE(document, nullptr);
  // Gives the new document the file's path without loading the file, so the program must recognise
  // it by its path when the print command names that file.
  document->SetPathName(path.c_str(), FALSE);
  EXPECT_TRUE(m_app.OnDDECommand(("[print(\"" + path + "\")]").c_str()));
  // A second copy would make this 2, and closing the user's document after printing would make it
  // 0.
  ASSERT_EQ(m_app.GetOpenDocuments().size(), 1u);
  EXPECT_EQ(m_app.GetOpenDocuments()[0], document);
  // A command that the program does not take must be answered with FALSE.
  EXPECT_FALSE(m_app.OnDDECommand("[shutdown]"));
}

TEST_F(MainFrameTest, Accessors) {
  // Before the frame exists there is nothing to reach.
  IPlexarApplication& application = m_app;
  EXPECT_EQ(application.GetStatusBar(), nullptr);
  EXPECT_EQ(application.GetZoomCombo(), nullptr);
  EXPECT_EQ(m_app.GetLibraryBar(), nullptr);
  EXPECT_EQ(m_app.GetMapDragState(), nullptr);

  CreateFrame();
  // Plain addresses let pointers of different types share one table. This holds only while an
  // accessor returns the same part of the object as the member beside it.
  struct Row {
    const char* name;
    void* got;
    void* expected;
  };
  const Row rows[] = {
      {"status bar", application.GetStatusBar(), &m_frame->m_wndStatusBar},
      {"main", application.GetMainToolBar(), &m_frame->m_wndMainBar},
      {"drawing", application.GetDrawingToolBar(), &m_frame->m_wndDrawingBar},
      {"additional", application.GetAdditionalToolBar(), &m_frame->m_wndAdditionalBar},
      {"zoom bar", application.GetZoomToolBar(), &m_frame->m_wndZoomBar},
      {"line and fill", application.GetLineFillToolBar(), &m_frame->m_wndLineFillBar},
      {"text", application.GetTextToolBar(), &m_frame->m_wndTextBar},
      {"map", application.GetMapToolBar(), &m_frame->m_wndMapBar},
      {"library tools", application.GetLibraryToolBar(), &m_frame->m_wndLibraryToolBar},
      {"page", application.GetPageToolBar(), &m_frame->m_wndPageBar},
      {"library bar", m_app.GetLibraryBar(), &m_frame->m_wndLibraryBar},
      {"zoom combo", application.GetZoomCombo(), m_frame->m_pZoomCombo},
      {"layer combo", application.GetLayerCombo(), nullptr},
      {"font name", application.GetFontNameCombo(), m_frame->m_pFontNameCombo},
      {"font size", application.GetFontSizeCombo(), m_frame->m_pFontSizeCombo},
      {"text note", application.GetTextNoteBar(), &m_frame->m_wndTextNoteBar},
      {"drag state", m_app.GetMapDragState(), &m_frame->m_DragState},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.got, row.expected);
  }
  // Two null pointers would have matched in the table, so the font box is checked to exist.
  EXPECT_NE(m_frame->m_pFontNameCombo, nullptr);
  // The document reaches the same combo as its font-name box.
  IDocumentApplication& documents = m_app;
  // The cast is needed because the interface part of the combo may lie at another address than the
  // combo itself.
  EXPECT_EQ(documents.GetFontNameCombo(), static_cast<IFontNameBox*>(m_frame->m_pFontNameCombo));

  // A main window of another kind has none of these bars.
  auto* other = new CMDIFrameWnd;
  ASSERT_TRUE(other->CreateEx(0, nullptr, "Other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  // The main window is now a frame of another class, so the accessors have to check its kind and
  // return null instead of treating it as a CMainFrame.
  m_app.m_pMainWnd = other;
  EXPECT_EQ(application.GetStatusBar(), nullptr);
  EXPECT_EQ(application.GetMainToolBar(), nullptr);
  EXPECT_EQ(application.GetFontNameCombo(), nullptr);
  EXPECT_EQ(m_app.GetLibraryBar(), nullptr);
  // Put back before the other frame is destroyed, so that the application does not point to a
  // window that is gone.
  m_app.m_pMainWnd = m_frame;
  other->DestroyWindow();
}

TEST_F(MainFrameTest, APrinterChangeMakesTheApplicationReadTheDefaultPrinterAgain) {
  CreateFrame();
  CVirtualPrinter printer;
  printer.name = "Frame Margins";
  // An edge that is not zero tells this printer from the default one in the checks below.
  printer.margins = {100, 100, 100, 100};
  // Added before its defaults are asked for, since they are looked up by name.
  AddVirtualPrinter(printer);
  DEVMODE mode{};
  GetPrinterDefaults("Frame Margins", &mode);
  m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, "Frame Margins", "FILE:", false),
                      CreateDevModeHandle(mode));
  m_app.UpdatePrinterMetrics(FALSE);
  // Shows that the selected printer's edge was in force before the message, so the 0 that follows
  // is a real change.
  EXPECT_EQ(m_app.GetPrinterMetrics().marginLeft, 42);
  m_frame->SendMessage(WM_DEVMODECHANGE, 0, 0);
  // The default printer writes files and has no unprintable edge.
  EXPECT_EQ(m_app.GetPrinterMetrics().marginLeft, 0);
  // A positive width shows that the measures were read again and not just cleared to zero.
  EXPECT_GT(m_app.GetPrinterMetrics().paperWidth, 0);
  // The printer list outlives the test, so the added printer is taken off it.
  RemoveVirtualPrinter("Frame Margins");
}

}  // namespace
}  // namespace commandtests
