// The FTP client classes against a real FTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
#include "tests/support/LoopbackFtpServer.h"

namespace {

// Returns an empty string if the file can't be opened, so comparing with non-empty content fails
// without a separate check. Binary mode keeps line ends as they are.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any existing file. The stream closes on return, so the bytes are on disk before a test
// asks the server for them.
void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. Any byte value can
// occur, including zeros and line ends, which a transfer in text mode could alter.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Each test gets its own server and session. The server is declared first and so destroyed last,
// after the session and after the connections that tests hold as locals. Without a running server
// the tests are skipped, not failed.
class FtpClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << m_server.Why();
    m_session.SetTimeouts(5000, 5000);
  }
  // The caller owns the connection and must let it go before the session dies. A failed login
  // arrives as a CInternetException, not as a null result. Active mode is the default.
  std::unique_ptr<CFtpConnection> Connect(BOOL passive = FALSE) {
    return std::unique_ptr<CFtpConnection>(m_session.GetFtpConnection(
        "127.0.0.1", m_server.User().c_str(), m_server.Password().c_str(),
        static_cast<INTERNET_PORT>(m_server.Port()), passive));
  }
  // Gives the path on disk of a file the server offers, so tests can plant files and check results
  // without going through the client.
  std::string Home(const std::string& name) const { return m_server.Home() + "/" + name; }

  loopbackftp::Server m_server;
  CInternetSession m_session{"tests"};
};

TEST_F(FtpClient, WrongPasswordThrowsLoginFailure) {
  try {
    std::unique_ptr<CFtpConnection> connection(m_session.GetFtpConnection(
        "127.0.0.1", m_server.User().c_str(), "not-the-password", static_cast<INTERNET_PORT>(m_server.Port())));
    FAIL() << "a wrong password connected";
  } catch (const CInternetException& e) {
    EXPECT_EQ(e.m_dwError, ERROR_INTERNET_LOGIN_FAILURE);
    // Find returns -1 when the text is absent: the error message must not repeat the password that
    // was tried.
    EXPECT_EQ(e.GetErrorMessageText().Find("not-the-password"), -1);
  }
}

TEST_F(FtpClient, FoldersAreCreatedAndEnteredOnlyWhenTheyExist) {
  auto connection = Connect();
  EXPECT_FALSE(connection->SetCurrentDirectory("missing"));
  EXPECT_NE(connection->GetLastError(), 0u);
  ASSERT_TRUE(connection->CreateDirectory("maps"));
  EXPECT_TRUE(std::filesystem::is_directory(Home("maps")));
  ASSERT_TRUE(connection->SetCurrentDirectory("maps"));
  ASSERT_TRUE(connection->CreateDirectory("inner"));  // relative to the current folder
  EXPECT_TRUE(std::filesystem::is_directory(Home("maps/inner")));
  CString current;
  ASSERT_TRUE(connection->GetCurrentDirectory(current));
  EXPECT_STREQ(current, "/maps");
  // Goes back to the root so that the next CreateDirectory meets the existing folder; from inside
  // it, the same call would ask for a new maps/maps.
  EXPECT_TRUE(connection->SetCurrentDirectory("/"));
  EXPECT_FALSE(connection->CreateDirectory("maps"));  // exists already
  // A line break would start a second command on the control connection.
  EXPECT_FALSE(connection->CreateDirectory("evil\r\nDELE x"));
}

// Binary files of a few bytes and of several megabytes, down and up in the
// worker's 1024-byte blocks, in active and in passive mode.
TEST_F(FtpClient, BinaryFilesTravelByteForByteBothWays) {
  struct Case {
    size_t size;
    BOOL passive;
  };
  // The sizes cover a file smaller than one block, one of 3072 full blocks and a last one of 17
  // bytes, and, in passive mode, 68 full blocks and 368 bytes. The size also serves as the seed.
  for (const Case& c : {Case{5, FALSE}, Case{3 * 1024 * 1024 + 17, FALSE}, Case{70000, TRUE}}) {
    SCOPED_TRACE(c.size);
    auto connection = Connect(c.passive);
    const std::string bytes = RandomBytes(c.size, static_cast<unsigned>(c.size));
    WriteWhole(Home("down.bin"), bytes);
    std::unique_ptr<CInternetFile> in(connection->OpenFile("down.bin", GENERIC_READ));
    std::string received;
    char block[1024];
    // Read returns how many bytes it delivered and 0 at the end of the file. Just that many are
    // appended, since a read may fill only part of the block.
    for (UINT got; (got = in->Read(block, sizeof block)) > 0;) received.append(block, got);
    in->Close();
    // A plain true-or-false check keeps a mismatch from printing megabytes of binary data, as
    // EXPECT_EQ on the strings would.
    EXPECT_TRUE(received == bytes);

    std::unique_ptr<CInternetFile> out(connection->OpenFile("up.bin", GENERIC_WRITE));
    // Sends blocks of 1024 bytes and cuts the last one to what is left: for 70000 bytes, the block
    // at 69632 has 368.
    for (size_t at = 0; at < bytes.size(); at += 1024)
      out->Write(bytes.data() + at, static_cast<UINT>(std::min<size_t>(1024, bytes.size() - at)));
    // The upload is closed before the file is read back, as the server may not have all of it
    // until then. The object still knows its file name afterwards.
    out->Close();
    EXPECT_TRUE(ReadWhole(Home("up.bin")) == bytes);
    EXPECT_STREQ(out->GetFileName(), "up.bin");
  }
}

