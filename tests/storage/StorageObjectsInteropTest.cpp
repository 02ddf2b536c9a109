// Files written through the storage objects, read by python3-olefile and gsf, and files they wrote read back through ours.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "CompoundTestKit.h"
#include "tests/support/ExternalTools.h"
#include "storage/CFileStream.h"
#include "storage/CTemporaryFile.h"
#include "storage/Crc32.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"

using namespace compoundkit;

namespace {

// Checks the storage objects against two independent implementations, in both directions.
// WriteSample stores a fixed set of streams and a class in a temporary file, which olefile or gsf
// then reads, and SampleContents supplies the bytes to compare with. For the way back, olefile
// overwrites streams in such a file or gsf builds one from a folder, and Get reads the result
// through the storage objects. A test whose tool is not installed is skipped.
constexpr StorageMode kStorageObjectsInteropStreamMode = 0x0803;

// Keeps zero bytes, so binary stream data can be compared with the captured output of a tool.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What the sample holds, by path.
std::map<std::string, Bytes> SampleContents() {
  // A slash separates storage from stream, the form in which both tools are given and print paths.
  // The sizes lie on both sides of the 4096 bytes below which compound files use the mini stream:
  // 60 and 300 below, 12000 and 80000 above.
  return {
      {"Current User", Pattern(60, 1)},
      {"PowerPoint Document", Pattern(12000, 2)},
      {"Pictures/small", Pattern(300, 3)},
      {"Pictures/Nested/big", Pattern(80000, 4)},
  };
}

const CClassId kClassId(0x64818D10, 0x4F9B, 0x11CF, 0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8);

// The assertion leaves only this function, so a caller goes on with its next stream after a
// failure here.
void Put(SvStorage& storage, const char* name, const Bytes& data) {
  std::unique_ptr<SvStorageStream> stream(storage.OpenStream(name, kStorageObjectsInteropStreamMode, 0));
  ASSERT_NE(stream, nullptr);
  stream->Write(data.data(), static_cast<std::uint32_t>(data.size()));
  EXPECT_TRUE(stream->Commit()) << name;
}

// A stream that cannot be opened gives empty bytes, just as an empty one would. The callers expect
// non-empty data, so their comparisons still fail in that case.
Bytes Get(SvStorage& storage, const char* name) {
  std::unique_ptr<SvStorageStream> stream(storage.OpenStream(name, STG_READ | STG_NOCREATE, 0));
  if (stream == nullptr || stream->GetError() != STG_OK) return {};
  Bytes data(stream->GetSize());
  // Cutting to the count actually read makes a short read show up as a size mismatch.
  data.resize(stream->Read(data.data(), static_cast<std::uint32_t>(data.size())));
  return data;
}

// The storages are locals, destroyed in reverse order on return: Nested, Pictures, then the root.
// Callers start the external tools only after that, when no storage object is left on the file.
void WriteSample(const CString& path) {
  SvStorage out(path, 0x080A, 0);
  ASSERT_EQ(out.GetError(), STG_OK);
  out.SetClass(kClassId, 0, "Sample Presentation");
  const auto contents = SampleContents();
  Put(out, "Current User", contents.at("Current User"));
  Put(out, "PowerPoint Document", contents.at("PowerPoint Document"));
  std::unique_ptr<SvStorage> pictures(out.OpenStorage("Pictures", kStorageObjectsInteropStreamMode, 0));
  Put(*pictures, "small", contents.at("Pictures/small"));
  std::unique_ptr<SvStorage> nested(pictures->OpenStorage("Nested", kStorageObjectsInteropStreamMode, 0));
  Put(*nested, "big", contents.at("Pictures/Nested/big"));
  EXPECT_EQ(out.GetError(), STG_OK);
}

}  // namespace

