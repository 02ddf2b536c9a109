// Tests of how launch targets are judged and when confirmation is asked.
#include "platform/shell/Launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RecordingLauncher : public ILauncher {
 public:
  std::vector<std::string> launched;
  bool Launch(const std::string& target) override {
    launched.push_back(target);
    return true;
  }
};

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessivo-launch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    SetLauncher(&m_launcher);
    SetLaunchConfirmation(nullptr);
  }
  void TearDown() override {
    SetLauncher(nullptr);
    SetLaunchConfirmation(nullptr);
    fs::remove_all(m_root);
  }
  std::string Touch(const std::string& name, bool executable = false) {
    fs::path file = m_root / name;
    std::ofstream(file) << "echo hi\n";
    if (executable) chmod(file.c_str(), 0755);
    return file.string();
  }

  fs::path m_root;
  RecordingLauncher m_launcher;
};

TEST_F(LauncherTest, ClassifiesTargets) {
  struct Case {
    std::string target;
    LaunchKind kind;
  };
  const Case cases[] = {
      {"http://example.org/?q=$(rm -rf ~)", LaunchKind::Safe},
      {"HTTPS://example.org", LaunchKind::Safe},
      {"ftp://example.org/f", LaunchKind::Safe},
      {"mailto:me@example.org", LaunchKind::Safe},
      {"http:evil", LaunchKind::Invalid},
      {"javascript:alert(1)", LaunchKind::Program},
      {"file:///bin/sh", LaunchKind::Program},
      {"", LaunchKind::Invalid},
      {"--help", LaunchKind::Invalid},
      {"http://a\nb", LaunchKind::Invalid},
      {"relative/file.txt", LaunchKind::Invalid},
      {Touch("map.pxd"), LaunchKind::Safe},
      {Touch("notes.txt"), LaunchKind::Safe},
      {Touch("script.sh"), LaunchKind::Program},
      {Touch("App.Desktop"), LaunchKind::Program},
      {Touch("tool", true), LaunchKind::Program},
      {m_root.string(), LaunchKind::Safe},
      {(m_root / "absent.pxd").string(), LaunchKind::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyLaunchTarget(c.target), c.kind) << c.target;
}

TEST_F(LauncherTest, ProgramsNeedConfirmation) {
  std::string script = Touch("script.sh");
  EXPECT_EQ(LaunchTarget(script), kLaunchAccessDenied);
  EXPECT_TRUE(m_launcher.launched.empty());

  std::vector<std::string> asked;
  bool answer = false;
  SetLaunchConfirmation([&](const std::string& target) {
    asked.push_back(target);
    return answer;
  });
  EXPECT_EQ(LaunchTarget(script), kLaunchAccessDenied);
  answer = true;
  EXPECT_EQ(LaunchTarget(script), kLaunchStarted);
  EXPECT_EQ(asked, (std::vector<std::string>{script, script}));
  EXPECT_EQ(m_launcher.launched, (std::vector<std::string>{script}));
}

TEST_F(LauncherTest, SafeTargetsOpenWithoutAskingAndBadOnesNever) {
  bool asked = false;
  SetLaunchConfirmation([&](const std::string&) { return asked = true; });
  EXPECT_EQ(LaunchTarget("https://example.org"), kLaunchStarted);
  EXPECT_EQ(LaunchTarget(Touch("map.pxd")), kLaunchStarted);
  EXPECT_EQ(LaunchTarget((m_root / "gone").string()), kLaunchFileNotFound);
  EXPECT_EQ(LaunchTarget("-x"), kLaunchFailed);
  EXPECT_FALSE(asked);
  EXPECT_EQ(m_launcher.launched.size(), 2u);
}

}  // namespace
