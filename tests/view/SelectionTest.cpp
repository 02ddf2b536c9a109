// The map view's selection list on small pages of a real map window.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/controls/CTextNoteBar.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "core/PageEditStamp.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/ExtentRect.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapBuildSupport.h"
#include "view/mapview/CSelectionList.h"

namespace {

using shape_scene::SetPlain;

// A shape that counts what the selection asks of it to repaint its handles.
class SelectionCountingBox : public CShapeObject {
 public:
  void InvalidateArea() override { ++invalidated; }
  void AddToolHandleArea(CDoubleRect& rect, int tool) override {
    ++handleAreas;
    lastRect = &rect;
    lastTool = tool;
  }
  int invalidated = 0;
  int handleAreas = 0;
  const CDoubleRect* lastRect = nullptr;
  int lastTool = -1;
};

// The "SmartSelection" setting as the application would answer it.
class SmartSelectionSetting : public IAppOptions {
 public:
  explicit SmartSelectionSetting(int on) : m_on(on), m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~SmartSelectionSetting() override { SetAppOptions(m_previous); }
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "SmartSelection" ? m_on : fallback;
  }

 private:
  int m_on;
  IAppOptions* m_previous;
};

class CountingNoteBar : public CTextNoteBar {
 public:
  void CommitNote() override {
    ++commits;
    CTextNoteBar::CommitNote();
  }
  int commits = 0;
};

// A map window whose view shows page 0, bound by hand to the view's page
// context, with topics grown from the real Branches masters.
class Selection : public map_build::MapOperationsFixture {
 protected:
  CMapPage* Page() { return m_document->m_Drawing.GetPage(0); }

  // A member of group with the page's context and frame, its pin at (x, y).
  template <class T>
  T* Add(CGroupObject* group, T* object, double x = 0, double y = 0, double w = 40, double h = 20) {
    PlaceMember(group, object, x, y, w, h);
    const CPointTransform frame = group->GetLocalFrame();
    object->SetWorldTransform(&frame);
    return object;
  }
  CShapeObject* AddBox(CGroupObject* group, double x = 0, double y = 0) {
    CShapeObject* shape = Add(group, new CShapeObject, x, y);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 40, 20), true);
    return shape;
  }

  // A central theme with a main branch and a sub-topic under it; whatever
  // the operations selected on the way is deselected.
  void GrowTopics() {
    ASSERT_TRUE(m_masters.Loaded());
    m_theme = AddBox(m_root, 500, 400);
    m_mainTopic = m_ops->AddTopic(m_theme, 1);
    ASSERT_NE(m_mainTopic, nullptr);
    m_subTopic = m_ops->AddTopic(m_mainTopic, 1);
    ASSERT_NE(m_subTopic, nullptr);
    ASSERT_EQ(m_mainTopic->m_TreeLevel, 1);
    ASSERT_EQ(m_subTopic->m_TreeLevel, 2);
    m_view->ClearSelection(-1);
  }

  std::vector<CMapObject*> Selected() {
    std::vector<CMapObject*> objects;
    const CSelectionList& list = *m_view->GetSelection();
    for (int i = 0; i < list.GetSize(); ++i) objects.push_back(list[i]->m_pObject);
    return objects;
  }
  std::vector<CMapObject*> Remembered() {
    std::vector<CMapObject*> objects;
    for (int i = 0; i < m_view->m_tempObjects.GetSize(); ++i) objects.push_back(m_view->m_tempObjects[i]);
    return objects;
  }

  CShapeObject* m_theme = nullptr;
  CMapObject* m_mainTopic = nullptr;
  CMapObject* m_subTopic = nullptr;
};

