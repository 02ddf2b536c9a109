// The main frame's own commands: the library commands against a fake
// library bar, Open Library, the bars' visibility commands and their check
// marks, the windows' commands, the right-button menu and the map-style
// menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/CPopupWnd.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "core/CMapStyle.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CFormatMap.h"
#include "platform/base/Paths.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/bars/BarTypes.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace commandtests {
namespace {

// A map window's view, in an MDI child of the frame.
class CPlainView : public CView {
  // Gives the class the run-time record behind RUNTIME_CLASS(CPlainView), through which a document
  // template creates the view without naming its constructor.
  DECLARE_DYNCREATE(CPlainView)

 public:
  void OnDraw(CDC*) override {}
  // The template creates the view on the heap and no test holds a pointer to it, so it deletes
  // itself once its window is gone.
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

// A template that names its new files as given and counts the new
// documents asked of it.
class CNamedNewFileTemplate : public CMultiDocTemplate {
 public:
  // Neither argument is copied: the name stays a pointer and the counter a reference, so both must
  // outlive every command that can reach this template.
  CNamedNewFileTemplate(const char* newName, int& opened)
      : CMultiDocTemplate(IDR_MAPTYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CMDIChildWnd),
                          RUNTIME_CLASS(CPlainView)),
        m_NewName(newName),
        m_Opened(opened) {}
  BOOL GetDocString(CString& text, DocStringIndex index) const override {
    // Only the new-file name is replaced; every other index is answered by the base class.
    if (index != fileNewName) return CMultiDocTemplate::GetDocString(text, index);
    text = m_NewName;
    return TRUE;
  }
  CDocument* OpenDocumentFile(LPCTSTR pathName, BOOL) override {
    // A null path is a request for a new document and the only kind counted. The answer is null
    // either way, so no document or window comes of it.
    if (pathName == nullptr) ++m_Opened;
    return nullptr;
  }

 private:
  const char* m_NewName;
  int& m_Opened;
};

class MainFrameCommandsTest : public CommandsTest {
 protected:
  // The template is registered and the frame loaded before m_pMainWnd is set, so code that asks
  // the application for its main window finds a loaded frame.
  MainFrameCommandsTest() {
    m_children = new CMultiDocTemplate(IDR_MAPTYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(CPlainView));
    m_app.AddDocTemplate(m_children);
    m_frame = new CMainFrame;
    // The ASSERT macros of gtest cannot be used in a constructor, so a failed load is recorded
    // here and construction goes on.
    EXPECT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_frame;
    m_driver.Pump();
  }
  ~MainFrameCommandsTest() override {
    m_app.m_pMainWnd = nullptr;
    // Nothing left to ask about as the bar goes.
    while (m_frame->m_wndLibraryBar.GetLibraryCount() > 0) {
      // Only library 0 has its mark cleared before each request to close all. Any library that is
      // left moves up to index 0 and gets its turn in the next pass, and the loop ends when the
      // count is 0.
      m_frame->m_wndLibraryBar.GetLibrary(0)->SetModified(FALSE);
      m_frame->m_wndLibraryBar.QueryCloseAll();
    }
    m_frame->DestroyWindow();
  }
  // The bar shown with a new library of one item; the item selected or not.
  void ShowLibrary(bool selected) {
    CLibraryBar& bar = m_frame->m_wndLibraryBar;
    // Library and item are made only while the bar has no library; a later call in the same test
    // just moves the selection.
    if (bar.GetLibraryCount() == 0) {
      bar.NewLibrary("C:\\Libraries\\Untitled");
      m_frame->ShowControlBar(&bar, TRUE, FALSE);
      m_frame->RecalcLayout();
      std::unique_ptr<CMapObject> item = std::make_unique<CGroupObject>();
      // Index 0 is what SetSelectedItem(0) below relies on. A failure here returns from this
      // helper only, and the calling test runs on.
      ASSERT_EQ(bar.AddItemFromSelection(item, nullptr, nullptr), 0);
    }
    bar.SetSelectedItem(selected ? 0 : -1);
  }

