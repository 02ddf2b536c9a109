// The map view's Page menu with scripted dialogs and two map windows on one
// document: numbering and names, the central theme of a new page, deleting
// pages with links to them, reordering, renaming and the update handlers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/controls/CLayerBar.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "dialogs/CDeletePageDialog.h"
#include "dialogs/CGoToPageDialog.h"
#include "dialogs/CPagePropDialog.h"
#include "dialogs/CReorderPagesDialog.h"
#include "tests/support/ScriptedDialog.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/AppInfo.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapViewFixture.h"

namespace {

namespace fs = std::filesystem;

// A document whose recording of one action code throws, as running out of
// memory in the middle of a command would.
class ThrowingDoc : public CPlexarDoc {
  // The run-time class is what lets a CMultiDocTemplate create this document, which is how
  // AFailingLinkClearChangesNothing gets one.
  DECLARE_DYNCREATE(ThrowingDoc)

 public:
  int ApplyUndoAction(CUndoAction* action, BOOL notify) override {
    // The throw comes before the base class is called, so the failing action is never applied,
    // while actions recorded earlier in the same command already are. That half-done state is what
    // the rollback has to handle.
    if (action != nullptr && action->GetCode() == throwOn) throw std::bad_alloc();
    return CPlexarDoc::ApplyUndoAction(action, notify);
  }
  // Static because the template creates the document: a test can set the code without holding the
  // instance. The value outlives a test, so TearDown puts it back to -1.
  static int throwOn;
};
int ThrowingDoc::throwOn = -1;
IMPLEMENT_DYNCREATE(ThrowingDoc, CPlexarDoc)

// A module folder of its own, with "ZuduDaze/0.pxl" holding the bytes
// given (none: no file).
struct ProgramFolder {
  // A null library leaves 0.pxl out, while an empty string still creates the file with no bytes in
  // it. The ZuduDaze folder exists either way.
  explicit ProgramFolder(const std::string* library) {
    // The object's own address is part of the name, so two of these alive in one process cannot
    // share a directory.
    path = fs::temp_directory_path() / ("tessivo-pages-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path / "ZuduDaze");
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the module folder is switched. Binary mode keeps them unchanged.
    if (library != nullptr) std::ofstream(path / "ZuduDaze" / "0.pxl", std::ios::binary) << *library;
    AfxSetModuleFolderForTesting(path.c_str());
  }
  ~ProgramFolder() {
    // The module folder is reset before the directory is removed, so it never names a directory
    // that is gone. It is reset to null and not to an earlier folder, so these objects must not be
    // nested.
    AfxSetModuleFolderForTesting(nullptr);
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// A file that cannot be opened gives an empty string and no error, so the caller has to check the
// result before using it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each dialog is answered by a callback set with ScriptDialog, so a command sent with SendMessage
// runs through its dialog and has finished when the call returns. Tests can therefore check the
// drawing, tabs and prompts on the next line.
class PageCommands : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    // A fatal failure inside OpenMapView would only leave that function. The wrapper ends SetUp
    // too, before m_document is dereferenced below.
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_drawing = &m_document->m_Drawing;
  }
  void TearDown() override {
    // Scripts and switches live outside the fixture object. One left behind by a test that stopped
    // at an ASSERT would answer a dialog of the next test, perhaps through references to locals
    // that no longer exist.
    ScriptDialog<CPagePropDialog>(nullptr);
    ScriptDialog<CDeletePageDialog>(nullptr);
    ScriptDialog<CReorderPagesDialog>(nullptr);
    ScriptDialog<CGoToPageDialog>(nullptr);
    CDialogFactory<CPagePropDialog>::SetCreationFails(false);
    ThrowingDoc::throwOn = -1;
    MapViewFixture::TearDown();
  }

  // Add through the command with the proposed name accepted (or name).
  void AddPage(CPlexarView* view, const char* name = nullptr) {
    // With a null name the script leaves m_PageName as the command filled it in, which amounts to
    // pressing OK on the proposed name.
    ScriptDialog<CPagePropDialog>([name](CPagePropDialog& d) -> INT_PTR {
      if (name != nullptr) d.m_PageName = name;
      return IDOK;
    });
    view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_ADD, 0);
    ScriptDialog<CPagePropDialog>(nullptr);
  }
  // The index is the page's zero-based position. A rename of 1 lets unnamed pages take the names
  // of their new positions, and 0 keeps their old numbers. If the page is linked to,
  // m_prompt.answer then decides whether it goes.
  void DeletePage(CPlexarView* view, int index, int rename) {
    ScriptDialog<CDeletePageDialog>([index, rename](CDeletePageDialog& d) -> INT_PTR {
      d.m_SelectedPage = index;
      d.m_UpdateNames = rename;
      return IDOK;
    });
    view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_DELETE, 0);
    ScriptDialog<CDeletePageDialog>(nullptr);
  }
  // Reads the tabs of the view's own frame and not the drawing, so a window that was not refreshed
  // after a change shows up as a difference.
  std::vector<std::string> TabNames(CPlexarView* view) {
    std::vector<std::string> names;
    CLayerBar* bar = FrameOf(view)->GetLayerBar();
    for (int i = 0; i < bar->GetTabCount(); ++i) names.emplace_back(bar->GetTab(i).text.c_str());
    return names;
  }
  int CurrentTab(CPlexarView* view) { return FrameOf(view)->GetLayerBar()->GetCurrentTab(); }
  // A central theme on the page's root, a box of element type 1.
  CShapeObject* AddTheme(int pageIndex) {
    auto* root = static_cast<CGroupObject*>(m_drawing->GetPage(pageIndex)->GetRootGroup());
    auto* theme = PlaceMember(root, new CShapeObject, 300, 300, 400, 200);
    // Without this type the box is an ordinary shape, and a new page would find no theme to copy.
    theme->SetElementType(1);
    return theme;
  }
  CMapObject* RootOf(int pageIndex) { return m_drawing->GetPage(pageIndex)->GetRootGroup(); }

