// The map view's page commands in a real window: deleting the shown page
// with two views and links to it, switching pages by command, key and page
// combo, Tab stepping, the key scrolls with an open edit, centring along
// one axis, and the central theme the outline view opens on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/CComboEx.h"
#include "app/controls/MapFrameView.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "dialogs/CDeletePageDialog.h"
#include "dialogs/CGoToPageDialog.h"
#include "dialogs/CPagePropDialog.h"
#include "dialogs/CReorderPagesDialog.h"
#include "tests/support/ScriptedDialog.h"
#include "mapstructure/CMapOperations.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/controls/ControlTypes.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/MapBuildSupport.h"
#include "tests/view/SelectionServicesSupport.h"
#include "view/commands/OutlineViewOpener.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// The application double that hands out a page combo box.
class ComboApplication : public ViewApplication {
 public:
  CComboEx* GetPageCombo() override { return m_pageCombo; }
  // Set while a test runs and null otherwise. The combo belongs to the fixture.
  CComboEx* m_pageCombo = nullptr;
};

class PageNavigation : public services_support::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    m_drawing = &m_document->m_Drawing;
    // Created after the base set-up because m_main is its parent. 34740 is the control id that
    // ComboNotifies puts into the messages it sends to the view.
    ASSERT_TRUE(m_combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), m_main, 34740));
    m_application.m_pageCombo = &m_combo;
  }
  void TearDown() override {
    // Cleared first, so that whatever the base TearDown does to the views finds no combo instead
    // of one about to be destroyed.
    m_application.m_pageCombo = nullptr;
    ScriptDialog<CPagePropDialog>(nullptr);
    ServicesFixture::TearDown();
    m_combo.DestroyWindow();
  }

  // The high word is 0 for a plain command. ID_SET_ACTIVE_PAGE uses it to carry a page index.
  void Command(CWnd* view, UINT id, UINT high = 0) { view->SendMessage(WM_COMMAND, MAKEWPARAM(id, high), 0); }
  // Asks the view's update handler the way a menu would before it opens. This does not run the
  // command, so a test has to check a disabled command separately.
  BOOL Enabled(UINT id) {
    EnableRecorder update;
    update.m_nID = id;
    update.DoUpdate(m_view, FALSE);
    return update.enabled;
  }
  void AddPages(int count) {
    // One script answers every round of the loop and accepts each proposed name, so the pages keep
    // their default names. The view ends up on the last page added.
    ScriptDialog<CPagePropDialog>([](CPagePropDialog&) -> INT_PTR { return IDOK; });
    for (int i = 0; i < count; ++i) Command(m_view, CPlexarView::ID_PAGE_ADD);
    ScriptDialog<CPagePropDialog>(nullptr);
    // Without the theme library a new page says so; that is not ours.
    m_prompt.texts.clear();
  }
  CGroupObject* RootOf(int index) { return static_cast<CGroupObject*>(m_drawing->GetPage(index)->GetRootGroup()); }
  std::vector<std::string> ComboItems() {
    std::vector<std::string> items;
    for (int i = 0; i < m_combo.GetCount(); ++i) {
      CString text;
      m_combo.GetLBText(i, text);
      items.emplace_back(text.c_str());
      // Checked while reading, so each test that compares the texts also covers the data stored
      // with the items.
      EXPECT_EQ(m_combo.GetItemData(i), 1u) << i;
    }
    return items;
  }
  // An index past the end gives null instead of failing, so a comparison with an expected object
  // reports an empty selection plainly.
  CMapObject* Selected(int index = 0) {
    return index < m_view->GetSelection()->GetSize() ? m_view->GetSelection()->GetAt(index)->m_pObject : nullptr;
  }
  // The member picked inside the first selected object. Null means either that no member is picked
  // or that nothing is selected, so tests check Selected as well where it matters.
  CMapObject* Focus() {
    return m_view->GetSelection()->GetSize() > 0 ? m_view->GetSelection()->GetAt(0)->m_pFocus : nullptr;
  }
  // A shape that links to a page id, as a hyperlink and as its double click.
  CShapeObject* LinkTo(CGroupObject* root, int pageId) {
    CShapeObject* shape = AddBox(root, 400, 400);
    shape->m_pHyperlink = new CHyperlink;
    shape->m_pHyperlink->m_Kind = 4;
    shape->m_pHyperlink->m_PageId = pageId;
    shape->m_pHyperlink->SetTarget("linked page");
    shape->m_DblClickAction = 5;
    return shape;
  }
  // What the frame passes on from its page combo box.
  void ComboNotifies(UINT code) {
    // A control's WM_COMMAND has its id in the low word, the notification code in the high word
    // and its window in the LPARAM. A menu command has no window there, which is what tells the
    // two apart.
    m_view->SendMessage(WM_COMMAND, MAKEWPARAM(34740, code), reinterpret_cast<LPARAM>(m_combo.GetSafeHwnd()));
  }
  void Press(UINT key, UINT modifier = 0) {
    const HWND view = m_view->GetSafeHwnd();
    // The view takes the focus before the key is sent. This matters with an open text edit, whose
    // editor is a window of its own.
    m_view->SetFocus();
    // The modifier stays down around the key press, so code that looks at the keyboard state sees
    // the combination. A modifier of 0 means none.
    if (modifier != 0) m_driver.KeyDown(view, modifier);
    m_driver.PressKey(view, key);
    if (modifier != 0) m_driver.KeyUp(view, modifier);
  }

  CDrawing* m_drawing = nullptr;
  ComboApplication m_application;
  CComboEx m_combo;
  prompt_support::ScriptedPrompt m_prompt;
};

