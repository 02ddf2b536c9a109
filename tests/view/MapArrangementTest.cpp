// Arrange Map and Branch Ordering in a real map window: which themes are
// laid out and behind which progress windows, the named undo steps, the
// numbering that follows the order, the checks and drop-down images that
// follow the stored values, and the topic tree of a very deep map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/controls/CToolBarEasy.h"
#include "core/CDrawing.h"
#include "mapstructure/CTopicTree.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/bars/BarTypes.h"
#include "resources/resource.h"
#include "tests/view/MapCommandsSupport.h"

namespace {

using map_commands::MapCommandsFixture;
using map_commands::NumberOf;
using map_commands::Place;

// Mode commands run from 33387, so 33388 stores mode 1. Ordering commands run from 35244, so 35249
// stores order 5.
constexpr UINT kArrangeLeft = 33388;
// This id belongs to the drop-down button's own run, which starts at 33295: 33295 + 2 is mode 2,
// and the tests expect that mode to be stored after the command.
constexpr UINT kArrangeRightList = 33297;
constexpr UINT kOrderLeftFirst = 35249;

// Command() sends WM_COMMAND with SendMessage, which returns after the view has handled it, so a
// test can check the stored mode, the undo list and m_progress.windows on the next line.
class MapArrangement : public MapCommandsFixture {
 protected:
  CDrawing& Drawing() { return m_document->m_Drawing; }
  // Copies the points in the order of the given topics, so a list taken before a command stays as
  // it was while the objects move, and two lists of the same topics compare index by index.
  std::vector<CDoublePoint> Places(const std::vector<CMapObject*>& topics) {
    std::vector<CDoublePoint> places;
    for (CMapObject* topic : topics) places.push_back(Place(topic));
    return places;
  }
  // The size assertion leaves this helper before the loop could index past the shorter list. The
  // tolerance of 1e-6 allows for rounding when places are computed again.
  static void ExpectSamePlaces(const std::vector<CDoublePoint>& a, const std::vector<CDoublePoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].x, b[i].x, 1e-6) << "topic " << i;
      EXPECT_NEAR(a[i].y, b[i].y, 1e-6) << "topic " << i;
    }
  }
};

// The application hands out a Map Management bar with the two drop-down
// buttons as the main frame sets them up.
class MapBarApplication : public ViewApplication {
 public:
  CToolBarEasy* GetMapToolBar() override { return bar; }
  // Not owned. The test declares its bar before the application, so the application is destroyed
  // first and never holds a pointer to a bar that is gone.
  CToolBarEasy* bar = nullptr;
};