  // Points into m_document and owns nothing. A test that swaps m_document must set this again, or
  // the helpers go on reading the old document.
  CDrawing* m_drawing = nullptr;
  // Messages raised by the commands are collected in texts and get answer as their reply, so no
  // test waits on a real message box.
  prompt_support::ScriptedPrompt m_prompt;
};

TEST_F(PageCommands, NewPagesAreNumberedPastEveryPageLeftAndAcceptedNamesStayDefaults) {
  AddPage(m_view);
  AddPage(m_view);
  ASSERT_EQ(m_drawing->GetPageCount(), 3);
  EXPECT_EQ(TabNames(m_view), (std::vector<std::string>{"Page-1", "Page-2", "Page-3"}));
  // Adding also switches the view to the new page: after two adds it shows index 2.
  EXPECT_EQ(m_view->GetPageIndex(), 2);
  EXPECT_EQ(CurrentTab(m_view), 2);

  // Numbers stay when names are not updated: the next page is the fourth.
  DeletePage(m_view, 1, 0);
  ASSERT_EQ(m_drawing->GetPageCount(), 2);
  EXPECT_EQ(TabNames(m_view), (std::vector<std::string>{"Page-1", "Page-3"}));
  CString proposed;
  ScriptDialog<CPagePropDialog>([&proposed](CPagePropDialog& d) -> INT_PTR {
    proposed = d.m_PageName;
    return IDOK;
  });
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_ADD, 0);
  // Two pages are left, so numbering by count would propose a second Page-3. The number follows
  // the highest one still in use, 3, which gives 4.
  EXPECT_EQ(std::string(proposed), "Page-4");
  // An accepted default leaves the stored name empty and the shown name is worked out from the
  // page's number. That is how the later delete can turn Page-3 and Page-4 into Page-1 and Page-2
  // while the typed Ideas stays.
  EXPECT_TRUE(m_drawing->GetPage(2)->GetName().IsEmpty()) << "the proposed name is not stored";
  AddPage(m_view, "Ideas");
  EXPECT_EQ(std::string(m_drawing->GetPage(3)->GetName()), "Ideas");

  // Renaming on: unnamed pages take the names of their new positions.
  DeletePage(m_view, 0, 1);
  EXPECT_EQ(TabNames(m_view), (std::vector<std::string>{"Page-1", "Page-2", "Ideas"}));

  // Each Add is one undo step.
  m_document->Undo();
  // The first Undo takes back the last delete, from 3 pages to 4, and the second takes back the
  // Add of Ideas, from 4 to 3.
  EXPECT_EQ(m_drawing->GetPageCount(), 4);
  m_document->Undo();
  EXPECT_EQ(m_drawing->GetPageCount(), 3);
}

