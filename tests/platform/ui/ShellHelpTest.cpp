// Opening help topics in the browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/Launcher.h"
#include "platform/ui/shell/HelpViewer.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace {

// Stands in for the real launcher while it lives: the constructor puts it in place and the
// destructor takes it out, so a test can read the targets without a browser starting.
class RecordingLauncher : public ILauncher {
 public:
  RecordingLauncher() { SetLauncher(this); }
  ~RecordingLauncher() override { SetLauncher(nullptr); }
  bool Launch(const std::string& target) override {
    targets.push_back(target);
    // Reporting success is what lets OpenHelpTopic answer kLaunchStarted.
    return true;
  }
  std::vector<std::string> targets;
};

class ShellHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The blank in the folder name makes every expected page address depend on percent encoding.
    m_help = m_folder.Path() + "/My Help";
    std::filesystem::create_directories(m_help + "/HelpHtml");
    std::ofstream(m_help + "/HelpHtml/Settings.html") << "<html/>";
    std::ofstream(m_help + "/TessivoHelp.chm") << "ITSF";
  }
  std::string HelpFile() const { return m_help + "/TessivoHelp.chm"; }
  // Only blanks in the folder part are encoded, and the page is appended as given, so callers
  // write an anchor in its encoded form.
  std::string Url(const std::string& page) const {
    std::string encoded = m_help;
    size_t space;
    while ((space = encoded.find(' ')) != std::string::npos) encoded.replace(space, 1, "%20");
    return "file://" + encoded + "/" + page;
  }

  RecordingLauncher m_launcher;
  ShellTempFolder m_folder;
  std::string m_help;
};

TEST_F(ShellHelp, TopicOpensItsPageAtTheAnchor) {
  EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), "::/HelpHtml/Settings.html#Default"), kLaunchStarted);
  // Names are found without regard to case, as the help file's topics were.
  EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), "::/helphtml/SETTINGS.HTML"), kLaunchStarted);
  // The second address carries the spelling found on disk, not the capitals and small letters of
  // the request.
  const std::vector<std::string> expected = {Url("HelpHtml/Settings.html#Default"), Url("HelpHtml/Settings.html")};
  EXPECT_EQ(m_launcher.targets, expected);
}

TEST_F(ShellHelp, PagesMayLieInAFolderNamedAfterTheHelpFile) {
  // WhatsNews.html exists only in this folder, so it can be found only by looking there. An empty
  // topic opens the index page.
  std::filesystem::create_directories(m_help + "/TessivoHelp/HelpHtml");
  std::ofstream(m_help + "/TessivoHelp/HelpHtml/WhatsNews.html") << "<html/>";
  std::ofstream(m_help + "/TessivoHelp/index.html") << "<html/>";
  EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), "::/HelpHtml/WhatsNews.html"), kLaunchStarted);
  EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), ""), kLaunchStarted);
  const std::vector<std::string> expected = {Url("TessivoHelp/HelpHtml/WhatsNews.html"), Url("TessivoHelp/index.html")};
  EXPECT_EQ(m_launcher.targets, expected);
}

TEST_F(ShellHelp, WithoutPagesTheHelpFileGoesToTheOpener) {
  EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), "::/HelpHtml/Unknown.html"), kLaunchStarted);
  // The opener gets the plain path of the help file, with neither a file scheme nor encoded
  // blanks.
  EXPECT_EQ(m_launcher.targets, std::vector<std::string>{HelpFile()});

  m_launcher.targets.clear();
  // Here the help file itself is missing as well, so nothing is left to open and the launcher must
  // not be called.
  std::string missing = m_folder.Path() + "/None/Help.chm";
  EXPECT_EQ(OpenHelpTopic(missing.c_str(), "::/HelpHtml/Settings.html"), kLaunchFileNotFound);
  EXPECT_TRUE(m_launcher.targets.empty());
}

TEST_F(ShellHelp, TopicsLeavingTheHelpFolderAreRefused) {
  // The file really exists outside the help folder, so the refusals below cannot come from a page
  // that was merely not found.
  std::ofstream(m_folder.Path() + "/secret.html") << "<html/>";
  // One topic climbs with slashes, one with backslashes, and one names a good page but has a line
  // break in its anchor. None may fall back to opening the help file either, as an unknown page
  // does.
  const char* topics[] = {"::/../secret.html", "::/HelpHtml/..\\..\\secret.html", "::/HelpHtml/Settings.html#a\nb"};
  for (const char* topic : topics) EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), topic), kLaunchFailed) << topic;
  EXPECT_TRUE(m_launcher.targets.empty());
}

TEST_F(ShellHelp, AnchorsArePercentEncoded) {
  // The first # separates page and anchor and stays as it is. Within the anchor the blank becomes
  // %20 and & becomes %26.
  EXPECT_EQ(OpenHelpTopic(HelpFile().c_str(), "::/HelpHtml/Settings.html#a b&c"), kLaunchStarted);
  EXPECT_EQ(m_launcher.targets, std::vector<std::string>{Url("HelpHtml/Settings.html#a%20b%26c")});
}

}  // namespace
