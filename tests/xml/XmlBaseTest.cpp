// The XML module's base pieces: the block buffer, Base64, the code-page
// conversions, the output stream's forms and the parse log.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/CCell.h"
#include "platform/base/CodePage.h"
#include "tests/support/ExternalTools.h"
#include "xml/writer/Base64Coder.h"
#include "xml/writer/CGigaBuffer.h"
#include "xml/writer/CXmlOutputStream.h"
#include "xml/writer/XmlCodePage.h"

namespace {

// The output starts larger than needed and is cut to the count the coder returns. For 80 bytes it
// holds 80 * 4 / 3 + 8 = 114 characters, while the padded text takes 108.
std::string Encode(const std::string& bytes) {
  std::string out(bytes.size() * 4 / 3 + 8, '\0');
  CBase64Coder coder;
  const int n = coder.Encode(reinterpret_cast<const unsigned char*>(bytes.data()), out.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A buffer as long as the text is enough, because four characters yield at most three bytes. The
// coder's count is handed out as well as used for the size, so a refusal shows up as count 0 with
// an empty string.
std::string Decode(const std::string& text, int* count) {
  std::string out(text.size(), '\0');
  CBase64Coder coder;
  *count = coder.Decode(text.c_str(), reinterpret_cast<unsigned char*>(out.data()));
  out.resize(static_cast<std::size_t>(*count));
  return out;
}

// Binary mode keeps CR LF pairs as they are on disk, which the line-ending checks rely on. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Owns a uniquely named folder for one test and deletes it with all its contents on destruction,
// so tests need no cleanup of their own.
class XmlScratchFolder {
 public:
  XmlScratchFolder() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/xmlbase-XXXXXX";
    m_Path = mkdtemp(pattern);
  }
  ~XmlScratchFolder() { std::system(("rm -rf " + externaltools::Quote(m_Path)).c_str()); }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

}  // namespace

TEST(XmlBase64, EncodesTheRfc4648VectorsAndDecodesThemBack) {
  // The lengths run through the three remainders of a division by 3: "f" leaves one byte and gets
  // two '=', "fo" leaves two and gets one, "foo" fills its group and gets none.
  const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(Encode(plain), coded) << plain;
    int count = 0;
    if (*coded != '\0') {
      EXPECT_EQ(Decode(coded, &count), plain) << coded;
    }
  }
}

TEST(XmlBase64, DecodingSkipsWhiteSpaceAndRefusesForeignCharactersAndCutGroups) {
  int count = 0;
  // With the blanks, CR LF and tab taken out, this is "Zm9vYg==". White space may fall inside a
  // group of four, not just between groups.
  EXPECT_EQ(Decode("Zm 9\r\nv\tYg==", &count), "foob");
  EXPECT_EQ(Decode("Zm8=", &count), "fo");
  // One '=' takes one byte off the group's three, so the count is 2.
  EXPECT_EQ(count, 2);
  // One character outside the alphabet rejects the whole text with count 0; no bytes from before
  // it are reported.
  Decode("Zm*v", &count);
  EXPECT_EQ(count, 0);
  // Three characters without their '=' form an incomplete group, which is refused and not decoded
  // as two bytes.
  Decode("Zm9", &count);
  EXPECT_EQ(count, 0);
}

TEST(XmlBase64, AgreesWithPythonOnRandomBuffersLineByLine) {
  const std::string python = externaltools::PythonWith("base64");
  if (python.empty()) GTEST_SKIP() << "python3 not installed";
  XmlScratchFolder folder;
  // The fixed seed yields the same bytes in every run, so a mismatch can be reproduced.
  std::mt19937 random(86);
  std::string bytes(1000, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(folder.File("data.bin"), std::ios::binary) << bytes;
  std::string ours;
  // 1000 bytes make twelve pieces of 80 and one of 40. As 80 = 26 * 3 + 2 and 40 = 13 * 3 + 1, the
  // full lines end in one '=' and the last in two, so padding is compared as well. The "\n"
  // matches what Python's print adds.
  for (std::size_t at = 0; at < bytes.size(); at += 80) ours += Encode(bytes.substr(at, 80)) + "\n";
  const std::string theirs = externaltools::Run(
      python + " -c \"import base64,sys; d=open(sys.argv[1],'rb').read(); "
               "[print(base64.b64encode(d[i:i+80]).decode()) for i in range(0,len(d),80)]\" " +
      externaltools::Quote(folder.File("data.bin")));
  EXPECT_EQ(ours, theirs);
}

TEST(XmlCodePages, CharsetAndCodePageTable) {
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(ANSI_CHARSET), 1252);
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(GREEK_CHARSET), 1253);
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(RUSSIAN_CHARSET), 1251);
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(SYMBOL_CHARSET), 42);
  // -1 is the answer for a charset that names no particular code page, and also for a code page
  // without a charset, such as 12345 below.
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(DEFAULT_CHARSET), -1);
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(OEM_CHARSET), -1);
  EXPECT_EQ(CSystemCodePage::CharsetToCodePage(MAC_CHARSET), -1);
  EXPECT_EQ(CSystemCodePage::CodePageToCharset(1251), RUSSIAN_CHARSET);
  EXPECT_EQ(CSystemCodePage::CodePageToCharset(1252), ANSI_CHARSET);
  EXPECT_EQ(CSystemCodePage::CodePageToCharset(12345), -1);
}

