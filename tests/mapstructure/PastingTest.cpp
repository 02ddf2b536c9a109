// Which structure commands a selection enables, and topics pasted from a
// clipboard group under a topic as one undoable step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/mapobject/StructureUndoRecords.h"
#include "core/CMapStyle.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/MoveScene.h"
#include "tests/mapstructure/ThemeScene.h"

namespace {

using namespace move_scene;

// Appends in the given order and never clears the array. The order matters to callers, since the
// enabling of a structure command can depend on which object was selected first.
void Fill(CMapObjectArray& array, const std::vector<CMapObject*>& objects) {
  for (CMapObject* object : objects) array.Add(object);
}

// theme 1 with main branches a 2, b 3, c 4; d 5 under a.
struct Map : move_scene::Scene {
  // The creation order a, b, c is the sibling order that the command table relies on: a is the
  // first child, c the last. The ids 2 and 3 of a and b are also the ones the paste test gives its
  // clipboard topics, to force a clash.
  Map() {
    theme = AddTheme(1);
    a = AddTopic(2, {400, 0}, theme);
    b = AddTopic(3, {400, 200}, theme);
    c = AddTopic(4, {400, 400}, theme);
    // As the only child of a, d has no sibling to trade places with or to go under, so outdent is
    // the one command left for it.
    d = AddTopic(5, {700, 0}, a, 2);
  }
  CShapeObject* theme;
  CGroupObject* a;
  CGroupObject* b;
  CGroupObject* c;
  CGroupObject* d;
};

TEST(StructureCommands, EnabledOnlyWhereATopicCanMove) {
  Map m;
  struct Case {
    const char* name;
    std::vector<CMapObject*> selection;
    bool outdent, indent, up, down;
  };
  // The rows fit a rule by position in the selection: indent and up follow its first entry, down
  // its last. So {a, b} can't go up because a is the first child, while {b, a} can; {b, c} can't
  // go down because c is the last child.
  const std::vector<Case> cases = {
      {"a main branch", {m.b}, false, true, true, true},
      {"the first and second child in order", {m.a, m.b}, false, false, false, true},
      {"the second and first child", {m.b, m.a}, false, true, true, true},
      {"the last child alone", {m.c}, false, true, true, false},
      {"the last two children", {m.b, m.c}, false, true, true, false},
      {"a sub-topic", {m.d}, true, false, false, false},
      {"the central theme", {m.theme}, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh array for each case, because Fill only appends.
    CMapObjectArray selection;
    Fill(selection, c.selection);
    EXPECT_EQ(m.operations.CanOutdent(selection), c.outdent);
    EXPECT_EQ(m.operations.CanIndent(selection), c.indent);
    EXPECT_EQ(m.operations.CanMoveUp(selection), c.up);
    EXPECT_EQ(m.operations.CanMoveDown(selection), c.down);
  }
}

TEST(PasteTopicsIntoTopic, TopicsComeOutOfTheGroupUnderTheTargetAndUndoTakesThemAllBackWithTheirBranchPoint) {
  Map m;
  CGroupObject clipboard;
  CGroupObject* first = m.MakeTopic(2, {0, 0});
  CGroupObject* second = m.MakeTopic(3, {0, 100});
  // A shape that is no topic sits between the two topics, so the paste has to pick topics out and
  // not just empty the group.
  auto* plain = new CShapeObject;
  for (CMapObject* member : {static_cast<CMapObject*>(first), static_cast<CMapObject*>(plain),
                             static_cast<CMapObject*>(second)}) {
    clipboard.AddChild(member);
    member->SetGroup(&clipboard);
  }
  // Both counts are taken before the paste, as the baseline for the checks after paste, undo and
  // redo.
  const int members = m.Root()->GetMemberCount();
  const int points = m.b->GetConnectionPointCount();
  CMapObjectArray pasted;
  // The result is 1 although two topics are pasted, so it reports success and not a count; the
  // topics themselves arrive in pasted.
  EXPECT_EQ(m.operations.PasteTopicsIntoTopic(&clipboard, m.b, pasted), 1);
  // b had no children: it took a branch point for them.
  EXPECT_EQ(m.b->GetConnectionPointCount(), points + 1);
  ASSERT_EQ(pasted.GetSize(), 2);
  EXPECT_EQ(pasted[0], first);
  EXPECT_EQ(pasted[1], second);
  // Of the three members only the plain shape stays behind: the topics are moved out of the
  // clipboard group, not copied, which is why pasted holds the same pointers.
  EXPECT_EQ(clipboard.GetMemberCount(), 1);
  EXPECT_EQ(m.Root()->GetMemberCount(), members + 2);
  EXPECT_EQ(Children(m.b), (std::vector<CMapObject*>{first, second}));
  // New ids: those they had are the page's a and b.
  for (CMapObject* topic : {static_cast<CMapObject*>(first), static_cast<CMapObject*>(second)}) {
    EXPECT_NE(topic->GetObjectId(), 2);
    EXPECT_NE(topic->GetObjectId(), 3);
    EXPECT_EQ(topic->GetOwningGroup(), m.Root());
  }
  ASSERT_NE(m.LastStep(), nullptr);
  // One removal record covers both topics, so a single undo takes them away together.
  EXPECT_EQ(CountCode(*m.LastStep(), UndoRemoveObjects), 1);

  m.UndoStep();
  EXPECT_EQ(m.Root()->GetMemberCount(), members);
  EXPECT_TRUE(Children(m.b).empty());
  EXPECT_EQ(m.b->GetConnectionPointCount(), points);

  // Redo has to bring back the very same objects, as the children are compared by pointer. The
  // undone step must therefore keep them alive.
  m.document->Redo();
  EXPECT_EQ(m.Root()->GetMemberCount(), members + 2);
  EXPECT_EQ(Children(m.b), (std::vector<CMapObject*>{first, second}));
  EXPECT_EQ(m.b->GetConnectionPointCount(), points + 1);
}

TEST(PasteTopicsIntoTopic, AGroupWithoutTopicsPastesNothing) {
  Map m;
  CGroupObject clipboard;
  auto* plain = new CShapeObject;
  clipboard.AddChild(plain);
  plain->SetGroup(&clipboard);
  CMapObjectArray pasted;
  EXPECT_EQ(m.operations.PasteTopicsIntoTopic(&clipboard, m.b, pasted), 0);
  EXPECT_EQ(pasted.GetSize(), 0);
  EXPECT_EQ(clipboard.GetMemberCount(), 1);
  // A paste that finds no topic must leave no empty step for the user to undo.
  EXPECT_EQ(m.Undo().GetSize(), 0);
}

// Pasted text lines become topics from the real masters: main branches
// under the theme, sub-branches under a topic, an Internet address a link.
TEST(AddTopicWithText, EachLineATopicOfTheParentsLevel) {
  theme_scene::Scene scene;
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 500, 400, 120, 50, "Theme");
  CMapOperations& ops = *scene.ops;
  const CMapStyle& style = scene.Drawing().GetMapStyle();
  CMapObjectArray added;

  // The text has no scheme in front, yet it is taken as an address; the link target and the
  // visible text both keep it as typed.
  ASSERT_TRUE(ops.AddTopicWithText("www.example.com", -1, shape, added));
  ASSERT_EQ(added.GetSize(), 1);
  CMapObject* link = added[0];
  EXPECT_EQ(link->GetElementType(), style.GetTopicMaster());
  EXPECT_EQ(link->GetParent(), shape);
  ASSERT_NE(link->GetHyperlink(), nullptr);
  EXPECT_EQ(link->GetHyperlink()->m_Kind, 3);
  EXPECT_EQ(link->GetHyperlink()->m_Target, CString("www.example.com"));
  EXPECT_EQ(link->GetDblClickAction(), 5);
  EXPECT_EQ(link->GetText(), CString("www.example.com"));

  // The same array is passed again without clearing: each successful call appends its topic, so
  // the new one is at index 1.
  ASSERT_TRUE(ops.AddTopicWithText("Plain words", 0, link, added));
  ASSERT_EQ(added.GetSize(), 2);
  EXPECT_EQ(added[1]->GetElementType(), style.GetSubTopicMaster());
  EXPECT_EQ(added[1]->GetParent(), link);
  EXPECT_EQ(added[1]->GetHyperlink(), nullptr);

  const INT_PTR steps = scene.Drawing().GetUndoList()->GetSize();
  // Empty text is refused without a trace: the result is false, and neither the array nor the undo
  // list grows.
  EXPECT_FALSE(ops.AddTopicWithText("", -1, link, added));
  EXPECT_EQ(added.GetSize(), 2);
  EXPECT_EQ(scene.Drawing().GetUndoList()->GetSize(), steps);

  // Since the refused call recorded no step, this undo reaches the sub-topic with the plain words.
  scene.document->Undo();
  EXPECT_TRUE(Children(link).empty());
}

}  // namespace
