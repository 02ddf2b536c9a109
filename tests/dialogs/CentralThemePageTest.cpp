// The central-theme page of the assistant: the stored list of the user's
// own topical sets read within its length and written back without the
// sets that are gone, the built-in sets counted to the first gap, and the
// central theme made from a set's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CMindWizard.h"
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

std::vector<std::string> Texts(const std::vector<CString>& paths) {
  std::vector<std::string> texts;
  for (const CString& path : paths) texts.emplace_back(path.Str());
  return texts;
}

TEST(CMindwizStep1CustomLibs, ValuesSplitWithinTheirLengthOnly) {
  const std::string huge = [] {
    std::string value;
    for (int i = 0; i < 1000; ++i) value += "p" + std::to_string(i) + std::string(1, '\0');
    return value;
  }();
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
    EXPECT_EQ(Texts(custom_libraries::Split(bytes.empty() ? nullptr : bytes.data(), bytes.size())), c.paths);
  }
  std::vector<BYTE> bytes(huge.begin(), huge.end());
  const std::vector<CString> capped = custom_libraries::Split(bytes.data(), bytes.size());
  ASSERT_EQ(static_cast<int>(capped.size()), custom_libraries::kMaxPaths);
  EXPECT_EQ(capped.back().Str(), "p" + std::to_string(custom_libraries::kMaxPaths - 1));

  EXPECT_TRUE(custom_libraries::Join({}).empty());
  const std::vector<BYTE> joined = custom_libraries::Join({CString("/a.pxl"), CString("/b.pxl")});
  EXPECT_EQ(std::string(joined.begin(), joined.end()), std::string("/a.pxl\0/b.pxl\0", 14));
}

class CMindwizStep1Test : public ::testing::Test {
 protected:
  CMindwizStep1Test() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_previousStore = AfxSetRegistryStore(&m_store);
    AfxSetModuleFolderForTesting(m_folder.path.c_str());
    std::filesystem::create_directory(m_folder.File("ZuduDaze"));
  }
  ~CMindwizStep1Test() override {
    AfxSetModuleFolderForTesting(nullptr);
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
  }

  void CopyThemeSet(const std::string& to) {
    std::filesystem::copy_file(treepaths::BranchesFolder() + "/0.pxl", to);
  }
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
    if (RegQueryValueEx(key, custom_libraries::kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      value.assign(size, '\0');
      RegQueryValueEx(key, custom_libraries::kValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    }
    RegCloseKey(key);
    return value;
  }

  // Runs the assistant on its first page with one turn of the user.
  INT_PTR Run(CMindWizard& wizard, std::function<INT_PTR(HWND)> turn) {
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

TEST_F(CMindwizStep1Test, BuiltInSetsEndAtTheFirstGapAndGoneCustomSetsLeaveTheList) {
  ASSERT_TRUE(m_masters.Loaded());
  for (const char* name : {"0.pxl", "1.pxl", "3.pxl"}) CopyThemeSet(m_folder.File("ZuduDaze") + "/" + name);
  const std::string mine = m_folder.File("mine.pxl");
  CopyThemeSet(mine);
  const std::string gone = m_folder.File("gone.pxl");
  StoreCustomLibs(gone + std::string(1, '\0') + mine);  // no final zero
  CMindWizard wizard(nullptr, 0, nullptr);
  int sets = 0;
  int builtIn = 0;
  std::vector<std::string> custom;
  Run(wizard, [&](HWND) {
    sets = wizard.m_Step1.GetSetCount();
    builtIn = wizard.m_Step1.GetBuiltInSetCount();
    custom = Texts(wizard.m_Step1.GetCustomPaths());
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_EQ(builtIn, 2);
  EXPECT_EQ(sets, 3);
  EXPECT_EQ(custom, std::vector<std::string>{mine});
  EXPECT_EQ(StoredCustomLibs(), mine + std::string(1, '\0'));
}

TEST_F(CMindwizStep1Test, AnEmptyListIsWrittenWithLengthZeroAndAPageNeverShownWritesNothing) {
  StoreCustomLibs(std::string(4, '\0'));
  {
    CMindWizard neverShown(nullptr, 1, nullptr);
    Run(neverShown, [](HWND) { return static_cast<INT_PTR>(IDCANCEL); });
  }
  EXPECT_EQ(StoredCustomLibs(), std::string(4, '\0'));
  CMindWizard wizard(nullptr, 0, nullptr);
  Run(wizard, [](HWND) { return static_cast<INT_PTR>(IDCANCEL); });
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
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&wizard, text](HWND, const CString&) -> INT_PTR {
        ::SetWindowText(::GetDlgItem(wizard.m_Step1.m_hWnd, IDC_ASSIST_THEME_TEXT), text);
        return ID_WIZNEXT;
      });
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return ID_WIZNEXT; });
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return 0; });
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return ID_WIZFINISH; });
      ASSERT_EQ(wizard.DoModal(), CMindWizard::kFinished);
      ASSERT_NE(wizard.m_Step1.GetPicture(), nullptr) << "the set's first image is taken";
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
    std::filesystem::remove(m_folder.File("ZuduDaze") + "/0.pxl");
    if (c.builtIn) CopyThemeSet(m_folder.File("ZuduDaze") + "/0.pxl");
    std::string value;
    for (int i = 0; i < c.customSets; ++i) value += mine + std::string(1, '\0');
    StoreCustomLibs(value);
    CMindWizard wizard(nullptr, 0, nullptr);
    CMindwizStep1& page = wizard.m_Step1;
    int left = -1;
    int selected = -2;
    int comboSelection = -2;
    int comboCount = -1;
    Run(wizard, [&](HWND) {
      page.SelectSet(c.removeAt);
      page.RemoveCurrentSet();
      left = page.GetSetCount();
      selected = page.GetCurrentSet();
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

}  // namespace
