// The documents a search walks besides the current one: a folder's native
// documents, the local documents hyperlinks name, and documents read
// without a window, over small maps saved to a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Paths.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/SectionBuilders.h"

namespace {

class SearchDocumentListTest : public ::testing::Test {
 protected:
  SearchDocumentListTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_previousStore = AfxSetRegistryStore(&m_store);
    CMapFindReplaceDialog::ResetFirstOpening();
  }
  ~SearchDocumentListTest() override {
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
  }

  // A map saved at the folder's relative path, one page per name, each
  // page holding a topic with the text given for it.
  std::string SaveMap(const std::string& relative, std::vector<std::pair<const char*, const char*>> pages) {
    const std::string path = m_folder.File(relative.c_str());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CPlexarDoc document;
    document.m_bAutoDelete = FALSE;
    for (const auto& [name, text] : pages) {
      CMapPage* page = docfakes::AddPage(document.m_Drawing, name);
      auto* shape = docfakes::AddMember<CShapeObject>(page->GetRootGroup());
      SetPlainText(*shape->m_TextBlock, text);
      shape->m_TypeWord = (2u << 16) | (shape->m_TypeWord & 0xFFFF);
      // A shape without geometry is not stored.
      AddSection(*shape, 2);
    }
    EXPECT_TRUE(document.OnSaveDocument(path.c_str())) << path;
    return path;
  }
  static std::vector<std::string> Names(const CMapFindReplaceDialog& dialog) {
    std::vector<std::string> names;
    for (const auto& entry : dialog.m_Documents)
      names.push_back(std::filesystem::path(PathToNative(entry->m_strPath.Str())).filename().string());
    return names;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CRegistryStore m_store;
  CRegistryStore* m_previousStore = nullptr;
  docfakes::TemporaryFolder m_folder;
};

TEST_F(SearchDocumentListTest, AFolderListsItsNativeDocumentsBeforeThoseOfItsPlainSubfolders) {
  SaveMap("a.pxd", {{"P", "alpha"}});
  SaveMap("b.PXD", {{"P", "beta"}});
  SaveMap("c.pxd.bak", {{"P", "gamma"}});
  SaveMap("sub/d.pxd", {{"P", "delta"}});
  SaveMap(".hidden/e.pxd", {{"P", "epsilon"}});
  SaveMap("ro/f.pxd", {{"P", "zeta"}});
  chmod(m_folder.File("ro").c_str(), 0555);
  std::filesystem::create_directory_symlink(m_folder.File("sub"), m_folder.File("link"));
  docfakes::TemporaryFolder::Write(m_folder.File("tiny.pxd"), std::string(60, 'x'));
  docfakes::TemporaryFolder::Write(m_folder.File("damaged.pxd"), std::string(400, '\x7f'));

  CMapFindReplaceDialog with(nullptr, nullptr);
  EXPECT_EQ(with.ScanFolder(CString(m_folder.path.c_str()), TRUE), 2);
  EXPECT_EQ(Names(with), (std::vector<std::string>{"a.pxd", "b.PXD", "d.pxd"}));
  for (const auto& entry : with.m_Documents) EXPECT_EQ(entry->m_bShown, 0) << "read without a window";

  CMapFindReplaceDialog without(nullptr, nullptr);
  EXPECT_EQ(without.ScanFolder(CString(m_folder.path.c_str()), FALSE), 2);
  EXPECT_EQ(Names(without), (std::vector<std::string>{"a.pxd", "b.PXD"}));
  chmod(m_folder.File("ro").c_str(), 0755);
}

TEST_F(SearchDocumentListTest, LinksAddEachLocalNativeDocumentOnce) {
  const std::string base = SaveMap("base/m.pxd", {{"P", "here"}});
  SaveMap("maps/x.pxd", {{"P", "there"}});
  SaveMap("base/my.folder/y.pxd", {{"P", "dotted"}});
  CMapFindReplaceDialog dialog(nullptr, nullptr);
  dialog.m_Documents.emplace_back(dialog.OpenForSearch(CString(base.c_str()), FALSE, CString()));
  ASSERT_NE(dialog.m_Documents.back(), nullptr);
  dialog.m_nDocIndex = 0;
  struct Link {
    int kind;
    const char* target;
  };
  const Link links[] = {{1, "..\\maps\\x.pxd"}, {1, "\"..\\maps\\x.pxd\""}, {2, "..\\MAPS\\x.pxd"},
                        {1, "m.pxd"},           {3, "..\\maps\\x.pxd"},     {1, "http://example.com/x.pxd"},
                        {1, "\\\\server\\share\\x.pxd"}, {1, "..\\maps\\x.txt"}, {2, "my.folder\\y.pxd"},
                        {1, "..\\nowhere\\z.pxd"}};
  for (const Link& each : links) {
    CHyperlink link;
    link.m_Kind = each.kind;
    link.m_Target = each.target;
    dialog.AddLinkedDocument(link);
  }
  EXPECT_EQ(Names(dialog), (std::vector<std::string>{"m.pxd", "x.pxd", "y.pxd"}));
}

TEST_F(SearchDocumentListTest, ADocumentReadForTheSearchHasItsPagesInTheOrderItWillBeShown) {
  const std::string path = SaveMap("old.pxd", {{"Background Page", "back"}, {"Main", "front"}});
  CMapFindReplaceDialog dialog(nullptr, nullptr);
  std::unique_ptr<CSearchEntry> entry(dialog.OpenForSearch(CString(path.c_str()), TRUE, "Main"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pDoc->GetPageName(0), CString("Main"));
  EXPECT_EQ(entry->m_nPage, 0) << "the page named by the link, counted as shown";
  CMapObject* root = entry->m_pDoc->m_Drawing.GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  EXPECT_EQ(root->GetMember(0)->GetText(), CString("front"));
}

TEST_F(SearchDocumentListTest, AMatchInADocumentThatCannotGetAWindowIsReportedAndTheSearchGoesOn) {
  const std::string a = SaveMap("a.pxd", {{"P", "hit here"}});
  SaveMap("b.pxd", {{"P", "nothing"}});
  std::vector<std::string> messages;
  for (int i = 0; i < 4; ++i)
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      messages.push_back(text.Str());
      return IDOK;
    });
  CMapFindReplaceDialog dialog(nullptr, nullptr);
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ::SetDlgItemText(hwnd, IDC_FIND_TEXT, "hit");
    ::SetDlgItemText(hwnd, IDC_FIND_PATH, m_folder.path.c_str());
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_FIND_PATH, CBN_EDITCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDC_FIND_PATH)));
    ::SendMessage(::GetDlgItem(hwnd, IDC_FIND_NEXT), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.m_Documents.size(), 2u);
    return IDCANCEL;
  });
  dialog.DoModal();
  ASSERT_EQ(messages.size(), 2u) << (messages.empty() ? "" : messages[0]);
  // No document template here gives the document no window.
  EXPECT_EQ(messages[0], "Cannot open the file " + std::string(PathFromNative(a).Str()));
  EXPECT_EQ(messages[1], "No matches found");
}

}  // namespace