TEST_F(PageCommands, CancelOrAFailedDialogAddsNothing) {
  ScriptDialog<CPagePropDialog>([](CPagePropDialog&) -> INT_PTR { return IDCANCEL; });
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_ADD, 0);
  EXPECT_EQ(m_drawing->GetPageCount(), 1);
  EXPECT_TRUE(m_prompt.texts.empty());

  // The cancelling script is still set, so an unchanged page count would not tell the two cases
  // apart. The message does: cancelling is silent and a failed creation reports.
  CDialogFactory<CPagePropDialog>::SetCreationFails(true);
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_ADD, 0);
  EXPECT_EQ(m_drawing->GetPageCount(), 1);
  EXPECT_EQ(m_prompt.texts,
            (std::vector<std::string>{"There is not enough memory to complete current operation."}));
}

TEST_F(PageCommands, ANewPageCopiesTheViewsOrTheDocumentsCentralTheme) {
  CShapeObject* theme = AddTheme(0);
  AddPage(m_view);
  ASSERT_EQ(RootOf(1)->GetMemberCount(), 1);
  CMapObject* copy = RootOf(1)->GetMember(0);
  // The new page must get an object of its own, with its own id and owned by the new root, while
  // the original stays on page 0.
  EXPECT_NE(copy, theme);
  EXPECT_EQ(copy->GetElementType(), 1);
  EXPECT_EQ(copy->GetOwningGroup(), RootOf(1));
  EXPECT_NE(copy->GetObjectId(), 0);
  // The source was placed at 300, 300, but the copy is expected in the middle of the page: its
  // position is not copied along.
  EXPECT_DOUBLE_EQ(copy->m_Cells.OriginX.GetValue(), m_drawing->GetPageWidth() / 2);
  EXPECT_DOUBLE_EQ(copy->m_Cells.OriginY.GetValue(), m_drawing->GetPageHeight() / 2);
  EXPECT_EQ(m_view->GetPrimarySelection(), copy);

  // The theme is gone from the view's page; the document still has one.
  m_view->ClearSelection(-1);
  // The selection still held the copy, so it was cleared before the object goes. The test takes
  // the copy out of its group and then deletes it itself.
  static_cast<CGroupObject*>(RootOf(1))->RemoveMember(0);
  delete copy;
  // The view shows page 1, which no longer has a theme, so the search has to go on to page 0.
  AddPage(m_view);
  ASSERT_EQ(RootOf(2)->GetMemberCount(), 1);
  EXPECT_NE(RootOf(2)->GetMember(0), theme);
  EXPECT_EQ(RootOf(2)->GetMember(0)->GetElementType(), 1);
}

