// Deleting from the map view: points before objects, the refusals and their
// warnings, the central-theme question, undo of a deletion and a deletion
// that destroys at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/SelectionServicesSupport.h"
#include "view/interaction/CRichEditEx.h"
#include "tests/support/CommandState.h"

namespace {

// A shape that will not give up the points asked of it.
class StubbornShape : public CShapeObject {
 public:
  // Reports zero points removed whatever it is asked, which is how the view learns that the points
  // stayed. DeleteSelection then has to take the whole object in the same call.
  int DeletePoints(const CPodArray&, int) override { return 0; }
};

// These texts are compared whole with what the prompt recorded, so a change to the wording of a
// message has to be made here too.
const char kOnlyMember[] = "You can't delete the only object in the group.";
const char kLocked[] = "Some objects were locked against deleting and couldn't be removed.";
const char kThemes[] = "There is one or more central themes among the selected objects. Do you wish to delete them?";

class Deleting : public services_support::ServicesFixture {
 protected:
  // A group of the given shapes' count on the page, each member w 100.
  CGroupObject* AddGroup(int members) {
    // Members are placed 100 apart starting at x 1000, so AddGroup(2) puts them at 1000 and 1100.
    auto* group = Add(m_root, new CGroupObject, 1000, 1000, 400, 200);
    for (int i = 0; i < members; ++i) AddBox(group, 1000 + 100 * i, 1000, 80, 80);
    return group;
  }
  // Looks only at direct members of the root, so a shape inside a group counts as not on the page.
  // It compares addresses and never reads the object, which lets a test ask about one that has
  // already been destroyed.
  bool OnPage(const CMapObject* object) const {
    for (int i = 0; i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i) == object) return true;
    return false;
  }
  // A shape with n connection points, the first `selected` of them picked.
  CShapeObject* ShapeWithSelectedPoints(CShapeObject* shape, int n, int selected) {
    for (int i = 0; i < n; ++i) shape->AddConnectionPoint(new CConnectionPointRow);
    m_view->AddToSelection(shape, 1, 1);
    // AddToSelection puts the new entry last, so the shape's entry is found at the end even when
    // other objects were selected before it.
    CSelectionEntry* entry = m_view->GetSelection()->GetAt(m_view->GetSelection()->GetSize() - 1);
    // The last field of CSelectedPoint is the index of the picked row: with n 3 and selected 2,
    // rows 0 and 1 are picked and row 2 stays.
    for (int i = 0; i < selected; ++i) entry->m_points.Add(CSelectedPoint{0, 0, i});
    // The kind must be set along with the list. A Delete that takes the points is expected to put
    // it back to -1 and empty the list.
    entry->m_nPointKind = 8;
    return shape;
  }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  // Returns null when no second view could be made, so a caller has to check before using it.
  CPlexarView* SecondViewOnThePage() {
    CPlexarView* other = SecondView();
    if (other == nullptr) return nullptr;
    painting_support::ShowFirstPage(other, 0.2, 30, 20);
    // The root is given the fixture's context last, so the test goes on with the first view's
    // context whatever showing the page in the other view has set.
    m_root->SetPageContext(m_context);
    return other;
  }

  // Stands in for the message boxes: it collects their texts, captions and types and gives the
  // scripted answers. The lists grow during a test, so loops clear the texts before each case.
  prompt_support::ScriptedPrompt m_prompt;
};

