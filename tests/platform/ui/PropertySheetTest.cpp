// Tabbed property sheets: OK and Cancel, page validation, Apply Now,
// pages added and removed, layout and the keyboard.
#include "PropertySheetFixture.h"

using PropertySheet = PropertySheetFixture;

// Works tabbed sheets in two ways: modally, where a queued answer acts inside DoModal and returns
// the button, and through Create, where the test clicks and types step by step. A page gets its
// window when it is first shown, which decides whether it takes part in OK, Cancel and sibling
// queries. Leaving a page or pressing OK sends its edit through DoDataExchange, and a bad value
// stops the action with a message box whose answer must already be queued. The counters in the
// pages show which of them the sheet called.
TEST_F(PropertySheet, OkAppliesEveryPageThatWasShownAndNoOther) {
  for (const bool visitCountPage : {false, true}) {
    SCOPED_TRACE(visitCountPage);
    CNamePage name;
    CCountPage count;
    CPropertySheet sheet("Options");
    sheet.AddPage(&name);
    sheet.AddPage(&count);
    // The answer captures by reference, which works because it runs inside DoModal while the pages
    // and the sheet are still alive.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString& caption) {
      EXPECT_EQ(caption, CString("Options"));
      EXPECT_EQ(window, sheet.m_hWnd);
      ::SetDlgItemText(name.m_hWnd, kNameEdit, "Bob");
      if (visitCountPage) {
        ClickTab(sheet, 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        ::SetDlgItemText(count.m_hWnd, kCountEdit, "7");
      }
      return static_cast<INT_PTR>(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(name.m_name, CString("Bob"));
    EXPECT_EQ(name.applied, 1);
    // An unvisited page must neither be applied nor lose its initial value of 3.
    EXPECT_EQ(count.applied, visitCountPage ? 1 : 0);
    EXPECT_EQ(count.m_count, visitCountPage ? 7 : 3);
    EXPECT_FALSE(::IsWindow(sheet.m_hWnd));
  }
}

TEST_F(PropertySheet, CancelAppliesNothingAndResetsTheShownPages) {
  CNamePage name;
  CCountPage count;
  CSummaryPage summary;
  // The last argument makes the second page the first one shown, which leaves the summary page
  // without a window throughout.
  CPropertySheet sheet("Options", nullptr, 1);
  sheet.AddPage(&name);
  sheet.AddPage(&count);
  sheet.AddPage(&summary);
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) {
    EXPECT_EQ(sheet.GetActivePage(), &count);
    EXPECT_EQ(TabSelection(sheet), 1);
    ::SetDlgItemText(count.m_hWnd, kCountEdit, "9");
    // Leaving the count page validates its 9, but that is not applying it, so the applied counters
    // must still add up to 0.
    ClickTab(sheet, 0);
    ::SetDlgItemText(name.m_hWnd, kNameEdit, "Bob");
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(name.applied + count.applied + summary.applied, 0);
  EXPECT_EQ(name.m_name, CString("Ann"));  // typed but never accepted
  EXPECT_EQ(name.reset, 1);
  // The page is no longer active when Cancel comes, yet having been shown is enough for a reset.
  EXPECT_EQ(count.reset, 1);
  EXPECT_EQ(summary.reset, 0);  // never shown
}

TEST_F(PropertySheet, InvalidPageKeepsTheFocusUntilCorrected) {
  CNamePage name;
  CCountPage count;
  CPropertySheet sheet("Options");
  sheet.AddPage(&name);
  sheet.AddPage(&count);
  ASSERT_TRUE(sheet.Create());
  // The count page must be shown first, since its edit does not exist before that.
  ClickTab(sheet, 1);
  ::SetDlgItemText(count.m_hWnd, kCountEdit, "99");

  // The box opens during the click itself, so the answer has to be queued first.
  AnswerMessageBox();
  ClickTab(sheet, 0);
  EXPECT_EQ(m_messageBoxes, 1);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  // The click landed on the first tab, so the control's selection has to be put back to match the
  // page still showing.
  EXPECT_EQ(TabSelection(sheet), 1);
  EXPECT_TRUE(::IsWindowVisible(count.m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(name.m_hWnd));

  AnswerMessageBox();
  // Switching by code and pressing OK meet the same validation as the tab click, one box each,
  // which makes three.
  EXPECT_FALSE(sheet.SetActivePage(0));
  AnswerMessageBox();
  ClickButton(sheet, IDOK);
  EXPECT_EQ(m_messageBoxes, 3);
  EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));
  EXPECT_EQ(name.applied + count.applied, 0);

  ::SetDlgItemText(count.m_hWnd, kCountEdit, "5");
  ClickTab(sheet, 0);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  // Leaving the page with a valid number is enough to store it; OK comes later.
  EXPECT_EQ(count.m_count, 5);
  ClickButton(sheet, IDOK);
  // A sheet opened with Create is hidden by OK and not destroyed.
  EXPECT_FALSE(::IsWindowVisible(sheet.m_hWnd));
  EXPECT_EQ(name.applied, 1);
  // Both pages have been shown, so OK applies both, including the one that is not active.
  EXPECT_EQ(count.applied, 1);
  EXPECT_EQ(m_messageBoxes, 3);
}

TEST_F(PropertySheet, ApplyNowIsEnabledByChangedPagesAndClearedByApplying) {
  CNamePage name;
  CCountPage count;
  CPropertySheet sheet("Options");
  sheet.AddPage(&name);
  sheet.AddPage(&count);
  ASSERT_TRUE(sheet.Create());
  EXPECT_FALSE(Enabled(sheet, ID_APPLY_NOW));

  name.SetModified();
  EXPECT_TRUE(Enabled(sheet, ID_APPLY_NOW));
  // The name page was the sole changed page, so withdrawing its mark disables the button again.
  name.SetModified(FALSE);
  EXPECT_FALSE(Enabled(sheet, ID_APPLY_NOW));

  ::SetDlgItemText(name.m_hWnd, kNameEdit, "Cy");
  name.SetModified();
  ClickButton(sheet, ID_APPLY_NOW);
  EXPECT_EQ(name.applied, 1);
  EXPECT_EQ(name.m_name, CString("Cy"));
  EXPECT_FALSE(Enabled(sheet, ID_APPLY_NOW));
  EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));  // Apply Now does not close

  // An invalid active page stops Apply Now before any page is applied.
  ClickTab(sheet, 1);
  count.SetModified();
  ::SetDlgItemText(count.m_hWnd, kCountEdit, "0");
  AnswerMessageBox();
  ClickButton(sheet, ID_APPLY_NOW);
  EXPECT_EQ(m_messageBoxes, 1);
  // Still 1 from the first Apply Now: the refused count page stopped the round before the name
  // page was asked again.
  EXPECT_EQ(name.applied, 1);
  EXPECT_TRUE(Enabled(sheet, ID_APPLY_NOW));

  // Tells the user that the changes can no longer be cancelled: OK turns into Close and Cancel is
  // disabled.
  count.CancelToClose();
  EXPECT_EQ(m_driver.WindowText(::GetDlgItem(sheet.m_hWnd, IDOK)), CString("Close"));
  EXPECT_FALSE(Enabled(sheet, IDCANCEL));
}

