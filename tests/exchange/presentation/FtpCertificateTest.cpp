// A server offering TLS with a certificate nobody vouches for: the
// transfer's session asks the user once per host, remembers Yes in the
// registry, and with No sends nothing of the login.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ftp/CFTPSession.h"
#include "platform/net/CFtpConnection.h"
#include "platform/net/CInternetException.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/LoopbackFtpServer.h"

namespace {

// Makes a throwaway self-signed certificate, starts a loopback server with it and connects three
// times by way of two lambdas: answer queues one reply for the next message box, and connect opens
// a fresh session and tells whether a connection came back. The replies are No, then Yes, then
// none at all, so the size of asked, 1 and then 2 and still 2, shows which connects raised a
// question. Each connect has its own session, so the Yes can reach the third one only through
// state kept outside it.
TEST(FtpCertificate, AnUnverifiableHostIsAskedAboutOnceAndYesIsRemembered) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl to make a certificate";
  // A writable array and not a string literal, because mkdtemp puts the real name over the X's in
  // place.
  char folder[] = "/tmp/tessivo-ftp-cert-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pem = std::string(folder) + "/server.pem";
  // openssl writes key and certificate to separate files; cat joins them, since the server option
  // takes a single path.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + pem + ".key -out " + pem +
                           ".crt -days 1 -subj /CN=test.invalid >/dev/null 2>&1 && cat " + pem + ".key " + pem +
                           ".crt > " + pem;
  ASSERT_EQ(std::system(make.c_str()), 0);
  loopbackftp::Server::Options options;
  options.certificate = pem;
  loopbackftp::Server server(options);
  if (!server.Running()) GTEST_SKIP() << "no FTP server on loopback: " << server.Why();
  UiTestDriver driver;
  AfxSetResourceTables(&TessivoResourceTables());
  CRegistryStore registry;
  CRegistryStore* previous = AfxSetRegistryStore(&registry);
  std::vector<std::string> asked;
  auto answer = [&](INT_PTR reply) {
    // The reply is captured by value because this handler runs after answer has returned.
    driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&asked, reply](HWND, const CString& text) -> INT_PTR {
      asked.emplace_back(text);
      return reply;
    });
  };
  auto connect = [&]() -> bool {
    CFTPSession session("tests");
    // Generous: a loaded machine makes the handshake slow under the sanitizers.
    session.SetTimeouts(30000, 30000);
    try {
      std::unique_ptr<CFtpConnection> connection(session.GetFtpConnection(
          "127.0.0.1", server.User().c_str(), server.Password().c_str(), static_cast<INTERNET_PORT>(server.Port())));
      return connection != nullptr;
    } catch (const CInternetException&) {
      return false;
    }
  };
  answer(IDNO);
  EXPECT_FALSE(connect());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("127.0.0.1"), std::string::npos) << asked[0];
  answer(IDYES);
  EXPECT_TRUE(connect());
  EXPECT_EQ(asked.size(), 2u);
  // Remembered: no question the next time.
  EXPECT_TRUE(connect());
  EXPECT_EQ(asked.size(), 2u);
  // The earlier store goes back before registry, a local of this test, is destroyed.
  AfxSetRegistryStore(previous);
  std::filesystem::remove_all(folder);
}

}  // namespace