TEST_F(MapArrangement, ChecksAndButtonImagesFollowTheStoredValuesAndOutOfRangeReadsAsZero) {
  CToolBarEasy bar;
  ASSERT_TRUE(bar.Create(m_main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(2, 2, 2, 2), 59500));
  const UINT buttons[] = {33295, 35238};
  ASSERT_TRUE(bar.SetButtons(buttons, 2));
  // The list order is not the mode order: 33297 comes second although it stands for mode 2. The
  // checks below therefore derive the expected id from 33295 plus the mode, not from a position in
  // this list.
  const UINT arrangeChoices[] = {33295, 33297, 33296, 33298, 33299};
  const UINT orderChoices[] = {35238, 35239, 35240, 35241, 35242, 35243};
  bar.AddDropDown(0, IDB_DROPDOWN_ARRANGE, 16);
  bar.SetDropDownCommands(0, arrangeChoices, 5);
  bar.AddDropDown(1, IDB_DROPDOWN_ORDER, 16);
  bar.SetDropDownCommands(1, orderChoices, 6);
  MapBarApplication application;
  application.bar = &bar;

  // Asks the view for the state of count consecutive commands and returns the offset of the
  // checked one, or -1 when none is checked. A second check fails the test on the spot.
  auto checkedOf = [&](UINT first, int count) {
    int checked = -1;
    for (int i = 0; i < count; ++i) {
      CCmdUI ui;
      ui.m_nID = first + static_cast<UINT>(i);
      m_view->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
      EXPECT_TRUE(ui.IsEnabled());
      if (ui.GetCheck() == 1) {
        EXPECT_EQ(checked, -1) << "one check only";
        checked = i;
      }
    }
    return checked;
  };
  // The update goes out under the id the button carries at that moment, and the id is read again
  // afterwards because the handler may have replaced it. After mode 4 the button carries 33299,
  // and the next update starts from there.
  auto buttonAfterUpdate = [&](int index) {
    CCmdUI ui;
    ui.m_nID = bar.GetItemID(index);
    ui.m_nIndex = static_cast<UINT>(index);
    m_view->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return bar.GetItemID(index);
  };

  struct Case {
    int stored;
    int shown;
  };
  // Five modes are valid, 0 to 4. Stored 4 checks 33391 and puts 33299 on the button; 7 and -3 lie
  // outside the range and must check 33387 and show 33295, like mode 0.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{0, 0}, Case{7, 0}, Case{-3, 0}}) {
    Drawing().SetArrangementMode(c.stored);
    EXPECT_EQ(checkedOf(33387, 5), c.shown) << "mode " << c.stored;
    EXPECT_EQ(buttonAfterUpdate(0), 33295u + static_cast<UINT>(c.shown)) << "mode " << c.stored;
  }
  // Six orders are valid, 0 to 5, so 6 and -1 are the nearest values outside. Stored 5 checks
  // 35249 and shows 35243.
  for (const Case& c : {Case{5, 5}, Case{3, 3}, Case{0, 0}, Case{6, 0}, Case{-1, 0}}) {
    Drawing().SetMainTopicOrder(c.stored);
    EXPECT_EQ(checkedOf(35244, 6), c.shown) << "order " << c.stored;
    EXPECT_EQ(buttonAfterUpdate(1), 35238u + static_cast<UINT>(c.shown)) << "order " << c.stored;
  }
  // The button shows the image the main frame's strip keeps for the mode.
  Drawing().SetArrangementMode(1);
  buttonAfterUpdate(0);
  Drawing().SetArrangementMode(2);
  buttonAfterUpdate(0);
  EXPECT_EQ(bar.GetItemID(0), 33297u);
  bar.DestroyWindow();
}

TEST_F(MapArrangement, APageWithoutThemeKeepsTheNewModeAsAStepOfItsOwn) {
  // A plain box is no theme, so there is nothing to lay out, yet the mode must still be stored,
  // mark the document modified and be undoable.
  AddBox(300, 300);
  Command(kArrangeLeft);
  EXPECT_EQ(Drawing().GetArrangementMode(), 1);
  EXPECT_TRUE(m_progress.windows.empty());
  EXPECT_EQ(UndoText(), "&Undo Arrange Map\tCtrl+Z");
  EXPECT_TRUE(m_document->IsModified());
  m_document->Undo();
  EXPECT_EQ(Drawing().GetArrangementMode(), 0);

  Command(kOrderLeftFirst);
  EXPECT_EQ(Drawing().GetMainTopicOrder(), 5);
  EXPECT_EQ(UndoText(), "&Undo Branch Ordering\tCtrl+Z");
  m_document->Undo();
  EXPECT_EQ(Drawing().GetMainTopicOrder(), 0);
}

