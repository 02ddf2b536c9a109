// The group object: its child order, copies, ungrouping, drawing, picking,
// the frame it hands down and the format setters with layer locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CUndoList.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using mapobject_kinds::KindsContext;
using mapobject_kinds::TestBox;
using mapobject_kinds::TestGuide;

// A child that notes when it is drawn and can refuse, or fail, to copy.
class Probe : public CMapObject {
 public:
  // Copy makes another probe with the same list and mode. Refuse answers null and Throw raises a
  // memory exception, the two ways a child's copy can fail inside a group's Clone.
  enum class CloneMode { Copy, Refuse, Throw };
  // With an extent, as every drawable kind has: a group asks only the
  // members whose extents meet the area it draws.
  explicit Probe(std::vector<const Probe*>* drawn = nullptr, CloneMode mode = CloneMode::Copy)
      : m_Drawn(drawn), m_Mode(mode) {
    // The four numbers run left, right, top, bottom, unlike FromLeftTopRightBottom, so the extent
    // is the square from (0, 0) to (10, 10).
    m_ExtentRect = CDoubleRect(0, 10, 0, 10);
  }
  int GetType() const override { return 2; }
  // A group draws its members through this call, so the order of the pointers in the list is the
  // drawing order. TRUE tells the group that something was drawn.
  BOOL IsVisibleInView() override {
    if (m_Drawn != nullptr) m_Drawn->push_back(this);
    return TRUE;
  }
  CMapObject* Clone() const override {
    if (m_Mode == CloneMode::Refuse) return nullptr;
    if (m_Mode == CloneMode::Throw) AfxThrowMemoryException();
    return new Probe(m_Drawn, m_Mode);
  }
  // Borrowed from the test and shared with each copy, so the vector has to outlive the probes that
  // draw. Null switches the recording off.
  std::vector<const Probe*>* m_Drawn;
  CloneMode m_Mode;
};

// A guide line that would be drawn and hit if the group asked it.
class ProbeGuide : public TestGuide {
 public:
  BOOL IsVisibleInView() override {
    ++m_Draws;
    return TRUE;
  }
  // Answers for any point at all, so a group that asked its guides would return this object
  // instead of the one expected.
  CMapObject* HitTestBounds(const CDoublePoint*, int) override { return this; }
  int m_Draws = 0;
};

// A page whose root is a real group, with a context at one page unit per
// ten pixels.
struct GroupPage : mapobject_kinds::KindsPageOf<CGroupObject> {
  GroupPage() { context.SetUnitsPerPixel(0.1); }

  // child joins group as the group's caller adds it.
  template <class T>
  T* Add(CGroupObject& group, T* child, int id = -1) {
    // With the default of -1 the child keeps the id it was built with.
    if (id >= 0) child->SetObjectId(id);
    child->SetGroup(&group);
    child->SetPageContext(&context);
    // AddChild chooses the index itself and puts a shape in front of the first guide, so the child
    // added last is not necessarily the last member.
    group.AddChild(child);
    return child;
  }
  CGroupObject* AddGroup(CGroupObject& parent, int id, int elementType = 0) {
    auto* group = Add(parent, new CGroupObject, id);
    group->SetElementType(elementType);
    return group;
  }
  static void SetBounds(CMapObject* object, double left, double top, double right, double bottom) {
    object->SetBoundsCorners(CDoublePoint(left, top), CDoublePoint(right, bottom));
  }

};

// Records each message and whether the undo list's commit was held while
// it was up, with the program's string table in place; can throw instead
// of answering.
struct ScriptedPrompt : IPrompt {
  // SetPrompt runs in the initialiser list and its result is kept, so the destructor can put the
  // earlier prompt back. The undo list is borrowed and must outlive the prompt, which asks it for
  // its state on each message.
  explicit ScriptedPrompt(CUndoList* list) : undo(list), previous(SetPrompt(this)) {
    AfxSetResourceTables(&TessivoResourceTables());
  }
  // Runs on an early return from a failed ASSERT and during unwinding as well, so no later test
  // finds this prompt or its string table still installed.
  ~ScriptedPrompt() override {
    AfxSetResourceTables(nullptr);
    SetPrompt(previous);
  }
  int ShowMessage(const CString& text, const CString&, UINT type) override {
    // The message is noted before the throw below, so a box that fails is still counted. The
    // commit state has to be read here, while the box is up, because the setter releases it again
    // before it returns.
    shown.push_back({static_cast<const char*>(text), type, undo->IsCommitSuspended() != 0});
    if (fail) throw std::runtime_error("box failed");
    return 1;
  }
  struct Shown {
    std::string text;
    UINT type;
    bool suspended;
  };
  CUndoList* undo;
  IPrompt* previous;
  std::vector<Shown> shown;
  bool fail = false;
};

// Compared with the text that reaches the prompt, so it must match the program's string table
// letter for letter.
const char* const kLayerLocked = "Layer Properties Prevent Complete Execution Of This Command.";

// ---- The child list ----

TEST(GroupObject, AddChildKeepsGuideLinesLast) {
  struct Case {
    const char* before;  // s: a shape, g: a guide
    bool addGuide;
    int expected;
  };
  const Case cases[] = {
      {"", false, 0}, {"", true, 0}, {"sgg", false, 1}, {"sgg", true, 3}, {"gg", false, 0}, {"ss", false, 2},
  };
  for (const Case& c : cases) {
    CGroupObject group;
    // The cast gives both arms of the conditional a common pointer type; a TestGuide pointer and a
    // TestBox pointer have none of their own.
    for (const char* k = c.before; *k != '\0'; ++k)
      group.AddChild(*k == 'g' ? static_cast<CMapObject*>(new TestGuide) : new TestBox);
    CMapObject* added = c.addGuide ? static_cast<CMapObject*>(new TestGuide) : new TestBox;
    // AddChild returns the index it used. With "sgg" a new shape goes to 1, in front of both
    // guides, while a new guide goes to 3, behind them.
    EXPECT_EQ(group.AddChild(added), c.expected) << c.before << (c.addGuide ? " + guide" : " + shape");
    EXPECT_EQ(group.GetMember(c.expected), added);
    // Nothing but guides follows the first guide.
    bool guideSeen = false;
    // Walks the whole list rather than the new child alone, so an insertion that pushed an older
    // shape behind a guide would show as well.
    for (int i = 0; i < group.GetMemberCount(); ++i) {
      const bool guide = group.GetMember(i)->GetType() == 4;
      EXPECT_FALSE(guideSeen && !guide) << c.before;
      guideSeen = guideSeen || guide;
    }
  }
}

