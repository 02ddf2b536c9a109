// The FTP progress dialog on its own thread: starting, the once-a-second
// refresh, the caption, bar and figures, Cancel, and a window that cannot
// be made.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "exchange/ftp/CFTPProgressDlg.h"
#include "platform/base/TestClock.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "resources/resource.h"

namespace {

// Runs a progress dialog under a clock that moves only when a test calls Tick, so elapsed time,
// speed and remaining time come out as exact strings without real waiting. SetUp installs the
// clock before it starts the dialog, and the tests then feed in byte counts and read the result
// back from the caption, the labels and the bar. TearDown ends the dialog and waits for it before
// it destroys the window, deletes the object and puts the former clock back.
class FtpProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    m_clock.SetUnixTime(1000000);
    m_previous = AfxSetClock(&m_clock);
    m_dialog = new CFTPProgressDlg;
    ASSERT_NE(m_dialog->Start(), nullptr);
  }
  void TearDown() override {
    if (m_dialog != nullptr) {
      m_dialog->EndDialog(IDOK);
      EXPECT_TRUE(m_dialog->WaitFinished(5000));
      if (m_dialog->HasWindow()) m_dialog->DestroyWindow();
      delete m_dialog;
    }
    AfxSetClock(m_previous);
  }
  CString Text(int id) const { return m_driver.WindowText(m_dialog->GetDlgItem(id)->m_hWnd); }
  CString Caption() const { return m_driver.WindowText(m_dialog->m_hWnd); }
  int Position() const {
    return static_cast<int>(m_dialog->GetDlgItem(IDC_FTP_PROGRESS)->SendMessage(PBM_GETPOS, 0, 0));
  }
  int Upper() const {
    // PBM_GETRANGE with FALSE gives the upper limit of the range, with TRUE the lower one.
    return static_cast<int>(m_dialog->GetDlgItem(IDC_FTP_PROGRESS)->SendMessage(PBM_GETRANGE, FALSE, 0));
  }
  void Tick(int seconds) { m_clock.SetUnixTime(m_clock.UnixTime() + seconds); }

  UiTestDriver m_driver;
  CTestClock m_clock;
  IClock* m_previous = nullptr;
  CFTPProgressDlg* m_dialog = nullptr;
};

TEST_F(FtpProgress, StartReturnsWithTheDialogShownAndItsControlsInPlace) {
  EXPECT_TRUE(m_dialog->IsWindowVisible());
  EXPECT_STREQ(Caption(), "Progress...");
  EXPECT_STREQ(Text(IDC_FTP_TITLE), "Wait...");
  EXPECT_EQ(Upper(), 100);
  m_dialog->ShowTransfer(1, "a.pxd", "ftp.example.org");
  EXPECT_STREQ(Text(IDC_FTP_TITLE), "Downloading a.pxd from ftp.example.org...");
  m_dialog->ShowTransfer(0, "b.pxd", "host");
  EXPECT_STREQ(Text(IDC_FTP_TITLE), "Uploading b.pxd to host...");
}

// Both of the first updates come at clock second 1000001, so the later one is dropped whole: the
// status stays "first" and the caption stays at 2048 / 1024 = 2 Kb. The next Tick lets "third"
// through.
TEST_F(FtpProgress, SecondUpdateInTheSameSecondChangesNothing) {
  Tick(1);
  m_dialog->UpdateProgress("first", 2048, 0);
  EXPECT_STREQ(Text(IDC_FTP_STATUS), "first");
  m_dialog->UpdateProgress("second", 4096, 0);
  EXPECT_STREQ(Text(IDC_FTP_STATUS), "first");
  EXPECT_STREQ(Caption(), "Progress... 2 Kb");
  Tick(1);
  m_dialog->UpdateProgress("third", 4096, 0);
  EXPECT_STREQ(Text(IDC_FTP_STATUS), "third");
}

