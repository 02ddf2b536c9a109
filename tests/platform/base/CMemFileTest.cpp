// CMemFile: growth in steps, seeking past the end, zero fill, caller buffers.
#include "platform/base/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Exposes the buffer size, which is what the grow step decides.
class ProbeMemFile : public CMemFile {
 public:
  using CMemFile::CMemFile;
  std::size_t BufferSize() const { return m_nBufferSize; }
};

// Reads the file from the start and leaves the position at the end, so a write that follows a call
// appends. The '?' fill makes bytes that Read did not deliver visible in the comparison.
std::string Contents(CMemFile& file) {
  std::string bytes(file.GetLength(), '?');
  file.SeekToBegin();
  EXPECT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
  return bytes;
}

}  // namespace

// The buffer is rounded up to a multiple of the grow step: 1000 + 25 = 1025 bytes need two steps
// of 1024, and 250 bytes need three of 100. An exact fit, such as 1024, must not add a further
// step.
TEST(CMemFile, GrowsInWholeSteps) {
  struct Case {
    UINT grow;
    std::size_t writes[3];
    std::size_t bufferAfter;
  } cases[] = {
      {1024, {1, 0, 0}, 1024},
      {1024, {1024, 0, 0}, 1024},
      {1024, {1000, 25, 0}, 2048},
      {100, {250, 0, 0}, 300},
      {100, {50, 50, 1}, 200},
  };
  for (const Case& c : cases) {
    ProbeMemFile file(c.grow);
    std::size_t total = 0;
    for (std::size_t n : c.writes) {
      file.Write(std::string(n, 'x').data(), static_cast<UINT>(n));
      total += n;
    }
    EXPECT_EQ(file.BufferSize(), c.bufferAfter) << "grow " << c.grow << " total " << total;
    EXPECT_EQ(file.GetLength(), total);
  }
}

TEST(CMemFile, SeekPastEndAndRegrowFillWithZeros) {
  CMemFile file;
  file.Write("abcdef", 6);
  // Seeking past the end moves only the position; the file grows with the write at 10, which makes
  // the length 11 and has to zero bytes 6 to 9.
  EXPECT_EQ(file.Seek(4, CFile::end), 10);
  EXPECT_EQ(file.GetLength(), 6u);
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  file.Write("z", 1);
  EXPECT_EQ(Contents(file), std::string("abcdef\0\0\0\0z", 11));

  // Shrinking and growing again must not bring the old bytes back.
  file.SetLength(2);
  // The position was 11 after the read and is pulled back to the new end.
  EXPECT_EQ(file.GetPosition(), 2u);
  file.SetLength(5);
  EXPECT_EQ(Contents(file), std::string("ab\0\0\0", 5));
  file.SetLength(1);
  // The same rule by the other route: the gap comes from a seek and a write, and the old 'b' at
  // index 1 must read as zero.
  file.Seek(3, CFile::begin);
  file.Write("q", 1);
  EXPECT_EQ(Contents(file), std::string("a\0\0q", 4));

  try {
    // The position is 4 after the read, so this would land on -1.
    file.Seek(-5, CFile::current);
    ADD_FAILURE() << "seeked before the start";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
  }
}

TEST(CMemFile, FixedCallerBufferHoldsItsBytesAndCannotGrow) {
  BYTE buffer[4] = {'w', 'x', 'y', 'z'};
  // No grow step is given, so the array counts as existing content and its size is a hard limit.
  CMemFile file(buffer, sizeof buffer);
  EXPECT_EQ(file.GetLength(), 4u);
  EXPECT_EQ(Contents(file), "wxyz");
  file.Seek(1, CFile::begin);
  file.Write("AB", 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "wABz");
  // Position 3 plus two bytes needs 5 and the buffer has 4; without a grow step this throws.
  EXPECT_THROW(file.Write("CD", 2), CMemoryException);
  EXPECT_THROW(file.SetLength(5), CMemoryException);
  EXPECT_EQ(file.Detach(), buffer);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CMemFile, GrowableCallerBufferMovesToOwnMemoryAndIsNeverFreed) {
  BYTE buffer[8] = {};
  CMemFile file;
  // With a grow step the buffer is only room to write in, so the file starts empty.
  file.Attach(buffer, sizeof buffer, 16);
  EXPECT_EQ(file.GetLength(), 0u);
  file.Write("12345678", 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "12345678");
  // The ninth byte does not fit in the array, so the content moves to memory of the file's own.
  // The array is on the stack and must not be passed to free.
  file.Write("9", 1);
  EXPECT_EQ(Contents(file), "123456789");
  // Taken before Detach, which resets the length to 0.
  const UINT length = file.GetLength();
  BYTE* detached = file.Detach();
  ASSERT_NE(detached, buffer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(detached), length), "123456789");
  std::free(detached);
}

TEST(CMemFile, DetachHandsOverOwnMemoryAndEmptiesTheFile) {
  CMemFile file(4);
  file.Write("hello", 5);
  BYTE* data = file.Detach();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 5), "hello");
  // After Detach the memory belongs to the caller, who releases it with free.
  std::free(data);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(file.GetPosition(), 0u);
  file.Write("x", 1);
  EXPECT_EQ(Contents(file), "x");
}
