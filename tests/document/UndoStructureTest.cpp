// The undo actions that move pages and objects in and out of their lists:
// each survives the apply/reverse round trip over the native bytes, the
// views and page tabs follow, groups and objects come back as the same
// objects at their places, and records that no longer fit the model fail
// with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/ExtentRect.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/ShapeScene.h"

namespace {

using docfakes::RecordingMapView;
using Action = std::unique_ptr<CUndoAction>;

// The bound of a child's Angle inside its group, as the group step has it.
constexpr double kPi = 3.1415926535;

// A page-tab strip that keeps its tabs in order.
struct TabStrip : ILayerBar {
  // The names are taken by value and moved in, so a test can give one list to several strips and
  // each strip then changes its own copy.
  explicit TabStrip(std::vector<std::string> names) : tabs(std::move(names)) {}
  // The unnamed int and BOOL are ignored and the tab goes to the end. A page inserted in the
  // middle therefore reaches its right tab order only if the caller also renames tabs or rebuilds
  // the strip: from P0, P2 a lone AddTab of P1 would give P0, P2, P1.
  BOOL AddTab(const CString& name, int, BOOL) override {
    tabs.emplace_back(static_cast<const char*>(name));
    return TRUE;
  }
  // An index outside the strip is ignored, so a call for a tab that is not there leaves the strip
  // as it was and shows up as a wrong tab list in the test.
  void RemoveTab(int index) override {
    if (index >= 0 && index < static_cast<int>(tabs.size())) tabs.erase(tabs.begin() + index);
  }
  void RenameTab(int index, const CString& name) override {
    if (index >= 0 && index < static_cast<int>(tabs.size())) tabs[static_cast<size_t>(index)] = name;
  }
  // The index is stored without a range check. The start value -1 tells "no tab selected yet" from
  // a real choice of tab 0.
  void SelectTab(int index) override { selected = index; }
  int GetTabCount() override { return static_cast<int>(tabs.size()); }
  std::vector<std::string> tabs;
  int selected = -1;
};

// A map view that shows the page it goes to and counts how often it had to
// empty the list it keeps beside its selection.
class PageView : public RecordingMapView {
 public:
  // The base class handles the call first; pageIndex is then set here, so a test can read which
  // page a view ended on as well as what the base class keeps.
  void GoToPage(int index) override {
    RecordingMapView::GoToPage(index);
    pageIndex = index;
  }
  void ClearSecondObjectList() override { ++secondListClears; }
  int secondListClears = 0;
};

// A document of named pages whose roots draw through one page context, the
// first page current. Shapes are 40 x 20 boxes of plain cells.
struct Map {
  explicit Map(int pageCount = 1) : document(std::make_unique<CPlexarDoc>()) {
    // The unique_ptr owns the document. An MFC document with this flag set deletes itself once its
    // last view is removed, which the RemoveView calls in the destructor would bring about, and
    // the unique_ptr would then delete it a second time.
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = document->m_Drawing;
    docfakes::ReplacePages(drawing, context, pageCount);
  }
  // The members are destroyed in reverse order of declaration, views first and the document later.
  // Taking the views out here, while both sides still exist, keeps the document from holding
  // pointers to destroyed views.
  ~Map() {
    for (auto& view : views) document->RemoveView(view.get());
  }

  // Every page's bounds and handles, as a laid-out page has them.
  void LayOut() {
    for (int i = 0; i < Drawing().GetPageCount(); ++i) {
      Root(i)->LayoutText();
      Root(i)->UpdateChildrenGeometry();
      Root(i)->RefreshGeometry();
      Root(i)->UpdateHandleState();
      // The root covers its bounds exactly, as a page's layout leaves it.
      FitPageRootExtent(*Root(i));
    }
  }

  CDrawing& Drawing() { return document->m_Drawing; }
  CMapPage* Page(int index) { return Drawing().GetPage(index); }
  // The cast is unchecked: it relies on the root of a page being a CGroupObject. The page index is
  // passed on as it comes, so callers have to stay within the page count.
  CGroupObject* Root(int page = 0) { return static_cast<CGroupObject*>(Page(page)->GetRootGroup()); }