TEST(GroupObject, TabWalkPassesLayerLockedChildren) {
  GroupPage p;
  // Only layer 1 is locked. A child on layer 0 or on no layer (-1) can be selected.
  p.drawing.SetLayerLocked(1, 1);
  struct Case {
    std::vector<int> layers;  // per child; -1 none
    int from;
    int next;  // index expected, -1 for null
    int previous;
  };
  const Case cases[] = {
      {{-1, 1}, 0, 0, 0},         // the only other child is locked: back to the start
      {{-1, 1, -1}, 0, 2, 2},     // past the locked middle both ways
      {{1, 1, -1}, 2, 2, 2},      // every other child locked
      {{-1, 0, -1}, 1, 2, 0},     // an unlocked layer counts as selectable
      {{1, -1}, -1, 1, 1},        // a start outside the list ends after one round
      {{1, 1}, 5, -1, -1},        // ... and answers nothing when all are locked
  };
  for (const Case& c : cases) {
    CGroupObject* group = p.AddGroup(p.root, 1);
    for (int layer : c.layers) p.Add(*group, new TestBox)->m_LayerIndex = layer;
    auto at = [&](int i) { return i < 0 ? nullptr : group->GetMember(i); };
    // Both walks go round the ends of the list. With layers {-1, 1, -1} and a start at 0, the next
    // one passes the locked 1 and gives 2, and the previous one wraps from 0 straight to 2. The
    // start itself is the answer when no other child qualifies.
    EXPECT_EQ(group->FindNextSelectable(c.from), at(c.next)) << "from " << c.from;
    EXPECT_EQ(group->FindPrevSelectable(c.from), at(c.previous)) << "from " << c.from;
    // RemoveMember takes the group out of the list without deleting it, so the group is deleted by
    // hand. Each round thus starts with an empty root, where the new group is at index 0.
    p.root.RemoveMember(0);
    delete group;
  }
  CGroupObject empty;
  EXPECT_EQ(empty.FindNextSelectable(0), nullptr);
}

TEST(GroupObject, FindCentralTopicPrefersTheThemeThenTheTopmostPlainObject) {
  CGroupObject group;
  auto* plainLow = new TestBox;
  auto* topic = new TestBox;
  topic->SetElementType(3);
  auto* plainHigh = new TestBox;
  group.AddChild(plainLow);
  group.AddChild(topic);
  group.AddChild(plainHigh);
  group.AddChild(new TestGuide);
  // The members are plainLow, topic, plainHigh and the guide. The guide lies topmost but is passed
  // over, which leaves plainHigh at index 2.
  EXPECT_EQ(group.FindCentralTopic(), plainHigh);
  auto* theme = new TestBox;
  theme->SetElementType(1);
  // The theme goes in at the very bottom, so it can win only by its element type 1 and not by its
  // place in the order.
  group.InsertMember(0, theme);
  EXPECT_EQ(group.FindCentralTopic(), theme);

  CGroupObject onlyGuides;
  onlyGuides.AddChild(new TestGuide);
  EXPECT_EQ(onlyGuides.FindCentralTopic(), nullptr);
}

TEST(GroupObject, TopicBodyByElementTypeAndNoneForACutShortArrowBranch) {
  struct Case {
    int elementType;
    int children;
    int body;  // -1 for null
  };
  // Types 2 and 11 have their body at child 0, types 12, 14 and 17 at child 2. Type 14 with two
  // children therefore has none, and neither has type 2 without children. Types 0, 1 and 23 have
  // no body however many children they hold.
  const Case cases[] = {{0, 3, -1}, {1, 3, -1}, {2, 1, 0}, {11, 3, 0}, {2, 0, -1},
                        {12, 3, 2}, {17, 4, 2}, {14, 2, -1}, {12, 0, -1}, {23, 3, -1}};
  for (const Case& c : cases) {
    CGroupObject group;
    group.SetElementType(c.elementType);
    for (int i = 0; i < c.children; ++i) group.AddChild(new TestBox);
    EXPECT_EQ(group.GetTopicBody(), c.body < 0 ? nullptr : group.GetMember(c.body))
        << "type " << c.elementType << ", " << c.children << " children";
  }
}

// ---- Copies and removal ----

// A member's new extent reaches every group above it and none that has
// gone: an object kept by an undo step may still name a deleted group.
// Enough groups come and go that the table of live ones grows and closes
// the gaps its deletions leave.
TEST(GroupObject, ANewExtentReachesTheLiveGroupsAboveAndNoneThatHasGone) {
  GroupPage page;
  std::vector<CGroupObject*> groups;
  std::vector<Probe*> members;
  for (int i = 0; i < 300; ++i) {
    // Groups take the even ids and members the odd ones, from 2 and 3 for the first pair to 600
    // and 601 for the last, so no id occurs twice.
    groups.push_back(page.AddGroup(page.root, 2 * i + 2));
    members.push_back(page.Add(*groups.back(), new Probe, 2 * i + 3));
  }
  std::vector<std::unique_ptr<Probe>> orphans;
  // Every second group goes, 150 of the 300, so the deletions are spread through the table instead
  // of emptying one end of it.
  for (int i = 0; i < 300; i += 2) {
    // The member leaves with its group still named, as an undo step keeps it.
    CGroupObject* gone = groups[static_cast<std::size_t>(i)];
    // The index has to be searched for anew each time, since every removal shifts the groups
    // behind it.
    int at = page.root.GetMemberCount() - 1;
    while (at >= 0 && page.root.GetMember(at) != gone) --at;
    ASSERT_TRUE(page.root.RemoveMember(at));
    orphans.emplace_back(members[static_cast<std::size_t>(i)]);
    // The member must leave the group before the group is deleted, because from here on the
    // orphans vector owns it and would otherwise free it a second time.
    ASSERT_TRUE(gone->RemoveMember(0));
    // Names the group again after the removal, so that the orphan holds a pointer to a deleted
    // group once the next line has run.
    orphans.back()->SetGroup(gone);
    delete gone;
  }
  // Asking for the extent works it out and marks it as known. Without this call the flag checked
  // below would say nothing about whether the orphans reached the root.
  ASSERT_NE(nullptr, page.root.KnownMembersExtent());
  // Under the address sanitizer, a step into a deleted group fails here.
  for (auto& orphan : orphans) orphan->SetExtentRect(CDoubleRect(0, 500, 0, 500));
  // The orphans grew to 500 by 500, yet the root's stored extent still counts as known, so none of
  // those changes reached it.
  EXPECT_TRUE(page.root.m_MembersExtentKnown);

  // Index 299 is odd, so its group is still alive. The change has to clear the flag on that group
  // and on the root above it.
  members[299]->SetExtentRect(CDoubleRect(0, 40, 0, 30));
  EXPECT_FALSE(groups[299]->m_MembersExtentKnown);
  EXPECT_FALSE(page.root.m_MembersExtentKnown);
  const CDoubleRect* known = page.root.KnownMembersExtent();
  ASSERT_NE(nullptr, known);
  // The other live members still reach 10 at most, so the union ends at this member's right edge
  // 40 and bottom edge 30.
  EXPECT_EQ(40, known->right);
  EXPECT_EQ(30, known->bottom);
  // The orphans are destroyed before the page, and by then they should no longer name a group that
  // is gone.
  for (auto& orphan : orphans) orphan->SetGroup(nullptr);
}

