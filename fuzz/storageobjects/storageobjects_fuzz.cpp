// Fuzz target: a compound file from memory opened through the storage objects,
// every storage's class information and every stream read.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/CMemoryStream.h"
#include "storage/CStorageInfo.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"

namespace {

constexpr StorageMode kRead = STG_READ | STG_NOCREATE;

void Walk(SvStorage& storage, int depth) {
  // Deeper nesting than this reads no new code.
  if (depth > 32) return;
  storage.GetClassId();
  storage.GetUserType();
  storage.NeedsConversion();
  CStorageInfoList list;
  storage.ListElements(list);
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    const CStorageInfo& info = *list.Get(i);
    if (info.IsStorage()) {
      std::unique_ptr<SvStorage> sub(storage.OpenStorage(info.GetName(), kRead, 0));
      if (sub) Walk(*sub, depth + 1);
      continue;
    }
    std::unique_ptr<SvStorageStream> stream(storage.OpenStream(info.GetName(), kRead, 0));
    if (!stream || stream->GetError() != STG_OK) continue;
    std::uint8_t chunk[4096];
    while (stream->Read(chunk, sizeof chunk) == sizeof chunk) {
    }
  }
  storage.ResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  CMemoryStream memory(0, 4096);
  memory.Write(data, static_cast<std::uint32_t>(size));
  memory.Flush();
  memory.Seek(0);
  SvStorage storage(&memory, false);
  if (storage.GetError() == STG_OK) Walk(storage, 0);
  return 0;
}
