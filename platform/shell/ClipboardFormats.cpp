// The process-wide table of clipboard formats registered by name.
#include "platform/shell/ClipboardFormats.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr UINT kLastFormat = 0xFFFF;

struct FormatTable {
  std::mutex mutex;
  std::map<std::string, UINT> byName;  // upper-cased name -> number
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
  const UINT format = CF_REGISTERED_FIRST + static_cast<UINT>(table.byName.size());
  if (format > kLastFormat) return 0;
  table.byName.emplace(key, format);
  return format;
}
