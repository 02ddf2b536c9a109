// The built-in libraries the build generates from resources/*.masters, read
// as the program reads library files: what the rest of the program looks
// up in them is there, of the right kind, with its icon.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CFontMap.h"
#include "export/raster/DibUtils.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/Resources.h"
#include "tests/support/TreePaths.h"

namespace {

// The symbol number of Codes item i is 50 + this.
constexpr int kGeneratedSymbolTable[46] = {0,  16, 40, 39, 1,  22, 9,  8,  3,  5,  4,  18, 6,  7,  15, 2,
                                           14, -1, -2, 13, 12, 30, 28, -3, 32, -4, 20, 23, 36, 10, 34, 17,
                                           11, 29, 33, 35, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14};
const char* const kGeneratedSymbolNames[46] = {
    "Idea",      "Deadline",     "To do",       "Done",        "Approved",  "Rejected",   "Bad news",   "Good news",
    "Priority 1", "Priority 2",  "Priority 3",  "Risk",        "Important", "Question",   "Stop",       "Not allowed",
    "Cost",      "Confidential", "Saved",       "Note",        "Break",     "Deliverable", "Research",  "Urgent",
    "Watch",     "Team",         "Waiting",     "Reminder",    "Home",      "Mail",       "Web",        "Call",
    "Pro",       "Con",          "OK",          "Reference",   "Favourite", "Number 1",   "Number 2",   "Number 3",
    "Number 4",  "Number 5",     "Number 6",    "Number 7",    "Number 8",  "Number 9"};

std::string GeneratedPath(const char* name) { return treepaths::BranchesFolder() + "/" + name + ".pxl"; }

std::vector<char> GeneratedBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The library file as read by the program; null when it does not load.
std::unique_ptr<CShapeLibrary> LoadGenerated(const char* name) {
  AfxSetResourceTables(&TessivoResourceTables());
  auto library = std::make_unique<CShapeLibrary>();
  if (library->LoadFromFile(CString(GeneratedPath(name).c_str())) == 0) return nullptr;
  return library;
}

// The body as a save writes it, the strip drawn from the item icons.
std::vector<char> WrittenBack(CShapeLibrary& library) {
  if (library.GetItemCount() > 0) ImageListToBitmap(&library.m_ItemImages, nullptr, &library.m_Strip);
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    SerializeLibrary(library, ar);
    ar.Flush();
  }
  library.m_Strip.DeleteObject();
  std::vector<char> bytes(file.GetLength());
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

const CLibraryItem* ItemNamed(const CShapeLibrary& library, const char* name) {
  for (int i = 0; i < library.GetItemCount(); ++i)
    if (library.GetItem(i)->m_Name == name) return library.GetItem(i);
  return nullptr;
}

// The pixels of each icon of the library, as the strip shows them.
std::vector<std::vector<COLORREF>> IconPixels(CShapeLibrary& library) {
  std::vector<std::vector<COLORREF>> icons;
  CBitmap strip;
  if (ImageListToBitmap(&library.m_ItemImages, nullptr, &strip) == 0) return icons;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* previous = dc.SelectObject(&strip);
  const int size = CShapeLibrary::IconSize;
  for (int i = 0; i < library.m_ItemImages.GetImageCount(); ++i) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) pixels.push_back(dc.GetPixel(i * size + x, y));
    icons.push_back(std::move(pixels));
  }
  dc.SelectObject(previous);
  return icons;
}

}  // namespace

TEST(GeneratedLibraries, EveryFileLoadsWithItsTitleAndItems) {
  const struct {
    const char* file;
    const char* title;
    int count;
  } files[] = {{"Branches", "Branches", 22}, {"Codes", "Codes", 46}, {"Special", "Special", 1}, {"0", "Basic", 8}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    std::unique_ptr<CShapeLibrary> library = LoadGenerated(f.file);
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(f.title, library->m_Title);
    EXPECT_EQ(f.count, library->GetItemCount());
    for (int i = 0; i < library->GetItemCount(); ++i) EXPECT_NE(library->GetItem(i)->GetObject(), nullptr) << i;
    // Arial is font 0 in every file, and the only entry of that face: a
    // number mark from Branches and a symbol from Codes map their fonts
    // into a document alike.
    const CFontMapEntry* arial = library->m_FontTable.FindById(0);
    ASSERT_NE(arial, nullptr);
    EXPECT_STREQ("Arial", arial->m_Font.m_FaceName);
    EXPECT_EQ(1, library->m_FontTable.GetCount());
  }
}

