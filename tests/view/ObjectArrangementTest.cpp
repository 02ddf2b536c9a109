// The map view's arrangement commands driven through its message map:
// grouping and ungrouping, the stacking order, flips, quarter turns, Centre
// Page, Undo and Redo while text is edited, and the grid, snap and glue
// switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "core/MeasureUnits.h"
#include "objects/guide/CGuideObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/SelectionServicesSupport.h"
#include "view/commands/GridPropertiesDialog.h"
#include "view/interaction/CRichEditEx.h"
#include "tests/support/CommandState.h"

namespace {

// Checks the map view's arrangement commands from the outside: a test places objects on the page,
// selects some, sends a command id to the view, then reads back the page's stacking order, pins,
// line ends, glue pointers and undo label. The page root, the view's selection and the document's
// undo list are shared by the helpers and the commands, so a test empties the undo list where it
// needs to know that a step came from its own command. Undo and Redo are themselves sent as
// commands. Two things must be put right before the objects are destroyed: an open text edit is
// ended by the fixture, and hand-made glue is removed by the test that made it.
constexpr UINT kGroup = 32779;
constexpr UINT kGroupItems = 1170;
constexpr UINT kUngroup = 32780;
constexpr UINT kSendToBack = 32783;
constexpr UINT kBringToFront = 32782;
constexpr UINT kSendToStepBack = 33034;
constexpr UINT kBringToStepFront = 33035;
constexpr UINT kFlipHorizontal = 32792;
constexpr UINT kFlipVertical = 32793;
constexpr UINT kRotateRight = 32784;
constexpr UINT kReverseEnds = 35250;
constexpr UINT kCentrePage = 32822;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;
constexpr UINT kSelectAll = 57642;
constexpr UINT kGrid = 32821;
constexpr UINT kSnap = 32843;
constexpr UINT kGlue = 33159;
constexpr UINT kEditorDelete = 33206;

// Helpers address objects by pointer, and the tests compare those pointers after Undo and Redo, so
// they expect the same objects back, not equal copies.
class ObjectArrangement : public services_support::ServicesFixture {
 protected:
  // Some tests finish with the text editor still open. The edit has to end while the view and the
  // edited object still exist, so it comes before the base class takes them down.
  void TearDown() override {
    if (m_view->IsEditingText()) m_view->EndTextEdit(FALSE, FALSE);
    ServicesFixture::TearDown();
  }