TEST_F(Deleting, RefusalsKeepTheirObjectsAndWarnOnceEachAfterTheWholeDeletion) {
  struct Case {
    const char* name;
    bool lockedGroup;
    bool onlyMember;
    std::vector<std::string> messages;
  } cases[] = {
      {"locked member", true, false, {kLocked}},
      {"only member", false, true, {kOnlyMember}},
      {"both", true, true, {kOnlyMember, kLocked}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompt.texts.clear();
    m_prompt.captions.clear();
    CShapeObject* free = AddBox(m_root, 300, 300);
    CGroupObject* locked = nullptr;
    CGroupObject* single = nullptr;
    if (c.lockedGroup) {
      locked = AddGroup(2);
      // One locked member is enough to keep the whole group on the page.
      locked->GetMember(1)->SetLockDelete(1);
      m_view->AddToSelection(locked, 1, 1);
    }
    if (c.onlyMember) {
      single = AddGroup(1);
      m_view->AddToSelection(single->GetMember(0), 1, 0);
    }
    m_view->AddToSelection(free, 1, 1);

    // The result is 1 even though part of the selection refused to go.
    EXPECT_EQ(m_view->DeleteSelection(1, 0), 1);

    EXPECT_FALSE(OnPage(free)) << "the others go all the same";
    if (locked != nullptr) EXPECT_TRUE(OnPage(locked));
    if (single != nullptr) EXPECT_EQ(single->GetMemberCount(), 1);
    EXPECT_EQ(m_prompt.texts, c.messages);
    for (const std::string& caption : m_prompt.captions) EXPECT_EQ(caption, "Delete Object");
    // Refused objects stay on the page, so the selection is emptied to let the next case start
    // with only its own objects.
    m_view->ClearSelection(-1);
  }
}

TEST_F(Deleting, CentralThemesGoOnlyWhenTheUserSaysYesAndOnlySelectedAsThemselves) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    m_prompt.texts.clear();
    m_prompt.answers = {answer};
    auto* theme = AddGroup(2);
    // Element type 1 is what makes the view treat this group as a central theme.
    theme->SetElementType(1);
    CShapeObject* box = AddBox(m_root, 300, 300);
    m_view->AddToSelection(theme, 1, 1);
    m_view->AddToSelection(box, 1, 1);

    m_view->DeleteSelection(1, 0);

    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_EQ(m_prompt.texts[0], kThemes);
    EXPECT_EQ(m_prompt.captions[0], "Delete Object");
    // The low four bits of a message box type hold the set of buttons. Masking them leaves the
    // icon and other flags out of the comparison.
    EXPECT_EQ(m_prompt.types[0] & 0xF, MB_YESNO);
    // Answering No spares only the theme; the box beside it is deleted in both rounds.
    EXPECT_EQ(OnPage(theme), answer != IDYES);
    EXPECT_FALSE(OnPage(box));
    m_view->ClearSelection(-1);
  }

  // Picked through one of its members, a theme is neither asked about nor
  // deleted.
  m_prompt.texts.clear();
  auto* theme = AddGroup(2);
  theme->SetElementType(1);
  m_view->AddToSelection(theme, 1, 1);
  CSelectionList* selection = m_view->GetSelection();
  // Rewrites the theme's own entry so that it names the theme with its first member as the picked
  // object.
  selection->SetObjects(selection->GetAt(0), theme, theme->GetMember(0));
  m_view->DeleteSelection(1, 0);
  EXPECT_TRUE(m_prompt.texts.empty());
  EXPECT_TRUE(OnPage(theme));
  EXPECT_EQ(theme->GetMemberCount(), 2);
}

TEST_F(Deleting, SelectedPointsGoFirstAndASecondDeleteTakesTheObjects) {
  CShapeObject* pointed = ShapeWithSelectedPoints(AddBox(m_root, 400, 400), 3, 2);
  CShapeObject* plain = AddBox(m_root, 900, 400);
  m_view->AddToSelection(plain, 1, 1);

  m_view->DeleteSelection(1, 0);
  // Three points less the two picked ones leave one.
  EXPECT_EQ(pointed->GetConnectionPointCount(), 1);
  EXPECT_TRUE(OnPage(pointed));
  EXPECT_TRUE(OnPage(plain)) << "no objects go in a Delete that took points";
  ASSERT_EQ(m_view->GetSelection()->GetSize(), 2);
  // With the kind at -1 and no points listed, the entry stands for the whole object again, so the
  // next Delete reaches the objects.
  EXPECT_EQ(m_view->GetSelection()->GetAt(0)->m_nPointKind, -1);
  EXPECT_EQ(m_view->GetSelection()->GetAt(0)->m_points.GetSize(), 0);

  m_view->DeleteSelection(1, 0);
  EXPECT_FALSE(OnPage(pointed));
  EXPECT_FALSE(OnPage(plain));
  EXPECT_EQ(m_view->GetSelection()->GetSize(), 0);
}

TEST_F(Deleting, CutTakesTheObjectsAndLeavesTheirPoints) {
  CShapeObject* pointed = ShapeWithSelectedPoints(AddBox(m_root, 400, 400), 3, 2);
  CShapeObject* plain = AddBox(m_root, 900, 400);
  m_view->AddToSelection(plain, 1, 1);
  m_view->SendMessage(WM_COMMAND, 57635, 0);
  EXPECT_FALSE(OnPage(pointed));
  EXPECT_FALSE(OnPage(plain));
  // The shape is read after it has left the page, which relies on Cut keeping the object alive and
  // not destroying it.
  EXPECT_EQ(pointed->GetConnectionPointCount(), 3) << "the object went whole";
}

TEST_F(Deleting, AnObjectThatRefusesToLoseItsPointsGoesWhole) {
  auto* stubborn = ShapeWithSelectedPoints(AddBox<StubbornShape>(m_root, 400, 400), 2, 1);
  // One call is enough here, because no point was taken; had one gone, the object would have
  // stayed until a second Delete.
  m_view->DeleteSelection(1, 0);
  EXPECT_FALSE(OnPage(stubborn));
  EXPECT_TRUE(m_prompt.texts.empty());
}

TEST_F(Deleting, AnObjectUnderAHandleOperationIsSkippedSilently) {
  CShapeObject* held = AddBox(m_root, 400, 400);
  CShapeObject* other = AddBox(m_root, 900, 400);
  // Unlike a delete lock, this mode keeps the object without any warning, and the rest of the
  // selection still goes.
  held->SetGeometryEditMode(6);
  m_view->AddToSelection(held, 1, 1);
  m_view->AddToSelection(other, 1, 1);
  m_view->DeleteSelection(1, 0);
  EXPECT_TRUE(OnPage(held));
  EXPECT_FALSE(OnPage(other));
  EXPECT_TRUE(m_prompt.texts.empty());
  held->SetGeometryEditMode(-1);
}

