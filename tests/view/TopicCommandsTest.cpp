// The map view's topic commands (adding, removing, outdenting, indenting,
// moving) and Smart and Direct Connect, on topics grown from the real
// Branches masters in a real map window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapBuildSupport.h"
#include "tests/support/CommandState.h"

namespace {

constexpr UINT kAddBranch = 1237;
constexpr UINT kAddTopic = 35195;
constexpr UINT kAddSubtopic = 35196;
constexpr UINT kEnterAddTopic = 33422;
constexpr UINT kRemoveTopic = 35197;
constexpr UINT kOutdent = 35198;
constexpr UINT kIndent = 35199;
constexpr UINT kMoveUp = 35200;
constexpr UINT kMoveDown = 35201;
constexpr UINT kSmartConnect = 32841;
constexpr UINT kDirectConnect = 33215;

// The page starts without topics. Tests that need the tree call GrowTopics themselves, since
// others depend on a page of plain objects or an empty one.
class TopicCommands : public map_build::MapBuildFixture {
 protected:
  void TearDown() override {
    // Adding a topic leaves its text open for editing, and a test may end in that state; the edit
    // is closed while the view still exists.
    if (m_view->m_pEditedShape != nullptr) m_view->EndTextEdit(FALSE, FALSE);
    MapBuildFixture::TearDown();
  }

  // Gives the list for reading its position. Taking a step back is done with m_document->Undo().
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  const CMapStyle& Style() { return m_document->m_Drawing.GetMapStyle(); }

  // A central theme with two main topics, the first with one sub-topic.
  void GrowTopics() {
    // This method hides the base one of the same name, so the qualified call is needed to reach
    // it; a plain GrowTopics() would call itself.
    ASSERT_NO_FATAL_FAILURE(MapBuildFixture::GrowTopics());
    // Goes through the map operations directly, not through a view command, so no text edit is
    // opened by the set-up.
    m_sub = m_ops->AddTopic(m_first, 1);
    ASSERT_NE(m_sub, nullptr);
  }

  // Keeps the order of the selection entries, so comparing two results also tells whether the
  // order changed.
  std::vector<CMapObject*> Selected() {
    std::vector<CMapObject*> objects;
    for (int i = 0; i < m_view->GetSelection()->GetSize(); ++i) objects.push_back((*m_view->GetSelection())[i]->m_pObject);
    return objects;
  }
  static bool IsWithin(CMapObject* object, const CMapObject* group) {
    // Climbs the owning groups starting with the object itself, so an object counts as within
    // itself and a null object gives false.
    for (; object != nullptr; object = object->GetOwningGroup())
      if (object == group) return true;
    return false;
  }
  // Makes a copy, so the result stays as it was when the list changes later.
  static std::vector<CMapObject*> Items(const CMapObjectArray& list) {
    return std::vector<CMapObject*>(list.GetData(), list.GetData() + list.GetSize());
  }
  std::vector<CMapObject*> Members() {
    std::vector<CMapObject*> members;
    for (int i = 0; i < m_root->GetMemberCount(); ++i) members.push_back(m_root->GetMember(i));
    return members;
  }
  // The members that came since before.
  std::vector<CMapObject*> NewMembers(const std::vector<CMapObject*>& before) {
    // Compares by pointer and keeps the page order, which the connector tests rely on when they
    // take lines[0] and lines[1].
    std::vector<CMapObject*> added;
    for (CMapObject* member : Members())
      if (std::find(before.begin(), before.end(), member) == before.end()) added.push_back(member);
    return added;
  }

  void Command(UINT id) {
    m_view->SendMessage(WM_COMMAND, id, 0);
    // Lets messages posted by the command run before the test looks at the result.
    m_driver.Pump();
  }
  bool Enabled(UINT id) { return CommandEnabled(m_view, id); }

