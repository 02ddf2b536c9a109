// Wizard-mode sheets: Back, Next and Finish as the pages set them, jumps
// by template id, pages that refuse to be left, and modal runs.
#include "PropertySheetFixture.h"

namespace {

// Walks a three-page wizard by button clicks and checks which page is active, which buttons are
// shown or enabled, and what the pages recorded. SetUp sets the pages' button flags and adds them
// in the order Name, Count, Summary, so they sit at indexes 0, 1 and 2. A test either creates the
// sheet with Create and clicks its buttons, or runs it with DoModal and queued answers. Between
// clicks it steers the sheet by changing the fields that hold the pages' answers.
class PropertySheetWizard : public PropertySheetFixture {
 protected:
  void SetUp() override {
    PropertySheetFixture::SetUp();
    m_name.wizardButtons = PSWIZB_NEXT;
    m_count.wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    m_summary.wizardButtons = PSWIZB_BACK | PSWIZB_FINISH;
    m_sheet.SetWizardMode();
    m_sheet.AddPage(&m_name);
    m_sheet.AddPage(&m_count);
    m_sheet.AddPage(&m_summary);
  }

  CNamePage m_name;
  CCountPage m_count;
  CSummaryPage m_summary;
  // Declared after the pages, so it is destroyed before them and the page pointers it was given
  // stay valid for its whole life.
  CPropertySheet m_sheet{"New map"};
};

}  // namespace

TEST_F(PropertySheetWizard, ButtonsFollowThePagesAndNextCanStayOrJump) {
  ASSERT_TRUE(m_sheet.Create());
  EXPECT_EQ(::GetDlgItem(m_sheet.m_hWnd, AFX_IDC_TAB_CONTROL), nullptr);
  EXPECT_EQ(::GetDlgItem(m_sheet.m_hWnd, IDOK), nullptr);
  EXPECT_FALSE(Enabled(m_sheet, ID_WIZBACK));
  EXPECT_TRUE(Enabled(m_sheet, ID_WIZNEXT));
  EXPECT_TRUE(Visible(m_sheet, ID_WIZNEXT));
  EXPECT_FALSE(Visible(m_sheet, ID_WIZFINISH));

  // A page answers Next with -1 to stay, 0 to go to the following page, or a template id to jump.
  m_name.nextAnswer = -1;
  ClickButton(m_sheet, ID_WIZNEXT);
  EXPECT_EQ(m_sheet.GetActiveIndex(), 0);

  m_name.nextAnswer = 0;
  ClickButton(m_sheet, ID_WIZNEXT);
  EXPECT_EQ(m_sheet.GetActivePage(), &m_count);
  EXPECT_TRUE(Enabled(m_sheet, ID_WIZBACK));
  EXPECT_FALSE(::IsWindowVisible(m_name.m_hWnd));

  ClickButton(m_sheet, ID_WIZBACK);
  EXPECT_EQ(m_sheet.GetActiveIndex(), 0);
  EXPECT_FALSE(Enabled(m_sheet, ID_WIZBACK));

  // Jumps from index 0 straight to index 2. Count was shown earlier, so the check that it is
  // hidden also proves that the jump did not leave it on screen.
  m_name.nextAnswer = kSummaryPage;
  ClickButton(m_sheet, ID_WIZNEXT);
  EXPECT_EQ(m_sheet.GetActivePage(), &m_summary);
  EXPECT_FALSE(::IsWindowVisible(m_count.m_hWnd));
  EXPECT_FALSE(Visible(m_sheet, ID_WIZNEXT));
  EXPECT_TRUE(Visible(m_sheet, ID_WIZFINISH));
  EXPECT_TRUE(Enabled(m_sheet, ID_WIZFINISH));
  EXPECT_EQ(LOWORD(m_sheet.GetDefID()), ID_WIZFINISH);

  m_sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
  EXPECT_TRUE(Visible(m_sheet, ID_WIZFINISH));
  EXPECT_FALSE(Enabled(m_sheet, ID_WIZFINISH));
  m_sheet.PressButton(PSBTN_FINISH);  // disabled: nothing happens
  EXPECT_TRUE(::IsWindowVisible(m_sheet.m_hWnd));

  m_sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  ClickButton(m_sheet, ID_WIZFINISH);
  EXPECT_EQ(m_summary.finished, 1);
  EXPECT_FALSE(::IsWindowVisible(m_sheet.m_hWnd));
}

