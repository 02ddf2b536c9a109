// Runs the FTP transfer worker to its end on the test's own thread, as the
// program does: the worker's questions are answered through the scripted
// prompts, and the records it posts to the interface thread are kept.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPTransfaringThread.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"

inline std::string FtpTestRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void FtpTestWrite(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class FtpWorkerFixture : public ::testing::Test {
 protected:
  using Items = std::vector<std::pair<std::string, std::string>>;

  // Makes the local folder (named from `folderPattern`, ending in XXXXXX)
  // and starts catching what the worker posts.
  void PrepareWorkerRun(const std::string& folderPattern) {
    AfxSetResourceTables(&TessivoResourceTables());
    std::vector<char> pattern(folderPattern.begin(), folderPattern.end());
    pattern.push_back('\0');
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_local = pattern.data();
    AfxSetThreadMessageHandler([this](MSG* msg) -> BOOL {
      if (msg->message == WM_FTP_FILE_DOWNLOADED) {
        m_downloads.emplace_back(reinterpret_cast<CFtpDownloadRecord*>(msg->lParam));
        return TRUE;
      }
      if (msg->message == WM_FTP_SHOW_DIALOG) {
        m_retries.emplace_back(reinterpret_cast<CFtpDialogRecord*>(msg->lParam));
        return TRUE;
      }
      return FALSE;
    });
  }

  void TearDown() override {
    AfxSetThreadMessageHandler(nullptr);
    if (!m_local.empty()) std::filesystem::remove_all(m_local);
  }

  // Runs one worker over `items` (remote, local) until its thread ends,
  // pumping this thread's messages so its questions can be answered.
  void RunWorker(int download, const Items& items, const std::string& user, const std::string& password, int port,
                 int timeoutMs) {
    auto* worker = static_cast<CFTPTransfaringThread*>(
        AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(worker, nullptr);
    worker->SetConnection(download, "127.0.0.1", user.c_str(), password.c_str(), port);
    worker->SetTimeouts(timeoutMs, timeoutMs);
    for (const auto& [remote, local] : items) worker->AddFile(remote.c_str(), local.c_str());
    HANDLE handle = worker->m_hThread;
    worker->ResumeThread();
    for (int i = 0; i < 12000 && !WaitForThread(handle, 5); ++i) m_driver.Pump();
    ASSERT_TRUE(WaitForThread(handle, 0));
    m_driver.Pump();
  }

  // Scripts the next message box: records its text and gives the answer.
  void Answer(INT_PTR answer) {
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this, answer](HWND, const CString& text) -> INT_PTR {
      m_boxes.emplace_back(static_cast<const char*>(text));
      return answer;
    });
  }

  UiTestDriver m_driver;
  std::string m_local;
  std::vector<std::unique_ptr<CFtpDownloadRecord>> m_downloads;
  std::vector<std::unique_ptr<CFtpDialogRecord>> m_retries;
  std::vector<std::string> m_boxes;
};