  // Stays null until GrowTopics has run.
  CMapObject* m_sub = nullptr;
};

TEST_F(TopicCommands, TheSelectionChoosesTheParentAndOneUndoTakesTheTopicBack) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* legend = AddBox(100, 100);
  // These two element types make the add commands pass over the boxes: with just the two selected
  // the theme becomes the parent, and with the legend ahead of m_second the topic goes under
  // m_second.
  legend->SetElementType(23);
  CShapeObject* relationship = AddBox(150, 100);
  relationship->SetElementType(21);
  struct Case {
    const char* name;
    std::vector<CMapObject*> selection;
    UINT command;
    CMapObject* parent;
    // The sibling the new topic follows, or null.
    CMapObject* after;
    // Tells which of the style's two masters the topic must be made from. It is true in the cases
    // where the parent is not the theme.
    bool subBranch;
  };
  // Add Subtopic hangs the new topic under the selected one, while Add Topic and Add Branch put it
  // beside: on m_first, Add Topic gives a child of m_theme right after m_first; on m_sub, Add
  // Branch gives a child of m_first right after m_sub. The theme has no siblings, so it takes the
  // topic as a child whichever command is used.
  const Case cases[] = {
      {"theme, Add Branch", {m_theme}, kAddBranch, m_theme, nullptr, false},
      {"theme, Add Subtopic", {m_theme}, kAddSubtopic, m_theme, nullptr, false},
      {"branch, Add Topic", {m_first}, kAddTopic, m_theme, m_first, false},
      {"branch, Add Subtopic", {m_first}, kAddSubtopic, m_first, nullptr, true},
      {"sub-topic, Add Branch", {m_sub}, kAddBranch, m_first, m_sub, true},
      {"nothing selected", {}, kAddTopic, m_theme, nullptr, false},
      {"legend and relationship only", {legend, relationship}, kAddBranch, m_theme, nullptr, false},
      {"legend before a branch", {legend, m_second}, kAddSubtopic, m_second, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    for (CMapObject* object : c.selection) m_view->AddToSelection(object, 1, 1);
    const std::vector<CMapObject*> selectedBefore = Selected();
    // Taken anew in each case, after the selection is set, so the differences below belong to the
    // command alone.
    const std::vector<CMapObject*> before = Members();
    const int steps = Undo()->GetPosition();
    const int children = c.parent->m_Children.GetSize();

    Command(c.command);
    const std::vector<CMapObject*> added = NewMembers(before);
    ASSERT_EQ(added.size(), 1u);
    CMapObject* topic = added[0];
    EXPECT_EQ(topic->GetParent(), c.parent);
    EXPECT_EQ(topic->GetElementType(), c.subBranch ? Style().GetSubTopicMaster() : Style().GetTopicMaster());
    if (c.after != nullptr) {
      const CMapObjectArray& siblings = c.parent->m_Children;
      const auto at = std::find(siblings.GetData(), siblings.GetData() + siblings.GetSize(), c.after);
      // The selected topic must not be the last child, or at[1] would read beyond the list.
      ASSERT_NE(at + 1, siblings.GetData() + siblings.GetSize());
      EXPECT_EQ(at[1], topic);
    }
    // The menu commands keep the selection; the new text is open.
    EXPECT_EQ(Selected(), selectedBefore);
    ASSERT_NE(m_view->m_pEditedShape, nullptr);
    // The text may belong to a shape inside the topic's group, so the check climbs from the edited
    // shape instead of comparing it directly.
    EXPECT_TRUE(IsWithin(m_view->m_pEditedShape, topic));
    EXPECT_EQ(Undo()->GetPosition(), steps + 1);

    // The edit on the new topic is ended before the undo removes that topic.
    m_view->EndTextEdit(FALSE, FALSE);
    m_document->Undo();
    // Compares order as well as content; each case leaves the tree as it found it, so m_first and
    // m_sub stay usable for the next one.
    EXPECT_EQ(Members(), before);
    EXPECT_EQ(c.parent->m_Children.GetSize(), children);
  }
}

TEST_F(TopicCommands, WithoutAThemeTheLastPlainObjectOrAFreeTopicTakesTheNewTopic) {
  // Plain objects only: the topmost one becomes the map's theme.
  CShapeObject* lower = AddBox(200, 200);
  CShapeObject* upper = AddBox(600, 200);
  Command(kAddBranch);
  CMapObject* topic = nullptr;
  // The test has no pointer to the new topic, so it looks for the page member that is a branch
  // topic and reaches the theme through its parent.
  for (CMapObject* member : Members())
    if (member->IsBranchTopic()) topic = member;
  ASSERT_NE(topic, nullptr);
  ASSERT_NE(topic->GetParent(), nullptr);
  EXPECT_EQ(topic->GetParent()->GetElementType(), element_type::CentralTheme);
  EXPECT_NE(topic->GetParent(), lower);
  // The lower box must come through untouched: still without an element type and without children.
  EXPECT_EQ(lower->GetElementType(), 0);
  EXPECT_EQ(lower->m_Children.GetSize(), 0);
  (void)upper;

  // An empty page: a free-standing topic of the style's sub-branch form,
  // in one step of its own.
  m_view->EndTextEdit(FALSE, FALSE);
  m_view->ClearSelection(-1);
  m_view->ClearPage();
  ASSERT_EQ(m_root->GetMemberCount(), 0);
  Command(kEnterAddTopic);
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  CMapObject* alone = m_root->GetMember(0);
  EXPECT_EQ(alone->GetParent(), nullptr);
  // With no parent to go by, the topic takes the sub-topic master, not the one used under a theme.
  EXPECT_EQ(alone->GetElementType(), Style().GetSubTopicMaster());
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{alone});
  EXPECT_NE(m_view->m_pEditedShape, nullptr);
  // The step sits at position 0 and can still be undone, so the position is the index of the
  // latest step, not a count, and the cleared page started with an empty history.
  EXPECT_EQ(Undo()->GetPosition(), 0);
  m_view->EndTextEdit(FALSE, FALSE);
  // The selection holds the new topic, so it is dropped before the undo takes that topic away.
  m_view->ClearSelection(-1);
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), 0);
}