TEST_F(PageCommands, WithoutAThemeANewPageTakesTheLibrarysFirstItemOrComesWithoutOne) {
  const std::string branches = ReadFile(fs::path(treepaths::BranchesFolder()) / "Branches.pxl");
  ASSERT_FALSE(branches.empty());
  {
    // This folder ends with the block, before the loop sets up its own. Were it still alive, the
    // first one destroyed in the loop would reset the module folder for both.
    ProgramFolder folder(&branches);
    AddPage(m_view);
    ASSERT_EQ(RootOf(1)->GetMemberCount(), 1);
    EXPECT_TRUE(m_prompt.texts.empty());
  }
  const std::string empty;
  const std::string corrupt = "not a library at all";
  struct Case {
    const char* name;
    const std::string* bytes;
  } cases[] = {{"missing", nullptr}, {"empty", &empty}, {"corrupt", &corrupt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No theme in the document for the next page either.
    static_cast<CGroupObject*>(RootOf(1))->SetPageContext(m_view->GetPageContext());
    m_prompt.texts.clear();
    ProgramFolder folder(c.bytes);
    const int before = m_drawing->GetPageCount();
    // AddPage leaves the view on the page it added, so each round goes back to page 0 and starts
    // from the same place.
    m_view->GoToPage(0);
    AddPage(m_view);
    ASSERT_EQ(m_drawing->GetPageCount(), before + 1);
    // A library that cannot be used does not stop the command: the page is still added, with no
    // members and exactly one message.
    EXPECT_EQ(RootOf(before)->GetMemberCount(), 0);
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    // The case is recognised by the address of its bytes and not by their content.
    if (c.bytes == &corrupt) {
      // The reader names the file by the path it was given.
      const std::string& text = m_prompt.texts[0];
      EXPECT_EQ(text.rfind("Can't load library ", 0), 0u) << text;
      EXPECT_GT(text.size(), 25u) << text;
      // The tail is 15 characters long: a backslash, 8 for ZuduDaze, another backslash and 5 for
      // 0.pxl. The path before it depends on the temporary directory, so only the tail is
      // compared.
      EXPECT_EQ(text.substr(text.size() - 15), "\\ZuduDaze\\0.pxl") << text;
    } else {
      EXPECT_EQ(m_prompt.texts[0], "Can't load library 0.pxl");
    }
  }
}

TEST_F(PageCommands, DeletingALinkedPageAsksClearsTheLinksAndUndoBringsBothBack) {
  CPlexarView* other = SecondView();
  ASSERT_NE(other, nullptr);
  AddPage(m_view);
  AddPage(m_view);
  // Adding a page without a theme may report the library, so the list is emptied and the count
  // below sees only the question about links.
  m_prompt.texts.clear();
  // Links store the page's id and not its index, so they stay right when other pages move.
  const int target = m_drawing->GetPage(1)->GetPageId();
  auto* root = static_cast<CGroupObject*>(RootOf(0));
  auto* linked = PlaceMember(root, new CShapeObject, 300, 300, 100, 100);
  linked->m_pHyperlink = new CHyperlink;
  linked->m_pHyperlink->m_Kind = 4;
  linked->m_pHyperlink->m_PageId = target;
  linked->m_pHyperlink->SetTarget("Page-2");
  linked->m_DblClickAction = 5;
  auto* jumper = PlaceMember(root, new CShapeObject, 600, 300, 100, 100);
  // A second route to the same page: this shape has no hyperlink and keeps the id as its action
  // target. Deleting the page must clear both kinds.
  jumper->m_DblClickAction = 9;
  jumper->SetActionTarget(target);
  other->GoToPage(2);
  m_view->GoToPage(0);

  m_prompt.answer = IDNO;
  DeletePage(m_view, 1, 1);
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  // Finding the text at position 0 makes this a test of how the message starts; the rest of it is
  // left open.
  EXPECT_EQ(m_prompt.texts[0].rfind("Links to the deleted page were detected.", 0), 0u);
  EXPECT_EQ(m_drawing->GetPageCount(), 3);
  EXPECT_EQ(linked->m_pHyperlink->m_Kind, 4);

  m_prompt.answer = IDYES;
  // Both pointers are kept to compare pages by identity. The last page must move from index 2 to
  // 1, and Undo must bring back the deleted page as the same object, so deleting may not destroy
  // it.
  CMapPage* deleted = m_drawing->GetPage(1);
  CMapPage* last = m_drawing->GetPage(2);
  DeletePage(m_view, 1, 1);
  ASSERT_EQ(m_drawing->GetPageCount(), 2);
  EXPECT_EQ(linked->m_pHyperlink->m_Kind, -1);
  EXPECT_EQ(std::string(linked->m_pHyperlink->m_Target), "Page-2") << "the text stays";
  EXPECT_NE(linked->m_DblClickAction, 5);
  EXPECT_NE(jumper->m_DblClickAction, 9);
  // The other view went on showing its page, now one place lower.
  EXPECT_EQ(other->GetPageIndex(), 1);
  EXPECT_EQ(other->GetPageContext()->GetCurrentPage(), last);
  // The remaining page was added with its default name and renaming is on, so what was Page-3 now
  // reads Page-2.
  EXPECT_EQ(TabNames(other), (std::vector<std::string>{"Page-1", "Page-2"}));
  EXPECT_EQ(CurrentTab(other), 1);

  m_document->Undo();
  ASSERT_EQ(m_drawing->GetPageCount(), 3);
  EXPECT_EQ(m_drawing->GetPage(1), deleted);
  EXPECT_EQ(linked->m_pHyperlink->m_Kind, 4);
  EXPECT_EQ(linked->m_pHyperlink->m_PageId, target);
  EXPECT_EQ(linked->m_DblClickAction, 5);
  EXPECT_EQ(jumper->m_DblClickAction, 9);
  EXPECT_EQ(jumper->GetActionTarget(), target);
}

TEST_F(PageCommands, DeletingThePageAnotherViewShowsMovesThatViewBack) {
  CPlexarView* other = SecondView();
  ASSERT_NE(other, nullptr);
  AddPage(m_view);
  AddPage(m_view);
  other->GoToPage(2);
  m_view->GoToPage(0);
  CMapPage* before = m_drawing->GetPage(1);
  DeletePage(m_view, 2, 0);
  // The page at index 2 was the last, so nothing moves up into its place and the view goes one
  // back.
  EXPECT_EQ(other->GetPageIndex(), 1);
  EXPECT_EQ(other->GetPageContext()->GetCurrentPage(), before);
  EXPECT_EQ(m_view->GetPageIndex(), 0);
  // The first page goes: a view on it shows the new first page.
  other->GoToPage(0);
  // There is no page before index 0, so here the view stays at 0 and shows the page that moves up.
  // Both views are on the deleted page this time.
  CMapPage* second = m_drawing->GetPage(1);
  DeletePage(m_view, 0, 1);
  EXPECT_EQ(other->GetPageIndex(), 0);
  EXPECT_EQ(other->GetPageContext()->GetCurrentPage(), second);
  EXPECT_EQ(m_view->GetPageContext()->GetCurrentPage(), second);
}

TEST_F(PageCommands, ReorderKeepsEveryViewOnItsPage) {
  CPlexarView* other = SecondView();
  ASSERT_NE(other, nullptr);
  AddPage(m_view, "B");
  AddPage(m_view, "C");
  m_drawing->GetPage(0)->SetName("A");
  other->GoToPage(2);
  m_view->GoToPage(0);
  for (int rename : {1, 0}) {
    SCOPED_TRACE(rename);
    // Taken again in each round, since the second starts from the order the first left: A, B, C
    // becomes C, A, B and then B, C, A.
    std::vector<CMapPage*> pages{m_drawing->GetPage(0), m_drawing->GetPage(1), m_drawing->GetPage(2)};
    CMapPage* mine = m_view->GetPageContext()->GetCurrentPage();
    CMapPage* theirs = other->GetPageContext()->GetCurrentPage();
    ScriptDialog<CReorderPagesDialog>([rename](CReorderPagesDialog& d) -> INT_PTR {
      d.m_pPageOrder->RemoveAll();
      // Entry i is the old index of the page that goes to position i, so 2, 0, 1 puts the last
      // page first and moves the other two down by one.
      for (int old : {2, 0, 1}) d.m_pPageOrder->Add(old);
      d.m_UpdateNames = rename;
      return IDOK;
    });
    m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_REORDER, 0);
    EXPECT_EQ(m_drawing->GetPage(0), pages[2]);
    EXPECT_EQ(m_drawing->GetPage(1), pages[0]);
    EXPECT_EQ(m_drawing->GetPage(2), pages[1]);
    for (CPlexarView* view : {m_view, other}) {
      CMapPage* shown = view == m_view ? mine : theirs;
      // The index may change but the page may not. In the first round this view goes from 0 to 1
      // with A, and the other from 2 to 0 with C.
      EXPECT_EQ(m_drawing->GetPage(view->GetPageIndex()), shown);
      EXPECT_EQ(CurrentTab(view), view->GetPageIndex());
      std::vector<std::string> names;
      for (int i = 0; i < 3; ++i) names.emplace_back(m_drawing->GetPageName(i).c_str());
      EXPECT_EQ(TabNames(view), names);
    }
    EXPECT_TRUE(m_document->IsModified());
  }
  // A dialog answer that is no arrangement of the pages changes nothing.
  const INT_PTR steps = m_document->m_Drawing.GetUndoList()->GetSize();
  std::vector<CMapPage*> pages{m_drawing->GetPage(0), m_drawing->GetPage(1), m_drawing->GetPage(2)};
  ScriptDialog<CReorderPagesDialog>([](CReorderPagesDialog& d) -> INT_PTR {
    d.m_pPageOrder->RemoveAll();
    // The list has the right length and holds only valid indexes, yet it names page 1 twice and
    // page 2 not at all. A check of length or range alone would let it through and lose a page.
    for (int old : {1, 1, 0}) d.m_pPageOrder->Add(old);
    return IDOK;
  });
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_REORDER, 0);
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetSize(), steps);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_drawing->GetPage(i), pages[static_cast<size_t>(i)]);
}

