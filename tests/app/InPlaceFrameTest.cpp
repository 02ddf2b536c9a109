// The in-place frame building its bars in a host frame that stands in for
// the container's: the three tool bars with their buttons, drop-downs and
// slot controls, the two bars that share one id, popups and their release,
// Open Library, and the application's accessors while it is the main
// window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/CPopupWnd.h"
#include "app/shell/CInPlaceFrame.h"
#include "app/shell/CMainFrame.h"
#include "platform/base/Paths.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/controls/CStatic.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace {

using commandtests::CommandsTest;

// A window the tool bars can be lent to, which keeps the popup requests
// open as a frame with a popup would.
class CPopupKeeper : public CFrameWnd {
 public:
  // The command ids in the order in which the requests arrive, one entry a click.
  std::vector<UINT> popups;
  // Whether it handles every command, as the frame a bar is lent to must.
  bool handlesCommands = false;
  // Claims only real commands. Requests with another code, such as those that update a button's
  // state, and the id 0 go on to the base class.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (handlesCommands && code == CN_COMMAND && id != 0) return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The button's command is in wParam. Answering 0 tells the bar that a popup is open, so its
    // button stays pressed until it is released; -1 is the answer when there is no popup.
    if (message == PopupToolbarMessage()) {
      popups.push_back(static_cast<UINT>(wParam));
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// An open popup that sees the frame's messages first.
class CFilteringPopup : public CWnd {
 public:
  int seen = 0;
  BOOL PreTranslateMessage(MSG*) override {
    // TRUE means the message is used up, so a frame that asks the popup first handles it no
    // further.
    ++seen;
    return TRUE;
  }
};

// Two frames work together here. The host plays the container and is the parent of the bars, while
// the in-place frame owns the bar objects and receives their commands. Both frames are made on the
// heap, since each deletes itself when its window is destroyed.
class InPlaceFrameTest : public CommandsTest {
 protected:
  InPlaceFrameTest() {
    m_host = new CPopupKeeper;
    EXPECT_TRUE(m_host->CreateEx(0, nullptr, "Container", WS_OVERLAPPEDWINDOW, 50, 50, 900, 500, nullptr, nullptr));
    m_host->ShowWindow(SW_SHOW);
    m_frame = new CInPlaceFrame;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "In place", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    // The bars are created in the host's window, not in the frame's, and get their places only
    // with the host's layout below.
    EXPECT_TRUE(m_frame->OnCreateControlBars(m_host, nullptr));
    m_host->RecalcLayout();
  }
  ~InPlaceFrameTest() override {
    // A test may have made either frame the main window; the pointer is cleared before the objects
    // behind it go away.
    m_app.m_pMainWnd = nullptr;
    // The in-place frame goes first, while the host that holds its bars still exists. It is null
    // when the test has already destroyed it.
    if (m_frame != nullptr) m_frame->DestroyWindow();
    m_host->DestroyWindow();
  }

  // Gives the rectangle in the host's client coordinates, so a bar in the topmost row has a top of
  // 0 wherever the host stands on the screen.
  CRect BarRect(CWnd& bar) {
    CRect rect;
    bar.GetWindowRect(&rect);
    m_host->ScreenToClient(&rect);
    return rect;
  }
  static std::vector<UINT> Ids(const CToolBarEx& bar) {
    std::vector<UINT> ids;
    // Items that have no command come out as 0, so the lists compared below show the groups as
    // well as the order.
    for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
    return ids;
  }
  static std::string Text(CWnd* window) {
    CString text;
    window->GetWindowText(text);
    return text.Str();
  }
  // Clicks the middle of the button with the mouse, so the whole path from the bar to its owner is
  // run. The button has to be on the bar, and the bar visible and laid out.
  void ClickButton(CToolBarEx& bar, UINT command) {
    CRect rect;
    bar.GetItemRect(bar.CommandToIndex(command), &rect);
    m_driver.Click(bar, rect.CenterPoint());
  }

  CPopupKeeper* m_host = nullptr;   // deletes itself with its window
  CInPlaceFrame* m_frame = nullptr;  // likewise
};

TEST_F(InPlaceFrameTest, StandardAndFormatShowInTheContainerTextAndLibrariesWaitToBeAskedFor) {
  EXPECT_STREQ(m_frame->GetRuntimeClass()->m_lpszClassName, "CInPlaceFrame");
  // A class that is not registered under its name gives a null pointer, and a template that makes
  // frames by name could not create it.
  ASSERT_NE(CRuntimeClass::FromName("CInPlaceFrame"), nullptr) << "the map template makes it by name";

  CToolBarEx& standard = m_frame->m_wndStandardBar;
  CToolBarEx& format = m_frame->m_wndFormatBar;
  CToolBarEx& text = m_frame->m_wndTextBar;
  for (CToolBarEx* bar : {&standard, &format, &text}) {
    // Parent and owner differ on purpose: the parent decides where the bar is shown, the owner who
    // gets its commands.
    EXPECT_EQ(bar->GetParent(), m_host);
    EXPECT_EQ(bar->GetBarOwner(), m_frame) << "commands go to the in-place frame";
    // Compares the masked style with the whole mask, so all three flags have to be set; a test for
    // non-zero would pass with one.
    EXPECT_EQ(bar->GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE),
              CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE);
  }
  EXPECT_EQ(standard.GetDlgCtrlID(), static_cast<int>(AFX_IDW_TOOLBAR));
  EXPECT_EQ(format.GetDlgCtrlID(), static_cast<int>(AFX_IDW_TOOLBAR));
  EXPECT_EQ(text.GetDlgCtrlID(), static_cast<int>(AFX_IDW_TOOLBAR + 2));

  EXPECT_TRUE(standard.IsWindowVisible());
  EXPECT_TRUE(format.IsWindowVisible());
  EXPECT_FALSE(text.IsWindowVisible());
  EXPECT_FALSE(m_frame->m_wndLibraryBar.IsWindowVisible());
  // The direct parent is the dock bar, and the host is the parent of that.
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetParent()->GetParent(), m_host) << "docked on the container's side";
  EXPECT_EQ(m_frame->m_wndLibraryBar.GetDlgCtrlID(), 182);

