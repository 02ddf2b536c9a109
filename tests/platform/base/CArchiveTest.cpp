// CArchive: the stored byte layout, the checks on loaded lengths and counts,
// buffering, modes and text lines.
#include "platform/base/CArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/base/CMemFile.h"
#include "platform/base/CodePage.h"

namespace {

// Stores values through a CArchive into a memory file, compares the bytes with a fixed layout,
// then loads them back through a Loader. Damaged input is fed to the same loading calls, and
// ArchiveCause turns the exception thrown into a cause code that can be compared. The global
// operator new is replaced to record the largest request in this variable, which shows whether a
// false length led to a big allocation. The later tests cover buffering, closing, aborting and
// text lines.
std::atomic<std::size_t> g_largestAllocation{0};

}  // namespace

// Every allocation in this program passes here, so a test can see whether
// reading crafted data asked for a huge block.
void* operator new(std::size_t size) {
  std::size_t seen = g_largestAllocation.load();
  // A failed exchange reloads the current maximum into seen, so the loop compares again and stops
  // once the stored value is at least size. A smaller request can thus never overwrite a larger
  // one from another thread.
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would be taken for lack of memory here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC cannot see that operator new above is malloc, and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Both forms must release with free, because the operator new above takes its memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using Bytes = std::vector<BYTE>;

Bytes FileBytes(CMemFile& file) {
  Bytes bytes(file.GetLength());
  // Storing leaves the position behind the written data, so reading has to start again from the
  // beginning.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

Bytes Stored(const std::function<void(CArchive&)>& store, int bufSize = 4096) {
  CMemFile file;
  CArchive ar(&file, CArchive::store, bufSize);
  store(ar);
  // Small writes wait in the archive's buffer. Close flushes them, so it must come before the
  // file's bytes are collected.
  ar.Close();
  return FileBytes(file);
}

// A loading archive over a copy of the bytes.
struct Loader {
  // Members are built in the order declared, and each depends on the one before: file points into
  // data, and ar works on file. Changing that order would hand out pointers to unbuilt members. On
  // destruction ar goes first, while its file still exists.
  explicit Loader(Bytes bytes, int bufSize = 4096)
      : data(std::move(bytes)), file(data.data(), static_cast<UINT>(data.size())), ar(&file, CArchive::load, bufSize) {}
  Bytes data;
  CMemFile file;
  CArchive ar;
};

Bytes Concat(Bytes a, const std::string& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int ArchiveCause(const std::function<void()>& action) {
  try {
    action();
  } catch (CArchiveException& e) {
    return e.m_cause;
  }
  // Reached only when the action threw nothing. Other exception types, such as CMemoryException,
  // are not caught and pass on to the caller.
  return CArchiveException::none;
}

}  // namespace

// A length below 255 takes one byte. From 255 on, 0xFF announces a WORD, and a WORD of 0xFFFF
// announces a DWORD. For example, 70000 is 0x00011170, stored as FF, FF FF, then 70 11 01 00. The
// cases sit on both sides of each switch, and the text follows the prefix with no terminator.
TEST(CArchive, StringLengthFormsMatchTheStoredLayout) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      // 0xFFFE as a WORD would be the UTF-16 marker, so the DWORD form starts here.
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'a');
    for (std::size_t i = 0; i < c.length; ++i) text[i] = static_cast<char>('a' + i % 26);
    const Bytes bytes = Stored([&](CArchive& ar) { ar << CString(std::string_view(text)); });
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(std::string(bytes.begin() + c.prefix.size(), bytes.end()), text) << c.length;

    Loader loader(bytes);
    CString back;
    loader.ar >> back;
    EXPECT_EQ(back.Str(), text) << c.length;
    EXPECT_EQ(loader.ar.BytesLeft(), 0u);
  }
}