TEST_F(PageCommands, AFailingLinkClearChangesNothing) {
  // The failure needs a document of class ThrowingDoc, so a second template is registered and its
  // document opened. The fixture's pointers are then moved to it, which makes the helpers below
  // act on the new document.
  m_template = new CMultiDocTemplate(111, RUNTIME_CLASS(ThrowingDoc), RUNTIME_CLASS(CChildFrame),
                                     RUNTIME_CLASS(CPlexarView));
  m_app.AddDocTemplate(m_template);
  m_document = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile(nullptr));
  ASSERT_NE(m_document, nullptr);
  m_view = ViewOf(m_document);
  m_drawing = &m_document->m_Drawing;
  AddPage(m_view);
  const int target = m_drawing->GetPage(1)->GetPageId();
  auto* root = static_cast<CGroupObject*>(RootOf(0));
  auto* jumper = PlaceMember(root, new CShapeObject, 600, 300, 100, 100);
  jumper->m_DblClickAction = 9;
  jumper->SetActionTarget(target);
  auto* linked = PlaceMember(root, new CShapeObject, 300, 300, 100, 100);
  linked->m_pHyperlink = new CHyperlink;
  linked->m_pHyperlink->m_Kind = 4;
  linked->m_pHyperlink->m_PageId = target;
  // Counted after the set-up, so any step left by the failed command shows up as a difference.
  const INT_PTR steps = m_drawing->GetUndoList()->GetSize();
  CMapPage* page = m_drawing->GetPage(1);

  // The jump is reset first, then replacing the link fails.
  ThrowingDoc::throwOn = 122;
  DeletePage(m_view, 1, 1);

  EXPECT_EQ(m_drawing->GetPageCount(), 2);
  EXPECT_EQ(m_drawing->GetPage(1), page);
  // This jump had already been reset when the exception came, so finding the old value shows that
  // the first change was rolled back and not just that the second was skipped.
  EXPECT_EQ(jumper->m_DblClickAction, 9);
  EXPECT_EQ(jumper->GetActionTarget(), target);
  EXPECT_EQ(linked->m_pHyperlink->m_Kind, 4);
  EXPECT_EQ(m_drawing->GetUndoList()->GetSize(), steps);
  // Only the last message counts here, because earlier ones from adding the page may still be in
  // the list.
  EXPECT_EQ(m_prompt.texts.back(), "There is not enough memory to complete current operation.");
}