  // The pin is the middle of the box, so a box at (300, 300) spans x 250 to 350 and y 270 to 330.
  // The line ends used in the tests below are chosen to touch these sides.
  CShapeObject* Box(double x, double y) { return AddBox(m_root, x, y, 100, 60); }
  // A group of two boxes side by side around (x, y).
  CGroupObject* Group(double x, double y) {
    // Member pins are in the group's own 300 by 100 frame, whose middle is (150, 50). A group at
    // (600, 600) therefore has its boxes at (525, 600) and (675, 600) on the page.
    auto* group = Add(m_root, new CGroupObject, x, y, 300, 100);
    AddBox(group, 75, 50, 100, 60);
    AddBox(group, 225, 50, 100, 60);
    return group;
  }
  // Replaces the selection, adding the objects in the order given. That order is kept
  // deliberately: some tests select against the stacking order, or depend on which object was
  // selected first.
  void Select(std::vector<CMapObject*> objects) {
    m_view->ClearSelection(-1);
    for (CMapObject* object : objects) m_view->AddToSelection(object, 1, 1);
  }
  // SendMessage returns after the handler has run, so the result can be checked on the next line.
  // The id is sent whether or not the command is enabled; a test that cares asks Enabled first.
  void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
  bool Enabled(UINT id) { return CommandEnabled(m_view, id); }
  int Checked(UINT id) { return CommandCheck(m_view, id); }
  // Lists the members from back to front: index 0 is the backmost object. Called with the page
  // root it gives the page's stacking order.
  std::vector<CMapObject*> Members(const CMapObject* group) const {
    std::vector<CMapObject*> members;
    for (int i = 0; i < group->GetMemberCount(); ++i) members.push_back(group->GetMember(i));
    return members;
  }
  // Gives the selected objects in selection order, which can differ from their stacking order.
  std::vector<CMapObject*> Selected() {
    std::vector<CMapObject*> objects;
    for (int i = 0; i < m_view->GetSelection()->GetSize(); ++i) objects.push_back((*m_view->GetSelection())[i]->m_pObject);
    return objects;
  }
  // The object's pin on the page, whatever group holds it.
  static CDoublePoint PagePin(const CMapObject* object) {
    // The cells hold the pin in the owner's coordinates, so they change when an object enters or
    // leaves a group even if it stays put on the page. Converting through the owner makes values
    // from before and after comparable.
    CDoublePoint pin(object->m_Cells.OriginX.GetValue(), object->m_Cells.OriginY.GetValue());
    if (const CMapObject* group = object->GetOwningGroup()) group->LocalToWorld(&pin, pin);
    return pin;
  }
  // A line from begin to end whose ends count as glued to a and b.
  CShapeObject* GluedLine(CMapObject* a, CMapObject* b, CDoublePoint begin, CDoublePoint end) {
    // The added 1 keeps the frame from having no width or height when the line is upright or
    // level. From (300, 330) to (300, 670) the frame is 1 by 341, with its pin at (300, 500).
    const double w = std::fabs(end.x - begin.x) + 1;
    const double h = std::fabs(end.y - begin.y) + 1;
    CShapeObject* line = Add(m_root, new CShapeObject, (begin.x + end.x) / 2, (begin.y + end.y) / 2, w, h);
    // Marks the shape as a line, one with a begin and an end, in place of a two-dimensional
    // figure.
    line->m_Is2D = 0;
    shape_scene::SetPlain(line->LineEnds().BeginX, begin.x);
    shape_scene::SetPlain(line->LineEnds().BeginY, begin.y);
    shape_scene::SetPlain(line->LineEnds().EndX, end.x);
    shape_scene::SetPlain(line->LineEnds().EndY, end.y);
    // The glue is just these two pointers, set by hand without going through the page. Commands
    // that look at the pointers see a glued line, but the line does not follow when a or b moves,
    // so a test can tell what the command itself did to it. Call Unglue before the test ends.
    line->m_pGluedBegin = a;
    line->m_pGluedEnd = b;
    return line;
  }
  // The page never knew of that glue; it goes before the objects do.
  static void Unglue(CMapObject* line) {
    line->m_pGluedBegin = nullptr;
    line->m_pGluedEnd = nullptr;
  }
  // Returns the undo list for inspection or clearing; it undoes nothing. To take a step back, send
  // kUndo.
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  // The text is the whole menu label, with the ampersand, the step's name, a tab and the shortcut,
  // so expectations have to spell out each part.
  std::string UndoText() { return std::string(Undo()->GetUndoText()); }

  // Supplies the scripted answers to message boxes and records their texts and captions. As a
  // member it is still there while TearDown runs.
  prompt_support::ScriptedPrompt m_prompt;
};

// The tolerance allows for rounding when pins go through group coordinates and back. The label
// tells apart several checks of the same point in one test.
void ExpectNear(const CDoublePoint& expected, const CDoublePoint& actual, const char* what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-6) << what;
  EXPECT_NEAR(expected.y, actual.y, 1e-6) << what;
}

// ---- Group ----

TEST_F(ObjectArrangement, GroupIsEnabledForTwoPlainFiguresOnly) {
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(600, 300);
  CShapeObject* topic = Box(900, 300);
  // The element type alone turns this otherwise ordinary box into a topic for the command's rule.
  topic->SetElementType(2);
  auto* guide = Add(m_root, new CGuideObject, 0, 800);
  CGroupObject* group = Group(1200, 600);
  struct Case {
    const char* name;
    std::vector<CMapObject*> selected;
    bool editing;
    bool enabled;
  } cases[] = {
      {"two figures", {a, b}, false, true},
      {"a figure and a topic", {a, topic}, false, false},
      {"a figure and a guide", {a, guide}, false, false},
      {"a figure and a member picked in a group", {a, group->GetMember(0)}, false, false},
      {"two figures while text is edited", {a, b}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selected);
    // The edit starts after the selection is made, so this case differs from the first one just by
    // the open editor.
    if (c.editing) ASSERT_TRUE(m_view->BeginTextEdit(a, nullptr, 0, 0));
    EXPECT_EQ(Enabled(kGroup), c.enabled);
    if (c.editing) m_view->EndTextEdit(FALSE, FALSE);
  }

  // Group Items has no rule of its own; with one figure to take it changes
  // nothing and records nothing.
  Undo()->Clear();
  // The topic does not count as a figure to group, which leaves a alone. The undo list was emptied
  // just before, so a size of 0 below shows that the command recorded no step.
  Select({a, topic});
  const std::vector<CMapObject*> before = Members(m_root);
  Command(kGroupItems);
  EXPECT_EQ(Members(m_root), before);
  EXPECT_EQ(Undo()->GetSize(), 0);
}

