// The shape library as a file and as a list of items: saving and loading
// with the icons, damaged and cut files, the item operations with their
// icons following, the questions before a changed library goes, fonts
// merged from a new item, and a save that fails part-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/CSortedIntMap.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

using LibraryFileBytes = std::vector<char>;

// Opened in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// vector and no error.
LibraryFileBytes ReadLibraryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return LibraryFileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers the library's questions from a script and keeps what it showed.
class ScriptedPrompt : public IPrompt {
 public:
  // Installs itself as the prompt and remembers the one before. The resource tables are set as
  // well, since the tests compare the full message texts. On destruction the earlier prompt
  // returns, but the tables are set to null, not to what they were.
  ScriptedPrompt() : m_previous(SetPrompt(this)) { AfxSetResourceTables(&TessivoResourceTables()); }
  ~ScriptedPrompt() override {
    SetPrompt(m_previous);
    AfxSetResourceTables(nullptr);
  }
  // Records the message before answering, so an unexpected question shows up in the lists too.
  // Answers are used up from the front; with none left the reply is IDOK.
  int ShowMessage(const CString& text, const CString& caption, UINT type) override {
    shown.push_back(text.Str());
    captions.push_back(caption.Str());
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<int> answers;
  std::vector<std::string> shown;
  // Runs parallel to shown: captions[i] belongs to shown[i].
  std::vector<std::string> captions;

 private:
  IPrompt* m_previous;
};

// A folder of the test's own.
struct LibraryFolder {
  LibraryFolder() {
    // The process id keeps test programs running at once apart, and the object's address does so
    // for folders alive together in one process.
    path = std::filesystem::temp_directory_path() /
           ("tessivo-library-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
  }
  ~LibraryFolder() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // Only builds the path; the file itself is not created.
  std::string File(const char* name) const { return (path / name).string(); }
  std::filesystem::path path;
};

// A 29-pixel square of one colour.
void SolidIcon(CBitmap& bitmap, COLORREF color) {
  // A COLORREF keeps red in its lowest byte, a 32-bit bitmap pixel keeps blue there, so the
  // channels are reordered: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
  const std::uint32_t pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  std::vector<std::uint32_t> pixels(CShapeLibrary::IconSize * CShapeLibrary::IconSize, pixel);
  bitmap.CreateBitmap(CShapeLibrary::IconSize, CShapeLibrary::IconSize, 1, 32, pixels.data());
}

// The colour in the middle of item index's icon.
COLORREF IconColor(const CShapeLibrary& library, int index) {
  // CopyItemIcon hands out a bitmap that the caller owns, hence the DeleteObject below. An item
  // without an icon reads as CLR_INVALID, which equals none of the test colours.
  HBITMAP icon = library.CopyItemIcon(index);
  if (icon == nullptr) return CLR_INVALID;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* previous = dc.SelectObject(CBitmap::FromHandle(icon));
  const COLORREF color = dc.GetPixel(14, 14);
  // The bitmap has to leave the device context first, because GDI does not delete a bitmap that is
  // still selected.
  dc.SelectObject(previous);
  DeleteObject(icon);
  return color;
}

// Goes by the number of images, not of items, so a surplus or missing icon changes the length of
// the result and fails the comparison.
std::vector<COLORREF> IconColors(const CShapeLibrary& library) {
  std::vector<COLORREF> colors;
  for (int i = 0; i < library.m_ItemImages.GetImageCount(); ++i) colors.push_back(IconColor(library, i));
  return colors;
}

std::vector<std::string> ItemNames(const CShapeLibrary& library) {
  std::vector<std::string> names;
  for (int i = 0; i < library.GetItemCount(); ++i) names.push_back(library.GetItem(i)->m_Name.Str());
  return names;
}

// An item template named by its Name text, with its description.
CMapObject* NamedGroup(const char* name, const char* description = "") {
  // Returned as a raw pointer because AddItem and ReplaceItemTemplate take the object over when
  // they accept it. After a refusal it is still the caller's to delete.
  auto* group = new CGroupObject;
  group->Extras().m_DblClickText = name;
  group->Extras().m_Description = description;
  return group;
}

// Red and blue are both among the colours, so an exchange of the two channels on the way through
// an icon or a file cannot pass unnoticed.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// Position -1 appends. The description "The <name>" becomes the item's prompt, which lets the
// tests tell prompt and name apart. The library takes the bitmap out of icon, so the local object
// has nothing left to delete.
void AddColoured(CShapeLibrary& library, const char* name, COLORREF color, int position = -1) {
  CBitmap icon;
  SolidIcon(icon, color);
  library.AddItem(NamedGroup(name, (std::string("The ") + name).c_str()), position, &icon);
}

// Three items, each with its name, prompt and icon.
void FillThree(CShapeLibrary& library) {
  library.m_Title = "Shapes";
  AddColoured(library, "Red", kRed);
  AddColoured(library, "Green", kGreen);
  AddColoured(library, "Blue", kBlue);
}

// Goes through two generations of files. The second save starts from icons that came out of a
// file, so it shows that the image list alone is enough to build the strip again.
TEST(ShapeLibrary, SavedAndLoadedAgainKeepsItemsAndIconsAlsoWhenSavedOnceMore) {
  ScriptedPrompt prompt;
  LibraryFolder folder;
  CShapeLibrary library;
  FillThree(library);
  EXPECT_TRUE(library.IsModified());
  ASSERT_EQ(1, library.SaveToFile(folder.File("first.pxl").c_str()));
  EXPECT_FALSE(library.IsModified());
  EXPECT_EQ(nullptr, library.m_Strip.GetSafeHandle()) << "the strip lives only while the file is written";

  CShapeLibrary read;
  ASSERT_EQ(1, read.LoadFromFile(folder.File("first.pxl").c_str()));
  // Loading also makes the path the library's file name, which later saves and questions use.
  EXPECT_EQ(folder.File("first.pxl"), read.GetFileName().Str());
  EXPECT_EQ("Shapes", read.m_Title);
  EXPECT_EQ((std::vector<std::string>{"Red", "Green", "Blue"}), ItemNames(read));
  EXPECT_EQ("The Green", read.GetItem(1)->m_Text);
  EXPECT_EQ((std::vector<COLORREF>{kRed, kGreen, kBlue}), IconColors(read));

  // A library read from a file and saved again keeps its icons.
  ASSERT_EQ(1, read.SaveToFile(folder.File("second.pxl").c_str()));
  CShapeLibrary again;
  ASSERT_EQ(1, again.LoadFromFile(folder.File("second.pxl").c_str()));
  EXPECT_EQ((std::vector<COLORREF>{kRed, kGreen, kBlue}), IconColors(again));
  EXPECT_TRUE(prompt.shown.empty());
}

TEST(ShapeLibrary, AZeroLengthFileIsAnEmptyLibraryAndAMissingOneThrows) {
  ScriptedPrompt prompt;
  LibraryFolder folder;
  std::ofstream(folder.File("empty.pxl")).close();
  CShapeLibrary library;
  // Filled first, so that the zero counts below show that loading discards the earlier items and
  // icons.
  FillThree(library);
  EXPECT_EQ(1, library.LoadFromFile(folder.File("empty.pxl").c_str()));
  EXPECT_EQ(0, library.GetItemCount());
  EXPECT_EQ(0, library.m_ItemImages.GetImageCount());
  EXPECT_FALSE(library.IsModified());
  EXPECT_TRUE(prompt.shown.empty());
  // A missing file is reported by exception and not by message, unlike a damaged one. The library
  // has taken over the new file name all the same.
  EXPECT_THROW(library.LoadFromFile(folder.File("none.pxl").c_str()), CFileException);
  EXPECT_EQ(folder.File("none.pxl"), library.GetFileName().Str());
}

// However the body is cut, the items before the cut stay, the user hears
// "Can't load library" with the file, and the library is not modified.
TEST(ShapeLibrary, ABodyCutAnywhereKeepsTheItemsBeforeTheCut) {
  ScriptedPrompt prompt;
  LibraryFolder folder;
  CShapeLibrary library;
  FillThree(library);
  ASSERT_EQ(1, library.SaveToFile(folder.File("whole.pxl").c_str()));
  const LibraryFileBytes whole = ReadLibraryFile(folder.File("whole.pxl"));
  const std::string cutPath = folder.File("cut.pxl");
  // One counter for each possible number of surviving items, 0 to 3.
  std::vector<int> countsSeen(4, 0);
  // Starts at 1 because a file of length 0 is a valid empty library, and stops one byte short of
  // the whole file, which would load.
  for (std::size_t length = 1; length < whole.size(); ++length) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded.
    std::ofstream(cutPath, std::ios::binary | std::ios::trunc).write(whole.data(), std::streamsize(length));
    prompt.shown.clear();
    CShapeLibrary read;
    ASSERT_EQ(0, read.LoadFromFile(cutPath.c_str())) << length;
    ASSERT_EQ(std::vector<std::string>{"Can't load library " + cutPath}, prompt.shown) << length;
    EXPECT_EQ("Tessivo", prompt.captions[0]);
    EXPECT_FALSE(read.IsModified());
    const std::vector<std::string> names = ItemNames(read);
    // An ASSERT, because the size is used below as an offset into all and as an index into
    // countsSeen.
    ASSERT_LE(names.size(), 3u);
    const std::vector<std::string> all{"Red", "Green", "Blue"};
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + std::ptrdiff_t(names.size())), names) << length;
    ++countsSeen[names.size()];
  }
  // Cuts inside the texts, after each item and inside the strip or font
  // table were all met.
  for (int count = 0; count <= 3; ++count) EXPECT_GT(countsSeen[static_cast<std::size_t>(count)], 0) << count;
}