TEST_F(PropertySheet, NoApplyNowLeavesOkAndCancelAtTheRightEdge) {
  for (const bool noApply : {false, true}) {
    SCOPED_TRACE(noApply);
    CNamePage name;
    CCountPage count;
    CPropertySheet sheet("Options");
    // The flag must be set before Create, which is when the buttons are made.
    if (noApply) sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&name);
    sheet.AddPage(&count);
    ASSERT_TRUE(sheet.Create());
    // Covers both passes in one check: the button is missing exactly when the flag was set.
    EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW) == nullptr, noApply);
    EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, IDHELP), nullptr);

    // The button rectangles arrive in screen coordinates and are converted corner by corner,
    // because ScreenToClient takes one point. The bottom right corner of OK is not needed and
    // stays unconverted.
    RECT client{};
    RECT ok{};
    RECT cancel{};
    ::GetClientRect(sheet.m_hWnd, &client);
    ::GetWindowRect(::GetDlgItem(sheet.m_hWnd, IDOK), &ok);
    ::GetWindowRect(::GetDlgItem(sheet.m_hWnd, IDCANCEL), &cancel);
    ::ScreenToClient(sheet.m_hWnd, reinterpret_cast<POINT*>(&ok.left));
    ::ScreenToClient(sheet.m_hWnd, reinterpret_cast<POINT*>(&cancel.left));
    ::ScreenToClient(sheet.m_hWnd, reinterpret_cast<POINT*>(&cancel.right));
    EXPECT_LT(ok.left, cancel.left);
    EXPECT_EQ(ok.top, cancel.top);
    // Seven horizontal dialog units, turned into pixels with the sheet's own font so the
    // comparison can be exact.
    RECT margin{0, 0, 7, 0};
    sheet.MapDialogRect(&margin);
    // Without Apply Now, Cancel is the last button before the margin.
    EXPECT_EQ(client.right - cancel.right == margin.right, noApply);
    sheet.DestroyWindow();
  }
}