// The count of entries naming each object, kept beside the list, against a
// scan of the entries after every edit of a long run of random ones: adds
// and inserts that name an object twice or give it as another's focus,
// removals anywhere, changed objects and emptying the list, over enough
// objects that the counts' table grows and closes the holes of removals.
TEST(SelectionList, CountsWhatTheEntriesNameAsAScanOfThemDoes) {
  std::vector<std::unique_ptr<CShapeObject>> objects;
  for (int i = 0; i < 120; ++i) objects.push_back(std::make_unique<CShapeObject>());
  std::vector<std::unique_ptr<CSelectionEntry>> owned;
  CSelectionList list;
  std::mt19937 random(44);
  auto pick = [&]() -> CMapObject* {
    // Now and then no focus of its own, or none at all.
    const int at = static_cast<int>(random() % (objects.size() + 4));
    return at < static_cast<int>(objects.size()) ? objects[static_cast<std::size_t>(at)].get() : nullptr;
  };
  auto scan = [&](const CMapObject* object) {
    int count = 0;
    for (int i = 0; i < list.GetSize(); ++i) {
      const CSelectionEntry* entry = list[i];
      if (entry->m_pObject == object) ++count;
      if (entry->m_pFocus != entry->m_pObject && entry->m_pFocus == object) ++count;
    }
    return count;
  };
  for (int step = 0; step < 4000; ++step) {
    const unsigned kind = random() % 100;
    if (kind < 45 || list.GetSize() == 0) {
      CMapObject* object = pick();
      if (object == nullptr) object = objects[0].get();
      owned.push_back(std::make_unique<CSelectionEntry>(object));
      if (random() % 3 == 0) owned.back()->m_pFocus = pick();
      if (random() % 2 == 0)
        list.Add(owned.back().get());
      else
        list.InsertAt(static_cast<int>(random() % static_cast<unsigned>(list.GetSize() + 1)), owned.back().get());
    } else if (kind < 85) {
      list.RemoveAt(static_cast<int>(random() % static_cast<unsigned>(list.GetSize())));
    } else if (kind < 99) {
      CSelectionEntry* entry = list[static_cast<int>(random() % static_cast<unsigned>(list.GetSize()))];
      CMapObject* object = pick();
      list.SetObjects(entry, object != nullptr ? object : objects[1].get(), random() % 2 == 0 ? object : pick());
    } else {
      list.RemoveAll();
    }
    for (const auto& object : objects) ASSERT_EQ(list.CountNaming(object.get()), scan(object.get())) << "step " << step;
    ASSERT_EQ(list.CountNaming(nullptr), 0);
  }
}

TEST_F(Selection, AMemberDeepInAGroupIsTheFocusOfItsTopLevelGroupsEntry) {
  auto* outer = Add(m_root, new CGroupObject, 200, 200, 100, 100);
  auto* inner = Add(outer, new CGroupObject, 50, 50, 60, 60);
  CShapeObject* member = AddBox(inner, 30, 30);

  m_view->AddToSelection(member, 1, 1);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{outer});
  EXPECT_EQ(m_view->FindInSelection(member), 0);
  EXPECT_EQ(m_view->FindInSelection(outer), 0);
  EXPECT_EQ(m_view->GetSelectionFocus(member), member);
  EXPECT_EQ(m_view->GetSelectionFocus(outer), member);
  EXPECT_EQ(m_view->FindInSelection(inner), -1);
  EXPECT_EQ(m_view->GetSelectionFocus(inner), nullptr);

  // The group's frame is not hit while a member holds the focus.
  CDoublePoint outerEdge;
  outer->LocalToWorld(&outerEdge, CDoublePoint(0, 50));
  CDoublePoint outerCentre;
  outer->LocalToWorld(&outerCentre, CDoublePoint(50, 50));
  EXPECT_EQ(m_view->HitTestFocus(outer, outerEdge), 0);
  ASSERT_EQ(m_view->SetSelectionFocus(outer, outer), 1);
  EXPECT_EQ(m_view->HitTestFocus(outer, outerEdge), 1);
  EXPECT_EQ(m_view->HitTestFocus(outer, outerCentre), 0);

  // Selecting again adds no entry; only groups take a focus.
  m_view->AddToSelection(member, 1, 1);
  EXPECT_EQ(m_view->GetSelection()->GetSize(), 1);
  CShapeObject* box = AddBox(m_root, 10, 10);
  m_view->AddToSelection(box, 1, 1);
  EXPECT_EQ(m_view->SetSelectionFocus(box, box), 0);
  EXPECT_EQ(m_view->SetSelectionFocus(inner, member), 0);

  // Without top level the member is selected itself; a group that does not
  // lead to the shown root is selected as given.
  m_view->ClearSelection(-1);
  m_view->AddToSelection(member, 1, 0);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{member});
  m_view->ClearSelection(-1);
  CGroupObject loose;
  CShapeObject* stray = AddBox(&loose);
  m_view->AddToSelection(stray, 1, 1);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{stray});
  m_view->ClearSelection(-1);
}