TEST(CArchive, TypedValuesAreLittleEndianWithThirtyTwoBitWidths) {
  const Bytes bytes = Stored([](CArchive& ar) {
    // The type of each operand picks the overload and so the stored width. A bool goes out as a
    // four-byte int, which is why it is loaded into an int further down. Loading must follow the
    // same order, since the data carries no type marks.
    ar << BYTE{0x12} << 'A' << WORD{0x3456} << short{-2} << LONG{0x789ABCDE} << -3 << DWORD{0xCAFEBABE} << 7u
       << 1.0f << -2.5 << LONGLONG{-2} << ULONGLONG{0x0102030405060708} << true;
  });
  const Bytes expected = {
      0x12,                                            // BYTE
      0x41,                                            // char
      0x56, 0x34,                                      // WORD
      0xFE, 0xFF,                                      // short
      0xDE, 0xBC, 0x9A, 0x78,                          // LONG
      0xFD, 0xFF, 0xFF, 0xFF,                          // int
      0xBE, 0xBA, 0xFE, 0xCA,                          // DWORD
      0x07, 0x00, 0x00, 0x00,                          // unsigned
      0x00, 0x00, 0x80, 0x3F,                          // float 1.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // double -2.5
      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // LONGLONG -2
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // ULONGLONG
      0x01, 0x00, 0x00, 0x00,                          // bool, as an int
  };
  EXPECT_EQ(bytes, expected);

  Loader loader(bytes);
  BYTE b;
  char ch;
  WORD w;
  short s;
  LONG l;
  int i;
  DWORD dw;
  unsigned u;
  float f;
  double d;
  LONGLONG ll;
  ULONGLONG ull;
  int flag;
  loader.ar >> b >> ch >> w >> s >> l >> i >> dw >> u >> f >> d >> ll >> ull >> flag;
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(ch, 'A');
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, 0x789ABCDE);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(dw, 0xCAFEBABEu);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.5);
  EXPECT_EQ(ll, -2);
  EXPECT_EQ(ull, 0x0102030405060708u);
  EXPECT_EQ(flag, 1);
}

// Unlike string lengths, counts have no one-byte form. 0xFFFE still fits the WORD form, but 0xFFFF
// is itself the escape, so that count needs the escape plus a DWORD, six bytes in all.
TEST(CArchive, CountsUseAWordOrAnEscapedDword) {
  struct Case {
    DWORD_PTR count;
    Bytes bytes;
  } cases[] = {
      {0, {0x00, 0x00}},
      {0x1234, {0x34, 0x12}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
    Loader loader(c.bytes);
    EXPECT_EQ(loader.ar.ReadCount(), c.count);
  }
}

TEST(CArchive, UnicodeMarkedStringsLoadInTheAnsiCodePage) {
  // The expected bytes depend on this code page: in 1252, U+00E9 becomes 0xE9 and the euro sign
  // U+20AC becomes 0x80.
  SetProcessAnsiCodePage(1252);
  struct Case {
    Bytes bytes;
    std::string text;
  } cases[] = {
      // 0xFF, marker 0xFFFE, then 3 UTF-16LE units: 'a', e-acute, euro sign.
      {{0xFF, 0xFE, 0xFF, 0x03, 'a', 0x00, 0xE9, 0x00, 0xAC, 0x20}, "a\xE9\x80"},
      {{0xFF, 0xFE, 0xFF, 0x00}, ""},
      // The count after the marker in its WORD form.
      {Concat({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01}, std::string(512, '\0')), std::string(256, '\0')},
  };
  for (const Case& c : cases) {
    Loader loader(c.bytes);
    CString text;
    loader.ar >> text;
    EXPECT_EQ(text.Str(), c.text);
    EXPECT_EQ(loader.ar.BytesLeft(), 0u);
  }
  // A second UTF-16 marker where the length should follow is malformed, not short, so the cause is
  // generic and not endOfFile.
  Loader twice({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00});
  CString text;
  EXPECT_EQ(ArchiveCause([&] { twice.ar >> text; }), CArchiveException::generic);
}

TEST(CArchive, LoadingPastTheEndThrowsEndOfFile) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(CArchive&)> load;
  } cases[] = {
      {"BYTE", {}, [](CArchive& ar) { BYTE v; ar >> v; }},
      {"WORD", {0x01}, [](CArchive& ar) { WORD v; ar >> v; }},
      {"DWORD", {1, 2, 3}, [](CArchive& ar) { DWORD v; ar >> v; }},
      {"double", {1, 2, 3, 4, 5, 6, 7}, [](CArchive& ar) { double v; ar >> v; }},
      {"ULONGLONG", {1, 2, 3, 4, 5, 6, 7}, [](CArchive& ar) { ULONGLONG v; ar >> v; }},
      {"string text", {0x05, 'a', 'b'}, [](CArchive& ar) { CString v; ar >> v; }},
      {"string length", {0xFF, 0x01}, [](CArchive& ar) { CString v; ar >> v; }},
      {"UTF-16 text", {0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 'b'}, [](CArchive& ar) { CString v; ar >> v; }},
      {"count", {0xFF, 0xFF, 0x01, 0x00}, [](CArchive& ar) { ar.ReadCount(); }},
  };
  // Every case ends inside a value, be it a number, a length prefix or the text. The UTF-16 case
  // announces two units, which need four bytes, but holds three.
  for (const Case& c : cases) {
    Loader loader(c.bytes);
    EXPECT_EQ(ArchiveCause([&] { c.load(loader.ar); }), CArchiveException::endOfFile) << c.what;
  }
  Loader loader({1, 2, 3});
  BYTE raw[8];
  // Raw reads and text reads report the end through their result: Read returns the short count 3
  // and then 0, and the ReadString forms return false or null. Only typed loads throw.
  EXPECT_EQ(loader.ar.Read(raw, sizeof raw), 3u);
  EXPECT_EQ(loader.ar.Read(raw, sizeof raw), 0u);
  CString line;
  EXPECT_FALSE(loader.ar.ReadString(line));
  EXPECT_EQ(loader.ar.ReadString(reinterpret_cast<char*>(raw), sizeof raw), nullptr);
}