  // Builds the shape completely, cells and id first, and then hooks it up: into the group's list,
  // back to the group, to the page context and into the group's frame. The group has to belong to
  // a page of this document already, because the page is looked up from it at the end.
  CShapeObject* AddShape(CGroupObject* group, int id, double x, double y, double angle = 0.0) {
    auto* shape = new CShapeObject;
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 40, 20), true);
    shape_scene::SetPlain(shape->m_Cells.Width, 40);
    shape_scene::SetPlain(shape->m_Cells.Height, 20);
    shape_scene::SetPlain(shape->m_Cells.OriginX, x);
    shape_scene::SetPlain(shape->m_Cells.OriginY, y);
    shape_scene::SetPlain(shape->m_Cells.Angle, angle);
    shape->SetObjectId(id);
    group->AddChild(shape);
    shape->SetGroup(group);
    shape->SetPageContext(group->GetPageContext());
    const CPointTransform frame = group->GetLocalFrame();
    shape->SetWorldTransform(&frame);
    CMapPage* page = Drawing().FindPageOf(group);
    // The highest id is raised but not lowered, so shapes may be added in any id order: after ids
    // 1 to 5 the page stands at 5, and a later shape with id 2 would leave it there.
    if (page->GetHighestObjectId() < id) page->SetHighestObjectId(id);
    return shape;
  }

  // A group out of the document, framed at (x, y) with the size and angle,
  // that a code-2 action builds around objects of the parent.
  CGroupObject* MakeGroup(int id, double x, double y, double angle = 0.0) {
    // The local pin lies in the middle of the 200 x 100 box, so a group at (200, 150) with no
    // angle covers (100, 100) to (300, 200). It joins no list here; the caller hands the pointer
    // to an action as its target.
    auto* group = new CGroupObject;
    shape_scene::SetPlain(group->m_Cells.Width, 200);
    shape_scene::SetPlain(group->m_Cells.Height, 100);
    shape_scene::SetPlain(group->m_Cells.OriginX, x);
    shape_scene::SetPlain(group->m_Cells.OriginY, y);
    shape_scene::SetPlain(group->m_Cells.LocPinX, 100);
    shape_scene::SetPlain(group->m_Cells.LocPinY, 50);
    shape_scene::SetPlain(group->m_Cells.Angle, angle);
    group->ResetChildOffset();
    group->SetObjectId(id);
    // The id counts as used on page 0 before the group is in it, so this helper suits groups bound
    // for page 0. The larger of the two values is kept: with five shapes and id 9 the page goes
    // from 5 to 9.
    Page(0)->SetHighestObjectId(std::max(Page(0)->GetHighestObjectId(), id));
    return group;
  }

  // The shown object and pageIndex have to describe the same page; nothing here checks that they
  // agree. The views are held by unique_ptr, so a reference returned earlier stays valid when the
  // vector grows for a second view.
  PageView& AddView(CMapObject* shown, int pageIndex, std::vector<std::string> tabs = {}) {
    views.push_back(std::make_unique<PageView>());
    PageView& view = *views.back();
    view.shown = shown;
    view.context = &context;
    view.pageIndex = pageIndex;
    // Without tab names the view gets no strip from here. With them the strip belongs to the map,
    // and the view holds a plain pointer to it.
    if (!tabs.empty()) {
      strips.push_back(std::make_unique<TabStrip>(std::move(tabs)));
      view.layerBar = strips.back().get();
    }
    document->AddView(&view);
    return view;
  }

  std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Drawing().GetPageCount(); ++i)
      names.emplace_back(static_cast<const char*>(Page(i)->GetName()));
    return names;
  }

  // Declared first and so destroyed last: the views, and the pages of the document, refer to this
  // context.
  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  std::vector<std::unique_ptr<TabStrip>> strips;
  std::vector<std::unique_ptr<PageView>> views;
};

// The object is the action's target, while the group is named by its handle in the record.
Action UndoStructureRemove(CMapObject* object, CMapObject* group) {
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = group->GetHandle();
  return std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record));
}

// Here the group is the target and the objects stand in the record in the order given, which need
// not be their order in the group.
Action RemoveSet(CMapObject* group, const std::vector<CMapObject*>& objects) {
  auto record = std::make_unique<CObjectSetUndoRecord>();
  for (CMapObject* object : objects) record->m_Objects.Add(object);
  return std::make_unique<CUndoAction>(UndoRemoveObjects, group, std::move(record));
}

