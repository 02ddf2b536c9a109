// The process-wide table of clipboard formats registered by name.
#include "platform/shell/ClipboardFormats.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

// Hands out numbers for clipboard format names and finds the names again by number. Both functions
// share one process-wide table and hold its mutex throughout their lookup, so threads registering
// the same name at once get the same number. Entries go into both maps together and are never
// removed.
constexpr UINT kLastFormat = 0xFFFF;

struct FormatTable {
  std::mutex mutex;
  std::map<std::string, UINT> byName;  // upper-cased name -> number
  std::map<UINT, std::string> byNumber;  // number -> the name as first registered
};

FormatTable& Table() {
  static FormatTable table;
  return table;
}

std::string UpperCase(const char* name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

UINT RegisterClipboardFormat(LPCSTR name) {
  if (name == nullptr || *name == '\0') return 0;
  const std::string key = UpperCase(name);
  FormatTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.byName.find(key);
  if (it != table.byName.end()) return it->second;
  // The count doubles as the next free offset, which works only while nothing is erased: the third
  // name gets 0xC002.
  const UINT format = CF_REGISTERED_FIRST + static_cast<UINT>(table.byName.size());
  if (format > kLastFormat) return 0;
  table.byName.emplace(key, format);
  table.byNumber.emplace(format, name);
  return format;
}

int GetClipboardFormatName(UINT format, LPSTR name, int size) {
  if (name == nullptr || size <= 0) return 0;
  FormatTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.byNumber.find(format);
  if (it == table.byNumber.end()) {
    name[0] = '\0';
    return 0;
  }
  // One byte is kept for the terminator: a size of 4 cuts "Rich" to "Ric" and returns 3.
  const std::size_t length = std::min(it->second.size(), static_cast<std::size_t>(size - 1));
  it->second.copy(name, length);
  name[length] = '\0';
  return static_cast<int>(length);
}