TEST_F(TopicCommands, AMissingBranchShapeIsNamedAndNothingIsAdded) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  struct Case {
    const char* name;
    bool emptyPage;
    std::vector<CMapObject*> selection;
    const char* master;
  };
  // The message must name the master that the would-be topic needs: the topic master under the
  // theme, the sub-topic master beside m_sub or on an empty page. The empty page has to come last,
  // because ClearPage removes the grown topics that the second case still selects.
  const Case cases[] = {
      {"under the theme", false, {}, element_type::BranchMasterName(Style().GetTopicMaster())},
      {"beside a sub-topic", false, {m_sub}, element_type::BranchMasterName(Style().GetSubTopicMaster())},
      {"on an empty page", true, {}, element_type::BranchMasterName(Style().GetSubTopicMaster())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.emptyPage) {
      m_view->ClearSelection(-1);
      m_view->ClearPage();
    }
    m_view->ClearSelection(-1);
    for (CMapObject* object : c.selection) m_view->AddToSelection(object, 1, 1);
    const std::vector<CMapObject*> before = Members();
    const int steps = Undo()->GetPosition();
    std::vector<std::string> messages;
    // Set up before the command runs, since the box appears during it. The handler keeps the text
    // for the checks and answers OK.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&messages](HWND, const CString& text) -> INT_PTR {
      messages.push_back(text.Str());
      return IDOK;
    });
    {
      // Lives just as long as the command, so the libraries are missing for nothing else in the
      // test.
      map_build::NoBuiltInLibraries none;
      Command(kEnterAddTopic);
    }
    ASSERT_EQ(messages.size(), 1u);
    // Looks for the name with its quotation marks, so a longer name that merely contains it does
    // not pass.
    EXPECT_NE(messages[0].find(std::string("\"") + c.master + "\""), std::string::npos) << messages[0];
    EXPECT_EQ(Members(), before);
    EXPECT_EQ(Undo()->GetPosition(), steps);
    EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  }
  // Takes out answers that no message box used, so they cannot reply to a box in a later test.
  while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
  }
}

TEST_F(TopicCommands, ShiftEnterAddsASubTopicAndSelectsIt) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  Select({m_second});
  // The key strokes below go through the window's keyboard handling, so the view needs the focus
  // first.
  m_view->SetFocus();
  const HWND window = m_view->GetSafeHwnd();
  const std::vector<CMapObject*> before = Members();
  m_driver.KeyDown(window, VK_SHIFT);
  m_driver.PressKey(window, VK_RETURN);
  m_driver.KeyUp(window, VK_SHIFT);
  const std::vector<CMapObject*> added = NewMembers(before);
  ASSERT_EQ(added.size(), 1u);
  // A child of the selected topic, not a sibling. The selection then moves to it, unlike with the
  // menu commands, which leave the selection alone.
  EXPECT_EQ(added[0]->GetParent(), m_second);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{added[0]});
  EXPECT_NE(m_view->m_pEditedShape, nullptr);
}

