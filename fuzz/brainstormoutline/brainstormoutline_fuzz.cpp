// Fuzzes the brainstorming dialog's outline reader: any text splits into
// items within its own bytes, the first the root and every other the child
// of one before it, in time linear in the text.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dialogs/BrainstormOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  // A copy of exactly the input, so that a read past the text is caught.
  const std::vector<char> bytes(data, data + size);
  const CString text(bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()));
  const std::vector<CBrainstormOutlineItem> items = ParseBrainstormOutline(text, ">>New Map", ">>Note: ", ">>Link: ");
  if (items.empty() || items.size() > size + 1) std::abort();
  if (items[0].parent != -1 || items[0].level != 0) std::abort();
  std::size_t characters = 0;
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (items[i].parent < 0 || static_cast<std::size_t>(items[i].parent) >= i) std::abort();
    if (items[i].level < 1) std::abort();
  }
  for (const CBrainstormOutlineItem& item : items) characters += static_cast<std::size_t>(item.text.GetLength());
  if (characters > size) std::abort();
  return 0;
}