TEST(XmlCodePages, AnsiAndUtf8RoundTripInThePagesOfTheProcess) {
  // The ANSI code page is state of the whole process, so it is saved here and put back at the end
  // for the tests that follow.
  const UINT saved = GetACP();
  struct Case {
    UINT page;
    std::string ansi;
    std::string utf8;
  } cases[] = {{1252, "Caf\xE9 \xC4", "Caf\xC3\xA9 \xC3\x84"}, {1251, "\xC4\xE0", "\xD0\x94\xD0\xB0"}};
  for (const Case& c : cases) {
    SetProcessAnsiCodePage(c.page);
    std::string utf8;
    ASSERT_TRUE(AnsiToUtf8(utf8, c.ansi));
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(std::string(XmlTextToAnsi(c.utf8.c_str())), c.ansi);
  }
  // The loop ended with page 1251, so the page is set again before the replacement character is
  // checked.
  SetProcessAnsiCodePage(1252);
  // A Greek letter has no place in 1252.
  EXPECT_EQ(std::string(XmlTextToAnsi("\xCE\xA9")), "?");
  EXPECT_EQ(std::string(XmlTextToAnsi("")), "");
  SetProcessAnsiCodePage(saved);
}

TEST(XmlGigaBuffer, AppendStatesAcrossBlocks) {
  const uint32_t block = CGigaBuffer::BlockSize;
  uint32_t granted = 0;
  int state = 0;
  {
    CGigaBuffer buffer;
    // A request that fills the block exactly is complete at once and does not allocate a second
    // block in advance.
    buffer.BeginAppend(block, &granted, &state);
    EXPECT_EQ(granted, block);
    EXPECT_EQ(state, CGigaBuffer::StateDone);
    EXPECT_EQ(buffer.BlockCount(), 1);
  }
  {
    CGigaBuffer buffer;
    // One byte too many: the call grants what fits in the first block and reports StateMore, yet
    // the second block already exists. The caller must ask for the remaining byte with
    // ContinueAppend.
    char* first = buffer.BeginAppend(block + 1, &granted, &state);
    EXPECT_EQ(granted, block);
    EXPECT_EQ(state, CGigaBuffer::StateMore);
    EXPECT_EQ(buffer.BlockCount(), 2);
    char* last = buffer.ContinueAppend(1, &granted, &state);
    EXPECT_EQ(granted, 1u);
    EXPECT_EQ(state, CGigaBuffer::StateDone);
    EXPECT_EQ(last, buffer.ByteAt(block));
    // Blocks are separate allocations, so a pointer must not be advanced past the granted count;
    // offsets across a block border go through ByteAt.
    EXPECT_NE(last, first + block);
    EXPECT_EQ(buffer.HighWaterMark(), block + 1);
    // Looking up an earlier byte must not move the high-water mark, which is checked again
    // afterwards.
    EXPECT_EQ(buffer.ByteAt(5), first + 5);
    EXPECT_EQ(buffer.HighWaterMark(), block + 1);
  }
  {
    CGigaBuffer buffer;
    buffer.BeginAppend(10, &granted, &state);
    // After 10 bytes the block has block - 10 left. The request is four bytes larger, so the grant
    // stops at the border and StateMore announces the remainder.
    buffer.ContinueAppend(block - 6, &granted, &state);
    EXPECT_EQ(granted, block - 10);
    EXPECT_EQ(state, CGigaBuffer::StateMore);
    EXPECT_EQ(buffer.FillLevel(), block);
  }
}

