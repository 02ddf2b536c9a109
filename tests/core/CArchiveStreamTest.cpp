// The native archive stream: buffer set-up, stored forms, transfers larger
// than the buffer, the end of the data and damaged lengths.
#include "core/CArchiveStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/base/CMemFile.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "tests/support/ByteBuilder.h"

namespace {

// Largest request seen since this was last set to zero. Its constructor is constexpr, so the value
// is ready even for allocations made while other globals are still being constructed.
std::atomic<std::size_t> g_largestAllocation{0};

}  // namespace

// Every allocation in this program passes here, so a test can see whether
// reading crafted data asked for a huge block.
void *operator new(std::size_t size) {
  std::size_t seen = g_largestAllocation.load();
  // Raises the mark without a lock. A failed exchange loads the current value into seen, so the
  // loop ends once this size is stored or another thread has recorded one at least as large.
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would look like a failure here; asking for one byte instead
  // leaves null to mean that memory ran out.
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Blocks come from malloc above, so both forms of delete must hand them to free. The default array
// forms of new and delete forward to these.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

using bytes::ByteBuilder;

// The bytes a storing stream leaves in a memory file.
std::vector<BYTE> Stored(const std::function<void(CArchiveStream &)> &store, int bufferSize = 4096) {
  CMemFile file;
  {
    // The inner scope destroys the stream before the file's bytes are collected, and the file
    // outlives the stream that points to it.
    CArchiveStream ar(&file, CArchiveStream::store, bufferSize);
    store(ar);
    ar.Flush();
  }
  return bytes::FileBytes(file);
}

// A loading stream over a copy of the bytes.
struct Loader {
  // The comma expression fills the file before the stream is constructed on it. Members are
  // initialised in declaration order, so file must stay declared before ar; that order also
  // destroys the stream first.
  explicit Loader(const std::vector<BYTE> &data, int bufferSize = 4096)
      : ar(&(bytes::FillFile(file, data), file), CArchiveStream::load, bufferSize) {}
  CMemFile file;
  CArchiveStream ar;
};

// Runs the action and turns a CArchiveException into its cause, or none if nothing is thrown.
// Exceptions of other types pass through and fail the test.
int ArchiveCause(const std::function<void()> &action) {
  try {
    action();
  } catch (const CArchiveException &e) {
    return e.m_cause;
  }
  return CArchiveException::none;
}

TEST(CArchiveStream, BufferIsNeverBelow128Bytes) {
  BYTE callerBuffer[100];
  CMemFile file;
  struct Case {
    int requested;
    void *buffer;
    int expected;
  } cases[] = {
      {0, nullptr, 128}, {100, nullptr, 128}, {100, callerBuffer, 128}, {-5, nullptr, 128}, {4096, nullptr, 4096}};
  for (const Case &c : cases) {
    CArchiveStream ar(&file, CArchiveStream::store, c.requested, c.buffer);
    EXPECT_EQ(ar.GetBufferSize(), c.expected) << c.requested;
    // A caller buffer too small to use is never written to.
    std::fill(std::begin(callerBuffer), std::end(callerBuffer), 0xAB);
    // Stored low byte first, this value would put 0x04 in callerBuffer[0] if the stream used that
    // buffer, so an unchanged 0xAB shows that it did not.
    ar.WriteInt32(0x01020304);
    EXPECT_EQ(callerBuffer[0], 0xAB) << c.requested;
    ar.Flush();
  }
}

// At exactly 128 bytes the caller's buffer is large enough to be used in place. The value's low
// byte, 1, shows up in it at once, while the file stays empty until the closing brace destroys the
// stream; there is no Flush here on purpose.
TEST(CArchiveStream, DestructorWritesWhatIsBufferedIntoTheCallersBuffer) {
  BYTE callerBuffer[128] = {};
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store, sizeof callerBuffer, callerBuffer);
    ar.WriteInt32(0x04030201);
    EXPECT_EQ(callerBuffer[0], 1);
    EXPECT_EQ(file.GetLength(), 0u);  // nothing reaches the file before a flush
  }
  EXPECT_EQ(bytes::FileBytes(file), (std::vector<BYTE>{1, 2, 3, 4}));
}

// Only the lowest bit picks the direction: 0 and 2 store, 1 and 3 load, so setting the second bit
// changes nothing.
TEST(CArchiveStream, ModeBitZeroLoads) {
  CMemFile file;
  for (UINT mode : {0u, 2u}) EXPECT_TRUE(CArchiveStream(&file, mode).IsStoring()) << mode;
  for (UINT mode : {1u, 3u}) EXPECT_TRUE(CArchiveStream(&file, mode).IsLoading()) << mode;
}

