// The configured-program starter: the program named by its path gets each
// argument whole, and a bare name is never looked up on the PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/shell/ProgramStarter.h"

namespace {

TEST(ProgramStarter, ArgumentsReachTheProgramWholeAndBareNamesAreRefused) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessivo-starter-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Blanks, '&' and ';' would split or chain commands in a shell.
  const std::filesystem::path made = folder / "a b&c;d";
  ASSERT_EQ(GetProgramStarter().Start("/usr/bin/touch", {made.string()}), 0);
  for (int wait = 0; wait < 500 && !std::filesystem::exists(made); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  EXPECT_EQ(GetProgramStarter().Start("touch", {(folder / "other").string()}), ENOENT);
  EXPECT_NE(GetProgramStarter().Start((folder / "missing").string(), {}), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