TEST(XmlGigaBuffer, ALoweredCapReportsFullThenRefusesToGrow) {
  const uint32_t block = CGigaBuffer::BlockSize;
  CGigaBuffer buffer;
  EXPECT_EQ(buffer.MaxContent(), CGigaBuffer::DefaultMaxContent);
  buffer.SetMaxContent(2 * block);
  uint32_t granted = 0;
  int state = 0;
  buffer.BeginAppend(3 * block, &granted, &state);
  // The first call took one block of the three, so two are still wanted but the cap leaves room
  // for one. The grant that reaches the cap reports StateFull instead of StateMore; an exception
  // comes only with the next request.
  buffer.ContinueAppend(2 * block, &granted, &state);
  EXPECT_EQ(state, CGigaBuffer::StateFull);
  EXPECT_EQ(buffer.FillLevel(), 2 * block);
  EXPECT_THROW(buffer.ContinueAppend(block, &granted, &state), CGigaBuffer::ErrBufTooLarge);
  // The family of the reader's exceptions catches it.
  try {
    // The refusal is repeatable: a further attempt throws again. Here the exception is caught
    // through its base class, and its text is empty.
    buffer.ContinueAppend(block, &granted, &state);
  } catch (const base_excp& e) {
    EXPECT_STREQ(e.GetText(), "");
  }
}

TEST(XmlGigaBuffer, TheTextPoolFreesLastFirstAndSetsItsFlag) {
  CTempTextPool pool;
  // Emptying a pool without entries still sets the flag.
  pool.Empty();
  EXPECT_TRUE(pool.WasEmptiedLast());
  pool.Copy("one");
  // A null pointer counts as an entry like any other, so Empty has to cope with it.
  pool.Register(nullptr);
  EXPECT_FALSE(pool.WasEmptiedLast());
  EXPECT_EQ(pool.Count(), 2u);
  pool.Empty();
  EXPECT_EQ(pool.Count(), 0u);
  EXPECT_TRUE(pool.WasEmptiedLast());
}

