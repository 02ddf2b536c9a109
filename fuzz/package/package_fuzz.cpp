// Fuzz target: a stream given to the storage objects, then a package walked by names and opens taken from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "storage/CMemoryStream.h"
#include "storage/CStorageInfo.h"
#include "storage/SotStorage.h"
#include "storage/SotStorageStream.h"

namespace {

// Cuts the input in two: a prefix becomes the content of a memory stream that the root storage is
// opened on, and the rest is a script of operations. Drive runs that script, calling itself for
// child storages. One cursor is shared by every level, so bytes a child uses are gone for its
// parent, and the walk ends once the script is used up.
constexpr std::size_t kMaxInput = 1u << 16;
constexpr int kMaxPackageDepth = 4;

// Hands out the input after the stream's own bytes as small numbers and names.
class CInputCursor {
 public:
  CInputCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_offset >= m_size; }
  // Past the end this yields 0, so an operation cut short still runs, with zero operands.
  std::uint8_t Byte() { return AtEnd() ? 0 : m_data[m_offset++]; }
  // Takes up to 7 characters, fewer if the input ends. A zero byte cuts the name short, though the
  // bytes after it are still consumed.
  CString Name() {
    const std::size_t length = Byte() % 8;
    std::string name;
    for (std::size_t i = 0; i < length && !AtEnd(); ++i) name += static_cast<char>(Byte());
    return CString(name.c_str());
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

StorageMode ModeFrom(std::uint8_t byte) {
  static const StorageMode kModes[] = {STG_SHARE_EXCLUSIVE | STG_READ, STG_SHARE_EXCLUSIVE | STG_READWRITE,
                                       STG_READ | STG_NOCREATE, STG_READWRITE | STG_NOCREATE};
  return kModes[byte % 4];
}

void Drive(SotStorage& storage, CInputCursor& input, int depth) {
  char buffer[256];
  while (!input.AtEnd()) {
    const std::uint8_t op = input.Byte();
    const CString name = input.Name();
    switch (op % 10) {
      case 0: {
        std::unique_ptr<SotStorageStream> stream(storage.OpenStream(name, ModeFrom(input.Byte()), 0));
        if (!stream) break;
        std::string text(input.Byte(), 'x');
        stream->Write(text.data(), static_cast<std::uint32_t>(text.size()));
        stream->Seek(0);
        while (stream->Read(buffer, sizeof buffer) > 0) {
        }
        // An odd byte commits, so streams are also closed with their writes uncommitted.
        if (input.Byte() & 1) stream->Commit();
        break;
      }
      case 1:
      case 2: {
        if (depth >= kMaxPackageDepth) break;
        const StorageMode mode = ModeFrom(input.Byte());
        std::unique_ptr<SotStorage> child(op % 10 == 1 ? storage.OpenStorage(name, mode, 0)
                                                       : storage.OpenPackageStorage(name, mode, 0));
        if (child) Drive(*child, input, depth + 1);
        break;
      }
      case 3:
        storage.Remove(name);
        break;
      case 4:
        storage.Rename(name, input.Name());
        break;
      case 5:
        storage.Revert();
        break;
      case 6:
        storage.Commit();
        break;
      case 7: {
        CStorageInfoList list;
        storage.ListElements(list);
        break;
      }
      case 8: {
        SotStorage copy(CString(), STG_READWRITE, 0);
        storage.CopyTo(copy);
        break;
      }
      default:
        // Operation 9 ends a child's walk and hands the remaining script to its parent; at the
        // root it does nothing.
        if (depth > 0) return;
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  // The first byte says how much of the rest is the stream's content.
  const std::size_t streamSize = std::min<std::size_t>(data[0], size - 1);
  // Declared before the storage that takes its address, so it is destroyed after it.
  CMemoryStream stream;
  stream.Write(data + 1, static_cast<std::uint32_t>(streamSize));
  stream.Seek(0);
  SotStorage storage(&stream);
  // With size 100 and a first byte of 10, the stream gets bytes 1 to 10 and the cursor the 89 from
  // byte 11 on.
  CInputCursor input(data + 1 + streamSize, size - 1 - streamSize);
  Drive(storage, input, 0);
  return 0;
}