// The index is the group's place in the parent's list once the objects have left it. With B and C
// out of A to E, index 1 gives A, group, D, E. With two of five members taken, three remain and 3
// is the highest index that fits.
Action Regroup(CGroupObject* group, CMapObject* parent, int index, const std::vector<CMapObject*>& objects) {
  auto record = std::make_unique<CRegroupUndoRecord>();
  for (CMapObject* object : objects) record->m_Objects.Add(object);
  record->m_ParentHandle = parent->GetHandle();
  record->m_Index = index;
  return std::make_unique<CUndoAction>(UndoRegroup, group, std::move(record));
}

// No target is given: the group to dissolve is found as the member of the parent at the index. The
// positions are the places of its members in the parent's list, such as {1, 2} for B and C among A
// to E. Index -1 names no group and makes an action that succeeds without doing anything.
Action Ungroup(CMapObject* parent, int index, std::vector<int> positions) {
  auto record = std::make_unique<CUngroupUndoRecord>();
  record->m_ParentHandle = parent->GetHandle();
  record->m_Index = index;
  record->m_Positions = std::move(positions);
  return std::make_unique<CUndoAction>(UndoUngroupAt, nullptr, std::move(record));
}

// The page is named by its index, so the action depends on the page list as it stands when
// applied. On a map of two pages, index 1 is the last that works.
Action RemovePage(int index) {
  return std::make_unique<CUndoAction>(UndoRemovePage, nullptr, std::make_unique<CPageIndexUndoRecord>(index, 1));
}

// The two vectors run in parallel, one number to a page. The pages are held as pointers in their
// new order, so the record fits just the set of pages it was made from.
Action PageOrder(const std::vector<CMapPage*>& pages, const std::vector<int>& numbers) {
  auto record = std::make_unique<CPageOrderUndoRecord>();
  record->m_Pages = pages;
  record->m_Numbers = numbers;
  return std::make_unique<CUndoAction>(UndoPageOrder, nullptr, std::move(record));
}

// Applies an action as Undo does and hands back its reverse, which must exist.
Action Applied(Map& map, Action action) {
  // The action is taken by value and ends with this call, after its reverse has been completed. A
  // failure is reported but does not stop the caller, which then receives null. Callers that
  // ignore the answer drop the reverse.
  Action reverse = undotrip::ApplyWithReverse(*map.document, *action);
  EXPECT_NE(reverse, nullptr) << "code " << action->GetCode();
  return reverse;
}

// Root members A..E (ids 1..5) in a row, 60 apart.
std::vector<CShapeObject*> FiveShapes(Map& map) {
  std::vector<CShapeObject*> shapes;
  // The origins run from x = 100 to x = 340, which leaves gaps of 20 between boxes 40 wide. Ids
  // start at 1 and the vector at 0, so shapes[3] is D with id 4.
  for (int i = 0; i < 5; ++i) shapes.push_back(map.AddShape(map.Root(), i + 1, 100 + 60 * i, 100));
  return shapes;
}

// Copies the member pointers in list order, so that comparing two lists checks both the order and
// that they are the very same objects.
std::vector<CMapObject*> Members(const CMapObject* group) {
  std::vector<CMapObject*> members;
  for (int i = 0; i < group->GetMemberCount(); ++i) members.push_back(group->GetMember(i));
  return members;
}

// ---- The round trip over the native bytes ----

