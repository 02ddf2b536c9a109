// Compound files exchanged with independent readers and writers (python3-olefile, gsf), when they are installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "CompoundTestKit.h"
#include "tests/support/ExternalTools.h"
#include "storage/CTemporaryFile.h"
#include "storage/Crc32.h"

using namespace compoundkit;

namespace {

// The streams the sample file holds, by path, and their contents.
std::map<std::string, Bytes> SampleContents() {
  // Sizes 4095 and 4096 lie on either side of the limit below which compound files keep streams in
  // the mini stream. The literal "\x01" stands apart from "CompObj" because the C would otherwise
  // be read as another hex digit. The map sorts by path, an order the olefile test depends on.
  return {
      {"empty", {}},
      {"small", Pattern(100, 1)},
      {"threshold", Pattern(4096, 2)},
      {"below", Pattern(4095, 3)},
      {"big", Pattern(70000, 4)},
      {"Folder/inner", Pattern(3000, 5)},
      {"Folder/Deeper/leaf", Pattern(9000, 6)},
      {"\x01" "CompObj", Pattern(60, 7)},
  };
}

// Writes the sample through the engine into a file on disk.
void WriteSample(const CString& path) {
  CCompoundIo io;
  ASSERT_TRUE(io.Open(path, STG_READWRITE | STG_TRUNCATE));
  ASSERT_TRUE(io.InitialiseNew());
  CDirectoryStream& dir = *io.GetDirectory();
  // The storages must exist before the loop, since each stream is added under its parent's entry.
  CDirEntry* folder = dir.Create(dir.GetRoot(), "Folder", CDirRecord::TYPE_STORAGE);
  CDirEntry* deeper = dir.Create(folder, "Deeper", CDirRecord::TYPE_STORAGE);
  for (const auto& [name, data] : SampleContents()) {
    // rfind with position 0 tests for a prefix. The deeper folder has to be tried first, as
    // "Folder/Deeper/leaf" also begins with "Folder/".
    CDirEntry* parent = name.rfind("Folder/Deeper/", 0) == 0 ? deeper : name.rfind("Folder/", 0) == 0 ? folder : dir.GetRoot();
    const std::string leaf = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    ASSERT_NE(AddStream(dir, parent, leaf.c_str(), data), nullptr) << name;
  }
  ASSERT_TRUE(io.CommitAll());
  EXPECT_EQ(io.Validate(), COMPOUND_VALID);
  // Closed before returning, so that the outside programs open a finished file.
  io.Close();
}

// Starting from 0 gives the same number as Python's zlib.crc32, so the two sides can be compared
// as text.
std::uint32_t Crc(const Bytes& data) { return Crc32Update(0, data.data(), static_cast<std::uint32_t>(data.size())); }

}  // namespace