// The order grows step by step: Red, Green; then Blue at 0 gives Blue, Red, Green; then Yellow at
// 2 gives Blue, Red, Yellow, Green. The icons must follow the same order.
TEST(ShapeLibrary, AddedItemsTakeTheirIconsAlongAtEveryPosition) {
  CShapeLibrary library;
  EXPECT_EQ(0, library.AddItem(NamedGroup("Red"), -1, nullptr));
  CBitmap red;
  SolidIcon(red, kRed);
  // An item added without a bitmap still gets a place in the image list, so its icon can be
  // replaced afterwards. The five images counted further down, one of them for "Far", rest on this
  // too.
  library.ReplaceItemIcon(0, &red);
  CBitmap green;
  SolidIcon(green, kGreen);
  EXPECT_EQ(1, library.AddItem(NamedGroup("Green"), -1, &green));
  EXPECT_EQ(nullptr, green.GetSafeHandle()) << "the library took the bitmap";
  CBitmap blue;
  SolidIcon(blue, kBlue);
  EXPECT_EQ(0, library.AddItem(NamedGroup("Blue"), 0, &blue));
  CBitmap yellow;
  SolidIcon(yellow, kYellow);
  EXPECT_EQ(2, library.AddItem(NamedGroup("Yellow"), 2, &yellow));
  EXPECT_EQ((std::vector<std::string>{"Blue", "Red", "Yellow", "Green"}), ItemNames(library));
  EXPECT_EQ((std::vector<COLORREF>{kBlue, kRed, kYellow, kGreen}), IconColors(library));

  // Past the end appends; a position below -1 is refused and takes nothing.
  EXPECT_EQ(4, library.AddItem(NamedGroup("Far"), 99, nullptr));
  CMapObject* refused = NamedGroup("Refused");
  EXPECT_EQ(-1, library.AddItem(refused, -2, nullptr));
  // The refused object was not taken over, so it is deleted here.
  delete refused;
  EXPECT_EQ(5, library.GetItemCount());
  EXPECT_EQ(5, library.m_ItemImages.GetImageCount());

  // Items and icons are exchanged by separate calls; a caller who makes only one of them leaves
  // names and pictures mismatched.
  library.SwapItems(0, 3);
  library.SwapItemIcons(0, 3);
  EXPECT_EQ((std::vector<std::string>{"Green", "Red", "Yellow", "Blue", "Far"}), ItemNames(library));
  EXPECT_EQ(kGreen, IconColor(library, 0));
  EXPECT_EQ(kBlue, IconColor(library, 3));
  // An index outside the list makes either call do nothing, as the names and colours checked after
  // the removal confirm.
  library.SwapItems(0, 9);
  library.SwapItemIcons(-1, 0);

  // Unlike swapping, removing takes the icon along: index 1 shows yellow afterwards. The return
  // value is 1 when an item went and 0 for an index out of range.
  EXPECT_EQ(1, library.RemoveItem(1));
  EXPECT_EQ(0, library.RemoveItem(7));
  EXPECT_EQ(0, library.RemoveItem(-1));
  EXPECT_EQ((std::vector<std::string>{"Green", "Yellow", "Blue", "Far"}), ItemNames(library));
  EXPECT_EQ(kYellow, IconColor(library, 1));

  CMapObject* replacement = NamedGroup("New");
  // Four items are left, so index 4 is just past the end. Neither refusal touches the object, and
  // it can be offered again. The third call stores this very pointer, and from then on the library
  // owns it.
  EXPECT_EQ(0, library.ReplaceItemTemplate(replacement, -1));
  EXPECT_EQ(0, library.ReplaceItemTemplate(replacement, 4));
  EXPECT_EQ(1, library.ReplaceItemTemplate(replacement, 3));
  EXPECT_EQ(replacement, library.GetItem(3)->GetObject());
  auto extra = std::make_unique<CLibraryItem>();
  EXPECT_EQ(-1, library.InsertItem(std::move(extra), -5));
  EXPECT_EQ(4, library.GetItemCount());
}

