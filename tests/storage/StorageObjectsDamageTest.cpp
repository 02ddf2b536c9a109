// Damaged compound files opened and walked through the storage objects: every failure is an error code, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "CompoundTestKit.h"
#include "storage/CStorageInfo.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"
#include "tests/support/TreePaths.h"

using namespace compoundkit;

namespace {

// Builds a small compound file in memory, damages or truncates copies of it and walks them through
// the storage objects, then walks the files of a corpus folder. WalkImage loads the bytes into a
// memory stream, opens a storage over it and hands that to Walk, which recurses through
// sub-storages and reads their streams. Only the undamaged sample has its stream count checked;
// for the other images, returning from the walk is the whole test.
constexpr StorageMode kRead = STG_READ | STG_NOCREATE;

// Reads every stream and the class information of every storage; returns
// how many streams it could open.
int Walk(SvStorage& storage, int depth = 0) {
  // A damaged directory can make a storage its own descendant, so this limit is what ends the
  // recursion.
  if (depth > 300) return 0;
  storage.GetClassId();
  storage.GetUserType();
  storage.NeedsConversion();
  CStorageInfoList list;
  storage.ListElements(list);
  int opened = 0;
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    const CStorageInfo& info = *list.Get(i);
    if (info.IsStorage()) {
      std::unique_ptr<SvStorage> sub(storage.OpenStorage(info.GetName(), kRead, 0));
      if (sub) opened += Walk(*sub, depth + 1);
      continue;
    }
    std::unique_ptr<SvStorageStream> stream(storage.OpenStream(info.GetName(), kRead, 0));
    if (!stream || stream->GetError() != STG_OK) continue;
    ++opened;
    std::uint8_t chunk[4096];
    // A short read ends the loop: 9000 bytes come as 4096, 4096 and 808.
    while (stream->Read(chunk, sizeof chunk) == sizeof chunk) {
    }
  }
  storage.ResetError();
  return opened;
}

Bytes SampleImage() {
  CMemoryStream memory(0, 4096);
  {
    SvStorage out(&memory, false);
    out.SetClass(CClassId(0x11223344, 0x5566, 0x7788, 1, 2, 3, 4, 5, 6, 7, 8), 0, "Sample");
    for (const char* name : {"one", "two"}) {
      std::unique_ptr<SvStorageStream> s(out.OpenStream(name, 0x0803, 0));
      // The second letter picks the size: "one" gets 300 bytes, "two" gets 9000.
      const Bytes data = Pattern(name[1] == 'n' ? 300 : 9000, 5);
      s->Write(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    std::unique_ptr<SvStorage> sub(out.OpenStorage("Sub", 0x0803, 0));
    std::unique_ptr<SvStorageStream> s(sub->OpenStream("inner", 0x0803, 0));
    s->Write("inner", 5);
    // The inner stream goes before its storage, and both go before the root commits.
    s.reset();
    sub.reset();
    EXPECT_TRUE(out.Commit());
  }
  memory.Flush();
  const auto* block = static_cast<const std::uint8_t*>(memory.GetBlock());
  return Bytes(block, block + memory.GetEndOfData());
}

int WalkImage(const Bytes& image) {
  CMemoryStream memory(0, 4096);
  memory.Write(image.data(), static_cast<std::uint32_t>(image.size()));
  memory.Flush();
  memory.Seek(0);
  SvStorage storage(&memory, false);
  // -1 sets a refused image apart from one that opens but yields no streams, which gives 0.
  if (storage.GetError() != STG_OK) return -1;
  return Walk(storage);
}

}  // namespace

TEST(StorageObjectsDamage, SampleWalksCompletely) {
  EXPECT_EQ(WalkImage(SampleImage()), 5) << "one, two, inner and the two object-information streams";
}

TEST(StorageObjectsDamage, EveryCorruptedWordFailsCleanly) {
  const Bytes image = SampleImage();
  // Each 32-bit word of the header, the tables and the directory in turn
  // takes values that name impossible pages, sizes and links.
  for (std::size_t at = 0; at + 4 <= image.size(); at += 4) {
    for (std::uint32_t value : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x00000003u, 0x00010000u}) {
      // A fresh copy each time keeps the damage to a single word.
      Bytes damaged = image;
      Put32(damaged, at, value);
      WalkImage(damaged);
    }
  }
  // 100 cuts inside the 512-byte header, 512 leaves the header alone, and 1500 ends between
  // multiples of 512.
  for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{512}, std::size_t{1500}, image.size() / 2})
    WalkImage(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min(cut, image.size()))));
}

TEST(StorageObjectsDamage, TheEngineCorpusOpensCleanly) {
  const std::filesystem::path corpus = std::filesystem::path(treepaths::SourceFolder()) / "fuzz/compoundfile/corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(item.path(), std::ios::binary);
    const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Files above 1 MiB are neither walked nor counted.
    if (image.size() > (1u << 20)) continue;
    WalkImage(image);
    ++files;
  }
  EXPECT_GT(files, 0);
}