// A hand-down of the context the page already draws through skips the
// settled groups, but reaches every object that took another context since,
// however it did: set on it directly, brought in by a newcomer, or set on a
// group above it alone.
TEST(GroupObject, HandingTheContextDownAgainReachesEveryObjectThatLeftIt) {
  GroupPage page;
  CGroupObject* topic = page.AddGroup(page.root, 2);
  CGroupObject* inner = page.AddGroup(*topic, 3);
  Probe* deep = page.Add(*inner, new Probe, 4);
  Probe* sibling = page.Add(*topic, new Probe, 5);
  // Settles the whole tree on the page's context first, so that the hand-downs in the loop are
  // repeats, which may skip groups.
  page.root.SetPageContext(&page.context);
  // Declared after the page and so destroyed before it. Each case ends with the hand-down that
  // brings the objects back, so none is left pointing at this context.
  KindsContext other;

  struct Case {
    const char* name;
    std::function<CMapObject*()> leave;
  };
  const Case cases[] = {
      {"a member set directly",
       [&]() -> CMapObject* {
         deep->SetPageContext(&other);
         return deep;
       }},
      {"a newcomer with its own context",
       [&]() -> CMapObject* {
         auto* newcomer = new Probe;
         // The foreign context is set before the newcomer joins, so the group has to notice it in
         // AddChild and not through a later call on the child.
         newcomer->SetPageContext(&other);
         newcomer->SetGroup(inner);
         inner->AddChild(newcomer);
         return newcomer;
       }},
      {"a group set alone, its members keeping theirs",
       [&]() -> CMapObject* {
         // The qualified call goes past the group's own override, so only the group's pointer
         // changes and its members keep the page's context.
         inner->CMapObject::SetPageContext(&other);
         return inner;
       }},
      {"a whole sub-tree set to another context",
       [&]() -> CMapObject* {
         topic->SetPageContext(&other);
         return sibling;
       }},
  };
  for (const Case& c : cases) {
    CMapObject* left = c.leave();
    // Makes sure the step really took the object away; otherwise the check after the hand-down
    // would pass without proving anything.
    ASSERT_EQ(&other, left->GetPageContext()) << c.name;
    page.root.SetPageContext(&page.context);
    EXPECT_EQ(&page.context, left->GetPageContext()) << c.name;
    // The cases run one after another on the same tree, so every object is checked each time and
    // not just the one that left.
    for (CMapObject* object : {static_cast<CMapObject*>(topic), static_cast<CMapObject*>(inner),
                               static_cast<CMapObject*>(deep), static_cast<CMapObject*>(sibling)})
      EXPECT_EQ(&page.context, object->GetPageContext()) << c.name;
  }
}

TEST(GroupObject, CloneCopiesEveryChildIntoTheNewGroup) {
  GroupPage p;
  CGroupObject* group = p.AddGroup(p.root, 1, 3);
  auto* inner = p.AddGroup(*group, 2);
  p.Add(*inner, new Probe);
  p.Add(*group, new Probe);
  p.Add(*group, new TestGuide);

  std::unique_ptr<CMapObject> copy(group->Clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetType(), 1);
  EXPECT_EQ(copy->GetElementType(), 3);
  ASSERT_EQ(copy->GetMemberCount(), 3);
  // The order of the children is part of the copy: the inner group, the probe and then the guide,
  // each at its old index.
  const int types[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    CMapObject* child = copy->GetMember(i);
    EXPECT_NE(child, group->GetMember(i));
    EXPECT_EQ(child->GetType(), types[i]);
    // The copied children must name the new group. One that still named the source would take its
    // frame and its notices from the wrong parent.
    EXPECT_EQ(child->GetOwningGroup(), copy.get());
  }
  ASSERT_EQ(copy->GetMember(0)->GetMemberCount(), 1);
  EXPECT_NE(copy->GetMember(0)->GetMember(0), inner->GetMember(0));
}

TEST(GroupObject, CloneThatFailsAtAChildLeavesNothingBehind) {
  for (const Probe::CloneMode mode : {Probe::CloneMode::Refuse, Probe::CloneMode::Throw}) {
    GroupPage p;
    CGroupObject* group = p.AddGroup(p.root, 1);
    p.Add(*group, new Probe);
    CGroupObject* inner = p.AddGroup(*group, 2);
    p.Add(*inner, new Probe);
    // The child that fails comes last in the inner group. By then a probe of the outer group or of
    // the inner one has already been copied, so there is something to free at both levels.
    p.Add(*inner, new Probe(nullptr, mode));
    p.Add(*group, new Probe);
    // The copies made before the failure are freed; the sanitizer's leak
    // check holds the test to that.
    EXPECT_EQ(group->Clone(), nullptr);
    EXPECT_EQ(group->GetMemberCount(), 3);
  }
}

