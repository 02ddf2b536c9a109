// Shared helpers of the shell stand-ins' tests: a temporary folder, an environment override and a recording spawner.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/shell/ProcessSpawner.h"

// A private folder removed with everything in it at the end of the scope.
class ShellTempFolder {
 public:
  ShellTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~ShellTempFolder() {
    std::error_code error;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(m_path, error);
  }
  ShellTempFolder(const ShellTempFolder&) = delete;
  ShellTempFolder& operator=(const ShellTempFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Sets an environment variable for the scope and restores it afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (m_old) setenv(m_name.c_str(), m_old->c_str(), 1);
    else unsetenv(m_name.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Records what would have run; starts nothing.
class RecordingSpawner : public IProcessSpawner {
 public:
  RecordingSpawner() { SetProcessSpawner(this); }
  ~RecordingSpawner() override { SetProcessSpawner(nullptr); }
  RecordingSpawner(const RecordingSpawner&) = delete;
  RecordingSpawner& operator=(const RecordingSpawner&) = delete;

  bool IsAvailable(const std::string& program) override { return installed.count(program) != 0; }
  int Run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    return exitStatus;
  }

  std::set<std::string> installed;
  std::vector<std::vector<std::string>> runs;
  int exitStatus = 0;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}