TEST_F(TopicCommands, EnableRules) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* attached = AddBox(100, 100);
  attached->SetElementType(24);
  CShapeObject* plain = AddBox(300, 100);
  struct Case {
    const char* name;
    std::vector<CMapObject*> selection;
    bool add, remove, outdent, indent, up, down;
  };
  // Order matters for adding but not for removing: with the attached object first the add commands
  // are off, yet Remove and Outdent still work on m_sub. As the single child of m_first, m_sub has
  // no sibling to move past or to be indented under, so those three stay off.
  const Case cases[] = {
      {"nothing", {}, true, false, false, false, false, false},
      {"attached object first", {attached, m_sub}, false, true, true, false, false, false},
      {"topic before an attached object", {m_sub, attached}, true, true, true, false, false, false},
      {"plain object", {plain}, true, false, false, false, false, false},
      {"central theme", {m_theme}, true, false, false, false, false, false},
      {"only sub-topic", {m_sub}, true, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->ClearSelection(-1);
    for (CMapObject* object : c.selection) m_view->AddToSelection(object, 1, 1);
    for (UINT id : {kAddBranch, kAddTopic, kAddSubtopic, kEnterAddTopic}) EXPECT_EQ(Enabled(id), c.add) << id;
    EXPECT_EQ(Enabled(kRemoveTopic), c.remove);
    EXPECT_EQ(Enabled(kOutdent), c.outdent);
    EXPECT_EQ(Enabled(kIndent), c.indent);
    EXPECT_EQ(Enabled(kMoveUp), c.up);
    EXPECT_EQ(Enabled(kMoveDown), c.down);
  }
  // Of two main topics the one shown first moves only down, the other only
  // up and can be indented under the first.
  CMapObjectArray& shown = m_theme->ArrangeChildren(true);
  ASSERT_EQ(shown.GetSize(), 2);
  CMapObject* upper = shown[0];
  CMapObject* lower = shown[1];
  Select({upper});
  EXPECT_FALSE(Enabled(kMoveUp));
  EXPECT_TRUE(Enabled(kMoveDown));
  EXPECT_FALSE(Enabled(kIndent));
  Select({lower});
  EXPECT_TRUE(Enabled(kMoveUp));
  EXPECT_FALSE(Enabled(kMoveDown));
  EXPECT_TRUE(Enabled(kIndent));
}

TEST_F(TopicCommands, SelectedTopicsComeInTreeOrderWhateverTheClickOrder) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CMapObjectArray& shown = m_theme->ArrangeChildren(true);
  ASSERT_EQ(shown.GetSize(), 2);
  // Built depth first: a sub-topic directly follows its parent. If m_first is shown first, the
  // order is m_first, m_sub, m_second; otherwise m_second, m_first, m_sub.
  std::vector<CMapObject*> expected;
  for (int i = 0; i < shown.GetSize(); ++i) {
    expected.push_back(shown[i]);
    if (shown[i] == m_first) expected.push_back(m_sub);
  }
  std::vector<CMapObject*> clicks{m_first, m_second, m_sub};
  // next_permutation goes on to the next larger order and stops after the largest, so starting
  // from the sorted one covers all six click orders.
  std::sort(clicks.begin(), clicks.end());
  do {
    m_view->ClearSelection(-1);
    // The theme itself never counts.
    m_view->AddToSelection(m_theme, 1, 1);
    for (CMapObject* object : clicks) m_view->AddToSelection(object, 1, 1);
    CMapObjectArray topics;
    // Four objects are selected, but the theme is left out of both the count and the list.
    EXPECT_EQ(m_view->CollectSelectedTopics(topics), 3);
    EXPECT_EQ(Items(topics), expected);
  } while (std::next_permutation(clicks.begin(), clicks.end()));
}

