// Fuzz target: outline texts read by the indented and the numbered reader.
// Neither may crash or recurse, and both must answer a tree: the central
// theme first, every other topic one level below a parent read before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "view/commands/OutlineParser.h"

namespace {

void CheckTree(const std::vector<COutlineEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const COutlineEntry& entry = entries[i];
    if (i == 0) {
      if (entry.m_Parent != -1 || entry.m_Level != 0) std::abort();
      continue;
    }
    if (entry.m_Parent < 0 || static_cast<size_t>(entry.m_Parent) >= i) std::abort();
    if (entry.m_Level != entries[static_cast<size_t>(entry.m_Parent)].m_Level + 1) std::abort();
    if (entry.m_Text.Find('\r') >= 0 || entry.m_Note.Find('\r') >= 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CString text(std::string_view(reinterpret_cast<const char*>(data), size));
  const COutlineMarkers markers{">>Note: ", ">>Link: "};
  CheckTree(ParseIndentedOutline(text, markers));
  std::vector<COutlineEntry> entries;
  const bool numbered = ParseNumberedOutline(text, markers, entries);
  const bool startsWithDigit = size > 0 && data[0] >= '0' && data[0] <= '9';
  if (numbered != startsWithDigit) std::abort();
  if (!numbered && !entries.empty()) std::abort();
  if (numbered && entries.empty()) std::abort();
  CheckTree(entries);
  return 0;
}
