// Fuzz target: arbitrary bytes as the clipboard block Paste Item reads
// (flag word, group, font table, library item record), and, when they
// read, the icon drawn from the object they hold.
#include <cstddef>
#include <cstdint>

#include "librarybar/LibraryObjectData.h"
#include "export/page/ObjectIcon.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/GdiFunctions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CPasteItemData read;
  if (ReadPasteItemData(data, size, read) != PasteItemRead::Read) return 0;
  if (read.iconDib.empty() && read.object != nullptr) {
    if (HBITMAP icon = DrawObjectIcon(*read.object, read.wholeGroup)) ::DeleteObject(icon);
  }
  return 0;
}