TEST(CompoundInterop, OlefileReadsOurFileStrictly) {
  const std::string python = externaltools::PythonWith("olefile");
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
  CTemporaryFile temp;
  WriteSample(temp.GetName());
  // raise_defects turns defects of the chosen level into exceptions, and so into a failing exit
  // status, while lesser ones are only counted in the last line. The script uses single quotes
  // throughout because the shell gets it inside double quotes.
  const std::string script =
      "import olefile, sys, zlib\n"
      "o = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
      "for p in sorted(o.listdir()):\n"
      "    d = o.openstream(p).read()\n"
      "    print('/'.join(p).encode('unicode_escape').decode(), len(d), zlib.crc32(d) & 0xffffffff)\n"
      "print('issues', len(o.parsing_issues))\n";
  int status = -1;
  // Error output is merged in, so a Python traceback appears in the message of the failed
  // assertion.
  const std::string output = externaltools::Run(python + " -c \"" + script + "\" " + externaltools::Quote(temp.GetName().c_str()) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << output;
  std::ostringstream expected;
  // The output is compared as one text, so both sides must list streams in the same order:
  // olefile's sorted path lists and the map's sorted paths agree for these names.
  for (const auto& [name, data] : SampleContents()) {
    std::string escaped = name;
    // Python's unicode_escape prints the control character as the four characters \x01, so the
    // expected text has to spell it out the same way.
    if (escaped[0] == '\x01') escaped = "\\x01" + escaped.substr(1);
    expected << escaped << ' ' << data.size() << ' ' << Crc(data) << '\n';
  }
  expected << "issues 0\n";
  EXPECT_EQ(output, expected.str());
}

TEST(CompoundInterop, GsfListsAndCatsOurFile) {
  if (!externaltools::Have("gsf")) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  CTemporaryFile temp;
  WriteSample(temp.GetName());
  int status = -1;
  const std::string listing = externaltools::Run("gsf list " + externaltools::Quote(temp.GetName().c_str()) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << listing;
  for (const auto& [name, data] : SampleContents()) {
    if (name[0] == '\x01') continue;  // gsf shows control characters its own way
    // The newline in the search text keeps a name from matching the start of a longer one.
    EXPECT_NE(listing.find(std::to_string(data.size()) + " " + name + "\n"), std::string::npos) << name << "\n"
                                                                                               << listing;
    // Error output is thrown away here, unlike for the listing, because the result is compared
    // byte for byte with the stream.
    const std::string content = externaltools::Run("gsf cat " + externaltools::Quote(temp.GetName().c_str()) + " '" + name + "' 2>/dev/null");
    EXPECT_EQ(Bytes(content.begin(), content.end()), data) << name;
  }
}

TEST(CompoundInterop, WeReadWhatGsfWrites) {
  if (!externaltools::Have("gsf")) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  CTemporaryFile temp;
  // Built from the unique temporary name, so the folder does not clash with that of another run.
  const std::string folder = std::string(temp.GetName().c_str()) + ".d";
  const std::map<std::string, Bytes> files = {
      {"alpha", Pattern(10, 11)}, {"beta", Pattern(5000, 12)}, {"Sub/gamma", Pattern(4096, 13)},
      {"Sub/delta", Pattern(200, 14)}, {"zeta", Pattern(123456, 15)}};
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "/Sub'").c_str()), 0);
  for (const auto& [name, data] : files)
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  int status = -1;
  // Changing folder first lets gsf take short relative names, so the entries are called "alpha"
  // and not by a full path. The output name must be absolute for the same reason. The change
  // affects only the child process.
  const std::string out = externaltools::Run("cd '" + folder + "' && gsf createole " + externaltools::Quote(temp.GetName().c_str()) + " alpha beta Sub zeta 2>&1", &status);
  // Removed before the status is checked, because a failed assertion leaves the test at once and
  // would leave the folder behind.
  std::system(("rm -rf '" + folder + "'").c_str());
  ASSERT_EQ(status, 0) << out;

  CCompoundIo io;
  ASSERT_TRUE(io.Open(temp.GetName(), STG_READ));
  // Load reads the structure of an existing file, where WriteSample calls InitialiseNew for an
  // empty one.
  ASSERT_TRUE(io.Load()) << io.GetError();
  CDirectoryStream& dir = *io.GetDirectory();
  CDirEntry* sub = dir.Find(dir.GetRoot(), "Sub");
  ASSERT_NE(sub, nullptr);
  for (const auto& [name, data] : files) {
    const bool inSub = name.rfind("Sub/", 0) == 0;
    // substr(4) drops "Sub/", as Find takes a parent entry and a plain name. The temporary string
    // lives until the whole statement ends, so its pointer is valid during the call.
    CDirEntry* entry = dir.Find(inSub ? sub : dir.GetRoot(), inSub ? name.substr(4).c_str() : name.c_str());
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(ReadAll(entry), data) << name;
  }
  EXPECT_EQ(io.GetError(), STG_OK);
  EXPECT_EQ(io.Validate(), COMPOUND_VALID);
  io.Close();
}

TEST(CompoundInterop, WeReadWhatOlefileWroteIntoOurFile) {
  const std::string python = externaltools::PythonWith("olefile");
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
  CTemporaryFile temp;
  WriteSample(temp.GetName());
  // olefile rewrites streams in place, keeping their sizes.
  const std::string script =
      "import olefile, sys\n"
      "o = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
      "o.write_stream('small', bytes(range(100)))\n"
      "o.write_stream('Folder/Deeper/leaf', bytes((i * 3) & 255 for i in range(9000)))\n"
      "o.close()\n";
  int status = -1;
  const std::string output = externaltools::Run(python + " -c \"" + script + "\" " + externaltools::Quote(temp.GetName().c_str()) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << output;

  CCompoundIo io;
  ASSERT_TRUE(io.Open(temp.GetName(), STG_READ));
  ASSERT_TRUE(io.Load());
  CDirectoryStream& dir = *io.GetDirectory();
  // Rebuilds the bytes that the script wrote; for i = 100 the second rule gives 300 & 255 = 44. At
  // 100 and 9000 bytes the two streams cover both mini-stream and ordinary sector storage.
  Bytes small(100), leaf(9000);
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < leaf.size(); ++i) leaf[i] = static_cast<std::uint8_t>((i * 3) & 255);
  EXPECT_EQ(ReadAll(dir.Find(dir.GetRoot(), "small")), small);
  CDirEntry* deeper = dir.Find(dir.Find(dir.GetRoot(), "Folder"), "Deeper");
  EXPECT_EQ(ReadAll(dir.Find(deeper, "leaf")), leaf);
  // A stream the script did not touch must come through the rewriting of its neighbours unchanged.
  EXPECT_EQ(ReadAll(dir.Find(dir.GetRoot(), "big")), Pattern(70000, 4));
  io.Close();
}