TEST_F(Selection, ATopicIsSelectedWholeAndStaysItsOwnFocus) {
  GrowTopics();
  auto* topic = dynamic_cast<CGroupObject*>(m_mainTopic);
  ASSERT_NE(topic, nullptr);
  ASSERT_GT(topic->GetMemberCount(), 0);
  CMapObject* member = topic->GetMember(0);

  m_view->AddToSelection(member, 1, 1);
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{topic});
  EXPECT_EQ(m_view->GetSelectionFocus(topic), topic);
  EXPECT_EQ(m_view->SetSelectionFocus(topic, member), 1);
  EXPECT_EQ(m_view->GetSelectionFocus(topic), topic);
}

TEST_F(Selection, HiddenLockedAndBranchDepthBlockedObjectsAndGuidesStayUnselected) {
  GrowTopics();
  CDrawing& drawing = m_document->m_Drawing;
  drawing.SetLayerVisible(1, 0);
  drawing.SetLayerLocked(2, 1);
  CShapeObject* hidden = AddBox(m_root);
  hidden->m_LayerIndex = 1;
  CShapeObject* locked = AddBox(m_root);
  locked->m_LayerIndex = 2;
  CShapeObject* open = AddBox(m_root);
  open->m_LayerIndex = 3;
  auto* guide = Add(m_root, new CGuideObject);

  const struct {
    const char* name;
    CMapObject* object;
    int depth;
    int guideGlue;
    bool selected;
  } cases[] = {
      {"hidden layer", hidden, -1, 1, false},
      {"locked layer", locked, -1, 1, false},
      {"open layer", open, -1, 1, true},
      {"sub-topic below the shown depth", m_subTopic, 1, 1, false},
      {"main topic within the shown depth", m_mainTopic, 1, 1, true},
      {"sub-topic with every level shown", m_subTopic, -1, 1, true},
      {"guide while boxes glue to guides", guide, -1, 1, true},
      {"guide while they do not", guide, -1, 0, false},
  };
  for (const auto& c : cases) {
    Page()->SetTopicLevelLimit(c.depth);
    drawing.m_GuideGlue = c.guideGlue;
    m_view->AddToSelection(c.object, 1, 1);
    EXPECT_EQ(m_view->FindInSelection(c.object) == 0, c.selected) << c.name;
    m_view->ClearSelection(-1);
  }
  Page()->SetTopicLevelLimit(-1);
}