// The object's m_DblClickText becomes the item's name and its m_Description the prompt; an empty
// one stays empty and is not filled from the other.
TEST(ShapeLibrary, NewItemsTakeNameAndPromptFromTheirObject) {
  CShapeLibrary library;
  library.AddItem(NamedGroup("", "Only a note"), -1, nullptr);
  library.AddItem(NamedGroup("Named", ""), -1, nullptr);
  EXPECT_EQ("", library.GetItem(0)->m_Name);
  EXPECT_EQ("Only a note", library.GetItem(0)->m_Text);
  EXPECT_EQ("Named", library.GetItem(1)->m_Name);
  EXPECT_EQ("", library.GetItem(1)->m_Text);
  library.SetItemName(0, "Renamed");
  library.SetItemPrompt(1, "Prompt");
  EXPECT_EQ("Renamed", library.GetItem(0)->m_Name);
  EXPECT_EQ("Prompt", library.GetItem(1)->m_Text);
  // Exact names only; the first of two equal ones.
  library.AddItem(NamedGroup("Named"), -1, nullptr);
  // Items 1 and 2 are both called "Named" and the lower index wins. Case and a trailing space
  // count as differences.
  EXPECT_EQ(library.GetItem(1)->GetObject(), library.FindItemTemplate("Named"));
  EXPECT_EQ(nullptr, library.FindItemTemplate("named"));
  EXPECT_EQ(nullptr, library.FindItemTemplate("Named "));
}