TEST_F(PropertySheetWizard, InvalidPageStopsNextAndFinish) {
  ASSERT_TRUE(m_sheet.Create());
  ClickButton(m_sheet, ID_WIZNEXT);
  ::SetDlgItemText(m_count.m_hWnd, kCountEdit, "42");
  // The answer is queued before the click because the message box opens while the click is being
  // handled.
  AnswerMessageBox();
  ClickButton(m_sheet, ID_WIZNEXT);
  EXPECT_EQ(m_messageBoxes, 1);
  EXPECT_EQ(m_sheet.GetActivePage(), &m_count);

  // A finish text turns the current page into the last step: Finish takes the place of both Back
  // and Next, although Summary is still to come.
  m_sheet.SetFinishText("Done");
  EXPECT_EQ(m_driver.WindowText(::GetDlgItem(m_sheet.m_hWnd, ID_WIZFINISH)), CString("Done"));
  EXPECT_FALSE(Visible(m_sheet, ID_WIZNEXT));
  EXPECT_FALSE(Visible(m_sheet, ID_WIZBACK));
  AnswerMessageBox();
  ClickButton(m_sheet, ID_WIZFINISH);
  EXPECT_EQ(m_messageBoxes, 2);
  // Validation comes before the finish handler, so a refused value leaves the count at 0 and the
  // sheet open.
  EXPECT_EQ(m_count.finished, 0);
  EXPECT_TRUE(::IsWindowVisible(m_sheet.m_hWnd));

  ::SetDlgItemText(m_count.m_hWnd, kCountEdit, "4");
  m_driver.PressKey(m_sheet.m_hWnd, VK_RETURN);  // Enter presses the default button, Finish
  EXPECT_EQ(m_count.finished, 1);
  EXPECT_EQ(m_count.m_count, 4);
  EXPECT_FALSE(::IsWindowVisible(m_sheet.m_hWnd));
}

TEST_F(PropertySheetWizard, PageRefusingActivationIsPassedOverBothWays) {
  // Next from index 0 skips 1 and lands on 2, and Back from 2 skips 1 and lands on 0.
  m_count.acceptsActivation = FALSE;
  ASSERT_TRUE(m_sheet.Create());
  ClickButton(m_sheet, ID_WIZNEXT);
  EXPECT_EQ(m_sheet.GetActivePage(), &m_summary);
  EXPECT_FALSE(::IsWindowVisible(m_count.m_hWnd));
  ClickButton(m_sheet, ID_WIZBACK);
  EXPECT_EQ(m_sheet.GetActivePage(), &m_name);
  EXPECT_TRUE(::IsWindowVisible(m_name.m_hWnd));

  // With nowhere left to go the wizard stays where it was.
  m_summary.acceptsActivation = FALSE;
  ClickButton(m_sheet, ID_WIZNEXT);
  EXPECT_EQ(m_sheet.GetActivePage(), &m_name);
  EXPECT_TRUE(::IsWindowVisible(m_name.m_hWnd));
}

TEST_F(PropertySheetWizard, ModalRunEndsWithFinishAndIgnoresDisabledButtons) {
  // Queues one button answer for the modal loop. The page index is checked when the answer is
  // used, not when it is queued.
  auto step = [this](int expectedPage, int button) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [this, expectedPage, button](HWND, const CString&) {
      EXPECT_EQ(m_sheet.GetActiveIndex(), expectedPage);
      return static_cast<INT_PTR>(button);
    });
  };
  step(0, ID_WIZBACK);  // Back is disabled on the first page
  // Page 0 is expected a second time because the disabled Back before it moved nothing.
  step(0, ID_WIZNEXT);
  step(1, ID_WIZNEXT);
  step(2, ID_WIZFINISH);
  EXPECT_EQ(m_sheet.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(m_summary.finished, 1);
  EXPECT_EQ(m_name.finished + m_count.finished, 0);

  // The same sheet runs again and has to start at page 0, although the first run ended on page 2.
  step(0, IDCANCEL);
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(m_name.reset, 1);
}