TEST_F(PageNavigation, DeletingTheShownFirstPageKeepsAnotherViewOnItsPageAndUndoBringsItBack) {
  CPlexarView* other = SecondView();
  ASSERT_NE(other, nullptr);
  AddPages(3);
  other->GoToPage(3);
  m_view->GoToPage(0);
  CMapPage* first = m_drawing->GetPage(0);
  CMapPage* shownByOther = m_drawing->GetPage(3);

  // This command takes the page the view is showing and needs no dialog, so no script is set for
  // it.
  Command(m_view, CPlexarView::ID_PAGE_DELETE_CURRENT);
  ASSERT_EQ(m_drawing->GetPageCount(), 3);
  // Four pages become three and the deleted one was at index 0, so index 3 turns into 2. The next
  // check makes sure it is still the same page object.
  EXPECT_EQ(other->GetPageIndex(), 2);
  EXPECT_EQ(other->GetPageContext()->GetCurrentPage(), shownByOther);
  EXPECT_EQ(m_view->GetPageIndex(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_drawing->GetPage(i)->GetPageValue(), i) << "renumbered";
  // The combo follows the deletion without being opened. The pages have no names of their own, so
  // they read Page-1 to Page-3 again.
  EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Page-1", "Page-2", "Page-3"}));
  EXPECT_EQ(m_combo.GetCurSel(), 0);
  EXPECT_TRUE(m_prompt.texts.empty()) << "nothing linked to the page";

  m_document->Undo();
  ASSERT_EQ(m_drawing->GetPageCount(), 4);
  EXPECT_EQ(m_drawing->GetPage(0), first);
}

TEST_F(PageNavigation, LinksAreMatchedByPageIdAfterAnEarlierDeletion) {
  AddPages(2);
  m_view->GoToPage(0);
  Command(m_view, CPlexarView::ID_PAGE_DELETE_CURRENT);
  // Ids and indexes now differ: the pages at 0 and 1 have ids 1 and 2.
  const int keptId = m_drawing->GetPage(0)->GetPageId();
  const int goneId = m_drawing->GetPage(1)->GetPageId();
  // Guards the set-up: if the kept page's id were equal to its index 0, matching by id and
  // matching by index could not be told apart.
  ASSERT_NE(keptId, 0);
  // This link holds id 1, and 1 is also the index of the page deleted below. Matching links by
  // index would clear this one and miss the link with id 2.
  CShapeObject* toKept = LinkTo(RootOf(0), keptId);
  CShapeObject* toGone = LinkTo(RootOf(0), goneId);
  // Covers the link that is kept as an action target, without a hyperlink on the shape.
  CShapeObject* jumper = AddBox(RootOf(0), 600, 600);
  jumper->m_DblClickAction = 9;
  jumper->SetActionTarget(goneId);

  // The command deletes the shown page, so the view has to go to index 1 first.
  m_view->GoToPage(1);
  m_prompt.answer = IDNO;
  Command(m_view, CPlexarView::ID_PAGE_DELETE_CURRENT);
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0].rfind("Links to the deleted page were detected.", 0), 0u);
  EXPECT_EQ(m_drawing->GetPageCount(), 2) << "No keeps the page";
  EXPECT_EQ(toGone->m_pHyperlink->m_Kind, 4);

  m_prompt.answer = IDYES;
  Command(m_view, CPlexarView::ID_PAGE_DELETE_CURRENT);
  ASSERT_EQ(m_drawing->GetPageCount(), 1);
  EXPECT_EQ(toGone->m_pHyperlink->m_Kind, -1);
  EXPECT_EQ(std::string(toGone->m_pHyperlink->m_Target), "linked page");
  EXPECT_NE(jumper->m_DblClickAction, 9);
  EXPECT_EQ(toKept->m_pHyperlink->m_Kind, 4) << "the link to the page at the deleted index stays";
  EXPECT_EQ(toKept->m_pHyperlink->m_PageId, keptId);
  EXPECT_EQ(toKept->m_DblClickAction, 5);

  m_document->Undo();
  // One Undo has to restore the hyperlink and the jump together with the page, since all of it was
  // one command.
  EXPECT_EQ(toGone->m_pHyperlink->m_Kind, 4);
  EXPECT_EQ(toGone->m_pHyperlink->m_PageId, goneId);
  EXPECT_EQ(jumper->m_DblClickAction, 9);
}

