// The progress window as long operations open it through the installed
// progress windows: range, text and steps reach the bar, and nothing the
// user presses takes the window away under a running operation.
#include <gtest/gtest.h>

#include <memory>

#include "app/controls/CProgressDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"

namespace {

// Installs m_windows as the provider of progress windows, opens one through OpenProgressWindow as
// a long operation would, and finds it by its title. The returned stepper controls the window:
// range, text and steps go through it, and releasing it closes the window. SetUp keeps the
// previous provider and TearDown puts it back, so the setting does not outlast a test.
class ProgressDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    m_previous = SetProgressWindows(&m_windows);
  }
  void TearDown() override {
    SetProgressWindows(m_previous);
    m_owner.DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  static HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }

  UiTestDriver m_driver;
  CWnd m_owner;
  CProgressWindows m_windows;
  IProgressWindows* m_previous = nullptr;
};

TEST_F(ProgressDialog, RangeTextAndEachStepReachTheWindow) {
  std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(m_owner.GetSafeHwnd());
  ASSERT_NE(progress, nullptr);
  progress->SetRange(0, 5);
  progress->SetText("Open Document Plan");
  HWND bar = ::FindWindow(nullptr, "Process...");
  ASSERT_NE(bar, nullptr);
  CProgressCtrl* control = static_cast<CProgressCtrl*>(CWnd::FromHandle(Item(bar, IDC_PROGRESS_BAR)));
  ASSERT_NE(control, nullptr);
  for (int step = 1; step <= 3; ++step) {
    progress->StepIt();
    // The position is read straight after each step without a pump, so the bar moves even while a
    // busy operation serves no messages.
    EXPECT_EQ(control->GetPos(), step);
  }
  EXPECT_EQ(m_driver.WindowText(Item(bar, IDC_PROGRESS_TEXT)).Str(), "Open Document Plan");
  progress.reset();
  EXPECT_EQ(::FindWindow(nullptr, "Process..."), nullptr);
}

TEST_F(ProgressDialog, CancelIsGreyedAndEscapeLeavesTheWindowUp) {
  std::unique_ptr<IProgressStepper> progress = OpenProgressWindow(nullptr);
  ASSERT_NE(progress, nullptr);
  HWND dialog = ::FindWindow(nullptr, "Process...");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(Item(dialog, IDCANCEL)));
  // Escape is tried as a key and then as the IDCANCEL command sent directly, because a greyed
  // button does not stop a command that bypasses it.
  m_driver.PressKey(dialog, VK_ESCAPE);
  ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  m_driver.Pump();
  EXPECT_TRUE(::IsWindowVisible(dialog));
}

}  // namespace
