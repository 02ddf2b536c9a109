// Sending a document through the desktop's mail composer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/shell/SimpleMapi.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace {

// Calls MAPISendMail and checks the MAPI code it returns and the composer command line it builds,
// while no composer is ever started. The fixture's RecordingSpawner installs itself as the process
// spawner: it answers availability from its installed set, keeps each argument list in runs and
// returns exitStatus as the composer's result. A test therefore sets the spawner first, sends,
// then reads runs. A message that is refused must leave runs empty, so validation has to come
// before the spawn.
class ShellMail : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spawner.installed = {"xdg-email"};
    // The space in the name makes a path that was split on blanks show up as extra arguments. The
    // file has to exist, because a missing attachment is refused before the composer runs.
    m_file = m_folder.Path() + "/Plan copy.pxd";
    std::ofstream(m_file) << "map";
  }

  // The message the document's Send command builds: one attachment, no
  // subject, text or recipients.
  ULONG SendAttachment(const std::string& path) {
    // The MAPI structures hold plain char pointers, not const ones, so the strings are copied into
    // locals that live until the call returns.
    std::string pathCopy = path;
    std::string name = "Plan copy.pxd";
    // 0xFFFFFFFF is the MAPI position for an attachment that has no place inside the message text.
    MapiFileDesc file{0, 0, 0xFFFFFFFFu, pathCopy.data(), name.data(), nullptr};
    MapiMessage message{};
    message.nFileCount = 1;
    message.lpFiles = &file;
    return MAPISendMail(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
  }

  RecordingSpawner m_spawner;
  ShellTempFolder m_folder;
  std::string m_file;
};

TEST_F(ShellMail, DocumentGoesToTheComposerAsOneAttachment) {
  EXPECT_TRUE(AfxMailSystemAvailable());
  EXPECT_EQ(SendAttachment(m_file), SUCCESS_SUCCESS);
  const std::vector<std::vector<std::string>> expected = {{"xdg-email", "--utf8", "--attach", m_file}};
  EXPECT_EQ(m_spawner.runs, expected);
}

TEST_F(ShellMail, ComposerMissingIsReportedAsMissingMailSystem) {
  m_spawner.installed.clear();
  EXPECT_FALSE(AfxMailSystemAvailable());
  EXPECT_STREQ(kMailLoadFailedText, "Unable to load mail system support.");
  EXPECT_EQ(SendAttachment(m_file), MAPI_E_FAILURE);
  EXPECT_TRUE(m_spawner.runs.empty());
}

TEST_F(ShellMail, ComposerStatusMapsToMapiResults) {
  // The file exists in every case, so a not-found result can only come from the composer's own
  // exit status, 2. Any other failure, including a negative status, becomes the general one.
  const std::pair<int, ULONG> cases[] = {
      {0, SUCCESS_SUCCESS}, {2, MAPI_E_ATTACHMENT_NOT_FOUND}, {4, MAPI_E_FAILURE}, {-1, MAPI_E_FAILURE}};
  for (auto [status, result] : cases) {
    m_spawner.exitStatus = status;
    EXPECT_EQ(SendAttachment(m_file), result) << "exit status " << status;
  }
}

TEST_F(ShellMail, BadAttachmentsAndRecipientsStartNothing) {
  EXPECT_EQ(SendAttachment(m_folder.Path() + "/missing.pxd"), MAPI_E_ATTACHMENT_NOT_FOUND);
  EXPECT_EQ(SendAttachment(m_folder.Path()), MAPI_E_ATTACHMENT_NOT_FOUND);  // a folder

  std::string name = "x";
  // Passed on as it stands, this address would be read by the composer as an option, not as a
  // recipient.
  std::string option = "--attach=/etc/shadow";
  MapiRecipDesc recipient{0, MAPI_TO, name.data(), option.data(), 0, nullptr};
  MapiMessage message{};
  message.nRecipCount = 1;
  message.lpRecips = &recipient;
  EXPECT_EQ(MAPISendMail(0, 0, &message, MAPI_DIALOG, 0), MAPI_E_INVALID_RECIPS);

  // MAPI_ORIG marks a sender, so the class is wrong for a recipient. That is the error expected
  // here, although the remaining name "x" is no address either.
  recipient.lpszAddress = nullptr;
  recipient.ulRecipClass = MAPI_ORIG;
  EXPECT_EQ(MAPISendMail(0, 0, &message, MAPI_DIALOG, 0), MAPI_E_BAD_RECIPTYPE);

  // nRecipCount is still 1, so the message now promises a recipient without an array to read it
  // from.
  message.lpRecips = nullptr;
  EXPECT_EQ(MAPISendMail(0, 0, &message, MAPI_DIALOG, 0), MAPI_E_INVALID_MESSAGE);
  EXPECT_EQ(MAPISendMail(0, 0, nullptr, MAPI_DIALOG, 0), MAPI_E_INVALID_MESSAGE);
  EXPECT_TRUE(m_spawner.runs.empty());
}

