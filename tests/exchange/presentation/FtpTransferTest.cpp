// The FTP transfer worker against a real FTP server on 127.0.0.1: the
// replacement of local and remote files, the questions it asks, and the
// records it posts to the user-interface thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FtpWorkerFixture.h"
#include "tests/support/LoopbackFtpServer.h"

namespace {

namespace fs = std::filesystem;

// Runs the transfer worker against a loopback server and judges it by four results: file contents,
// exact folder listings, the message boxes in order, and the records posted at the end.
// FolderNames sorts because a directory iterator gives no fixed order, and comparing the whole
// listing also catches temporary files left behind. Cases that need only a plain run go through
// the fixture's Transfer; those that must step in during the run or set up the server differently
// create the thread suspended, configure it, resume it and pump messages until it ends.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FtpTransfer : public FtpWorkerFixture {
 protected:
  void SetUp() override {
    if (!m_server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << m_server.Why();
    PrepareWorkerRun("/tmp/tessivo-ftp-local-XXXXXX");
  }
  // An empty password stands for the server's own, so a case that wants the login to fail has to
  // pass a wrong one that is not empty.
  void Transfer(int download, const Items& items, const std::string& password = "") {
    RunWorker(download, items, m_server.User(), password.empty() ? m_server.Password() : password, m_server.Port(),
              5000);
  }
  std::string Remote(const std::string& name) const { return m_server.Home() + "/" + name; }

  loopbackftp::Server m_server;
};

TEST_F(FtpTransfer, DownloadReplacesTheExistingFileAndLeavesNoOtherFile) {
  FtpTestWrite(Remote("a.pxd"), "new map");
  FtpTestWrite(m_local + "/a.pxd", "old");
  Transfer(1, {{"a.pxd", m_local + "/a.pxd"}});
  EXPECT_EQ(FtpTestRead(m_local + "/a.pxd"), "new map");
  // The listing must match exactly, so a temporary or backup file left beside a.pxd would fail the
  // test even though the content is right.
  EXPECT_EQ(FolderNames(m_local), std::vector<std::string>{"a.pxd"});
  ASSERT_EQ(m_downloads.size(), 1u);
  EXPECT_STREQ(m_downloads[0]->localPath, (m_local + "/a.pxd").c_str());
  EXPECT_STREQ(m_downloads[0]->remotePath, "a.pxd");
  // The port travels with the server, into the document's FTP origin.
  EXPECT_STREQ(m_downloads[0]->server, ("127.0.0.1:" + std::to_string(m_server.Port())).c_str());
  EXPECT_TRUE(m_retries.empty());
}

// A multi-file upload whose second item fails after its remote file was
// opened (its local file opens but cannot be read: /proc/self/mem at 0)
// asks 5037 about that item only: the first stays, the part is removed.
TEST_F(FtpTransfer, ALaterItemThatFailsAsksAboutItsOwnPartOnly) {
  fs::create_directories(Remote("site"));
  FtpTestWrite(m_local + "/a.htm", "page");
  // Replies are used up in the order they are queued: OK closes the error box, then Yes agrees to
  // delete the failed part.
  Answer(IDOK);
  Answer(IDYES);
  Transfer(0, {{"site/a.htm", m_local + "/a.htm"}, {"site/mem", "/proc/self/mem"}});
  ASSERT_EQ(m_boxes.size(), 2u) << (m_boxes.empty() ? "" : m_boxes[0]);
  EXPECT_EQ(m_boxes[0], "Some error ocured during file operation.");
  EXPECT_EQ(m_boxes[1], "The file wasn't uploaded successfully. Do you want to delete it from server?");
  EXPECT_EQ(FtpTestRead(Remote("site/a.htm")), "page");
  EXPECT_EQ(FolderNames(Remote("site")), std::vector<std::string>{"a.htm"});
  ASSERT_EQ(m_retries.size(), 1u);
}

TEST_F(FtpTransfer, ThreeDownloadsPostThreeRecordsInOrderAndMissingFoldersAreMadeAfterOneQuestion) {
  for (const char* name : {"x.pxd", "y.pxd", "z.pxd"}) FtpTestWrite(Remote(name), name);
  // This one Yes covers both missing levels, deep and er, and all three items; a question for each
  // level or file would raise the box count above 1.
  Answer(IDYES);
  const std::string folder = m_local + "/deep/er";
  Transfer(1, {{"x.pxd", folder + "/x.pxd"}, {"y.pxd", folder + "/y.pxd"}, {"z.pxd", folder + "/z.pxd"}});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes[0].find("doesn't exist on your system"), std::string::npos);
  ASSERT_EQ(m_downloads.size(), 3u);
  EXPECT_STREQ(m_downloads[0]->remotePath, "x.pxd");
  EXPECT_STREQ(m_downloads[2]->remotePath, "z.pxd");
  EXPECT_EQ(FtpTestRead(folder + "/y.pxd"), "y.pxd");
}