// The symbols bar, the symbol lookup and the quick-symbol texts take Codes
// item i as symbol 50 + table[i], named by its default text.
TEST(GeneratedLibraries, CodesHoldsTheSymbolsInTableOrder) {
  std::unique_ptr<CShapeLibrary> codes = LoadGenerated("Codes");
  ASSERT_NE(codes, nullptr);
  ASSERT_EQ(46, codes->GetItemCount());
  for (int i = 0; i < 46; ++i) {
    SCOPED_TRACE(i);
    const CLibraryItem* item = codes->GetItem(i);
    CMapObject* symbol = item->GetObject();
    EXPECT_STREQ(kGeneratedSymbolNames[i], item->m_Name);
    EXPECT_EQ(std::string("Symbol: ") + kGeneratedSymbolNames[i], item->m_Text.c_str());
    EXPECT_STREQ(kGeneratedSymbolNames[i], symbol->PeekExtras().m_DblClickText) << "the default quick-symbol text";
    EXPECT_EQ(50 + kGeneratedSymbolTable[i], symbol->GetElementType());
    EXPECT_NE(nullptr, dynamic_cast<CGroupObject*>(symbol));
    EXPECT_GE(symbol->GetMemberCount(), 1);
    EXPECT_LE(symbol->GetMemberCount(), 4);
    EXPECT_DOUBLE_EQ(40, symbol->m_Cells.Width.GetValue());
    EXPECT_DOUBLE_EQ(40, symbol->m_Cells.Height.GetValue());
    EXPECT_DOUBLE_EQ(20, symbol->m_Cells.LocPinX.GetValue());
    EXPECT_DOUBLE_EQ(40, symbol->m_Cells.LocPinY.GetValue());
    EXPECT_EQ(2, symbol->GetDblClickAction());
    for (int k = 0; k < symbol->GetMemberCount(); ++k) {
      const int locks = symbol->GetMember(k)->m_Protection;
      EXPECT_EQ(LockVertex | LockCalcWH, locks & (LockVertex | LockCalcWH)) << k;
      EXPECT_EQ(0, locks & (LockDelete | LockRotate | LockFlipX | LockFlipY)) << k;
    }
  }
  // The priority marks are up, right and down arrows; the number marks run
  // from element type 44 (digit 1) down to 36 (digit 9).
  EXPECT_EQ(53, codes->GetItem(8)->GetObject()->GetElementType());
  EXPECT_EQ(55, codes->GetItem(9)->GetObject()->GetElementType());
  EXPECT_EQ(54, codes->GetItem(10)->GetObject()->GetElementType());
  EXPECT_EQ(44, codes->GetItem(37)->GetObject()->GetElementType());
  EXPECT_EQ(36, codes->GetItem(45)->GetObject()->GetElementType());
}