  // The two bars with one id each have their own row.
  EXPECT_EQ(BarRect(standard).Height(), 27);
  EXPECT_EQ(BarRect(format).Height(), 27);
  // Either bar may be the upper one. One top has to be 0 and the other 27, the height of a row, so
  // the bars neither overlap nor leave a gap.
  EXPECT_EQ(std::min(BarRect(standard).top, BarRect(format).top), 0);
  EXPECT_EQ(std::abs(BarRect(standard).top - BarRect(format).top), 27);

  // Buttons with their slots taken by controls.
  EXPECT_EQ(Ids(standard), (std::vector<UINT>{57600, 57601, 57603, 0,     57607, 57609, 0,     57635, 57634,
                                              57637, 0,     57643, 57644, 0,     32852, 0,     32774, 32778,
                                              0,     32777, 32787, 32788, 32789, 32790, 32791, 0,     32823,
                                              1189,  0,     1171,  32799, 32813, 32815, 0,     1192,  0}));
  // Command 32897 is on this bar twice, at positions 0 and 6, and also opens the Text bar, so an
  // id alone does not name one position.
  EXPECT_EQ(Ids(format), (std::vector<UINT>{32897, 32899, 32900, 32901, 32896, 0,     32897, 32786, 32902, 32854,
                                            0,     32862, 32869, 32991, 0,     32841, 33158, 0,     32792, 32793,
                                            32784, 32785, 0,     32843, 33159, 0,     32845, 32847, 0}));
  EXPECT_EQ(Ids(text), (std::vector<UINT>{32897, 1187, 1188, 1173, 1174, 1175, 1176, 1177, 1178, 0, 1179, 1180,
                                          1181, 0, 1183, 1184, 1185, 0}));