// A length must be checked against the bytes left before memory is reserved for it. The count
// 0x01000000 with 4-byte elements claims 67,108,864 bytes while four remain. In the last case,
// 0xFFFFFFFF times 0xFFFFFFFF would wrap to 1 in 32 bits, so the size check needs wider arithmetic
// or a division.
TEST(CArchive, CraftedLengthsAndCountsFailBeforeAllocating) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(CArchive&)> load;
  } cases[] = {
      {"string of 2 GiB", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, [](CArchive& ar) { CString v; ar >> v; }},
      {"string of 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](CArchive& ar) { CString v; ar >> v; }},
      {"UTF-16 of 1 G units",
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 'a', 0},
       [](CArchive& ar) { CString v; ar >> v; }},
      {"count of 4-byte elements", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 1, 2, 3, 4}, [](CArchive& ar) { ar.ReadCountChecked(4); }},
      {"product past 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [](CArchive& ar) { ar.ReadCountChecked(0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    Loader loader(c.bytes);
    // Reset after the Loader is built, so that its own allocations do not count towards the limit.
    g_largestAllocation = 0;
    EXPECT_EQ(ArchiveCause([&] { c.load(loader.ar); }), CArchiveException::endOfFile) << c.what;
    EXPECT_LT(g_largestAllocation.load(), 65536u) << c.what;
  }
}

TEST(CArchive, CheckedCountsAcceptWhatTheDataHolds) {
  // A count of 2 followed by 4 bytes, then filler past the first buffer load.
  Loader loader(Concat({0x02, 0x00, 'a', 'b', 'c', 'd'}, std::string(10000, 'x')), 16);
  // BytesLeft covers the file's unread part as well as the 16-byte buffer: 6 + 10000 at first,
  // then 10004 once the two-byte count is consumed.
  EXPECT_EQ(loader.ar.BytesLeft(), 10006u);
  EXPECT_EQ(loader.ar.ReadCountChecked(2), 2u);
  EXPECT_EQ(loader.ar.BytesLeft(), 10004u);
  // RequireBytes accepts exactly what is left and consumes nothing, so asking for one byte more
  // right afterwards fails.
  loader.ar.RequireBytes(10004);
  EXPECT_EQ(ArchiveCause([&] { loader.ar.RequireBytes(10005); }), CArchiveException::endOfFile);

  // Treating a zero element size as 1 keeps the count bounded by the data: 3 passes with three
  // bytes left, while 4 below does not.
  Loader zero({0x03, 0x00, 'a', 'b', 'c'});
  EXPECT_EQ(zero.ar.ReadCountChecked(0), 3u) << "0 bytes per element counts as 1";
  Loader tooMany({0x04, 0x00, 'a', 'b', 'c'});
  EXPECT_EQ(ArchiveCause([&] { tooMany.ar.ReadCountChecked(0); }), CArchiveException::endOfFile);
}