TEST(GeneratedLibraries, TheNamedMastersAreOfTheirKinds) {
  std::unique_ptr<CShapeLibrary> branches = LoadGenerated("Branches");
  ASSERT_NE(branches, nullptr);
  const struct {
    const char* name;
    int type;
    bool group;
  } masters[] = {{"TextBox", 4, false},  {"AutoNumber", 18, false}, {"Relationship", 21, false},
                 {"Barriers", 0, false}, {"Solutions", 0, false},   {"GOAL", 0, false},
                 {"Situational Analysis", 0, false}, {"MainBranchCloudy", 13, true}, {"SubBranchArrow", 17, true}};
  for (const auto& m : masters) {
    SCOPED_TRACE(m.name);
    const CLibraryItem* item = ItemNamed(*branches, m.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m.type, item->GetObject()->GetElementType());
    EXPECT_EQ(m.group, dynamic_cast<CGroupObject*>(item->GetObject()) != nullptr);
  }
  auto* analysis = dynamic_cast<CShapeObject*>(ItemNamed(*branches, "Situational Analysis")->GetObject());
  ASSERT_NE(analysis, nullptr);
  EXPECT_STREQ("Situational Analysis", analysis->GetText());
  EXPECT_DOUBLE_EQ(400, analysis->m_Cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(250, analysis->m_Cells.Height.GetValue());
  EXPECT_TRUE(analysis->m_Cells.Width.GetFormula().IsEmpty()) << "the assistant sets the size";

  std::unique_ptr<CShapeLibrary> special = LoadGenerated("Special");
  ASSERT_NE(special, nullptr);
  EXPECT_STREQ("Task", special->GetItem(0)->m_Name);
  EXPECT_EQ(22, special->GetItem(0)->GetObject()->GetElementType());
}

// Every image of the Basic set is a central theme whose text "Main Idea"
// sits at the "Reposition Text" control point, on the shape itself or on
// the group's text member.
TEST(GeneratedLibraries, TheBasicImagesAreCentralThemesWithAMovableText) {
  std::unique_ptr<CShapeLibrary> basic = LoadGenerated("0");
  ASSERT_NE(basic, nullptr);
  const char* const names[] = {"Main Idea", "Rounded Box", "Cloud", "Star Burst", "Light Bulb", "Target", "Globe", "Gear"};
  ASSERT_EQ(8, basic->GetItemCount());
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(names[i]);
    const CLibraryItem* item = basic->GetItem(i);
    EXPECT_STREQ(names[i], item->m_Name);
    CMapObject* image = item->GetObject();
    EXPECT_EQ(1, image->GetElementType());
    EXPECT_EQ(2, image->GetDblClickAction());
    for (double size : {image->m_Cells.Width.GetValue(), image->m_Cells.Height.GetValue()}) {
      EXPECT_GE(size, 100);
      EXPECT_LE(size, 500);
    }
    ASSERT_EQ(1, image->GetControlRowCount());
    CControlRow* row = image->GetControlRow(0);
    EXPECT_STREQ("Reposition Text", row->m_Comment);
    EXPECT_DOUBLE_EQ(image->m_Cells.Width.GetValue() / 2, row->X.GetValue());
    EXPECT_DOUBLE_EQ(image->m_Cells.Height.GetValue() / 2, row->Y.GetValue());
    EXPECT_TRUE(row->X.HasKind(CellScaledReference));
    EXPECT_STREQ("Main Idea", image->GetText());
    auto* group = dynamic_cast<CGroupObject*>(image);
    auto* text = dynamic_cast<CShapeObject*>(group != nullptr ? group->GetMember(group->GetMemberCount() - 1) : image);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ("=_TextWidth(TheText)", text->m_TextBlock->TextWidth.GetFormula());
    if (group != nullptr) {
      EXPECT_STREQ("=Parent.Controls.X1", text->m_Cells.OriginX.GetFormula());
      EXPECT_STREQ("=Parent.Controls.Y1", text->m_Cells.OriginY.GetFormula());
    } else {
      EXPECT_STREQ("=Controls.X1", text->m_TextBlock->TextOriginX.GetFormula());
      EXPECT_STREQ("=Controls.Y1", text->m_TextBlock->TextOriginY.GetFormula());
    }
  }
  EXPECT_DOUBLE_EQ(400, basic->GetItem(0)->GetObject()->m_Cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(220, basic->GetItem(0)->GetObject()->m_Cells.Height.GetValue());
}

// Each item has an icon. Those of the pictures (symbols, the task marker,
// the central-theme images) are drawn and none repeats the one before it;
// icons show no text, so the Branches masters, most of which are text on a
// thin line, may look alike or blank.
TEST(GeneratedLibraries, EveryItemHasAnIconAndEveryPictureItsOwn) {
  for (const char* file : {"Branches", "Codes", "Special", "0"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<CShapeLibrary> library = LoadGenerated(file);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->GetItemCount(), library->m_ItemImages.GetImageCount());
    const std::vector<std::vector<COLORREF>> icons = IconPixels(*library);
    ASSERT_EQ(static_cast<std::size_t>(library->GetItemCount()), icons.size());
    if (std::string(file) == "Branches") continue;
    for (std::size_t i = 0; i < icons.size(); ++i) {
      SCOPED_TRACE(i);
      int drawn = 0;
      for (COLORREF pixel : icons[i])
        if (pixel != icons[i][0]) ++drawn;
      EXPECT_GT(drawn, 20);
      if (i > 0) EXPECT_NE(icons[i - 1], icons[i]);
    }
  }
}

// Read and written again, each file gives back its own bytes, icons
// included.
TEST(GeneratedLibraries, ReadAndWrittenAgainEachFileKeepsItsBytes) {
  for (const char* file : {"Branches", "Codes", "Special", "0"}) {
    SCOPED_TRACE(file);
    const std::vector<char> original = GeneratedBytes(GeneratedPath(file));
    ASSERT_FALSE(original.empty());
    std::unique_ptr<CShapeLibrary> library = LoadGenerated(file);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(original, WrittenBack(*library));
  }
}