TEST_F(ObjectArrangement, AGroupOfBackObjectsComesToTheFrontAndUndoPutsThemBack) {
  // With b at (600, 500) the two frames together span x 250 to 650 and y 270 to 530. The middle of
  // that is (450, 400), the pin expected of the group further down.
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(600, 500);
  CShapeObject* c = Box(900, 300);
  auto* guide = Add(m_root, new CGuideObject, 0, 800);
  const CDoublePoint pinA = PagePin(a);
  const CDoublePoint pinB = PagePin(b);
  const std::vector<CMapObject*> before = Members(m_root);
  // Selected in the reverse of their stacking order, so that the member order checked below can't
  // simply come from the selection.
  Select({b, a});

  Command(kGroup);
  // Four objects become three: a and b move into the group, leaving c, the group and the guide.
  // The count is asserted because the lines below index into the page.
  ASSERT_EQ(m_root->GetMemberCount(), 3);
  auto* group = dynamic_cast<CGroupObject*>(m_root->GetMember(1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(m_root->GetMember(0), c);
  EXPECT_EQ(m_root->GetMember(2), guide) << "guides stay last";
  EXPECT_EQ(Members(group), (std::vector<CMapObject*>{a, b})) << "members keep their stacking order";
  EXPECT_EQ(Selected(), (std::vector<CMapObject*>{group}));
  EXPECT_NE(group->GetObjectId(), 0);
  ExpectNear(pinA, PagePin(a), "a stays where it was");
  ExpectNear(pinB, PagePin(b), "b stays where it was");
  // The group's pin is the middle of its members' frames.
  ExpectNear(CDoublePoint(450, 400), PagePin(group), "group pin");
  EXPECT_EQ(UndoText(), "&Undo Group\tCtrl+Z");

  m_view->SendMessage(WM_COMMAND, kUndo, 0);
  EXPECT_EQ(Members(m_root), before);
  ExpectNear(pinA, PagePin(a), "a after undo");
  ExpectNear(pinB, PagePin(b), "b after undo");

  m_view->SendMessage(WM_COMMAND, kRedo, 0);
  ASSERT_EQ(m_root->GetMemberCount(), 3);
  // Redo has to bring back the very group object that Undo removed, not a new one like it.
  EXPECT_EQ(m_root->GetMember(1), group);
  EXPECT_EQ(Members(group), (std::vector<CMapObject*>{a, b}));
  ExpectNear(pinA, PagePin(a), "a after redo");
}

TEST_F(ObjectArrangement, TheMapWindowsKeysGroupAndUngroup) {
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(600, 300);
  Select({a, b});
  m_view->SetFocus();
  const HWND window = m_view->GetSafeHwnd();
  // Control stays down around the key press so that the view sees a chord. The messages are then
  // pumped before the caller looks at the page.
  auto chord = [&](UINT key) {
    m_driver.KeyDown(window, VK_CONTROL);
    m_driver.PressKey(window, key);
    m_driver.KeyUp(window, VK_CONTROL);
    m_driver.Pump();
  };
  chord('G');
  // Both boxes now sit inside one group, so the page has a single member; the next line relies on
  // that to fetch it.
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(a->GetOwningGroup(), m_root->GetMember(0));
  chord('U');
  EXPECT_EQ(Members(m_root), (std::vector<CMapObject*>{a, b}));
  chord('Z');
  EXPECT_EQ(m_root->GetMemberCount(), 1) << "Ctrl+Z takes the Ungroup back";
}

// ---- Ungroup ----

TEST_F(ObjectArrangement, UngroupAsksBeforeDissolvingACentralTheme) {
  // Each answer gets its own pass. It decides the fate of the central theme only; the plain group
  // selected with it is dissolved in both passes.
  struct Case {
    int answer;
    bool themeDissolved;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
    // The prompt object outlives a pass, so its record is emptied here; otherwise the count of one
    // question below would fail the second time round.
    m_prompt.texts.clear();
    m_prompt.answers = {c.answer};
    CGroupObject* theme = Group(600, 600);
    theme->SetElementType(1);
    CGroupObject* plain = Group(600, 1200);
    const std::vector<CMapObject*> themeMembers = Members(theme);
    const std::vector<CMapObject*> plainMembers = Members(plain);
    // Taken while the box is still in its group, as a page position: (675, 1200). After the
    // ungroup the box's cells hold page coordinates, yet PagePin must give the same point.
    const CDoublePoint pin = PagePin(plainMembers[1]);
    Select({theme, plain});
    ASSERT_TRUE(Enabled(kUngroup));

    Command(kUngroup);
    // Asserted, not just expected, since the next checks read element 0 of the recorded texts and
    // captions.
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_EQ(m_prompt.texts[0],
              "There is one or more central themes among the selected objects. Do you wish to ungroup them?");
    EXPECT_EQ(m_prompt.captions[0], "Ungroup");
    // The plain group is dissolved whatever the answer; its members are
    // on the page where they were, and selected.
    EXPECT_EQ(plainMembers[0]->GetOwningGroup(), m_root);
    ExpectNear(pin, PagePin(plainMembers[1]), "member stays where it was");
    const std::vector<CMapObject*> selected = Selected();
    EXPECT_NE(std::find(selected.begin(), selected.end(), plainMembers[0]), selected.end());
    // With No the theme's member still belongs to the theme, so the comparison is false; with Yes
    // it belongs to the page root.
    EXPECT_EQ(themeMembers[0]->GetOwningGroup() == m_root, c.themeDissolved);
    EXPECT_EQ(UndoText(), "&Undo Ungroup\tCtrl+Z");

    // One Undo builds both groups again.
    Command(kUndo);
    EXPECT_EQ(Members(plain), plainMembers);
    // After No this holds because the theme was never taken apart; after Yes it shows that the
    // same single step restores it along with the plain group.
    EXPECT_EQ(Members(theme), themeMembers);
    EXPECT_EQ(plain->GetOwningGroup(), m_root);
    m_view->ClearSelection(-1);
  }
}

TEST_F(ObjectArrangement, UngroupLeavesTopicsAndLegendsWhole) {
  CGroupObject* topic = Group(600, 600);
  topic->SetElementType(5);
  CGroupObject* legend = Group(600, 1200);
  legend->SetElementType(23);
  Select({topic, legend});
  EXPECT_FALSE(Enabled(kUngroup));
  // Called directly, past the disabled command, to show that the method refuses these groups by
  // itself and does so without asking.
  m_view->UngroupSelection();
  EXPECT_EQ(topic->GetMemberCount(), 2);
  EXPECT_EQ(legend->GetMemberCount(), 2);
  EXPECT_TRUE(m_prompt.texts.empty());
}

// ---- Stacking order ----

TEST_F(ObjectArrangement, StackingCommandsMoveWithinThePageAndUndoRestoresTheOrder) {
  // The values index the objects vector filled in each pass, so the order here must match the
  // order in which the objects are created: A is 0 and Guide is 3.
  enum Object { A, B, C, Guide };
  // The after list runs from back to front. A null step marks a command that leaves the order
  // alone, for which no undo label is checked. Bring to front passes the guide, unlike Group,
  // which puts its new group below it.
  struct Case {
    const char* name;
    UINT command;
    std::vector<Object> selected;
    std::vector<Object> after;
    const char* step;
  } cases[] = {
      {"to back", kSendToBack, {C}, {C, A, B, Guide}, "Send To Back"},
      {"to front: after the guide", kBringToFront, {A}, {B, C, Guide, A}, "Send to Front"},
      {"step back at the back stays", kSendToStepBack, {A}, {A, B, C, Guide}, nullptr},
      {"step back of the two backmost swaps them", kSendToStepBack, {A, B}, {B, A, C, Guide}, "Send To Step Back"},
      {"step front below a guide stays", kBringToStepFront, {C}, {A, B, C, Guide}, nullptr},
      {"step front of the two frontmost swaps them", kBringToStepFront, {B, C}, {A, C, B, Guide},
       "Send To Step Front"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (m_root->GetMemberCount() > 0) m_view->DeleteObject(m_root->GetMember(0), 0);
    // Each case begins with an empty undo list, so no step from the previous case or from clearing
    // the page can be mistaken for this one's.
    Undo()->Clear();
    // A braced list is evaluated from left to right, so the boxes are added to the page as A, B, C
    // and lie in that order from back to front.
    std::vector<CMapObject*> objects = {Box(300, 300), Box(400, 300), Box(500, 300)};
    objects.push_back(Add(m_root, new CGuideObject, 0, 800));
    std::vector<CMapObject*> selected;
    for (Object o : c.selected) selected.push_back(objects[o]);
    Select(selected);
    ASSERT_TRUE(Enabled(c.command));

    Command(c.command);
    std::vector<CMapObject*> expected;
    for (Object o : c.after) expected.push_back(objects[o]);
    EXPECT_EQ(Members(m_root), expected);
    // Without a step there is nothing to take back; sending Undo here would not test the stacking
    // command.
    if (c.step == nullptr) continue;
    EXPECT_EQ(UndoText(), std::string("&Undo ") + c.step + "\tCtrl+Z");
    Command(kUndo);
    EXPECT_EQ(Members(m_root), (std::vector<CMapObject*>{objects[A], objects[B], objects[C], objects[Guide]}));
  }
  m_view->ClearSelection(-1);
  // Only guides selected: nothing to restack.
  Select({m_root->GetMember(3)});
  // The last case was undone, so the page is back to A, B, C, Guide and index 3 is the guide.
  EXPECT_FALSE(Enabled(kSendToBack));
}

TEST_F(ObjectArrangement, StackingAMemberPickedInAGroupMovesItWithinTheGroup) {
  CGroupObject* group = Group(600, 600);
  CMapObject* front = group->GetMember(1);
  CMapObject* back = group->GetMember(0);
  // The member itself is selected, not its group, so the step is counted among the group's own
  // members: index 1 becomes index 0 and the page's order is left alone.
  m_view->AddToSelection(front, 1, 1);
  Command(kSendToStepBack);
  EXPECT_EQ(Members(group), (std::vector<CMapObject*>{front, back}));
  EXPECT_EQ(m_root->GetMember(0), group);
}

// ---- Flips ----

TEST_F(ObjectArrangement, FlipsAreDisabledByTheirLocksAndTopics) {
  CShapeObject* box = Box(300, 300);
  struct Case {
    const char* name;
    int protection;
    int elementType;
    bool horizontal;
    bool vertical;
  } cases[] = {
      {"free", 0, 0, true, true},
      {"LockFlipX", LockFlipX, 0, false, true},
      {"LockFlipY", LockFlipY, 0, true, false},
      {"a topic", 0, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box->m_Protection = c.protection;
    box->SetElementType(c.elementType);
    // A fresh, unrestricted box is selected first each time. One locked object or topic is
    // therefore enough to disable the command for the whole selection.
    Select({Box(700, 300), box});
    EXPECT_EQ(Enabled(kFlipHorizontal), c.horizontal);
    EXPECT_EQ(Enabled(kFlipVertical), c.vertical);
  }
  m_view->ClearSelection(-1);
  // With nothing selected there is nothing to flip.
  EXPECT_FALSE(Enabled(kFlipHorizontal));
}

TEST_F(ObjectArrangement, AFlipMirrorsTheBoxesAboutTheirPinCentreAndLeavesTheGluedLineToThem) {
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(700, 500);
  CShapeObject* line = GluedLine(a, b, {350, 300}, {650, 500});
  Select({a, b, line});
  Undo()->Clear();

  Command(kFlipHorizontal);
  // The pin centre leaves the line out: x = 500.
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 700);
  EXPECT_DOUBLE_EQ(b->m_Cells.OriginX.GetValue(), 300);
  EXPECT_TRUE(a->m_Cells.FlipX.IsTrue());
  EXPECT_TRUE(b->m_Cells.FlipX.IsTrue());
  // The line is neither mirrored nor flipped by the command: its glue
  // carries it with the boxes.
  EXPECT_FALSE(line->m_Cells.FlipX.IsTrue());
  // The ends keep their old values because the page does not know of this hand-made glue and so
  // does not carry the line along. A change here would have come from the flip command itself.
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 350);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndX.GetValue(), 650);
  EXPECT_EQ(UndoText(), "&Undo Flip Horizontal\tCtrl+Z");

  Command(kUndo);
  EXPECT_DOUBLE_EQ(a->m_Cells.OriginX.GetValue(), 300);
  EXPECT_FALSE(a->m_Cells.FlipX.IsTrue());
  // Done after the last command, since the commands are meant to see the glue, and before the
  // boxes it points to are destroyed.
  Unglue(line);
}

// ---- Reverse Ends ----

TEST_F(ObjectArrangement, ReverseEndsSwapsALinesEndsAndGlueAsOneStepThatUndoes) {
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(700, 500);
  CShapeObject* line = GluedLine(a, b, {350, 300}, {650, 500});
  Select({a});
  EXPECT_FALSE(Enabled(kReverseEnds));
  // Either lock alone is enough to refuse, because reversing moves both ends.
  for (int lock : {LockBegin, LockEnd}) {
    line->m_Protection = lock;
    Select({line});
    EXPECT_FALSE(Enabled(kReverseEnds)) << lock;
  }
  // The lock from the loop's last pass would otherwise keep the command disabled.
  line->m_Protection = 0;
  Select({line});
  ASSERT_TRUE(Enabled(kReverseEnds));
  Undo()->Clear();

  Command(kReverseEnds);
  ExpectNear({650, 500}, {line->PeekLineEnds().BeginX.GetValue(), line->PeekLineEnds().BeginY.GetValue()}, "begin");
  ExpectNear({350, 300}, {line->PeekLineEnds().EndX.GetValue(), line->PeekLineEnds().EndY.GetValue()}, "end");
  // The glue travels with the coordinates: the begin now lies at b's side, (650, 500), so it must
  // also be glued to b.
  EXPECT_EQ(line->m_pGluedBegin, b);
  EXPECT_EQ(line->m_pGluedEnd, a);
  EXPECT_EQ(UndoText(), "&Undo Reverse Ends\tCtrl+Z");

  Command(kUndo);
  ExpectNear({350, 300}, {line->PeekLineEnds().BeginX.GetValue(), line->PeekLineEnds().BeginY.GetValue()},
             "begin after undo");
  // Undo has to restore the glue pointers as well as the points, or the line would be glued to the
  // box at its other end.
  EXPECT_EQ(line->m_pGluedBegin, a);
  Command(kRedo);
  ExpectNear({650, 500}, {line->PeekLineEnds().BeginX.GetValue(), line->PeekLineEnds().BeginY.GetValue()},
             "begin after redo");
  EXPECT_EQ(line->m_pGluedBegin, b);
  Unglue(line);
}

// ---- Quarter turns ----

TEST_F(ObjectArrangement, RotateRightTurnsTheOtherWayOnAPageWhoseRootIsFlipped) {
  CShapeObject* box = Box(300, 300);
  Select({box});
  ASSERT_TRUE(Enabled(kRotateRight));
  Command(kRotateRight);
  const double plain = box->m_Cells.Angle.GetValue();
  // Only the size of the turn is checked here, not its sign. The shortened value of pi is off by
  // far less than the tolerance.
  EXPECT_NEAR(std::fabs(plain), 3.1415926535 / 2, 1e-9);
  EXPECT_EQ(UndoText(), "&Undo Rotate Object\tCtrl+Z");
  // Back to angle 0, so that the next turn can be compared with the first one directly and not as
  // a sum of two turns.
  Command(kUndo);
  EXPECT_NEAR(box->m_Cells.Angle.GetValue(), 0.0, 1e-9);

  // Mirrors the whole page through its root. The same command must then store the opposite angle.
  m_root->m_Cells.FlipX.SetValue(1);
  Command(kRotateRight);
  EXPECT_NEAR(box->m_Cells.Angle.GetValue(), -plain, 1e-9);
  // Put back so that the refusals below are tested on an ordinary page and have the lock or the
  // group as their reason.
  m_root->m_Cells.FlipX.SetValue(0);

  // Turns are refused for topics, LockRotate and members picked in groups.
  box->m_Protection = LockRotate;
  EXPECT_FALSE(Enabled(kRotateRight));
  CGroupObject* group = Group(900, 900);
  Select({group->GetMember(0)});
  EXPECT_FALSE(Enabled(kRotateRight));
}

// ---- Centre Page ----

TEST_F(ObjectArrangement, CentrePageMovesALineOnlyWhenNoObjectItIsGluedToMoves) {
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(300, 700);
  CShapeObject* line = GluedLine(a, b, {300, 330}, {300, 670});
  CDoublePoint pageCentre;
  // Asked of the context and not written as numbers, so the test does not depend on the page's
  // size.
  m_context->GetPageCentre(&pageCentre);

  // The box and the line selected: only the box moves; the line is left to
  // follow it.
  Select({a, line});
  ASSERT_TRUE(Enabled(kCentrePage));
  Command(kCentrePage);
  ExpectNear(pageCentre, PagePin(a), "the box is centred");
  // The line runs from y 330 to 670 and keeps both values although it is selected, since a, at its
  // begin, is the object that moves.
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 330);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndY.GetValue(), 670);
  EXPECT_EQ(UndoText(), "&Undo Move Object\tCtrl+Z");
  // Brings a back before the second half, which needs the boxes and the line in their starting
  // places.
  Command(kUndo);
  ExpectNear(CDoublePoint(300, 300), PagePin(a), "the box after undo");

  // Only the line, glued to objects that stay: it moves itself, its middle
  // to the page centre, and keeps its glue.
  Select({line});
  Command(kCentrePage);
  // The middle starts at (300, 500), halfway between y 330 and 670. The whole line shifts, so the
  // mean of its ends must land on the page centre while the glue pointers stay as they were.
  EXPECT_NEAR((line->PeekLineEnds().BeginX.GetValue() + line->PeekLineEnds().EndX.GetValue()) / 2, pageCentre.x, 1e-6);
  EXPECT_NEAR((line->PeekLineEnds().BeginY.GetValue() + line->PeekLineEnds().EndY.GetValue()) / 2, pageCentre.y, 1e-6);
  EXPECT_EQ(line->m_pGluedBegin, a);
  EXPECT_EQ(line->m_pGluedEnd, b);
  Command(kUndo);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 300);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 330);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndY.GetValue(), 670);
  Unglue(line);
}

