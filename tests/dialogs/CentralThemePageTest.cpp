// The central-theme page of the assistant: the stored list of the user's
// own topical sets read within its length and written back without the
// sets that are gone, the built-in sets counted to the first gap, and the
// central theme made from a set's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CCentralThemeDialog.h"
#include "dialogs/CMindWizard.h"
#include "dialogs/CPicturePreview.h"
#include "dialogs/CentralThemePicker.h"
#include "export/raster/DibAccessors.h"
#include "export/raster/DibFiles.h"
#include "export/raster/GifFile.h"
#include "export/raster/JpegFiles.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/gdi/CMetaFileDC.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedPrompt.h"
#include "dialogs/CustomLibraryList.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/AppInfo.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapGenerationSupport.h"

namespace {

// Copies the paths into std::string, so that the comparisons below go by content and gtest can
// print both lists when they differ.
std::vector<std::string> Texts(const std::vector<CString>& paths) {
  std::vector<std::string> texts;
  for (const CString& path : paths) texts.emplace_back(path.Str());
  return texts;
}

// Split gets a pointer and a byte count, as a binary registry value has them, so no closing zero
// may be relied on. Each case checks that the count alone ends the reading.
TEST(CMindwizStep1CustomLibs, ValuesSplitWithinTheirLengthOnly) {
  // A thousand entries "p0", "p1", ... each with its own zero. They are more than Split will
  // return, so this value tests its upper limit.
  const std::string huge = [] {
    std::string value;
    for (int i = 0; i < 1000; ++i) value += "p" + std::to_string(i) + std::string(1, '\0');
    return value;
  }();
  // The byte counts are spelled out because a std::string built from a plain literal would stop at
  // the first zero. For two paths the count is 6 + 1 + 6 + 1 = 14, and 13 leaves out the closing
  // zero.
  struct Case {
    const char* what;
    std::string value;
    std::vector<std::string> paths;
  } cases[] = {
      {"two paths", std::string("/a.pxl\0/b.pxl\0", 14), {"/a.pxl", "/b.pxl"}},
      {"no final zero", std::string("/a.pxl\0/b.pxl", 13), {"/a.pxl", "/b.pxl"}},
      {"only zeros", std::string(5, '\0'), {}},
      {"empty entries", std::string("\0\0/a.pxl\0\0", 10), {"/a.pxl"}},
      {"empty", std::string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of exactly the value's bytes, so that a read past it is seen.
    std::vector<BYTE> bytes(c.value.begin(), c.value.end());
    // An empty value is handed over as a null pointer with length 0, which Split has to accept and
    // answer with an empty list.
    EXPECT_EQ(Texts(custom_libraries::Split(bytes.empty() ? nullptr : bytes.data(), bytes.size())), c.paths);
  }
  std::vector<BYTE> bytes(huge.begin(), huge.end());
  const std::vector<CString> capped = custom_libraries::Split(bytes.data(), bytes.size());
  // The size is asserted first because back() on an empty vector is undefined. The last path
  // checked next shows that the limit keeps the entries from the front of the value and drops the
  // rest.
  ASSERT_EQ(static_cast<int>(capped.size()), custom_libraries::kMaxPaths);
  EXPECT_EQ(capped.back().Str(), "p" + std::to_string(custom_libraries::kMaxPaths - 1));

  // An empty list joins to no bytes at all, not to a lone zero. Otherwise each path is followed by
  // a zero, the last one included, so the two paths below give 14 bytes.
  EXPECT_TRUE(custom_libraries::Join({}).empty());
  const std::vector<BYTE> joined = custom_libraries::Join({CString("/a.pxl"), CString("/b.pxl")});
  EXPECT_EQ(std::string(joined.begin(), joined.end()), std::string("/a.pxl\0/b.pxl\0", 14));
}

// Gives the wizard page a world of its own: a registry store in place of the current one and a
// temporary module folder whose ZuduDaze subfolder holds the built-in sets. That subfolder starts
// empty, so a test has just the sets it copies there.
class CMindwizStep1Test : public ::testing::Test {
 protected:
  CMindwizStep1Test() {
    AfxSetResourceTables(&TessivoResourceTables());
    // The store that was active is kept, so that the destructor can put it back for the tests that
    // follow.
    m_previousStore = AfxSetRegistryStore(&m_store);
    AfxSetModuleFolderForTesting(m_folder.path.c_str());
    std::filesystem::create_directory(m_folder.File("ZuduDaze"));
  }
  // The body runs before the members are destroyed, so the global settings stop pointing at
  // m_store and m_folder while both still exist.
  ~CMindwizStep1Test() override {
    AfxSetModuleFolderForTesting(nullptr);
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
  }

  // copy_file throws when the target already exists, so a test that reuses a name must remove the
  // old file first.
  void CopyThemeSet(const std::string& to) {
    std::filesystem::copy_file(treepaths::BranchesFolder() + "/0.pxl", to);
  }
  // Stores the bytes just as given, without adding a closing zero, so a test can also store
  // malformed lists. A failed ASSERT here leaves only this helper, not the calling test.
  void StoreCustomLibs(const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, custom_libraries::kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, custom_libraries::kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                  static_cast<DWORD>(value.size()));
    RegCloseKey(key);
  }
  // The stored value's bytes; "missing" when there is none.
  std::string StoredCustomLibs() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, custom_libraries::kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "missing";
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::string value = "missing";
    // The first query asks only for the size and the second fills a buffer of that size. A value
    // of length zero therefore comes back as an empty string, which tests can tell from "missing".
    if (RegQueryValueEx(key, custom_libraries::kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      value.assign(size, '\0');
      RegQueryValueEx(key, custom_libraries::kValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    }
    RegCloseKey(key);
    return value;
  }

  // Runs the assistant on its first page with one turn of the user.
  INT_PTR Run(CMindWizard& wizard, std::function<INT_PTR(HWND)> turn) {
    // The turn has to be queued before DoModal, which does not return until the dialog has ended.
    // The handler keeps its own copy of the function.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND hwnd, const CString&) { return turn(hwnd); });
    return wizard.DoModal();
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CRegistryStore m_store;
  CRegistryStore* m_previousStore = nullptr;
  docfakes::TemporaryFolder m_folder;
  branch_masters::BranchMasters m_masters;
};

// With 0, 1 and 3 present, counting stops at the missing 2, so there are two built-in sets and
// 3.pxl is not offered. The one custom file that exists brings the total to three.
TEST_F(CMindwizStep1Test, BuiltInSetsEndAtTheFirstGapAndGoneCustomSetsLeaveTheList) {
  ASSERT_TRUE(m_masters.Loaded());
  for (const char* name : {"0.pxl", "1.pxl", "3.pxl"}) CopyThemeSet(m_folder.File("ZuduDaze") + "/" + name);
  const std::string mine = m_folder.File("mine.pxl");
  CopyThemeSet(mine);
  const std::string gone = m_folder.File("gone.pxl");
  // The path of a file that was never created comes first, so the list must drop an entry at its
  // front and still read the unterminated one after it.
  StoreCustomLibs(gone + std::string(1, '\0') + mine);  // no final zero
  CMindWizard wizard(nullptr, 0, nullptr);
  int sets = 0;
  int builtIn = 0;
  std::vector<std::string> custom;
  // The figures are taken during the turn, while the page is up, and checked once DoModal has
  // returned.
  Run(wizard, [&](HWND) {
    sets = wizard.m_Step1.GetSetCount();
    builtIn = wizard.m_Step1.GetBuiltInSetCount();
    custom = Texts(wizard.m_Step1.GetCustomPaths());
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_EQ(builtIn, 2);
  EXPECT_EQ(sets, 3);
  EXPECT_EQ(custom, std::vector<std::string>{mine});
  // The list is written back although the wizard was cancelled. The remaining path now has the
  // closing zero that the stored value lacked.
  EXPECT_EQ(StoredCustomLibs(), mine + std::string(1, '\0'));
}

// Four zeros hold no path, so the two outcomes can be told apart: untouched, the value keeps its
// four bytes, and rewritten, it has none.
TEST_F(CMindwizStep1Test, AnEmptyListIsWrittenWithLengthZeroAndAPageNeverShownWritesNothing) {
  StoreCustomLibs(std::string(4, '\0'));
  {
    // Starting at page 1 means that the theme page, page 0, is never shown. The block destroys
    // this wizard before the value is checked, so a write on destruction would be noticed as well.
    CMindWizard neverShown(nullptr, 1, nullptr);
    Run(neverShown, [](HWND) { return static_cast<INT_PTR>(IDCANCEL); });
  }
  EXPECT_EQ(StoredCustomLibs(), std::string(4, '\0'));
  CMindWizard wizard(nullptr, 0, nullptr);
  Run(wizard, [](HWND) { return static_cast<INT_PTR>(IDCANCEL); });
  // The empty string means that the value is still there with length zero. Had it been deleted,
  // the helper would answer "missing".
  EXPECT_EQ(StoredCustomLibs(), std::string());
}

TEST_F(CMindwizStep1Test, APictureFromASetBecomesTheThemeWithTheThemeText) {
  ASSERT_TRUE(m_masters.Loaded());
  CopyThemeSet(m_folder.File("ZuduDaze") + "/0.pxl");
  for (const char* text : {"Holiday", "www.example.org"}) {
    SCOPED_TRACE(text);
    std::unique_ptr<CMapObject> theme;
    {
      CMindWizard wizard(nullptr, 0, nullptr);
      // Each pass queues four answers ahead of DoModal: Next, Next, 0 and Finish. The theme text
      // is set inside the first one because the page's controls exist only while it is shown.
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&wizard, text](HWND, const CString&) -> INT_PTR {
        ::SetWindowText(::GetDlgItem(wizard.m_Step1.m_hWnd, IDC_ASSIST_THEME_TEXT), text);
        return ID_WIZNEXT;
      });
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return ID_WIZNEXT; });
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return 0; });
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return ID_WIZFINISH; });
      ASSERT_EQ(wizard.DoModal(), CMindWizard::kFinished);
      ASSERT_NE(wizard.m_Step1.GetPicture(), nullptr) << "the set's first image is taken";
      // The caller owns the tree it takes. The root's payload is held separately in theme, because
      // the tree ends with this block while the theme is still read and finally deleted after it.
      std::unique_ptr<CTopicTree> tree(wizard.TakeTopicTree());
      ASSERT_NE(tree, nullptr);
      theme.reset(static_cast<CMapObject*>(tree->GetRoot()->GetPayload()));
      EXPECT_NE(theme.get(), wizard.m_Step1.GetPicture()) << "a copy, never the page's own";
      EXPECT_EQ(theme->GetElementType(), wizard.m_Step1.GetPicture()->GetElementType());
    }
    // The page is gone; the theme stands on its own.
    EXPECT_EQ(map_generation::TextOf(theme.get()), text);
    const bool address = std::string(text).find("www.") == 0;
    ASSERT_EQ(theme->GetHyperlink() != nullptr, address);
    if (address) {
      EXPECT_EQ(theme->GetHyperlink()->m_Kind, 3);
      EXPECT_EQ(theme->GetDblClickAction(), 5);
    }
  }
}