TEST_F(MapArrangement, SelectedThemesAreLaidOutAloneAndAThemeWithoutTopicsGetsNoWindow) {
  CMapObject* first = GrowTheme(300, 300, 3, 2);
  // Copied at once, because the next GrowTheme clears m_mains and m_subs. Three main topics and
  // two sub-topics make five, the upper range expected of the progress window.
  const std::vector<CMapObject*> firstTopics = {m_mains[0], m_mains[1], m_mains[2], m_subs[0], m_subs[1]};
  CMapObject* second = GrowTheme(900, 300, 2, 0);
  const std::vector<CMapObject*> secondTopics = m_mains;
  CMapObject* bare = GrowTheme(600, 700, 0, 0);
  ASSERT_EQ(bare->GetElementType(), 1);
  const auto firstBefore = Places(firstTopics);
  const auto secondBefore = Places(secondTopics);
  const double bareBefore = bare->GetBoundsCorner1()->x;
  // Drops the steps left by growing the themes, so the sizes checked below count the arrange
  // commands alone.
  Undo()->Clear();

  Select({bare, first});
  Command(kArrangeLeft);

  ASSERT_EQ(m_progress.windows.size(), 1u) << "only the theme with topics shows a window";
  EXPECT_EQ(m_progress.windows[0].text, "Arrange Map...");
  EXPECT_EQ(m_progress.windows[0].upper, static_cast<int>(firstTopics.size()));
  EXPECT_GT(m_progress.windows[0].steps, 0);
  const double themeLeft = first->GetBoundsCorner1()->x;
  for (CMapObject* topic : {firstTopics[0], firstTopics[1], firstTopics[2]})
    EXPECT_LT(Place(topic).x, themeLeft) << "every main branch goes left";
  ExpectSamePlaces(Places(secondTopics), secondBefore);
  // Compared exactly, without a tolerance: a theme that has no topics must not move at all, even
  // when it is selected.
  EXPECT_EQ(bare->GetBoundsCorner1()->x, bareBefore);
  // Two themes were selected, but the command must leave a single step that takes back both the
  // mode and the places.
  EXPECT_EQ(Undo()->GetSize(), 1);
  EXPECT_EQ(UndoText(), "&Undo Arrange Map\tCtrl+Z");

  m_document->Undo();
  EXPECT_EQ(Drawing().GetArrangementMode(), 0);
  ExpectSamePlaces(Places(firstTopics), firstBefore);

  // Topics alone in the selection: every theme of the page is laid out.
  m_progress.windows.clear();
  // Index 3 is a sub-topic of the first theme. Two windows follow, one for each theme with topics,
  // and the second theme's topics move although nothing of it was selected.
  Select({firstTopics[3]});
  Command(kArrangeRightList);
  EXPECT_EQ(m_progress.windows.size(), 2u);
  EXPECT_EQ(Drawing().GetArrangementMode(), 2);
  for (CMapObject* topic : secondTopics) EXPECT_GT(Place(topic).x, second->GetBoundsCorner2()->x);

  // The same mode again lays the map out again, as another step.
  Command(kArrangeRightList);
  // The list was not cleared since the previous command, so two more windows make four. The undo
  // list holds the two right-hand arranges; the left one was undone before them and no longer
  // counts.
  EXPECT_EQ(m_progress.windows.size(), 4u);
  EXPECT_EQ(Undo()->GetSize(), 2);
}

// What a repaint must cover of an object: its bounds, its frame's four
// corners on the page when its handles show, and two units around them.
CDoubleRect ExpectedExtent(CMapObject& object) {
  // CDoubleRect takes left, right, top, bottom, unlike CRect. Bounds of 100 to 140 across and 50
  // to 70 down, without handles, give 98, 142, 48, 72 once the margin is added.
  CDoubleRect extent(std::min(object.m_BoundsCorner1.x, object.m_BoundsCorner2.x),
                     std::max(object.m_BoundsCorner1.x, object.m_BoundsCorner2.x),
                     std::min(object.m_BoundsCorner1.y, object.m_BoundsCorner2.y),
                     std::max(object.m_BoundsCorner1.y, object.m_BoundsCorner2.y));
  if ((object.m_TypeWord & (ShowAlignBox | ShowShapeHandles)) != 0) {
    const double w = object.m_Cells.Width.GetValue();
    const double h = object.m_Cells.Height.GetValue();
    // Each corner is converted on its own, since a turned frame can reach beyond the rectangle
    // spanned by two opposite corners.
    for (const CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(w, 0), CDoublePoint(0, h), CDoublePoint(w, h)}) {
      CDoublePoint page;
      object.LocalToWorld(&page, local);
      extent = CDoubleRect(std::min(extent.left, page.x), std::max(extent.right, page.x), std::min(extent.top, page.y),
                           std::max(extent.bottom, page.y));
    }
  }
  return CDoubleRect(extent.left - 2, extent.right + 2, extent.top - 2, extent.bottom + 2);
}