TEST_F(FtpTransfer, UploadOverAnExistingFileAsksAndReplacesItThroughATemporaryName) {
  fs::create_directories(Remote("web"));
  FtpTestWrite(Remote("web/f.pxd"), "old remote");
  FtpTestWrite(m_local + "/f.pxd", "edited map");
  Answer(IDYES);
  Transfer(0, {{"web/f.pxd", m_local + "/f.pxd"}});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "The file web/f.pxd exists on the remote server. Do you want to overwrite it?");
  EXPECT_EQ(FtpTestRead(Remote("web/f.pxd")), "edited map");
  // With f.pxd alone in the folder, the temporary name used during the upload is gone as well.
  EXPECT_EQ(FolderNames(Remote("web")), std::vector<std::string>{"f.pxd"});
  EXPECT_TRUE(m_retries.empty());
}

TEST_F(FtpTransfer, DecliningTheOverwritePostsTheRetryRecordAndChangesNothing) {
  FtpTestWrite(Remote("f.pxd"), "old remote");
  FtpTestWrite(m_local + "/f.pxd", "edited map");
  Answer(IDNO);
  Transfer(0, {{"f.pxd", m_local + "/f.pxd"}});
  EXPECT_EQ(FtpTestRead(Remote("f.pxd")), "old remote");
  ASSERT_EQ(m_retries.size(), 1u);
  EXPECT_EQ(m_retries[0]->direction, 0);
  EXPECT_STREQ(m_retries[0]->server, ("127.0.0.1:" + std::to_string(m_server.Port())).c_str());
  EXPECT_STREQ(m_retries[0]->localNames, (m_local + "/f.pxd").c_str());
  // An upload record carries the full local path, but for a file in the server's root the remote
  // field comes back empty, without the file name.
  EXPECT_STREQ(m_retries[0]->remoteNames, "");
}

TEST_F(FtpTransfer, WrongPasswordSays5003AndComesBackWithTheSameFields) {
  Answer(IDOK);
  Transfer(1, {{"dir/a.pxd", m_local + "/a.pxd"}, {"dir/b.pxd", m_local + "/b.pxd"}}, "wrong-password");
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "An FTP connection has not been established.");
  ASSERT_EQ(m_retries.size(), 1u);
  EXPECT_EQ(m_retries[0]->direction, 1);
  EXPECT_STREQ(m_retries[0]->userName, m_server.User().c_str());
  EXPECT_STREQ(m_retries[0]->password, "wrong-password");
  // A download record works the other way round from an upload: the full remote names are kept,
  // joined by a carriage return, and the local side shrinks to the folder with its trailing slash.
  EXPECT_STREQ(m_retries[0]->remoteNames, "dir/a.pxd\rdir/b.pxd");
  EXPECT_STREQ(m_retries[0]->localNames, (m_local + "/").c_str());
  EXPECT_TRUE(m_downloads.empty());
}

// Cancel pressed while the question about the missing remote folder is up:
// the new file never appears in part under its name, the temporary one is
// removed and nothing is posted.
TEST_F(FtpTransfer, CancelledNewUploadLeavesNoPartialRemoteFile) {
  FtpTestWrite(m_local + "/f.pxd", std::string(200000, 'x'));
  // Created suspended so that the connection, the timeouts and the file list are in place before
  // the worker's code runs.
  auto* worker = static_cast<CFTPTransfaringThread*>(
      AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  worker->SetConnection(0, "127.0.0.1", m_server.User().c_str(), m_server.Password().c_str(), m_server.Port());
  worker->SetTimeouts(5000, 5000);
  worker->AddFile("new/f.pxd", (m_local + "/f.pxd").c_str());
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [worker](HWND, const CString&) -> INT_PTR {
    worker->m_pProgressDlg->m_bCancelled = 1;  // the worker waits for this answer
    return IDYES;
  });
  // Copied while the thread is still suspended, so the wait loop needs only the handle. By MFC
  // convention a thread object deletes itself when its thread ends, and worker must not be read
  // after that.
  HANDLE handle = worker->m_hThread;
  worker->ResumeThread();
  // The worker's question is answered while this thread pumps, so a plain blocking wait would
  // leave both sides waiting. The bound is 6000 waits of 5 ms, about 30 seconds.
  for (int i = 0; i < 6000 && !WaitForThread(handle, 5); ++i) m_driver.Pump();
  // One more pump delivers whatever the worker posted just before it ended.
  m_driver.Pump();
  // The Yes was still acted on, so the folder exists; the cancel shows in its being empty.
  ASSERT_TRUE(fs::is_directory(Remote("new")));
  EXPECT_TRUE(FolderNames(Remote("new")).empty());
  EXPECT_TRUE(m_retries.empty());
}