TEST_F(FtpProgress, DownloadShowsKilobytesAndLeavesTheBarStill) {
  Tick(2);
  // 10 * 1024 + 1000 is 11240 bytes: the caption cuts 10.98 down to 10 Kb, while the speed keeps
  // its fraction, 11240 / 1024 / 2 seconds = 5.488281. The total of 0 gives no share to show, so
  // the bar stays at 0.
  m_dialog->UpdateProgress(nullptr, 10 * 1024 + 1000, 0);
  EXPECT_STREQ(Caption(), "Progress... 10 Kb");
  EXPECT_EQ(Position(), 0);
  EXPECT_STREQ(Text(IDC_FTP_ELAPSED), "0 : 0 : 2");
  EXPECT_STREQ(Text(IDC_FTP_SPEED), "5.488281 Kb/s.");
}

TEST_F(FtpProgress, ThreeFilesHalfThroughTheSecondIsHalfTheBar) {
  m_dialog->SetFileCount(3);
  // The bar has 100 units for each file.
  EXPECT_EQ(Upper(), 300);
  m_dialog->NextFile();
  Tick(10);
  m_dialog->UpdateProgress("Sending request", 500, 1000);
  // One finished file counts 100 and half of the second, 500 of 1000 bytes, counts 50: 150 of 300
  // units, hence 50%.
  EXPECT_EQ(Position(), 150);
  EXPECT_STREQ(Caption(), "Progress... 50%");
  // 300 / 150 - 1 of ten seconds remain.
  EXPECT_STREQ(Text(IDC_FTP_REMAINING), "0 : 0 : 10");
}

TEST(FtpProgressFigures, DurationsShowAsHoursMinutesSeconds) {
  EXPECT_STREQ(FormatFtpDuration(3725), "1 : 2 : 5");
  // Fractions of a second are cut off, not rounded; rounding would turn 59.9 into a full minute.
  EXPECT_STREQ(FormatFtpDuration(59.9), "0 : 0 : 59");
  EXPECT_STREQ(FormatFtpDuration(0), "0 : 0 : 0");
}

TEST_F(FtpProgress, CancelHidesTheDialogAndLeavesItAliveUntilItIsEnded) {
  m_dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(m_dialog->m_bCancelled.load(), 1);
  EXPECT_FALSE(m_dialog->IsWindowVisible());
  EXPECT_TRUE(m_dialog->HasWindow());
  // Cancel only sets the flag and hides the window. The dialog's thread still runs, so a short
  // wait has to time out here.
  EXPECT_FALSE(m_dialog->WaitFinished(50));
  // The worker ends it from its own thread.
  std::thread worker([this] { m_dialog->EndDialog(IDOK); });
  while (!m_dialog->WaitFinished(10)) {
  }
  worker.join();
}

TEST(FtpProgressStart, WindowThatCannotBeMadeGivesNullAndNothingHangs) {
  UiTestDriver driver;
  CThreadDlg dialog(64999, nullptr);  // no such template
  EXPECT_EQ(dialog.Start(), nullptr);
  EXPECT_TRUE(dialog.WaitFinished(1000));
}

// Started from a worker, as the transfer thread does, while the
// user-interface thread goes on delivering messages.
TEST(FtpProgressStart, WorkerStartsTheDialogWhileTheInterfaceRuns) {
  UiTestDriver driver;
  AfxSetResourceTables(&TessivoResourceTables());
  CFTPProgressDlg dialog;
  std::atomic<int> started{-1};
  std::thread worker([&] { started = dialog.Start() != nullptr ? 1 : 0; });
  // started stays at -1 until Start returns in the worker, and the bound of 1000 rounds of 5 ms
  // keeps a Start that never returns from spinning this loop for good.
  for (int i = 0; i < 1000 && started < 0; ++i) {
    driver.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  EXPECT_EQ(started, 1);
  std::thread ender([&] {
    dialog.EndDialog(IDOK);
    dialog.WaitFinished();
    dialog.DestroyWindow();
  });
  while (dialog.HasWindow()) driver.Pump();
  // The join comes before dialog goes out of scope, because ender still uses it.
  ender.join();
}

}  // namespace