// Sets are numbered with the built-in ones first and the custom ones after them. Removing custom
// set n selects n - 1: with one built-in and two custom sets, removing 2 leaves two sets with 1
// selected, and removing the only set gives -1.
TEST_F(CMindwizStep1Test, RemovingSetsKeepsTheBuiltInOnesAndSelectsNothingWhenNoneIsLeft) {
  ASSERT_TRUE(m_masters.Loaded());
  const std::string mine = m_folder.File("mine.pxl");
  CopyThemeSet(mine);
  struct Case {
    bool builtIn;
    int customSets;
    int removeAt;
    int setsLeft;
    int selected;
  } cases[] = {
      {false, 1, 0, 0, -1},  // the last set of all: nothing is selected
      {true, 2, 1, 2, 0},    // the first custom set: the built-in before it
      {true, 2, 2, 2, 1},
      {true, 1, 0, 2, 0},    // a built-in set stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.builtIn << " " << c.customSets << " " << c.removeAt);
    // Clears what the previous case left, as CopyThemeSet cannot overwrite. Removing a file that
    // is not there is no error, so the first case passes through here too.
    std::filesystem::remove(m_folder.File("ZuduDaze") + "/0.pxl");
    if (c.builtIn) CopyThemeSet(m_folder.File("ZuduDaze") + "/0.pxl");
    std::string value;
    // The same path is stored several times. Each occurrence counts as a set of its own, so one
    // file is enough for every case.
    for (int i = 0; i < c.customSets; ++i) value += mine + std::string(1, '\0');
    StoreCustomLibs(value);
    CMindWizard wizard(nullptr, 0, nullptr);
    CMindwizStep1& page = wizard.m_Step1;
    int left = -1;
    // Starts at -2 because -1 is a result the first case expects. A turn that never ran could
    // otherwise pass for a correct one.
    int selected = -2;
    int comboSelection = -2;
    int comboCount = -1;
    Run(wizard, [&](HWND) {
      page.SelectSet(c.removeAt);
      page.RemoveCurrentSet();
      left = page.GetSetCount();
      selected = page.GetCurrentSet();
      // The combo box keeps its own count and selection, which must stay in step with the page's.
      // CB_GETCURSEL answers -1 when nothing is selected, the same value that the page uses.
      HWND combo = ::GetDlgItem(page.m_hWnd, IDC_ASSIST_TOPICAL_SET);
      comboSelection = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
      comboCount = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
      return static_cast<INT_PTR>(IDCANCEL);
    });
    EXPECT_EQ(left, c.setsLeft);
    EXPECT_EQ(comboCount, c.setsLeft);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(comboSelection, c.selected);
  }
}

