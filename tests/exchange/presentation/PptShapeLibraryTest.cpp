// The presentation shape library: the shape-type table, where the library
// file is found, and the built library the program ships.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/presentation/PptShapeLibrary.h"
#include "libraries/CShapeLibrary.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Resources.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TreePaths.h"

namespace {

namespace fs = std::filesystem;

std::string BuiltLibrary() { return std::string(treepaths::ProgramFolder()) + "/ZuduDaze/PptObjs.pxl"; }

TEST(PptShapeLibrary, TheShapeTypeTableGivesEachTypeItsItem) {
  const struct {
    int type;
    int item;
  } cases[] = {{202, 139}, {1, 1}, {13, 13}, {15, 14}, {23, 21}, {41, 22}, {76, 56}, {101, 80}, {135, 113},
               {176, 114}, {200, 138}, {0, 0}, {14, 0}, {150, 0}, {201, 0}, {203, 0}, {204, -1}, {406, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(PptShapeTypeItem(c.type), c.item) << c.type;
}

class PptLibraryLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name into this array, so it has to be a writable copy and not a
    // pointer to the literal.
    char pattern[] = "/tmp/ppt-library-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    AfxSetResourceTables(&TessivoResourceTables());
    AfxSetModuleFolderForTesting(m_folder.c_str());
    // The loaded library outlives a single test, so it is dropped before and after each one.
    // Otherwise a library left by an earlier test would make a load succeed in an empty folder.
    FreePresentationShapeLibrary();
  }
  void TearDown() override {
    FreePresentationShapeLibrary();
    AfxSetModuleFolderForTesting(nullptr);
    AfxSetResourceTables(nullptr);
    fs::remove_all(m_folder);
  }
  std::string m_folder;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

TEST_F(PptLibraryLoading, AFailedLoadIsReportedOnceAndTriedAgainNextTime) {
  EXPECT_FALSE(LoadPresentationShapeLibrary());
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "Can't load library PptObjs.pxl.");
  // Asking for a master without a library answers null. The message count, still 1 further down,
  // shows that neither this call nor the later load that succeeds adds a message.
  EXPECT_EQ(GetPptShapeMaster(1), nullptr);

  // Only in a subfolder of the data folder.
  fs::create_directories(m_folder + "/ZuduDaze/presentation");
  fs::copy_file(BuiltLibrary(), m_folder + "/ZuduDaze/presentation/PptObjs.pxl");
  EXPECT_TRUE(LoadPresentationShapeLibrary());
  EXPECT_EQ(m_prompt.texts.size(), 1u);
  // With the file gone, the next load can succeed only from what is already in memory.
  fs::remove(m_folder + "/ZuduDaze/presentation/PptObjs.pxl");
  EXPECT_TRUE(LoadPresentationShapeLibrary()) << "a loaded library is not read again";
  EXPECT_NE(GetPptShapeLibrary(), nullptr);
}

// The file is found here but holds no bytes. It ends in the same message as a missing file and
// leaves no library behind.
TEST_F(PptLibraryLoading, AnEmptyLibraryFileIsRefused) {
  fs::create_directories(m_folder + "/ZuduDaze");
  std::ofstream(m_folder + "/ZuduDaze/PptObjs.pxl").close();
  EXPECT_FALSE(LoadPresentationShapeLibrary());
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "Can't load library PptObjs.pxl.");
  EXPECT_EQ(GetPptShapeLibrary(), nullptr);
}

TEST_F(PptLibraryLoading, TheBuiltLibraryHoldsAMasterForEveryItemOfTheTable) {
  fs::create_directories(m_folder + "/ZuduDaze");
  fs::copy_file(BuiltLibrary(), m_folder + "/ZuduDaze/PptObjs.pxl");
  ASSERT_TRUE(LoadPresentationShapeLibrary());
  EXPECT_TRUE(m_prompt.texts.empty());
  // A second copy is read directly to count its items. The highest item in the table is 139, for
  // type 202, so the file needs 140.
  CShapeLibrary library;
  ASSERT_TRUE(library.LoadFromFile(BuiltLibrary().c_str()));
  ASSERT_EQ(library.GetItemCount(), 140);
  for (int type = 0; type < 204; ++type) {
    CMapObject* master = GetPptShapeMaster(type);
    ASSERT_NE(master, nullptr) << type;
    auto* shape = dynamic_cast<CShapeObject*>(master);
    ASSERT_NE(shape, nullptr) << type;
    EXPECT_NE(shape->m_TextBlock, nullptr) << type << " takes a text";
    EXPECT_GT(shape->m_Sections.GetSize(), 0) << type;
  }
  // Both lookups must give the same object, which ties the table's numbers to the names in the
  // library: a reordered library file would fail here.
  EXPECT_EQ(GetPptShapeMaster(202), FindPptShapeMaster("TextBox"));
  EXPECT_EQ(GetPptShapeMaster(13), FindPptShapeMaster("Arrow"));
  EXPECT_EQ(GetPptShapeMaster(0), FindPptShapeMaster("PresentationShape"));
  EXPECT_EQ(FindPptShapeMaster("textbox"), nullptr) << "names compare exactly";
  EXPECT_EQ(GetPptShapeMaster(204), nullptr);
}

}  // namespace