TEST_F(PageCommands, PropertiesRenamesEveryTabWithoutUndoAndMarksTheDocumentModified) {
  CPlexarView* other = SecondView();
  ASSERT_NE(other, nullptr);
  AddPage(m_view);
  // Adding the page has already modified the document. Clearing the flag makes the check at the
  // end speak for the Properties command alone.
  m_document->SetModifiedFlag(FALSE);
  const INT_PTR steps = m_drawing->GetUndoList()->GetSize();
  CString shown;
  ScriptDialog<CPagePropDialog>([&shown](CPagePropDialog& d) -> INT_PTR {
    shown = d.m_PageName;
    d.m_PageName = "Plans";
    return IDOK;
  });
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_PROPERTIES, 0);
  // The stored name is empty at this point, yet the dialog is given the name the tab shows.
  EXPECT_EQ(std::string(shown), "Page-2");
  EXPECT_EQ(std::string(m_drawing->GetPage(1)->GetName()), "Plans");
  for (CPlexarView* view : {m_view, other})
    EXPECT_EQ(TabNames(view), (std::vector<std::string>{"Page-1", "Plans"}));
  EXPECT_TRUE(m_document->IsModified());
  EXPECT_EQ(m_drawing->GetUndoList()->GetSize(), steps);
}

TEST_F(PageCommands, GoToSwitchesToTheChosenPageAndItsTab) {
  AddPage(m_view);
  AddPage(m_view);
  ScriptDialog<CGoToPageDialog>([](CGoToPageDialog& d) -> INT_PTR {
    // These checks run while the command has its dialog open. Page numbers are zero-based here, so
    // the last of 3 pages is 2, where the second add left the view.
    EXPECT_EQ(d.m_PageCount, 3);
    EXPECT_EQ(d.m_CurrentPage, 2);
    d.m_SelectedPage = 0;
    return IDOK;
  });
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_GO_TO, 0);
  EXPECT_EQ(m_view->GetPageIndex(), 0);
  EXPECT_EQ(CurrentTab(m_view), 0);
}