// ---- Undo and Redo while editing ----

TEST_F(ObjectArrangement, UndoWhileEditingEndsTheEditFirst) {
  CShapeObject* box = Box(300, 300);
  CShapeObject* other = Box(700, 300);
  Select({other});
  // Deleting the other box gives the document one real step, whose undoing and redoing shows in
  // the member count: 1, then 2, then 1 again.
  m_view->OnEditDelete();
  ASSERT_EQ(m_root->GetMemberCount(), 1);

  // An unchanged edit just ends; the document's last step is undone.
  Select({box});
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 0));
  ASSERT_TRUE(Enabled(kUndo));
  Command(kUndo);
  EXPECT_FALSE(m_view->IsEditingText());
  EXPECT_EQ(m_root->GetMemberCount(), 2);

  // Redo while editing ends the edit too, then deletes again.
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 0));
  ASSERT_TRUE(Enabled(kRedo));
  Command(kRedo);
  EXPECT_FALSE(m_view->IsEditingText());
  EXPECT_EQ(m_root->GetMemberCount(), 1);

  // With nothing to undo, changed text still enables Undo.
  Undo()->Clear();
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 0));
  EXPECT_FALSE(Enabled(kUndo));
  m_view->m_pTextEditor->SetWindowText("typed");
  // The modified flag is set by hand because the text did not come from typing. Undo turns from
  // disabled to enabled on the strength of the edit alone.
  m_view->m_pTextEditor->SetModify(TRUE);
  EXPECT_TRUE(Enabled(kUndo));
  EXPECT_FALSE(Enabled(kRedo));
}

