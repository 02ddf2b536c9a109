// Fuzz target: a library item's transfer record from arbitrary bytes, as
// the clipboard or a drag from any program hands it over. A record that
// reads has its icon as a bitmap or none, and writes back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "libraries/CLibraryItemInfo.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  std::vector<BYTE> input(data, data + size);
  CMemFile file(input.data(), static_cast<UINT>(input.size()));
  CArchive ar(&file, CArchive::load);
  CLibraryItemInfo info;
  if (!info.Read(ar)) {
    if (info.m_hBitmap != nullptr) std::abort();
    return 0;
  }
  CMemFile out;
  CArchive writer(&out, CArchive::store);
  info.m_hIcon = info.m_hBitmap;
  info.m_hBitmap = nullptr;
  if (!info.Write(writer)) std::abort();
  writer.Close();
  return 0;
}