TEST_F(PageNavigation, PageCommandsKeysAndTheirEnableRules) {
  // One page: every way stays, and the menu commands are disabled.
  for (UINT id : {34736u, 34737u, 34738u, 34739u}) {
    EXPECT_FALSE(Enabled(id)) << id;
    // The command is sent although it is disabled, because a key or another sender does not have
    // to go through the menu. The handler itself must keep the index in range.
    Command(m_view, id);
    EXPECT_EQ(m_view->GetPageIndex(), 0) << id;
  }
  AddPages(2);
  m_view->GoToPage(0);
  // Each step starts on the page the one before it reached, so the order is part of the data. From
  // page 0, 34739 goes to the last page, 34738 stays there, 34737 goes back to 1, 34736 goes to
  // the first page and 34737 stays.
  struct Step {
    UINT id;
    int expected;
  };
  // Next and previous stop at the ends; 1205 and 1206 are Ctrl+PageDown and
  // Ctrl+PageUp.
  const Step steps[] = {{34739, 2}, {34738, 2}, {34737, 1}, {34736, 0}, {34737, 0}, {34738, 1}, {1205, 2}, {1206, 1}};
  for (const Step& step : steps) {
    Command(m_view, step.id);
    EXPECT_EQ(m_view->GetPageIndex(), step.expected) << step.id;
    // The combo must follow every switch, including those that leave the page as it was.
    EXPECT_EQ(m_combo.GetCurSel(), step.expected) << step.id;
  }
  // The view is on the middle one of three pages, so there is somewhere to go in both directions.
  EXPECT_TRUE(Enabled(34736) && Enabled(34737) && Enabled(34738) && Enabled(34739));
  // The command ids were sent directly above. This goes through real key events and so also covers
  // the way from the keys to the commands.
  Press(VK_NEXT, VK_CONTROL);
  EXPECT_EQ(m_view->GetPageIndex(), 2);
  EXPECT_FALSE(Enabled(34738) || Enabled(34739));
  Press(VK_PRIOR, VK_CONTROL);
  EXPECT_EQ(m_view->GetPageIndex(), 1);

  // Set Active Page carries the index in the high word.
  Command(m_view, ID_SET_ACTIVE_PAGE, 2);
  EXPECT_EQ(m_view->GetPageIndex(), 2);
  EXPECT_EQ(m_combo.GetCurSel(), 2);
}