TEST(GroupObject, DeletingAGroupLeavesNoEntryOfItsChildrenInTheRegistry) {
  for (const bool clearOnly : {false, true}) {
    GroupPage p;
    CGroupObject* group = p.AddGroup(p.root, 1);
    CGroupObject* inner = p.AddGroup(*group, 2);
    auto* box = p.Add(*inner, new TestBox, 3);
    auto* other = p.Add(p.root, new TestBox, 4);
    CReferenceRegistry& registry = *p.page.GetRegistry();
    // The box is two levels down and its parent group is listed as well, so the clean-up has to go
    // through the whole sub-tree and not just the direct children.
    registry.AddChangedObject(box);
    registry.AddChangedObject(inner);
    registry.AddChangedObject(other);
    registry.QueueReroute(box);
    registry.AddConnection(box, other);
    if (clearOnly) {
      // Clear empties the group but leaves it in the page's tree, so here the page frees it at the
      // end of the round.
      group->Clear();
    } else {
      p.root.RemoveMember(0);
      delete group;
    }
    EXPECT_EQ(registry.GetChangedObjects(), std::vector<CMapObject*>{other});
    EXPECT_TRUE(registry.GetRerouteQueue().empty());
    // The connection was entered between the box and an object that stays. It must be gone when
    // looked up from the surviving side too.
    EXPECT_EQ(registry.FindConnectionEntry(other), nullptr);
  }
}

TEST(GroupObject, UngroupTurnsTheGroupsFlipsOverOnEachChild) {
  GroupPage p;
  CGroupObject* group = p.AddGroup(p.root, 1);
  group->m_Cells.FlipX.SetValue(1);
  auto* plain = p.Add(*group, new TestBox, 2);
  auto* flipped = p.Add(*group, new TestBox, 3);
  flipped->m_Cells.FlipX.SetValue(1);
  flipped->m_Cells.FlipY.SetValue(1);
  auto* guide = p.Add(p.root, new TestGuide, 4);

  // Each flip is combined with the group's as an exclusive or. The group is flipped in X only, so
  // plain goes from 0 to 1 in X, flipped goes from 1 to 0, and both keep their Y.
  EXPECT_EQ(group->MoveChildrenTo(&p.root, nullptr), 1);
  EXPECT_EQ(group->GetMemberCount(), 0);
  EXPECT_TRUE(plain->m_Cells.FlipX.IsTrue());
  EXPECT_FALSE(plain->m_Cells.FlipY.IsTrue());
  EXPECT_FALSE(flipped->m_Cells.FlipX.IsTrue());
  EXPECT_TRUE(flipped->m_Cells.FlipY.IsTrue());
  // Taken in by AddChild: before the page's guide line.
  ASSERT_EQ(p.root.GetMemberCount(), 4);
  EXPECT_EQ(p.root.GetMember(1), plain);
  EXPECT_EQ(p.root.GetMember(2), flipped);
  EXPECT_EQ(p.root.GetMember(3), guide);
  EXPECT_EQ(plain->GetOwningGroup(), &p.root);
  // MoveChildrenTo empties the group but leaves it in the root at index 0, so the caller still has
  // to take it out and delete it.
  p.root.RemoveMember(0);
  delete group;
}

TEST(GroupObject, UngroupKeepsEveryChildWhereItStandsOnThePage) {
  struct Case {
    double angle;
    int flipX;
    int flipY;
  };
  const Case cases[] = {{0.0, 0, 0}, {0.4, 0, 0}, {0.4, 1, 0}, {-0.7, 0, 1}, {1.1, 1, 1}};
  for (const Case& c : cases) {
    GroupPage p;
    CGroupObject* group = p.AddGroup(p.root, 1);
    auto* box = p.Add(*group, new TestBox, 2);
    CShapeCellBlock& g = group->m_Cells;
    g.Width.SetDouble(60);
    g.Height.SetDouble(40);
    g.LocPinX.SetDouble(30);
    g.LocPinY.SetDouble(20);
    g.OriginX.SetDouble(100);
    g.OriginY.SetDouble(50);
    g.Angle.SetDouble(c.angle);
    g.FlipX.SetValue(static_cast<BYTE>(c.flipX));
    g.FlipY.SetValue(static_cast<BYTE>(c.flipY));
    // Comes after the pin cells are set and before the root hands its frame down below, so that
    // the corners are measured with the new pin.
    group->ResetChildOffset();
    CShapeCellBlock& b = box->m_Cells;
    b.Width.SetDouble(20);
    b.Height.SetDouble(10);
    // A pin off the middle, so that a missed flip moves the box.
    b.LocPinX.SetDouble(4);
    b.LocPinY.SetDouble(2);
    b.OriginX.SetDouble(12);
    b.OriginY.SetDouble(7);
    b.Angle.SetDouble(0.25);
    box->ResetChildOffset();
    const CPointTransform identity;
    p.root.SetWorldTransform(&identity);

    // The four corners as a set: a flip moves a corner's name, not its place.
    auto corners = [&] {
      std::vector<std::pair<double, double>> points;
      for (const CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(20, 0), CDoublePoint(0, 10), CDoublePoint(20, 10)}) {
        CDoublePoint page;
        box->LocalToWorld(&page, local);
        // Rounding to six places keeps noise in the last digits from changing the sort order of
        // two corners with nearly equal x, which would then pair different corners in the
        // comparison.
        points.emplace_back(std::round(page.x * 1e6) / 1e6, std::round(page.y * 1e6) / 1e6);
      }
      std::sort(points.begin(), points.end());
      return points;
    };
    const auto before = corners();
    group->MoveChildrenTo(&p.root, nullptr);
    ASSERT_EQ(box->GetOwningGroup(), &p.root);
    // The frames are not handed down again from the root in between, so the box must already have
    // its new frame when MoveChildrenTo returns.
    const auto after = corners();
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(after[i].first, before[i].first, 1e-5) << c.angle << " " << c.flipX << c.flipY;
      EXPECT_NEAR(after[i].second, before[i].second, 1e-5) << c.angle << " " << c.flipX << c.flipY;
    }
    p.root.RemoveMember(0);
    delete group;
  }
}