TEST_F(Selection, CrossingTwentyFiveRepaintsEveryHandleUnlessPointsAreEdited) {
  m_context->m_Tool = 7;
  std::vector<SelectionCountingBox*> boxes;
  for (int i = 0; i < 27; ++i) boxes.push_back(Add(m_root, new SelectionCountingBox, 50.0 * i, 10));
  auto resetCounts = [&] {
    for (SelectionCountingBox* box : boxes) box->invalidated = box->handleAreas = 0;
  };
  // Each box: how many times its extent and its handle area were added.
  auto counts = [&] {
    std::vector<int> result;
    for (SelectionCountingBox* box : boxes) result.push_back(box->invalidated * 10 + box->handleAreas);
    return result;
  };
  auto only = [](std::initializer_list<int> marked, int from, int to) {
    std::vector<int> result(27, 0);
    for (int i = from; i < to; ++i) result[i] = 11;
    for (int i : marked) result[i] = 11;
    return result;
  };

  for (int i = 0; i < 25; ++i) m_view->AddToSelection(boxes[i], 1, 1);
  EXPECT_EQ(boxes[24]->lastRect, &m_context->m_DirtyRect);
  EXPECT_EQ(boxes[24]->lastTool, 7);
  EXPECT_EQ(counts(), only({}, 0, 25)) << "each box once, when it was added";

  resetCounts();
  m_view->AddToSelection(boxes[25], 1, 1);
  EXPECT_EQ(counts(), only({}, 0, 26)) << "25 -> 26";
  resetCounts();
  m_view->RemoveFromSelection(boxes[3], 1);
  EXPECT_EQ(counts(), only({}, 0, 26)) << "26 -> 25: the removed box and the 25 left";
  resetCounts();
  m_view->RemoveFromSelection(boxes[4], 1);
  EXPECT_EQ(counts(), only({4}, 0, 0)) << "25 -> 24";

  m_view->AddToSelection(boxes[3], 1, 1);
  m_view->AddToSelection(boxes[4], 1, 1);
  resetCounts();
  m_view->m_bPointEdit = 1;
  m_view->RemoveFromSelection(boxes[25], 1);
  m_view->AddToSelection(boxes[26], 1, 1);
  EXPECT_EQ(counts(), only({25, 26}, 0, 0)) << "while points are edited";
}

// A selection change takes the handle state of an object that a selection
// change repainted before as it stands only while no edit, batch or drag
// came between. Bounds changed behind everything's back show it: after the
// stamp moved on, inside a batch and during a drag, clearing the
// selection works the extent out from them again.
TEST_F(Selection, ARepaintTakesTheHandleStateAsItStandsOnlyWithNoEditBatchOrDragBetween) {
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> between;
    std::function<void()> after;
  };
  const auto nothing = [] {};
  const Case cases[] = {
      {"the edit stamp moved on", nothing, [] { CPageEditStamp::Bump(); }, nothing},
      {"a batch is open", [&] { Page()->BeginBatch(); }, nothing, [&] { Page()->EndBatch(); }},
      {"a drag is pending", [&] { m_context->SetDragMode(1); }, nothing, [&] { m_context->SetDragMode(0); }},
  };
  CShapeObject* box = AddBox(m_root, 100, 100);
  box->SetBoundsCorners(CDoublePoint(80, 90), CDoublePoint(120, 110));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    m_view->AddToSelection(box, 1, 1);
    ASSERT_EQ(m_view->GetSelectionCount(), 1);
    box->m_BoundsCorner2.x += 30;
    c.between();
    m_view->ClearSelection(-1);
    const CDoubleRect worked = ExtentFromBounds(*box);
    EXPECT_EQ(box->m_ExtentRect.right, worked.right);
    EXPECT_EQ(box->m_ExtentRect.left, worked.left);
    c.after();
  }
}

