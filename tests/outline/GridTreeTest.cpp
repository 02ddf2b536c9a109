// The grid's outline tree operations: expanding and collapsing rows from
// the topics' expanded flags, the rows a removal takes and where the cursor
// goes, and the structure commands through a real map's operations.
#include <gtest/gtest.h>

#include "outline/COutlineGridAdapter.h"
#include "tests/mapstructure/MoveScene.h"
#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
// root
//   A        (A1 (A1a), A2)
//   B
struct TreeGrid : GridOnFakes {
  TreeGrid() {
    AddOutlineColumns(grid);
    root = tree.Add("root", nullptr);
    a = tree.Add("A", root);
    a1 = tree.Add("A1", a);
    a1a = tree.Add("A1a", a1);
    a2 = tree.Add("A2", a);
    b = tree.Add("B", root);
  }
  std::vector<CString> Texts() {
    std::vector<CString> texts;
    for (int r = 1; r < grid.GetRowCount(); ++r) texts.push_back(grid.GetCellText(r, 3));
    return texts;
  }
  CGridCrossRow* RowOf(CMapObject* topic) { return grid.GetRow(grid.FindObjectRow(topic)); }
  TopicTree tree;
  CShapeObject *root, *a, *a1, *a1a, *a2, *b;
};

std::vector<CString> Strings(std::initializer_list<const char*> texts) {
  std::vector<CString> out;
  for (const char* text : texts) out.emplace_back(text);
  return out;
}
}  // namespace

TEST(GridTree, ExpandingInsertsChildrenInPreOrderWithLevels) {
  TreeGrid g;
  g.a1->m_Expanded = 0;
  ShowTree(g.grid, g.root);
  EXPECT_EQ(g.Texts(), Strings({"root", "A", "A1", "A2", "B"}));
  const CGridCrossRow* a1 = g.RowOf(g.a1);
  EXPECT_EQ(a1->m_Level, 2);
  EXPECT_TRUE(a1->m_HasChildren);
  EXPECT_FALSE(a1->m_Expanded);
  EXPECT_FALSE(g.RowOf(g.a2)->m_HasChildren);
  EXPECT_TRUE(g.RowOf(g.a)->m_HasChildren);
  EXPECT_TRUE(g.RowOf(g.a)->m_Expanded);
  EXPECT_EQ(a1->GetHeight(), 20);
  EXPECT_EQ(g.grid.FindParentRow(g.grid.FindObjectRow(g.a2)), 2);
  EXPECT_EQ(g.grid.FindParentRow(1), -1);
  EXPECT_EQ(g.grid.FindObjectRow(nullptr), -1);
}

TEST(GridTree, ChildExpandedUnderACollapsedParentComesBackExpanded) {
  TreeGrid g;
  ShowTree(g.grid, g.root);
  ASSERT_EQ(g.Texts(), Strings({"root", "A", "A1", "A1a", "A2", "B"}));
  g.grid.SetCurrentCell(2, 3, false, false, false, false);
  EXPECT_EQ(g.grid.OnKeyDown(37, 0), 1);  // Left collapses A
  EXPECT_EQ(g.Texts(), Strings({"root", "A", "B"}));
  EXPECT_EQ(g.a->m_Expanded, 0);
  EXPECT_EQ(g.a1->m_Expanded, 1);
  g.grid.OnKeyDown(107, 0);  // keypad plus expands it again
  EXPECT_EQ(g.Texts(), Strings({"root", "A", "A1", "A1a", "A2", "B"}));
  EXPECT_EQ(g.a->m_Expanded, 1);
  EXPECT_TRUE(g.grid.IsRedrawEnabled());
}

TEST(GridTree, CollapsingALeafClearsOnlyItsFlag) {
  TreeGrid g;
  ShowTree(g.grid, g.root);
  CGridCrossRow* leaf = g.RowOf(g.a2);
  leaf->m_Expanded = true;
  const int rows = g.grid.GetRowCount();
  g.grid.CollapseRow(leaf);
  EXPECT_FALSE(leaf->m_Expanded);
  EXPECT_EQ(g.grid.GetRowCount(), rows);
  // Right on a row without children marks it expanded and inserts nothing.
  g.grid.SetCurrentCell(g.grid.FindObjectRow(g.b), 3, false, false, false, false);
  g.grid.OnKeyDown(39, 0);
  EXPECT_TRUE(g.RowOf(g.b)->m_Expanded);
  EXPECT_EQ(g.grid.GetRowCount(), rows);
}

// Rows: 1 root, 2 A, 3 A1, 4 A1a, 5 A2, 6 B. Collapsing a row takes its
// descendants out of the selection and renumbers the selected rows below.
TEST(GridTree, CollapsingKeepsTheSelectionOnTheSameTopics) {
  struct Case {
    CShapeObject* TreeGrid::*collapsed;
    std::vector<int> selected;
    std::vector<CString> texts;
    std::vector<int> after;
  };
  const Case cases[] = {
      {&TreeGrid::a, {1, 2, 3, 5, 6}, Strings({"root", "A", "B"}), {1, 2, 3}},
      {&TreeGrid::a1, {4, 5, 6}, Strings({"root", "A", "A1", "A2", "B"}), {4, 5}},
      {&TreeGrid::root, {3, 6}, Strings({"root"}), {}},
  };
  for (const Case& c : cases) {
    TreeGrid g;
    ShowTree(g.grid, g.root);
    for (int row : c.selected) g.grid.GetSelection()->SelectRow(row);
    g.grid.CollapseRow(g.RowOf(g.*c.collapsed));
    EXPECT_EQ(g.Texts(), c.texts);
    std::vector<int> rows;
    g.grid.GetSelection()->GetSelectedRows(rows, true);
    EXPECT_EQ(rows, c.after);
    EXPECT_TRUE(g.grid.IsRedrawEnabled());
  }
}

