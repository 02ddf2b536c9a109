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
#include "core/CPageContext.h"
#include "core/CUndoList.h"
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
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/SectionBuilders.h"

namespace {

// Maps are written to m_folder by SaveMap and then found again by a CMapFindReplaceDialog, either
// by calling its listing methods directly or by running it modally with scripted input. The
// outcome is read from the dialog's m_Documents, whose order matters, and from the message texts
// the driver collects. With no document template registered, a match cannot get a window.
// SearchWindowsTest registers one, so matched documents open in a recording view and outlive the
// dialog.
class SearchDocumentListTest : public ::testing::Test {
 protected:
  // The registry store is swapped for a private one, so the dialog's remembered settings neither
  // come from another test nor reach it. The first-opening state is static in the dialog class and
  // needs its own reset.
  SearchDocumentListTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_previousStore = AfxSetRegistryStore(&m_store);
    CMapFindReplaceDialog::ResetFirstOpening();
  }
  // The previous store goes back in while m_store still exists, since members are destroyed after
  // this body.
  ~SearchDocumentListTest() override {
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
    // Tests queue more message answers than they expect to use; the rest are taken out here so
    // that they cannot answer a later test's message box.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
  }

  // A map saved at the folder's relative path, one page per name, each
  // page holding a topic with the text given for it.
  std::string SaveMap(const std::string& relative, std::vector<std::pair<const char*, const char*>> pages) {
    const std::string path = m_folder.File(relative.c_str());
    // Creates the missing parent folders, as for "sub/d.pxd", and does nothing when they exist.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CPlexarDoc document;
    // The document is a local variable, so the framework must not delete it.
    document.m_bAutoDelete = FALSE;
    for (const auto& [name, text] : pages) {
      CMapPage* page = docfakes::AddPage(document.m_Drawing, name);
      auto* shape = docfakes::AddMember<CShapeObject>(page->GetRootGroup());
      SetPlainText(*shape->m_TextBlock, text);
      // Sets the upper 16 bits to 2 and keeps the lower ones: 0x00050003 would become 0x00020003.
      shape->m_TypeWord = (2u << 16) | (shape->m_TypeWord & 0xFFFF);
      // A shape without geometry is not stored.
      AddSection(*shape, 2);
    }
    EXPECT_TRUE(document.OnSaveDocument(path.c_str())) << path;
    return path;
  }
  // Gives bare file names in list order. Each entry is dereferenced, so the list must hold no null
  // pointer.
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

// b.PXD shows that the extension is matched without regard to case. Left out are c.pxd.bak, the
// hidden folder, the read-only folder, the symbolic link, which would list d.pxd twice, and the
// two files that have the right extension but hold no readable map.
TEST_F(SearchDocumentListTest, AFolderListsItsNativeDocumentsBeforeThoseOfItsPlainSubfolders) {
  SaveMap("a.pxd", {{"P", "alpha"}});
  SaveMap("b.PXD", {{"P", "beta"}});
  SaveMap("c.pxd.bak", {{"P", "gamma"}});
  SaveMap("sub/d.pxd", {{"P", "delta"}});
  SaveMap(".hidden/e.pxd", {{"P", "epsilon"}});
  SaveMap("ro/f.pxd", {{"P", "zeta"}});
  // Done only after the map inside has been saved, since a folder with mode 0555 takes no new
  // files.
  chmod(m_folder.File("ro").c_str(), 0555);
  std::filesystem::create_directory_symlink(m_folder.File("sub"), m_folder.File("link"));
  docfakes::TemporaryFolder::Write(m_folder.File("tiny.pxd"), std::string(60, 'x'));
  docfakes::TemporaryFolder::Write(m_folder.File("damaged.pxd"), std::string(400, '\x7f'));

  CMapFindReplaceDialog with(nullptr, nullptr);
  // Returns 2 here and again without subfolders, although three documents are listed here, so the
  // result is not the length of the list.
  EXPECT_EQ(with.ScanFolder(CString(m_folder.path.c_str()), TRUE), 2);
  EXPECT_EQ(Names(with), (std::vector<std::string>{"a.pxd", "b.PXD", "d.pxd"}));
  for (const auto& entry : with.m_Documents) EXPECT_EQ(entry->m_bShown, 0) << "read without a window";

  CMapFindReplaceDialog without(nullptr, nullptr);
  EXPECT_EQ(without.ScanFolder(CString(m_folder.path.c_str()), FALSE), 2);
  EXPECT_EQ(Names(without), (std::vector<std::string>{"a.pxd", "b.PXD"}));
  // Makes the folder writable again so that the scratch folder can be removed. The test uses
  // EXPECT only, so a failed check cannot skip this line.
  chmod(m_folder.File("ro").c_str(), 0755);
}

// The targets are relative to the folder of the document holding the link: from base/m.pxd,
// "..\maps\x.pxd" leads to maps/x.pxd. The quoted and the upper-case spelling of it add no second
// entry, and neither does the link from m.pxd to itself. The web address, the server share, the
// .txt file and the missing map are passed over. The dot in my.folder does not disturb the
// extension check.
TEST_F(SearchDocumentListTest, LinksAddEachLocalNativeDocumentOnce) {
  const std::string base = SaveMap("base/m.pxd", {{"P", "here"}});
  SaveMap("maps/x.pxd", {{"P", "there"}});
  SaveMap("base/my.folder/y.pxd", {{"P", "dotted"}});
  CMapFindReplaceDialog dialog(nullptr, nullptr);
  dialog.m_Documents.emplace_back(dialog.OpenForSearch(CString(base.c_str()), FALSE, CString()));
  // Must come before Names, which would dereference a null entry if the map could not be opened.
  ASSERT_NE(dialog.m_Documents.back(), nullptr);
  // Makes m.pxd the current document, from whose folder the relative targets lead to the saved
  // maps.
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

// The map is saved with "Background Page" first, yet after reading, Main is page 0. The page index
// has to be looked up after that reordering, otherwise the link to Main would give its stored
// position 1.
TEST_F(SearchDocumentListTest, ADocumentReadForTheSearchHasItsPagesInTheOrderItWillBeShown) {
  const std::string path = SaveMap("old.pxd", {{"Background Page", "back"}, {"Main", "front"}});
  CMapFindReplaceDialog dialog(nullptr, nullptr);
  // The caller owns the returned entry, hence the unique_ptr.
  std::unique_ptr<CSearchEntry> entry(dialog.OpenForSearch(CString(path.c_str()), TRUE, "Main"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pDoc->GetPageName(0), CString("Main"));
  EXPECT_EQ(entry->m_nPage, 0) << "the page named by the link, counted as shown";
  CMapObject* root = entry->m_pDoc->m_Drawing.GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  // Proves that the page's contents moved along with its name.
  EXPECT_EQ(root->GetMember(0)->GetText(), CString("front"));
}

TEST_F(SearchDocumentListTest, AMatchInADocumentThatCannotGetAWindowIsReportedAndTheSearchGoesOn) {
  const std::string a = SaveMap("a.pxd", {{"P", "hit here"}});
  SaveMap("b.pxd", {{"P", "nothing"}});
  std::vector<std::string> messages;
  // Two messages are expected and four answers queued, so a surplus message is recorded and fails
  // the count below.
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
    // Both maps are listed although only a.pxd matches, so the list does not depend on matches.
    EXPECT_EQ(dialog.m_Documents.size(), 2u);
    return IDCANCEL;
  });
  dialog.DoModal();
  ASSERT_EQ(messages.size(), 2u) << (messages.empty() ? "" : messages[0]);
  // No document template here gives the document no window.
  EXPECT_EQ(messages[0], "Cannot open the file " + std::string(PathFromNative(a).Str()));
  // The search moved on to b.pxd after the failure, and a match that could not be shown does not
  // count as found.
  EXPECT_EQ(messages[1], "No matches found");
}

// ---- documents that get a window ----

// The map frame and view a search gives a document it found a match in.
class SearchListFrame : public CFrameWnd {
  // Gives the class the run-time information through which the document template creates it, so it
  // needs a default constructor.
  DECLARE_DYNCREATE(SearchListFrame)
};
IMPLEMENT_DYNCREATE(SearchListFrame, CFrameWnd)

// A map view that shows the page it is sent to and keeps the marked object.
class SearchListMapView : public docfakes::RecordingMapView {
  DECLARE_DYNCREATE(SearchListMapView)