TEST(CArchiveStream, ValuesHaveTheirStoredForms) {
  // Each form is checked from both sides: store must produce the expected bytes, and checkLoad
  // reads those same hand-written bytes. A matching mistake in writing and reading therefore
  // cannot cancel out.
  struct Case {
    const char *what;
    std::function<void(CArchiveStream &)> store;
    std::vector<BYTE> expected;
    std::function<void(CArchiveStream &)> checkLoad;
  };
  HGLOBAL twoBytes = GlobalAlloc(GMEM_MOVEABLE, 2);
  // Each GlobalLock on this movable block adds to its lock count, so the two locks here need the
  // two unlocks below before the block is free to move again.
  static_cast<BYTE *>(GlobalLock(twoBytes))[0] = 0xC1;
  static_cast<BYTE *>(GlobalLock(twoBytes))[1] = 0xC2;
  GlobalUnlock(twoBytes);
  GlobalUnlock(twoBytes);
  const Case cases[] = {
      {"byte", [](CArchiveStream &ar) { ar.WriteByte(0xFE); }, ByteBuilder().Int8(0xFE),
       [](CArchiveStream &ar) { EXPECT_EQ(ar.ReadByte(), 0xFE); }},
      {"int16", [](CArchiveStream &ar) { ar.WriteInt16(-2); }, ByteBuilder().Int16(0xFFFE),
       [](CArchiveStream &ar) { EXPECT_EQ(ar.ReadInt16(), -2); }},
      {"int32", [](CArchiveStream &ar) { ar.WriteInt32(0x11223344); }, ByteBuilder().Raw({0x44, 0x33, 0x22, 0x11}),
       [](CArchiveStream &ar) { EXPECT_EQ(ar.ReadInt32(), 0x11223344); }},
      {"double", [](CArchiveStream &ar) { ar.WriteDouble(2.5); }, ByteBuilder().Raw({0, 0, 0, 0, 0, 0, 4, 0x40}),
       [](CArchiveStream &ar) { EXPECT_EQ(ar.ReadDouble(), 2.5); }},
      {"empty string", [](CArchiveStream &ar) { ar.WriteString(""); }, ByteBuilder().Raw({0, 0, 0, 0}),
       [](CArchiveStream &ar) {
         // Starting from "old" shows that a zero count empties the string rather than leaving it
         // as it was.
         CString text("old");
         ar.ReadString(text);
         EXPECT_STREQ(text, "");
       }},
      {"string", [](CArchiveStream &ar) { ar << CString("abc"); }, ByteBuilder().Raw({3, 0, 0, 0, 'a', 'b', 'c'}),
       [](CArchiveStream &ar) {
         CString text;
         ar >> text;
         EXPECT_STREQ(text, "abc");
       }},
      {"text without count", [](CArchiveStream &ar) { ar.WriteText("xy"); }, ByteBuilder().Raw("xy"),
       [](CArchiveStream &ar) {
         // The buffer holds one character more than is asked for. Filled with ones, it compares
         // equal to "xy" only if ReadChars writes the terminator at index 2.
         char buffer[3] = {1, 1, 1};
         EXPECT_STREQ(ar.ReadChars(buffer, 2), "xy");
       }},
      {"null block", [](CArchiveStream &ar) { ar.WriteGlobal(nullptr); }, ByteBuilder().Raw({0xFF, 0xFF, 0xFF, 0xFF}),
       [](CArchiveStream &ar) {
         // A handle that is not null to begin with proves that the stored length of -1 sets it to
         // null. This counts as success, unlike the damaged lengths tested further down.
         HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
         EXPECT_TRUE(ar.ReadGlobal(block));
         EXPECT_EQ(block, nullptr);
       }},
      {"block", [&](CArchiveStream &ar) { ar << twoBytes; }, ByteBuilder().Int32(2).Raw({0xC1, 0xC2}),
       [](CArchiveStream &ar) {
         HGLOBAL block = nullptr;
         ar >> block;
         ASSERT_NE(block, nullptr);
         ASSERT_EQ(GlobalSize(block), 2u);
         EXPECT_EQ(static_cast<BYTE *>(GlobalLock(block))[1], 0xC2);
         // The block that was read belongs to the caller, who has to free it.
         GlobalFree(block);
       }},
      {"red",
       [](CArchiveStream &ar) {
         // SerializeColor serves both directions through the same variable, writing or setting it
         // according to the stream's mode. A colour takes three 32-bit words: red, green, blue.
         COLORREF red = RGB(255, 0, 0);
         SerializeColor(ar, red);
       },
       ByteBuilder().Int32(255).Int32(0).Int32(0),
       [](CArchiveStream &ar) {
         COLORREF color = 0;
         SerializeColor(ar, color);
         EXPECT_EQ(color, RGB(255, 0, 0));
       }},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Stored(c.store), c.expected) << c.what;
    Loader loader(c.expected);
    c.checkLoad(loader.ar);
    // Nothing may be left over: a load that gives the right value but takes too few bytes would
    // shift whatever is read after it.
    EXPECT_EQ(loader.ar.BytesLeft(), 0u) << c.what;
  }
  GlobalFree(twoBytes);

  // Only the low byte of each colour word counts.
  Loader loader(ByteBuilder().Int32(0x1FF).Int32(0x280).Int32(0x7F));
  COLORREF color = 0;
  SerializeColor(loader.ar, color);
  EXPECT_EQ(color, RGB(0xFF, 0x80, 0x7F));
}