TEST(GridTree, RemovalTakesTheSelectedRowsAndPlacesTheCursor) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    int current;
    std::vector<int> removed;  // rows whose topics go
    int target;
  };
  // Rows: 1 root, 2 A, 3 A1, 4 A1a, 5 A2, 6 B.
  const Case cases[] = {
      {"current and last row", {6}, 6, {6}, 5},
      {"nothing selected", {}, 3, {}, -1},
      {"a subtree is passed over", {2}, 2, {2}, 6},
      {"upwards past a subtree", {3, 6}, 6, {3, 6}, 5},
      {"the root stays, the others go", {1, 3}, 3, {3}, 5},
      {"the root alone", {1}, 1, {}, 2},
  };
  for (const Case& c : cases) {
    TreeGrid g;
    ShowTree(g.grid, g.root);
    g.grid.SetCurrentCell(c.current, 3, false, false, false, false);
    for (int row : c.selected) g.grid.GetSelection()->SelectRow(row);
    std::vector<CMapObject*> topics;
    const int target = g.grid.PlanTopicRemoval(topics);
    std::vector<CMapObject*> expected;
    for (int row : c.removed) expected.push_back(g.grid.GetRow(row)->m_pData);
    EXPECT_EQ(topics, expected) << c.name;
    if (!c.removed.empty()) EXPECT_EQ(target, c.target) << c.name;
    // The plan leaves the selection as it found it.
    EXPECT_EQ(SelectedRows(g.grid), c.selected) << c.name;
  }
}

TEST(GridTree, AddTopicOnAHeaderOnlyGridDoesNothing) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  RecordingEditor editor;
  editor.m_pGrid = &g.grid;
  g.grid.GetColumn(3)->m_pEditor = &editor;
  g.grid.AddTopic(false);
  g.grid.AddTopic(true);
  EXPECT_EQ(g.grid.GetRowCount(), 1);
  EXPECT_TRUE(editor.begun.empty());
  g.grid.DeleteSelectedTopics();
  g.grid.RunStructureCommand(1, -1, 0);
  EXPECT_EQ(g.grid.GetRowCount(), 1);
}

namespace {
// A real map: a theme with five main branches, shown as an outline.
struct MapGrid : move_scene::Scene {
  MapGrid() : grid(&host, &bars, &mouse, &keys, &edits) {
    theme = AddTheme(1);
    for (int i = 0; i < 5; ++i) branches.push_back(AddTopic(2 + i, {400, 200.0 * i}, theme));
    AddOutlineColumns(grid);
    ShowTree(grid, theme);
  }
  FakeHost host;
  FakeScrollBars bars;
  CGridCrossMouseSource mouse;
  CGridCrossKeySource keys;
  CGridCrossEditSource edits;
  CGridCross grid;
  CShapeObject* theme = nullptr;
  std::vector<CMapObject*> branches;
};
}  // namespace

TEST(GridTree, IndentKeepsTheSameTopicsSelectedAndCurrent) {
  MapGrid m;
  ASSERT_EQ(m.grid.GetRowCount(), 7);
  const int rows[] = {3, 4, 5};
  for (int row : rows) m.grid.GetSelection()->SelectRow(row);
  m.grid.SetCurrentCell(4, 3, false, false, false, false);
  std::vector<CMapObject*> picked;
  for (int row : rows) picked.push_back(m.grid.GetRow(row)->m_pData);
  m.grid.RunStructureCommand(1, -1, 0);
  // The three became children of the branch above them.
  EXPECT_EQ(move_scene::Children(m.branches[0]), picked);
  std::vector<CMapObject*> selected;
  for (int row : SelectedRows(m.grid)) selected.push_back(m.grid.GetRow(row)->m_pData);
  EXPECT_EQ(selected, picked);
  EXPECT_EQ(m.grid.GetRow(m.grid.GetCurrentRow())->m_pData, picked[1]);
}

// The scene has no Branches masters, so the map adds nothing; the flag is
// set before the map operation is asked.
TEST(GridTree, SubTopicAddedUnderACollapsedTopicExpandsIt) {
  MapGrid m;
  COutlineGridAdapter adapter;
  m.branches[1]->m_Expanded = 0;
  adapter.AddTopic(m.branches[1], true);
  EXPECT_EQ(m.branches[1]->m_Expanded, 1);
  // A plain topic beside a collapsed branch leaves it collapsed; beside a
  // central theme the theme opens.
  m.branches[2]->m_Expanded = 0;
  adapter.AddTopic(m.branches[2], false);
  EXPECT_EQ(m.branches[2]->m_Expanded, 0);
  m.theme->m_Expanded = 0;
  adapter.AddTopic(m.theme, false);
  EXPECT_EQ(m.theme->m_Expanded, 1);
}
