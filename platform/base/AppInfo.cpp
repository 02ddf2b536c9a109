// The module path from /proc and the compiled-in version record.
#include "platform/base/AppInfo.h"

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/Paths.h"

#ifndef TESSIVO_VERSION_STRING
// Finds the running executable through the /proc/self/exe link, derives its folder from that path,
// and answers lookups in a version record fixed at build time. The folder set for testing is
// shared by the whole process, so a mutex guards it. A failed lookup yields an empty string.
#define TESSIVO_VERSION_STRING "0.0.0.0"
#endif

namespace {

std::mutex g_folderMutex;
std::string g_testFolder;

// Version numbers always have four parts, as the version record holds them.
std::string FourPartVersion(std::string version) {
  std::size_t parts = 1;
  for (char c : version) parts += c == '.';
  for (; parts < 4; ++parts) version += ".0";
  return version;
}

}  // namespace

CString AfxGetModuleFileName() {
  std::string buffer(256, '\0');
  // readlink truncates silently, so grow until the result fits.
  while (buffer.size() <= 65536) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return CString();
    // A result that exactly fills the buffer may have been cut, so only a shorter one is accepted.
    // readlink writes no terminator, hence the resize to the returned length.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return PathFromNative(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
  return CString();
}

CString AfxGetModuleFolder() {
  {
    std::lock_guard lock(g_folderMutex);
    if (!g_testFolder.empty()) return CString(std::string_view(g_testFolder));
  }
  const CString file = AfxGetModuleFileName();
  // Keeps the slash: "/opt/app/tool" gives "/opt/app/".
  const std::size_t slash = file.View().rfind('/');
  return slash == std::string_view::npos ? CString() : CString(file.View().substr(0, slash + 1));
}

void AfxSetModuleFolderForTesting(const char* folder) {
  std::lock_guard lock(g_folderMutex);
  g_testFolder = folder ? folder : "";
  if (!g_testFolder.empty() && g_testFolder.back() != '/') g_testFolder += '/';
}

CString AfxGetVersionString(const char* key) {
  if (!key) return CString();
  struct Entry {
    const char* key;
    std::string value;
  };
  static const Entry kRecord[] = {
      {"ProductVersion", FourPartVersion(TESSIVO_VERSION_STRING)},
      {"FileVersion", FourPartVersion(TESSIVO_VERSION_STRING)},
      {"ProductName", "Tessivo"},
      {"CompanyName", "Brightfold"},
      {"FileDescription", "Tessivo mind-map editor"},
      {"LegalCopyright", "Copyright (C) Brightfold"},
  };
  for (const Entry& entry : kRecord)
    if (std::strcmp(entry.key, key) == 0) return CString(std::string_view(entry.value));
  return CString();
}