TEST(UndoStructure, EveryStructuralCodeRoundTripsThroughTheNativeBytes) {
  struct Case {
    const char* name;
    // Builds the map and answers the action to take round; an action that
    // only exists as a reverse is made by applying its pair first.
    std::function<Action(Map&)> make;
  };
  // Most codes form pairs that reverse each other: 48 with 47, 50 with 49, 2 with 3, 5 with 6.
  // Where the second of a pair needs data that the first took out, make applies the first and
  // returns its reverse.
  const Case cases[] = {
      {"48 takes an object out of its group",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         return UndoStructureRemove(shapes[1], map.Root());
       }},
      {"47 puts it back at its index",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         return Applied(map, UndoStructureRemove(shapes[3], map.Root()));
       }},
      {"50 takes a pasted set out",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         // The set is named as E, A, C. The bytes can match after the reverse only if the objects
         // return to indexes 4, 0 and 2, not if they are put back in the order named.
         return RemoveSet(map.Root(), {shapes[4], shapes[0], shapes[2]});
       }},
      {"49 puts the set back",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         return Applied(map, RemoveSet(map.Root(), {shapes[4], shapes[0], shapes[2]}));
       }},
      {"2 builds a group around members",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         return Regroup(map.MakeGroup(9, 200, 150), map.Root(), 1, {shapes[1], shapes[2]});
       }},
      {"3 dissolves it",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         // The reverse that Applied returns is dropped and an equal step is written by hand: the
         // group now stands at index 1, and its members came from places 1 and 2.
         Applied(map, Regroup(map.MakeGroup(9, 200, 150), map.Root(), 1, {shapes[1], shapes[2]}));
         return Ungroup(map.Root(), 1, {1, 2});
       }},
      {"3 dissolves a turned group flipped on one axis",
       [](Map& map) {
         auto shapes = FiveShapes(map);
         // Both angles and the flip are set before the grouping, which turns the child's cells
         // into the group's frame. A flip on one axis mirrors that frame and so reverses the sense
         // of turning; adding the group's angle back is then not enough to restore the child.
         shapes[2]->m_Cells.Angle.SetDouble(0.25);
         CGroupObject* group = map.MakeGroup(9, 200, 150, 0.5);
         group->m_Cells.FlipX.SetValue(1);
         Applied(map, Regroup(group, map.Root(), 1, {shapes[1], shapes[2]}));
         return Ungroup(map.Root(), 1, {1, 2});
       }},
      {"5 removes a page",
       [](Map& map) {
         // The shape gives the page some content, so the round trip covers what is on the page as
         // well as its entry in the list.
         map.AddShape(map.Root(1), 1, 50, 50);
         return RemovePage(1);
       }},
      {"6 inserts it again",
       [](Map& map) {
         map.AddShape(map.Root(1), 1, 50, 50);
         return Applied(map, RemovePage(1));
       }},
      {"138 reorders the pages",
       [](Map& map) {
         // The last page moves to the front: P2, P0, P1. This order is not its own inverse, since
         // applying it twice gives P1, P2, P0, so a reverse that merely repeated the step would be
         // caught.
         return PageOrder({map.Page(2), map.Page(0), map.Page(1)}, {2, 0, 1});
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Map map(3);
    Action action = each.make(map);
    // Applied can return null, and the helper below dereferences the action. An ASSERT here ends
    // the whole test, while one inside ExpectRoundTrip leaves just that helper and the loop goes
    // on with the next case.
    ASSERT_NE(action, nullptr);
    // Layout comes after make, because make may already have grouped or removed objects, and the
    // first snapshot has to show the finished starting state.
    map.LayOut();
    undotrip::ExpectRoundTrip(*map.document, std::move(action));
  }
}

TEST(UndoStructure, AnUngroupWithNothingToDoAndItsReversesChangeNothing) {
  Map map;
  FiveShapes(map);
  map.LayOut();
  // Passing false skips the check that the bytes differ. The action still has to succeed and yield
  // a reverse, and so does that reverse in its turn.
  undotrip::ExpectRoundTrip(*map.document, Ungroup(map.Root(), -1, {}), false);
  EXPECT_EQ(map.Root()->GetMemberCount(), 5);
}

// ---- Groups ----

class UndoGroups : public ::testing::Test {
 protected:
  // Leaves page 0 as A, group, D, E with B and C inside the group, and keeps the ungroup step as
  // the reverse. The initializers run in the order of the member declarations, so map has to stay
  // ahead of shapes and group, which are built from it.
  UndoGroups() : shapes(FiveShapes(map)), group(map.MakeGroup(9, 200, 150)) {
    reverse = Applied(map, Regroup(group, map.Root(), 1, {shapes[1], shapes[2]}));
  }
  Map map;
  std::vector<CShapeObject*> shapes;
  CGroupObject* group;
  Action reverse;
};