// ZuduDaze is empty here, so the two additions become sets 0 and 1. The second is selected at the
// end, and a path that is already listed is neither refused nor merged.
TEST_F(CMindwizStep1Test, AddedLibrariesAreListedEvenTwiceAndStoredWhenThePageCloses) {
  ASSERT_TRUE(m_masters.Loaded());
  const std::string mine = m_folder.File("mine.pxl");
  CopyThemeSet(mine);
  CMindWizard wizard(nullptr, 0, nullptr);
  CMindwizStep1& page = wizard.m_Step1;
  int sets = 0;
  int selected = -1;
  Run(wizard, [&](HWND) {
    for (int i = 0; i < 2; ++i) {
      // The answer for the file dialog is queued before the click, because SendMessage returns
      // only after the button's handler, and with it the dialog, has finished.
      m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [mine](HWND dialog, const CString&) -> INT_PTR {
        ::SetDlgItemText(dialog, kFileDialogNameField, mine.c_str());
        return IDOK;
      });
      ::SendMessage(::GetDlgItem(page.m_hWnd, IDC_ASSIST_ADD_SET), BM_CLICK, 0, 0);
    }
    sets = page.GetSetCount();
    selected = page.GetCurrentSet();
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(StoredCustomLibs(), mine + std::string(1, '\0') + mine + std::string(1, '\0'));
}

// ---- Pictures from files and their preview ----

TEST(CPicturePreview, PicturesAreCentredWhenSmallerAndReducedToWidthThenHeight) {
  // The first two numbers are the pane, the next two the picture. A 200 x 50 picture in a 100 x
  // 100 pane shrinks to 100 x 25, and its top is (100 - 25) / 2 = 37 with the half dropped. A 400
  // x 400 one in 100 x 50 becomes 100 x 100 by width, then 50 x 50 by height.
  struct Case {
    int cw, ch, w, h;
    CRect fitted;
  } cases[] = {
      {100, 100, 50, 20, CRect(25, 40, 75, 60)},    // smaller: its own size, centred
      {100, 100, 200, 50, CRect(0, 37, 100, 62)},   // wider: reduced to the width
      {100, 100, 50, 200, CRect(37, 0, 62, 100)},   // taller: reduced to the height
      {100, 50, 400, 400, CRect(25, 0, 75, 50)},    // both: width first, then height
      {100, 100, 100, 100, CRect(0, 0, 100, 100)},  // exactly the pane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const CRect fitted = CPicturePreview::FitPicture(c.cw, c.ch, c.w, c.h);
    EXPECT_EQ(fitted.left, c.fitted.left);
    EXPECT_EQ(fitted.top, c.fitted.top);
    EXPECT_EQ(fitted.right, c.fitted.right);
    EXPECT_EQ(fitted.bottom, c.fitted.bottom);
  }
}

TEST(CMindwizStep1PictureFile, KindsComeFromTheUpperCasedExtension) {
  // Kind 0 stands for an extension that is not taken, which includes ".jpeg" and a name without
  // any extension. Different extensions may share a kind, as ".JPG" and ".Gif" do with 4.
  struct Case {
    const char* path;
    int kind;
  } cases[] = {{"/p/photo.jpeg", 0}, {"/p/photo.JPG", 4}, {"/p/scan.Tiff", 8}, {"/p/a.tif", 8}, {"/p/a.Gif", 4},
               {"/p/a.bmp", 1},      {"/p/a.WMF", 2},     {"/p/a.emf", 3},     {"/p/a.png", 9}, {"/p/a.TGA", 10},
               {"/p/a.pct", 0},      {"/p/noextension", 0}};
  for (const Case& c : cases) EXPECT_EQ(CCentralThemePicker::PictureKindOf(c.path), c.kind) << c.path;
  // Under 2,000,000 pixels only.
  EXPECT_FALSE(CCentralThemePicker::PreviewFits(2000, 1000));
  // 1999 x 1000 is 1,999,000 pixels and fits, while 2000 x 1000 reaches the limit exactly and does
  // not. A zero side is refused although its product lies under the limit.
  EXPECT_TRUE(CCentralThemePicker::PreviewFits(1999, 1000));
  EXPECT_FALSE(CCentralThemePicker::PreviewFits(0, 1000));
}

// Adds to the page's fixture the means to make a small picture file of each kind, to answer the
// file dialog with it, and to record the message boxes that loading brings up.
class CMindwizStep1PictureTest : public CMindwizStep1Test {
 protected:
  std::string In(const std::string& name) { return m_folder.File(name.c_str()); }
  std::string WriteBytes(const std::string& name, const std::vector<BYTE>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is complete before its path is returned.
    std::ofstream(In(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    return In(name);
  }
  // Makes a 24-bit picture, whose pixels are stored as blue, green, red, so the byte at 3 * x + 2
  // is the red one. The caller owns the handle and must free it.
  static HGLOBAL CentralThemeRedDib(int w, int h) {
    HGLOBAL dib = CreateDib(w, h, 24);
    void* bits = GlobalLock(dib);
    for (int y = 0; y < h; ++y) {
      BYTE* row = DibRow(bits, y);
      for (int x = 0; x < w; ++x) row[3 * x + 2] = 255;
    }
    GlobalUnlock(dib);
    return dib;
  }
  // A file of each kind, written by our own writers; "" when one fails.
  std::string Write(const std::string& what) {
    // Used by the first four kinds only, but made and freed on each call. An unknown name or a
    // failed writer leaves path empty, which the tests check before they load anything.
    HGLOBAL dib = CentralThemeRedDib(8, 4);
    std::string path;
    if (what == "BMP" && WriteBmpFile(In("p.bmp").c_str(), dib) != 0) path = In("p.bmp");
    if (what == "PNG" && WritePngFile(dib, In("p.png").c_str())) path = In("p.png");
    if (what == "TIFF" && WriteTiffFile(dib, In("p.tif").c_str())) path = In("p.tif");
    if (what == "TGA" && WriteTgaFile(dib, In("p.tga").c_str())) path = In("p.tga");
    GlobalFree(dib);
    if (what == "WMF") path = WriteBytes("p.wmf", MakeTestWmfBytes());
    if (what == "EMF") {
      CMetaFileDC dc;
      // The frame of an enhanced metafile is given in hundredths of a millimetre, so 2540 x 1270
      // is one inch by half an inch.
      const RECT frame{0, 0, 2540, 1270};
      if (dc.CreateEnhanced(nullptr, In("p.emf").c_str(), &frame, nullptr)) {
        dc.FillSolidRect(0, 0, 48, 24, RGB(255, 0, 0));
        // Closing the device context finishes the file and answers a handle. Deleting that handle
        // frees the memory but leaves the file on disk.
        DeleteEnhMetaFile(dc.CloseEnhanced());
        path = In("p.emf");
      }
    }
    if (what == "JPEG") {
      const std::vector<BYTE> pixels(200 * 100 * 3, 200);
      if (WriteJpegFromBuffer(In("p.jpg").c_str(), pixels.data(), 200, 100, true, 90)) path = In("p.jpg");
    }
    if (what == "GIF") {
      // Sixteen bytes make a 4 x 4 image with one palette index per byte. Each index is 1, the red
      // entry. The source only points to these arrays, so they have to live until the file is
      // written.
      const std::vector<BYTE> bits(16, 1);
      const PALETTEENTRY palette[2] = {{0, 0, 0, 0}, {255, 0, 0, 0}};
      CGifSource source;
      source.width = 4;
      source.height = 4;
      source.bits = bits.data();
      source.stride = 4;
      source.palette = palette;
      source.paletteCount = 2;
      if (WriteGifFile(In("p.gif").c_str(), source) == GifWriteResult::ok) path = In("p.gif");
    }
    return path;
  }
  // The next file dialog chooses path.
  void ChooseFile(const std::string& path) {
    // Only queues the answer, so it must be called before the click that opens the dialog. The
    // path is copied into the handler, which runs later.
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [path](HWND dialog, const CString&) -> INT_PTR {
      ::SetDlgItemText(dialog, kFileDialogNameField, path.c_str());
      return IDOK;
    });
  }

  // Answers message boxes with OK and records their texts and captions, so that a test can check
  // both a message and its absence.
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

TEST_F(CMindwizStep1PictureTest, EachKindBecomesAPictureWithAPreviewAndACorruptFileNone) {
  const char* kinds[] = {"BMP", "WMF", "EMF", "JPEG", "GIF", "PNG", "TIFF", "TGA"};
  for (const char* what : kinds) {
    SCOPED_TRACE(what);
    const std::string path = Write(what);
    // Stops here when the writer failed, so that a missing file is not mistaken for a fault in
    // loading.
    ASSERT_FALSE(path.empty());
    CCentralThemePicker picker(CCentralThemePicker::Rules::Page);
    const int kind = CCentralThemePicker::PictureKindOf(path.c_str());
    ASSERT_TRUE(picker.LoadPictureFile(path.c_str(), kind));
    // The texts are not cleared between the kinds, so one message for any of them fails the check
    // from then on.
    EXPECT_TRUE(m_prompt.texts.empty());
    ASSERT_NE(picker.GetPicture(), nullptr);
    picker.RenderPreview();
    EXPECT_NE(picker.GetPreviewBitmap(), nullptr);
    if (std::string(what) == "JPEG") {
      // Half the natural size at the screen's resolution.
      HDC screen = ::GetDC(nullptr);
      const double dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
      const double dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
      ::ReleaseDC(nullptr, screen);
      // Lengths are in tenths of a millimetre, 254 to the inch. At 96 dpi, for example, the width
      // is 200 * 0.5 / 96 * 254, about 264.6.
      EXPECT_NEAR(picker.GetPicture()->m_Cells.Width.GetValue(), 200 * 0.5 / dpiX * 254, 1e-6);
      EXPECT_NEAR(picker.GetPicture()->m_Cells.Height.GetValue(), 100 * 0.5 / dpiY * 254, 1e-6);
    }
  }
  // A PNG cut short: the message and no picture, also none kept from before.
  const std::string png = Write("PNG");
  std::ifstream in(png, std::ios::binary);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Keeping the first half leaves the PNG signature in place, so the file still begins like a PNG
  // and the loader has to find the damage further on.
  bytes.resize(bytes.size() / 2);
  const std::string cut = WriteBytes("cut.png", bytes);
  CCentralThemePicker picker(CCentralThemePicker::Rules::Page);
  // A good picture is loaded and rendered first. The failed load after it must therefore clear
  // both the picture and its preview, instead of merely not setting them.
  ASSERT_TRUE(picker.LoadPictureFile(Write("BMP").c_str(), 1));
  picker.RenderPreview();
  EXPECT_FALSE(picker.LoadPictureFile(cut.c_str(), 9));
  picker.RenderPreview();
  EXPECT_EQ(picker.GetPicture(), nullptr);
  EXPECT_EQ(picker.GetPreviewBitmap(), nullptr);
  // Exactly one message in the whole test: none from the eight good files or the bitmap, one from
  // the cut file.
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "Failed to insert picture\nProbably, the file is corrupted");
}

TEST_F(CMindwizStep1PictureTest, APictureTooLargeForAPreviewIsStillThePicture) {
  CCentralThemePicker picker(CCentralThemePicker::Rules::Page);
  ASSERT_TRUE(picker.LoadPictureFile(Write("BMP").c_str(), 1));
  CMapObject* picture = picker.GetPicture();
  // About 2000 x 2000 pixels at any usual screen resolution.
  picture->m_Cells.Width.SetDouble(6000);
  picture->m_Cells.Height.SetDouble(6000);
  // The local pin is set to half of the new size, so that it stays in the middle of the enlarged
  // picture.
  picture->m_Cells.LocPinX.SetDouble(3000);
  picture->m_Cells.LocPinY.SetDouble(3000);
  CSize size;
  // The size is reported even though no bitmap is made, so the next check can show that the pixel
  // limit was the reason. At 96 dpi, 6000 tenths of a millimetre are about 2267 pixels, over five
  // million in all.
  EXPECT_EQ(CCentralThemePicker::DrawPreviewBitmap(*picture, &size), nullptr);
  // One factor is widened before the multiplication, so that the product of two large sides cannot
  // overflow an int.
  EXPECT_GE(static_cast<long long>(size.cx) * size.cy, CCentralThemePicker::kMaxPreviewPixels);
  picker.RenderPreview();
  EXPECT_EQ(picker.GetPreviewBitmap(), nullptr);
  EXPECT_NE(picker.GetPicture(), nullptr);
}

// Clicks the button three times, for a refused file, a TIFF and a JPEG, and then makes the theme
// from the last picture. The theme is examined after the wizard is gone, so it must not depend on
// the page.
TEST_F(CMindwizStep1PictureTest, TheFileButtonRefusesUnknownExtensionsAndTakesTheRest) {
  ASSERT_TRUE(m_masters.Loaded());
  const std::string jpeg = Write("JPEG");
  const std::string refused = m_folder.File("photo.jpeg");
  // The same valid JPEG bytes are used under both names, so the refusal can only come from the
  // extension.
  std::filesystem::copy_file(jpeg, refused);
  const std::string upper = m_folder.File("photo.JPG");
  std::filesystem::copy_file(jpeg, upper);
  const std::string tiff = m_folder.File("scan.Tiff");
  std::filesystem::copy_file(Write("TIFF"), tiff);
  // Cleared so that the page works without a document here, whatever was set before.
  g_pAssistantDoc = nullptr;
  std::unique_ptr<CMapObject> theme;
  bool refusedKeepsNothing = false;
  bool tiffTaken = false;
  bool previewShown = false;
  {
    CMindWizard wizard(nullptr, 0, nullptr);
    CMindwizStep1& page = wizard.m_Step1;
    Run(wizard, [&](HWND) {
      HWND button = ::GetDlgItem(page.m_hWnd, IDC_ASSIST_PICTURE_FILE);
      ChooseFile(refused);
      ::SendMessage(button, BM_CLICK, 0, 0);
      refusedKeepsNothing = page.GetPicture() == nullptr;
      ChooseFile(tiff);
      ::SendMessage(button, BM_CLICK, 0, 0);
      tiffTaken = page.GetPicture() != nullptr;
      ChooseFile(upper);
      ::SendMessage(button, BM_CLICK, 0, 0);
      // Both conditions are needed: the pane must show the picker's own bitmap, and two null
      // handles would also compare equal.
      previewShown = page.GetPicker().m_Preview.GetBitmap() != nullptr &&
                     page.GetPicker().m_Preview.GetBitmap() == page.GetPicker().GetPreviewBitmap();
      ::SetWindowText(::GetDlgItem(page.m_hWnd, IDC_ASSIST_THEME_TEXT), "Holiday");
      // Setting the window text changes only the control. UpdateData(TRUE) copies it into the
      // page's members, and has to come before the theme is made from them.
      page.UpdateData(TRUE);
      theme.reset(page.CreateCentralTheme());
      return static_cast<INT_PTR>(IDCANCEL);
    });
  }
  EXPECT_TRUE(refusedKeepsNothing);
  EXPECT_TRUE(tiffTaken);
  EXPECT_TRUE(previewShown);
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "Cannot open the file " + refused + ".");
  EXPECT_EQ(m_prompt.captions[0], "Insert Picture");

  // The page is gone: the theme is a group of the picture and the text box
  // that follows the group's control point.
  auto* group = dynamic_cast<CGroupObject*>(theme.get());
  // The cast gives null when the theme is a bare picture, so this also checks that a theme text
  // led to a group.
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetMemberCount(), 2);
  CMapObject* box = group->GetMember(1);
  EXPECT_EQ(map_generation::TextOf(box), "Holiday");
  ASSERT_EQ(group->GetControlRowCount(), 1);
  CControlRow* row = group->GetControlRow(0);
  EXPECT_EQ(std::string(row->m_Comment.Str()), "Reposition Text");
  EXPECT_EQ(std::string(static_cast<const char*>(box->m_Cells.OriginX.GetFormula())), "Parent.Controls.X1");
  EXPECT_EQ(std::string(static_cast<const char*>(box->m_Cells.OriginY.GetFormula())), "Parent.Controls.Y1");
  EXPECT_EQ(group->GetDblClickAction(), 2);
  const double w = group->m_Cells.Width.GetValue();
  // The control point starts in the middle of the width, so the text is centred until the user
  // moves the point.
  EXPECT_NEAR(row->X.GetValue(), w / 2, 1e-9);
  // The point dragged to a quarter of the width: its formula gives way to
  // the value, and the text's pin reads it on recalculation once the group
  // is placed (with an id, which "Parent" needs).
  row->X.ClearFormula();
  // Plays the drag. In a group 100 wide the point goes from 50 to 25, and the text's pin must come
  // out as 25 once its formula has been evaluated again.
  row->X.SetDouble(w / 4);
  group->SetObjectId(1);
  // The formula must be compiled with the box as its owner before it is evaluated, and after the
  // group has its id, because "Parent" is resolved from there.
  ASSERT_TRUE(box->m_Cells.OriginX.CompileFormula(box));
  box->m_Cells.OriginX.ForceEvaluate();
  EXPECT_NEAR(box->m_Cells.OriginX.GetValue(), w / 4, 1e-9);
}

