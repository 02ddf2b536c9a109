// Fuzz target: a font file's own tables as an installed font brings them.
// The input is read twice: as a whole font file, whose table directory
// gives each face's 'head' table; and as the tables of one face, the first
// byte of each cut telling which of the read tables the next bytes are.
// Every head table found lies within the file, and reading the metric and
// name tables never reads outside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/gdi/FontTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t{1} << 20)) return 0;
  const std::string file(reinterpret_cast<const char*>(data), size);
  auto readAt = [&file](std::size_t offset, std::size_t count) {
    return offset >= file.size() ? std::string() : file.substr(offset, count);
  };
  for (const std::string& head : ReadFontFileHeadTables(readAt))
    if (head.size() > file.size() || head.size() > 1024) std::abort();

  static const char* const kTags[] = {"head", "hhea", "hmtx", "OS/2", "post", "name", "glyf"};
  std::map<std::string, std::string> tables;
  std::string_view rest(file);
  while (rest.size() >= 3) {
    const char* tag = kTags[static_cast<unsigned char>(rest[0]) % std::size(kTags)];
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(rest[1]) << 8 | static_cast<unsigned char>(rest[2]), rest.size() - 3);
    tables[tag] = std::string(rest.substr(3, length));
    rest.remove_prefix(3 + length);
  }
  FontDesignDefaults defaults;
  defaults.ascent = 900;
  defaults.descent = 200;
  FontFaceMetrics metrics;
  std::vector<std::uint16_t> advances;
  FontNameSet names;
  ReadFontMetricTables(
      [&tables](const char* tag) {
        auto it = tables.find(tag);
        return it == tables.end() ? std::string() : it->second;
      },
      defaults, metrics, advances, names);
  if (metrics.unitsPerEm < 1) std::abort();
  if (advances.size() * 4 > tables["hmtx"].size()) std::abort();
  if (static_cast<std::size_t>(names.family.GetLength()) > tables["name"].size() * 3) std::abort();
  return 0;
}