TEST_F(UndoGroups, UndoOfAGroupInTwoViewsOfThePageSelectsTheFormerMembersInBoth) {
  PageView& first = map.AddView(map.Root(), 0);
  PageView& second = map.AddView(map.Root(), 0);
  // One view has just the group selected, the other has E selected before it, which shows what
  // happens to a selection that is partly unrelated to the group.
  first.selection = {group};
  second.selection = {shapes[4], group};

  ASSERT_EQ(reverse->GetCode(), UndoUngroupAt);
  // The group leaves the document for the reverse that Undo keeps.
  Action redo = Applied(map, std::move(reverse));
  EXPECT_EQ(redo->GetTarget(), group);

  EXPECT_EQ(first.selection, (std::vector<CMapObject*>{shapes[1], shapes[2]}));
  // E stays selected and keeps its place; the group drops out and its members follow in member
  // order.
  EXPECT_EQ(second.selection, (std::vector<CMapObject*>{shapes[4], shapes[1], shapes[2]}));
  EXPECT_EQ(first.secondListClears, 1);
  EXPECT_EQ(second.secondListClears, 1);
  EXPECT_EQ(Members(map.Root()), (std::vector<CMapObject*>{shapes[0], shapes[1], shapes[2], shapes[3], shapes[4]}));
}

TEST_F(UndoGroups, UndoThenRedoKeepsTheSameGroupObjectAndId) {
  PageView& view = map.AddView(map.Root(), 0);
  view.selection = {shapes[1], shapes[2]};
  Action regroup = Applied(map, std::move(reverse));
  ASSERT_EQ(regroup->GetCode(), UndoRegroup);
  EXPECT_EQ(regroup->GetTarget(), group);
  EXPECT_EQ(Members(map.Root()).size(), 5u);
  // Just the presence of 9 is checked. While the group is out of the document its id is free for
  // others on the page.
  const std::vector<int>& freeIds = map.Page(0)->GetFreeIds();
  EXPECT_NE(std::find(freeIds.begin(), freeIds.end(), 9), freeIds.end());

  // The same action object that took the group out now puts it back, so the pointer, the id and
  // the members can be compared with the originals.
  Action ungroup = Applied(map, std::move(regroup));
  EXPECT_EQ(map.Root()->GetMember(1), group);
  EXPECT_EQ(group->GetObjectId(), 9);
  EXPECT_EQ(Members(group), (std::vector<CMapObject*>{shapes[1], shapes[2]}));
  EXPECT_EQ(shapes[1]->GetOwningGroup(), group);
  // The id has to leave the free list when the group returns; an id both in use and free could be
  // given to a second object.
  const std::vector<int> freeIdsAfter = map.Page(0)->GetFreeIds();
  EXPECT_EQ(std::find(freeIdsAfter.begin(), freeIdsAfter.end(), 9), freeIdsAfter.end());
  // The view swaps the members it had selected for the group.
  EXPECT_EQ(view.selection, (std::vector<CMapObject*>{group}));
  EXPECT_NE(ungroup, nullptr);
}

TEST_F(UndoGroups, MembersKeepTheirPlaceOnThePageInsideTheGroup) {
  // Shape B sat at (160, 100) on the page; the group's box starts at
  // (200 - 100, 150 - 50).
  EXPECT_DOUBLE_EQ(shapes[1]->m_Cells.OriginX.GetValue(), 60);
  EXPECT_DOUBLE_EQ(shapes[1]->m_Cells.OriginY.GetValue(), 0);
  CDoublePoint page;
  // The cells now hold coordinates relative to the group, so the check maps the shape's pin out
  // through the group's frame. It has to land on the old page position, within a small tolerance
  // for rounding.
  shapes[1]->LocalToWorld(&page, CDoublePoint(shapes[1]->GetLocPinX(), shapes[1]->GetLocPinY()));
  EXPECT_NEAR(page.x, 160, 1e-9);
  EXPECT_NEAR(page.y, 100, 1e-9);
}

// The stored angle is the child's minus the group's, brought into the range by one full turn if
// needed: 3.0 - (-1.0) = 4.0 lies above the upper bound and becomes about -2.28. The bound itself
// stays, and its negative becomes the positive bound. The cases 1e-9 to either side pin down which
// end is open.
TEST(UndoStructure, RegroupingWrapsTheChildAngleIntoTheRangeAboveMinusPiUpToPi) {
  const struct {
    double child;
    double group;
    double stored;
  } cases[] = {
      {1.0, 0.5, 0.5},
      {3.0, -1.0, 4.0 - 2 * kPi},
      {-3.0, 1.0, -4.0 + 2 * kPi},
      {kPi, 0.0, kPi},
      {-kPi, 0.0, kPi},
      {kPi + 1e-9, 0.0, kPi + 1e-9 - 2 * kPi},
      {-kPi + 1e-9, 0.0, -kPi + 1e-9},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::Message() << each.child << " in a group at " << each.group);
    Map map;
    CShapeObject* shape = map.AddShape(map.Root(), 1, 100, 100, each.child);
    Applied(map, Regroup(map.MakeGroup(9, 100, 100, each.group), map.Root(), 0, {shape}));
    // The tolerance is far below the 1e-9 steps at the bounds. It also ties the code to the
    // shortened kPi: two of the fuller value differ from 2 * kPi by about 1.8e-10, enough to fail
    // the wrapped cases.
    EXPECT_NEAR(shape->m_Cells.Angle.GetValue(), each.stored, 1e-12);
  }
}

