// The resource script reader: literals, ids, includes, and errors at their line.
#include "tools/rc/ScriptParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/rc/RcError.h"

namespace fs = std::filesystem;

namespace {

// Gives one test its own directory on disk and removes it with everything in it when the object
// goes out of scope. A failed ASSERT returns from the test, so the cleanup runs on that path too.
class ScratchDir {
 public:
  ScratchDir() {
    // The process id keeps test programs running side by side apart, and the counter separates
    // several directories within one process.
    static std::atomic<int> counter{0};
    m_path = fs::temp_directory_path() /
             ("tessivo-rc-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(m_path);
  }
  ~ScratchDir() {
    // The error_code overload reports a failed removal through ec instead of throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  fs::path Write(const std::string& name, const std::string& text) const {
    const fs::path file = m_path / name;
    // The name may hold a folder, as in "inc/far.h", so the parent is created first.
    fs::create_directories(file.parent_path());
    // Binary mode keeps bytes and line ends exactly as given. The temporary stream closes at the
    // end of this statement, so the file is complete before its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

// Errors from these scripts carry the name "test.rc", which the table of rejected scripts checks
// for.
ResourceScript Parse(const std::string& text) { return ParseScriptText(text, "test.rc", {}); }

}  // namespace

TEST(ScriptParser, DecodesEscapesQuotesAndUtf8IntoWindows1252) {
  const struct {
    const char* literal;
    // The expected value for the hex case is split into two literals because a C++ hex escape has
    // no digit limit and would take the following A1 as well.
    std::string bytes;
  } cases[] = {
      {R"("a\nb\tc\rd")", "a\nb\tc\rd"},
      {R"("back\\slash")", "back\\slash"},
      {R"("say \"hi\"")", "say \"hi\""},
      {R"("say ""hi""")", "say \"hi\""},
      {R"("""")", "\""},
      {R"("\101\60\0101")", std::string("A0\b1")},           // at most three octal digits
      {R"("\x41\x7e\xE9\x411")", std::string("A~\xE9" "A1")},  // at most two hex digits
      {"\"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C\xC5\xB8\"", std::string("caf\xE9 \x80 \x93\x9F")},
      {R"("Edit HyperLink ")", "Edit HyperLink "},
      {R"("")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    const ResourceScript script = Parse(std::string("STRINGTABLE BEGIN 1 ") + c.literal + " END");
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].text, c.bytes);
  }
}

TEST(ScriptParser, CodePagePragmaDecidesHowScriptBytesAreRead) {
  const ResourceScript script = Parse(
      "#pragma code_page(1252)\n"
      "STRINGTABLE { 1 \"caf\xE9\" }\n"
      "#pragma code_page(65001)\n"
      "STRINGTABLE { 2 \"caf\xC3\xA9\" }\n");
  ASSERT_EQ(script.strings.size(), 2u);
  EXPECT_EQ(script.strings[0].text, "caf\xE9");
  EXPECT_EQ(script.strings[1].text, "caf\xE9");
}

// The aliases resolve through other names and parentheses: IDS_ALIAS gives IDS_BASE, which gives
// 100. The script also mixes lower-case keywords, a memory option, braces with BEGIN and END, and
// ids with and without a comma.
TEST(ScriptParser, TakesIdsByNumberHexAndDefinedNamesInAnyBlockForm) {
  ScratchDir dir;
  dir.Write("ids.h",
            "// ids\n"
            "#pragma once\n"
            "#define IDS_HEX 0x20 /* hex */\n"
            "#define IDS_PAREN ((7))\n"
            "#define IDS_BASE 100\n"
            "#define IDS_ALIAS (IDS_BASE)\n");
  const fs::path rc = dir.Write("test.rc",
                                "#include \"ids.h\"\n"
                                "#include \"ids.h\"\n"
                                "stringtable discardable\n"
                                "{\n"
                                "  IDS_ALIAS, \"alias\"\n"
                                "  0xFFFF \"last\"\n"
                                "}\n"
                                "STRINGTABLE\n"
                                "BEGIN\n"
                                "  IDS_HEX \"hex\" // trailing comment\n"
                                "  5, \"five\"\n"
                                "  IDS_PAREN \"paren\"\n"
                                "END\n");
  const ResourceScript script = ParseScriptFile(rc, {});
  // The script defines the strings in the order 100, 65535, 32, 5, 7; the parser must return them
  // sorted by id across both tables.
  const std::pair<std::uint32_t, std::string> expected[] = {
      {5, "five"}, {7, "paren"}, {32, "hex"}, {100, "alias"}, {65535, "last"}};
  ASSERT_EQ(script.strings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(script.strings[i].id, expected[i].first);
    EXPECT_EQ(script.strings[i].text, expected[i].second);
  }
}

// The header near.h lies beside main.rc, while far.h exists in inc alone and is reached from
// within near.h. The second include of once.h has to be skipped, or string 3 would be defined
// twice.
TEST(ScriptParser, FindsIncludesBesideTheIncluderThenInIncludeDirs) {
  ScratchDir dir;
  dir.Write("inc/far.h", "#define IDS_FAR 2\n");
  dir.Write("src/near.h", "#define IDS_NEAR 1\n#include \"far.h\"\n");
  dir.Write("src/once.h", "#pragma once\nSTRINGTABLE BEGIN 3 \"once\" END\n");
  const fs::path rc = dir.Write("src/main.rc",
                                "#include \"near.h\"\n#include \"once.h\"\n#include \"once.h\"\n"
                                "STRINGTABLE BEGIN IDS_NEAR \"near\" IDS_FAR \"far\" END\n");
  const ResourceScript script = ParseScriptFile(rc, {dir.Path() / "inc"});
  ASSERT_EQ(script.strings.size(), 3u);
  EXPECT_EQ(script.strings[0].text, "near");
  EXPECT_EQ(script.strings[1].text, "far");
  EXPECT_EQ(script.strings[2].text, "once");

  // Without the include directory the search for far.h has nowhere left to look, and the same
  // script fails.
  EXPECT_THROW(ParseScriptFile(rc, {}), RcError);
}

TEST(ScriptParser, ReportsAnErrorInAnIncludedFileAtItsOwnLine) {
  ScratchDir dir;
  dir.Write("bad.h", "#define A 1\n\n#define B (A\n");
  dir.Write("self.h", "#include \"self.h\"\n");
  const fs::path bad = dir.Write("bad.rc", "#include \"bad.h\"\n");
  const fs::path loop = dir.Write("loop.rc", "\n#include \"self.h\"\n");
  try {
    ParseScriptFile(bad, {});
    FAIL() << "no error";
  } catch (const RcError& e) {
    // Just the file name is compared, since the reported path may contain the scratch directory,
    // whose name changes with each run.
    EXPECT_EQ(fs::path(e.File()).filename(), "bad.h");
    EXPECT_EQ(e.Line(), 3);
    // what() carries the file, line and message in one text, whereas Message() is searched below
    // for the message part.
    EXPECT_NE(std::string(e.what()).find("bad.h:3: error: expected ')'"), std::string::npos) << e.what();
  }
  try {
    ParseScriptFile(loop, {});
    FAIL() << "no error";
  } catch (const RcError& e) {
    EXPECT_NE(e.Message().find("nested too deeply"), std::string::npos) << e.what();
  }
}

TEST(ScriptParser, RejectsWhatItDoesNotUnderstandAtTheRightLine) {
  const struct {
    // Held as std::string because the row with forty parentheses is built at run time; a pointer
    // into that temporary would dangle.
    std::string script;
    int line;
    const char* message;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND", 4, "duplicate string id 1 (first defined at test.rc:3)"},
      {"#define X 3\nSTRINGTABLE BEGIN 3 \"a\" END\nSTRINGTABLE BEGIN\n X \"b\"\nEND", 4, "duplicate string id 3"},
      {"\n\nIDR_MAIN RCDATA\nBEGIN\nEND", 3, "unsupported statement 'IDR_MAIN RCDATA'"},
      {"LANGUAGE 9, 1", 1, "unsupported statement 'LANGUAGE 9'"},
      {"BEGIN", 1, "unexpected 'BEGIN'"},
      {"STRINGTABLE BEGIN\n 1 \"a\" \"b\"\nEND", 2, "adjacent string literals are not joined"},
      {"STRINGTABLE BEGIN\n 1 \"a\"\n   \"b\"\nEND", 3, "adjacent string literals are not joined"},
      {"STRINGTABLE BEGIN\n IDS_NOPE \"a\"\nEND", 2, "'IDS_NOPE' is not defined"},
      {"STRINGTABLE BEGIN 65536 \"a\" END", 1, "string id 65536 is beyond 65535"},
      {"STRINGTABLE BEGIN 1, 2 END", 1, "expected the text of string 1"},
      {"STRINGTABLE\nVERSION 2\nBEGIN END", 2, "expected BEGIN or '{' after STRINGTABLE"},
      {"STRINGTABLE BEGIN\n 1 \"a\"\n", 3, "STRINGTABLE of line 1 has no END"},
      {"STRINGTABLE BEGIN 1 \"\\q\" END", 1, "unknown escape sequence '\\q'"},
      {"STRINGTABLE BEGIN 1 \"\\777\" END", 1, "octal escape exceeds 255"},
      {"STRINGTABLE BEGIN 1 \"\\xg\" END", 1, "\\x needs hex digits"},
      {"STRINGTABLE BEGIN 1 \"a\\0b\" END", 1, "NUL"},
      {"STRINGTABLE BEGIN\n1 \"open\nEND", 2, "unterminated string literal"},
      {"/* open\n\nSTRINGTABLE", 1, "unterminated comment"},
      {"STRINGTABLE BEGIN 1 \"\xE4\xB8\xAD\" END", 1, "U+4E2D cannot be written in code page 1252"},
      {"STRINGTABLE BEGIN 1 \"\xC2\x81\" END", 1, "U+0081 cannot be written in code page 1252"},
      {"STRINGTABLE BEGIN 1 \"\x80\" END", 1, "malformed UTF-8"},
      {"STRINGTABLE BEGIN 1 \"\xC3\" END", 1, "malformed UTF-8"},
      {"STRINGTABLE BEGIN 1 \"\xC0\x80\" END", 1, "malformed UTF-8"},
      {"STRINGTABLE BEGIN 1 \"\xED\xA0\x80\" END", 1, "malformed UTF-8"},
      {"\n#pragma code_page(932)", 2, "unsupported code page 932"},
      {"#pragma pack(1)", 1, "unsupported #pragma pack"},
      {"#ifdef X\n#endif", 1, "unsupported directive #ifdef"},
      {"#define X 1\n#define X 2", 2, "'X' redefined with a different value"},
      {"#define X 1 2", 1, "unexpected '2' at the end of the directive"},
      {"#define X\nSTRINGTABLE", 1, "expected a value for 'X'"},
      {"#define X 010", 1, "leading zero"},
      {"#define X 0x1G", 1, "malformed number"},
      {"#define X 4294967296", 1, "does not fit in 32 bits"},
      {"#define X " + std::string(40, '(') + "1", 1, "parentheses nested too deeply"},
      {"\n#include \"missing.h\"", 2, "cannot find include file \"missing.h\""},
      {"#include <resource.h>", 1, "unexpected '<'"},
      {"STRINGTABLE # BEGIN", 1, "'#' may only open a directive at the start of a line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      Parse(c.script);
      // ADD_FAILURE records the miss and carries on, so one accepted script doesn't hide the
      // results of the remaining rows.
      ADD_FAILURE() << "no error";
    } catch (const RcError& e) {
      EXPECT_EQ(e.File(), "test.rc");
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
    }
  }
}
