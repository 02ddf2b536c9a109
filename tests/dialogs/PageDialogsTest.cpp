// The four page dialogs run modally with a scripted user: the lists they
// open with, Move Up and Move Down on the names and the order array, the
// page chosen and the name typed, and the help each asks the main window
// for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/CDeletePageDialog.h"
#include "dialogs/CGoToPageDialog.h"
#include "dialogs/CPagePropDialog.h"
#include "dialogs/CReorderPagesDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/HelpWindow.h"

namespace {

// BM_CLICK is sent, not posted, so the dialog's handler has finished when this returns and the
// tests can check its effects on the next line.
void PageDialogClick(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool PageDialogEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// Gives LB_ERR, which is -1, when nothing is selected.
int ListSelection(HWND dialog, int id) { return static_cast<int>(::SendMessage(::GetDlgItem(dialog, id), LB_GETCURSEL, 0, 0)); }

std::vector<std::string> ListTexts(HWND dialog, int id) {
  HWND list = ::GetDlgItem(dialog, id);
  std::vector<std::string> texts;
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXT takes no length, so entries must stay below 256 characters.
    char text[256] = {};
    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

// Selects entry index as the user's click would, with the list's notice.
void SelectEntry(HWND dialog, int id, int index) {
  // LB_SETCURSEL does not notify the parent, so without the LBN_SELCHANGE sent here the Move
  // buttons would keep the state of the earlier selection. An index of -1 clears the selection.
  HWND list = ::GetDlgItem(dialog, id);
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Copied into a standard vector so that the arrays can be compared, and printed on failure, in one
// expectation.
std::vector<std::string> Texts(const CStringArray& names) {
  std::vector<std::string> texts;
  for (int i = 0; i < names.GetSize(); ++i) texts.emplace_back(names.GetAt(i));
  return texts;
}

std::vector<int> Ints(const CArray<int, int>& order) {
  std::vector<int> values;
  for (int i = 0; i < order.GetSize(); ++i) values.push_back(order.GetAt(i));
  return values;
}

class PageDialogs : public ::testing::Test {
 protected:
  PageDialogs() {
    AfxSetResourceTables(&TessivoResourceTables());
    // Stands in as the application's main window, where the dialogs send their help requests and
    // where the help test counts them.
    m_main = CHelpWindow::Create();
    // An ASSERT cannot be used in a constructor, because it returns from the function.
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  ~PageDialogs() override {
    // Cleared first, so the application does not point at a window that is being destroyed.
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  template <class Dialog>
  INT_PTR Run(Dialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    // The user function is captured by reference, which is enough because DoModal returns before
    // Run does.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  // A reorder dialog over names A, B, C, ... with the order 0, 1, 2, ...
  void Prepare(CReorderPagesDialog& dialog, int count, int selected) {
    // The arrays belong to the fixture and serve several dialogs in one test, so entries of the
    // previous case must go first.
    m_names.RemoveAll();
    m_order.RemoveAll();
    for (int i = 0; i < count; ++i) {
      // Entry i gets the letter i places after A, so three pages are A, B and C and the names show
      // where a page came from.
      m_names.Add(CString(std::string(1, static_cast<char>('A' + i)).c_str()));
      m_order.Add(i);
    }
    dialog.m_PageCount = count;
    // The dialog gets pointers to the fixture's arrays, so each move can be seen in m_names and
    // m_order even while the dialog is open.
    dialog.m_pPageNames = &m_names;
    dialog.m_pPageOrder = &m_order;
    dialog.m_SelectedPage = selected;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  CStringArray m_names;
  CArray<int, int> m_order;
};

using CReorderPagesDialogTest = PageDialogs;
using CGoToPageDialogTest = PageDialogs;
using CDeletePageDialogTest = PageDialogs;
using CPagePropDialogTest = PageDialogs;

TEST_F(CReorderPagesDialogTest, TheMoveButtonsFollowTheSelection) {
  struct Case {
    int count, selected;
    bool up, down;
  };
  // A single page can move neither way; of three pages the first can only go down, the last only
  // up and the middle one both ways.
  const Case cases[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " pages, entry " << c.selected);
    CReorderPagesDialog dialog;
    Prepare(dialog, c.count, c.selected);
    Run(dialog, [&](HWND hwnd) {
      EXPECT_EQ(ListSelection(hwnd, IDC_REORDER_PAGE_LIST), c.selected);
      EXPECT_EQ(PageDialogEnabled(hwnd, IDC_REORDER_MOVE_UP), c.up);
      EXPECT_EQ(PageDialogEnabled(hwnd, IDC_REORDER_MOVE_DOWN), c.down);
      return IDCANCEL;
    });
  }
}

TEST_F(CReorderPagesDialogTest, MovesRearrangeTheListTheNamesAndTheOrderInPlace) {
  CReorderPagesDialog dialog;
  // Opens on C, entry 2 of A, B, C, D, one move away from the bottom.
  Prepare(dialog, 4, 2);
  // Starts ticked, so the click on the box later must bring it back as 0.
  dialog.m_UpdateNames = 1;
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    // The last-but-one entry moved down disables Down.
    PageDialogClick(hwnd, IDC_REORDER_MOVE_DOWN);
    EXPECT_EQ(ListTexts(hwnd, IDC_REORDER_PAGE_LIST), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(ListSelection(hwnd, IDC_REORDER_PAGE_LIST), 3);
    EXPECT_FALSE(PageDialogEnabled(hwnd, IDC_REORDER_MOVE_DOWN));
    EXPECT_TRUE(PageDialogEnabled(hwnd, IDC_REORDER_MOVE_UP));
    // Each element holds the original index of the page now at that place: D, once page 3, now
    // stands third, so the order reads 0, 1, 3, 2.
    EXPECT_EQ(Ints(m_order), (std::vector<int>{0, 1, 3, 2}));
    // The focus goes back to the list after a click on the button, so the arrow keys continue from
    // the moved entry.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd, IDC_REORDER_PAGE_LIST));
    // Up then Down on the same entry restores both arrays.
    SelectEntry(hwnd, IDC_REORDER_PAGE_LIST, 2);
    PageDialogClick(hwnd, IDC_REORDER_MOVE_UP);
    // Works without a new selection because the selection travels with the entry: D goes from 2 to
    // 1 and this click takes it from 1 back to 2.
    PageDialogClick(hwnd, IDC_REORDER_MOVE_DOWN);
    EXPECT_EQ(Texts(m_names), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(Ints(m_order), (std::vector<int>{0, 1, 3, 2}));
    // The second entry moved up disables Up.
    SelectEntry(hwnd, IDC_REORDER_PAGE_LIST, 1);
    // Exchanges A and B on top of the first move, which gives B, A, D, C and the order 1, 0, 3, 2
    // checked after OK.
    PageDialogClick(hwnd, IDC_REORDER_MOVE_UP);
    EXPECT_EQ(ListSelection(hwnd, IDC_REORDER_PAGE_LIST), 0);
    EXPECT_FALSE(PageDialogEnabled(hwnd, IDC_REORDER_MOVE_UP));
    EXPECT_TRUE(PageDialogEnabled(hwnd, IDC_REORDER_MOVE_DOWN));
    PageDialogClick(hwnd, IDC_REORDER_UPDATE_NAMES);
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Texts(m_names), (std::vector<std::string>{"B", "A", "D", "C"}));
  EXPECT_EQ(Ints(m_order), (std::vector<int>{1, 0, 3, 2}));
  EXPECT_EQ(dialog.m_UpdateNames, 0);
}

// A move forced past either end, or without a selection, would exchange
// outside the arrays.
TEST_F(CReorderPagesDialogTest, AForcedMoveAtTheEndsOrWithoutSelectionChangesNothing) {
  CReorderPagesDialog dialog;
  Prepare(dialog, 3, 0);
  Run(dialog, [&](HWND hwnd) {
    // The handlers are called directly because the buttons are disabled at the ends; the bounds
    // checks in the handlers themselves are what counts here.
    dialog.OnMoveUp();
    SelectEntry(hwnd, IDC_REORDER_PAGE_LIST, 2);
    dialog.OnMoveDown();
    // With no selection the index is -1, so both directions must return before they exchange
    // anything.
    SelectEntry(hwnd, IDC_REORDER_PAGE_LIST, -1);
    dialog.OnMoveUp();
    dialog.OnMoveDown();
    EXPECT_EQ(ListTexts(hwnd, IDC_REORDER_PAGE_LIST), (std::vector<std::string>{"A", "B", "C"}));
    return IDOK;
  });
  // The list box and the two arrays are separate copies of the order, so the arrays are checked as
  // well as the list.
  EXPECT_EQ(Texts(m_names), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Ints(m_order), (std::vector<int>{0, 1, 2}));
}

TEST_F(CGoToPageDialogTest, AnswersTheChosenEntryByOkOrDoubleClickAndMinusOneWithoutSelection) {
  m_names.Add("Page-1");
  m_names.Add("Ideas");
  m_names.Add("Page-3");
  enum class How { Ok, DoubleClick, OkWithoutSelection };
  struct Case {
    How how;
    int expected;
  };
  for (const Case& c : {Case{How::Ok, 2}, Case{How::DoubleClick, 1}, Case{How::OkWithoutSelection, -1}}) {
    SCOPED_TRACE(c.expected);
    CGoToPageDialog dialog;
    dialog.m_PageCount = 3;
    // The current page is set to 2, yet the list is expected to open on entry 0.
    dialog.m_CurrentPage = 2;
    dialog.m_pPageNames = &m_names;
    const INT_PTR result = Run(dialog, [&](HWND hwnd) {
      EXPECT_EQ(ListTexts(hwnd, IDC_GOTO_PAGE_LIST), (std::vector<std::string>{"Page-1", "Ideas", "Page-3"}));
      EXPECT_EQ(ListSelection(hwnd, IDC_GOTO_PAGE_LIST), 0) << "the list opens on its first entry";
      HWND list = ::GetDlgItem(hwnd, IDC_GOTO_PAGE_LIST);
      switch (c.how) {
        case How::Ok:
          SelectEntry(hwnd, IDC_GOTO_PAGE_LIST, 2);
          return IDOK;
        case How::DoubleClick: {
          // Aims at entry 1 by its own rectangle, five pixels in from the left and halfway down,
          // so the test does not depend on the height of a line.
          RECT item{};
          ::SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
          m_driver.DoubleClick(list, POINT{item.left + 5, (item.top + item.bottom) / 2});
          // The double click has ended the dialog with OK already.
          return IDCANCEL;
        }
        case How::OkWithoutSelection:
          SelectEntry(hwnd, IDC_GOTO_PAGE_LIST, -1);
          // OK still closes the dialog with IDOK, so a caller has to check m_SelectedPage for -1
          // before it uses it as an index.
          return IDOK;
      }
      // The three cases return before this line; it gives the lambda a value on the remaining
      // path.
      return IDCANCEL;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_SelectedPage, c.expected);
  }
}

TEST_F(CDeletePageDialogTest, OpensOnTheGivenPageAndAnswersTheChoiceAndTheNamesBox) {
  m_names.Add("Page-1");
  m_names.Add("Page-2");
  m_names.Add("Page-3");
  CDeletePageDialog dialog;
  dialog.m_PageCount = 3;
  dialog.m_pPageNames = &m_names;
  // This field works both ways: it preselects an entry on opening and holds the chosen one after
  // OK, here 1 and then 2.
  dialog.m_SelectedPage = 1;
  dialog.m_UpdateNames = 1;
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    EXPECT_EQ(ListSelection(hwnd, IDC_DELETE_PAGE_LIST), 1);
    EXPECT_EQ(::SendMessage(::GetDlgItem(hwnd, IDC_DELETE_PAGE_UPDATE_NAMES), BM_GETCHECK, 0, 0), BST_CHECKED);
    SelectEntry(hwnd, IDC_DELETE_PAGE_LIST, 2);
    // The box opened ticked, so one click clears it and OK writes 0 back.
    PageDialogClick(hwnd, IDC_DELETE_PAGE_UPDATE_NAMES);
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_SelectedPage, 2);
  EXPECT_EQ(dialog.m_UpdateNames, 0);
}

TEST_F(CPagePropDialogTest, ShowsTheNameSelectedAndReturnsWhatIsTypedEvenEmpty) {
  // The empty name is accepted as typed: OK neither refuses it nor brings back "Page-2".
  for (const char* typed : {"Plans", ""}) {
    SCOPED_TRACE(typed);
    CPagePropDialog dialog;
    dialog.m_PageName = "Page-2";
    const INT_PTR result = Run(dialog, [&](HWND hwnd) {
      HWND edit = ::GetDlgItem(hwnd, IDC_PAGE_NAME);
      EXPECT_EQ(std::string(m_driver.WindowText(edit)), "Page-2");
      EXPECT_EQ(::GetFocus(), edit);
      DWORD start = 0;
      DWORD end = 0;
      ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, 0u);
      // "Page-2" has six characters, so a selection from 0 to 6 covers the whole name. For the
      // empty case there is nothing to type, and Delete removes the selected text instead.
      EXPECT_EQ(end, 6u);
      // Typing replaces the selected name.
      if (*typed != '\0')
        m_driver.TypeText(edit, typed);
      else
        m_driver.PressKey(edit, VK_DELETE);
      return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::string(dialog.m_PageName), typed);
  }
}

TEST_F(PageDialogs, HelpAndF1AskTheMainWindowForEachDialogsContext) {
  CDeletePageDialog deletePage;
  CReorderPagesDialog reorder;
  CPagePropDialog properties;
  CGoToPageDialog goTo;
  struct Case {
    // Held through the common base, so one loop can run the four dialog types; DoModal is virtual.
    CDialog* dialog;
    DWORD context;
  };
  for (const Case& c : {Case{&deletePage, 6}, Case{&reorder, 31}, Case{&properties, 28}, Case{&goTo, 15}}) {
    SCOPED_TRACE(c.context);
    // Reset for each dialog, since they share one main window and the count below is per dialog.
    m_main->requests = 0;
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) {
      PageDialogClick(hwnd, 57670);
      EXPECT_EQ(m_main->info.dwContextId, c.context);
      m_driver.PressKey(hwnd, VK_F1);
      // Shift is held down around the second F1, which must add no request: the button click and
      // the plain F1 make the two that are expected.
      m_driver.KeyDown(hwnd, VK_SHIFT);
      m_driver.PressKey(hwnd, VK_F1);
      m_driver.KeyUp(hwnd, VK_SHIFT);
      EXPECT_EQ(m_main->requests, 2) << "Help and F1, not Shift+F1";
      return IDCANCEL;
    });
    EXPECT_EQ(c.dialog->DoModal(), IDCANCEL);
  }
}

}  // namespace
