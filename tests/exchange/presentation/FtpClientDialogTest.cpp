// The FTP dialog: reading the server text, and what Connect queues or
// refuses before any worker exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "exchange/ftp/CFTPClientDlg.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/LoopbackFtpServer.h"

namespace {

namespace fs = std::filesystem;

TEST(FtpClientDialog, ServerTextGivesHostAndPort) {
  struct Case {
    const char* text;
    BOOL ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"ftp.example.org", TRUE, "ftp.example.org", 21},
      {"FtP://ftp.example.org:2121", TRUE, "ftp.example.org", 2121},
      {"ftp://ftp.example.org:", TRUE, "ftp.example.org", 21},
      {"ftp.example.org:abc", TRUE, "ftp.example.org", 0},
      {"http://ftp.example.org", FALSE, "", 0},
      {"ftp://", FALSE, "", 0},
      {":21", FALSE, "", 0},
      {"ftp:\\\\host\\", TRUE, "host/", 21},  // backslashes read as slashes
  };
  for (const Case& c : cases) {
    CString host;
    int port = -1;
    EXPECT_EQ(ParseFtpServerText(c.text, &host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_STREQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(FtpClientDialog, ConnectRefusesBeforeCreatingAWorker) {
  UiTestDriver driver;
  AfxSetResourceTables(&TessivoResourceTables());
  int boxes = 0;
  {
    // A download whose path names a folder: "A file name is not understanded."
    driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      ++boxes;
      EXPECT_STREQ(text, "A file name is not understanded.");
      return IDOK;
    });
    CFTPClientDlg dialog(nullptr, 1, "/tmp/a.pxd");
    dialog.m_strServer = "127.0.0.1";
    dialog.m_strPath = "maps/";
    EXPECT_FALSE(dialog.Connect());
    EXPECT_EQ(boxes, 1);
  }
  {
    // Several files to download queue nothing.
    CFTPClientDlg dialog(nullptr, 1, "/tmp/a.pxd\r/tmp/b.pxd", nullptr, 1);
    dialog.m_strServer = "127.0.0.1";
    dialog.m_strPath = "maps";
    EXPECT_FALSE(dialog.Connect());
  }
  {
    CFTPClientDlg dialog(nullptr, 0, "/tmp/a.pxd");
    dialog.m_strServer = "http://127.0.0.1";
    EXPECT_FALSE(dialog.Connect());
  }
}

// Queued items travel to a real server on loopback: an upload of several
// files into the remote folder and its subfolder, the link skipped.
TEST(FtpClientDialog, MultiFileUploadQueuesAllButLinks) {
  UiTestDriver driver;
  AfxSetResourceTables(&TessivoResourceTables());
  loopbackftp::Server server;
  if (!server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << server.Why();
  char pattern[] = "/tmp/tessivo-ftp-dialog-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string local = pattern;
  for (const char* name : {"a.htm", "b.png", "c.lnk"}) std::ofstream(local + "/" + name) << name;
  CFTPClientDlg dialog(nullptr, 0, (local + "/a.htm\r\n" + local + "/b.png\r\n\r\n" + local + "/c.lnk").c_str(), "img",
                       1);
  dialog.m_strServer.Format("ftp://127.0.0.1:%d", server.Port());
  dialog.m_strLogin = server.User().c_str();
  dialog.m_strPassword = server.Password().c_str();
  dialog.m_strPath = "site";
  ASSERT_TRUE(dialog.Connect());
  // The worker asks to create the folders (the unanswered box says Yes)
  // and ends by itself.
  const std::string folder = server.Home() + "/site/img";
  for (int i = 0; i < 3000 && !(fs::exists(folder + "/a.htm") && fs::exists(folder + "/b.png")); ++i) {
    driver.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int i = 0; i < 100; ++i) {
    driver.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(fs::exists(folder + "/a.htm"));
  EXPECT_TRUE(fs::exists(folder + "/b.png"));
  EXPECT_FALSE(fs::exists(folder + "/c.lnk"));
  fs::remove_all(local);
}

}  // namespace