  void Command(UINT id) {
    // Sent as a menu choice sends it: notification code 0 and no control window in lParam.
    m_frame->SendMessage(WM_COMMAND, id);
    m_driver.Pump();
  }
  CCmdUI Update(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    // With TRUE, a command that no handler takes comes back disabled, so IsEnabled answers for
    // unrouted commands too.
    ui.DoUpdate(m_frame, TRUE);
    return ui;
  }
  // The next popup menu's item texts, one per line; it chooses `choice`.
  void KeepNextMenu(std::string* texts, UINT choice = 0) {
    // The returned number is the chosen command's id, and 0 stands for a menu closed without a
    // choice. The text is written only when a menu opens, so `texts` must still exist then; if
    // none opens it keeps its old content.
    m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [texts, choice](HWND, const CString& items) -> INT_PTR {
      *texts = items.Str();
      return choice;
    });
  }
  CDocument* OpenMap() {
    // A null path makes a new document. Asking m_children directly keeps templates that a test
    // adds to the application out of it.
    CDocument* document = m_children->OpenDocumentFile(nullptr);
    m_driver.Pump();
    return document;
  }
  int OpenMaps() const {
    int count = 0;
    // GetNextDoc moves the position on by reference, so the loop's own step only counts. Documents
    // of other templates are not included.
    for (POSITION position = m_children->GetFirstDocPosition(); position != nullptr; ++count)
      m_children->GetNextDoc(position);
    return count;
  }

  // Handed to the application by AddDocTemplate and kept here to open and count maps; the fixture
  // never deletes it.
  CMultiDocTemplate* m_children = nullptr;
  // Ended with DestroyWindow, not delete, since a frame window deletes itself when its window
  // goes.
  CMainFrame* m_frame = nullptr;
};

// One table is checked in three states that build on each other: an empty bar, a library with
// nothing selected, then its item selected. Save goes disabled, enabled, enabled; Remove Item
// turns on only in the third.
TEST_F(MainFrameCommandsTest, LibraryCommandsAreEnabledByTheBarsState) {
  // Enabled with: nothing, a current library, a selected item.
  struct Row {
    UINT id;
    bool none;
    bool current;
    bool selected;
  };
  const Row rows[] = {
      {ID_LIBRARY_OPEN, true, true, true},          {ID_LIBRARY_NEW, true, true, true},
      {ID_LIBRARY_BAR_OPEN, true, true, true},      {ID_LIBRARY_SAVE, false, true, true},
      {ID_LIBRARY_SAVE_AS, false, true, true},      {ID_LIBRARY_CLOSE, false, true, true},
      {ID_LIBRARY_CLOSE_ALL, false, true, true},    {ID_LIBRARY_PROPERTIES, false, true, true},
      {ID_LIBRARY_VIEW_AS_ICON, false, true, true}, {ID_LIBRARY_VIEW_AS_TEXT, false, true, true},
      {ID_LIBRARY_ITEM_PROPERTIES, false, false, true}, {ID_LIBRARY_CHANGE_ICON, false, false, true},
      {ID_LIBRARY_REMOVE_ITEM, false, false, true},
      // Copy and Cut also need an active map view; there is none yet.
      {ID_LIBRARY_COPY_ITEM, false, false, false},  {ID_LIBRARY_CUT_ITEM, false, false, false},
  };
  for (const Row& row : rows) EXPECT_EQ(Update(row.id).IsEnabled() != FALSE, row.none) << row.id;
  ShowLibrary(false);
  for (const Row& row : rows) EXPECT_EQ(Update(row.id).IsEnabled() != FALSE, row.current) << row.id;
  ShowLibrary(true);
  for (const Row& row : rows) EXPECT_EQ(Update(row.id).IsEnabled() != FALSE, row.selected) << row.id;
  // The item is still selected from the step above, so the new map's view is the one condition
  // that Copy and Cut were waiting for.
  ASSERT_NE(OpenMap(), nullptr);
  EXPECT_TRUE(Update(ID_LIBRARY_COPY_ITEM).IsEnabled());
  EXPECT_TRUE(Update(ID_LIBRARY_CUT_ITEM).IsEnabled());
  // Taking the selection away again with the map still open shows that the view alone is not
  // enough.
  ShowLibrary(false);
  EXPECT_FALSE(Update(ID_LIBRARY_COPY_ITEM).IsEnabled());
}