TEST(ShapeLibrary, SurplusIconsAreTrimmedBeforeSaving) {
  ScriptedPrompt prompt;
  LibraryFolder folder;
  CShapeLibrary library;
  FillThree(library);
  CBitmap surplus;
  SolidIcon(surplus, kYellow);
  // Adds an image behind the library's back, so that there are four icons for three items. The
  // cast names the overload that takes a mask bitmap.
  library.m_ItemImages.Add(&surplus, static_cast<CBitmap*>(nullptr));
  ASSERT_EQ(4, library.m_ItemImages.GetImageCount());
  ASSERT_EQ(1, library.SaveToFile(folder.File("trimmed.pxl").c_str()));
  // Saving trims the list in memory as well, not only the strip that goes to the file.
  EXPECT_EQ(3, library.m_ItemImages.GetImageCount());
  CShapeLibrary read;
  ASSERT_EQ(1, read.LoadFromFile(folder.File("trimmed.pxl").c_str()));
  EXPECT_EQ((std::vector<COLORREF>{kRed, kGreen, kBlue}), IconColors(read));
}

// The file chooser of the saves, answered from the test.
struct ChooserScript {
  // Static, because the library takes a plain function as its chooser; the script therefore lives
  // in static members that must be set anew for each case. An empty answer, like an empty list,
  // counts as cancelling, and cancelled calls are counted in asked too.
  static bool Choose(CShapeLibrary&, CString& path) {
    ++asked;
    if (answers.empty()) return false;
    path = answers.front().c_str();
    answers.erase(answers.begin());
    return !path.IsEmpty();
  }
  static inline std::vector<std::string> answers;
  static inline int asked = 0;
};