// The composer turns recipients into a mail URL, and some into a command
// line of their own: only a bare address may get there.
TEST_F(ShellMail, OnlyBareAddressesReachTheComposer) {
  // An SMTP: prefix and a plus sign are fine. Separators, quotes, blanks, a leading dash and URL
  // characters are not; a percent sign is refused because %40 would decode to a second @.
  const std::pair<const char*, bool> cases[] = {
      {"ann@example.org", true},
      {"SMTP:ann.lee+maps@mail.example.org", true},
      {"mailto:eve@example.org?attach=/home/ann/.ssh/id_rsa", false},
      {"ann@example.org',attachment='/home/ann/.ssh/id_rsa", false},
      {"ann@example.org,eve@example.org", false},
      {"ann@example.org;eve@example.org", false},
      {"ann@example.org?cc=eve@example.org", false},
      {"ann@example.org&bcc=eve@example.org", false},
      {"ann%40example.org@x.org", false},
      {"Ann Lee <ann@example.org>", false},
      {"\"ann\"@example.org", false},
      {"ann@example.org\tx", false},
      {"-x@example.org", false},
      {"Ann Lee", false},
  };
  for (const auto& [address, accepted] : cases) {
    for (ULONG recipientClass : {MAPI_TO, MAPI_CC}) {
      // Cleared for each pass, so that the size below counts this send alone.
      m_spawner.runs.clear();
      std::string copy = address, empty;
      MapiRecipDesc recipient{0, recipientClass, empty.data(), copy.data(), 0, nullptr};
      MapiMessage message{};
      message.nRecipCount = 1;
      message.lpRecips = &recipient;
      EXPECT_EQ(MAPISendMail(0, 0, &message, MAPI_DIALOG, 0), accepted ? SUCCESS_SUCCESS : MAPI_E_INVALID_RECIPS)
          << address;
      EXPECT_EQ(m_spawner.runs.size(), accepted ? 1u : 0u) << address;
    }
  }
}

TEST_F(ShellMail, SubjectTextAndRecipientsBecomeComposerArguments) {
  // Byte E9 is U+00E9 in code page 1252 and becomes C3 A9 in UTF-8, which is what --utf8 promises
  // the composer.
  std::string subject = "Caf\xe9 plan";  // code page 1252
  std::string body = "See attached";
  std::string to = "SMTP:ann@example.org", cc = "bob@example.org", bcc = "cy@example.org", empty;
  // The copy recipient comes before the To recipient on purpose: the To address still ends up
  // last, as a bare argument without an option. The blind copy has no address, so its name serves
  // as one.
  MapiRecipDesc recipients[] = {
      {0, MAPI_CC, empty.data(), cc.data(), 0, nullptr},
      {0, MAPI_TO, empty.data(), to.data(), 0, nullptr},
      {0, MAPI_BCC, bcc.data(), nullptr, 0, nullptr},
  };
  MapiMessage message{};
  message.lpszSubject = subject.data();
  message.lpszNoteText = body.data();
  message.nRecipCount = 3;
  message.lpRecips = recipients;
  EXPECT_EQ(MAPISendMail(0, 0, &message, 0, 0), SUCCESS_SUCCESS);
  const std::vector<std::vector<std::string>> expected = {
      {"xdg-email", "--utf8", "--subject", "Caf\xc3\xa9 plan", "--body", "See attached", "--cc", "bob@example.org",
       "--bcc", "cy@example.org", "ann@example.org"}};
  EXPECT_EQ(m_spawner.runs, expected);
}

}  // namespace