TEST_F(PropertySheet, PagesShareTheSizeOfTheLargestBelowTheTabs) {
  CNamePage name;
  CCountPage count;
  CPropertySheet sheet("Options");
  sheet.AddPage(&name);
  sheet.AddPage(&count);
  ASSERT_TRUE(sheet.Create());
  // Shows the count page so that it has a window to measure.
  ClickTab(sheet, 1);
  RECT nameRect{};
  RECT countRect{};
  RECT tabRect{};
  ::GetWindowRect(name.m_hWnd, &nameRect);
  ::GetWindowRect(count.m_hWnd, &countRect);
  ::GetWindowRect(::GetDlgItem(sheet.m_hWnd, AFX_IDC_TAB_CONTROL), &tabRect);
  EXPECT_TRUE(::EqualRect(&nameRect, &countRect));
  // The name template is 180 by 80 units and the count template 220 by 120; both pages must end up
  // with the larger size.
  RECT expected{0, 0, 220, 120};
  sheet.MapDialogRect(&expected);
  EXPECT_EQ(countRect.right - countRect.left, expected.right);
  EXPECT_EQ(countRect.bottom - countRect.top, expected.bottom);
  EXPECT_GT(countRect.top, tabRect.top);  // below the tabs, inside the tab control
  EXPECT_LE(countRect.bottom, tabRect.bottom);
  EXPECT_EQ(m_driver.WindowText(sheet.m_hWnd), CString("Options"));
  // The flag puts the given text behind the standard Properties for wording instead of using it
  // alone.
  sheet.SetTitle("Chart", PSH_PROPTITLE);
  EXPECT_EQ(m_driver.WindowText(sheet.m_hWnd), CString("Properties for Chart"));
}

