// Fuzz target: a drop handle's block taken from arbitrary bytes, as another
// program's file-list data reaches the readers: the path count, each path's
// length and its copy into buffers of the length asked and of one byte less,
// and the drop point. A path copied whole must have the length answered for
// it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ui/DropFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t{1} << 20)) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size);
  if (block == nullptr) return 0;
  if (void* bytes = GlobalLock(block)) {
    if (size > 0) std::memcpy(bytes, data, size);
    GlobalUnlock(block);
  }
  const auto drop = static_cast<HDROP>(block);
  const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && i < 256; ++i) {
    const UINT length = DragQueryFile(drop, i, nullptr, 0);
    if (length > size) std::abort();
    std::vector<char> buffer(length + 1, '\x7F');
    if (DragQueryFile(drop, i, buffer.data(), length + 1) != length || buffer[length] != '\0') std::abort();
    if (length > 0 && DragQueryFile(drop, i, buffer.data(), length) != length - 1) std::abort();
  }
  DragQueryFile(drop, count, nullptr, 0);
  POINT point{};
  DragQueryPoint(drop, &point);
  GlobalFree(block);
  return 0;
}