// ---- Select All, Ctrl+Delete, grid, snap and glue ----

TEST_F(ObjectArrangement, SelectAllKeepsTheFirstSelectedObjectFirst) {
  CShapeObject* a = Box(300, 300);
  CShapeObject* b = Box(600, 300);
  CShapeObject* c = Box(900, 300);
  Select({c});
  Command(kSelectAll);
  // The object already selected, c, keeps its first place though it is frontmost on the page; a
  // and b follow in stacking order.
  EXPECT_EQ(Selected(), (std::vector<CMapObject*>{c, a, b}));
}

TEST_F(ObjectArrangement, CtrlDeleteActsOnlyInsideTheEditor) {
  CShapeObject* box = Box(300, 300);
  Select({box});
  // The box is selected but no edit is open, so the command has no text to act on and must not
  // fall back to deleting the object.
  Command(kEditorDelete);
  EXPECT_EQ(m_root->GetMemberCount(), 1) << "no object goes";
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 0));
  m_view->m_pTextEditor->SetWindowText("abc");
  // An empty selection at 0 puts the caret before the a, so one character is removed and "abc"
  // becomes "bc".
  m_view->m_pTextEditor->SetSel(0, 0);
  Command(kEditorDelete);
  CString text;
  m_view->m_pTextEditor->GetWindowText(text);
  EXPECT_EQ(std::string(text), "bc");
}