TEST_F(PageNavigation, ThePageComboIsRefilledOnOpeningAndIgnoresAClosingWithoutChoice) {
  AddPages(2);
  m_view->GoToPage(1);
  // Emptied without the view knowing, so the items found afterwards can only come from the handler
  // of the drop-down.
  m_combo.ResetContent();
  ComboNotifies(CBN_DROPDOWN);
  EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Page-1", "Page-2", "Page-3"}));
  EXPECT_EQ(m_combo.GetCurSel(), 1);

  // With no item selected the combo reports -1, which must be taken as no choice and not as a page
  // index.
  m_combo.SetCurSel(-1);
  ComboNotifies(CBN_CLOSEUP);
  EXPECT_EQ(m_view->GetPageIndex(), 1);
  // Selecting an item from code sends no notification, so the page changes only when the closing
  // is reported.
  m_combo.SetCurSel(2);
  ComboNotifies(CBN_CLOSEUP);
  EXPECT_EQ(m_view->GetPageIndex(), 2);
}

TEST_F(PageNavigation, TabStepsThroughSelectableObjectsWrappingAndSkippingLockedLayers) {
  CShapeObject* a = AddBox(m_root, 300, 300);
  CShapeObject* b = AddBox(m_root, 600, 300);
  CShapeObject* c = AddBox(m_root, 900, 300);
  // The box in the middle goes on the locked layer, so stepping from a to c shows that it is
  // passed over.
  b->SetLayer(1, false, true);
  m_drawing->SetLayerLocked(1, 1);
  struct Step {
    UINT modifier;
    CMapObject* expected;
  };
  // With nothing selected Tab takes a, then skips b and reaches c, then wraps to a. Shift+Tab
  // wraps back from a to c and then skips b again on its way to a.
  const Step steps[] = {{0, a}, {0, c}, {0, a}, {VK_SHIFT, c}, {VK_SHIFT, a}};
  for (const Step& step : steps) {
    Press(VK_TAB, step.modifier);
    EXPECT_EQ(Selected(), step.expected);
    // Tab replaces the selection: the object selected before must not stay in it.
    EXPECT_EQ(m_view->GetSelection()->GetSize(), 1);
  }

  // Nothing can be selected: nothing changes.
  m_view->ClearSelection(-1);
  // Now all three boxes are on the locked layer, so a search that wraps around has no candidate
  // and must still come to an end.
  a->SetLayer(1, false, true);
  c->SetLayer(1, false, true);
  Press(VK_TAB);
  EXPECT_EQ(m_view->GetSelection()->GetSize(), 0);
}

TEST_F(PageNavigation, TabWithAPickedMemberStepsInsideItsGroup) {
  auto* group = Add(m_root, new CGroupObject, 800, 800, 600, 200);
  CShapeObject* members[3];
  // The members are centred at 600, 800 and 1000, inside the group, which is 600 wide around 800.
  for (int i = 0; i < 3; ++i) members[i] = AddBox(group, 600 + 200 * i, 800, 100, 100);
  // A box outside the group gives Tab a wrong place to go, so staying inside means something.
  AddBox(m_root, 300, 300);
  m_view->AddToSelection(group, 1, 1);
  // The group has to be selected before one of its members can have the focus. The last member is
  // picked so that the next Tab must wrap.
  ASSERT_TRUE(m_view->SetSelectionFocus(group, members[2]));
  Press(VK_TAB);
  // The group stays the selected object and only the focus inside it moves.
  EXPECT_EQ(Selected(), group);
  EXPECT_EQ(Focus(), members[0]) << "wraps inside the group";
  Press(VK_TAB, VK_SHIFT);
  EXPECT_EQ(Focus(), members[2]);
}