TEST_F(Deleting, TheLastObjectOfAPageGoesAndUndoPutsObjectsBackWhereTheyWere) {
  CShapeObject* a = AddBox(m_root, 300, 300);
  CShapeObject* b = AddBox(m_root, 600, 300);
  CShapeObject* c = AddBox(m_root, 900, 300);
  CPlexarView* other = SecondViewOnThePage();
  ASSERT_NE(other, nullptr);
  other->AddToSelection(b, 1, 1);
  // Selected as b, then a, the reverse of their order on the page, so undo cannot restore the
  // places by following the selection.
  m_view->AddToSelection(b, 1, 1);
  m_view->AddToSelection(a, 1, 1);

  m_view->DeleteSelection(1, 0);
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(other->GetSelection()->GetSize(), 0) << "deselected in every view";
  m_view->AddToSelection(c, 1, 1);
  m_view->DeleteSelection(1, 0);
  EXPECT_EQ(m_root->GetMemberCount(), 0);

  // The later step comes back first: c returns to the empty page, then a and b have to go in front
  // of it at 0 and 1. The pointer checks also show that the same objects return, not copies.
  m_document->Undo();
  m_document->Undo();
  ASSERT_EQ(m_root->GetMemberCount(), 3);
  EXPECT_EQ(m_root->GetMember(0), a);
  EXPECT_EQ(m_root->GetMember(1), b);
  EXPECT_EQ(m_root->GetMember(2), c);
}

// The view's Undo and Redo commands replay the document's steps and are
// enabled only while there is a step to replay.
TEST_F(Deleting, UndoAndRedoCommandsReplayTheDeletionWhileThereIsAStep) {
  auto enabled = [this](UINT id) { return CommandEnabled(m_view, id); };
  CShapeObject* box = AddBox(m_root, 400, 400);
  // Drops whatever the set-up recorded, so both commands start with nothing to replay.
  Undo()->Clear();
  EXPECT_FALSE(enabled(57643));
  EXPECT_FALSE(enabled(57644));

  m_view->AddToSelection(box, 1, 1);
  m_view->DeleteSelection(1, 0);
  ASSERT_FALSE(OnPage(box));
  EXPECT_TRUE(enabled(57643));
  EXPECT_FALSE(enabled(57644));

  m_view->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_TRUE(OnPage(box));
  EXPECT_FALSE(enabled(57643));
  EXPECT_TRUE(enabled(57644));

  m_view->SendMessage(WM_COMMAND, 57644, 0);
  EXPECT_FALSE(OnPage(box));
  EXPECT_TRUE(enabled(57643));
  EXPECT_FALSE(enabled(57644));
}

TEST_F(Deleting, DestroyingWithoutUndoDropsTheStepsThatNameTheObject) {
  CShapeObject* kept = AddBox(m_root, 300, 300);
  CShapeObject* gone = AddBox(m_root, 900, 300);
  // One step about each object, the one about the object that goes last.
  for (CShapeObject* each : {kept, gone}) {
    m_document->BeginUndoStep();
    CUndoAction change(UndoLineWeight, each, 7);
    m_document->ApplyUndoAction(&change, FALSE);
    ASSERT_TRUE(m_document->EndUndoStep());
  }
  ASSERT_EQ(Undo()->GetSize(), 2);

  // The second argument 0 asks for deletion without undo. After this call the pointer may only be
  // compared, never followed.
  EXPECT_EQ(m_view->DeleteObject(gone, 0), 0);
  EXPECT_FALSE(OnPage(gone));
  ASSERT_EQ(Undo()->GetSize(), 1);

  // Undo and Redo reach only what is still there.
  m_document->Undo();
  // 1 is the weight from before the recorded change to 7. The step about the kept shape must still
  // work after its neighbour was dropped.
  EXPECT_EQ(kept->m_LineWeight, 1);
  m_document->Redo();
  EXPECT_EQ(kept->m_LineWeight, 7);
}

TEST_F(Deleting, WhileTextIsEditedDeleteAndBackspaceTakeCharactersNotObjects) {
  CShapeObject* shape = AddBox(m_root, 400, 400);
  m_view->AddToSelection(shape, 1, 1);
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  m_view->m_pTextEditor->SetWindowText("abcd");
  // The caret stands between a and b. One command removes the character after it and the other the
  // one before it, so cd is left whichever runs first.
  m_view->m_pTextEditor->SetSel(1, 1);
  m_view->SendMessage(WM_COMMAND, 32775, 0);
  m_view->SendMessage(WM_COMMAND, 32773, 0);
  CString text;
  m_view->m_pTextEditor->GetWindowText(text);
  EXPECT_EQ(std::string(text), "cd");
  EXPECT_TRUE(OnPage(shape));
  m_view->EndTextEdit(FALSE, FALSE);
}

}  // namespace
