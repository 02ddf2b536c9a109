// CStdioFile: line reading and writing in text and binary mode.
#include "platform/base/CStdioFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/base/ScratchFolder.h"

namespace {

// Gathers lines until ReadString returns false. Each string is built with its explicit length, so
// a zero byte inside a line would not cut it short. The check after the loop requires the failing
// call at end of file to clear the line instead of leaving the last one in it.
std::vector<std::string> ReadLines(const std::string& path, UINT typeFlag) {
  CStdioFile file(path.c_str(), CFile::modeRead | typeFlag);
  std::vector<std::string> lines;
  CString line;
  while (file.ReadString(line)) lines.emplace_back(line.c_str(), line.GetLength());
  EXPECT_TRUE(line.IsEmpty());
  return lines;
}

}  // namespace

// Type 0 behaves as text. Text mode puts a CR before every LF, even one that already has a CR, so
// "\rc\r\n" is stored as "\rc\r\r\n"; binary mode stores the bytes unchanged. A null string writes
// nothing.
TEST(CStdioFile, WriteStringEndsLinesByMode) {
  ScratchFolder folder;
  const struct {
    UINT type;
    const char* bytes;
  } cases[] = {{0, "a\r\n\r\nb\rc\r\r\n"}, {CFile::typeText, "a\r\n\r\nb\rc\r\r\n"}, {CFile::typeBinary, "a\n\nb\rc\r\n"}};
  for (const auto& c : cases) {
    {
      // The inner scope closes the file before its bytes are read back.
      CStdioFile file(folder.Path("out").c_str(), CFile::modeCreate | CFile::modeWrite | c.type);
      file.WriteString("a\n\nb");
      file.WriteString("\rc\r\n");
      file.WriteString(nullptr);
    }
    EXPECT_EQ(folder.ReadFile("out"), c.bytes) << "type " << c.type;
  }
}

TEST(CStdioFile, ReadStringAcceptsBothLineEndsInBothModes) {
  ScratchFolder folder;
  // The long line puts a CR LF across the 4096-byte read-ahead boundary.
  const std::string longLine(4095, 'L');
  folder.WriteFile("in", "one\r\ntwo\n\nlone\rcr\r\n" + longLine + "\r\nlast");
  // Only LF ends a line, and a CR directly before it is dropped with it. A CR elsewhere stays in
  // the text, as in "lone\rcr", two LFs in a row give an empty line, and "last" is returned
  // although nothing terminates it.
  const std::vector<std::string> expected = {"one", "two", "", "lone\rcr", longLine, "last"};
  EXPECT_EQ(ReadLines(folder.Path("in"), CFile::typeText), expected);
  EXPECT_EQ(ReadLines(folder.Path("in"), CFile::typeBinary), expected);
  folder.WriteFile("empty", "");
  EXPECT_TRUE(ReadLines(folder.Path("empty"), 0).empty());
}

TEST(CStdioFile, ReadStringIntoBufferKeepsTheLineEndAsFgetsDoes) {
  ScratchFolder folder;
  folder.WriteFile("in", "ab\r\ncdefg\nh");
  struct Case {
    UINT type;
    // Counts the terminating zero, so one call returns at most max - 1 characters. With 4 in text
    // mode "cdefg\n" comes back as "cde" and "fg\n"; with 3 in binary mode the CR LF is a piece of
    // its own.
    UINT max;
    std::vector<std::string> pieces;
  } cases[] = {
      {CFile::typeText, 80, {"ab\n", "cdefg\n", "h"}},
      {CFile::typeBinary, 80, {"ab\r\n", "cdefg\n", "h"}},
      {CFile::typeText, 4, {"ab\n", "cde", "fg\n", "h"}},
      {CFile::typeBinary, 3, {"ab", "\r\n", "cd", "ef", "g\n", "h"}},
  };
  for (const Case& c : cases) {
    CStdioFile file(folder.Path("in").c_str(), CFile::modeRead | c.type);
    std::vector<std::string> pieces;
    char buffer[80];
    while (file.ReadString(buffer, c.max)) pieces.emplace_back(buffer);
    EXPECT_EQ(pieces, c.pieces) << "type " << c.type << " max " << c.max;
  }
  CStdioFile file(folder.Path("in").c_str(), CFile::modeRead);
  char buffer[4];
  // A size of 1 has room for the terminator only, so the call returns null and must not consume
  // any input.
  EXPECT_EQ(file.ReadString(buffer, 1), nullptr);
  EXPECT_EQ(file.GetPosition(), 0u);
}

TEST(CStdioFile, WritingAfterReadingStartsAtTheLogicalPosition) {
  ScratchFolder folder;
  folder.WriteFile("f", "line1\nline2\nline3\n");
  {
    CStdioFile file(folder.Path("f").c_str(), CFile::modeReadWrite | CFile::typeBinary);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    // The position counts what the caller has consumed, "line1\n" being 6 bytes, and not how far
    // the file has read ahead. The write must start there, so "LINE2" covers bytes 6 to 10 and
    // ends at 11.
    EXPECT_EQ(file.GetPosition(), 6u);
    file.WriteString("LINE2");
    EXPECT_EQ(file.GetPosition(), 11u);
    ASSERT_TRUE(file.ReadString(line));
    // Only the LF of the overwritten line is left at offset 11, so this line is empty and the
    // position becomes 12. Seeking back 2 gives 10, where "2\n" begins.
    EXPECT_EQ(line, "");
    EXPECT_EQ(file.Seek(-2, CFile::current), 10);
    char rest[3] = {};
    EXPECT_EQ(file.Read(rest, 2), 2u);
    EXPECT_STREQ(rest, "2\n");
  }
  EXPECT_EQ(folder.ReadFile("f"), "line1\nLINE2\nline3\n");
}

TEST(CStdioFile, TextModeReadTranslatesCrLf) {
  ScratchFolder folder;
  folder.WriteFile("f", "a\r\nb\rc\r\n");
  CStdioFile text(folder.Path("f").c_str(), CFile::modeRead);
  char buffer[16] = {};
  // The file holds 8 bytes; each of the two CR LF pairs shrinks to one LF, which leaves 6. The CR
  // between b and c is kept.
  EXPECT_EQ(text.Read(buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer), "a\nb\rc\n");
}
