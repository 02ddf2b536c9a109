// The tessivo-rc program: its output file, its exit status and its messages.
#include <gtest/gtest.h>

#include "tests/support/TreePaths.h"
#include "tests/tools/ToolRunFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the real program on files in m_dir and judges it from outside, by exit status, error text
// and the files it leaves.
class TessivoRc : public ToolRunTest {
 protected:
  TessivoRc() : ToolRunTest("tessivo-rc") {}

  // Runs the tool with arguments (already quoted); returns its exit status.
  int Run(const std::string& arguments) const { return RunTool("'" + std::string(treepaths::RcTool()) + "' " + arguments); }

  // Both paths are quoted so that a space in them does not split the argument.
  int Compile(const fs::path& script) const {
    return Run("-o '" + Output().string() + "' '" + script.string() + "'");
  }

  // The path is the same on each call, so a second Compile within a test meets the output of the
  // first.
  fs::path Output() const { return m_dir / "out.cpp"; }
};

}  // namespace

// The script lists 9 before 2 and the table must list 2 first. The literal is split before the 7
// because C++ would otherwise read it as a further digit of the hex escape.
TEST_F(TessivoRc, WritesTheTableInIdOrderAsCppLiterals) {
  const fs::path script = Write("strings.rc",
                                "#pragma code_page(65001)\n"
                                "STRINGTABLE BEGIN\n"
                                "  9 \"tab\\tend\\n\"\n"
                                "  2 \"q\"\"\\\\ caf\xC3\xA9" "7\"\n"
                                "END\n");
  ASSERT_EQ(Compile(script), 0) << Errors();
  const std::string out = Read(Output());
  // The byte E9 is written as octal 351 (3 * 64 + 5 * 8 + 1 = 233). An octal escape ends after
  // three digits, so the 7 that follows remains a character of its own.
  const std::string table =
      "const ResourceString kStrings[] = {\n"
      "    {2, \"q\\\"\\\\ caf\\351" "7\"},\n"
      "    {9, \"tab\\tend\\n\"},\n"
      "};\n";
  EXPECT_NE(out.find(table), std::string::npos) << out;
  EXPECT_NE(out.find("const ResourceTables kTables = {\n    .strings = kStrings,\n    .stringCount = 2,\n};"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("const ResourceTables& TessivoResourceTables()"), std::string::npos) << out;
}

TEST_F(TessivoRc, LeavesAnUnchangedOutputUntouched) {
  const fs::path script = Write("strings.rc", "STRINGTABLE { 1 \"one\" }\n");
  ASSERT_EQ(Compile(script), 0) << Errors();
  // Dating the output an hour back makes a rewrite visible however coarse the file system's
  // timestamps are.
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(Output(), past);

  ASSERT_EQ(Compile(script), 0) << Errors();
  EXPECT_EQ(fs::last_write_time(Output()), past);

  // Changed content must replace the file, which shows that the kept time above came from
  // comparing content and not from skipping existing outputs.
  Write("strings.rc", "STRINGTABLE { 1 \"one\" 2 \"two\" }\n");
  ASSERT_EQ(Compile(script), 0) << Errors();
  EXPECT_NE(fs::last_write_time(Output()), past);
  EXPECT_NE(Read(Output()).find("{2, \"two\"}"), std::string::npos);
  // No temporary file may remain beside the output after a successful run.
  EXPECT_FALSE(fs::exists(Output().string() + ".tmp"));
}

// Status 1 stands for input that can't be compiled, status 2 for a wrong command line, here one
// without -o. A script that can't be read has no line to name, so its message goes from the file
// name straight to the error.
TEST_F(TessivoRc, FailsWithFileAndLineAndWritesNothing) {
  const fs::path script = Write("bad.rc", "STRINGTABLE\nBEGIN\n  1 \"a\" \"b\"\nEND\n");
  EXPECT_EQ(Compile(script), 1);
  EXPECT_NE(Errors().find("bad.rc:3: error: adjacent string literals"), std::string::npos) << Errors();
  EXPECT_FALSE(fs::exists(Output()));

  EXPECT_EQ(Compile(m_dir / "missing.rc"), 1);
  EXPECT_NE(Errors().find("missing.rc: error: cannot read file"), std::string::npos) << Errors();

  EXPECT_EQ(Run("'" + script.string() + "'"), 2);
  EXPECT_NE(Errors().find("usage: tessivo-rc"), std::string::npos) << Errors();
}

TEST_F(TessivoRc, DepfileNamesTheScriptItsIncludesAndItsPictures) {
  // 1 x 1 grey PNG.
  const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00,
                               0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
                               0xDA, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81, 0xDA, 0x45, 0x08, 0x3B, 0x00,
                               0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is passed explicitly because the data contains zero bytes, and the stream closes
  // here, before the tool reads the file.
  std::ofstream(m_dir / "dot one.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  Write("ids.h", "#define IDB_DOT 5\n");
  // Two statements use the same picture, yet the rule below must list it once.
  const fs::path script = Write("pictures.rc", "#include \"ids.h\"\nIDB_DOT BITMAP \"dot one.png\"\n6 ICON \"dot one.png\"\n");
  const fs::path depfile = m_dir / "out.d";
  ASSERT_EQ(Run("-d '" + depfile.string() + "' -o '" + Output().string() + "' '" + script.string() + "'"), 0) << Errors();
  const std::string rule = Read(depfile);
  const std::string dir = m_dir.string();
  // The whole depfile is compared, order included: script, header, picture. The space in the
  // picture's name is escaped because a make rule separates prerequisites by spaces.
  EXPECT_EQ(rule, Output().string() + ": \\\n  " + script.string() + " \\\n  " + (m_dir / "ids.h").string() +
                      " \\\n  " + dir + "/dot\\ one.png\n");
  EXPECT_NE(Read(Output()).find("const ResourceBitmap kBitmaps[] = {\n    {5, kBitmap5, sizeof kBitmap5},"),
            std::string::npos);

  fs::remove(m_dir / "dot one.png");
  EXPECT_EQ(Compile(script), 1);
  EXPECT_NE(Errors().find("pictures.rc:2: error: cannot find file \"dot one.png\""), std::string::npos) << Errors();
}
