// The built program as a user starts it: printing a map from the command
// line with no display, and showing its main window under a real X server
// (when Xvfb is installed), with a screenshot kept for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/ProgramSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TreePaths.h"

namespace {

namespace fs = std::filesystem;
using child_process::Capture;
using child_process::Child;
using child_process::HaveTool;
using program::PrivateSession;

std::map<std::string, std::string> ProgramEnvironment(PrivateSession& session, const std::string& platform) {
  return {{"XDG_CONFIG_HOME", std::getenv("XDG_CONFIG_HOME")},
          {"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")},
          {"XDG_DATA_HOME", std::getenv("XDG_DATA_HOME")},
          {"QT_QPA_PLATFORM", platform}};
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Prints the map from the command line, which starts the program, does its
// work and exits as a user's run does, and gives what it wrote to standard
// error. The leak check at exit reads the project's suppressions, as a run
// from scripts/run.sh does.
std::string ErrorsOfAPrintRun(PrivateSession& session, std::map<std::string, std::string> environment,
                              int* exitCode) {
  const fs::path map = session.Files() / "errors.pxd";
  fs::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", map, fs::copy_options::overwrite_existing);
  const fs::path errors = session.Files() / "stderr.txt";
  environment["LSAN_OPTIONS"] = std::string("suppressions=") + treepaths::SourceFolder() + "/tests/lsan.supp:print_suppressions=0";
  Child tessivo({treepaths::Program(), "/p", map.string()}, environment, errors.string());
  if (!tessivo.Started()) return "<not started>";
  *exitCode = tessivo.Wait(std::chrono::seconds(120));
  return FileText(errors);
}

TEST(Executable, AStartAndAnExitWriteNothingToStandardError) {
  PrivateSession session("stderr");
  session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  int exitCode = -1;
  EXPECT_EQ(ErrorsOfAPrintRun(session, ProgramEnvironment(session, "offscreen"), &exitCode), "");
  EXPECT_EQ(exitCode, 0);
}

// The only printer is the PDF one: the direct print writes the map's PDF beside it.
TEST(Executable, PrintingFromTheCommandLineLeavesAPdfOfTheMapAndEnds) {
  if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  PrivateSession session("print");
  session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  const fs::path map = session.Files() / "map.pxd";
  fs::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", map);
  Child tessivo({treepaths::Program(), "/p", map.string()}, ProgramEnvironment(session, "offscreen"));
  ASSERT_TRUE(tessivo.Started());
  EXPECT_EQ(tessivo.Wait(std::chrono::seconds(120)), 0);

  std::vector<fs::path> pdfs;
  for (const auto& entry : fs::recursive_directory_iterator(session.Files()))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string info = Capture("pdfinfo '" + pdfs[0].string() + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("\nPages:\\s+1\n"))) << info;
  const std::string text = Capture("pdftotext '" + pdfs[0].string() + "' -");
  for (const char* topic : {"Project", "Research", "Design", "Release"})
    EXPECT_NE(text.find(topic), std::string::npos) << topic << "\n" << text;
}

TEST(Executable, UnderARealXServerTheMainWindowShowsTheMap) {
  if (!HaveTool("Xvfb") || !HaveTool("xwininfo") || !HaveTool("import") || !HaveTool("convert"))
    GTEST_SKIP() << "Xvfb, xwininfo or ImageMagick is not installed";
  PrivateSession session("xserver");
  session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  const fs::path map = session.Files() / "map.pxd";
  fs::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", map);

  child_process::XServer server(57, "1280x1024x24");
  const std::string name = server.Name();
  ASSERT_FALSE(name.empty()) << "no X server could be started";

  std::map<std::string, std::string> environment = ProgramEnvironment(session, "xcb");
  environment["DISPLAY"] = name;
  Child tessivo({treepaths::Program(), map.string()}, environment);
  ASSERT_TRUE(tessivo.Started());

  // The program's top-level window, mapped, with its title.
  const std::regex titled("\"(Tessivo[^\"]*)\".*\\s(\\d+)x(\\d+)\\+");
  std::smatch found;
  std::string tree;
  bool shown = false;
  for (int i = 0; i < 600 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tree = Capture("DISPLAY=" + name + " xwininfo -root -children 2>/dev/null");
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
      if (!std::regex_search(line, found, titled)) continue;
      const int width = std::stoi(found[2]);
      const int height = std::stoi(found[3]);
      if (width * height < 1280 * 1024 / 2) continue;
      const std::string state = Capture("DISPLAY=" + name + " xwininfo -name '" + found[1].str() + "' 2>/dev/null");
      shown = state.find("Map State: IsViewable") != std::string::npos;
      if (shown) break;
    }
  }
  EXPECT_TRUE(shown) << tree;
  // The screen as a person would see it, once the first paints are done: a
  // loaded machine may take a while for them, so the picture is taken again
  // until it shows more than one colour or half a minute has passed.
  const fs::path artefacts = fs::path(treepaths::ProgramFolder()).parent_path() / "artefacts";
  fs::create_directories(artefacts);
  const fs::path shot = artefacts / "xserver-main-window.png";
  int colours = 0;
  for (int i = 0; i < 60 && colours <= 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fs::remove(shot);
    Capture("DISPLAY=" + name + " import -window root '" + shot.string() + "' 2>/dev/null");
    ASSERT_TRUE(fs::exists(shot));
    colours = std::atoi(Capture("convert '" + shot.string() + "' -format %k info: 2>/dev/null").c_str());
  }
  EXPECT_GT(colours, 1) << "the screen is of one colour";
  tessivo.Stop();

  // On a display the toolkit reaches for the desktop's services too; a run
  // that ends as a user's does still writes nothing to standard error.
  int exitCode = -1;
  EXPECT_EQ(ErrorsOfAPrintRun(session, environment, &exitCode), "");
  EXPECT_EQ(exitCode, 0);
  server.Stop();
}

}  // namespace