// ---- Objects leaving and entering groups ----

TEST(UndoStructure, ThreeDeletionsComeBackNewestFirstEachAtItsIndex) {
  Map map;
  auto shapes = FiveShapes(map);
  // One step deletes B, then D, then A; it records newest first.
  std::vector<Action> step;
  // The numbers are places in the original row, not in the shrinking list. Inserting at the front
  // of step puts the newest deletion first, which is the order in which they have to be undone.
  for (int which : {1, 3, 0}) step.insert(step.begin(), Applied(map, UndoStructureRemove(shapes[which], map.Root())));
  ASSERT_EQ(Members(map.Root()), (std::vector<CMapObject*>{shapes[2], shapes[4]}));
  std::vector<int> indexes;
  for (const Action& action : step) indexes.push_back(static_cast<CReinsertUndoRecord*>(action->GetRecord())->m_Index);
  // B left from index 1. In A, C, D, E the shape D stood at 2, and A then left from 0; newest
  // first that reads 0, 2, 1.
  EXPECT_EQ(indexes, (std::vector<int>{0, 2, 1}));

  // The view joins after the deletions, so its selection starts empty and shows just what the
  // returning objects add.
  PageView& view = map.AddView(map.Root(), 0);
  std::vector<Action> redo;
  // From C, E the list grows to A, C, E, then A, C, D, E, then A to E. Starting with B at index 1
  // would give C, B, E, and the stored indexes would no longer fit.
  for (Action& action : step) redo.push_back(Applied(map, std::move(action)));
  EXPECT_EQ(Members(map.Root()),
            (std::vector<CMapObject*>{shapes[0], shapes[1], shapes[2], shapes[3], shapes[4]}));
  // The selection follows the order of return, A, D, B, and not the order in the group.
  EXPECT_EQ(view.selection, (std::vector<CMapObject*>{shapes[0], shapes[3], shapes[1]}));
  const std::vector<int>& freeIds = map.Page(0)->GetFreeIds();
  EXPECT_TRUE(freeIds.empty());
}

TEST(UndoStructure, ObjectsLeaveAndComeBackThroughTheirOwnPageWhileAnotherIsCurrent) {
  Map map(2);
  auto shapes = FiveShapes(map);
  // The objects are on page 0, so code that took the current page for the object's page would free
  // or claim ids on the wrong one.
  map.context.SetCurrentPage(map.Page(1));
  Action reinsert = Applied(map, UndoStructureRemove(shapes[3], map.Root()));
  // The freed id is the id of page 0, where the object was.
  EXPECT_EQ(map.Page(0)->GetFreeIds(), std::vector<int>{4});
  EXPECT_TRUE(map.Page(1)->GetFreeIds().empty());
  EXPECT_EQ(map.context.GetCurrentPage(), map.Page(1));

  Applied(map, std::move(reinsert));
  EXPECT_TRUE(map.Page(0)->GetFreeIds().empty());
  EXPECT_EQ(map.Root()->GetMember(3), shapes[3]);
  EXPECT_EQ(map.context.GetCurrentPage(), map.Page(1));
}

TEST(UndoStructure, ReinsertedSetIsSelectedOncePerObjectInTheViewsOfItsPage) {
  Map map;
  auto shapes = FiveShapes(map);
  PageView& view = map.AddView(map.Root(), 0);
  view.selection = {shapes[4], shapes[2]};
  Action reinsert = Applied(map, RemoveSet(map.Root(), {shapes[4], shapes[2]}));
  EXPECT_TRUE(view.selection.empty());
  // The second list is emptied once for each of the two objects removed.
  EXPECT_EQ(view.secondListClears, 2);

  Applied(map, std::move(reinsert));
  EXPECT_EQ(Members(map.Root()),
            (std::vector<CMapObject*>{shapes[0], shapes[1], shapes[2], shapes[3], shapes[4]}));
  // The set was selected and removed as E, C but comes back selected in member order.
  EXPECT_EQ(view.selection, (std::vector<CMapObject*>{shapes[2], shapes[4]}));
  EXPECT_EQ(view.added, 2);
}

