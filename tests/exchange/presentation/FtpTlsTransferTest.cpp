// The transfer worker as the program runs it (active mode, the certificate
// question put to the user) against vsftpd on 127.0.0.1, which takes only
// encrypted logins and data connections.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "tests/support/FtpWorkerFixture.h"
#include "tests/support/LoopbackVsftpd.h"

namespace {

namespace fs = std::filesystem;

class FtpTlsTransfer : public FtpWorkerFixture {
 protected:
  void SetUp() override {
    if (!m_server.Running()) GTEST_SKIP() << "no vsftpd on loopback: " << m_server.Why();
    m_previousRegistry = AfxSetRegistryStore(&m_registry);
    m_registrySet = true;
    PrepareWorkerRun("/tmp/tessivo-ftp-tls-local-XXXXXX");
  }
  void TearDown() override {
    if (m_registrySet) AfxSetRegistryStore(m_previousRegistry);
    FtpWorkerFixture::TearDown();
  }
  // No login: the anonymous one, which this server takes without a password.
  // Generous timeouts: the handshakes are slow under the sanitizers on a busy
  // machine.
  void Transfer(int download, const std::string& remote, const std::string& local) {
    RunWorker(download, {{remote, local}}, "", "", m_server.Port(), 20000);
  }
  std::string Remote(const std::string& name) const { return m_server.Home() + "/" + name; }

  CRegistryStore m_registry;
  CRegistryStore* m_previousRegistry = nullptr;
  bool m_registrySet = false;
  loopbackvsftpd::Server m_server;
};

// The certificate is put to the user once; after Yes, an upload replaces a
// remote map through its temporary name and backup, and the map comes back
// down byte for byte, without a second question.
TEST_F(FtpTlsTransfer, AnAcceptedCertificateCarriesTheUploadAndTheDownload) {
  fs::create_directories(Remote("maps"));
  FtpTestWrite(Remote("maps/f.pxd"), "old remote");
  std::string map(300 * 1024 + 11, '\0');
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>((i * 131) >> 3);
  FtpTestWrite(m_local + "/f.pxd", map);
  Answer(IDYES);  // the certificate
  Answer(IDYES);  // the overwrite
  Transfer(0, "maps/f.pxd", m_local + "/f.pxd");
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_NE(m_boxes[0].find("127.0.0.1"), std::string::npos) << m_boxes[0];
  EXPECT_EQ(m_boxes[1], "The file maps/f.pxd exists on the remote server. Do you want to overwrite it?");
  EXPECT_TRUE(FtpTestRead(Remote("maps/f.pxd")) == map);
  EXPECT_TRUE(m_retries.empty());

  Transfer(1, "maps/f.pxd", m_local + "/back.pxd");
  EXPECT_EQ(m_boxes.size(), 2u);
  EXPECT_TRUE(FtpTestRead(m_local + "/back.pxd") == map);
  ASSERT_EQ(m_downloads.size(), 1u);
  EXPECT_TRUE(m_retries.empty());
}

// No: nothing is sent, the remote map stays, and the user gets the dialog back.
TEST_F(FtpTlsTransfer, ARefusedCertificateEndsTheTransferWithTheRetryRecord) {
  FtpTestWrite(Remote("f.pxd"), "old remote");
  FtpTestWrite(m_local + "/f.pxd", "edited map");
  Answer(IDNO);
  Answer(IDOK);
  Transfer(0, "f.pxd", m_local + "/f.pxd");
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1], "An FTP connection has not been established.");
  EXPECT_EQ(FtpTestRead(Remote("f.pxd")), "old remote");
  ASSERT_EQ(m_retries.size(), 1u);
}

}  // namespace