  struct DropDown {
    CToolBarEx* bar;
    UINT command;
    std::vector<UINT> choices;
  };
  // The first three buttons have a command that is not among their choices; the last two repeat
  // their own command as the first choice.
  const DropDown dropDowns[] = {
      {&format, 32862, {32863, 32864, 32865, 32866, 32867, 32868}},
      {&format, 32869, {32870, 32871, 32872, 32873, 32874, 32875, 32876, 32877}},
      {&format, 32991, {33002, 33000, 33001}},
      {&standard, 32823, {32823, 32824}},
      {&standard, 1189, {1189, 1190}},
  };
  for (const DropDown& d : dropDowns) {
    SCOPED_TRACE(d.command);
    // Drop-downs are looked up by the button's position, not by its command. The check below is
    // fatal because the pointer is used right after it.
    const CDropDownInfo* info = d.bar->FindDropDown(d.bar->CommandToIndex(d.command));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->commands, d.choices);
    // The pictures go with the choices by number: six for 32862, eight for 32869. A strip of
    // another length would leave a choice without its picture.
    EXPECT_EQ(info->images->GetImageCount(), static_cast<int>(d.choices.size())) << "one picture a choice";
  }
  // These buttons open a popup when clicked, which is a flag on the button and not an entry in the
  // drop-down list.
  for (UINT command : {32900u, 32901u, 32896u, 32902u, 32899u, 32786u, 32854u}) {
    EXPECT_NE(format.GetButton(format.CommandToIndex(command)).nFlags & CToolBarEx::kFlagPopup, 0u) << command;
  }
  // The counterpart: an ordinary button carries no flags at all.
  EXPECT_EQ(standard.GetButton(standard.CommandToIndex(57600)).nFlags, 0u);
}

TEST_F(InPlaceFrameTest, IdleUpdatesAskTheInPlaceFrameNotTheContainer) {
  CToolBarEx& standard = m_frame->m_wndStandardBar;
  // Sent from the host down to its bars, as happens in idle time. The first TRUE asks for buttons
  // without a handler to be disabled, which is how 32799 goes grey.
  m_host->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
  EXPECT_EQ(standard.GetButtonStyle(standard.CommandToIndex(32852)) & CToolBarEx::kStyleDisabled, 0u)
      << "the in-place frame opens libraries";
  EXPECT_NE(standard.GetButtonStyle(standard.CommandToIndex(32799)) & CToolBarEx::kStyleDisabled, 0u)
      << "nobody zooms without a view";
}

TEST_F(InPlaceFrameTest, SlotControlsAndTheirItems) {
  // The bar owns the controls in its slots, so the test only borrows the pointers.
  const std::vector<std::unique_ptr<CWnd>>& formatControls = m_frame->m_wndFormatBar.GetControls();
  ASSERT_EQ(formatControls.size(), 2u);
  EXPECT_EQ(Text(formatControls[0].get()), "Line :");
  EXPECT_EQ(Text(formatControls[1].get()), "Fill :");
  ASSERT_FALSE(m_frame->m_wndTextBar.GetControls().empty());
  EXPECT_EQ(Text(m_frame->m_wndTextBar.GetControls()[0].get()), "Text :");

  CComboEx* zoom = m_frame->m_pZoomCombo;
  ASSERT_NE(zoom, nullptr);
  // Eleven entries, so index 10 read below is the last one, "Map"; the selection starts at index
  // 4.
  EXPECT_EQ(zoom->GetCount(), 11);
  EXPECT_EQ(zoom->GetCurSel(), 4);
  CString item;
  zoom->GetLBText(10, item);
  EXPECT_EQ(item.Str(), "Map");

  CComboEx* layers = m_frame->m_pLayerCombo;
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->GetCount(), 9);
  for (int i = 0; i < 9; ++i) {
    layers->GetLBText(i, item);
    // The names count from 1 and the list from 0: entry 0 is "Layer 1" and entry 8 is "Layer 9".
    EXPECT_EQ(item.Str(), "Layer " + std::to_string(i + 1));
    EXPECT_EQ(layers->GetItemData(i), 1u);
  }
  EXPECT_EQ(layers->GetCurSel(), 0);

  ASSERT_NE(m_frame->m_pFontSizeCombo, nullptr);
  EXPECT_EQ(m_frame->m_pFontSizeCombo->GetCount(), 17);
  ASSERT_NE(m_frame->m_pFontNameCombo, nullptr);
  EXPECT_EQ(m_frame->m_pFontNameCombo->GetParent(), &m_frame->m_wndTextBar);
}