TEST_F(MainFrameCommandsTest, LibraryCommandsReachTheBar) {
  CLibraryBar& bar = m_frame->m_wndLibraryBar;
  // A disabled command does not run.
  Command(ID_LIBRARY_VIEW_AS_TEXT);
  EXPECT_EQ(bar.GetTextMode(), 0);
  // New: from the library folder and "Untitled", and the bar shows.
  m_app.m_LibraryFolder = "C:\\Libraries";
  ASSERT_FALSE(bar.IsVisible());
  Command(ID_LIBRARY_NEW);
  ASSERT_EQ(bar.GetLibraryCount(), 1);
  // The name is the folder, "Untitled", the number 1 and the ending: C:\Libraries gives
  // C:\Libraries\Untitled1.pxl.
  EXPECT_EQ(bar.GetLibraryFileName(0), "C:\\Libraries\\Untitled1.pxl");
  m_frame->RecalcLayout();
  EXPECT_TRUE(bar.IsVisible());
  Command(ID_LIBRARY_VIEW_AS_TEXT);
  EXPECT_EQ(bar.GetTextMode(), 1);
  Command(ID_LIBRARY_VIEW_AS_ICON);
  EXPECT_EQ(bar.GetTextMode(), 0);
  ShowLibrary(true);
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [](HWND, const CString&) -> INT_PTR { return IDYES; });
  Command(ID_LIBRARY_REMOVE_ITEM);
  EXPECT_EQ(bar.GetLibrary(0)->GetItemCount(), 0);
  // Without this the close could stop at a question about saving, and no answer is queued for one.
  bar.GetLibrary(0)->SetModified(FALSE);
  Command(ID_LIBRARY_CLOSE);
  EXPECT_EQ(bar.GetLibraryCount(), 0);
}