// The questions before a changed library goes, and what each answer does.
TEST(ShapeLibrary, QuerySaveAndSaveIfModifiedAskAndSaveAsAnswered) {
  LibraryFolder folder;
  const std::string own = folder.File("own.pxl");
  const std::string locked = folder.File("locked.pxl");
  const std::string chosen = folder.File("chosen.pxl");
  // Close stands for QuerySave, Explicit for SaveIfModified.
  enum Query { Close, Explicit };
  struct Case {
    const char* what;
    Query query;
    bool modified;
    bool ownFile;
    bool readOnly;
    int answer;
    std::vector<std::string> choices;  // "" cancels the file dialog
    int result;
    const char* savedTo;               // null: nothing written
    int chooserAsked;
  };
  // Result 1 lets the caller go on, 0 stops it. The two queries differ on "no": closing goes on
  // without saving, the explicit save reports 0. Without an own file, "yes" leads to the chooser,
  // and cancelling that gives 0 in both.
  const Case cases[] = {
      {"unmodified", Close, false, true, false, 0, {}, 1, nullptr, 0},
      {"unmodified", Explicit, false, true, false, 0, {}, 1, nullptr, 0},
      {"yes", Close, true, true, false, IDYES, {}, 1, "own", 0},
      {"yes", Explicit, true, true, false, IDYES, {}, 1, "own", 0},
      {"no", Close, true, true, false, IDNO, {}, 1, nullptr, 0},
      {"no", Explicit, true, true, false, IDNO, {}, 0, nullptr, 0},
      {"cancel", Close, true, true, false, IDCANCEL, {}, 0, nullptr, 0},
      {"no own file", Close, true, false, false, IDYES, {chosen}, 1, "chosen", 1},
      {"no own file", Explicit, true, false, false, IDYES, {chosen}, 1, "chosen", 1},
      {"dialog cancelled", Close, true, false, false, IDYES, {""}, 0, nullptr, 1},
      {"dialog cancelled", Explicit, true, false, false, IDYES, {""}, 0, nullptr, 1},
      // A read-only choice is refused: the closing question asks again, the
      // explicit save gives up.
      {"read-only", Close, true, true, true, IDYES, {locked, chosen}, 1, "chosen", 2},
      {"read-only", Explicit, true, true, true, IDYES, {locked, chosen}, 0, nullptr, 1},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.query == Close ? " (closing)" : " (explicit)"));
    if (c.readOnly && root) continue;  // root writes any file
    std::filesystem::remove(own);
    std::filesystem::remove(chosen);
    // A file left read-only by the previous case can still be removed, since that depends on the
    // rights of the folder and not of the file.
    std::filesystem::remove(locked);
    std::ofstream(locked) << "old";
    chmod(locked.c_str(), 0444);
    ScriptedPrompt prompt;
    // An answer of 0 marks the cases where no question is expected, so nothing is queued.
    if (c.answer != 0) prompt.answers.push_back(c.answer);
    ChooserScript::answers = c.choices;
    ChooserScript::asked = 0;
    CShapeLibrary::FileChooser previous = CShapeLibrary::SetFileChooser(&ChooserScript::Choose);
    CShapeLibrary library;
    FillThree(library);
    library.SetFileName((c.readOnly ? locked : own).c_str());
    library.SetOwnFile(c.ownFile);
    // Has to come after FillThree, which itself marks the library as modified.
    library.SetModified(c.modified);
    const int result = c.query == Close ? library.QuerySave() : library.SaveIfModified();
    // Put back before the checks, because a failing ASSERT below leaves the test at once and would
    // otherwise leave the chooser installed.
    CShapeLibrary::SetFileChooser(previous);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.chooserAsked, ChooserScript::asked);
    EXPECT_EQ(c.savedTo != nullptr && std::string(c.savedTo) == "own", std::filesystem::exists(own));
    EXPECT_EQ(c.savedTo != nullptr && std::string(c.savedTo) == "chosen", std::filesystem::exists(chosen));
    EXPECT_EQ("old", std::string(ReadLibraryFile(locked).data(), 3)) << "a read-only file is never written";
    // The changed mark goes only with a real save. After "no" on closing the result is 1, yet the
    // library still counts as modified.
    EXPECT_EQ(c.savedTo == nullptr && c.modified, library.IsModified() == TRUE);
    if (!c.modified) {
      EXPECT_TRUE(prompt.shown.empty());
      continue;
    }
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ("Library " + std::string(c.readOnly ? locked : own) + " changed.\nSave changes?", prompt.shown[0]);
    EXPECT_EQ("Tessivo", prompt.captions[0]);
    if (c.readOnly) {
      // The question and one refusal, in both queries, although the library's own file and the
      // first choice are the same read-only file.
      ASSERT_EQ(2u, prompt.shown.size());
      EXPECT_EQ("The File " + locked + " is read only.", prompt.shown[1]);
      EXPECT_EQ("Save Library As", prompt.captions[1]);
    }
  }
  chmod(locked.c_str(), 0644);
}