// Standard and Format both carry AFX_IDW_TOOLBAR, so looking a bar up by id can find only one of
// them. Rolling and releasing have to go by the bar object, or the wrong bar would change.
TEST_F(InPlaceFrameTest, TheBarsWithOneIdRollAndReleaseEachByItsOwnObject) {
  CToolBarEx& standard = m_frame->m_wndStandardBar;
  CToolBarEx& format = m_frame->m_wndFormatBar;
  CToolBarEx& text = m_frame->m_wndTextBar;

  // Rolling Format up lays the container's bars out again; Standard stays.
  m_driver.Click(format, CPoint(3, 10));
  EXPECT_TRUE(format.IsRolled());
  EXPECT_FALSE(standard.IsRolled());
  EXPECT_EQ(BarRect(format).Height(), 10);
  EXPECT_EQ(BarRect(standard).Height(), 27);
  // The rolled bar is only 10 high, so the second click is at y = 5; the first click's y = 10
  // would now miss it.
  m_driver.Click(format, CPoint(3, 5));
  EXPECT_EQ(BarRect(format).Height(), 27);

  // Without a popup of its own the frame releases a popup button at once.
  ClickButton(format, 32900);
  EXPECT_FALSE(format.IsPopupToolBarOpen());
  EXPECT_EQ(format.GetButtonStyle(format.CommandToIndex(32900)) & CToolBarEx::kStylePressed, 0u);

  // Popups held open elsewhere: Close popup releases Format and Text, and
  // leaves Standard's press alone.
  m_host->RecalcLayout();
  m_host->ShowControlBar(&text, TRUE, FALSE);
  // Marks the two buttons as popup buttons, so that a click asks the owner for a popup. 32852 is
  // normally a plain command on the Standard bar.
  text.SetButtonPopup(1175);
  standard.SetButtonPopup(32852);
  m_host->handlesCommands = true;
  // For the three clicks the bars belong to the host, whose answer of 0 keeps the popups open. The
  // in-place frame would put up popups of its own instead.
  for (CToolBarEx* bar : {&standard, &format, &text}) bar->SetOwner(m_host);
  ClickButton(format, 32899);
  ClickButton(text, 1175);
  ClickButton(standard, 32852);
  EXPECT_EQ(m_host->popups, (std::vector<UINT>{32899, 1175, 32852}));
  for (CToolBarEx* bar : {&standard, &format, &text}) {
    EXPECT_TRUE(bar->IsPopupToolBarOpen());
    // The frame has to own the bars again before it is told that a popup has closed.
    bar->SetOwner(m_frame);
  }

  CFilteringPopup popup;
  m_frame->AddOpenPopup(&popup);
  // Adding the same popup twice is deliberate: it may be listed only once, or it would see each
  // message twice and stay behind after one removal.
  m_frame->AddOpenPopup(&popup);
  ASSERT_EQ(m_frame->GetOpenPopups().size(), 1u);
  MSG message{};
  message.message = WM_KEYDOWN;
  EXPECT_TRUE(m_frame->PreTranslateMessage(&message));
  EXPECT_EQ(popup.seen, 1);

  // The popup that closed is named by its pointer in lParam. It lives on the stack, so it also has
  // to be off the frame's list before the test ends.
  m_frame->SendMessage(ClosePopupMessage(), 0, reinterpret_cast<LPARAM>(&popup));
  EXPECT_TRUE(m_frame->GetOpenPopups().empty());
  EXPECT_FALSE(format.IsPopupToolBarOpen());
  EXPECT_FALSE(text.IsPopupToolBarOpen());
  EXPECT_EQ(format.GetButtonStyle(format.CommandToIndex(32899)) & CToolBarEx::kStylePressed, 0u);
  EXPECT_EQ(text.GetButtonStyle(text.CommandToIndex(1175)) & CToolBarEx::kStylePressed, 0u);
  EXPECT_TRUE(standard.IsPopupToolBarOpen()) << "the Standard bar is not the Format bar";
  EXPECT_NE(standard.GetButtonStyle(standard.CommandToIndex(32852)) & CToolBarEx::kStylePressed, 0u);
}