TEST(StorageObjectsInterop, OlefileReadsWhatTheStorageObjectsWrote) {
  const std::string python = externaltools::PythonWith("olefile");
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
  CTemporaryFile temp;
  WriteSample(temp.GetName());
  // The shell receives this script inside double quotes, so it may contain only single ones.
  // Defects below the raising level do not stop olefile but are collected in parsing_issues, hence
  // the count printed last. The unicode_escape step turns the control character that starts some
  // stream names into the visible text \x01.
  const std::string script =
      "import olefile, sys, zlib\n"
      "o = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
      "lines = []\n"
      "for p in ('/'.join(x) for x in o.listdir()):\n"
      "    d = o.openstream(p).read()\n"
      "    lines.append('%s %d %d' % (p.encode('unicode_escape').decode(), len(d), zlib.crc32(d) & 0xffffffff))\n"
      "print('\\n'.join(sorted(lines)))\n"
      "print('clsid', o.root.clsid)\n"
      "print('issues', len(o.parsing_issues))\n";
  int status = -1;
  const std::string output = externaltools::Run(python + " -c \"" + script + "\" " + externaltools::Quote(temp.GetName().c_str()) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << output;

  std::map<std::string, Bytes> expected = SampleContents();
  // What SetClass put into the two object-information streams.
  Bytes compObj = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  compObj.insert(compObj.end(), kClassId.GetBytes(), kClassId.GetBytes() + 16);
  const std::string userType = "Sample Presentation";
  // The length counts the terminator: 19 characters and one zero make 20. The five zeros appended
  // after the text are that terminator and four more bytes, so the whole stream has 12 + 16 + 4 +
  // 19 + 5 = 56 bytes.
  compObj.insert(compObj.end(), {20, 0, 0, 0});
  compObj.insert(compObj.end(), userType.begin(), userType.end());
  compObj.insert(compObj.end(), {0, 0, 0, 0, 0});
  expected["\\x01CompObj"] = compObj;
  expected["\\x01Ole"] = {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string clsid = kClassId.GetHyphenatedText().c_str();
  for (char& c : clsid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The expected text has upper-case digits and no braces, so a surrounding pair is dropped: 38
  // characters become 36.
  if (!clsid.empty() && clsid.front() == '{') clsid = clsid.substr(1, clsid.size() - 2);
  std::ostringstream want;
  // The map iterates in name order, which for these names is also the order of the script's sorted
  // lines; the backslash names come last because a backslash sorts after capital letters.
  for (const auto& [name, data] : expected)
    want << name << ' ' << data.size() << ' ' << Crc32Update(0, data.data(), static_cast<std::uint32_t>(data.size())) << '\n';
  want << "clsid " << clsid << "\nissues 0\n";
  EXPECT_EQ(output, want.str());
}

TEST(StorageObjectsInterop, GsfListsAndCatsWhatTheStorageObjectsWrote) {
  if (!externaltools::Have("gsf")) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  CTemporaryFile temp;
  WriteSample(temp.GetName());
  int status = -1;
  const std::string listing = externaltools::Run("gsf list " + externaltools::Quote(temp.GetName().c_str()) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << listing;
  for (const auto& [name, data] : SampleContents()) {
    // The newline pins the end of the name, so the match needs size and full path together, such
    // as "300 Pictures/small".
    EXPECT_NE(listing.find(std::to_string(data.size()) + " " + name + "\n"), std::string::npos) << name << "\n" << listing;
    // Error output is dropped here rather than merged, since the captured text must be the
    // stream's bytes alone.
    const std::string content = externaltools::Run("gsf cat " + externaltools::Quote(temp.GetName().c_str()) + " '" + name + "' 2>/dev/null");
    EXPECT_EQ(content, Text(data)) << name;
  }
}

TEST(StorageObjectsInterop, StorageObjectsReadWhatOlefileRewrote) {
  const std::string python = externaltools::PythonWith("olefile");
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
  CTemporaryFile temp;
  WriteSample(temp.GetName());
  // olefile rewrites streams in place, keeping their sizes.
  const std::string script =
      "import olefile, sys\n"
      "o = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
      "o.write_stream('Current User', bytes(range(60)))\n"
      "o.write_stream('Pictures/Nested/big', bytes((i * 7) & 255 for i in range(80000)))\n"
      "o.close()\n";
  int status = -1;
  const std::string output = externaltools::Run(python + " -c \"" + script + "\" " + externaltools::Quote(temp.GetName().c_str()) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << output;

  // The storage is told to take over this stream, so nothing here deletes it.
  auto* file = new CFileStream(temp.GetName(), STG_READWRITE);
  SvStorage in(file, true);
  ASSERT_EQ(in.GetError(), STG_OK);
  Bytes user(60), big(80000);
  for (std::size_t i = 0; i < user.size(); ++i) user[i] = static_cast<std::uint8_t>(i);
  // Repeats the script's formula; at i = 37, 259 wraps to 3.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 7) & 255);
  EXPECT_EQ(Get(in, "Current User"), user);
  // This stream was not rewritten and must have survived its neighbours' changes.
  EXPECT_EQ(Get(in, "PowerPoint Document"), SampleContents().at("PowerPoint Document"));
  std::unique_ptr<SvStorage> pictures(in.OpenStorage("Pictures", STG_READ | STG_NOCREATE, 0));
  std::unique_ptr<SvStorage> nested(pictures->OpenStorage("Nested", STG_READ | STG_NOCREATE, 0));
  EXPECT_EQ(Get(*nested, "big"), big);
  EXPECT_EQ(in.GetClassId(), kClassId);
  EXPECT_EQ(in.GetUserType(), CString("Sample Presentation"));
}

TEST(StorageObjectsInterop, StorageObjectsReadWhatGsfWrote) {
  if (!externaltools::Have("gsf")) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  CTemporaryFile temp;
  const std::string folder = std::string(temp.GetName().c_str()) + ".d";
  // gamma has exactly 4096 bytes, the smallest size that no longer goes into the mini stream.
  const std::map<std::string, Bytes> files = {
      {"alpha", Pattern(10, 21)}, {"Sub/gamma", Pattern(4096, 22)}, {"Sub/delta", Pattern(200, 23)}, {"zeta", Pattern(70000, 24)}};
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "/Sub'").c_str()), 0);
  // Each temporary ofstream closes at the end of its statement, so the files are complete before
  // gsf reads them.
  for (const auto& [name, data] : files)
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  int status = -1;
  // Running inside the folder keeps its own path out of the stored names.
  const std::string out = externaltools::Run("cd '" + folder + "' && gsf createole " + externaltools::Quote(temp.GetName().c_str()) + " alpha Sub zeta 2>&1", &status);
  // Removed before the status is asserted, so a failed gsf run leaves no folder behind.
  std::system(("rm -rf '" + folder + "'").c_str());
  ASSERT_EQ(status, 0) << out;

  SvStorage in(temp.GetName(), STG_READ | STG_NOCREATE, 0);
  ASSERT_EQ(in.GetError(), STG_OK);
  EXPECT_TRUE(in.IsStorage("Sub"));
  EXPECT_EQ(Get(in, "alpha"), files.at("alpha"));
  EXPECT_EQ(Get(in, "zeta"), files.at("zeta"));
  std::unique_ptr<SvStorage> sub(in.OpenStorage("Sub", STG_READ | STG_NOCREATE, 0));
  EXPECT_EQ(Get(*sub, "gamma"), files.at("Sub/gamma"));
  EXPECT_EQ(Get(*sub, "delta"), files.at("Sub/delta"));
  EXPECT_TRUE(in.ValidateFile());
}