// Every object below group with bounds, as a repaint marks them.
void ForEachBelow(CMapObject* group, const std::function<void(CMapObject&)>& visit) {
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CMapObject* member = group->GetMember(i);
    if (member == nullptr) continue;
    // Both corners at the default point mean no bounds. Such a member is not visited, but the walk
    // still goes on into its own members.
    const bool bounded = !(member->m_BoundsCorner1 == CDoublePoint() && member->m_BoundsCorner2 == CDoublePoint());
    if (bounded) visit(*member);
    ForEachBelow(member, visit);
  }
}

// Touching edges count as inside, so a dirty rectangle that exactly equals an extent passes.
bool Holds(const CDoubleRect& outer, const CDoubleRect& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

TEST_F(MapArrangement, AnAddAmidTheMapAndAnArrangeRepaintWhereEveryObjectWasAndIsAndShowWhatAFreshPaintShows) {
  CMapObject* theme = GrowTheme(1500, 1500, 4, 3);
  ASSERT_NE(theme, nullptr);
  SetClientSize(m_view, 320, 240);
  CRect client;
  m_view->GetClientRect(&client);
  ASSERT_GT(client.Width(), 0);
  // Reads the window row by row, so the same index in two snapshots is the same pixel as long as
  // the client size stays unchanged.
  const auto snapshot = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 0; x < client.Width(); ++x) pixels.push_back(m_driver.Pixel(m_view->GetSafeHwnd(), x, y));
    return pixels;
  };
  const auto fullPaint = [&] {
    m_view->Invalidate(FALSE);
    m_driver.Pump();
  };
  // The steps run one after another on the same map, each starting from the layout the previous
  // one left.
  const std::function<void()> steps[] = {
      [&] {
        CMapObjectArray added;
        m_ops->AddTopicWithText("Added", -1, m_subs[1], added);
        ASSERT_EQ(added.GetSize(), 1);
      },
      [&] { Command(kArrangeLeft); },
      [&] { Command(kArrangeRightList); },
  };
  int step = 0;
  for (const auto& run : steps) {
    SCOPED_TRACE(step++);
    // Starting from a complete paint means that pixels found wrong after the step come from the
    // step's own repaint.
    fullPaint();
    std::vector<std::pair<CMapObject*, CDoubleRect>> before;
    // Records the objects that exist before the step. A topic the step adds is not in this list,
    // so the pixel comparison is what covers it.
    ForEachBelow(m_root, [&](CMapObject& object) { before.emplace_back(&object, ExpectedExtent(object)); });
    // Emptied so that the rectangle read after the step holds just what the step marked.
    m_context->m_DirtyRect = CDoubleRect();

    run();

    const CDoubleRect dirty = m_context->m_DirtyRect;
    int changed = 0;
    for (const auto& [object, was] : before) {
      const CDoubleRect now = ExpectedExtent(*object);
      if (now == was) continue;
      ++changed;
      EXPECT_TRUE(Holds(dirty, was)) << "where object " << object->GetObjectId() << " was";
      EXPECT_TRUE(Holds(dirty, now)) << "where object " << object->GetObjectId() << " is";
      // The extent stored in the object must already match its new position, or the next change
      // would mark the wrong area as the old one.
      EXPECT_EQ(object->m_ExtentRect, now) << "object " << object->GetObjectId();
    }
    EXPECT_GT(changed, 0) << "the step moved nothing";

    m_driver.Pump();
    // The partial repaint has to be captured before fullPaint, which would paint over anything it
    // missed.
    m_view->RepaintDirtyRect();
    m_driver.Pump();
    const std::vector<COLORREF> repainted = snapshot();
    fullPaint();
    const std::vector<COLORREF> fresh = snapshot();
    // A window of one colour would make the comparison below pass without proving anything.
    ASSERT_NE(std::count(fresh.begin(), fresh.end(), fresh[0]), static_cast<std::ptrdiff_t>(fresh.size()))
        << "the window shows the map";
    int differing = 0;
    for (size_t i = 0; i < fresh.size(); ++i)
      if (repainted[i] != fresh[i]) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(MapArrangement, AnOrderingChangeRenumbersTheTopicsInTheNewSequence) {
  GrowTheme(500, 400, 4, 0);
  const std::vector<CMapObject*> topics = m_mains;
  m_ops->SetPageContext(m_context);
  m_ops->UpdateAutoNumbering(0);
  ASSERT_TRUE(Drawing().IsAutoNumbering());
  // Clockwise from the top, the numbers start on the right; left first,
  // they start on the left.
  CMapObject* theme = topics[0]->GetParent();
  const double themeX = (theme->GetBoundsCorner1()->x + theme->GetBoundsCorner2()->x) / 2;
  // Finds the topic whose mark reads "1" and tells whether it lies left of the theme's centre.
  // Without such a topic the test fails here, whatever is returned.
  auto firstOnLeft = [&] {
    for (CMapObject* topic : topics)
      if (NumberOf(topic) == "1") return Place(topic).x < themeX;
    ADD_FAILURE() << "no topic numbered 1";
    return false;
  };
  ASSERT_FALSE(firstOnLeft());
  // With the list empty, the size of 1 below shows that the new order and the renumbering share
  // one step.
  Undo()->Clear();

  Command(kOrderLeftFirst);
  EXPECT_EQ(Drawing().GetMainTopicOrder(), 5);
  EXPECT_TRUE(firstOnLeft());
  EXPECT_EQ(Undo()->GetSize(), 1);
  EXPECT_EQ(UndoText(), "&Undo Branch Ordering\tCtrl+Z");
  EXPECT_TRUE(m_progress.windows.empty()) << "nothing is laid out directly";
}

// Two main topics leave the theme's left side downwards from the same
// height: the order between them is that of the theme's children as the
// arrange leaves them, which sorting the list reversed twice (the tree the
// count comes from, then the layout) gives, not once.
TEST_F(MapArrangement, MainTopicsLevelOnAReversedSideKeepTheOrderOfTwoSorts) {
  CMapObject* theme = GrowTheme(600, 400, 4, 0);
  const CDoublePoint places[] = {{800, 300}, {800, 500}, {400, 500}, {400, 500}};
  // Index 1 is the control point that Place reads. Topics 0 and 1 go right of the theme, while 2
  // and 3 get the identical point (400, 500), so height cannot decide between them.
  for (size_t i = 0; i < 4; ++i) m_mains[i]->MoveControlPointTo(places[i], 1, false);
  CMapObject* first = m_mains[2];
  CMapObject* second = m_mains[3];
  auto indexOf = [&](CMapObject* topic) {
    for (int i = 0; i < theme->m_Children.GetSize(); ++i)
      if (theme->m_Children[i] == topic) return i;
    return -1;
  };
  ASSERT_LT(indexOf(first), indexOf(second));

  m_view->ArrangeMap(0);

  EXPECT_LT(indexOf(first), indexOf(second)) << "reversed twice, level topics keep their order";
}

TEST_F(MapArrangement, TheTopicTreeOfAVeryDeepMapIsBuiltAndCounted) {
  // A chain of topics far deeper than any call stack would take.
  constexpr int kDepth = 60000;
  std::vector<std::unique_ptr<CShapeObject>> chain;
  for (int i = 0; i < kDepth; ++i) {
    chain.push_back(std::make_unique<CShapeObject>());
    if (i == 0) continue;
    // Both directions are linked by hand: the tree is requested from the deepest topic but must
    // start at the first one, and it must reach all 60000 through the children.
    chain[i]->m_pParent = chain[i - 1].get();
    chain[i - 1]->m_Children.Add(chain[i].get());
  }
  {
    // The caller owns the tree. The inner block destroys it, at full depth, while the objects it
    // refers to still exist.
    const std::unique_ptr<CTopicTree> tree(m_view->BuildTopicTreeOf(chain.back().get()));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRoot()->GetPayload(), chain.front().get()) << "from the map's root";
    EXPECT_EQ(tree->GetRoot()->CountNodes(), kDepth);
  }
  // The links are cut before the vector releases the objects, so no object is destroyed while
  // still tied to a neighbour that may already be gone.
  for (auto& object : chain) {
    object->m_pParent = nullptr;
    object->m_Children.RemoveAll();
  }
  EXPECT_EQ(m_view->BuildTopicTreeOf(nullptr), nullptr);
}

}  // namespace