// ---- The Central Theme chooser ----

class CCentralThemeDialogTest : public CMindwizStep1PictureTest {
 protected:
  // Runs the chooser with one turn of the user; answers DoModal's result.
  INT_PTR RunChooser(CCentralThemeDialog& dialog, std::function<INT_PTR()> turn) {
    // Queued ahead of DoModal like the wizard's turns. What the turn returns decides how the
    // chooser closes, for example IDOK to keep the candidate.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND, const CString&) { return turn(); });
    return dialog.DoModal();
  }
  // Makes a loadable library under the given name. The libraries hold the same content, so only
  // their paths tell them apart.
  std::string Library(const std::string& name) {
    const std::string path = m_folder.File(name.c_str());
    CopyThemeSet(path);
    return path;
  }
  // One entry as it stands in the stored list, the path and its zero. Adding such strings gives
  // the expected value of a whole list.
  static std::string Z(const std::string& path) { return path + std::string(1, '\0'); }
};

// The chooser follows the same rules for sets as the wizard's page, here checked through its own
// picker and Remove button.
TEST_F(CCentralThemeDialogTest, SetsStopAtTheFirstGapAndOnlyTheUsersOwnAreRemoved) {
  ASSERT_TRUE(m_masters.Loaded());
  for (const char* name : {"0.pxl", "1.pxl", "3.pxl"}) CopyThemeSet(m_folder.File("ZuduDaze") + "/" + name);
  const std::string mine = Library("mine.pxl");
  StoreCustomLibs(Z(m_folder.File("gone.pxl")) + Z(mine));
  CCentralThemeDialog dialog(nullptr, nullptr);
  CCentralThemePicker& picker = dialog.GetPicker();
  int numbered = -1;
  int sets = -1;
  int afterNumberedRemove = -1;
  int afterCustomRemove = -1;
  RunChooser(dialog, [&]() -> INT_PTR {
    numbered = picker.GetNumberedSetCount();
    sets = picker.GetSetCount();
    // Set 1 is the numbered 1.pxl, which the button must leave alone, so the count stays at three.
    picker.SelectSet(1);
    ::SendMessage(::GetDlgItem(dialog.m_hWnd, IDC_CENTRAL_THEME_REMOVE_SET), BM_CLICK, 0, 0);
    afterNumberedRemove = picker.GetSetCount();
    // Set 2 is the first one after the two numbered sets and belongs to the user, so this click
    // does remove it.
    picker.SelectSet(2);
    ::SendMessage(::GetDlgItem(dialog.m_hWnd, IDC_CENTRAL_THEME_REMOVE_SET), BM_CLICK, 0, 0);
    afterCustomRemove = picker.GetSetCount();
    return IDCANCEL;
  });
  EXPECT_EQ(numbered, 2);
  EXPECT_EQ(sets, 3);
  EXPECT_EQ(afterNumberedRemove, 3);
  EXPECT_EQ(afterCustomRemove, 2);
  // Written when the dialog goes, Cancel or not: the gone path dropped, the
  // removed one too.
  EXPECT_EQ(StoredCustomLibs(), std::string());
}