// A group that keeps the renumbering it was asked for.
class FontRecordingGroup : public CGroupObject {
 public:
  // Replaces the group's own renumbering and only notes the pairs, in the map's order: key is the
  // old font id, value the new one.
  void RemapFonts(const CSortedIntMap& map) override {
    for (int i = 0; i < map.GetSize(); ++i) pairs.emplace_back(map.GetAt(i).key, map.GetAt(i).value);
  }
  std::vector<std::pair<int, int>> pairs;
};

// Fonts are matched by what they are, not by id alone. Only ids that change go into the map handed
// to the object, so Arial, with id 1 on both sides, does not appear in it.
TEST(ShapeLibrary, MergedFontsKeepMatchingIdsAndRenumberClashingOnes) {
  CShapeLibrary library;
  library.m_FontTable.Insert(1, CFontEntry("Arial", 0, 0));
  library.m_FontTable.Insert(2, CFontEntry("Courier New", 0, 0));
  CFontMap itemFonts;
  itemFonts.Insert(1, CFontEntry("Arial", 0, 0));
  itemFonts.Insert(2, CFontEntry("Times New Roman", 0, 0));
  itemFonts.Insert(5, CFontEntry("Courier New", 0, 0));
  FontRecordingGroup object;
  EXPECT_EQ(1, library.MergeItemFonts(&object, &itemFonts));
  // Arial keeps 1; Times clashes with id 2 and gets the next id; Courier is
  // found under 2.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 3}, {5, 2}}), object.pairs);
  ASSERT_NE(nullptr, library.m_FontTable.FindById(3));
  EXPECT_STREQ("Times New Roman", library.m_FontTable.FindById(3)->m_Font.m_FaceName);
  // Without an object or without fonts there is nothing to merge, and the result is 0.
  EXPECT_EQ(0, library.MergeItemFonts(nullptr, &itemFonts));
  EXPECT_EQ(0, library.MergeItemFonts(&object, nullptr));

  FontRecordingGroup unchanged;
  // Builds on the merge above: the library now holds Arial as 1, Courier New as 2 and Times New
  // Roman as 3, so both entries here already have their final ids.
  CFontMap matching;
  matching.Insert(1, CFontEntry("Arial", 0, 0));
  matching.Insert(3, CFontEntry("Times New Roman", 0, 0));
  EXPECT_EQ(1, library.MergeItemFonts(&unchanged, &matching));
  EXPECT_TRUE(unchanged.pairs.empty()) << "nothing to renumber: the object is not asked";
}