TEST_F(FtpClient, MissingFileFailsToOpenAndTheConnectionGoesOn) {
  auto connection = Connect();
  // The temporary unique_ptr would free the file if the open succeeded against expectation. The
  // CreateDirectory that follows shows that the failure did not cost the connection.
  EXPECT_THROW(std::unique_ptr<CInternetFile>(connection->OpenFile("absent.pxd", GENERIC_READ)), CInternetException);
  EXPECT_TRUE(connection->CreateDirectory("after"));
}

TEST_F(FtpClient, RemoveAndRenameChangeTheServersFiles) {
  WriteWhole(Home("a.pxd"), "first");
  WriteWhole(Home("b.pxd"), "second");
  auto connection = Connect();
  EXPECT_TRUE(connection->Rename("a.pxd", "c.pxd"));
  EXPECT_FALSE(std::filesystem::exists(Home("a.pxd")));
  EXPECT_EQ(ReadWhole(Home("c.pxd")), "first");
  // The source was renamed away above, so this must report failure by its return value instead of
  // throwing. The second Remove below checks the same for a file already gone.
  EXPECT_FALSE(connection->Rename("a.pxd", "d.pxd"));
  EXPECT_TRUE(connection->Remove("b.pxd"));
  EXPECT_FALSE(std::filesystem::exists(Home("b.pxd")));
  EXPECT_FALSE(connection->Remove("b.pxd"));
}

TEST_F(FtpClient, ClosingADownloadEarlyKeepsTheConnectionUsable) {
  WriteWhole(Home("big.bin"), RandomBytes(2 * 1024 * 1024, 7));
  auto connection = Connect();
  std::unique_ptr<CInternetFile> in(connection->OpenFile("big.bin", GENERIC_READ));
  char block[1024];
  // Takes one block at most out of two megabytes, so Close comes in the middle of the transfer.
  ASSERT_GT(in->Read(block, sizeof block), 0u);
  in->Close();
  // A reply left over from the broken-off download would be taken for the answer to this command,
  // so a rename that works shows that commands and replies are still in step.
  EXPECT_TRUE(connection->Rename("big.bin", "moved.bin"));
  EXPECT_TRUE(std::filesystem::exists(Home("moved.bin")));
}

TEST_F(FtpClient, FindListsTheFolderAndMatchesWildcardsOnNamesOnly) {
  std::filesystem::create_directories(Home("maps"));
  WriteWhole(Home("maps/aXb"), "x");
  WriteWhole(Home("maps/other.pxd"), "y");
  auto connection = Connect();
  ASSERT_TRUE(connection->SetCurrentDirectory("maps"));
  CFtpFileFind find(connection.get());
  std::vector<std::string> names;
  ASSERT_TRUE(find.FindFile());
  // FindNextFile loads an entry and returns whether more follow. The name is therefore read after
  // the call even when it returns FALSE; testing the result first would lose the last file.
  for (BOOL more = TRUE; more;) {
    more = find.FindNextFile();
    names.push_back(static_cast<const char*>(find.GetFileName()));
  }
  // The order in which a server lists its files is not fixed, so the names are sorted before they
  // are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"aXb", "other.pxd"}));
  ASSERT_TRUE(find.FindFile("a*b"));  // the pattern's own meaning
  // FindFile only starts the search; this call has to load the first match before its name and
  // path can be read.
  find.FindNextFile();
  EXPECT_STREQ(find.GetFileName(), "aXb");
  EXPECT_STREQ(find.GetFilePath(), "/maps/aXb");
  EXPECT_FALSE(find.FindFile("nothing*"));
}

