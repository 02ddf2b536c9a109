// Fuzz target: outline text files split into maps at marker lines. The
// split may not crash, its time must stay linear in the input, and every
// piece must be a stretch of the normalised text that holds no marker line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mapstructure/TopicText.h"

namespace {

bool IsMarkerLine(const std::string& line, const std::string& separator) {
  size_t i = 0;
  while (i < line.size() && IsSpaceChar(static_cast<unsigned char>(line[i]))) ++i;
  if (line.compare(i, 2, ">>") != 0) return false;
  i += 2;
  while (i < line.size() && IsSpaceChar(static_cast<unsigned char>(line[i]))) ++i;
  return line.compare(i, separator.size(), separator) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the separator's length, so that short separators
  // that the input matches often are tried too.
  if (size == 0) return 0;
  const std::string separators[] = {"New Map", "N", "Map"};
  const std::string& separator = separators[data[0] % 3];
  CString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  CStringArray items;
  const bool added = SplitTextAtMapMarkers(text, items, separator.c_str());
  const std::string normal = text.Str();
  if (normal.find('\n') != std::string::npos) std::abort();
  if (added != (items.GetSize() > 0)) std::abort();
  size_t total = 0;
  for (int i = 0; i < items.GetSize(); ++i) {
    const std::string piece = items[i].Str();
    if (piece.empty() || normal.find(piece) == std::string::npos) std::abort();
    total += piece.size();
    size_t start = 0;
    while (start <= piece.size()) {
      size_t end = piece.find('\r', start);
      if (end == std::string::npos) end = piece.size();
      if (IsMarkerLine(piece.substr(start, end - start), separator)) std::abort();
      start = end + 1;
    }
  }
  if (total > normal.size()) std::abort();
  return 0;
}