// Adds along the page's member list read ahead the members that follow and
// tell the next one its place, which must be where a scan finds it, after
// random inserts and moves that leave older places wrong; what the adds
// select and repaint is what the same adds from the last member give.
TEST_F(Selection, AddsAlongAChangingMemberListTellEachNextMemberItsPlace) {
  std::mt19937 random(48);
  for (int i = 0; i < 30; ++i) AddBox(m_root, 50.0 * i, 10.0 * (i % 7));
  for (int round = 0; round < 40; ++round) {
    // A member moved elsewhere, or a new one put anywhere: the places of
    // those between shift.
    const bool moving = random() % 3 == 0;
    const int from = moving ? static_cast<int>(random() % static_cast<unsigned>(m_root->GetMemberCount()))
                            : (AddBox(m_root, 13.0 * round, 7.0 * round), m_root->GetMemberCount() - 1);
    CMapObject* moved = m_root->GetMember(from);
    m_root->RemoveMember(from);
    m_root->InsertMember(static_cast<int>(random() % static_cast<unsigned>(m_root->GetMemberCount() + 1)), moved);
    moved->SetGroup(m_root);
    const int count = m_root->GetMemberCount();
    const int first = static_cast<int>(random() % static_cast<unsigned>(count));
    std::vector<CMapObject*> along;
    for (int i = first; i < count; ++i) along.push_back(m_root->GetMember(i));

    m_view->ClearSelection(-1);
    m_context->m_DirtyRect = CDoubleRect();
    // The first add knows its place from its insert or from no one.
    m_root->GetMember(first)->m_IndexHint = first;
    for (CMapObject* object : along) m_view->AddToSelection(object, 1, 1);
    ASSERT_EQ(Selected(), along) << "round " << round;
    for (int i = first; i < count; ++i) ASSERT_EQ(m_root->GetMember(i)->m_IndexHint, i) << "round " << round;
    const CDoubleRect forward = m_context->m_DirtyRect;

    m_view->ClearSelection(-1);
    m_context->m_DirtyRect = CDoubleRect();
    for (auto object = along.rbegin(); object != along.rend(); ++object) m_view->AddToSelection(*object, 1, 1);
    const CDoubleRect backward = m_context->m_DirtyRect;
    EXPECT_EQ(forward.left, backward.left) << "round " << round;
    EXPECT_EQ(forward.right, backward.right) << "round " << round;
    EXPECT_EQ(forward.top, backward.top) << "round " << round;
    EXPECT_EQ(forward.bottom, backward.bottom) << "round " << round;
  }
}

TEST_F(Selection, ClearSelectionByCode) {
  GrowTopics();
  CShapeObject* box = AddBox(m_root);
  auto* guide = Add(m_root, new CGuideObject);
  CShapeObject* attached = AddBox(m_root);
  attached->SetElementType(24);
  attached->m_pAttachedTo = m_subTopic;
  CShapeObject* relationship = AddBox(m_root);
  relationship->SetElementType(21);
  relationship->m_pGluedBegin = m_mainTopic;
  relationship->m_pGluedEnd = m_subTopic;
  CShapeObject* toTheme = AddBox(m_root);
  toTheme->SetElementType(21);
  toTheme->m_pGluedEnd = m_theme;
  const std::vector<CMapObject*> all{box, guide, m_mainTopic, m_subTopic, attached, relationship, toTheme};

  const struct {
    int code;
    int depth;
    std::vector<CMapObject*> left;
  } cases[] = {
      {-1, -1, {}},
      {-2, -1, {box, m_mainTopic, m_subTopic, attached, relationship, toTheme}},
      {-3, -1, all},
      {-4, -1, all},
      {-4, 1, {box, guide, m_mainTopic, toTheme}},
      {-4, 2, all},
  };
  for (const auto& c : cases) {
    Page()->SetTopicLevelLimit(-1);
    for (CMapObject* object : all) m_view->AddToSelection(object, 1, 1);
    ASSERT_EQ(Selected(), all);
    for (CMapObject* object : all) object->m_HitIndex = 2;
    m_view->m_bPointEdit = 1;
    Page()->SetTopicLevelLimit(c.depth);
    EXPECT_EQ(m_view->ClearSelection(c.code), 0);
    EXPECT_EQ(Selected(), c.left) << c.code << " at depth " << c.depth;
    EXPECT_EQ(m_view->m_bPointEdit, 0) << c.code;
    EXPECT_EQ(box->m_HitIndex, c.code == -3 || c.code == -1 ? -1 : 2) << c.code;
    Page()->SetTopicLevelLimit(-1);
    m_view->ClearSelection(-1);
  }

  // Nothing selected: nothing to do, the point-edit flag included.
  m_view->m_bPointEdit = 1;
  EXPECT_EQ(m_view->ClearSelection(-1), 0);
  EXPECT_EQ(m_view->m_bPointEdit, 1);
  m_view->m_bPointEdit = 0;
  // The links were made by hand; the objects must not follow them when the
  // page goes.
  attached->m_pAttachedTo = nullptr;
  relationship->m_pGluedBegin = relationship->m_pGluedEnd = nullptr;
  toTheme->m_pGluedEnd = nullptr;
}