TEST(CArchive, WrongDirectionAndClosedArchivesThrow) {
  CMemFile file;
  CArchive storing(&file, CArchive::store);
  BYTE b = 0;
  CString s;
  EXPECT_EQ(ArchiveCause([&] { storing >> b; }), CArchiveException::writeOnly);
  EXPECT_EQ(ArchiveCause([&] { storing.Read(&b, 1); }), CArchiveException::writeOnly);
  EXPECT_EQ(ArchiveCause([&] { storing >> s; }), CArchiveException::writeOnly);
  EXPECT_EQ(ArchiveCause([&] { storing.ReadString(s); }), CArchiveException::writeOnly);
  EXPECT_EQ(ArchiveCause([&] { storing.BytesLeft(); }), CArchiveException::writeOnly);
  EXPECT_TRUE(storing.IsStoring());
  EXPECT_FALSE(storing.IsLoading());

  Loader loader({1, 2, 3, 4});
  // A valid load comes first, showing that the archive works and that the failures below come from
  // the direction alone.
  EXPECT_EQ(ArchiveCause([&] { loader.ar >> b; }), CArchiveException::none);
  EXPECT_EQ(ArchiveCause([&] { loader.ar << b; }), CArchiveException::readOnly);
  EXPECT_EQ(ArchiveCause([&] { loader.ar.Write(&b, 1); }), CArchiveException::readOnly);
  EXPECT_EQ(ArchiveCause([&] { loader.ar << s; }), CArchiveException::readOnly);
  EXPECT_EQ(ArchiveCause([&] { loader.ar.WriteCount(1); }), CArchiveException::readOnly);
  EXPECT_EQ(ArchiveCause([&] { loader.ar.WriteString("x"); }), CArchiveException::readOnly);

  // Close detaches the file, and any later use fails with generic even in the right direction.
  // Abort has the same effect on the loading archive.
  storing.Close();
  EXPECT_EQ(storing.GetFile(), nullptr);
  EXPECT_EQ(ArchiveCause([&] { storing << b; }), CArchiveException::generic);
  loader.ar.Abort();
  EXPECT_EQ(ArchiveCause([&] { loader.ar >> b; }), CArchiveException::generic);
}

TEST(CArchive, ClosingALoadingArchiveLeavesTheFileAfterTheDataConsumed) {
  Loader loader(Bytes(100, 7));
  DWORD value;
  loader.ar >> value;
  EXPECT_EQ(loader.file.GetPosition(), 100u) << "the archive reads ahead";
  // The 4-byte load pulled all 100 bytes into the buffer. Close moves the file back over the 96
  // unread ones, so a later reader of the same file continues at offset 4.
  loader.ar.Close();
  EXPECT_EQ(loader.file.GetPosition(), 4u);
}

TEST(CArchive, DestructionFlushesUnlessToldNotTo) {
  struct Case {
    const char* what;
    UINT mode;
    bool abort;
    DWORD lengthAfter;
  } cases[] = {
      {"plain", CArchive::store, false, 4},
      {"bNoFlushOnDelete", CArchive::store | CArchive::bNoFlushOnDelete, false, 0},
      {"aborted", CArchive::store, true, 0},
  };
  for (const Case& c : cases) {
    CMemFile file;
    {
      // The inner scope destroys the archive before the length is checked. The four bytes are
      // still buffered then, so the length shows whether the destructor wrote them.
      CArchive ar(&file, c.mode);
      ar << DWORD{1};
      if (c.abort) ar.Abort();
    }
    EXPECT_EQ(file.GetLength(), c.lengthAfter) << c.what;
  }
}

TEST(CArchive, FailedFlushThrowsFromCloseButNeverFromTheDestructor) {
  BYTE small[4];
  {
    CMemFile file(small, sizeof small);
    CArchive ar(&file, CArchive::store);
    // Eight bytes go into a file over a fixed 4-byte block. The insertion itself succeeds because
    // it only fills the buffer, and the lack of room shows when Close flushes.
    ar << ULONGLONG{1};
    EXPECT_THROW(ar.Close(), CMemoryException);
  }
  CMemFile file(small, sizeof small);
  auto* ar = new CArchive(&file, CArchive::store);
  *ar << ULONGLONG{1};
  // Allocating with new lets the destructor run inside the check. Its failed flush must be
  // swallowed, because an exception leaving a destructor normally ends the program.
  EXPECT_NO_THROW(delete ar);
}