TEST_F(TopicCommands, ACollectedChainThousandsOfLevelsDeepKeepsItsOrder) {
  // Bare topics linked by hand: only the tree matters here.
  constexpr int kDepth = 50000;
  std::vector<std::unique_ptr<CShapeObject>> chain;
  for (int i = 0; i < kDepth; ++i) {
    chain.push_back(std::make_unique<CShapeObject>());
    chain.back()->SetElementType(i == 0 ? 1 : 2);
    if (i > 0) {
      // Both directions are linked by hand, as a real tree has them, so the order can be worked
      // out upwards or downwards.
      chain[i]->m_pParent = chain[i - 1].get();
      chain[i - 1]->m_Children.Add(chain[i].get());
    }
  }
  CSelectionList& selection = *m_view->GetSelection();
  // The entries go in deepest first, links 49999, 25000 and 1, and must come out the other way
  // round: 1, 25000, 49999.
  for (int i : {kDepth - 1, kDepth / 2, 1}) selection.Add(new CSelectionEntry(chain[i].get()));
  CMapObjectArray topics;
  EXPECT_EQ(m_view->CollectSelectedTopics(topics), 3);
  EXPECT_EQ(Items(topics), (std::vector<CMapObject*>{chain[1].get(), chain[kDepth / 2].get(), chain[kDepth - 1].get()}));
  // Emptied while the chain still exists, so no entry is left pointing at a destroyed shape.
  m_view->ClearSelection(-1);
  // Cuts the links in both directions, so that each shape is destroyed on its own with no
  // neighbour left to follow.
  for (auto& link : chain) {
    link->m_pParent = nullptr;
    link->m_Children.RemoveAll();
  }
}

TEST_F(TopicCommands, RemoveTakesEachSelectedSubtreeOnceAndUndoBringsItBack) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* plain = AddBox(100, 100);
  // The sub-topic first: it goes with its parent.
  Select({m_sub, m_first, plain});
  const std::vector<CMapObject*> before = Members();
  const int steps = Undo()->GetPosition();
  Command(kRemoveTopic);
  std::vector<CMapObject*> left = Members();
  for (CMapObject* gone : {m_first, m_sub})
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0);
  // The plain box was selected too and stays, so the command takes topics and passes over the
  // rest. The cast gives the list a single element type.
  for (CMapObject* kept : {m_theme, m_second, static_cast<CMapObject*>(plain)})
    EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1);
  // Two topics went, one of them with its parent, yet they make one step.
  EXPECT_EQ(Undo()->GetPosition(), steps + 1);
  m_view->ClearSelection(-1);
  m_document->Undo();
  std::vector<CMapObject*> back = Members();
  std::vector<CMapObject*> sortedBefore = before;
  // The undo may bring members back in another order, so both lists are sorted and just the
  // content is compared.
  std::sort(back.begin(), back.end());
  std::sort(sortedBefore.begin(), sortedBefore.end());
  EXPECT_EQ(back, sortedBefore);
  // The same pointers are linked again, so the undo restored the original objects and not copies
  // of them.
  EXPECT_EQ(m_sub->GetParent(), m_first);
  EXPECT_EQ(m_first->GetParent(), m_theme);

  // Nothing but plain objects: nothing happens, no step.
  Select({plain});
  const int position = Undo()->GetPosition();
  Command(kRemoveTopic);
  EXPECT_EQ(Undo()->GetPosition(), position);
}

TEST_F(TopicCommands, IndentAndOutdentActOnTheSelectedTopics) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CMapObjectArray& shown = m_theme->ArrangeChildren(true);
  ASSERT_EQ(shown.GetSize(), 2);
  CMapObject* upper = shown[0];
  CMapObject* lower = shown[1];
  Select({lower});
  Command(kIndent);
  // The topic that stands for it now hangs under its previous sibling.
  CMapObject* indented = nullptr;
  for (int i = 0; i < upper->m_Children.GetSize(); ++i)
    if (upper->m_Children[i] != m_sub) indented = upper->m_Children[i];
  ASSERT_NE(indented, nullptr);
  EXPECT_EQ(m_theme->m_Children.GetSize(), 1);
  m_view->ClearSelection(-1);
  m_document->Undo();
  EXPECT_EQ(m_theme->m_Children.GetSize(), 2);

  // m_sub moves from m_first to the theme, so the theme goes from two children to three and
  // m_first from one to none.
  Select({m_sub});
  Command(kOutdent);
  EXPECT_EQ(m_theme->m_Children.GetSize(), 3);
  EXPECT_EQ(m_first->m_Children.GetSize(), 0);
}

// ---- Smart and Direct Connect ----

class ConnectCommands : public TopicCommands {
 protected:
  // Lines on the page that are not among before.
  std::vector<CMapObject*> NewLines(const std::vector<CMapObject*>& before) { return NewMembers(before); }
};