// Cancel pressed on the progress dialog half-way through a download (the
// server sends slowly): the old a.pxd stays, no other file is left, and
// nothing is posted.
TEST(FtpTransferCancel, ACancelledDownloadKeepsTheOldFileAndPostsNothing) {
  UiTestDriver driver;
  loopbackftp::Server::Options options;
  // At 256 KB a second the 4 MB file takes about 16 seconds, which leaves ample time to cancel
  // halfway yet stays inside the loop's limit of roughly 30.
  options.bytesPerSecond = 256 * 1024;
  loopbackftp::Server server(options);
  if (!server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << server.Why();
  AfxSetResourceTables(&TessivoResourceTables());
  FtpTestWrite(server.Home() + "/a.pxd", std::string(4 * 1024 * 1024, 'n'));
  char pattern[] = "/tmp/tessivo-ftp-local-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  FtpTestWrite(folder + "/a.pxd", "old");
  int posted = 0;
  // lParam carries a heap record that belongs to whoever handles the message, so each is deleted
  // as its own type after being counted. Other messages return FALSE and are left alone.
  AfxSetThreadMessageHandler([&](MSG* msg) -> BOOL {
    if (msg->message != WM_FTP_FILE_DOWNLOADED && msg->message != WM_FTP_SHOW_DIALOG) return FALSE;
    ++posted;
    if (msg->message == WM_FTP_FILE_DOWNLOADED) delete reinterpret_cast<CFtpDownloadRecord*>(msg->lParam);
    else delete reinterpret_cast<CFtpDialogRecord*>(msg->lParam);
    return TRUE;
  });
  auto* worker = static_cast<CFTPTransfaringThread*>(
      AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  worker->SetConnection(1, "127.0.0.1", server.User().c_str(), server.Password().c_str(), server.Port());
  worker->SetTimeouts(5000, 5000);
  worker->AddFile("a.pxd", (folder + "/a.pxd").c_str());
  HANDLE handle = worker->m_hThread;
  worker->ResumeThread();
  bool cancelled = false;
  for (int i = 0; i < 6000 && !WaitForThread(handle, 5); ++i) {
    driver.Pump();
    // After the cancel the loop only pumps and waits for the worker to end; a second click is
    // never sent.
    if (cancelled) continue;
    // Once part of the file has arrived in the temporary file beside it.
    bool arriving = false;
    // The temporary file's name is not assumed: any other regular file above 100000 bytes counts,
    // which at this rate is reached after about 0.4 seconds.
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != "a.pxd" && entry.is_regular_file() && entry.file_size() > 100000) arriving = true;
    if (!arriving) continue;
    // #32770 is the window class of standard dialogs. If none is found yet, cancelled stays false
    // and the next round tries again.
    if (HWND progress = ::FindWindow("#32770", nullptr)) {
      ::SendMessage(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      cancelled = true;
    }
  }
  driver.Pump();
  // The handler refers to posted, a local, so it is removed before the test returns.
  AfxSetThreadMessageHandler(nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(FtpTestRead(folder + "/a.pxd"), "old");
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"a.pxd"});
  EXPECT_EQ(posted, 0);
  fs::remove_all(folder);
}

TEST(FtpTransferReadOnly, RefusedRenameLeavesTheOldRemoteFileInPlace) {
  UiTestDriver driver;
  loopbackftp::Server::Options options;
  options.readOnlyFolder = "locked";
  loopbackftp::Server server(options);
  if (!server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << server.Why();
  AfxSetResourceTables(&TessivoResourceTables());
  FtpTestWrite(server.Home() + "/locked/f.pxd", "old remote");
  char pattern[] = "/tmp/tessivo-ftp-local-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string local = std::string(pattern) + "/f.pxd";
  FtpTestWrite(local, "edited map");
  int boxes = 0;
  // Four replies are queued although the check asks only for two boxes or more, so the test does
  // not depend on how many questions the failure path raises.
  for (int i = 0; i < 4; ++i)
    driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString&) -> INT_PTR {
      ++boxes;
      return IDYES;
    });
  auto* worker = static_cast<CFTPTransfaringThread*>(
      AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  worker->SetConnection(0, "127.0.0.1", server.User().c_str(), server.Password().c_str(), server.Port());
  worker->SetTimeouts(5000, 5000);
  worker->AddFile("locked/f.pxd", local.c_str());
  HANDLE handle = worker->m_hThread;
  std::vector<std::unique_ptr<CFtpDialogRecord>> retries;
  // Installed before the thread is resumed, so no record can arrive without a handler. The
  // unique_ptr takes over the record from lParam.
  AfxSetThreadMessageHandler([&](MSG* msg) -> BOOL {
    if (msg->message != WM_FTP_SHOW_DIALOG) return FALSE;
    retries.emplace_back(reinterpret_cast<CFtpDialogRecord*>(msg->lParam));
    return TRUE;
  });
  worker->ResumeThread();
  for (int i = 0; i < 6000 && !WaitForThread(handle, 5); ++i) driver.Pump();
  driver.Pump();
  AfxSetThreadMessageHandler(nullptr);
  EXPECT_EQ(FtpTestRead(server.Home() + "/locked/f.pxd"), "old remote");
  // Neither the new content nor a temporary file may remain in the folder after the refusal.
  EXPECT_EQ(FolderNames(server.Home() + "/locked"), std::vector<std::string>{"f.pxd"});
  EXPECT_GE(boxes, 2);  // the overwrite question and the failure
  EXPECT_EQ(retries.size(), 1u);
  fs::remove_all(pattern);
}

}  // namespace