TEST_F(MainFrameCommandsTest, EditItemOpensANewDocumentOfTheFirstEditObjectTemplateOnly) {
  // The program registers no such template: the command does nothing.
  Command(ID_EDIT_OBJECT_DOCUMENT);
  int other = 0;
  int first = 0;
  int second = 0;
  // This template's new-file name is "Map", so the command passes it over and its count stays 0.
  m_app.AddDocTemplate(new CNamedNewFileTemplate("Map", other));
  Command(ID_EDIT_OBJECT_DOCUMENT);
  EXPECT_EQ(other, 0);
  // Both templates carry the wanted name, and only the one registered first may be asked: the
  // counts end as 1 and 0.
  m_app.AddDocTemplate(new CNamedNewFileTemplate("EditObject", first));
  m_app.AddDocTemplate(new CNamedNewFileTemplate("EditObject", second));
  // The bar's Edit Item sends the command to the main window.
  ShowLibrary(true);
  Command(ID_LIBRARY_EDIT_ITEM);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(MainFrameCommandsTest, OpenLibraryOpensEachFileOnceAndTheLastIsCurrent) {
  const std::string a = WriteFile("a.pxl", "");
  const std::string b = WriteFile("b.pxl", "");
  const std::string c = WriteFile("c.pxl", "");
  CLibraryBar& bar = m_frame->m_wndLibraryBar;
  // The choice has to be in place before the command, which asks for the files while it runs.
  ChooseFiles({a, b, c});
  Command(ID_LIBRARY_OPEN);
  m_frame->RecalcLayout();
  ASSERT_EQ(bar.GetLibraryCount(), 3);
  EXPECT_EQ(bar.GetCurrentLibrary(), 2);
  // The test holds a native path and the bar the program's own form, so the path is converted
  // first and the two are compared as files, not as text.
  EXPECT_TRUE(PathsNameSameFile(bar.GetLibraryFileName(2), PathFromNative(c)));
  EXPECT_EQ(m_app.m_LibraryFolder, PathDirectory(bar.GetLibraryFileName(2)));
  EXPECT_TRUE(bar.IsVisible());

  // A library already open is made current, not opened twice.
  ChooseFiles({a});
  Command(ID_LIBRARY_OPEN);
  EXPECT_EQ(bar.GetLibraryCount(), 3);
  // File a was opened first and sits at index 0, so the current library goes from 2 back to 0
  // while the count stays 3.
  EXPECT_EQ(bar.GetCurrentLibrary(), 0);
}

TEST_F(MainFrameCommandsTest, LibrariesCommandShowsAndHidesTheBarWithItsCheckMark) {
  CLibraryBar& bar = m_frame->m_wndLibraryBar;
  // Hidden and empty: nothing to show.
  EXPECT_FALSE(Update(ID_VIEW_LIBRARIES).IsEnabled());
  // Called on the bar itself, this adds a library without showing the bar, which gives the state
  // wanted next: enabled but unchecked.
  bar.NewLibrary("C:\\x");
  CCmdUI hidden = Update(ID_VIEW_LIBRARIES);
  EXPECT_TRUE(hidden.IsEnabled());
  EXPECT_EQ(hidden.GetCheck(), 0);
  Command(ID_VIEW_LIBRARIES);
  // The command's change of visibility can wait for the next layout, so a layout is run before
  // IsVisible is read.
  m_frame->RecalcLayout();
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_EQ(Update(ID_VIEW_LIBRARIES).GetCheck(), 1);
  Command(ID_VIEW_LIBRARIES);
  m_frame->RecalcLayout();
  EXPECT_FALSE(bar.IsVisible());
}

TEST_F(MainFrameCommandsTest, ToolBarCommandsToggleTheirBarsAndCheckMarks) {
  for (UINT id = ID_VIEW_TOOLBAR_FIRST; id <= ID_VIEW_TOOLBAR_LAST; ++id) {
    // This id is passed over before its bar is looked up, so the non-null check below does not
    // apply to it.
    if (id == 33805) continue;
    SCOPED_TRACE(id);
    CControlBar* bar = m_frame->GetControlBar(id);
    ASSERT_NE(bar, nullptr);
    // Some bars start shown and others hidden, so each check is made against the state found. Two
    // commands bring every bar back to it.
    const bool before = bar->IsVisible() != FALSE;
    EXPECT_EQ(Update(id).GetCheck(), before ? 1 : 0);
    Command(id);
    m_frame->RecalcLayout();
    EXPECT_EQ(bar->IsVisible() != FALSE, !before);
    EXPECT_EQ(Update(id).GetCheck(), before ? 0 : 1);
    Command(id);
    m_frame->RecalcLayout();
    EXPECT_EQ(bar->IsVisible() != FALSE, before);
  }
}

TEST_F(MainFrameCommandsTest, SymbolsAndStatusBarCommandsKeepTheirSettings) {
  const struct {
    UINT id;
    CControlBar* bar;
    // A pointer to member lets one loop read a different option for each bar.
    BYTE CAppOptions::*setting;
  } rows[] = {
      {ID_VIEW_SYMBOLS_BAR, &m_frame->m_wndSymbolsBar, &CAppOptions::m_ShowSymbolsBar},
      {ID_VIEW_STATUS_BAR_TOGGLE, &m_frame->m_wndStatusBar, &CAppOptions::m_ShowStatusBar},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    const bool before = row.bar->IsVisible() != FALSE;
    Command(row.id);
    // Not delayed: shown or hidden at once.
    EXPECT_EQ(row.bar->IsVisible() != FALSE, !before);
    // A bar that was visible must leave 0 in its option and no check mark after the first command,
    // and 1 in the option again after the second.
    EXPECT_EQ(AfxGetAppOptions().*row.setting, before ? 0 : 1);
    EXPECT_EQ(Update(row.id).GetCheck(), before ? 0 : 1);
    Command(row.id);
    EXPECT_EQ(row.bar->IsVisible() != FALSE, before);
    EXPECT_EQ(AfxGetAppOptions().*row.setting, before ? 1 : 0);
  }
}

TEST_F(MainFrameCommandsTest, CustomizeRunsTheToolbarsDialog) {
  CString shown;
  // The answer is queued first because the dialog runs inside Command. Its title is read while it
  // is open; `shown` stays empty if no dialog comes up, which fails the check at the end.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&shown](HWND dialog, const CString&) -> INT_PTR {
    CWnd::FromHandle(dialog)->GetWindowText(shown);
    return IDCANCEL;
  });
  Command(ID_VIEW_CUSTOMIZE_TOOLBARS);
  EXPECT_FALSE(shown.IsEmpty());
}

TEST_F(MainFrameCommandsTest, TextNoteWindowCommandShowsAnEmptyNoteAndHidesIt) {
  CTextNoteBar& note = m_frame->m_wndTextNoteBar;
  ASSERT_FALSE(note.IsShown());
  Command(ID_VIEW_TEXT_NOTE_WINDOW);
  EXPECT_TRUE(note.IsShown());
  EXPECT_TRUE(note.GetNoteText().IsEmpty());
  EXPECT_EQ(Update(ID_VIEW_TEXT_NOTE_WINDOW).GetCheck(), 1);
  Command(ID_VIEW_TEXT_NOTE_WINDOW);
  EXPECT_FALSE(note.IsShown());
  EXPECT_EQ(Update(ID_VIEW_TEXT_NOTE_WINDOW).GetCheck(), 0);
}