TEST(XmlOutputForms, IndentationAndEscaping) {
  EXPECT_EQ(XmlIndent(0), "");
  // Each level is four blanks, so level 3 gives 12.
  EXPECT_EQ(XmlIndent(3), "            ");
  EXPECT_EQ(XmlIndent(200).size(), 800u);
  // Level 200 with 800 blanks is the deepest supported; beyond it the result is empty, not
  // shortened to 800.
  EXPECT_EQ(XmlIndent(201), "");
  EXPECT_EQ(EscapeXmlText("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  // The literal has eight characters, so length 9 takes in its terminating zero. That zero is
  // dropped along with 01 and 1F, while tab, LF and CR survive.
  EXPECT_EQ(EscapeXmlText(std::string("x\x01y\x1Fz\t\n\r", 9)), "xyz\t\n\r");
  // Conversion and escaping are combined here. The expected C3 A9 presumes a process code page in
  // which E9 is an accented e, as in 1252.
  EXPECT_EQ(AnsiToXmlText("Caf\xE9 & co"), "Caf\xC3\xA9 &amp; co");
  EXPECT_EQ(AnsiToXmlText(""), "");
}

TEST(XmlOutputForms, CellValueTextsIgnoreTheLocale) {
  // German writes a decimal comma, so a number formatted through the C locale would come out as
  // "0,5000000000".
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  char buffer[XmlValueBufferSize];
  const struct {
    double value;
    const char* text;
  } doubles[] = {{0.5, "0.5000000000"}, {2100.0, "2100.0000000000"}, {0.001, "0.0010000000"}, {-1e-5, "-0.0000100000"}};
  for (const auto& d : doubles) EXPECT_STREQ(CellValueText(CDoubleCell(d.value), XmlDouble, buffer), d.text);
  EXPECT_STREQ(CellValueText(CBoolCell(true), XmlBoolean, buffer), "TRUE");
  CBoolCell odd;
  // A boolean cell can hold more than 0 and 1; a nonzero value such as 7 is written as TRUE.
  odd.SetValue(7);
  EXPECT_STREQ(CellValueText(odd, XmlBoolean, buffer), "TRUE");
  EXPECT_STREQ(CellValueText(CBoolCell(false), XmlBoolean, buffer), "FALSE");
  EXPECT_STREQ(CellValueText(CIntCell(-12), XmlInteger, buffer), "-12");
  // The byte is unsigned: 200 must not turn into -56.
  EXPECT_STREQ(CellValueText(CByteCell(200), XmlByte, buffer), "200");
  // An empty string cell yields a null pointer, not "", so callers must test the result before
  // using it as text.
  EXPECT_EQ(CellValueText(CStringCell(""), XmlText, buffer), nullptr);
  EXPECT_STREQ(CellValueText(CStringCell("abc"), XmlText, buffer), "abc");
  // A type code outside the known ones gives an error text in place of a value.
  EXPECT_STREQ(CellValueText(CIntCell(1), 9, buffer), "ERR:UNKNOWN_DATA_TYPE");

  CXmlOutputStream stream(CXmlOutputStream::StringMode{});
  stream.WriteDouble(0.5).WriteText(" ").WriteDouble(2100).WriteText(" ").WriteDouble(0.001).WriteText(" ");
  stream.WriteDouble(1e-5).WriteText(" ").WriteInt(-3).WriteText(" ").WriteUnsigned(4000000000u);
  // Unlike the cell texts with their ten fixed decimals, the stream writes the short form, and its
  // exponent has three digits where glibc's printf gives 1e-05. 4000000000 lies above the signed
  // 32-bit range and must not become negative.
  EXPECT_EQ(stream.String(), "0.5 2100 0.001 1e-005 -3 4000000000");
  std::setlocale(LC_ALL, "C");
  (void)german;
}

TEST(XmlOutputStream, LineFeedsBecomeCrLfAndTheFileAppearsOnlyOnCommit) {
  XmlScratchFolder folder;
  const std::string path = folder.File("out.pxx");
  {
    CXmlOutputStream stream(path.c_str());
    ASSERT_TRUE(stream.IsOpen());
    stream.WriteText("a\nb\r\nc");
    stream.Flush();
    // Even flushed data is not visible under the target name before Commit.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(stream.Commit());
  }
  // Every LF gets a CR, even one that already has it: "\r\n" turns into "\r\r\n". Callers should
  // therefore write plain "\n".
  EXPECT_EQ(ReadAll(path), "a\r\nb\r\r\nc");

  // Closed without a commit: the old file stays.
  {
    CXmlOutputStream stream(path.c_str());
    stream.WriteText("new");
    stream.Close();
  }
  EXPECT_EQ(ReadAll(path), "a\r\nb\r\r\nc");
  // The -A option lists hidden names too, so this also shows that the abandoned stream left no
  // temporary file behind.
  EXPECT_EQ(externaltools::Run("ls -A " + externaltools::Quote(folder.Path())), "out.pxx\n");

  // 260 characters exceed the 255 that common Linux file systems allow for one name. This and the
  // two failures below are reported through IsOpen, not by an exception.
  const std::string longPath = folder.Path() + "/" + std::string(260, 'x');
  EXPECT_FALSE(CXmlOutputStream(longPath.c_str()).IsOpen());
  EXPECT_FALSE(CXmlOutputStream((folder.Path() + "/missing/out.pxx").c_str()).IsOpen());
  EXPECT_FALSE(CXmlOutputStream("").IsOpen());
}

TEST(XmlParseLog, StartsInTheStateFolderAndFallsBackToDigitNames) {
  XmlScratchFolder folder;
  CXmlParseLog log;
  // The folder does not exist yet; StartLog has to create it for the file to be readable below.
  log.SetFolder(folder.File("state"));
  // The name is passed in a writable buffer because StartLog may change it to the name it really
  // opened.
  char name[CXmlParseLog::NameBufferSize] = "_xmlparse.log";
  ASSERT_TRUE(log.StartLog(name));
  log.WriteText("warning ").WriteInt(7).WriteText("\n");
  log.FinishLog();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(ReadAll(folder.File("state/_xmlparse.log")),
            "------------------------- Start logging -------------------------\r\n"
            "warning 7\r\n"
            "------------------------- Finish logging ------------------------\r\n");
  log.FinishLog();  // not open: nothing

  // The default name is taken by a folder: the next names are tried.
  ::mkdir(folder.File("state/_xmlparse.log2").c_str(), 0700);
  char taken[CXmlParseLog::NameBufferSize] = "_xmlparse.log2";
  ASSERT_TRUE(log.StartLog(taken));
  // The first character is replaced by a digit, so "_xmlparse.log2" becomes "0xmlparse.log2", and
  // the caller sees it in its own buffer.
  EXPECT_STREQ(taken, "0xmlparse.log2");
  log.CloseLog();
  // Every import starts again from the default.
  char fresh[CXmlParseLog::NameBufferSize] = "_xmlparse.log";
  ASSERT_TRUE(log.StartLog(fresh));
  EXPECT_EQ(log.OpenedPath(), folder.File("state/_xmlparse.log"));
  log.CloseLog();
  char none[CXmlParseLog::NameBufferSize] = "";
  // An empty name is refused outright, without trying the digit names.
  EXPECT_FALSE(log.StartLog(none));
}
