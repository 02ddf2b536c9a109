// A fresh folder for one file-system test, removed with its contents after.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// Ties a uniquely named folder to an object's lifetime: the constructor makes it, the destructor
// removes it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessivo-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place. If it fails the constructor throws, so no object
    // exists without its folder.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  // A copy would delete the folder while the original still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::string Path(const std::string& name) const { return (m_root / name).string(); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The names in the folder, sorted; temporary files show up here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_root))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path m_root;
};
