// The document's fonts: collecting what its texts use, merging a read
// table into the drawing's font list, and the font-name box's marks.
#include <string>
#include <vector>

#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

using docfakes::FakeApplication;
using docfakes::FakeFontBox;

class DocumentFontsTest : public DocumentTest {
 protected:

  // A document of one page with one shape whose runs use the fonts.
  CPlexarDoc& DocumentWithRuns(std::initializer_list<int> fonts) {
    CPlexarDoc& document = *NewDocument();
    auto* page = new CMapPage;
    auto* root = new CGroupObject;
    page->SetRootGroup(root);
    document.m_Drawing.AddPage(page);
    auto* shape = new CShapeObject;
    root->m_Members.Add(shape);
    for (int font : fonts) {
      auto* run = new CCharRun;
      run->Font.SetValue(font);
      shape->m_TextBlock->m_Character.Add(run);
    }
    return document;
  }

  static std::vector<int> RunFonts(CPlexarDoc& document) {
    std::vector<int> fonts;
    const auto* shape = static_cast<CShapeObject*>(document.m_Drawing.GetPage(0)->GetRootGroup()->GetMember(0));
    for (int i = 0; i < shape->m_TextBlock->m_Character.GetSize(); ++i)
      fonts.push_back(shape->m_TextBlock->m_Character[i]->Font.GetValue());
    return fonts;
  }

  static std::vector<std::string> ListFaces(CPlexarDoc& document) {
    std::vector<std::string> faces;
    const CFontTable& list = document.m_Drawing.GetFontTable();
    for (int i = 0; i < list.GetCount(); ++i) faces.emplace_back(list.GetAt(i)->m_FaceName);
    return faces;
  }

  FakeApplication m_Application;
};

}  // namespace

TEST_F(DocumentFontsTest, AFileFontFallsIntoPlaceBeforeTheBoxsFonts) {
  FakeFontBox box({{"Arial", 0, 0}, {"Times New Roman", 0, 0}});
  m_Application.fontBox = &box;
  CPlexarDoc& document = DocumentWithRuns({0});
  CFontMap fonts;
  fonts.Insert(0, CFontEntry("Arial", 0, 0));
  document.MergeLoadedFonts(fonts);

  EXPECT_EQ((std::vector<std::string>{"Arial", "Times New Roman"}), ListFaces(document));
  EXPECT_EQ(std::vector<int>{0}, RunFonts(document));
  // The box's item was marked used for the merge and is unmarked again.
  EXPECT_EQ(0u, box.items[0].marks);
  EXPECT_EQ(0, fonts.GetAt(0)->m_Font.m_Replaced);
}

TEST_F(DocumentFontsTest, AFaceTheSystemLacksIsAddedToTheBoxAndMarkedMissing) {
  FakeFontBox box({{"Arial", 0, 0}});
  m_Application.fontBox = &box;
  CPlexarDoc& document = DocumentWithRuns({0});
  CFontMap fonts;
  fonts.Insert(0, CFontEntry("No Such Face", 2, 0));
  document.MergeLoadedFonts(fonts);

  ASSERT_EQ(2u, box.items.size());
  EXPECT_EQ("No Such Face", box.items[1].face);
  EXPECT_EQ(2, box.items[1].charset);
  EXPECT_EQ(0x800u, box.items[1].marks);
  EXPECT_EQ(1, fonts.GetAt(0)->m_Font.m_Replaced);
  EXPECT_EQ((std::vector<std::string>{"No Such Face", "Arial"}), ListFaces(document));
  EXPECT_EQ(std::vector<int>{0}, RunFonts(document));
}

TEST_F(DocumentFontsTest, AFileFontThatCannotKeepItsIdIsAppendedAndRenumbered) {
  FakeFontBox box({{"Arial", 0, 0}, {"Courier New", 0, 0}});
  m_Application.fontBox = &box;
  CPlexarDoc& document = DocumentWithRuns({0, 5, 9});
  document.m_Drawing.m_DefaultCharRun.Font.SetValue(5);
  CFontMap fonts;
  fonts.Insert(0, CFontEntry("Arial", 0, 0));
  fonts.Insert(5, CFontEntry("Symbol", 2, 0));
  // Id 9, which the table does not name and the list does not hold, is
  // counted as damage.
  EXPECT_EQ(1, document.MergeLoadedFonts(fonts));

  // Arial keeps 0, Courier New fills 1, Symbol cannot be 5 and goes to 2;
  // id 9 takes the default format's font, Symbol's new index.
  EXPECT_EQ((std::vector<std::string>{"Arial", "Courier New", "Symbol"}), ListFaces(document));
  EXPECT_EQ((std::vector<int>{0, 2, 2}), RunFonts(document));
  EXPECT_EQ(2, document.m_Drawing.m_DefaultCharRun.Font.GetValue());
}