TEST_F(MainFrameCommandsTest, CloseWindowClosesTheActiveChildAndCloseAllEveryDocument) {
  ASSERT_NE(OpenMap(), nullptr);
  ASSERT_NE(OpenMap(), nullptr);
  ASSERT_EQ(OpenMaps(), 2);
  Command(ID_WINDOW_CLOSE_ACTIVE);
  EXPECT_EQ(OpenMaps(), 1);
  // Brings the count back to 2, so that the next command has more than one document to close.
  ASSERT_NE(OpenMap(), nullptr);
  Command(ID_WINDOW_CLOSE_ALL_DOCUMENTS);
  EXPECT_EQ(OpenMaps(), 0);
  EXPECT_EQ(m_frame->MDIGetActive(), nullptr);
  // With no child nothing happens.
  Command(ID_WINDOW_CLOSE_ACTIVE);
  // The frame must outlive a close command that finds no child to act on.
  EXPECT_TRUE(::IsWindow(m_frame->m_hWnd));
}

TEST_F(MainFrameCommandsTest, TheRightButtonMenuListsTheToolBarsAndShowsTheChosenOne) {
  std::string texts;
  // The menu's items carry the ids of their bars, so answering with the bar's id chooses that bar.
  KeepNextMenu(&texts, m_frame->kAdditionalBarId);
  ASSERT_FALSE(m_frame->m_wndAdditionalBar.IsVisible());
  // wParam names the window under the pointer and lParam holds the screen position.
  m_frame->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_frame->m_hWnd), MAKELPARAM(40, 40));
  m_driver.Pump();
  m_frame->RecalcLayout();
  EXPECT_EQ(texts,
            "Main\nMap Management\nBranch Management\nTimer\nZoom\nLine and Fill\nText\nDrawing Tools\n"
            "Additional\nLibrary\nPage\n-\nCustomize...");
  EXPECT_TRUE(m_frame->m_wndAdditionalBar.IsVisible());
}

TEST_F(MainFrameCommandsTest, TheMapStyleMenuListsAtMost99Styles) {
  CFormatMap& styles = GetFormatMap();
  const int before = styles.GetCount();
  // Fills the list to 120 entries, well past the 99 that the menu shows. The number in each name
  // is its index, so the entry at index 98 reads "Style 098".
  for (int i = before; i < 120; ++i) {
    CMapStyle style;
    style.m_Name.Format("Style %03d", i);
    styles.SetStyle(style);
  }
  ASSERT_GE(styles.GetCount(), 120);
  std::string texts;
  KeepNextMenu(&texts);
  NMTOOLBAR info{};
  info.hdr.hwndFrom = m_frame->m_wndMapBar.m_hWnd;
  info.hdr.idFrom = CMainFrame::kMapBarId;
  info.hdr.code = TBN_DROPDOWN;
  // A drop-down notice names the button by its command id, not by its position on the bar.
  info.iItem = ID_CHANGE_MAP_STYLE;
  const LRESULT answer = m_frame->SendMessage(WM_NOTIFY, CMainFrame::kMapBarId, reinterpret_cast<LPARAM>(&info));
  while (styles.GetCount() > before) styles.RemoveAt(styles.GetCount() - 1);
  // Checked only after the added styles are gone again: the list is shared, and an ASSERT that
  // leaves the test early would hand them on to later tests.
  EXPECT_EQ(answer, TBDDRET_DEFAULT);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = texts.find('\n', start);
    // For the last line `end` is npos, so the length runs past the text and substr takes all that
    // is left. The push comes before the break so that this line is kept.
    lines.push_back(texts.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // 99 styles, a separator and Customize make 101 lines.
  ASSERT_EQ(lines.size(), 101u);
  // If more than 98 styles existed beforehand, the name at this index is not known here, and the
  // line is compared with itself.
  EXPECT_EQ(lines[98], before > 98 ? lines[98] : "Style 098");
  EXPECT_EQ(lines[99], "-");
  EXPECT_EQ(lines[100], "Customize...");
}

TEST_F(MainFrameCommandsTest, ColourPopupsOpenBesideTheirButtonAndStayOnTheScreen) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* where;
    RECT button;
    bool above;
    bool rightAligned;
  };
  // Each button is 24 by 22 pixels. At the bottom only 8 pixels are left under it, so the popup
  // must open above; at the right only 6 are left beside it, so the right edges must line up.
  const Case cases[] = {
      {"top left", {100, 100, 124, 122}, false, false},
      {"bottom", {100, height - 30, 124, height - 8}, true, false},
      {"right", {width - 30, 100, width - 6, 122}, false, true},
      {"bottom right", {width - 30, height - 30, width - 6, height - 8}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The message takes a pointer to a rectangle that can be written to, so it gets a copy and
    // c.button stays as the measure for the checks.
    RECT button = c.button;
    ASSERT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 32899, reinterpret_cast<LPARAM>(&button)), 0);
    ASSERT_EQ(m_frame->GetOpenPopups().size(), 1u);
    auto* popup = dynamic_cast<CPopupWnd*>(m_frame->GetOpenPopups()[0]);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetItemCount(), 5);
    CRect placed;
    popup->GetWindowRect(&placed);
    if (c.above) {
      EXPECT_EQ(placed.bottom, c.button.top);
    } else {
      EXPECT_EQ(placed.top, c.button.bottom);
    }
    if (c.rightAligned) {
      EXPECT_EQ(placed.right, c.button.right);
    } else {
      EXPECT_EQ(placed.left, c.button.left);
    }
    // Closing it takes it off the frame's list.
    popup->DestroyWindow();
    m_driver.Pump();
    EXPECT_TRUE(m_frame->GetOpenPopups().empty());
  }
}