TEST(GroupObject, UngroupAtGivenIndexesPutsAnUnusableIndexAtTheEnd) {
  GroupPage p;
  CGroupObject* group = p.AddGroup(p.root, 1);
  auto* a = p.Add(*group, new TestBox, 2);
  auto* b = p.Add(*group, new TestBox, 3);
  auto* c = p.Add(*group, new TestBox, 4);
  CArray<int, int> indexes;
  indexes.Add(0);
  indexes.Add(99);  // more than the list holds
  // c has no index at all.
  group->MoveChildrenTo(&p.root, &indexes);
  // The root starts as [group]. Index 0 gives [a, group], 99 sends b to the end, and c without an
  // index follows it: [a, group, b, c]. The group has moved to 1, which is where it is removed
  // below.
  ASSERT_EQ(p.root.GetMemberCount(), 4);
  EXPECT_EQ(p.root.GetMember(0), a);
  EXPECT_EQ(p.root.GetMember(1), group);
  EXPECT_EQ(p.root.GetMember(2), b);
  EXPECT_EQ(p.root.GetMember(3), c);
  p.root.RemoveMember(1);
  delete group;
}

// ---- Drawing ----

TEST(GroupObject, DrawsItsChildrenInOrderButNeverItsGuides) {
  GroupPage p;
  std::vector<const Probe*> drawn;
  CGroupObject* guidesOnly = p.AddGroup(p.root, 1);
  auto* guide = p.Add(*guidesOnly, new ProbeGuide);
  // The guide would answer TRUE if it were asked, so FALSE together with a count of 0 shows that
  // the group passed it over.
  EXPECT_EQ(guidesOnly->IsVisibleInView(), FALSE);
  EXPECT_EQ(guide->m_Draws, 0);

  CGroupObject* group = p.AddGroup(p.root, 2);
  auto* first = p.Add(*group, new Probe(&drawn));
  auto* second = p.Add(*group, new Probe(&drawn));
  p.Add(*group, new ProbeGuide);
  EXPECT_EQ(group->IsVisibleInView(), TRUE);
  EXPECT_EQ(drawn, (std::vector<const Probe*>{first, second}));
}

TEST(GroupObject, NonPrintingGroupIsLeftOutOfPrintsAndPictures) {
  GroupPage p;
  std::vector<const Probe*> drawn;
  CGroupObject* group = p.AddGroup(p.root, 1);
  p.Add(*group, new Probe(&drawn));
  group->SetNonPrinting(1);
  // The flag has no effect on the screen. This is the one draw that the count at the end expects.
  EXPECT_EQ(group->IsVisibleInView(), TRUE);

  p.context.SetOutputMode(1);
  EXPECT_EQ(group->IsVisibleInView(), FALSE);
  EXPECT_EQ(group->DrawVisible(), FALSE);
  p.context.SetOutputMode(0);

  CDC dc;
  dc.Attach(CreateRecordingDC(100, 100, 96));
  dc.m_bPrinting = TRUE;
  // Output mode is back at 0 here, so the printing flag of the device context alone must keep the
  // group out.
  p.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  EXPECT_EQ(group->IsVisibleInView(), FALSE);
  // The output device holds a pointer to the local device context, which is destroyed before the
  // page, so it is taken away first.
  p.context.SetOutputDevice(nullptr);
  EXPECT_EQ(drawn.size(), 1u);
}

