// Helpers for compound-file engine tests: an engine over a growing memory stream, and whole-stream transfers.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/CCompoundIo.h"
#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/CMemoryStream.h"

namespace compoundkit {

using Bytes = std::vector<std::uint8_t>;

// Runs the compound-file engine against memory instead of disk and decodes the bytes it leaves
// behind without the engine's help. A test builds a MemoryCompound, empty or from an existing
// image, edits it through Dir, Root and AddStream, and takes the resulting bytes with Image.
// RawDirectory follows the directory's sector chain with RawChain and decodes each record through
// Le16 and Le32, so what was written is judged by a second, separate reader. The raw functions
// take offsets as they come, so they need a complete image with 512-byte sectors.
inline std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
inline std::uint16_t Le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes data(size);
  // 131 is odd, so the first term alone repeats every 256 bytes; adding i >> 8 makes neighbouring
  // 256-byte blocks differ. With seed 1, byte 0 is 7 and byte 256 is 8, so swapped sectors show
  // up.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return data;
}

// An engine over an in-memory file.
struct MemoryCompound {
  CMemoryStream* stream;
  CCompoundIo io;

  MemoryCompound() : stream(new CMemoryStream(0, 4096)) { io.SetStream(stream, true); }
  explicit MemoryCompound(const Bytes& image) : stream(new CMemoryStream(0, 4096)) {
    stream->Write(image.data(), static_cast<std::uint32_t>(image.size()));
    stream->Flush();
    // The write left the position at the end of the image; the engine is given the stream at its
    // start.
    stream->Seek(0);
    io.SetStream(stream, true);
  }

  // Copies what has reached the stream. Changes the engine has not yet written out are not in the
  // copy.
  Bytes Image() {
    stream->Flush();
    const auto* block = static_cast<const std::uint8_t*>(stream->GetBlock());
    return Bytes(block, block + stream->GetEndOfData());
  }
  CDirectoryStream& Dir() { return *io.GetDirectory(); }
  CDirEntry* Root() { return io.GetDirectory()->GetRoot(); }
};

inline CDirEntry* AddStream(CDirectoryStream& dir, CDirEntry* parent, const char* name, const Bytes& data) {
  CDirEntry* entry = dir.Create(parent, name, CDirRecord::TYPE_STREAM);
  // A failed Create comes back to the caller as null, and empty data leaves the new entry
  // unwritten.
  if (entry != nullptr && !data.empty()) entry->Write(data.data(), static_cast<std::uint32_t>(data.size()));
  return entry;
}

inline Bytes ReadAll(CDirEntry* entry) {
  Bytes data(entry->GetSize());
  entry->Seek(0);
  const std::uint32_t got = entry->Read(data.data(), static_cast<std::uint32_t>(data.size()));
  // A short read gives a shorter result, so comparing with the expected bytes fails instead of
  // passing on zero filling.
  data.resize(got);
  return data;
}

}  // namespace compoundkit

namespace compoundkit {

// The directory records of a small image, read straight from its bytes
// (header table slots only), for tests that look at what was written.
struct RawRecord {
  std::u16string name;
  std::uint8_t type = 0;
  std::uint8_t colour = 0;
  std::int32_t left = -1, right = -1, child = -1, start = -2;
  std::uint32_t size = 0;
  std::size_t offset = 0;  // of the record in the image
};

inline std::vector<std::int32_t> RawChain(const Bytes& image, std::int32_t start) {
  std::vector<std::int32_t> fat;
  for (int slot = 0; slot < 109; ++slot) {
    // The cast turns slot values from 0x80000000 up into negatives, and the first of these ends
    // the table. Sector n starts at 512 + 512 * n because the header fills the first 512 bytes:
    // sector 3 is at 2048.
    const auto page = static_cast<std::int32_t>(Le32(image, 76 + 4 * slot));
    if (page < 0) break;
    for (int i = 0; i < 128; ++i) fat.push_back(static_cast<std::int32_t>(Le32(image, 512 + 512 * page + 4 * i)));
  }
  std::vector<std::int32_t> chain;
  // Negative markers end the chain. The size limit stops a chain that loops back on itself, since
  // a valid one cannot have more sectors than the table has entries.
  for (std::int32_t p = start; p >= 0 && static_cast<std::size_t>(p) < fat.size() && chain.size() < fat.size(); p = fat[p])
    chain.push_back(p);
  return chain;
}

inline std::vector<RawRecord> RawDirectory(const Bytes& image) {
  std::vector<RawRecord> records;
  for (std::int32_t page : RawChain(image, static_cast<std::int32_t>(Le32(image, 48)))) {
    for (int i = 0; i < 4; ++i) {
      RawRecord r;
      r.offset = 512 + 512 * static_cast<std::size_t>(page) + 128 * i;
      // The stored length counts bytes and includes the terminating zero: "Root Entry" is stored
      // as 22, which gives 10 units. A length of 0 gives -1 and so an empty name.
      const int units = Le16(image, r.offset + 64) / 2 - 1;
      for (int u = 0; u < units && u < 32; ++u) r.name.push_back(static_cast<char16_t>(Le16(image, r.offset + 2 * u)));
      r.type = image[r.offset + 66];
      r.colour = image[r.offset + 67];
      r.left = static_cast<std::int32_t>(Le32(image, r.offset + 68));
      r.right = static_cast<std::int32_t>(Le32(image, r.offset + 72));
      r.child = static_cast<std::int32_t>(Le32(image, r.offset + 76));
      r.start = static_cast<std::int32_t>(Le32(image, r.offset + 116));
      r.size = Le32(image, r.offset + 120);
      // Unused records are kept too, so an index in the result equals the record number that left,
      // right and child refer to.
      records.push_back(r);
    }
  }
  return records;
}

// Searches in record order and ignores the tree, so of two equal names in different storages the
// first record wins. The pointer is valid only while the vector is unchanged.
inline const RawRecord* RawFind(const std::vector<RawRecord>& records, const std::u16string& name) {
  for (const RawRecord& r : records)
    if (r.type != 0 && r.name == name) return &r;
  return nullptr;
}

}  // namespace compoundkit