TEST_F(PageNavigation, CtrlHomeAtTheCornerKeepsTheEditorShownAndCtrlEndScrollsDown) {
  CShapeObject* shape = AddBox(m_root, 300, 300);
  // The view starts in the top left corner, so the first Ctrl+Home has nowhere to scroll to.
  m_view->ScrollTo(0, 0, nullptr);
  const CScrollBar* vertical = m_view->GetFrameScrollBar(SB_VERT);
  ASSERT_NE(vertical, nullptr);
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  ASSERT_TRUE(m_view->m_pTextEditor->IsWindowVisible());
  const CDoublePoint origin = m_context->GetWindowOrigin();

  // If the handler hid the editor for a scroll that then does not happen, nothing later would show
  // it again. The edit must also stay open on the same shape.
  Press(VK_HOME, VK_CONTROL);
  EXPECT_TRUE(m_view->m_pTextEditor->IsWindowVisible());
  EXPECT_EQ(m_view->m_pEditedShape, shape);
  EXPECT_EQ(m_context->GetWindowOrigin().y, origin.y);

  Press(VK_END, VK_CONTROL);
  EXPECT_GT(vertical->GetScrollPos(), 0);
  EXPECT_TRUE(m_view->m_pTextEditor->IsWindowVisible()) << "the editor comes back after the scroll";
  EXPECT_EQ(m_view->m_pEditedShape, shape);
  Press(VK_HOME, VK_CONTROL);
  EXPECT_EQ(vertical->GetScrollPos(), 0);
  // Ends the edit without relying on the clean-up, so that no editor is open when the fixture is
  // torn down.
  m_view->EndTextEdit(FALSE, FALSE);
}

TEST_F(PageNavigation, CentringMovesTheBoxesAlongOneAxisLeavesTheirGluedLineAndUndoesInOneStep) {
  CShapeObject* a = AddBox(m_root, 300, 500);
  CShapeObject* b = AddBox(m_root, 700, 900);
  // The line runs from the centre of a, at 300, 500, to the centre of b, at 700, 900. Its own
  // middle is therefore 500, 700 and it measures 400 each way.
  auto* line = Add(m_root, new CShapeObject, 500, 700, 400, 400);
  line->m_Is2D = 0;
  line->LineEnds().BeginX.SetDouble(300);
  line->LineEnds().BeginY.SetDouble(500);
  line->LineEnds().EndX.SetDouble(700);
  line->LineEnds().EndY.SetDouble(900);
  line->m_pGluedBegin = a;
  line->m_pGluedEnd = b;
  for (CMapObject* object : {static_cast<CMapObject*>(a), static_cast<CMapObject*>(b), static_cast<CMapObject*>(line)})
    m_view->AddToSelection(object, 1, 1);
  CDoublePoint centre;
  m_context->GetPageCentre(&centre);
  const INT_PTR steps = m_drawing->GetUndoList()->GetSize();

  EXPECT_TRUE(Enabled(33230));
  Command(m_view, 33230);
  // The boxes have equal widths and sit at 300 and 700, so the middle of the selection is 500.
  // Both move by the same distance and stay 400 apart.
  const double dx = centre.x - 500;
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 300 + dx);
  EXPECT_DOUBLE_EQ(b->m_Cells.OriginX.GetValue(), 700 + dx);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginY.GetValue(), 500) << "only along x";
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 300) << "the glued line is not moved by itself";
  // Two boxes moved, but only one step may be added, or a single Undo would leave them out of
  // line.
  EXPECT_EQ(m_drawing->GetUndoList()->GetSize(), steps + 1);

  m_document->Undo();
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 300);
  EXPECT_DOUBLE_EQ(b->m_Cells.OriginX.GetValue(), 700);

  Command(m_view, 33229);
  // Along y the boxes sit at 500 and 900, so their middle is 700 and each moves by the page centre
  // less 700. The x values must stay as they were after the Undo.
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginY.GetValue(), 500 + centre.y - 700);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 300);
  // The glue was written straight into the pointers, so the test takes it off the same way before
  // the objects are torn down.
  line->m_pGluedBegin = nullptr;
  line->m_pGluedEnd = nullptr;

  m_view->ClearSelection(-1);
  EXPECT_FALSE(Enabled(33230));
  EXPECT_FALSE(Enabled(33229));
}