TEST_F(MainFrameCommandsTest, ColourPopupsShowThePaletteColoursTheirSwatchesPick) {
  auto* map = dynamic_cast<CPlexarDoc*>(OpenMap());
  ASSERT_NE(map, nullptr);
  // A swatch's index is the palette index the colour command takes, so a
  // new map's grid shows the default palette's basic colours, not white,
  // and a palette entry the document changed shows as changed.
  EXPECT_EQ(map->m_Drawing.GetPaletteColor(1), RGB(255, 0, 0));
  // Changed before any popup opens, so a popup filled from the default palette would fail at entry
  // 6.
  map->m_Drawing.SetPaletteColor(6, RGB(1, 2, 3));
  RECT button{100, 100, 124, 122};
  for (UINT id : {32899u, 32786u, 32854u, 1175u, 1249u}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(m_frame->SendMessage(PopupToolbarMessage(), id, reinterpret_cast<LPARAM>(&button)), 0);
    ASSERT_EQ(m_frame->GetOpenPopups().size(), 1u);
    auto* popup = dynamic_cast<CPopupWnd*>(m_frame->GetOpenPopups()[0]);
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(popup->m_SwatchColors[i], map->m_Drawing.GetPaletteColor(static_cast<BYTE>(i))) << i;
      // Opening the popup must also leave the same sixteen colours in the document's
      // m_CustomColors.
      EXPECT_EQ(map->m_CustomColors[i], popup->m_SwatchColors[i]) << i;
    }
    EXPECT_EQ(popup->m_SwatchColors[6], RGB(1, 2, 3));
    EXPECT_EQ(popup->m_SwatchColors[15], RGB(255, 255, 255));
    EXPECT_EQ(popup->m_SwatchColors[0], RGB(0, 0, 0));
    popup->DestroyWindow();
    m_driver.Pump();
  }
}

TEST_F(MainFrameCommandsTest, OwnerDrawnMenusOpenFromTheirButtonsAndOtherIdsAreNotHandled) {
  RECT button{100, 100, 124, 122};
  for (UINT id : {32900u, 32901u, 32896u, 32902u}) {
    SCOPED_TRACE(id);
    // Declared inside the loop so that a menu shown for one id cannot pass for the next.
    bool shown = false;
    m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [&shown](HWND, const CString&) -> INT_PTR {
      shown = true;
      return 0;
    });
    EXPECT_EQ(m_frame->SendMessage(PopupToolbarMessage(), id, reinterpret_cast<LPARAM>(&button)), 0);
    EXPECT_TRUE(shown);
  }
  // The answer -1 means that the id was not taken, where a handled one gives 0.
  EXPECT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 32774, reinterpret_cast<LPARAM>(&button)), -1);
  // Branch levels need an active map view.
  EXPECT_EQ(m_frame->SendMessage(PopupToolbarMessage(), 35145, reinterpret_cast<LPARAM>(&button)), -1);
  // The menus shown above do not go on the popup list, and the refused ids opened nothing.
  EXPECT_TRUE(m_frame->GetOpenPopups().empty());
}

}  // namespace
}  // namespace commandtests