 public:
  // Points the inherited context at the view's own member, which is valid for as long as the view
  // is.
  SearchListMapView() { context = &ownContext; }
  // The view deletes itself when its window is gone, so it must live on the heap and nobody else
  // may delete it.
  void PostNcDestroy() override { delete this; }
  void GoToPage(int index) override {
    RecordingMapView::GoToPage(index);
    auto* document = dynamic_cast<CPlexarDoc*>(GetDocument());
    CMapPage* page = document != nullptr ? document->m_Drawing.GetPage(index) : nullptr;
    // Without a document or page, the shown page and the context keep their previous values; only
    // the base class has recorded the call.
    if (page == nullptr) return;
    pageIndex = index;
    shown = page->GetRootGroup();
    context->SetCurrentPage(page);
  }
  // Keeps a plain pointer that it does not own, valid only while the object remains in its
  // document.
  void SetMarkedObject(CMapObject* object) override { marked = object; }
  CMapObject* marked = nullptr;
  CPageContext ownContext;
};
IMPLEMENT_DYNCREATE(SearchListMapView, CView)

// A folder search with the program's map template registered, so that a
// match gives its document a window.
class SearchWindowsTest : public SearchDocumentListTest {
 protected:
  SearchWindowsTest() {
    m_maps = new CMultiDocTemplate(9002, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(SearchListFrame),
                                   RUNTIME_CLASS(SearchListMapView));
    // From here on the application owns the template, as in MFC, and m_maps is only a reference to
    // it.
    m_app.AddDocTemplate(m_maps);
  }
  // Closes the windows while the resource tables, the private registry store and m_app are still
  // there, because the base class's destructor runs afterwards. Changed documents are closed
  // without asking to save.
  ~SearchWindowsTest() override { m_app.CloseAllDocuments(FALSE); }