// An outline subsystem that records what it was asked to open.
class FakeOpener : public IOutlineViewOpener, public IDocOutlineView {
 public:
  // Registers itself for its own lifetime and remembers the opener it replaced, which the
  // destructor puts back. The place where a test declares it therefore decides from when an
  // outline can be opened.
  FakeOpener() : m_previous(SetOutlineViewOpener(this)) {}
  ~FakeOpener() override { SetOutlineViewOpener(m_previous); }
  IDocOutlineView* OpenOutlineFrame(CPlexarDoc*, CMapObject* theme) override {
    opened.push_back(theme);
    // The object is the opener and the outline view in one, so a test can compare what
    // OpenOutlineView returns with the opener's own address.
    return this;
  }
  void ActivateOutlineFrame(IDocOutlineView*) override {}
  CMapObject* GetCurrentObject() override { return opened.empty() ? nullptr : opened.back(); }
  void SetCurrentObject(CMapObject*) override {}
  BOOL ShowsObject(CMapObject*) override { return FALSE; }
  void AppendRefreshItem(CMapObject*) override {}
  void RefreshOutline(BOOL) override {}
  std::vector<CMapObject*> opened;

 private:
  IOutlineViewOpener* m_previous;
};

TEST_F(PageNavigation, TheOutlineOpensOnTheCentralThemeOnlyWithAnOpener) {
  EXPECT_FALSE(Enabled(35194));
  EXPECT_EQ(m_view->OpenOutlineView(nullptr), nullptr);
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "There is no one central themes on this page. Cannot open outline view.");

  // Declared only now, because the checks above need the state without an opener.
  FakeOpener opener;
  EXPECT_TRUE(Enabled(35194));
  CShapeObject* plain = AddBox(m_root, 300, 300);
  CShapeObject* theme = AddBox(m_root, 600, 600);
  theme->SetElementType(1);
  // The selected object is not a theme, so opening the outline must go by the element type and not
  // by the selection.
  m_view->AddToSelection(plain, 1, 1);
  EXPECT_EQ(m_view->OpenOutlineView(nullptr), &opener);
  EXPECT_EQ(opener.opened, std::vector<CMapObject*>{theme});
  // A theme on a locked layer is not one to open.
  theme->SetLayer(2, false, true);
  m_drawing->SetLayerLocked(2, 1);
  // FALSE only searches. With TRUE a missing theme would be made, and the locked one would not
  // show up as missing.
  EXPECT_EQ(m_view->FindOrMakeCentralTheme(FALSE), nullptr);
}

// The theme made for an outline of a new map is where the user starts, not
// a step of theirs: the first Undo must not take it away.
TEST_F(PageNavigation, AMadeCentralThemeIsNoUndoStep) {
  CUndoList* undo = m_drawing->GetUndoList();
  // The list must be empty to begin with, or the comparisons below could not show that nothing was
  // added.
  ASSERT_EQ(undo->GetSize(), 0);
  const CString undoText = undo->GetUndoText();
  CMapObject* theme = m_view->FindOrMakeCentralTheme(TRUE);
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->GetElementType(), 1);
  EXPECT_EQ(m_root->GetMember(m_root->GetMemberCount() - 1), theme);
  EXPECT_EQ(undo->GetSize(), 0);
  EXPECT_EQ(undo->GetUndoText(), undoText);
  EXPECT_EQ(m_view->FindOrMakeCentralTheme(TRUE), theme) << "found, not made again";
  // With no step recorded this Undo has nothing to take back, and the theme must still be the only
  // member of the page.
  m_document->Undo();
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(m_root->GetMember(0), theme);
}