// A save that cannot be completed leaves the old file as it was: the new
// bytes go to a temporary file, and the file-size limit stops them.
TEST(ShapeLibrary, ASaveFailingPartWayLeavesTheOldFile) {
  ScriptedPrompt prompt;
  LibraryFolder folder;
  const std::string path = folder.File("kept.pxl");
  CShapeLibrary small;
  AddColoured(small, "One", kRed);
  ASSERT_EQ(1, small.SaveToFile(path.c_str()));
  const LibraryFileBytes old = ReadLibraryFile(path);

  CShapeLibrary large;
  // Forty items cannot fit within the limit below: the names and prompts of the 39 extra ones
  // alone take 39 times 12, or 468 characters, against 100 spare bytes.
  for (int i = 0; i < 40; ++i) AddColoured(large, "Many", i % 2 ? kGreen : kBlue);
  large.SetFileName(path.c_str());
  struct Limit {
    rlimit saved{};
    void (*handler)(int) = nullptr;
    explicit Limit(rlim_t bytes) {
      getrlimit(RLIMIT_FSIZE, &saved);
      // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process. Ignored,
      // it lets the write fail with an error that the save can handle, so this must happen before
      // the limit is set.
      handler = signal(SIGXFSZ, SIG_IGN);
      rlimit limited = saved;
      // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
      // one again without special rights.
      limited.rlim_cur = bytes;
      setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~Limit() {
      // The limit is lifted before the old signal handling returns, so there is no moment when a
      // write could end the process.
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, handler);
    }
  };
  // Neither of the results a save gives here, so a call that was never made cannot pass for a
  // failed one.
  int result = -1;
  {
    // The limit applies to the whole process, so it lives only in this block, and the checks and
    // their output run without it.
    Limit limit(old.size() + 100);
    result = large.SaveToFile(path.c_str());
  }
  EXPECT_EQ(0, result);
  EXPECT_TRUE(large.IsModified());
  EXPECT_EQ(std::vector<std::string>{"Can't save library " + path}, prompt.shown);
  EXPECT_EQ(old, ReadLibraryFile(path));
  // One directory entry, the old file itself.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()))
      << "no temporary file is left";
}

// The library bar's cells: the icon inside a two-pixel frame, red when
// selected, green otherwise; a text cell's name white on green.
TEST(ShapeLibrary, ItemCellsShowTheIconInsideTheirFrame) {
  CShapeLibrary library;
  AddColoured(library, "Blue", kBlue);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap canvas;
  // White shows up untouched ground, since neither the frame colours nor the icon are white.
  std::vector<std::uint32_t> white(40 * 40, 0xFFFFFF);
  ASSERT_TRUE(canvas.CreateBitmap(40, 40, 1, 32, white.data()));
  CBitmap* previous = dc.SelectObject(&canvas);
  // Right and bottom are exclusive as usual in GDI: the cell is 35 by 35 pixels, its last column
  // is 36 and its last row 37.
  const RECT cell{2, 3, 37, 38};
  // Both states are drawn on the same canvas, so the red frame must fully cover the green one from
  // the first pass.
  for (BOOL selected : {FALSE, TRUE}) {
    library.DrawItem(&dc, 0, cell, selected, 0);
    const COLORREF frame = selected ? RGB(255, 0, 0) : RGB(59, 162, 50);
    // Two opposite corners, a point one pixel further in, and points along the top, left and right
    // edges.
    for (const POINT at : {POINT{2, 3}, POINT{3, 4}, POINT{36, 37}, POINT{20, 3}, POINT{2, 20}, POINT{36, 20}})
      EXPECT_EQ(frame, dc.GetPixel(at.x, at.y)) << selected << " at " << at.x << "," << at.y;
    // This is (18, 19), the middle of the 29-pixel icon, whose top left corner lies at (4, 5).
    EXPECT_EQ(kBlue, dc.GetPixel(2 + 2 + 14, 3 + 2 + 14)) << "the icon at (left + 2, top + 2)";
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(1, 20)) << "nothing outside the cell";
  }
  // canvas is declared after dc and so destroyed before it; it must not still be selected then.
  dc.SelectObject(previous);
}

}  // namespace