TEST_F(Selection, RemovingAnUnselectedObjectStillResetsItsActiveHandle) {
  CShapeObject* box = AddBox(m_root);
  box->m_HitIndex = 3;
  m_view->RemoveFromSelection(box, 1);
  EXPECT_EQ(box->m_HitIndex, -1);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(Selection, SmartSelectionRemembersTheLastGroupAndTogglesIt) {
  CShapeObject* a = AddBox(m_root, 0);
  CShapeObject* b = AddBox(m_root, 100);
  CShapeObject* c = AddBox(m_root, 200);
  using List = std::vector<CMapObject*>;
  {
    SmartSelectionSetting smart(1);
    for (CMapObject* object : {a, b, c}) m_view->AddToSelection(object, 1, 1);
    EXPECT_EQ(Remembered(), (List{a, b, c}));
    m_view->ClearSelection(-1);
    EXPECT_EQ(Remembered(), (List{a, b, c}));

    // A plain click on a remembered object brings the group back.
    m_view->SmartSelect(b);
    EXPECT_EQ(Selected(), (List{b, a, c}));
    EXPECT_EQ(Remembered(), (List{a, b, c}));

    m_view->MakePrimarySelection(c);
    EXPECT_EQ(Selected(), (List{c, b, a}));
    EXPECT_EQ(Remembered(), (List{c, a, b}));
    // Clicking the primary object again: it alone, then its group again.
    m_view->MakePrimarySelection(c);
    EXPECT_EQ(Selected(), (List{c}));
    m_view->MakePrimarySelection(c);
    EXPECT_EQ(Selected(), (List{c, a, b}));
    EXPECT_EQ(Remembered(), (List{c, a, b}));

    // The document's removal forgets the object in the order too.
    m_document->RemoveFromSelections(a);
    EXPECT_EQ(Selected(), (List{c, b}));
    EXPECT_EQ(Remembered(), (List{c, b}));
    m_view->ClearSelection(-1);
    m_view->m_tempObjects.RemoveAll();
  }
  {
    SmartSelectionSetting plain(0);
    for (CMapObject* object : {a, b, c}) m_view->AddToSelection(object, 1, 1);
    EXPECT_TRUE(Remembered().empty());
    m_view->ClearSelection(-1);
    m_view->SmartSelect(b);
    EXPECT_EQ(Selected(), (List{b}));
    m_view->AddToSelection(a, 1, 1);
    m_view->MakePrimarySelection(a);
    EXPECT_EQ(Selected(), (List{a, b}));
    m_view->MakePrimarySelection(a);
    EXPECT_EQ(Selected(), (List{a, b}));
  }
}

TEST_F(Selection, MakingAMemberSelectionPrimaryGivesTheFocusBackToItsGroup) {
  CShapeObject* box = AddBox(m_root);
  auto* group = Add(m_root, new CGroupObject, 200, 200, 100, 100);
  CShapeObject* member = AddBox(group, 10, 10);
  m_view->AddToSelection(box, 1, 1);
  m_view->AddToSelection(member, 1, 1);
  ASSERT_EQ(m_view->GetSelectionFocus(group), member);
  m_view->MakePrimarySelection(member);
  EXPECT_EQ(Selected(), (std::vector<CMapObject*>{group, box}));
  EXPECT_EQ(m_view->GetSelectionFocus(group), group);
  EXPECT_EQ(m_view->GetPrimarySelection(), group);
  EXPECT_EQ(m_view->GetSelectionCount(), 2);
}

TEST_F(Selection, TheDocumentReplacesAndDeselectsInTheView) {
  CShapeObject* box = AddBox(m_root);
  auto* group = Add(m_root, new CGroupObject, 200, 200, 100, 100);
  CShapeObject* member = AddBox(group, 10, 10);
  auto* guide = Add(m_root, new CGuideObject);
  CShapeObject* fresh = AddBox(m_root);
  CShapeObject* other = AddBox(m_root);
  {
    SmartSelectionSetting smart(1);
    for (CMapObject* object : std::vector<CMapObject*>{box, member, guide}) m_view->AddToSelection(object, 1, 1);
  }
  CSelectionEntry* entry = m_view->GetSelection()->GetAt(1);
  entry->m_points.Add(CSelectedPoint{0, 1, 2});
  entry->m_nPointKind = 3;

  // Replacing in place: object and focus, and once in the remembered order.
  m_document->ReplaceObjectInViews(member, fresh);
  EXPECT_EQ(entry->m_pObject, group);
  EXPECT_EQ(entry->m_pFocus, fresh);
  EXPECT_EQ(entry->m_nPointKind, 3);
  m_document->ReplaceObjectInViews(box, other);
  EXPECT_EQ(Remembered(), (std::vector<CMapObject*>{other, group, guide}));

  // Replacing the entry: the new object is both, its points are gone.
  m_document->ReplaceSelectedObject(fresh, member);
  EXPECT_EQ(entry->m_pObject, member);
  EXPECT_EQ(entry->m_pFocus, member);
  EXPECT_EQ(entry->m_points.GetSize(), 0);
  EXPECT_EQ(entry->m_nPointKind, -1);
  m_document->ReplaceSelectedObject(box, fresh);
  EXPECT_EQ(Selected(), (std::vector<CMapObject*>{other, member, guide}));

  int first = 5;
  EXPECT_EQ(m_view->CountSelectedNonGuides(&first), 2);
  EXPECT_EQ(first, 0);
  m_document->DeselectInViews(-2);
  EXPECT_EQ(Selected(), (std::vector<CMapObject*>{other, member}));
  m_view->ClearSelection(-1);
  m_view->AddToSelection(guide, 1, 1);
  EXPECT_EQ(m_view->CountSelectedNonGuides(&first), 0);
  EXPECT_EQ(first, -1);
  m_view->ClearSecondObjectList();
  EXPECT_TRUE(Remembered().empty());
}

TEST_F(Selection, EveryAddStoresTheNoteAndClearsTheBarUnlessATopicIsSelected) {
  GrowTopics();
  CShapeObject* box = AddBox(m_root);
  CountingNoteBar bar;
  ASSERT_TRUE(bar.Create("Edit Text Note", m_main, CTextNoteBar::kBarId, WS_CHILD | CBRS_ALIGN_BOTTOM));
  ASSERT_TRUE(bar.CreateContents());
  // A bar that is not shown is left alone.
  m_view->AddToSelection(box, 1, 1);
  EXPECT_EQ(bar.commits, 0);

  bar.ShowBar();
  bar.SetNote(m_view, m_theme, "note", FALSE);
  ASSERT_EQ(bar.GetObject(), m_theme);
  // Also for an object that is selected already.
  m_view->AddToSelection(box, 1, 1);
  EXPECT_EQ(bar.commits, 1);
  EXPECT_EQ(bar.GetObject(), nullptr);
  EXPECT_EQ(m_view->GetSelectionCount(), 1);

  bar.SetNote(m_view, m_theme, "note", FALSE);
  m_view->AddToSelection(m_mainTopic, 1, 1);
  EXPECT_EQ(bar.commits, 2);
  EXPECT_EQ(bar.GetObject(), m_theme) << "a topic's note is loaded, not cleared";
  bar.DestroyWindow();
}

}  // namespace