  // The documents the template holds: those the search gave a window.
  std::vector<CPlexarDoc*> Shown() const {
    std::vector<CPlexarDoc*> documents;
    // GetNextDoc moves the position on, so the loop header has no step of its own.
    for (POSITION at = m_maps->GetFirstDocPosition(); at != nullptr;)
      documents.push_back(dynamic_cast<CPlexarDoc*>(m_maps->GetNextDoc(at)));
    return documents;
  }
  static std::string FileName(CPlexarDoc* document) {
    return std::filesystem::path(PathToNative(document->GetPathName().Str())).filename().string();
  }
  static SearchListMapView* ViewOf(CPlexarDoc* document) {
    POSITION at = document->GetFirstViewPosition();
    // A document without a window has no first view, and GetNextView must not be called with a
    // null position.
    return at != nullptr ? dynamic_cast<SearchListMapView*>(document->GetNextView(at)) : nullptr;
  }
  // Gives an empty string for a page without members.
  static CString FirstText(CPlexarDoc* document, int page) {
    CMapObject* root = document->m_Drawing.GetPage(page)->GetRootGroup();
    return root->GetMemberCount() > 0 ? root->GetMember(0)->GetText() : CString();
  }
  void CollectMessages(int count = 4) {
    for (int i = 0; i < count; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_messages.push_back(text.Str());
        return IDOK;
      });
  }
  // Runs the dialog without a map window (In Folder forced) on the scratch
  // folder, with the user's steps.
  void RunInFolder(const std::function<void(HWND, CMapFindReplaceDialog&)>& user) {
    // The dialog ends with this function, so anything checked after RunInFolder concerns documents
    // that have outlived it.
    CMapFindReplaceDialog dialog(nullptr, nullptr);
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
      Type(hwnd, IDC_FIND_PATH, m_folder.path.c_str());
      // The steps return void so that they can use ASSERT. A failed one ends only the steps, and
      // the dialog is still cancelled below.
      user(hwnd, dialog);
      return IDCANCEL;
    });
    dialog.DoModal();
  }
  // Sends CBN_EDITCHANGE after setting the text, as typing in the combo box would, so that the
  // dialog learns of the change.
  static void Type(HWND dialog, int id, const char* text) {
    ::SetDlgItemText(dialog, id, text);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  // BM_SETCHECK sends no click notification, so this relies on the dialog reading the box when a
  // search starts.
  static void Check(HWND dialog, int id, bool on) {
    ::SendMessage(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  CMultiDocTemplate* m_maps = nullptr;
  std::vector<std::string> m_messages;
};

TEST_F(SearchWindowsTest, ADocumentWithAMatchGetsAWindowAndTheOthersAreDiscardedAtClose) {
  SaveMap("a.pxd", {{"P", "nothing"}});
  SaveMap("b.pxd", {{"P", "the hit"}});
  SaveMap("c.pxd", {{"P", "nothing either"}});
  CollectMessages();
  RunInFolder([&](HWND dialog, CMapFindReplaceDialog& shown) {
    Type(dialog, IDC_FIND_TEXT, "hit");
    Click(dialog, IDC_FIND_NEXT);
    ASSERT_EQ(shown.m_Documents.size(), 3u);
    ASSERT_EQ(Shown().size(), 1u);
    CPlexarDoc* b = Shown()[0];
    EXPECT_EQ(FileName(b), "b.pxd");
    // The window got the very document that was read for the search, not a second copy loaded from
    // disk.
    EXPECT_EQ(shown.m_Documents[1]->m_pDoc, b);
    EXPECT_EQ(shown.m_Documents[1]->m_bShown, 1);
    EXPECT_EQ(shown.m_Documents[0]->m_bShown, 0);
    EXPECT_EQ(shown.m_Documents[2]->m_bShown, 0);
    SearchListMapView* view = ViewOf(b);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->marked, nullptr);
    EXPECT_EQ(view->marked->GetText(), CString("the hit"));
    // Round again: the window is reused, no second one is made.
    Click(dialog, IDC_FIND_NEXT);
    // b.pxd holds the only match, so the second search goes past c.pxd and a.pxd and arrives at
    // the same object.
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(ViewOf(b)->marked, view->marked);
  });
  // The streamed element is evaluated only when the check fails, which means that there is a first
  // message.
  EXPECT_TRUE(m_messages.empty()) << m_messages[0];
  // The shown document stays the application's; the two read only for the
  // search went with the dialog.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(FileName(Shown()[0]), "b.pxd");
  // Searching and marking alone must not count as a change.
  EXPECT_FALSE(Shown()[0]->IsModified());
}

TEST_F(SearchWindowsTest, ReplaceAllOverAFolderLeavesEachChangedDocumentModifiedWithOneStep) {
  const std::string a = SaveMap("a.pxd", {{"P", "x and x"}, {"Q", "x"}});
  SaveMap("b.pxd", {{"P", "none"}});
  SaveMap("c.pxd", {{"P", "one x"}});
  // The file's bytes are kept to prove at the end that Replace All changed only the document in
  // memory.
  const std::string before = docfakes::TemporaryFolder::Read(a);
  CollectMessages();
  RunInFolder([&](HWND dialog, CMapFindReplaceDialog&) {
    Type(dialog, IDC_FIND_TEXT, "x");
    Type(dialog, IDC_FIND_REPLACE_TEXT, "zz");
    Click(dialog, IDC_FIND_REPLACE_ALL);
  });
  ASSERT_FALSE(m_messages.empty());
  // Counts occurrences, not objects: two in the first page of a.pxd, one in its second and one in
  // c.pxd.
  EXPECT_EQ(m_messages[0], "4 item(s) have been replaced.");
  const std::vector<CPlexarDoc*> shown = Shown();
  // b.pxd had nothing to replace and therefore gets no window.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(FileName(shown[0]), "a.pxd");
  EXPECT_EQ(FileName(shown[1]), "c.pxd");
  for (CPlexarDoc* document : shown) {
    SCOPED_TRACE(FileName(document));
    EXPECT_TRUE(document->IsModified());
    CUndoList* undo = document->m_Drawing.GetUndoList();
    // In a.pxd this single step covers two pages. The null open step below shows that it was
    // closed, so later edits do not join it.
    EXPECT_EQ(undo->GetSize(), 1);
    EXPECT_EQ(undo->GetOpenStep(), nullptr);
  }
  EXPECT_EQ(FirstText(shown[0], 0), CString("zz and zz"));
  EXPECT_EQ(FirstText(shown[0], 1), CString("zz"));
  EXPECT_EQ(FirstText(shown[1], 0), CString("one zz"));
  EXPECT_EQ(docfakes::TemporaryFolder::Read(a), before) << "nothing is saved";
  // The one step takes back the whole document's replacements.
  shown[0]->Undo();
  EXPECT_EQ(FirstText(shown[0], 0), CString("x and x"));
  EXPECT_EQ(FirstText(shown[0], 1), CString("x"));
}

// The matches are on the second pages, and each document starts on its first, which has no page
// before it. Searching backwards thus finds nothing, even with all pages checked.
TEST_F(SearchWindowsTest, BackwardsOverTwoDocumentsOnlyTheirStartPagesAreSearched) {
  SaveMap("a.pxd", {{"P", "start"}, {"Q", "hit a"}});
  SaveMap("b.pxd", {{"P", "start"}, {"Q", "hit b"}});
  CollectMessages();
  RunInFolder([&](HWND dialog, CMapFindReplaceDialog&) {
    Check(dialog, IDC_FIND_ALL_PAGES, true);
    Check(dialog, IDC_FIND_BACKWARDS, true);
    Type(dialog, IDC_FIND_TEXT, "hit");
    Click(dialog, IDC_FIND_NEXT);
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "No matches found");
    // Forwards the pages after the start are searched as well.
    Check(dialog, IDC_FIND_BACKWARDS, false);
    Click(dialog, IDC_FIND_NEXT);
    // One match ends the search, so one document is opened. Which of the two it is stays open: the
    // checks ask only for a text with "hit" on page index 1.
    ASSERT_EQ(Shown().size(), 1u);
    SearchListMapView* view = ViewOf(Shown()[0]);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->marked, nullptr);
    EXPECT_GE(view->marked->GetText().Find("hit"), 0);
    EXPECT_EQ(view->pageIndex, 1);
  });
  // Still only the message from the backward search, as the forward one found its match without
  // reporting anything.
  EXPECT_EQ(m_messages.size(), 1u);
}

}  // namespace