TEST_F(ConnectCommands, ThreeBoxesGetTwoGluedLinesFromTheFirstThatOneUndoRemoves) {
  CShapeObject* a = AddBox(100, 100);
  CShapeObject* b = AddBox(400, 100);
  CShapeObject* c = AddBox(250, 400);
  // Each pass undoes its lines, so the second command starts from the same three boxes.
  for (const UINT command : {kSmartConnect, kDirectConnect}) {
    SCOPED_TRACE(command);
    Select({a, b, c});
    ASSERT_TRUE(Enabled(command));
    const std::vector<CMapObject*> before = Members();
    const int steps = Undo()->GetPosition();
    Command(command);
    const std::vector<CMapObject*> lines = NewLines(before);
    ASSERT_EQ(lines.size(), 2u);
    // The lines come in selection order: lines[0] ends at b and lines[1] at c, both starting from
    // a, the first box selected.
    const CMapObject* ends[] = {b, c};
    // Side by side: from the middle of the first box's right side to the
    // middle of the other's left side.
    EXPECT_EQ(CDoublePoint(lines[0]->PeekLineEnds().BeginX.GetValue(), lines[0]->PeekLineEnds().BeginY.GetValue()),
              a->GetHandlePoint(5, nullptr));
    EXPECT_EQ(CDoublePoint(lines[0]->PeekLineEnds().EndX.GetValue(), lines[0]->PeekLineEnds().EndY.GetValue()),
              b->GetHandlePoint(1, nullptr));
    for (size_t i = 0; i < lines.size(); ++i) {
      CMapObject* line = lines[i];
      EXPECT_EQ(line->Is2D(), 0);
      // The one difference between the two commands that this test looks for; gluing and undo are
      // the same for both.
      EXPECT_EQ(line->IsSmartConnector(), command == kSmartConnect);
      EXPECT_EQ(line->m_pGluedBegin, a);
      EXPECT_EQ(line->m_pGluedEnd, ends[i]);
    }
    EXPECT_EQ(Undo()->GetPosition(), steps + 1);

    // The page knows both ends are glued: that is what moves them with
    // their boxes.
    for (CMapObject* box : {static_cast<CMapObject*>(a), static_cast<CMapObject*>(b), static_cast<CMapObject*>(c)}) {
      CMapObjectArray glued;
      m_context->GetConnectorsOf(box, glued);
      // The first box carries both lines, while b has just lines[0] and c just lines[1].
      const std::vector<CMapObject*> expected = box == a ? lines : std::vector<CMapObject*>{lines[box == b ? 0 : 1]};
      EXPECT_EQ(Items(glued), expected);
    }

    m_view->ClearSelection(-1);
    m_document->Undo();
    // Nothing may stay behind on the page, and the boxes must keep their order.
    EXPECT_EQ(Members(), before);
  }
}

TEST_F(ConnectCommands, TopicsGuidesAndRoutedConnectorsAreLeftOut) {
  ASSERT_NO_FATAL_FAILURE(GrowTopics());
  CShapeObject* a = AddBox(100, 100);
  CShapeObject* b = AddBox(400, 100);
  // The topic does not count as an end, which leaves one box, and a line needs two.
  Select({m_first, a});
  EXPECT_FALSE(Enabled(kSmartConnect));
  EXPECT_FALSE(Enabled(kDirectConnect));

  // A topic picked first is not the start.
  Select({m_first, a, b});
  EXPECT_TRUE(Enabled(kSmartConnect));
  std::vector<CMapObject*> before = Members();
  Command(kSmartConnect);
  std::vector<CMapObject*> lines = NewLines(before);
  ASSERT_EQ(lines.size(), 1u);
  // With the topic passed over, a is the first usable object and becomes the start.
  EXPECT_EQ(lines[0]->m_pGluedBegin, a);
  EXPECT_EQ(lines[0]->m_pGluedEnd, b);

  // The routed connector just made is neither joined nor a start.
  Select({lines[0], a, b});
  // Taken again because the line from the first command is now a page member and would otherwise
  // count as new.
  before = Members();
  Command(kDirectConnect);
  lines = NewLines(before);
  // One line between a and b: had the connector counted as an object to join, there would be two,
  // both starting from it.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->m_pGluedBegin, a);
  EXPECT_FALSE(lines[0]->IsSmartConnector());
}

}  // namespace
