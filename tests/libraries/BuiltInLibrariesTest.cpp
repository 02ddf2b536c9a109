// The built-in libraries' stand-in: the Branches library file the build
// makes, found by exact name, read back and written back to the same bytes,
// and every way its file can fail to load.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/ElementTypes.h"
#include "export/raster/DibUtils.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/CShapeLibrary.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "tests/support/TreePaths.h"

namespace {

using BuiltInLibrariesBytes = std::vector<char>;

BuiltInLibrariesBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return BuiltInLibrariesBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BranchesPath() { return treepaths::MastersBuilt(); }

class RecordingPrompt : public IPrompt {
 public:
  RecordingPrompt() : m_previous(SetPrompt(this)) { AfxSetResourceTables(&TessivoResourceTables()); }
  ~RecordingPrompt() override { SetPrompt(m_previous); }
  int ShowMessage(const CString& text, const CString&, UINT type) override {
    texts.emplace_back(text.c_str());
    types.push_back(type);
    return 1;
  }
  std::vector<std::string> texts;
  std::vector<UINT> types;

 private:
  IPrompt* m_previous;
};

// A folder of its own holding one "Branches.pxl" with the given bytes.
struct DataFolder {
  explicit DataFolder(const BuiltInLibrariesBytes& branches) {
    path = std::filesystem::temp_directory_path() /
           ("tessivo-builtin-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
    std::ofstream(path / "Branches.pxl", std::ios::binary).write(branches.data(), std::streamsize(branches.size()));
  }
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// The body as a save writes it: the strip drawn from the item icons for
// the writing alone.
BuiltInLibrariesBytes WriteLibrary(CShapeLibrary& library) {
  if (library.GetItemCount() > 0) ImageListToBitmap(&library.m_ItemImages, nullptr, &library.m_Strip);
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    SerializeLibrary(library, ar);
    ar.Flush();
  }
  library.m_Strip.DeleteObject();
  BuiltInLibrariesBytes bytes(file.GetLength());
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(BuiltInLibraries, EveryMasterOfTheTableIsFoundByItsExactName) {
  RecordingPrompt prompt;
  CBuiltInLibraries libraries(treepaths::BranchesFolder());
  ASSERT_EQ(1, libraries.LoadBuiltInLibraries()) << BranchesPath();
  EXPECT_TRUE(prompt.texts.empty());
  for (int type = 0; type <= 21; ++type) {
    const char* name = element_type::BranchMasterName(type);
    if (name == nullptr) continue;
    CMapObject* master = libraries.FindBranchTemplate(name);
    ASSERT_NE(master, nullptr) << name;
    EXPECT_EQ(type, master->GetElementType()) << name;
  }
  EXPECT_EQ(libraries.FindBranchTemplate("subbranchcurved"), nullptr);
  EXPECT_EQ(libraries.FindBranchTemplate("SubBranchCurved "), nullptr);
  EXPECT_EQ(libraries.FindBranchTemplate(""), nullptr);
  ASSERT_NE(libraries.GetBranchesLibraryFonts(), nullptr);
  EXPECT_GT(libraries.GetBranchesLibraryFonts()->GetCount(), 0);
  EXPECT_EQ(libraries.GetCodesLibrary(), nullptr);
  EXPECT_EQ(libraries.GetCodesLibraryFonts(), nullptr);
  EXPECT_EQ(libraries.GetSymbolTemplate(22), nullptr);
  EXPECT_EQ(libraries.GetSymbolTemplate(36), nullptr);

  libraries.FreeBuiltInLibraries();
  EXPECT_EQ(libraries.GetBranchesLibrary(), nullptr);
  EXPECT_EQ(libraries.FindBranchTemplate("MainBranchCurved"), nullptr);
}

// The generated file is a library file like any other: what the reader
// takes from it the writer gives back byte for byte.
TEST(BuiltInLibraries, GeneratedFileWritesBackToTheSameBytes) {
  const BuiltInLibrariesBytes original = ReadFile(BranchesPath());
  ASSERT_FALSE(original.empty());
  CBuiltInLibraries libraries(treepaths::BranchesFolder());
  ASSERT_EQ(1, libraries.LoadBuiltInLibraries());
  const BuiltInLibrariesBytes written = WriteLibrary(*libraries.GetBranchesLibrary());
  ASSERT_EQ(original.size(), written.size());
  std::size_t first = 0;
  while (first < original.size() && original[first] == written[first]) ++first;
  EXPECT_EQ(original.size(), first) << "the bytes differ from offset " << first;
}

// Each failure leaves no library, names the file after the message and
// answers 0; a later successful load works as before.
TEST(BuiltInLibraries, UnreadableFilesAreReportedAndLeaveNoLibrary) {
  const BuiltInLibrariesBytes original = ReadFile(BranchesPath());
  ASSERT_GT(original.size(), 200u);
  CShapeLibrary empty;
  const BuiltInLibrariesBytes noItems = WriteLibrary(empty);
  const struct {
    const char* what;
    BuiltInLibrariesBytes bytes;
  } cases[] = {
      {"an empty file", {}},
      {"a library without items", noItems},
      {"a file cut short", BuiltInLibrariesBytes(original.begin(), original.begin() + std::ptrdiff_t(original.size() / 2))},
      {"a version the reader does not know", {'\x7f', 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolder folder(c.bytes);
    RecordingPrompt prompt;
    CBuiltInLibraries libraries(folder.path.string() + "/");
    EXPECT_EQ(0, libraries.LoadBuiltInLibraries());
    EXPECT_EQ(libraries.GetBranchesLibrary(), nullptr);
    EXPECT_EQ(libraries.GetBranchesLibraryFonts(), nullptr);
    EXPECT_EQ(libraries.FindBranchTemplate("MainBranchCurved"), nullptr);
    ASSERT_EQ(1u, prompt.texts.size());
    EXPECT_EQ("Can't load library Branches.pxl", prompt.texts[0]);
    EXPECT_EQ(MB_ICONEXCLAMATION, prompt.types[0]);
  }

  DataFolder good(original);
  CBuiltInLibraries libraries(good.path.string());
  EXPECT_EQ(1, libraries.LoadBuiltInLibraries());
  EXPECT_NE(libraries.FindBranchTemplate("MainBranchCurved"), nullptr);
}

TEST(BuiltInLibraries, MissingFileIsReportedThroughTheInstalledServices) {
  RecordingPrompt prompt;
  CBuiltInLibraries libraries("/nonexistent/tessivo/ZuduDaze");
  IBuiltInLibraries* previous = SetBuiltInLibraries(&libraries);
  EXPECT_EQ(0, LoadBuiltInLibraries());
  EXPECT_EQ(FindBranchTemplate("MainBranchCurved"), nullptr);
  EXPECT_EQ(GetBranchesLibraryFonts(), nullptr);
  SetBuiltInLibraries(previous);
  ASSERT_EQ(1u, prompt.texts.size());
  EXPECT_EQ("Can't load library Branches.pxl", prompt.texts[0]);
}
