// The transfer worker as the program runs it (active mode, the certificate
// question put to the user) against vsftpd on 127.0.0.1, which takes only
// encrypted logins and data connections.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPTransfaringThread.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/LoopbackVsftpd.h"

namespace {

namespace fs = std::filesystem;

std::string FtpTlsTransferRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FtpTlsTransferWrite(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class FtpTlsTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_server.Running()) GTEST_SKIP() << "no vsftpd on loopback: " << m_server.Why();
    AfxSetResourceTables(&TessivoResourceTables());
    m_previousRegistry = AfxSetRegistryStore(&m_registry);
    m_registrySet = true;
    char pattern[] = "/tmp/tessivo-ftp-tls-local-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_local = pattern;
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
    if (m_registrySet) AfxSetRegistryStore(m_previousRegistry);
    if (!m_local.empty()) fs::remove_all(m_local);
  }
  void Transfer(int download, const std::string& remote, const std::string& local) {
    auto* worker = static_cast<CFTPTransfaringThread*>(
        AfxBeginThread(RUNTIME_CLASS(CFTPTransfaringThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(worker, nullptr);
    // No login: the anonymous one, which this server takes without a password.
    worker->SetConnection(download, "127.0.0.1", "", "", m_server.Port());
    // Generous: the handshakes are slow under the sanitizers on a busy machine.
    worker->SetTimeouts(20000, 20000);
    worker->AddFile(remote.c_str(), local.c_str());
    HANDLE handle = worker->m_hThread;
    worker->ResumeThread();
    for (int i = 0; i < 12000 && !WaitForThread(handle, 5); ++i) m_driver.Pump();
    ASSERT_TRUE(WaitForThread(handle, 0));
    m_driver.Pump();
  }
  void Answer(INT_PTR answer) {
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this, answer](HWND, const CString& text) -> INT_PTR {
      m_boxes.emplace_back(static_cast<const char*>(text));
      return answer;
    });
  }
  std::string Remote(const std::string& name) const { return m_server.Home() + "/" + name; }

  UiTestDriver m_driver;
  CRegistryStore m_registry;
  CRegistryStore* m_previousRegistry = nullptr;
  bool m_registrySet = false;
  loopbackvsftpd::Server m_server;
  std::string m_local;
  std::vector<std::unique_ptr<CFtpDownloadRecord>> m_downloads;
  std::vector<std::unique_ptr<CFtpDialogRecord>> m_retries;
  std::vector<std::string> m_boxes;
};

// The certificate is put to the user once; after Yes, an upload replaces a
// remote map through its temporary name and backup, and the map comes back
// down byte for byte, without a second question.
TEST_F(FtpTlsTransfer, AnAcceptedCertificateCarriesTheUploadAndTheDownload) {
  fs::create_directories(Remote("maps"));
  FtpTlsTransferWrite(Remote("maps/f.pxd"), "old remote");
  std::string map(300 * 1024 + 11, '\0');
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>((i * 131) >> 3);
  FtpTlsTransferWrite(m_local + "/f.pxd", map);
  Answer(IDYES);  // the certificate
  Answer(IDYES);  // the overwrite
  Transfer(0, "maps/f.pxd", m_local + "/f.pxd");
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_NE(m_boxes[0].find("127.0.0.1"), std::string::npos) << m_boxes[0];
  EXPECT_EQ(m_boxes[1], "The file maps/f.pxd exists on the remote server. Do you want to overwrite it?");
  EXPECT_TRUE(FtpTlsTransferRead(Remote("maps/f.pxd")) == map);
  EXPECT_TRUE(m_retries.empty());

  Transfer(1, "maps/f.pxd", m_local + "/back.pxd");
  EXPECT_EQ(m_boxes.size(), 2u);
  EXPECT_TRUE(FtpTlsTransferRead(m_local + "/back.pxd") == map);
  ASSERT_EQ(m_downloads.size(), 1u);
  EXPECT_TRUE(m_retries.empty());
}

// No: nothing is sent, the remote map stays, and the user gets the dialog back.
TEST_F(FtpTlsTransfer, ARefusedCertificateEndsTheTransferWithTheRetryRecord) {
  FtpTlsTransferWrite(Remote("f.pxd"), "old remote");
  FtpTlsTransferWrite(m_local + "/f.pxd", "edited map");
  Answer(IDNO);
  Answer(IDOK);
  Transfer(0, "f.pxd", m_local + "/f.pxd");
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1], "An FTP connection has not been established.");
  EXPECT_EQ(FtpTlsTransferRead(Remote("f.pxd")), "old remote");
  ASSERT_EQ(m_retries.size(), 1u);
}

}  // namespace