// ---- Pages ----

TEST(UndoStructure, UndoOfAddPageMovesALaterViewBackOneIndexAndDropsOneTab) {
  Map map(3);
  const std::vector<std::string> tabs{"P0", "P1", "P2"};
  PageView& earlier = map.AddView(map.Root(0), 0, tabs);
  PageView& later = map.AddView(map.Root(2), 2, tabs);
  // Kept so that the redo can be checked to bring back this very page and not a copy.
  CMapPage* added = map.Page(1);

  Action redo = Applied(map, RemovePage(1));
  EXPECT_EQ(map.PageNames(), (std::vector<std::string>{"P0", "P2"}));
  // The old third page moves up to index 1 and its page value follows, from 2 to 1.
  EXPECT_EQ(map.Page(1)->GetPageValue(), 1);
  EXPECT_EQ(earlier.pageIndex, 0);
  EXPECT_EQ(later.pageIndex, 1);
  for (PageView* view : {&earlier, &later})
    EXPECT_EQ(static_cast<TabStrip*>(view->layerBar)->tabs, (std::vector<std::string>{"P0", "P2"}));
  EXPECT_EQ(static_cast<TabStrip*>(later.layerBar)->selected, 1);

  // Redo puts the same page back and shows it in every view.
  ASSERT_EQ(redo->GetCode(), UndoInsertPage);
  Applied(map, std::move(redo));
  EXPECT_EQ(map.Page(1), added);
  EXPECT_EQ(map.Page(2)->GetPageValue(), 2);
  // The views showed different pages before the redo, P0 and P2; both now go to the returned page
  // at index 1.
  for (PageView* view : {&earlier, &later}) {
    EXPECT_EQ(view->pageIndex, 1);
    EXPECT_EQ(static_cast<TabStrip*>(view->layerBar)->tabs, tabs);
    EXPECT_EQ(static_cast<TabStrip*>(view->layerBar)->selected, 1);
  }
}

TEST(UndoStructure, PageOrderUndoneFollowsTheViewToItsPage) {
  Map map(3);
  PageView& view = map.AddView(map.Root(2), 2, {"P0", "P1", "P2"});
  Applied(map, PageOrder({map.Page(2), map.Page(0), map.Page(1)}, {0, 1, 2}));
  EXPECT_EQ(map.PageNames(), (std::vector<std::string>{"P2", "P0", "P1"}));
  // The view showed P2 at index 2. It keeps that page, now at index 0, and does not stay at the
  // index.
  EXPECT_EQ(view.pageIndex, 0);
  EXPECT_EQ(static_cast<TabStrip*>(view.layerBar)->tabs, (std::vector<std::string>{"P2", "P0", "P1"}));
  EXPECT_EQ(static_cast<TabStrip*>(view.layerBar)->selected, 0);
}

TEST(UndoStructure, ReorderUndoneAfterAPageWasAddedChangesNothing) {
  Map map(3);
  PageView& view = map.AddView(map.Root(0), 0, {"P0", "P1", "P2"});
  // This record is made while the document has three pages; the page added next leaves it one
  // short.
  Action reorder = PageOrder({map.Page(2), map.Page(1), map.Page(0)}, {2, 1, 0});
  // The page goes straight into the drawing, so the strip gets no tab for it and the tabs checked
  // below stay at three.
  docfakes::AddPage(map.Drawing(), "P3")->SetPageValue(3);
  // Also a record of as many pages as the document, one of them not its own.
  CMapPage stranger;
  // The count fits, four for four, but the stranger stands in the place of P0. Counting is not
  // enough to refuse this record; the pages themselves have to be compared.
  Action foreign = PageOrder({map.Page(3), map.Page(2), map.Page(1), &stranger}, {0, 1, 2, 3});

  for (Action* action : {&reorder, &foreign}) {
    EXPECT_EQ(map.document->ApplyUndoAction(action->get(), TRUE), 0);
    EXPECT_EQ(map.PageNames(), (std::vector<std::string>{"P0", "P1", "P2", "P3"}));
    EXPECT_EQ(map.Page(0)->GetPageValue(), 0);
    EXPECT_EQ(static_cast<TabStrip*>(view.layerBar)->tabs, (std::vector<std::string>{"P0", "P1", "P2"}));
    // The view must not have been told anything, so the check for a fitting record has to come
    // before the first change.
    EXPECT_EQ(view.calls, std::vector<std::string>{});
  }
}