TEST(CArchiveStream, ReadingPastTheEndThrowsEndOfFile) {
  // After the 7 only two bytes remain, so a four-byte read must throw rather than return a partly
  // filled value.
  Loader twoLeft(ByteBuilder().Int32(7).Int16(1));
  EXPECT_EQ(twoLeft.ar.ReadInt32(), 7);
  EXPECT_EQ(ArchiveCause([&] { twoLeft.ar.ReadInt32(); }), CArchiveException::endOfFile);

  // The count promises five characters and only three follow.
  Loader shortString(ByteBuilder().Int32(5).Raw("abc"));
  CString text;
  EXPECT_EQ(ArchiveCause([&] { shortString.ar.ReadString(text); }), CArchiveException::endOfFile);

  // Read itself reports the short count instead.
  Loader raw(ByteBuilder().Raw("abc"));
  char buffer[8];
  EXPECT_EQ(raw.ar.Read(buffer, 8), 3u);
}

// The reads take 4 + 4 + 2 = 10 bytes, while the 128-byte buffer has already moved the file
// further on. FlushBuffer puts the file position back to 10 and drops the rest of the buffer, so
// the next read gets data[10], which is 10.
TEST(CArchiveStream, FlushBufferLeavesTheFileAfterWhatWasConsumed) {
  std::vector<BYTE> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
  Loader loader(data, 128);
  loader.ar.ReadInt32();
  loader.ar.ReadInt32();
  loader.ar.ReadInt16();
  EXPECT_GT(loader.file.GetPosition(), 10u);  // the buffer read ahead
  loader.ar.FlushBuffer();
  EXPECT_EQ(loader.file.GetPosition(), 10u);
  EXPECT_EQ(loader.ar.ReadByte(), 10);
}

TEST(CArchiveStream, TransfersAroundTheBufferSizeGiveTheSameBytes) {
  // Sizes below, at and past the 128-byte buffer and its multiples, each
  // behind an odd prefix so that the buffer is never aligned.
  for (UINT size : {1u, 127u, 128u, 129u, 256u, 300u, 1000u, 4097u}) {
    std::vector<BYTE> payload(size);
    // Seven is odd, so the pattern repeats only after 256 bytes, and a block dropped or doubled at
    // 128 bytes shows up in the comparison.
    for (UINT i = 0; i < size; ++i) payload[i] = static_cast<BYTE>(i * 7 + 3);
    const std::vector<BYTE> stored = Stored(
        [&](CArchiveStream &ar) {
          ar.WriteByte(0x5A);
          ar.Write(payload.data(), size);
          // The closing -1 proves that the position is still right after the large transfer, both
          // in storing and in loading.
          ar.WriteInt32(-1);
        },
        128);
    const std::vector<BYTE> expected =
        ByteBuilder().Int8(0x5A).Raw(std::string_view(reinterpret_cast<const char *>(payload.data()), size)).Int32(-1);
    ASSERT_EQ(stored, expected) << size;

    Loader loader(stored, 128);
    EXPECT_EQ(loader.ar.ReadByte(), 0x5A);
    std::vector<BYTE> read(size);
    EXPECT_EQ(loader.ar.Read(read.data(), size), size);
    EXPECT_EQ(read, payload) << size;
    EXPECT_EQ(loader.ar.ReadInt32(), -1) << size;
  }
}