TEST_F(PageCommands, UpdateHandlersFollowThePageCountAndInPlaceEditing) {
  const UINT ids[] = {CPlexarView::ID_PAGE_ADD, CPlexarView::ID_PAGE_DELETE, CPlexarView::ID_PAGE_DELETE_CURRENT,
                      CPlexarView::ID_PAGE_REORDER, CPlexarView::ID_PAGE_PROPERTIES, CPlexarView::ID_PAGE_GO_TO};
  auto states = [this, &ids]() {
    std::vector<BOOL> enabled;
    for (UINT id : ids) {
      EnableRecorder update;
      update.m_nID = id;
      // The FALSE keeps DoUpdate from disabling an id that has no handler, so a disabled result
      // comes from the view's own rule. A fresh recorder for each id keeps one state from carrying
      // over to the next.
      update.DoUpdate(m_view, FALSE);
      enabled.push_back(update.enabled);
    }
    return enabled;
  };
  // In the order of ids: with a single page, both deletes and the reorder are off, while adding,
  // properties and going to a page stay on.
  EXPECT_EQ(states(), (std::vector<BOOL>{TRUE, FALSE, FALSE, FALSE, TRUE, TRUE}));
  AddPage(m_view);
  EXPECT_EQ(states(), (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE, TRUE, TRUE}));
  CShapeObject editing;
  // The handlers only need to see a shape being edited, so a local one will do and no editor is
  // opened. Properties is the one command that stays enabled.
  m_view->m_pEditedShape = &editing;
  EXPECT_EQ(states(), (std::vector<BOOL>{FALSE, FALSE, FALSE, FALSE, TRUE, FALSE}));
  // The shape is a local that dies with the test while the view lives on into TearDown, so the
  // pointer must not be left in the view.
  m_view->m_pEditedShape = nullptr;
}

}  // namespace