// ---- Records that no longer fit ----

TEST(UndoStructure, RecordsThatNoLongerFitTheModelFailAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<Action(Map&, std::vector<CShapeObject*>&)> make;
  };
  // Makes a code-47 action for a new shape that is in no group. With five members in the root,
  // index 5 would append and 6 is the first that does not fit.
  auto reinsert = [](Map& map, CMapObject* group, int index) {
    auto record = std::make_unique<CReinsertUndoRecord>();
    record->m_GroupHandle = group->GetHandle();
    record->m_Index = index;
    auto* stray = new CShapeObject;
    stray->SetPageContext(&map.context);
    return std::make_unique<CUndoAction>(UndoReinsertObject, stray, std::move(record));
  };
  const Case cases[] = {
      {"47 past the end of the group", [&](Map& map, auto&) { return reinsert(map, map.Root(), 6); }},
      {"47 before the start", [&](Map& map, auto&) { return reinsert(map, map.Root(), -1); }},
      {"47 into a group that is gone",
       [&](Map& map, auto&) {
         // The handle is read while the group lives, and the group is destroyed when this function
         // returns, so the record names an object that no longer exists.
         auto gone = std::make_unique<CGroupObject>();
         return reinsert(map, gone.get(), 0);
       }},
      {"49 with a pair past the grown end",
       [](Map& map, auto&) {
         auto record = std::make_unique<CReinsertObjectsUndoRecord>();
         record->m_GroupHandle = map.Root()->GetHandle();
         record->InsertPair(new CShapeObject, 5);
         // The first pair alone would fit and grow the list from five to six, after which 6 is the
         // highest index. Since 7 is beyond that, the whole set is refused, and the first shape
         // must not stay behind in the group.
         record->InsertPair(new CShapeObject, 7);
         return std::make_unique<CUndoAction>(UndoReinsertObjects, map.Root(), std::move(record));
       }},
      {"48 of an object that is not in the group",
       [](Map& map, auto& shapes) {
         // The group exists and the object is in the document, but on page 0, while this is the
         // root of page 1.
         CGroupObject* other = map.Root(1);
         return UndoStructureRemove(shapes[2], other);
       }},
      {"50 naming an object that is not in the group",
       [](Map& map, auto& shapes) { return RemoveSet(map.Root(1), {shapes[2]}); }},
      {"3 past the parent's members", [](Map& map, auto&) { return Ungroup(map.Root(), 5, {}); }},
      {"3 at a member that is no group", [](Map& map, auto&) { return Ungroup(map.Root(), 2, {2}); }},
      {"2 at an index the parent cannot take",
       [](Map& map, auto& shapes) { return Regroup(map.MakeGroup(9, 0, 0), map.Root(), 4, {shapes[0], shapes[1]}); }},
      {"5 past the last page", [](Map&, auto&) { return RemovePage(2); }},
      {"6 past the end of the page list",
       [](Map&, auto&) {
         // The page is complete, with a root of its own, so that the index is what fails: a list
         // of two pages takes a new one at 2 at most.
         auto* page = new CMapPage;
         page->SetRootGroup(new CGroupObject);
         return std::make_unique<CUndoAction>(UndoInsertPage, nullptr, std::make_unique<CPageUndoRecord>(page, 3, 1));
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Map map(2);
    auto shapes = FiveShapes(map);
    Action action = each.make(map, shapes);
    // Taken after make, which may itself touch the model, as MakeGroup does when it raises the
    // page's highest id.
    const undotrip::Bytes before = undotrip::Snapshot(*map.document);
    // A null answer could also mean that the action was carried out without having a reverse, so
    // the bytes and the members are compared as well.
    EXPECT_EQ(undotrip::ApplyWithReverse(*map.document, *action), nullptr);
    EXPECT_EQ(undotrip::Snapshot(*map.document), before);
    EXPECT_EQ(Members(map.Root()), (std::vector<CMapObject*>{shapes.begin(), shapes.end()}));
  }
}

}  // namespace
