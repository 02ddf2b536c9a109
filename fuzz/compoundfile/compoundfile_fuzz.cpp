// Fuzz target: a compound file from memory, opened, checked and walked through every storage and stream,
// then opened again writable and changed and committed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/CCompoundChecker.h"
#include "storage/CCompoundIo.h"
#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/CMemoryStream.h"

namespace {

void ReadEverything(CCompoundIo& io) {
  std::vector<CDirEntry*> pending{io.GetDirectory()->GetRoot()};
  std::vector<std::uint8_t> buffer(4096);
  while (!pending.empty()) {
    CDirEntry* storage = pending.back();
    pending.pop_back();
    std::vector<CAvlNode*> nodes;
    if (*storage->ChildSlot() != nullptr) nodes.push_back(*storage->ChildSlot());
    while (!nodes.empty()) {
      auto* entry = static_cast<CDirEntry*>(nodes.back());
      nodes.pop_back();
      if (entry->Left() != nullptr) nodes.push_back(entry->Left());
      if (entry->Right() != nullptr) nodes.push_back(entry->Right());
      if (entry->IsStorage()) {
        pending.push_back(entry);
        continue;
      }
      if (!entry->OpenStream(false)) {
        io.ResetError();
        continue;
      }
      while (entry->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size())) == buffer.size()) {
      }
      io.ResetError();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Allocation may rightly use every page the table covers (128 per table
  // page), so the input is kept small enough for that to stay cheap.
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> copy(data, data + size);
  {
    CCompoundIo io;
    io.SetStream(new CMemoryStream(copy.data(), static_cast<std::uint32_t>(copy.size()), STG_READ), true);
    if (io.Load()) {
      CCompoundChecker(io).Run();
      ReadEverything(io);
    }
  }
  {
    // The same bytes opened for writing: allocation over a damaged table
    // must fail cleanly too.
    auto* stream = new CMemoryStream(0, 4096);
    stream->Write(copy.data(), static_cast<std::uint32_t>(copy.size()));
    stream->Flush();
    stream->Seek(0);
    CCompoundIo io;
    io.SetStream(stream, true);
    if (io.Load()) {
      CDirectoryStream& dir = *io.GetDirectory();
      if (CDirEntry* entry = dir.Create(dir.GetRoot(), "fuzz", CDirRecord::TYPE_STREAM)) {
        const std::vector<std::uint8_t> bytes(5000, 0x5A);
        entry->Write(bytes.data(), 100);
        entry->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      }
      io.CommitAll();
    }
  }
  return 0;
}