TEST(CArchive, SmallBuffersRoundTripMixedData) {
  const std::string big(1000, 'B');
  const auto store = [&](CArchive& ar) {
    // The sizes grow so that the encodings change on the way: the string length passes 254 at i =
    // 37 (259), and the count passes 0xFFFE at i = 44 (66000).
    for (int i = 0; i < 50; ++i) {
      ar << static_cast<BYTE>(i) << static_cast<double>(i) / 3 << CString(std::string_view(big.data(), i * 7));
      ar.WriteCount(static_cast<DWORD_PTR>(i) * 1500);
      ar.Write(big.data(), static_cast<UINT>(i * 11));
    }
  };
  const Bytes reference = Stored(store);
  // Buffer size must not affect the stored bytes. Small and odd sizes make values straddle the
  // buffer's end, and the longer blocks exceed the whole buffer.
  for (int bufSize : {16, 17, 100, 4096}) {
    EXPECT_EQ(Stored(store, bufSize), reference) << bufSize;
    Loader loader(reference, bufSize);
    for (int i = 0; i < 50; ++i) {
      BYTE b;
      double d;
      CString s;
      loader.ar >> b >> d >> s;
      ASSERT_EQ(b, i) << bufSize;
      ASSERT_EQ(d, static_cast<double>(i) / 3) << bufSize;
      ASSERT_EQ(s.GetLength(), i * 7) << bufSize;
      ASSERT_EQ(loader.ar.ReadCount(), static_cast<DWORD_PTR>(i) * 1500) << bufSize;
      std::string raw(static_cast<std::size_t>(i * 11), '\0');
      ASSERT_EQ(loader.ar.Read(raw.data(), static_cast<UINT>(raw.size())), raw.size()) << bufSize;
      ASSERT_EQ(raw, big.substr(0, raw.size())) << bufSize;
    }
    EXPECT_EQ(loader.ar.BytesLeft(), 0u);
  }
}

TEST(CArchive, TextLinesEndAtLfOrCrLf) {
  const std::string text = "one\r\ntwo\n\nlone\rcr\nlast";
  const Bytes bytes = Stored([&](CArchive& ar) {
    // WriteString adds neither a line end nor a terminator, and empty or null text writes nothing,
    // so the pieces join into exactly the text above.
    ar.WriteString("one\r\ntwo\n");
    ar.WriteString("");
    ar.WriteString(nullptr);
    ar.WriteString("\nlone\rcr\nlast");
  });
  ASSERT_EQ(std::string(bytes.begin(), bytes.end()), text);

  for (int bufSize : {16, 4096}) {
    Loader loader(bytes, bufSize);
    std::vector<std::string> lines;
    CString line;
    while (loader.ar.ReadString(line)) lines.push_back(line.Str());
    // A lone CR stays part of its line, two LFs in a row give an empty line, and the last line
    // counts even without a line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "lone\rcr", "last"})) << bufSize;
  }

  struct Case {
    UINT max;
    std::vector<std::string> pieces;
  } cases[] = {
      {80, {"one", "two", "", "lone\rcr", "last"}},
      {4, {"one", "two", "", "lon", "e\rc", "r", "las", "t"}},
      {2, {"o", "n", "e", "t", "w", "o", "", "l", "o", "n", "e", "\r", "c", "r", "l", "a", "s", "t"}},
  };
  // The limit includes the terminator, so 4 allows three characters per piece. When a piece fills
  // up exactly at a line end, as "one" does, that line end is consumed too and no extra empty
  // piece follows. The limit must not exceed the 80-byte buffer below.
  for (const Case& c : cases) {
    Loader loader(bytes);
    std::vector<std::string> pieces;
    char buffer[80];
    while (loader.ar.ReadString(buffer, c.max)) pieces.emplace_back(buffer);
    EXPECT_EQ(pieces, c.pieces) << c.max;
  }
}