// Keeps the status codes in the order they arrive, and the text that comes with the two
// name-resolving codes. Other codes are stored without touching info, which need not point to text
// for them.
class RecordingSession : public CInternetSession {
 public:
  RecordingSession() : CInternetSession("tests") {}
  void OnStatusCallback(DWORD_PTR context, DWORD status, LPVOID info, DWORD length) override {
    codes.push_back(status);
    if (status == INTERNET_STATUS_RESOLVING_NAME || status == INTERNET_STATUS_NAME_RESOLVED)
      texts.emplace_back(static_cast<const char*>(info), length);
    // The constructor passes no context of its own, so callbacks must carry the class's default
    // value of 1.
    EXPECT_EQ(context, 1u);
  }
  std::vector<DWORD> codes;
  std::vector<std::string> texts;
};

TEST_F(FtpClient, StatusCallbacksComeInOrder) {
  WriteWhole(Home("s.bin"), "status");
  RecordingSession session;
  session.EnableStatusCallback(TRUE);
  std::unique_ptr<CFtpConnection> connection(session.GetFtpConnection(
      "127.0.0.1", m_server.User().c_str(), m_server.Password().c_str(), static_cast<INTERNET_PORT>(m_server.Port())));
  {
    // The inner block destroys the file object before the connection is closed. The lists are
    // compared only after both are closed, so callbacks raised by closing count too.
    std::unique_ptr<CInternetFile> in(connection->OpenFile("s.bin"));
    char block[16];
    while (in->Read(block, sizeof block) > 0) {
    }
    in->Close();
  }
  connection->Close();
  // The whole list is compared, so an extra, missing or swapped callback fails the test. Both
  // texts are the address, because that is the host name passed in.
  EXPECT_EQ(session.codes, (std::vector<DWORD>{10, 11, 20, 21, 60, 70, 100, 50, 51, 70}));
  EXPECT_EQ(session.texts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
}

// A server that accepts the connection and never says a word.
TEST(FtpClientTimeouts, SilentServerEndsWithTheTimeOutNotAHang) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, so the system picks a free one, and getsockname below reads it back
  // for the client to use.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The system completes incoming connections for a listening socket even though accept is never
  // called. The client therefore connects and then waits for a greeting that doesn't come.
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  CInternetSession session("tests");
  session.SetTimeouts(1000, 1000);
  const auto start = std::chrono::steady_clock::now();
  try {
    std::unique_ptr<CFtpConnection> connection(
        session.GetFtpConnection("127.0.0.1", "u", "p", ntohs(address.sin_port)));
    ADD_FAILURE() << "a silent server connected";
  } catch (const CInternetException& e) {
    EXPECT_EQ(e.m_dwError, ERROR_INTERNET_TIMEOUT);
  }
  // The steady clock is unaffected by changes to the system time. The bound is loose enough for a
  // slow machine but fails a wait far longer than the time-outs set above.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  close(listener);
}

}  // namespace

namespace {

// A server offering explicit TLS with a certificate made for the test,
// which no authority vouches for.
class TrustingSession : public CInternetSession {
 public:
  explicit TrustingSession(BOOL answer) : CInternetSession("tests"), m_answer(answer) {}
  // The return value decides whether the connection goes on despite the certificate. The host is
  // noted first, so a test can tell that the question was asked and for which server.
  BOOL OnUnverifiedCertificate(LPCTSTR host) override {
    asked.emplace_back(host);
    return m_answer;
  }
  std::vector<std::string> asked;
  BOOL m_answer;
};

TEST(FtpClientTls, UnverifiableCertificateIsPutToTheUserAndRefusedBeforeTheLogin) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl to make a certificate";
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/tessivo-ftp-tls-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pem = std::string(folder) + "/server.pem";
  // Makes a self-signed certificate with an unencrypted key, so no passphrase is needed, and joins
  // key and certificate into the single file given to the server.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + pem + ".key -out " + pem +
                           ".crt -days 1 -subj /CN=test.invalid >/dev/null 2>&1 && cat " + pem + ".key " + pem +
                           ".crt > " + pem;
  ASSERT_EQ(std::system(make.c_str()), 0);
  loopbackftp::Server::Options options;
  options.certificate = pem;
  loopbackftp::Server server(options);
  if (!server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << server.Why();
  const auto port = static_cast<INTERNET_PORT>(server.Port());
  {
    TrustingSession refusing(FALSE);
    refusing.SetTimeouts(5000, 5000);
    try {
      std::unique_ptr<CFtpConnection>(refusing.GetFtpConnection("127.0.0.1", server.User().c_str(),
                                                                server.Password().c_str(), port));
      ADD_FAILURE() << "an unverifiable server was used without asking";
    } catch (const CInternetException& e) {
      EXPECT_EQ(e.m_dwError, ERROR_INTERNET_INVALID_CA);
    }
    // A list of exactly one entry means the question was put once, for the host that was dialled.
    EXPECT_EQ(refusing.asked, std::vector<std::string>{"127.0.0.1"});
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
