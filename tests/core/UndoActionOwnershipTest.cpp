// What undo actions own: targets and records taken out of the document are
// destroyed exactly once, after their former page has forgotten them; what
// applying put back, or what a capture only borrows, stays with the model;
// objects that stay in the document are named by handles that go stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/PageUndoRecords.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using mapobject_kinds::TestBox;
using mapobject_kinds::TestGroup;

int g_Destroyed = 0;

// A box that counts its destructions.
class CountedBox : public TestBox {
 public:
  ~CountedBox() override { ++g_Destroyed; }
};

class CountedPage : public CMapPage {
 public:
  ~CountedPage() override { ++g_Destroyed; }
};

bool Lists(const std::vector<CMapObject*>& objects, const CMapObject* object) {
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// A drawing that owns two pages, the context showing the second; objects
// are taken out of the first.
class UndoOwnership : public ::testing::Test {
 protected:
  UndoOwnership() {
    g_Destroyed = 0;
    from = AddPage();
    shown = AddPage();
    context.page = shown;
    context.SetCurrentPage(shown);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    group = static_cast<TestGroup*>(from->GetRootGroup())->Add<TestGroup>(1);
  }

  CMapPage* AddPage() {
    auto* page = new CMapPage;
    drawing.AddPage(page);
    auto* root = new TestGroup;
    root->SetPageContext(&context);
    page->SetRootGroup(root);
    return page;
  }

  // A box of the first page's group, taken out of it and still known to
  // that page's registry as a changed object.
  CountedBox* TakeOut() {
    auto* box = group->Add<CountedBox>(group->GetMemberCount() + 2);
    group->RemoveMember(group->GetMemberCount() - 1);
    from->AddChangedObject(box);
    return box;
  }

  std::unique_ptr<CUndoAction> OwningAction(int code, CMapObject* target) {
    if (code == UndoRegroup) {
      auto record = std::make_unique<CRegroupUndoRecord>();
      record->m_ParentHandle = group->GetHandle();
      return std::make_unique<CUndoAction>(code, target, std::move(record));
    }
    auto record = std::make_unique<CReinsertUndoRecord>();
    record->m_GroupHandle = group->GetHandle();
    return std::make_unique<CUndoAction>(code, target, std::move(record));
  }

  CDrawing drawing;
  CMapPage* from = nullptr;
  CMapPage* shown = nullptr;
  // Declared after the drawing: gone before the pages, as a closed view's is.
  FakePageContext context;
  TestGroup* group = nullptr;
};

TEST_F(UndoOwnership, OwnedTargetIsForgottenByItsFormerPageThenDestroyedOnce) {
  for (int code : {UndoRegroup, UndoReinsertObject}) {
    SCOPED_TRACE(code);
    g_Destroyed = 0;
    CountedBox* box = TakeOut();
    auto action = OwningAction(code, box);
    EXPECT_TRUE(action->OwnsTarget());
    action.reset();
    EXPECT_EQ(g_Destroyed, 1);
    // The page it came from, not the one the context shows, lets go of it.
    EXPECT_FALSE(Lists(from->GetRegistry()->GetChangedObjects(), box));
  }
}

TEST_F(UndoOwnership, AppliedOrBorrowedTargetStaysWithTheModel) {
  enum class Path { Applied, Captured, CapturedThenAdopted };
  const struct {
    Path path;
    int destroyed;
  } cases[] = {{Path::Applied, 0}, {Path::Captured, 0}, {Path::CapturedThenAdopted, 1}};
  for (const auto& c : cases) {
    for (int code : {UndoRegroup, UndoReinsertObject}) {
      SCOPED_TRACE(testing::Message() << "code " << code << ", path " << static_cast<int>(c.path));
      g_Destroyed = 0;
      CountedBox* box = TakeOut();
      auto action = OwningAction(code, box);
      if (c.path == Path::Applied) action->DetachAppliedData();
      if (c.path != Path::Applied) action->MarkCaptured();
      if (c.path == Path::CapturedThenAdopted) action->AdoptCapturedData();
      action.reset();
      EXPECT_EQ(g_Destroyed, c.destroyed);
      // A box freed by the action would be freed twice here.
      if (c.destroyed == 0) delete box;
    }
  }
}

TEST_F(UndoOwnership, CodesThatDoNotOwnTheirTargetLeaveIt) {
  for (int code : {48, 49, 50, 118, 120}) {
    SCOPED_TRACE(code);
    g_Destroyed = 0;
    CountedBox* box = TakeOut();
    { CUndoAction action(code, box, 3); }
    EXPECT_EQ(g_Destroyed, 0);
    delete box;
  }
}

// Each record holds a model object taken out of the document. Unapplied,
// the record destroys it (LeakSanitizer sees a leak otherwise); once
// applying has put it back, the model keeps it and destroys it once
// (AddressSanitizer sees a double free otherwise).
TEST_F(UndoOwnership, RecordsLetGoOfWhatApplyingPutBack) {
  auto* box = group->Add<TestBox>(40);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CUndoAction>()> make;
    std::function<void(CUndoAction&)> apply;
  };
  const Case cases[] = {
      {"control row",
       [&] {
         return std::make_unique<CUndoAction>(UndoInsertControlRow, box,
                                              std::make_unique<CRowUndo<CControlRow>>(std::make_unique<CControlRow>(), 0));
       },
       [&](CUndoAction& a) {
         ASSERT_TRUE(box->InsertControlRowAt(static_cast<CRowUndo<CControlRow>*>(a.GetRecord())->row.get(), 0));
       }},
      {"connection point",
       [&] {
         return std::make_unique<CUndoAction>(
             UndoInsertConnectionPoint, box,
             std::make_unique<CRowUndo<CConnectionPointRow>>(std::make_unique<CConnectionPointRow>(), 0));
       },
       [&](CUndoAction& a) {
         ASSERT_TRUE(box->InsertConnectionPointRow(
             static_cast<CRowUndo<CConnectionPointRow>*>(a.GetRecord())->row.get(), 0));
       }},
      {"page",
       [&] {
         return std::make_unique<CUndoAction>(UndoInsertPage, nullptr,
                                              std::make_unique<CPageUndoRecord>(new CMapPage, 2, 1));
       },
       [&](CUndoAction& a) { drawing.AddPage(static_cast<CPageUndoRecord*>(a.GetRecord())->m_pPage); }},
      {"hyperlink",
       [&] {
         return std::make_unique<CUndoAction>(UndoEditHyperlink, box,
                                              std::make_unique<CHyperlinkUndoRecord>(std::make_unique<CHyperlink>()));
       },
       [&](CUndoAction& a) {
         delete box->m_pHyperlink;
         box->m_pHyperlink = static_cast<CHyperlinkUndoRecord*>(a.GetRecord())->m_Link.get();
       }},
      {"objects to re-insert",
       [&] {
         auto pairs = std::make_unique<CReinsertObjectsUndoRecord>();
         pairs->m_GroupHandle = group->GetHandle();
         pairs->InsertPair(new TestBox, 0);
         pairs->InsertPair(new TestBox, 1);
         return std::make_unique<CUndoAction>(UndoReinsertObjects, group, std::move(pairs));
       },
       [&](CUndoAction& a) {
         for (const auto& pair : static_cast<CReinsertObjectsUndoRecord*>(a.GetRecord())->GetPairs())
           ASSERT_TRUE(group->InsertMember(pair.index, pair.object));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make().reset();
    auto applied = c.make();
    c.apply(*applied);
    applied->DetachAppliedData();
    applied.reset();
  }
  EXPECT_EQ(box->GetControlRowCount(), 1);
  EXPECT_EQ(box->GetConnectionPointCount(), 1);
  EXPECT_NE(box->m_pHyperlink, nullptr);
  EXPECT_EQ(drawing.GetPageCount(), 3);
}

TEST_F(UndoOwnership, OwnedPageIsDestroyedOnceUnlessPutBack) {
  { CPageUndoRecord record(new CountedPage, 0, 0); }
  EXPECT_EQ(g_Destroyed, 1);
  auto* page = new CountedPage;
  {
    CUndoAction action(UndoInsertPage, nullptr, std::make_unique<CPageUndoRecord>(page, 0, 0));
    action.MarkCaptured();
  }
  EXPECT_EQ(g_Destroyed, 1) << "a capture only borrows the page";
  delete page;
  EXPECT_EQ(g_Destroyed, 2);
}

TEST_F(UndoOwnership, ReinsertedObjectsKeepAscendingIndexOrder) {
  CReinsertObjectsUndoRecord record;
  record.m_GroupHandle = group->GetHandle();
  CountedBox* objects[] = {TakeOut(), TakeOut(), TakeOut(), TakeOut()};
  // Pasted in the order 7, 2, 4, then a second object at 4.
  const int indexes[] = {7, 2, 4, 4};
  for (int i = 0; i < 4; ++i) record.InsertPair(objects[i], indexes[i]);
  const auto& pairs = record.GetPairs();
  ASSERT_EQ(pairs.size(), 4u);
  const CMapObject* expectedObjects[] = {objects[1], objects[2], objects[3], objects[0]};
  const int expectedIndexes[] = {2, 4, 4, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pairs[static_cast<size_t>(i)].object, expectedObjects[i]) << i;
    EXPECT_EQ(pairs[static_cast<size_t>(i)].index, expectedIndexes[i]) << i;
  }
}

TEST_F(UndoOwnership, ReinsertedObjectsAreForgottenThenDestroyedWithTheRecord) {
  CountedBox* a = TakeOut();
  CountedBox* b = TakeOut();
  {
    CReinsertObjectsUndoRecord record;
    record.m_GroupHandle = group->GetHandle();
    record.InsertPair(a, 3);
    record.InsertPair(b, 1);
  }
  EXPECT_EQ(g_Destroyed, 2);
  EXPECT_FALSE(Lists(from->GetRegistry()->GetChangedObjects(), a));
  EXPECT_FALSE(Lists(from->GetRegistry()->GetChangedObjects(), b));
}

// Objects that stay in the document are named by handles: once one is
// destroyed, a record names nothing rather than freed memory.
TEST_F(UndoOwnership, StaleHandlesNameNothing) {
  auto* other = static_cast<TestGroup*>(from->GetRootGroup())->Add<TestGroup>(7);
  auto* member = other->Add<TestBox>(8);
  CGroupUndoRecord byGroup;
  byGroup.m_GroupHandle = other->GetHandle();
  CTopicUndoRecord byTopic;
  byTopic.m_TopicHandle = other->GetHandle();
  CRegroupUndoRecord regroup;
  regroup.m_ParentHandle = other->GetHandle();
  regroup.m_Objects.Add(member);
  regroup.m_Objects.Add(group);
  CMapObjectArray live;
  EXPECT_TRUE(regroup.m_Objects.Resolve(live));
  EXPECT_EQ(byGroup.GetGroup(), other);

  auto* root = static_cast<TestGroup*>(from->GetRootGroup());
  root->RemoveMember(root->GetMemberCount() - 1);
  delete other;  // and its member with it

  EXPECT_EQ(byGroup.GetGroup(), nullptr);
  EXPECT_EQ(byTopic.GetTopic(), nullptr);
  EXPECT_EQ(regroup.GetParent(), nullptr);
  EXPECT_EQ(regroup.m_Objects.GetAt(0), nullptr);
  EXPECT_EQ(regroup.m_Objects.GetAt(1), group);
  CMapObjectArray left;
  EXPECT_FALSE(regroup.m_Objects.Resolve(left)) << "a gone object fails the whole list";
  ASSERT_EQ(left.GetSize(), 1);
  EXPECT_EQ(left[0], group);
}

// Steps that leave the list (trimmed by the depth, killed by a new edit
// after Undo, or cleared with the document) destroy the objects their
// deletions own, each once.
TEST_F(UndoOwnership, DroppedStepsDestroyTheirDeletedObjectsOnce) {
  CUndoList list;
  list.SetUndoDepth(2);
  auto commitDeletion = [&] {
    list.BeginStep();
    list.RecordAction(OwningAction(UndoReinsertObject, TakeOut()));
    ASSERT_EQ(list.CommitStep(), 1);
  };
  commitDeletion();
  commitDeletion();
  EXPECT_EQ(g_Destroyed, 0);
  commitDeletion();
  EXPECT_EQ(g_Destroyed, 1) << "the oldest step went at depth 2";
  list.StepBack();
  commitDeletion();
  EXPECT_EQ(g_Destroyed, 2) << "the new edit killed the redo step";
  list.Clear();
  EXPECT_EQ(g_Destroyed, 4);
}

}  // namespace