// Sets and stored paths are counted differently once a library fails to load. "first" is set 1,
// and taking off the one loaded numbered set gives 0, which in the path list is the broken file.
// Removal by that number would drop the wrong path.
TEST_F(CCentralThemeDialogTest, AFailedSetKeepsItsPathAndRemovalTakesTheRightOne) {
  ASSERT_TRUE(m_masters.Loaded());
  // A numbered set that does not load, then a good one.
  WriteBytes("ZuduDaze/0.pxl", {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b'});
  // The unreadable 0.pxl exists, so it is no gap in the numbering, and 1.pxl must still be found
  // after it.
  CopyThemeSet(m_folder.File("ZuduDaze") + "/1.pxl");
  const std::string broken = WriteBytes("broken.pxl", {'x'});
  const std::string first = Library("first.pxl");
  const std::string second = Library("second.pxl");
  StoreCustomLibs(Z(broken) + Z(first) + Z(second));
  m_prompt.answer = IDOK;
  CCentralThemeDialog dialog(nullptr, nullptr);
  CCentralThemePicker& picker = dialog.GetPicker();
  int sets = -1;
  std::vector<std::string> paths;
  RunChooser(dialog, [&]() -> INT_PTR {
    sets = picker.GetSetCount();
    // 1.pxl, first, second: remove "first".
    picker.SelectSet(1);
    picker.RemoveCurrentSet();
    paths = Texts(picker.GetCustomPaths());
    return IDCANCEL;
  });
  EXPECT_EQ(sets, 3);
  // A path whose file exists but does not load stays in the list, unlike the path of a file that
  // is gone.
  EXPECT_EQ(paths, (std::vector<std::string>{broken, second}));
  EXPECT_EQ(StoredCustomLibs(), Z(broken) + Z(second));
}

// Adds three libraries with one use of the file dialog, then clicks the image grid without
// changing the choice, which must leave the picture object as it is.
TEST_F(CCentralThemeDialogTest, ThreeAddedLibrariesSelectTheLastAndTheSameImageIsNotRebuilt) {
  ASSERT_TRUE(m_masters.Loaded());
  const std::string a = Library("a.pxl");
  const std::string b = Library("b.pxl");
  const std::string c = Library("c.pxl");
  CCentralThemeDialog dialog(nullptr, nullptr);
  CCentralThemePicker& picker = dialog.GetPicker();
  int sets = -1;
  int selected = -1;
  bool rebuilt = true;
  std::unique_ptr<CMapObject> candidate;
  const INT_PTR result = RunChooser(dialog, [&]() -> INT_PTR {
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND files, const CString&) -> INT_PTR {
      // The name field holds bare file names, so the folder has to be opened first for them to be
      // found. Quoting each name makes it a selection of several files.
      FileDialogOpenFolder(files, m_folder.path.c_str());
      ::SetDlgItemText(files, kFileDialogNameField, "\"a.pxl\" \"b.pxl\" \"c.pxl\"");
      return IDOK;
    });
    ::SendMessage(::GetDlgItem(dialog.m_hWnd, IDC_CENTRAL_THEME_ADD_SET), BM_CLICK, 0, 0);
    sets = picker.GetSetCount();
    selected = picker.GetCurrentSet();
    const CMapObject* before = picker.GetPicture();
    ::SendMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CENTRAL_THEME_GRID, STN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, IDC_CENTRAL_THEME_GRID)));
    // An unchanged pointer shows that the picture was kept. A null picture counts as a failure,
    // since null before and null after would also look unchanged.
    rebuilt = picker.GetPicture() != before || before == nullptr;
    return IDOK;
  });
  ASSERT_EQ(result, IDOK);
  // The candidate is taken only after the IDOK has been asserted, and from then on it belongs to
  // the test.
  candidate.reset(dialog.TakeCandidate());
  EXPECT_EQ(sets, 3);
  EXPECT_EQ(selected, 2);
  EXPECT_FALSE(rebuilt);
  EXPECT_NE(candidate, nullptr);
  EXPECT_EQ(StoredCustomLibs(), Z(a) + Z(b) + Z(c));
}

}  // namespace