TEST_F(InPlaceFrameTest, PopupsHangFromTheButtonsBottomEdgeUnfitted) {
  // A colour popup rises from the button's bottom edge over the button,
  // even where that leaves the screen.
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // The second button ends 8 pixels above the bottom of the screen; on a screen 1080 high it runs
  // from 1050 to 1072. The popup is expected at the same relation to both.
  for (const RECT& button : {RECT{100, 100, 124, 122}, RECT{100, height - 30, 124, height - 8}}) {
    // The message carries a pointer that can be written through, so a copy is sent and the
    // original kept for the comparison.
    RECT sent = button;
    ASSERT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 1175, reinterpret_cast<LPARAM>(&sent)), 0);
    ASSERT_EQ(m_frame->GetOpenPopups().size(), 1u);
    auto* popup = dynamic_cast<CPopupWnd*>(m_frame->GetOpenPopups()[0]);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetItemCount(), 3);
    CRect placed;
    popup->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, button.left);
    // Bottom meets bottom, so the popup grows upwards and covers the button.
    EXPECT_EQ(placed.bottom, button.bottom);
    popup->DestroyWindow();
    // The frame's list is checked only after the waiting messages have been handled, so news of
    // the closed popup can reach it.
    m_driver.Pump();
    EXPECT_TRUE(m_frame->GetOpenPopups().empty());
  }

  RECT button{100, 100, 124, 122};
  bool shown = false;
  // Answering 0 closes the menu with nothing chosen. The request below still returns 0, because a
  // menu was shown.
  m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [&shown](HWND, const CString&) -> INT_PTR {
    shown = true;
    return 0;
  });
  EXPECT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 32900, reinterpret_cast<LPARAM>(&button)), 0);
  EXPECT_TRUE(shown) << "the line-width menu was not shown";
  // No branch levels or map styles in place.
  EXPECT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 35145, reinterpret_cast<LPARAM>(&button)), -1);
  // 32774 is on the Standard bar all the same, so the refusal comes from the frame and not from a
  // missing button.
  EXPECT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 32774, reinterpret_cast<LPARAM>(&button)), -1);
}

TEST_F(InPlaceFrameTest, OpenLibraryOpensInTheInPlaceBarAndLeavesTheProgramFolderCurrent) {
  // Zero-length files are empty libraries.
  const std::string first = WriteFile("libs/first.pxl", "");
  const std::string second = WriteFile("libs/second.pxl", "");
  const std::string program = Scratch("program");
  // The folder has to exist, because the command is expected to make it the current directory.
  std::filesystem::create_directories(program);
  m_app.m_ProgramFolder = program.c_str();
  m_app.m_LibraryFolder = Scratch("libs").c_str();
  CLibraryBar& libraries = m_frame->m_wndLibraryBar;

  ChooseFiles({first, second});
  // SendMessage returns only when the command is done, dialog included, so the libraries can be
  // checked at once.
  m_frame->SendMessage(WM_COMMAND, 32852, 0);
  ASSERT_EQ(libraries.GetLibraryCount(), 2);
  EXPECT_EQ(libraries.GetCurrentLibrary(), 1) << "the last one chosen is current";
  EXPECT_EQ(libraries.GetLibraryFileName(0).Str(), first);
  // The command makes the bar visible by way of the host's layout, so that is run before looking.
  m_host->RecalcLayout();
  EXPECT_TRUE(libraries.IsWindowVisible());
  char current[1024] = {};
  GetCurrentDirectory(sizeof current, current);
  EXPECT_EQ(std::filesystem::path(current), std::filesystem::path(program)) << "not restored afterwards";

  // One already open becomes current again, not a second copy.
  ChooseFiles({first});
  m_frame->SendMessage(WM_COMMAND, 32852, 0);
  // The file is recognised as open: the count stays at 2 and the current index goes from 1 back to
  // 0.
  EXPECT_EQ(libraries.GetLibraryCount(), 2);
  EXPECT_EQ(libraries.GetCurrentLibrary(), 0);

  // The Open Library button on the Standard bar reaches the same command.
  ChooseFiles({second});
  ClickButton(m_frame->m_wndStandardBar, 32852);
  EXPECT_EQ(libraries.GetCurrentLibrary(), 1);
}

