/*
 * Stores a list of paths under the current user's registry key as one binary value, with a zero
 * byte after each path. Read passes the raw bytes through Split and Write builds them with Join; a
 * registry failure gives an empty list when reading and goes unreported when writing.
 */
#include "dialogs/CustomLibraryList.h"

#include <algorithm>
#include <cstring>

#include "platform/shell/Registry.h"

namespace custom_libraries {

std::vector<CString> Split(const BYTE* data, std::size_t size) {
  std::vector<CString> paths;
  if (data == nullptr) return paths;
  std::size_t start = 0;
  while (start < size && static_cast<int>(paths.size()) < kMaxPaths) {
    const void* zero = std::memchr(data + start, 0, size - start);
    const std::size_t end = zero != nullptr ? static_cast<std::size_t>(static_cast<const BYTE*>(zero) - data) : size;
    // Two zero bytes in a row enclose no path, so A, 0, 0, B gives A and B; a last path without
    // its zero runs to size.
    if (end > start)
      paths.emplace_back(CString(reinterpret_cast<const char*>(data + start), static_cast<int>(end - start)));
    start = end + 1;
  }
  return paths;
}

std::vector<BYTE> Join(const std::vector<CString>& paths) {
  std::vector<BYTE> value;
  for (const CString& path : paths) {
    const auto* text = reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(path));
    value.insert(value.end(), text, text + path.GetLength());
    value.push_back(0);
  }
  return value;
}

std::vector<CString> Read() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::vector<CString> paths;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueEx(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
      size > 0) {
    std::vector<BYTE> data(size);
    // The first query asked only for the size, this one fills the buffer; the call rewrites size,
    // so the smaller of it and the buffer's length bounds what Split reads.
    if (RegQueryValueEx(key, kValue, nullptr, &type, data.data(), &size) == ERROR_SUCCESS && type == REG_BINARY)
      paths = Split(data.data(), std::min<std::size_t>(size, data.size()));
  }
  RegCloseKey(key);
  return paths;
}

void Write(const std::vector<CString>& paths) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return;
  const std::vector<BYTE> value = Join(paths);
  RegSetValueEx(key, kValue, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
  RegCloseKey(key);
}

}  // namespace custom_libraries