// New objects entering the page beside a theme grown from the real
// Branches masters.
class AddingToPage : public map_build::MapOperationsFixture {
 protected:
  // A box not yet on the page, its pin at (x, y).
  CShapeObject* NewBox(double x, double y) {
    auto* box = new CShapeObject;
    // The box knows its group and context, which the steps below rely on, but it is not yet in the
    // group's list of members. AddChild or AddObjectToPage does that.
    box->SetGroup(m_root);
    box->SetPageContext(m_context);
    box->SetObjectId(m_document->m_Drawing.GetPage(0)->NewObjectId());
    // The local pin 20, 10 is half of the width 40 and the height 20, so the pin is the middle of
    // the box and x, y give its centre.
    for (auto [cell, value] : {std::pair{&box->m_Cells.Width, 40.0}, std::pair{&box->m_Cells.Height, 20.0},
                               std::pair{&box->m_Cells.OriginX, x}, std::pair{&box->m_Cells.OriginY, y},
                               std::pair{&box->m_Cells.LocPinX, 20.0}, std::pair{&box->m_Cells.LocPinY, 10.0}})
      shape_scene::SetPlain(*cell, value);
    shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, 40, 20), true);
    const CPointTransform frame = m_root->GetLocalFrame();
    // The transform, the geometry and the shadow rectangle are brought up to date after the cells,
    // so the box has valid bounds before it is put on the page.
    box->SetWorldTransform(&frame);
    box->UpdateGeometry();
    box->ComputeShadowRect();
    return box;
  }
};

TEST_F(AddingToPage, ANewObjectIsSelectedAsOneStepAndATopicUnderItTakesIt) {
  ASSERT_TRUE(m_masters.Loaded());
  CShapeObject* theme = NewBox(500, 400);
  m_root->AddChild(theme);
  CMapObject* topic = m_ops->AddTopic(theme, 1);
  ASSERT_NE(topic, nullptr);
  // Adding the topic may have left something selected. Clearing it makes the single entry checked
  // below the new object.
  m_view->ClearSelection(-1);
  CUndoList* undo = m_document->m_Drawing.GetUndoList();

  // Far away from the theme at 500, 400 and its topic, so there is nothing under the box to attach
  // it to.
  CShapeObject* apart = NewBox(2500, 2500);
  m_view->AddObjectToPage(apart, TRUE);
  EXPECT_EQ(m_root->GetMember(m_root->GetMemberCount() - 1), apart);
  ASSERT_EQ(m_view->GetSelection()->GetSize(), 1);
  EXPECT_EQ(m_view->GetSelection()->GetAt(0)->m_pObject, apart);
  EXPECT_EQ(apart->m_pAttachedTo, nullptr);
  EXPECT_EQ(std::string(undo->GetUndoText()), "&Undo Add Object\tCtrl+Z");

  const CDoublePoint* a = topic->GetBoundsCorner1();
  const CDoublePoint* b = topic->GetBoundsCorner2();
  // The midpoint of the two bounds corners is the middle of the topic, whichever corners they are:
  // 100, 50 and 180, 90 would give 140, 70.
  CShapeObject* over = NewBox((a->x + b->x) / 2, (a->y + b->y) / 2);
  // Counted before the box is added, so a single Undo has to lead back to exactly this number.
  const int members = m_root->GetMemberCount();
  m_view->AddObjectToPage(over, TRUE);
  EXPECT_EQ(over->m_pAttachedTo, topic);
  EXPECT_EQ(over->GetElementType(), 24);
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members) << "one step takes it away, attachment and all";
}

}  // namespace