// A string comes back the same whether its bytes lie whole in the buffer,
// run past its end or are longer than it, read into a string or seen as a
// view.
TEST(CArchiveStream, StringsReadTheSameInsideAndAcrossTheBuffer) {
  // The prefix byte and the four-byte count come first, so lengths 122, 123 and 124 end the first
  // string one byte before, exactly at and one byte past byte 128 of the data.
  for (int length : {0, 1, 100, 122, 123, 124, 127, 128, 129, 300}) {
    std::string text(static_cast<std::size_t>(length), ' ');
    for (int i = 0; i < length; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
    const std::vector<BYTE> stored = Stored(
        [&](CArchiveStream &ar) {
          ar.WriteByte(0x5A);
          ar << CString(text.c_str());
          // The second copy is for ReadStringView; it starts where the first one ended, so it
          // meets the buffer's edge at other offsets.
          ar << CString(text.c_str());
          ar.WriteInt32(-1);
        },
        128);
    Loader loader(stored, 128);
    EXPECT_EQ(loader.ar.ReadByte(), 0x5A);
    CString read("old");
    loader.ar.ReadString(read);
    EXPECT_EQ(std::string(read.c_str(), static_cast<std::size_t>(read.GetLength())), text) << length;
    CString spill("old");
    // The view is copied into a std::string at once, while spill is alive and before another read
    // can change what lies in the buffer.
    EXPECT_EQ(std::string(loader.ar.ReadStringView(spill)), text) << length;
    EXPECT_EQ(loader.ar.ReadInt32(), -1) << length;
  }
}

TEST(CArchiveStream, StoringIntoALoadingStreamIsRefused) {
  Loader loader(ByteBuilder().Int32(1));
  // The cause names what the stream is, not what was tried: writing to a loading stream gives
  // readOnly, and reading from a storing one gives writeOnly.
  EXPECT_EQ(ArchiveCause([&] { loader.ar.WriteInt32(1); }), CArchiveException::readOnly);
  // Its count would fit the bytes still to be read.
  EXPECT_EQ(ArchiveCause([&] { loader.ar.WriteString(CString()); }), CArchiveException::readOnly);
  CMemFile file;
  CArchiveStream storing(&file, CArchiveStream::store);
  EXPECT_EQ(ArchiveCause([&] { storing.ReadInt32(); }), CArchiveException::writeOnly);
}

// A packed DIB: 40-byte header of the given depth and used-colour count,
// then `tableEntries` colour-table entries (blue, green, red, 0) and a few
// bits.
std::vector<BYTE> Dib(int bitCount, int used, int tableEntries) {
  // The result starts with the DIB's length, as any stored block does. Dib(8, 3, 3) has a length
  // of 40 + 3 * 4 + 16 = 68.
  ByteBuilder dib;
  dib.Int32(40).Int32(2).Int32(2).Int16(1).Int16(bitCount).Int32(0).Int32(0).Int32(0).Int32(0).Int32(used).Int32(0);
  for (int i = 0; i < tableEntries; ++i) dib.Raw({i, 0x20, 0x30, 0});
  // Sixteen bytes hold the 2 by 2 picture at the greatest depth used: two rows of two 4-byte
  // pixels.
  dib.Zeros(16);
  return ByteBuilder().Int32(static_cast<std::int64_t>(dib.size())).Append(dib);
}

// With 8 bits a used-colour count of 0 stands for 256 entries, or 1024 bytes. The short table
// leaves only 10 * 4 + 16 = 56 bytes after the header, so no palette is made, yet ReadDib still
// succeeds and returns the block.
TEST(CArchiveStream, DibPaletteFollowsTheColourCount) {
  struct Case {
    const char *what;
    std::vector<BYTE> data;
    int entries;  // 0: no palette
  } cases[] = {
      {"24 bits", Dib(24, 0, 0), 0},         {"32 bits count as 24", Dib(32, 0, 0), 0},
      {"8 bits", Dib(8, 0, 256), 256},       {"used-colour count", Dib(8, 3, 3), 3},
      {"table cut short", Dib(8, 0, 10), 0},
  };
  for (const Case &c : cases) {
    Loader loader(c.data);
    CPalette palette;
    HGLOBAL block = nullptr;
    ASSERT_TRUE(loader.ar.ReadDib(block, &palette)) << c.what;
    EXPECT_NE(block, nullptr) << c.what;
    GlobalFree(block);
    if (c.entries == 0) {
      EXPECT_EQ(palette.GetSafeHandle(), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(palette.GetSafeHandle(), nullptr) << c.what;
    EXPECT_EQ(palette.GetEntryCount(), c.entries) << c.what;
    // Entry 1 is the first whose blue differs from zero, as Dib uses the index for blue, so
    // swapped channels or a wrong starting index would show.
    PALETTEENTRY second{};
    palette.GetPaletteEntries(1, 1, &second);
    // The table stores blue, green, red.
    EXPECT_EQ(second.peRed, 0x30) << c.what;
    EXPECT_EQ(second.peGreen, 0x20) << c.what;
    EXPECT_EQ(second.peBlue, 1) << c.what;
  }
}

TEST(CArchiveStream, DamagedLengthsAreRefusedWithoutLargeAllocations) {
  struct Case {
    const char *what;
    std::vector<BYTE> data;
    std::function<void(CArchiveStream &)> load;
    // A negative length or count is generic damage, while one that is merely too large is an
    // endOfFile. In the last case 3 elements of 4 bytes need 12 bytes and only 11 follow.
    int cause;
  } cases[] = {
      {"negative string length", ByteBuilder().Int32(-3).Raw("abc"),
       [](CArchiveStream &ar) {
         CString text;
         ar.ReadString(text);
       },
       CArchiveException::generic},
      {"INT_MIN string length", ByteBuilder().Int32(INT_MIN).Raw("abc"),
       [](CArchiveStream &ar) {
         CString text;
         ar.ReadString(text);
       },
       CArchiveException::generic},
      {"string of 2 GiB", ByteBuilder().Int32(INT_MAX).Raw("abc"),
       [](CArchiveStream &ar) {
         CString text;
         ar.ReadString(text);
       },
       CArchiveException::endOfFile},
      {"negative character count", ByteBuilder().Raw("abc"),
       [](CArchiveStream &ar) {
         char buffer[4];
         ar.ReadChars(buffer, -2);
       },
       CArchiveException::generic},
      {"negative element count", ByteBuilder().Int32(-1), [](CArchiveStream &ar) { ar.ReadCount(4); },
       CArchiveException::generic},
      {"count past the data", ByteBuilder().Int32(3).Zeros(11), [](CArchiveStream &ar) { ar.ReadCount(4); },
       CArchiveException::endOfFile},
  };
  for (const Case &c : cases) {
    Loader loader(c.data);
    // Reset only after the loader is built, so its file and its 4096-byte buffer do not count
    // towards the limit.
    g_largestAllocation = 0;
    EXPECT_EQ(ArchiveCause([&] { c.load(loader.ar); }), c.cause) << c.what;
    EXPECT_LT(g_largestAllocation.load(), 65536u) << c.what;
  }

  // Blocks report failure by their result and leave the handle null.
  for (int size : {-2, INT_MIN, INT_MAX, 5}) {
    Loader loader(ByteBuilder().Int32(size).Raw("abc"));
    HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
    EXPECT_FALSE(loader.ar.ReadGlobal(block)) << size;
    EXPECT_EQ(block, nullptr) << size;
  }
}

TEST(CArchiveStream, BitmapsTravelAsPackedDibs) {
  CBitmap bitmap;
  const DWORD pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, pixels));
  const std::vector<BYTE> stored = Stored([&](CArchiveStream &ar) {
    ar.WriteBitmap(&bitmap);
    ar.WriteBitmap(nullptr);
  });
  // A 40-byte header at least, then the null bitmap's -1.
  ASSERT_GT(stored.size(), 48u);
  // A null bitmap is stored with the same mark as a null block: a length of -1 and no data.
  EXPECT_EQ((std::vector<BYTE>(stored.end() - 4, stored.end())), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));

  Loader loader(stored);
  CBitmap loaded;
  loader.ar.ReadBitmap(&loaded);
  ASSERT_NE(loaded.GetSafeHandle(), nullptr);
  BITMAP info{};
  loaded.GetObject(sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  CBitmap none;
  // Bitmaps must be read in the order they were written; the second is the null one, which leaves
  // the object without a handle.
  loader.ar.ReadBitmap(&none);
  EXPECT_EQ(none.GetSafeHandle(), nullptr);
}

}  // namespace
