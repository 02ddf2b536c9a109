// The built-in libraries: the files the build makes, the masters found by
// exact name, the symbols by number through the symbol table, and every way
// each of the three files can fail to load.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "tests/support/TreePaths.h"

namespace {

using BuiltInLibrariesBytes = std::vector<char>;

// A path that cannot be opened gives the same empty vector as an empty file, because the iterators
// of a failed stream meet their end at once. Tests that depend on the content check its size
// first.
BuiltInLibrariesBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return BuiltInLibrariesBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BranchesPath() { return treepaths::MastersBuilt(); }

// Takes the place of the installed prompt for its own lifetime, so messages land in texts and
// types, one entry in each per message. It has to be constructed before the load it is meant to
// observe. The resource tables it sets stay set after it is gone.
class RecordingPrompt : public IPrompt {
 public:
  // m_previous is declared last, so both vectors already exist when this object is registered as
  // the prompt.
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

// A folder of its own holding the three files, each with the given bytes
// or left out.
struct DataFolder {
  // The process id keeps test processes running side by side apart, and the object's address
  // separates two folders alive in one test, such as folder and shortFolder.
  DataFolder() {
    path = std::filesystem::temp_directory_path() /
           ("tessivo-builtin-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
  }
  explicit DataFolder(const BuiltInLibrariesBytes& branches) : DataFolder() { Put("Branches.pxl", branches); }
  // The error_code overload keeps remove_all from throwing, since an exception leaving a
  // destructor would end the test program.
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  void Put(const std::string& name, const BuiltInLibrariesBytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a library opens it.
    std::ofstream(path / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::filesystem::path path;
};

// A library of count items: item i a group of element type types(i) named
// names(i).
template <class Types, class Names>
std::unique_ptr<CShapeLibrary> FixtureLibrary(int count, Types types, Names names) {
  // The groups get no members: name, element type and position are what the lookups are tested on.
  // Each item is filled before it is moved into the library, because the local pointer is empty
  // afterwards.
  auto library = std::make_unique<CShapeLibrary>();
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<CLibraryItem>();
    item->m_Name = names(i);
    auto group = std::make_unique<CGroupObject>();
    group->SetElementType(types(i));
    item->SetObject(std::move(group));
    library->AppendItem(std::move(item));
  }
  return library;
}

// The body as a save writes it: the strip drawn from the item icons for
// the writing alone.
BuiltInLibrariesBytes WriteLibrary(CShapeLibrary& library) {
  if (library.GetItemCount() > 0) ImageListToBitmap(&library.m_ItemImages, nullptr, &library.m_Strip);
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    SerializeLibrary(library, ar);
    // The flush and the end of this block come before the length is taken, otherwise bytes still
    // in the archive's buffer would be lost from the result.
    ar.Flush();
  }
  // Dropping the strip lets the same library be written again from a fresh start, as happens with
  // special, which goes into two folders.
  library.m_Strip.DeleteObject();
  BuiltInLibrariesBytes bytes(file.GetLength());
  // Writing leaves the position at the end of the file, so reading has to start over from the
  // beginning.
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(BuiltInLibraries, TheBuildsFilesLoadWithEveryMasterAndSymbol) {
  RecordingPrompt prompt;
  CBuiltInLibraries libraries(treepaths::BranchesFolder());
  ASSERT_EQ(1, libraries.LoadBuiltInLibraries()) << BranchesPath();
  EXPECT_TRUE(prompt.texts.empty());
  for (int type = 0; type <= 21; ++type) {
    const char* name = element_type::BranchMasterName(type);
    // Element types without a branch master have no name and are passed over.
    if (name == nullptr) continue;
    CMapObject* master = libraries.FindBranchTemplate(name);
    ASSERT_NE(master, nullptr) << name;
    EXPECT_EQ(type, master->GetElementType()) << name;
  }
  // The match is exact: another case, a trailing blank and an empty name each find nothing.
  EXPECT_EQ(libraries.FindBranchTemplate("subbranchcurved"), nullptr);
  EXPECT_EQ(libraries.FindBranchTemplate("SubBranchCurved "), nullptr);
  EXPECT_EQ(libraries.FindBranchTemplate(""), nullptr);
  ASSERT_NE(libraries.GetBranchesLibraryFonts(), nullptr);
  EXPECT_GT(libraries.GetBranchesLibraryFonts()->GetCount(), 0);
  ASSERT_NE(libraries.GetCodesLibrary(), nullptr);
  EXPECT_EQ(SymbolTableSize, libraries.GetCodesItemCount());
  // Comparing addresses shows that the accessor hands out the library's own font table and not a
  // copy.
  EXPECT_EQ(&libraries.GetCodesLibrary()->m_FontTable, libraries.GetCodesLibraryFonts());
  ASSERT_NE(libraries.GetSpecialLibrary(), nullptr);
  // Every symbol's template is its Codes item, of its element type.
  for (int i = 0; i < SymbolTableSize; ++i) {
    // Symbol numbers are the table values moved up by 50. Item 1, for example, has the value 16
    // and is symbol 66. Comparing pointers below also catches a different item that happens to
    // have the same element type.
    CMapObject* symbol = libraries.GetSymbolTemplate(50 + SymbolTableValues[i]);
    EXPECT_EQ(libraries.GetCodesLibrary()->GetItem(i)->GetObject(), symbol) << i;
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(50 + SymbolTableValues[i], symbol->GetElementType()) << i;
  }
  // 22 is not found through the table: its template is the item of the Special library.
  EXPECT_EQ(22, libraries.GetSymbolTemplate(22)->GetElementType());

  libraries.FreeBuiltInLibraries();
  // The second call finds nothing loaded and must do no harm. After it every getter and lookup
  // below answers null.
  libraries.FreeBuiltInLibraries();
  EXPECT_EQ(libraries.GetBranchesLibrary(), nullptr);
  EXPECT_EQ(libraries.GetCodesLibrary(), nullptr);
  EXPECT_EQ(libraries.GetSpecialLibrary(), nullptr);
  EXPECT_EQ(libraries.GetSymbolTemplate(22), nullptr);
  EXPECT_EQ(libraries.FindBranchTemplate("MainBranchCurved"), nullptr);
}

// The generated file is a library file like any other: what the reader
// takes from it the writer gives back byte for byte.
TEST(BuiltInLibraries, GeneratedFileWritesBackToTheSameBytes) {
  const BuiltInLibrariesBytes original = ReadFile(BranchesPath());
  ASSERT_FALSE(original.empty());
  CBuiltInLibraries libraries(treepaths::BranchesFolder());
  ASSERT_EQ(1, libraries.LoadBuiltInLibraries());
  // The strip is drawn anew from the item icons here, so the comparison covers the icons as well
  // as the items.
  const BuiltInLibrariesBytes written = WriteLibrary(*libraries.GetBranchesLibrary());
  // This must be an assertion that stops the test: the loop below indexes both vectors up to the
  // original's size.
  ASSERT_EQ(original.size(), written.size());
  std::size_t first = 0;
  while (first < original.size() && original[first] == written[first]) ++first;
  EXPECT_EQ(original.size(), first) << "the bytes differ from offset " << first;
}

// Two sets of libraries are loaded, one with a full Codes and one whose Codes ends after ten
// items. As the items are named by their index, the name of a found template tells which table
// position was used.
TEST(BuiltInLibraries, SymbolNumbersFindTheirCodesItemsThroughTheIndexTable) {
  // Codes items named by index, of their symbols' element types; Special's
  // one item the marker.
  auto codes = FixtureLibrary(
      SymbolTableSize, [](int i) { return 50 + SymbolTableValues[i]; }, [](int i) { return CString(std::to_string(i).c_str()); });
  auto special = FixtureLibrary(1, [](int) { return 22; }, [](int) { return CString("Task"); });
  // Holds items 0 to 9 only, so a symbol whose table position is 10 or more has a valid number but
  // no item to go with it.
  CShapeLibrary shortCodes;
  for (int i = 0; i < 10; ++i) {
    auto item = std::make_unique<CLibraryItem>();
    item->m_Name = std::to_string(i).c_str();
    item->SetObject(std::make_unique<CGroupObject>());
    shortCodes.AppendItem(std::move(item));
  }
  DataFolder folder(ReadFile(BranchesPath()));
  folder.Put("Codes.pxl", WriteLibrary(*codes));
  folder.Put("Special.pxl", WriteLibrary(*special));
  DataFolder shortFolder(ReadFile(BranchesPath()));
  shortFolder.Put("Codes.pxl", WriteLibrary(shortCodes));
  shortFolder.Put("Special.pxl", WriteLibrary(*special));

  CBuiltInLibraries libraries(folder.path.string());
  ASSERT_EQ(1, libraries.LoadBuiltInLibraries());
  CBuiltInLibraries shortLibraries(shortFolder.path.string());
  ASSERT_EQ(1, shortLibraries.LoadBuiltInLibraries());
  // Turns a template pointer back into the name of the item that owns it. "elsewhere" would mean a
  // pointer belonging to neither library. Both libraries must be loaded, since they are used
  // without a null check.
  auto itemOf = [](CBuiltInLibraries& in, int number) -> std::string {
    CMapObject* symbol = in.GetSymbolTemplate(number);
    if (symbol == nullptr) return "null";
    for (CShapeLibrary* library : {in.GetCodesLibrary(), in.GetSpecialLibrary()}) {
      for (int i = 0; i < library->GetItemCount(); ++i) {
        if (library->GetItem(i)->GetObject() == symbol) return library->GetItem(i)->m_Name.Str();
      }
    }
    return "elsewhere";
  };
  // For 53 the offset is 3, which stands at position 8, so both sets find item "8". For 54 the
  // offset is 4 at position 10, which the short Codes does not reach. 69 gives 19, which is not in
  // the table. -14 is a table value but not a symbol number, as its offset is -64. INT_MIN is
  // there because subtracting 50 from it would overflow an int.
  const struct {
    int number;
    const char* item;
    const char* inShortCodes;
  } cases[] = {
      {22, "Task", "Task"}, {50, "0", "0"},     {66, "1", "1"},     {53, "8", "8"},      {55, "9", "9"},
      {54, "10", "null"},   {44, "37", "null"}, {36, "45", "null"}, {49, "17", "null"},  {69, "null", "null"},
      {71, "null", "null"}, {74, "null", "null"}, {75, "null", "null"}, {76, "null", "null"}, {77, "null", "null"},
      {81, "null", "null"}, {87, "null", "null"}, {88, "null", "null"}, {35, "null", "null"}, {21, "null", "null"},
      {23, "null", "null"}, {0, "null", "null"},  {-14, "null", "null"}, {291, "null", "null"}, {292, "null", "null"},
      {INT_MIN, "null", "null"}, {INT_MAX, "null", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item, itemOf(libraries, c.number)) << c.number;
    EXPECT_EQ(c.inShortCodes, itemOf(shortLibraries, c.number)) << c.number;
  }

  // The same through the table the loader registers for the map objects.
  ISymbolTable* previous = GetSymbolTable();
  // The registered pointer refers to a local object, so the previous table must be put back before
  // the test ends. The checks in between are EXPECTs, which do not leave the function early.
  SetSymbolTable(&libraries);
  // This is the way back from number to index. It can hold for every i only if no value occurs
  // twice in the table.
  for (int i = 0; i < SymbolTableSize; ++i) EXPECT_EQ(i, GetSymbolItemIndex(50 + SymbolTableValues[i])) << i;
  // 22 has a template but no place in Codes, so its index is -1 like that of an unknown number.
  for (int number : {22, 35, 69, 292, -1}) EXPECT_EQ(-1, GetSymbolItemIndex(number)) << number;
  SetSymbolTable(previous);
}

TEST(BuiltInLibraries, FindBranchTemplateTakesTheFirstOfEqualNames) {
  // The items have types 2, 3 and 4 and the names Other, Same and Same. Finding type 3 below
  // proves that the first match wins; the last one would give 4.
  auto branches = FixtureLibrary(3, [](int i) { return 2 + i; },
                                 [](int i) { return CString(i == 0 ? "Other" : "Same"); });
  CShapeLibrary codes;
  // Serves as both Codes and Special, because the load returns 1 only when all three files are
  // there and have items.
  auto one = FixtureLibrary(1, [](int) { return 50; }, [](int) { return CString("Idea"); });
  DataFolder folder(WriteLibrary(*branches));
  folder.Put("Codes.pxl", WriteLibrary(*one));
  folder.Put("Special.pxl", WriteLibrary(*one));
  CBuiltInLibraries libraries(folder.path.string());
  ASSERT_EQ(1, libraries.LoadBuiltInLibraries());
  ASSERT_NE(libraries.FindBranchTemplate("Same"), nullptr);
  EXPECT_EQ(3, libraries.FindBranchTemplate("Same")->GetElementType());
  EXPECT_EQ(nullptr, libraries.FindBranchTemplate("same"));
}

// Each of the three files missing, empty, without items or damaged ends the
// loading with its message and 0; the files before it stay loaded until
// they are freed, the ones after it are not read.
TEST(BuiltInLibraries, EachFileThatCannotBeLoadedEndsTheLoadWithItsMessage) {
  const BuiltInLibrariesBytes branches = ReadFile(BranchesPath());
  // The cut Branches file below takes the first 100 bytes, so the original has to be clearly
  // longer.
  ASSERT_GT(branches.size(), 200u);
  CShapeLibrary empty;
  // A well-formed library file with an item count of zero, unlike the Empty fault, which is a file
  // of no bytes.
  const BuiltInLibrariesBytes noItems = WriteLibrary(empty);
  auto one = FixtureLibrary(1, [](int) { return 50; }, [](int) { return CString("Idea"); });
  const BuiltInLibrariesBytes good = WriteLibrary(*one);
  // Loses only its last three bytes, so the reader gets nearly to the end before the data runs
  // out.
  const BuiltInLibrariesBytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() - 3));
  const char* files[] = {"Branches.pxl", "Codes.pxl", "Special.pxl"};
  enum Fault { Missing, Empty, NoItems, Cut, UnknownVersion };
  for (int broken = 0; broken < 3; ++broken) {
    for (Fault fault : {Missing, Empty, NoItems, Cut, UnknownVersion}) {
      SCOPED_TRACE(std::string(files[broken]) + " fault " + std::to_string(fault));
      DataFolder folder;
      for (int i = 0; i < 3; ++i) {
        if (i != broken) {
          folder.Put(files[i], i == 0 ? branches : good);
          continue;
        }
        switch (fault) {
          case Missing: break;
          case Empty: folder.Put(files[i], {}); break;
          case NoItems: folder.Put(files[i], noItems); break;
          case Cut: folder.Put(files[i], i == 0 ? BuiltInLibrariesBytes(branches.begin(), branches.begin() + 100) : cut); break;
          case UnknownVersion: folder.Put(files[i], {'\x7f', 0, 0, 0, 0, 0, 0, 0}); break;
        }
      }
      RecordingPrompt prompt;
      // The folder is passed with a trailing slash here and without one in the other tests; both
      // forms have to work.
      CBuiltInLibraries libraries(folder.path.string() + "/");
      EXPECT_EQ(0, libraries.LoadBuiltInLibraries());
      // Exactly one message shows that the load stops at the first bad file and does not go on to
      // report others.
      ASSERT_EQ(1u, prompt.texts.size());
      EXPECT_EQ(MB_ICONEXCLAMATION, prompt.types[0]);
      if (fault == Missing) {
        // The framework's message for the file exception.
        EXPECT_EQ("The file could not be found.", prompt.texts[0]);
      } else {
        EXPECT_EQ(std::string("Can't load library ") + files[broken], prompt.texts[0]);
      }
      CShapeLibrary* loaded[] = {libraries.GetBranchesLibrary(), libraries.GetCodesLibrary(),
                                 libraries.GetSpecialLibrary()};
      for (int i = 0; i < 3; ++i) {
        // An empty file or one without items stays, empty; a missing or
        // damaged one leaves nothing.
        const bool kept = i < broken || (i == broken && (fault == Empty || fault == NoItems));
        // With Codes broken, a cut file leaves only Branches loaded, while an empty one leaves
        // Branches and an empty Codes. Special is null in both cases.
        EXPECT_EQ(kept, loaded[i] != nullptr) << files[i];
      }
      // Freeing has to cope with a half-finished load, where some of the three pointers are null.
      libraries.FreeBuiltInLibraries();
      EXPECT_EQ(libraries.GetBranchesLibrary(), nullptr);
    }
  }
}

// Goes through the free functions, which work on the installed object. After the failed load they
// must still answer with null or 0.
TEST(BuiltInLibraries, MissingFileIsReportedThroughTheInstalledServices) {
  RecordingPrompt prompt;
  CBuiltInLibraries libraries("/nonexistent/tessivo/ZuduDaze");
  IBuiltInLibraries* previous = SetBuiltInLibraries(&libraries);
  EXPECT_EQ(0, LoadBuiltInLibraries());
  EXPECT_EQ(FindBranchTemplate("MainBranchCurved"), nullptr);
  EXPECT_EQ(GetBranchesLibraryFonts(), nullptr);
  EXPECT_EQ(GetCodesItemCount(), 0);
  // Put back before libraries goes out of scope, so that no pointer to a dead object stays
  // installed.
  SetBuiltInLibraries(previous);
  ASSERT_EQ(1u, prompt.texts.size());
  // Here the folder itself does not exist, which gives a different message from a file missing in
  // an existing folder.
  EXPECT_EQ("The path is invalid.", prompt.texts[0]);
}
