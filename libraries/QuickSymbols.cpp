// The quick-symbol texts and their registry key.
#include "libraries/QuickSymbols.h"

#include <cstring>
#include <vector>

#include "platform/base/CrtCompat.h"
#include "platform/shell/Registry.h"

std::map<int, CString>& GetQuickSymbolTexts() {
  static std::map<int, CString> texts;
  return texts;
}

namespace {
// A value name that is a symbol number as SaveQuickSymbols writes it.
bool ParseSymbolNumber(const char* name, int* number) {
  if (!*name) return false;
  char* end = nullptr;
  const LONG value = CrtStrtol(name, &end, 10);
  if (*end || CrtFormat("%d", static_cast<int>(value)) != name) return false;
  *number = static_cast<int>(value);
  return true;
}
}  // namespace

void LoadQuickSymbols() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QuickSymbolsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD longestName = 0;
  DWORD longestData = 0;
  RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, &longestData,
                  nullptr, nullptr);
  std::vector<char> name(longestName + 1);
  std::vector<BYTE> data(longestData + 1);
  for (DWORD index = 0;; ++index) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size() - 1);
    DWORD type = 0;
    const LONG result = RegEnumValue(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    int number = 0;
    if (result != ERROR_SUCCESS || type != REG_SZ || !ParseSymbolNumber(name.data(), &number)) continue;
    data[dataSize] = 0;
    GetQuickSymbolTexts()[number] = CString(reinterpret_cast<const char*>(data.data()));
  }
  RegCloseKey(key);
}

bool SaveQuickSymbols() {
  RegDeleteKey(HKEY_CURRENT_USER, QuickSymbolsKey);
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CURRENT_USER, QuickSymbolsKey, &key) != ERROR_SUCCESS) return false;
  bool written = true;
  for (const auto& [number, text] : GetQuickSymbolTexts()) {
    const std::string name = CrtFormat("%d", number);
    const char* bytes = static_cast<const char*>(text);
    if (RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes),
                      static_cast<DWORD>(std::strlen(bytes) + 1)) != ERROR_SUCCESS)
      written = false;
  }
  RegCloseKey(key);
  return written;
}
