// A scratch folder per test for running one of the build's tool programs:
// input files written there, the tool's error output kept there, and the
// folder removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class ToolRunTest : public ::testing::Test {
 protected:
  explicit ToolRunTest(const char* prefix) : m_prefix(prefix) {}

  void SetUp() override {
    static std::atomic<int> counter{0};
    m_dir = std::filesystem::temp_directory_path() /
            (m_prefix + "-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_dir / name, std::ios::binary) << text;
    return m_dir / name;
  }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the command with its error output into the folder; the exit status.
  int RunTool(const std::string& command) const {
    const int status = std::system((command + " 2>'" + (m_dir / "stderr").string() + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Errors() const { return Read(m_dir / "stderr"); }

  std::filesystem::path m_dir;

 private:
  std::string m_prefix;
};