TEST_F(PropertySheet, PagesComeAndGoWhileTheSheetIsOpen) {
  CNamePage name;
  CCountPage count;
  CSummaryPage summary;
  CPropertySheet sheet("Options");
  sheet.AddPage(&name);
  ASSERT_TRUE(sheet.Create());
  // The sheet window already exists, so a new page must also get its tab at once.
  sheet.AddPage(&count);
  sheet.AddPage(&summary);
  EXPECT_EQ(sheet.GetPageCount(), 3);
  EXPECT_EQ(::SendDlgItemMessage(sheet.m_hWnd, AFX_IDC_TAB_CONTROL, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(sheet.GetPageIndex(&summary), 2);
  EXPECT_EQ(sheet.GetPage(1), &count);
  EXPECT_EQ(sheet.GetPage(3), nullptr);

  EXPECT_TRUE(sheet.SetActivePage(&summary));
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  EXPECT_EQ(TabSelection(sheet), 2);

  sheet.RemovePage(&summary);  // the active one: the last remaining page takes over
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetActivePage(), &count);
  EXPECT_FALSE(::IsWindow(summary.m_hWnd));
  // The count page stays active while its index moves from 1 to 0, and the tab selection has to
  // follow.
  sheet.RemovePage(0);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_EQ(sheet.GetActivePage(), &count);
  EXPECT_EQ(TabSelection(sheet), 0);
}

TEST_F(PropertySheet, KeyboardSwitchesPagesAndPressesOkAndCancel) {
  CNamePage name;
  CCountPage count;
  CSummaryPage summary;
  CPropertySheet sheet("Options");
  sheet.AddPage(&name);
  sheet.AddPage(&count);
  sheet.AddPage(&summary);
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(name.m_hWnd, kNameEdit));

  // Ctrl, and Shift when going back, stay down around the Tab press and are released afterwards,
  // so they do not affect later keys.
  auto ctrlTab = [&](bool back) {
    m_driver.KeyDown(sheet.m_hWnd, VK_CONTROL);
    if (back) m_driver.KeyDown(sheet.m_hWnd, VK_SHIFT);
    m_driver.PressKey(sheet.m_hWnd, VK_TAB);
    if (back) m_driver.KeyUp(sheet.m_hWnd, VK_SHIFT);
    m_driver.KeyUp(sheet.m_hWnd, VK_CONTROL);
  };
  ctrlTab(false);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(count.m_hWnd, kCountEdit));
  ctrlTab(true);
  ctrlTab(true);  // wraps round to the last page
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  // Forward from the last page wraps as well. The whole walk is 0, 1, 0, 2, 0.
  ctrlTab(false);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);

  m_driver.TypeText(sheet.m_hWnd, "Dee");
  m_driver.PressKey(sheet.m_hWnd, VK_RETURN);
  EXPECT_FALSE(::IsWindowVisible(sheet.m_hWnd));
  EXPECT_EQ(name.m_name, CString("Dee"));  // the page showed its edit selected
  EXPECT_EQ(name.applied, 1);
  sheet.DestroyWindow();

  // Escape needs a sheet of its own, as Enter has already closed the first one.
  CPropertySheet other("Other");
  CCountPage otherCount;
  other.AddPage(&otherCount);
  ASSERT_TRUE(other.Create());
  m_driver.PressKey(other.m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(::IsWindowVisible(other.m_hWnd));
  EXPECT_EQ(otherCount.reset, 1);
  EXPECT_EQ(otherCount.applied, 0);
}

namespace {

// Answers its siblings' queries with the count it holds, once shown.
class CAnsweringPage : public CCountPage {
 public:
  int helpAsked = 0;

 protected:
  // Adds the held count to the first argument, so a query with 100 returns 103 and shows that both
  // the argument and the answer got through.
  LRESULT OnQuery(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + m_count; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Counts the help request and still passes it on, so the base class handles the notification
    // as usual.
    if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_HELP) ++helpAsked;
    return CCountPage::OnNotify(wParam, lParam, result);
  }
  DECLARE_MESSAGE_MAP()
};

// Without this entry the sibling query would not reach OnQuery, and the page would answer 0 like
// the others.
BEGIN_MESSAGE_MAP(CAnsweringPage, CCountPage)
  ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuery)
END_MESSAGE_MAP()

}  // namespace

TEST_F(PropertySheet, SiblingsAnswerQueriesAndHelpReachesTheActivePage) {
  CNamePage name;
  CAnsweringPage answering;
  CPropertySheet sheet("Options");
  sheet.m_psh.dwFlags |= PSH_HASHELP;
  sheet.AddPage(&name);
  sheet.AddPage(&answering);
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(name.QuerySiblings(100, 0), 0);  // the answering page has no window yet
  ClickTab(sheet, 1);
  // The page now has a window, so its count of 3 is added to the 100.
  EXPECT_EQ(name.QuerySiblings(100, 0), 103);

  char text[32] = {};
  TCITEM item{};
  // The mask limits the request to the text, and the control copies it into the buffer given here.
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendDlgItemMessage(sheet.m_hWnd, AFX_IDC_TAB_CONTROL, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Count");  // the tab shows the page template's caption

  // The count page's tab is selected, so its page is the one that must receive the help request.
  ClickButton(sheet, IDHELP);
  EXPECT_EQ(answering.helpAsked, 1);
}
