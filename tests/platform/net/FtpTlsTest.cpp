// FTP over explicit TLS against vsftpd on 127.0.0.1, which refuses a login
// or a data connection that is not encrypted: every transfer that works here
// went through TLS, control and data alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/CFtpConnection.h"
#include "platform/net/CFtpFileFind.h"
#include "platform/net/CInternetFile.h"
#include "platform/net/CInternetSession.h"
#include "tests/support/LoopbackVsftpd.h"

namespace {

// A file that can't be opened reads as empty, so a missing upload fails the comparison with the
// bytes sent.
std::string FtpTlsReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Equal seeds give equal bytes, which makes a failed transfer repeatable.
std::string FtpTlsRandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Answers the question about a certificate nobody vouches for.
class FtpTlsAnsweringSession : public CInternetSession {
 public:
  explicit FtpTlsAnsweringSession(BOOL answer) : CInternetSession("tests"), m_answer(answer) {
    // Generous: the handshakes are slow under the sanitizers on a busy machine.
    SetTimeouts(20000, 20000);
  }
  // Gives the same answer to each question and notes the host, so tests can check that the answer
  // was really asked for.
  BOOL OnUnverifiedCertificate(LPCTSTR host) override {
    asked.emplace_back(host);
    return m_answer;
  }
  std::vector<std::string> asked;

 private:
  BOOL m_answer;
};

// Starts a server for each test and skips the test if it does not run. No session is kept here
// because each test chooses its own answer to the certificate question.
class FtpTls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_server.Running()) GTEST_SKIP() << "no vsftpd on loopback: " << m_server.Why();
  }
  std::string Home(const std::string& name) const { return m_server.Home() + "/" + name; }
  loopbackvsftpd::Server m_server;
};

TEST_F(FtpTls, RefusedCertificateEndsTheConnectionBeforeTheLogin) {
  FtpTlsAnsweringSession session(FALSE);
  try {
    // The temporary unique_ptr frees the connection should one be returned after all; FAIL then
    // reports it.
    std::unique_ptr<CFtpConnection>(
        session.GetFtpConnection("127.0.0.1", nullptr, nullptr, static_cast<INTERNET_PORT>(m_server.Port())));
    FAIL() << "an unverifiable server was used after the user refused it";
  } catch (const CInternetException& e) {
    EXPECT_EQ(e.m_dwError, ERROR_INTERNET_INVALID_CA);
  }
  EXPECT_EQ(session.asked, std::vector<std::string>{"127.0.0.1"});
}

// Accepted once, the certificate carries uploads, downloads, listings and
// the other commands, in active mode (the program's) and in passive mode.
TEST_F(FtpTls, AcceptedCertificateCarriesEveryTransferEncrypted) {
  // The try block is the loop's body, so an exception in one mode is reported and the other mode
  // still runs. A failed ASSERT, however, leaves the whole test.
  for (const BOOL passive : {FALSE, TRUE}) try {
    SCOPED_TRACE(passive ? "passive" : "active");
    // A new session for each mode has no earlier answer to rely on, so the question must come up
    // once in each pass.
    FtpTlsAnsweringSession session(TRUE);
    std::unique_ptr<CFtpConnection> connection(session.GetFtpConnection(
        "127.0.0.1", nullptr, nullptr, static_cast<INTERNET_PORT>(m_server.Port()), passive));
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(session.asked, std::vector<std::string>{"127.0.0.1"});

    // Both passes use the same server, so each works in a folder of its own; otherwise the second
    // CreateDirectory would meet the first pass's folder.
    const std::string folder = passive ? "passive" : "active";
    ASSERT_TRUE(connection->CreateDirectory(folder.c_str()));
    ASSERT_TRUE(connection->SetCurrentDirectory(folder.c_str()));
    // This is 614403 bytes: 600 full blocks of 1024 and a last one of 3. The seed differs by mode,
    // so the passes carry different content.
    const std::string bytes = FtpTlsRandomBytes(600 * 1024 + 3, passive ? 2u : 1u);
    {
      std::unique_ptr<CInternetFile> out(connection->OpenFile("map.pxd", GENERIC_WRITE));
      for (size_t at = 0; at < bytes.size(); at += 1024)
        out->Write(bytes.data() + at, static_cast<UINT>(std::min<size_t>(1024, bytes.size() - at)));
      // Closed before the comparison, so that the whole upload has reached the server's disk.
      out->Close();
    }
    EXPECT_TRUE(FtpTlsReadWhole(Home(folder + "/map.pxd")) == bytes);

    std::string received;
    {
      std::unique_ptr<CInternetFile> in(connection->OpenFile("map.pxd", GENERIC_READ));
      char block[1024];
      // Read returns 0 at the end of the file; until then only the bytes actually delivered are
      // appended.
      for (UINT got; (got = in->Read(block, sizeof block)) > 0;) received.append(block, got);
      in->Close();
    }
    EXPECT_TRUE(received == bytes);

    // The new name fits the pattern a*b.pxd used below, which map.pxd would not, so the listing
    // also confirms the rename.
    ASSERT_TRUE(connection->Rename("map.pxd", "aXb.pxd"));
    CFtpFileFind find(connection.get());
    ASSERT_TRUE(find.FindFile("a*b.pxd"));
    // Loads the first match; until then there is no entry whose name could be read.
    find.FindNextFile();
    EXPECT_STREQ(find.GetFileName(), "aXb.pxd");
    find.Close();
    EXPECT_TRUE(connection->Remove("aXb.pxd"));
    EXPECT_FALSE(std::filesystem::exists(Home(folder + "/aXb.pxd")));
    // Closing inside the try block means that an exception raised here is reported with its mode
    // as well.
    connection->Close();
  } catch (const CInternetException& e) {
    ADD_FAILURE() << (passive ? "passive: " : "active: ") << e.GetErrorMessageText();
  }
}

}  // namespace