// A grid dialog that checks what it is shown and answers as scripted.
class FakeGridDialog : public IGridPropertiesDialog {
 public:
  // Registers itself as the dialog the Grid command will run, so the object must outlive the
  // commands that should reach it.
  FakeGridDialog() { SetGridPropertiesDialog(this); }
  // Withdraws the registration, leaving no pointer to a destroyed dialog for later tests.
  ~FakeGridDialog() override { SetGridPropertiesDialog(nullptr); }
  INT_PTR Run(CWnd*, CGridSettings& settings) override {
    // Copied before the fields below are overwritten, so shown holds what the view passed in.
    shown = settings;
    // The edits are written whatever the answer is. With IDCANCEL the caller therefore receives
    // changed settings and has to ignore them.
    settings.horizontal = "2,5";
    settings.vertical = "30";
    settings.fixed = 1;
    settings.nonFixed = 0;
    settings.horizontalSubdivision = 2;
    settings.verticalSubdivision = 0;
    return answer;
  }
  CGridSettings shown;
  INT_PTR answer = IDOK;
};

TEST_F(ObjectArrangement, GridDialogEditsTheViewsGridInTheDocumentsUnit) {
  Command(kGrid);  // none registered: nothing happens
  m_document->m_Drawing.SetMeasureUnit(UnitCentimeters);
  // The view keeps spacings in hundredths of a centimetre, and the dialog shows them in the
  // document's unit: 100 appears as "1".
  m_view->m_rulerValues[0] = 100.0;
  m_view->m_rulerValues[1] = 250.0;
  FakeGridDialog dialog;
  dialog.answer = IDCANCEL;
  Command(kGrid);
  EXPECT_EQ(dialog.shown.unit, UnitCentimeters);
  EXPECT_EQ(std::string(dialog.shown.horizontal), "1");
  EXPECT_EQ(dialog.shown.nonFixed, 1);
  EXPECT_EQ(m_view->m_rulerValues[0], 100.0) << "Cancel changes nothing";

  dialog.answer = IDOK;
  Command(kGrid);
  // The entered "2,5", with a decimal comma, becomes 2.5 * 100 = 250, and "30" becomes 3000.
  EXPECT_DOUBLE_EQ(m_view->m_rulerValues[0], 250.0);
  EXPECT_DOUBLE_EQ(m_view->m_rulerValues[1], 3000.0);
  // The switch slots do not follow the order of the dialog's fields: 3 holds fixed, 2 nonFixed, 0
  // the horizontal subdivision and 1 the vertical one.
  EXPECT_EQ(m_view->m_gridSwitches[3], 1);
  EXPECT_EQ(m_view->m_gridSwitches[2], 0);
  EXPECT_EQ(m_view->m_gridSwitches[0], 2);
  EXPECT_EQ(m_view->m_gridSwitches[1], 0);
}

TEST_F(ObjectArrangement, SnapAndGlueSwitchesToggleAndShowTheirChecks) {
  // Both switches start from known values, because the commands toggle and the result depends on
  // the state before. Snap is kept by the view, glue by the context.
  m_view->m_snapOptions[0] = 1;
  m_context->m_GlueOn = 1;
  EXPECT_EQ(Checked(kSnap), 1);
  Command(kSnap);
  EXPECT_EQ(m_view->m_snapOptions[0], 0);
  EXPECT_EQ(Checked(kSnap), 0);
  // Switching snap off must leave glue as it was.
  EXPECT_EQ(Checked(kGlue), 1);
  Command(kGlue);
  EXPECT_EQ(m_context->m_GlueOn, 0);
  EXPECT_EQ(Checked(kGlue), 0);
  // Glue being off unchecks the command but does not disable it, or it could not be switched on
  // again.
  EXPECT_TRUE(Enabled(kGlue));
}

}  // namespace