TEST(GroupObject, IntersectsARectangleThroughItsPrintableChildren) {
  GroupPage p;
  CGroupObject* group = p.AddGroup(p.root, 1);
  Probe* left = p.Add(*group, new Probe, 2);
  Probe* right = p.Add(*group, new Probe, 3);
  GroupPage::SetBounds(left, 0, 0, 10, 10);
  GroupPage::SetBounds(right, 100, 0, 110, 10);
  struct Case {
    const char* what;
    CDoubleRect rect;
    BOOL expected;
  };
  // Edges count as inside: a rectangle starting at (110, 10) meets the right child in that one
  // corner. The gap from 20 to 90 lies within the box around both children and still misses, so
  // the children decide and not their common bounds.
  const Case cases[] = {
      {"over the left child", CDoubleRect::FromLeftTopRightBottom(5, 5, 20, 20), TRUE},
      {"touching the right child's edge", CDoubleRect::FromLeftTopRightBottom(110, 10, 120, 20), TRUE},
      {"in the gap between them", CDoubleRect::FromLeftTopRightBottom(20, 0, 90, 10), FALSE},
      {"below both", CDoubleRect::FromLeftTopRightBottom(0, 11, 110, 20), FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(group->IntersectsRect(c.rect), c.expected) << c.what;

  const CDoubleRect overLeft = CDoubleRect::FromLeftTopRightBottom(5, 5, 20, 20);
  left->SetNonPrinting(1);
  EXPECT_EQ(group->IntersectsRect(overLeft), FALSE) << "a non-printing child is not there";
  // The child prints again, so only the group's own flag can explain the next answer.
  left->SetNonPrinting(0);
  group->SetNonPrinting(1);
  EXPECT_EQ(group->IntersectsRect(overLeft), FALSE) << "nor is anything of a non-printing group";
}

TEST(GroupObject, HiddenLayerHidesTheGroupButNeverThePagesRoot) {
  GroupPage p;
  std::vector<const Probe*> drawn;
  p.drawing.SetLayerVisible(2, 0);
  p.root.m_LayerIndex = 2;
  CGroupObject* group = p.AddGroup(p.root, 1);
  p.Add(*group, new Probe(&drawn));
  // The root is on the hidden layer 2 and draws all the same. Once its only child is on that layer
  // too, nothing is left to draw and the answer turns to FALSE.
  EXPECT_EQ(p.root.IsVisibleInView(), TRUE);
  group->m_LayerIndex = 2;
  EXPECT_EQ(p.root.IsVisibleInView(), FALSE);
  EXPECT_TRUE(drawn.size() == 1u);
}

// ---- Picking ----

TEST(GroupObject, HitTestsAnswerTheDeepestObjectTheDirectChildOrTheTopic) {
  GroupPage p;
  CGroupObject* group = p.AddGroup(p.root, 1);
  CGroupObject* inner = p.AddGroup(*group, 2);
  auto* box = p.Add(*inner, new TestBox, 3);
  auto* beside = p.Add(*group, new TestBox, 4);
  p.Add(*group, new ProbeGuide, 5);  // would answer any point if asked
  CGroupObject* topic = p.AddGroup(p.root, 6, 3);
  auto* topicBox = p.Add(*topic, new TestBox, 7);
  GroupPage::SetBounds(group, 0, 0, 100, 100);
  GroupPage::SetBounds(inner, 0, 0, 50, 50);
  GroupPage::SetBounds(box, 10, 10, 20, 20);
  GroupPage::SetBounds(beside, 60, 60, 90, 90);
  GroupPage::SetBounds(topic, 200, 0, 300, 100);
  GroupPage::SetBounds(topicBox, 210, 10, 220, 20);

  const CDoublePoint onBox(15, 15);
  const CDoublePoint onInnerOnly(40, 40);
  const CDoublePoint outside(150, 50);
  EXPECT_EQ(group->HitTestBounds(&onBox, 3), box);
  // The point (40, 40) lies in the boxes of both groups but on no box inside them. A plain group
  // is not itself an answer here, so the result is null.
  EXPECT_EQ(group->HitTestBounds(&onInnerOnly, 3), nullptr);
  EXPECT_EQ(group->HitTestBounds(&outside, 3), nullptr);
  // At the same point the three searches differ: HitTestChild stops at the direct child, while
  // HitTestBounds and HitTestDeep go down to the box.
  EXPECT_EQ(group->HitTestChild(&onBox), inner);
  EXPECT_EQ(group->HitTestDeep(&onBox), box);
  const CDoublePoint onBeside(70, 70);
  EXPECT_EQ(group->HitTestChild(&onBeside), beside);
  const CDoublePoint onTopic(215, 15);
  // Element type 3 makes this group a topic, which is picked as a whole; HitTestBounds in the next
  // line still reaches the box inside it.
  EXPECT_EQ(topic->HitTestChild(&onTopic), topic);
  EXPECT_EQ(topic->HitTestBounds(&onTopic, 3), topicBox);
  // The root never had its corners set, so the point fails against its own box before any child is
  // asked.
  EXPECT_EQ(p.root.HitTestBounds(&onBox, 3), nullptr) << "the root's own box is empty";
}

// ---- The frame handed down ----

TEST(GroupObject, ChildFramesComposeTheGroupsPinFlipsAndAngle) {
  struct Case {
    double angle;
    int flipX;
    int flipY;
  };
  const Case cases[] = {{0.0, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {-1.2, 0, 1}, {2.0, 1, 1}};
  for (const Case& c : cases) {
    GroupPage p;
    CGroupObject* outer = p.AddGroup(p.root, 1);
    CGroupObject* group = p.AddGroup(*outer, 2);
    auto* box = p.Add(*group, new TestBox, 3);
    for (CMapObject* object : {static_cast<CMapObject*>(outer), static_cast<CMapObject*>(group)}) {
      CShapeCellBlock& cells = *object->GetTransformCells();
      cells.Width.SetDouble(40);
      cells.Height.SetDouble(20);
      cells.LocPinX.SetDouble(10);
      cells.LocPinY.SetDouble(5);
      cells.OriginX.SetDouble(object == outer ? 300 : 30);
      cells.OriginY.SetDouble(object == outer ? 200 : -12);
      cells.Angle.SetDouble(object == outer ? 0.3 : c.angle);
      cells.FlipX.SetValue(static_cast<BYTE>(object == outer ? 1 : c.flipX));
      cells.FlipY.SetValue(static_cast<BYTE>(c.flipY));
      object->ResetChildOffset();
    }
    box->m_Cells.OriginX.SetDouble(7);
    box->m_Cells.OriginY.SetDouble(-3);
    box->m_Cells.LocPinX.SetDouble(2);
    box->m_Cells.LocPinY.SetDouble(4);
    box->ResetChildOffset();

    const CPointTransform identity;
    p.root.SetWorldTransform(&identity);
    CDoublePoint expected;
    // The box's local pin (2, 4) must land on its origin (7, -3) in the group's coordinates.
    // Mapping each point to the page through its own object gives the same place only when the
    // pin, flips and angle of both groups are composed in the right order.
    group->LocalToWorld(&expected, CDoublePoint(7, -3));
    CDoublePoint actual;
    box->LocalToWorld(&actual, CDoublePoint(2, 4));
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << c.angle << " " << c.flipX << c.flipY;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << c.angle << " " << c.flipX << c.flipY;
  }
}

// ---- Line and fill setters ----

TEST(GroupObject, LayerLockedChildKeepsItsColourAndIsReportedOnce) {
  GroupPage p;
  CUndoList& undo = *p.drawing.GetUndoList();
  ScriptedPrompt prompt(&undo);
  p.drawing.SetLayerLocked(4, 1);
  CGroupObject* group = p.AddGroup(p.root, 1);
  auto* open = p.Add(*group, new TestBox, 2);
  auto* locked = p.Add(*group, new TestBox, 3);
  auto* lockedToo = p.Add(*group, new TestBox, 4);
  locked->m_LayerIndex = 4;
  lockedToo->m_LayerIndex = 4;

  group->SetLineColor(9);
  EXPECT_EQ(open->m_LineColor, 9);
  EXPECT_EQ(locked->m_LineColor, 0);
  EXPECT_EQ(lockedToo->m_LineColor, 0);
  // Two children are locked but one message is shown, after the open child has taken its colour.
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, kLayerLocked);
  EXPECT_EQ(prompt.shown[0].type, MB_ICONEXCLAMATION);
  EXPECT_TRUE(prompt.shown[0].suspended);
  EXPECT_FALSE(undo.IsCommitSuspended());

  // A box that fails still lets the commit go.
  prompt.fail = true;
  // The exception goes through to the caller, yet the commit hold is released on the way. The open
  // child has its new pattern already, since the message comes after the walk over the children.
  EXPECT_THROW(group->SetFillPattern(3), std::runtime_error);
  EXPECT_FALSE(undo.IsCommitSuspended());
  EXPECT_EQ(open->m_FillPattern, 3);
  EXPECT_EQ(locked->m_FillPattern, 1);
}

TEST(GroupObject, FormatSettersFollowTheGroupsRole) {
  // Which of three children take the line colour and the fill colour.
  struct Case {
    int elementType;
    const char* lineTakers;
    const char* fillTakers;
  };
  // Each string has one digit per child: "101" means that children 0 and 2 take the value and
  // child 1 keeps its own.
  const Case cases[] = {
      {0, "111", "111"},   // a user's group: every child
      {5, "111", "111"},   // a topic
      {12, "111", "101"},  // arrow branches keep child 1's fill
      {17, "111", "101"},
      {23, "100", "100"},  // a legend formats its frame only
      {18, "000", "000"},  // a number and symbols keep their own
      {22, "000", "000"},
      {30, "000", "000"},
  };
  for (const Case& c : cases) {
    GroupPage p;
    ScriptedPrompt prompt(p.drawing.GetUndoList());
    CGroupObject* group = p.AddGroup(p.root, 1, c.elementType);
    TestBox* children[3];
    for (int i = 0; i < 3; ++i) children[i] = p.Add(*group, new TestBox, 2 + i);
    group->SetLineColor(7);
    group->SetFillForegnd(8);
    for (int i = 0; i < 3; ++i) {
      // Comparing two truth values also fails when a child takes a colour it should have left
      // alone.
      EXPECT_EQ(children[i]->m_LineColor == 7, c.lineTakers[i] == '1') << c.elementType << " child " << i;
      EXPECT_EQ(children[i]->FillForegnd.GetValue() == 8, c.fillTakers[i] == '1') << c.elementType << " child " << i;
    }
    // Children left out because of the group's role are no layer-lock case, so no message may
    // appear.
    EXPECT_TRUE(prompt.shown.empty()) << c.elementType;
  }
}

// ---- Searches and aggregates over the children ----

TEST(GroupObject, EdgeObjectIsTheTopicItselfElseTheFirstUnlockedChildFromThatEnd) {
  GroupPage p;
  p.drawing.SetLayerLocked(1, 1);
  CGroupObject* group = p.AddGroup(p.root, 1);
  auto* locked = p.Add(*group, new TestBox, 2);
  locked->m_LayerIndex = 1;
  CGroupObject* inner = p.AddGroup(*group, 3);
  auto* innerFirst = p.Add(*inner, new TestBox, 4);
  p.Add(*inner, new TestBox, 5);
  CGroupObject* topic = p.AddGroup(*group, 6, 7);
  auto* lockedLast = p.Add(*group, new TestBox, 8);
  lockedLast->m_LayerIndex = 1;

  // From the front the locked child 0 is passed over and the plain group at 1 is entered, which
  // gives its first box. From the back the locked last child is passed over and the topic answers
  // as a whole.
  EXPECT_EQ(group->FindSelectable(false), innerFirst);
  EXPECT_EQ(group->FindSelectable(true), topic);
  EXPECT_EQ(topic->FindSelectable(false), topic);
  CGroupObject* empty = p.AddGroup(p.root, 9);
  EXPECT_EQ(empty->FindSelectable(false), nullptr);
}

TEST(GroupObject, RotationDeletionAndFlipLocksOfAnyChildLockTheGroup) {
  struct Case {
    int childLock;
    int kind;
    int expected;
  };
  // Rotation, deletion and flip locks of a child reach the group as kinds 1, 7, 12 and 13. Locks
  // on moving and on width stay with the child, so kinds 3 and 5 answer 0.
  const Case cases[] = {{LockRotate, 1, 1}, {LockDelete, 7, 1}, {LockFlipX, 12, 1}, {LockFlipY, 13, 1},
                        {LockMoveX, 3, 0},  {LockWidth, 5, 0},  {0, 1, 0}};
  for (const Case& c : cases) {
    CGroupObject group;
    // An unlocked child comes first, so the group has to look beyond its first member to find the
    // lock.
    group.AddChild(new TestBox);
    auto* child = new TestBox;
    child->m_Protection = c.childLock;
    group.AddChild(child);
    EXPECT_EQ(group.IsLocked(c.kind), c.expected) << "kind " << c.kind;
  }
}

TEST(GroupObject, SymbolCountsGoThroughTheClassTable) {
  CGroupObject group;
  for (int type : {0, 24, 25, 30, 30, 99, 31}) {
    auto* child = new TestBox;
    child->SetElementType(type);
    group.AddChild(child);
  }
  // 25 and 30 are known classes, 31 is not, 99 maps past nothing.
  int counters[3] = {0, 0, 0};
  // Maps an element type to an index into the counters, with -1 for a type that is not counted.
  // Type 25 occurs once and 30 twice, which gives 1, 0, 2.
  auto classOf = [](int type) { return type == 25 ? 0 : type == 30 ? 2 : -1; };
  CGroupObject::CountElementTypes(&group, counters, classOf);
  EXPECT_EQ(counters[0], 1);
  EXPECT_EQ(counters[1], 0);
  EXPECT_EQ(counters[2], 2);
  // A null group is accepted and leaves the counters as they are.
  CGroupObject::CountElementTypes(nullptr, counters, classOf);
  EXPECT_EQ(counters[2], 2);
}

TEST(GroupObject, HyperlinksPairChildrenFromTheLastOfEachList) {
  CGroupObject source;
  CGroupObject target;
  for (const char* link : {"a", "b", "c"}) {
    auto* child = new TestBox;
    child->m_pHyperlink = new CHyperlink;
    child->m_pHyperlink->SetTarget(link);
    source.AddChild(child);
  }
  for (int i = 0; i < 2; ++i) target.AddChild(new TestBox);
  // Pairing starts at the end of both lists: "c" goes to child 1 and "b" to child 0, and "a" finds
  // no partner.
  target.CopyHyperlinkFrom(source);
  ASSERT_NE(target.GetMember(0)->m_pHyperlink, nullptr);
  ASSERT_NE(target.GetMember(1)->m_pHyperlink, nullptr);
  EXPECT_EQ(target.GetMember(0)->m_pHyperlink->m_Target, "b");
  EXPECT_EQ(target.GetMember(1)->m_pHyperlink->m_Target, "c");
}

TEST(GroupObject, ConnectionPointSearchRunsInIndexOrderAndNeverForTheAskingGroup) {
  GroupPage p;
  CGroupObject* group = p.AddGroup(p.root, 1);
  TestBox* boxes[2];
  for (int i = 0; i < 2; ++i) {
    boxes[i] = p.Add(*group, new TestBox, 2 + i);
    auto* row = new CConnectionPointRow;
    row->X.SetDouble(5);
    row->Y.SetDouble(5);
    boxes[i]->AddConnectionPoint(row);
  }
  const CPointTransform identity;
  p.root.SetWorldTransform(&identity);
  CMapObject* target = nullptr;
  // Both boxes have a point at (5, 5), and the lower index wins. The return value is the index of
  // the point in its box, and the box itself comes back through target.
  EXPECT_EQ(group->FindConnectionPointAtDeep(CDoublePoint(5, 5), target, 1), 0);
  EXPECT_EQ(target, boxes[0]);
  // On entry target names the object that is asking. When that is the group itself, the search
  // gives -1 and leaves target alone.
  target = group;
  EXPECT_EQ(group->FindConnectionPointAtDeep(CDoublePoint(5, 5), target, 1), -1);
  EXPECT_EQ(target, group);
  target = nullptr;
  EXPECT_EQ(group->FindConnectionPointAtDeep(CDoublePoint(6, 5), target, 1), -1);
}

TEST(GroupObject, PendingFrameRequestHandsTheMovedFrameToTheChildren) {
  for (const UINT request : {0x20000u, 0x40000u}) {
    GroupPage p;
    CGroupObject* group = p.AddGroup(p.root, 1);
    auto* box = p.Add(*group, new TestBox, 2);
    const CPointTransform identity;
    p.root.SetWorldTransform(&identity);
    group->m_Cells.OriginX.SetDouble(50);
    group->m_Cells.OriginY.SetDouble(-20);
    // Either bit alone has to be enough for ApplyPendingUpdates to pass the moved frame on, so
    // each is tried on a fresh page.
    group->m_StateFlags |= request;
    group->ApplyPendingUpdates();
    CDoublePoint page;
    box->LocalToWorld(&page, CDoublePoint(0, 0));
    EXPECT_DOUBLE_EQ(page.x, 50) << request;
    EXPECT_DOUBLE_EQ(page.y, -20) << request;
  }
}

// A child with a fixed text block, text switch and formula answer, and one
// snap point.
class TextProbe : public CMapObject {
 public:
  TextProbe(bool hasBlock, bool shown, bool formula) : m_HasBlock(hasBlock), m_Shown(shown), m_Formula(formula) {}
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return nullptr; }
  // Both text calls hand out the same block, so the test can tell by its address which child the
  // group's answer came from.
  IFormulaTextBlock* GetTextBlock(int) override { return m_HasBlock ? &m_Block : nullptr; }
  int GetShowText() override { return m_Shown ? 1 : 0; }
  IFormulaTextBlock* GetFormulaTextBlock() override { return m_Formula ? &m_Block : nullptr; }
  int FindNearestSnapPoint(const CDoublePoint&, CDoublePoint& out) override {
    // Without a snap point the out value stays untouched, so the group must look at the return
    // value before it uses the point.
    if (!m_HasSnap) return 0;
    out = m_Snap;
    return 1;
  }
  FakeTextBlock m_Block;
  bool m_HasBlock;
  bool m_Shown;
  bool m_Formula;
  bool m_HasSnap = false;
  CDoublePoint m_Snap;
};

TEST(GroupObject, FormulaTextComesFromTheTopmostChildThatShowsText) {
  struct Case {
    const char* children;  // per child from index 0: b block, s shown, f formula, g nested group
    int expected;          // the child whose block is the answer, -1 for null
  };
  const Case cases[] = {
      {"bsf", 0},          // one child with a formula text
      {"bs", -1},          // its text is no formula
      {"bsf bs", -1},      // the topmost shown text decides
      {"bsf bf", 0},       // a hidden text is passed over
      {"bsf s", 0},        // a child without a block is passed over
      {"bsf g", 0},        // a nested group has no block of its own here
      {"", -1},
  };
  for (const Case& c : cases) {
    CGroupObject group;
    std::vector<TextProbe*> probes;
    std::string spec = c.children;
    std::size_t start = 0;
    while (start < spec.size()) {
      // After the last word find gives npos, and the minimum turns that into the end of the
      // string, so the loop stops after it.
      const std::size_t end = std::min(spec.find(' ', start), spec.size());
      const std::string kinds = spec.substr(start, end - start);
      if (kinds == "g") {
        auto* nested = new CGroupObject;
        // This inner child would qualify in every respect, so an answer taken from within the
        // nested group would show up at once.
        nested->AddChild(new TextProbe(true, true, true));
        group.AddChild(nested);
        // Keeps the indexes of probes in line with the group's children, as expected in the case
        // table counts nested groups too.
        probes.push_back(nullptr);
      } else {
        auto has = [&](char k) { return kinds.find(k) != std::string::npos; };
        probes.push_back(new TextProbe(has('b'), has('s'), has('f')));
        group.AddChild(probes.back());
      }
      start = end + 1;
    }
    IFormulaTextBlock* expected = c.expected < 0 ? nullptr : &probes[static_cast<std::size_t>(c.expected)]->m_Block;
    EXPECT_EQ(group.GetFormulaTextBlock(), expected) << '"' << c.children << '"';
  }
}

TEST(GroupObject, SnapPointIsTheNearestOfTheChildrensInsideTheGroupsBox) {
  CGroupObject group;
  GroupPage::SetBounds(&group, 0, 0, 100, 100);
  const CDoublePoint snaps[] = {{30, 30}, {60, 60}, {10, 10}, {50, 50}};
  std::vector<TextProbe*> probes;
  for (const CDoublePoint& snap : snaps) {
    probes.push_back(new TextProbe(false, false, false));
    probes.back()->m_HasSnap = true;
    probes.back()->m_Snap = snap;
    group.AddChild(probes.back());
  }
  probes.push_back(new TextProbe(false, false, false));  // finds none
  group.AddChild(probes.back());
  CDoublePoint out;
  // From (55, 55) both (60, 60) and (50, 50) are about 7.07 away. The earlier child keeps its
  // place, so a later point has to be strictly nearer to replace it.
  ASSERT_EQ(group.FindNearestSnapPoint(CDoublePoint(55, 55), out), 1);
  EXPECT_EQ(out, CDoublePoint(60, 60)) << "the first of two at the same distance";
  ASSERT_EQ(group.FindNearestSnapPoint(CDoublePoint(12, 9), out), 1);
  EXPECT_EQ(out, CDoublePoint(10, 10));
  out = CDoublePoint(-1, -1);
  // The point lies one unit to the right of the group's box, so the children are not used and out
  // keeps the value it had.
  EXPECT_EQ(group.FindNearestSnapPoint(CDoublePoint(101, 50), out), 0);
  EXPECT_EQ(out, CDoublePoint(-1, -1));
}

}  // namespace