TEST_F(InPlaceFrameTest, TheAccessorsAnswerFromTheInPlaceFrameWhileItIsTheMainWindow) {
  IPlexarApplication& application = m_app;
  // Has to come before the table below, whose rows call the accessors as they are built.
  m_app.m_pMainWnd = m_frame;
  // The pointers are kept as void* so that bars and combos of different classes fit in one table.
  struct Row {
    const char* name;
    void* got;
    void* expected;
  };
  const Row rows[] = {
      {"status bar without a window", application.GetStatusBar(), nullptr},
      {"main", application.GetMainToolBar(), nullptr},
      {"drawing", application.GetDrawingToolBar(), nullptr},
      {"additional", application.GetAdditionalToolBar(), nullptr},
      {"zoom bar", application.GetZoomToolBar(), nullptr},
      {"line and fill", application.GetLineFillToolBar(), nullptr},
      {"text", application.GetTextToolBar(), nullptr},
      {"map", application.GetMapToolBar(), nullptr},
      {"library tools", application.GetLibraryToolBar(), nullptr},
      {"page", application.GetPageToolBar(), nullptr},
      {"library bar", m_app.GetLibraryBar(), &m_frame->m_wndLibraryBar},
      {"zoom combo", application.GetZoomCombo(), m_frame->m_pZoomCombo},
      {"layer combo", application.GetLayerCombo(), m_frame->m_pLayerCombo},
      {"font name", application.GetFontNameCombo(), m_frame->m_pFontNameCombo},
      {"font size", application.GetFontSizeCombo(), m_frame->m_pFontSizeCombo},
      {"text note", application.GetTextNoteBar(), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.got, row.expected);
  }
  // A null combo would match a null answer in the table, so one of them is checked to exist.
  EXPECT_NE(m_frame->m_pLayerCombo, nullptr);

  // Another kind of main window is not taken for an in-place frame.
  m_app.m_pMainWnd = m_host;
  // The host is a frame window too, but of another class, so the accessors must check the type
  // before they read the frame's members.
  EXPECT_EQ(application.GetLayerCombo(), nullptr);
  EXPECT_EQ(application.GetZoomCombo(), nullptr);
}

TEST_F(InPlaceFrameTest, DestroyingTheFrameTakesItsBarsOutOfTheContainer) {
  // The handles are copied first, since the bar objects are members of the frame and go with it.
  const HWND bars[] = {m_frame->m_wndStandardBar.GetSafeHwnd(), m_frame->m_wndFormatBar.GetSafeHwnd(),
                       m_frame->m_wndTextBar.GetSafeHwnd(), m_frame->m_wndLibraryBar.GetSafeHwnd()};
  m_frame->DestroyWindow();
  // The frame has deleted itself with its window; null keeps the fixture's destructor from
  // destroying it again.
  m_frame = nullptr;
  for (HWND bar : bars) EXPECT_FALSE(::IsWindow(bar));
  EXPECT_EQ(m_host->GetControlBar(AFX_IDW_TOOLBAR), nullptr);
  // One more layout shows that the host has no pointer left to a bar that is gone.
  m_host->RecalcLayout();
}

}  // namespace