// Without a box the file's fonts keep their ids, so that the map writes
// them again as it read them; a font whose id the list already holds for
// another face goes to the end, and its runs follow it.
TEST_F(DocumentFontsTest, FontsAreMergedWithoutABoxAndKeepTheirIds) {
  for (bool application : {true, false}) {
    if (!application) SetDocumentApplication(nullptr);
    CPlexarDoc& document = DocumentWithRuns({3, 7, 1});
    document.m_Drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    document.m_Drawing.GetFontTable().Add(CFontEntry("Tahoma", 0, 0));
    document.m_Drawing.m_DefaultCharRun.Font.SetValue(7);
    document.m_Drawing.m_DefaultCharRun.Font.SetStateBits(CellUserFormula);  // guarded
    CFontMap fonts;
    fonts.Insert(1, CFontEntry("Symbol", 2, 0));
    fonts.Insert(3, CFontEntry("Arial", 0, 0));
    fonts.Insert(7, CFontEntry("Times New Roman", 0, 0));
    EXPECT_EQ(0, document.MergeLoadedFonts(fonts)) << application;

    const std::vector<std::string> faces = ListFaces(document);
    ASSERT_EQ(8u, faces.size()) << application;
    EXPECT_EQ("Tahoma", faces[1]) << application;
    EXPECT_EQ("Symbol", faces[2]) << application;
    EXPECT_EQ("Arial", faces[3]) << application;
    EXPECT_EQ("Times New Roman", faces[7]) << application;
    EXPECT_EQ((std::vector<int>{3, 7, 2}), RunFonts(document)) << application;
    EXPECT_EQ(7, document.m_Drawing.m_DefaultCharRun.Font.GetValue()) << application;
    EXPECT_EQ(0, document.AddFontsToFontCombo(fonts)) << application;
  }
}

// A map whose texts and default format use only its second face, written
// and read again with no box, writes the same font table and run ids.
TEST_F(DocumentFontsTest, UsedFontsReadWithoutABoxAreCollectedAsTheyWereWritten) {
  SetDocumentApplication(nullptr);
  CPlexarDoc& written = DocumentWithRuns({1, 1});
  for (const char* face : {"Arial", "Times New Roman"}) written.m_Drawing.GetFontTable().Add(CFontEntry(face, 0, 0));
  written.m_Drawing.m_DefaultCharRun.Font.SetValue(1);
  CFontMap before;
  written.CollectUsedFonts(before);
  ASSERT_EQ(1, before.GetCount());

  CPlexarDoc& read = DocumentWithRuns({1, 1});
  read.m_Drawing.m_DefaultCharRun.Font.SetValue(1);
  read.MergeLoadedFonts(before);
  CFontMap after;
  read.CollectUsedFonts(after);
  ASSERT_EQ(before.GetCount(), after.GetCount());
  for (int i = 0; i < before.GetCount(); ++i) {
    EXPECT_EQ(before.GetAt(i)->m_Id, after.GetAt(i)->m_Id);
    EXPECT_STREQ(before.GetAt(i)->m_Font.m_FaceName, after.GetAt(i)->m_Font.m_FaceName);
  }
  EXPECT_EQ((std::vector<int>{1, 1}), RunFonts(read));
}

TEST_F(DocumentFontsTest, CollectsTheFontsOfTheTextsAndTheDefaultFormat) {
  CPlexarDoc& document = DocumentWithRuns({2, 0, 2, 40});
  CFontTable& list = document.m_Drawing.GetFontTable();
  for (const char* face : {"Arial", "Tahoma", "Verdana"}) list.Add(CFontEntry(face, 0, 0));
  document.m_Drawing.m_DefaultCharRun.Font.SetValue(1);

  CFontMap fonts;
  document.CollectUsedFonts(fonts);
  ASSERT_EQ(3, fonts.GetCount());
  const char* faces[] = {"Arial", "Tahoma", "Verdana"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(i, fonts.GetAt(i)->m_Id);
    EXPECT_STREQ(faces[i], fonts.GetAt(i)->m_Font.m_FaceName);
  }
}

TEST_F(DocumentFontsTest, TheBoxsFontsJoinTheDrawingsList) {
  FakeFontBox box({{"Arial", 0, 0}, {"Tahoma", 161, 0}, {"Arial", 0, 0x800}});
  CPlexarDoc& document = DocumentWithRuns({});
  document.m_Drawing.GetFontTable().Add(CFontEntry("Arial", 0, 1));
  document.AddComboFontsToDrawing(&box);
  EXPECT_EQ((std::vector<std::string>{"Arial", "Tahoma"}), ListFaces(document));
  EXPECT_EQ(0, document.m_Drawing.GetFontTable().GetAt(0)->m_Replaced);
  EXPECT_EQ(161, document.m_Drawing.GetFontTable().GetAt(1)->m_Charset);
}
