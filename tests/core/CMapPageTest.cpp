// Pages: object ids and free ids (also from damaged highest ids), nested
// batches, pending updates, the fit scale and copying.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "core/IPageDocument.h"
#include "platform/base/Exceptions.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

struct FakePageDocument : IPageDocument {
  void UpdateAllScrollBars() override { ++scrollUpdates; }
  void UpdateViewSelections(CMapObject*) override { ++selectionUpdates; }
  CPageMetrics GetPageMetrics() override { return metrics; }
  void GetTileCounts(int& across, int& down) override {
    across = tilesAcross;
    down = tilesDown;
  }
  double GetMinimumPrintMargin() override { return minimumMargin; }
  int GetPrintSize() override { return printSize; }
  double GetDrawingScale() override { return scale; }

  int scrollUpdates = 0;
  int selectionUpdates = 0;
  CPageMetrics metrics;
  int tilesAcross = 1;
  int tilesDown = 1;
  double minimumMargin = 0.0;
  int printSize = 1;
  double scale = 1.0;
};

// A root group owned by the page, with shapes carrying the given ids.
CMapObject* RootWithIds(const std::vector<int>& ids, CPageContext* context = nullptr) {
  auto* root = new TestGroup;
  root->SetPageContext(context);
  for (int id : ids) root->Add<TestShape>(id);
  return root;
}

TEST(MapPageIds, NewIdsCountUpAndReuseTheLastFreedAboveTheMark) {
  CMapPage page;
  EXPECT_EQ(1, page.NewObjectId());
  EXPECT_EQ(2, page.NewObjectId());
  EXPECT_EQ(3, page.NewObjectId());
  page.AddFreeId(2);
  page.AddFreeId(3);
  EXPECT_EQ(3, page.NewObjectId()) << "the most recently freed first";
  EXPECT_EQ(2, page.NewObjectId());
  EXPECT_EQ(4, page.NewObjectId());
  page.AddFreeId(4);
  page.RemoveFreeId(4);
  page.RemoveFreeId(99);
  EXPECT_EQ(5, page.NewObjectId());
}

TEST(MapPageIds, RebuildFindsTheHighestIdAndTheGaps) {
  struct Case {
    const char* name;
    int storedHighest;
    std::vector<int> ids;
    int highest;
    std::vector<int> freeIds;
    int next;
  };
  const Case cases[] = {
      {"from the objects", 0, {1, 2, 5}, 5, {0, 3, 4}, 6},
      {"stored", 5, {5, 1, 2}, 5, {0, 3, 4}, 6},
      {"stored above the objects", 7, {1, 2, 5}, 7, {0, 3, 4, 6}, 8},
      {"stored below an id in use", 2, {1, 2, 5}, 5, {0, 3, 4}, 6},
      {"no objects", 0, {}, 0, {}, 1},
      {"objects without ids", 0, {0, 0}, 0, {}, 1},
  };
  for (const Case& c : cases) {
    CMapPage page;
    page.SetRootGroup(RootWithIds(c.ids));
    page.SetHighestObjectId(c.storedHighest);
    EXPECT_EQ(c.highest, page.RebuildObjectIds()) << c.name;
    EXPECT_EQ(c.highest, page.GetIdMark()) << c.name;
    EXPECT_EQ(c.freeIds, page.GetFreeIds()) << c.name;
    EXPECT_EQ(c.freeIds, (page.RebuildObjectIds(), page.GetFreeIds())) << c.name << ": a second rebuild";
    EXPECT_EQ(c.next, page.NewObjectId()) << c.name;
    for (int id : c.freeIds) page.RemoveFreeId(id);
    EXPECT_TRUE(page.GetFreeIds().empty()) << c.name << ": every gap can be taken back";
  }
}

TEST(MapPageIds, RemovingAFreeIdTakesItsFirstListingAlsoOnACopiedPage) {
  // A free list can name an id twice: taking one out must leave the later
  // listing, whose place decides which id a new object gets.
  CMapPage original;
  for (int id : {5, 7, 5, 9, 30}) original.AddFreeId(id);
  CMapPage copy;
  copy.CopyFrom(original);
  for (CMapPage* page : {&original, &copy}) {
    page->RemoveFreeId(5);
    EXPECT_EQ((std::vector<int>{7, 5, 9, 30}), page->GetFreeIds());
    EXPECT_EQ(30, page->NewObjectId());
    page->RemoveFreeId(30);
    page->RemoveFreeId(12);
    EXPECT_EQ((std::vector<int>{7, 5, 9}), page->GetFreeIds()) << "handed out or never listed: nothing to take";
    page->AddFreeId(7);
    page->RemoveFreeId(7);
    EXPECT_EQ((std::vector<int>{5, 9, 7}), page->GetFreeIds());
    page->RemoveFreeId(7);
    page->RemoveFreeId(5);
    EXPECT_EQ((std::vector<int>{9}), page->GetFreeIds());
  }
}

TEST(MapPageIds, IdsFreedAtOrBelowTheMarkAreNotHandedOutAgain) {
  CMapPage page;
  page.SetRootGroup(RootWithIds({1, 2, 3}));
  page.RebuildObjectIds();
  page.AddFreeId(2);
  EXPECT_EQ(4, page.NewObjectId());
  page.AddFreeId(4);
  EXPECT_EQ(4, page.NewObjectId());
}

TEST(MapPageIds, GroupsAndTheirMembersCarryIds) {
  CMapPage page;
  auto* root = new TestGroup;
  auto* group = root->Add<TestGroup>(4);
  group->Add<TestShape>(2);
  page.SetRootGroup(root);
  EXPECT_EQ(4, page.RebuildObjectIds());
  EXPECT_EQ((std::vector<int>{0, 1, 3}), page.GetFreeIds());
}

// Formulas find objects through the page's id index; whatever happened to
// the page since the last question, it answers as the walk from the root
// does (the first carrier in depth-first order).
TEST(MapPageIds, FindByIdAnswersAsTheWalkAfterEveryChange) {
  CMapPage page;
  CPageContext context;
  context.SetCurrentPage(&page);
  auto* root = new TestGroup;
  root->SetPageContext(&context);
  page.SetRootGroup(root);
  std::vector<CMapObject*> shapes;
  for (int id = 1; id <= 6; ++id) shapes.push_back(root->Add<TestShape>(id));
  auto* inner = root->Add<TestGroup>(7);
  CMapObject* deep = inner->Add<TestShape>(8);
  inner->Add<TestShape>(9);
  auto expectAsTheWalk = [&](const char* step) {
    CMapObject* const top = page.GetRootGroup();
    for (int id = -1; id <= 60; ++id)
      EXPECT_EQ(page.FindObjectById(id), top->FindObjectById(id)) << step << ", id " << id;
  };
  expectAsTheWalk("first asked");
  EXPECT_EQ(page.FindObjectById(8), deep);

  // Taken out but alive (as undo keeps it), still naming the root as its
  // group and still carrying its id.
  std::unique_ptr<CMapObject> removed(shapes[2]);
  root->RemoveMember(2);
  expectAsTheWalk("removed");
  EXPECT_EQ(page.FindObjectById(3), nullptr);

  // A newcomer takes the freed id, at the front of the root.
  auto* newcomer = new TestShape;
  newcomer->SetGroup(root);
  newcomer->SetPageContext(&context);
  newcomer->SetObjectId(3);
  root->InsertMember(0, newcomer);
  expectAsTheWalk("id taken again");

  shapes[4]->SetObjectId(50);
  expectAsTheWalk("renumbered");
  EXPECT_EQ(page.FindObjectById(5), nullptr);

  // Moved out of the inner group to the root's front.
  inner->RemoveMember(0);
  root->InsertMember(0, deep);
  deep->SetGroup(root);
  expectAsTheWalk("moved between groups");
  // The inner group leaves with what it still holds.
  ASSERT_EQ(root->GetMember(root->GetMemberCount() - 1), inner);
  std::unique_ptr<CMapObject> leaving(inner);
  root->RemoveMember(root->GetMemberCount() - 1);
  expectAsTheWalk("group taken out");
  EXPECT_EQ(page.FindObjectById(9), nullptr);

  // A second carrier of id 2 that stands before the first: the walk meets
  // it first; once it carries another id, the first answers again.
  newcomer->SetObjectId(2);
  expectAsTheWalk("two carriers");
  EXPECT_EQ(page.FindObjectById(2), newcomer);
  newcomer->SetObjectId(30);
  expectAsTheWalk("one carrier again");
  EXPECT_EQ(page.FindObjectById(2), shapes[1]);

  page.SetRootGroup(RootWithIds({5, 6}, &context));
  expectAsTheWalk("a new root");
}

TEST(MapPageIds, ManyCarriersOfOneIdAnswerAsTheWalkAsTheyComeAndGo) {
  CMapPage page;
  CPageContext context;
  context.SetCurrentPage(&page);
  page.SetRootGroup(RootWithIds({1, 2, 3, 4, 5}, &context));
  CMapObject* root = page.GetRootGroup();
  auto expectAsTheWalk = [&](int step) {
    for (int id : {4, 5, 6, 7})
      EXPECT_EQ(page.FindObjectById(id), root->FindObjectById(id)) << "step " << step << ", id " << id;
  };
  expectAsTheWalk(-1);
  // Forty newcomers that all carry id 5, at the front, the back and between,
  // so that the list of carriers passes several sizes at which it lets go
  // of those no longer on the page; every third one that came leaves again,
  // alive (as undo keeps it), and every fifth one is renumbered.
  std::vector<std::unique_ptr<CMapObject>> removed;
  std::vector<CMapObject*> carriers;
  for (int step = 0; step < 40; ++step) {
    auto* carrier = new TestShape;
    carrier->SetGroup(root);
    carrier->SetPageContext(&context);
    carrier->SetObjectId(5);
    const int count = root->GetMemberCount();
    root->InsertMember(step % 3 == 0 ? 0 : step % 3 == 1 ? count : count / 2, carrier);
    carriers.push_back(carrier);
    if (step % 3 == 2) {
      CMapObject* leaving = carriers[static_cast<size_t>(step / 2)];
      for (int i = 0; i < root->GetMemberCount(); ++i) {
        if (root->GetMember(i) != leaving) continue;
        root->RemoveMember(i);
        removed.emplace_back(leaving);
        break;
      }
    }
    if (step % 5 == 4) carriers[static_cast<size_t>(step - 1)]->SetObjectId(6);
    expectAsTheWalk(step);
  }
  // The first carrier goes: one of the others answers, as the walk's.
  CMapObject* first = root->FindObjectById(5);
  ASSERT_NE(first, nullptr);
  first->SetObjectId(7);
  expectAsTheWalk(40);
}

TEST(MapPageIds, DamagedHighestIdsStayWithinBounds) {
  CMapPage page;
  page.SetRootGroup(RootWithIds({1, 2, 5}));
  page.SetHighestObjectId(-40);
  EXPECT_EQ(0, page.GetHighestObjectId());

  // A highest id at the end of the range lists no two billion gaps, and
  // the ids still handed out are ones that no object carries.
  page.SetHighestObjectId(INT_MAX);
  EXPECT_EQ(INT_MAX, page.RebuildObjectIds());
  EXPECT_TRUE(page.GetFreeIds().empty());
  EXPECT_EQ(3, page.NewObjectId());
  static_cast<TestGroup*>(page.GetRootGroup())->Add<TestShape>(3);
  page.AddFreeId(4);
  EXPECT_EQ(6, page.NewObjectId()) << "an id a deleted object gave up may come back by undo";
  EXPECT_EQ(INT_MAX, page.GetHighestObjectId());
}

struct PageSetup {
  PageSetup() {
    AfxSetResourceTables(&TessivoResourceTables());
    context.page = &page;
    page.SetDocument(&document);
    page.SetRootGroup(RootWithIds({}, &context));
  }
  CMapPage page;
  FakePageContext context;
  FakePageDocument document;
};

TEST(MapPageBatch, NestedBatchesKeepTheOuterWork) {
  PageSetup setup;
  CDoubleCell source;
  CDoubleCell reader;
  reader.SetScaledReference(&source, 2.0);
  setup.page.GetRegistry()->RegisterReference(&source, nullptr, &reader, nullptr);

  setup.page.BeginBatch();
  source.SetDouble(4);
  setup.page.CellChanged(&source, nullptr);
  setup.page.SetPendingViewUpdate(1);
  setup.page.BeginBatch();
  EXPECT_EQ(1, setup.page.GetRegistry()->GetQueueLength()) << "an inner begin empties nothing";
  setup.page.EndBatch();
  EXPECT_EQ(0.0, reader.GetDouble()) << "an inner end drains nothing";
  EXPECT_EQ(0, setup.document.selectionUpdates);
  setup.page.EndBatch();
  EXPECT_EQ(8.0, reader.GetDouble());
  EXPECT_EQ(1, setup.document.selectionUpdates);
  EXPECT_EQ(0, setup.page.GetBatchDepth());

  // An end without a begin still recalculates.
  source.SetDouble(5);
  setup.page.CellChanged(&source, nullptr);
  setup.page.EndBatch();
  EXPECT_EQ(10.0, reader.GetDouble());
  EXPECT_EQ(0, setup.page.GetBatchDepth());
  setup.page.GetRegistry()->UnregisterReferencesOf(&reader);
}

TEST(MapPageBatch, SuspendedPageRecalculatesButKeepsItsUpdatesPending) {
  PageSetup setup;
  CDoubleCell source;
  CDoubleCell reader;
  reader.SetScaledReference(&source, 3.0);
  setup.page.GetRegistry()->RegisterReference(&source, nullptr, &reader, nullptr);
  setup.page.SetSuspended(1);

  setup.page.BeginBatch();
  source.SetDouble(2);
  setup.page.CellChanged(&source, nullptr);
  setup.page.SetPendingLayout(setup.page.GetRootGroup());
  setup.page.SetPendingViewUpdate(1);
  setup.page.EndBatch();
  EXPECT_EQ(6.0, reader.GetDouble());
  EXPECT_EQ(setup.page.GetRootGroup(), setup.page.GetPendingLayout());
  EXPECT_EQ(1, setup.page.GetPendingViewUpdate());
  EXPECT_EQ(0, setup.document.scrollUpdates);

  setup.page.SetSuspended(0);
  setup.page.ApplyPendingUpdates();
  EXPECT_EQ(nullptr, setup.page.GetPendingLayout());
  EXPECT_EQ(0, setup.page.GetPendingViewUpdate());
  EXPECT_EQ(1, setup.document.scrollUpdates);
  EXPECT_EQ(1, setup.document.selectionUpdates);

  // A new batch starts with nothing pending.
  setup.page.SetPendingViewUpdate(1);
  setup.page.BeginBatch();
  EXPECT_EQ(0, setup.page.GetPendingViewUpdate());
  setup.page.EndBatch();
  setup.page.GetRegistry()->UnregisterReferencesOf(&reader);
}

TEST(MapPageBatch, AFailedDrainLeavesTheBatchClosedAndTheUpdatesPending) {
  struct Throwing : TestShape {
    void UpdateGluedEndsInBatch() override { throw CMemoryException(); }
  };
  PageSetup setup;
  auto* shape = static_cast<TestGroup*>(setup.page.GetRootGroup())->Add<Throwing>(1);
  setup.page.BeginBatch();
  setup.page.AddChangedObject(shape);
  setup.page.SetPendingViewUpdate(1);
  EXPECT_THROW(setup.page.EndBatch(), CMemoryException);
  EXPECT_EQ(0, setup.page.GetBatchDepth());
  EXPECT_EQ(1, setup.page.GetPendingViewUpdate());
}

TEST(MapPageFitScale, ContentAgainstTheSheets) {
  struct Case {
    const char* name;
    int printSize;
    CDoublePoint corner1;
    CDoublePoint corner2;
    int across;
    double expected;
  };
  // Paper 200 x 100 with margins 10, minimum margin 5, gap 0: printable
  // 180 x 80, total 190 x 90 for one sheet; the box grows by 2 a side.
  const Case cases[] = {
      {"wider than the sheet", 1, {0, 0}, {376, 40}, 1, 2.0},
      {"corners in any order", 1, {376, 40}, {0, 0}, 1, 2.0},
      {"higher than the sheet", 1, {0, 0}, {10, 266}, 1, 3.0},
      {"two sheets across", 1, {0, 0}, {366, 10}, 2, 1.0},
      {"smaller than the sheet", 1, {0, 0}, {91, 10}, 1, 0.5},
      {"print size off", 0, {0, 0}, {376, 40}, 1, 1.0},
      {"a point", 1, {5, 5}, {5, 400}, 1, 1.0},
  };
  for (const Case& c : cases) {
    PageSetup setup;
    setup.document.metrics = {200, 100, 10, 10, 10, 10, 0};
    setup.document.minimumMargin = 5;
    setup.document.printSize = c.printSize;
    setup.document.tilesAcross = c.across;
    setup.page.GetRootGroup()->SetBoundsCorners(c.corner1, c.corner2);
    setup.page.ComputeFitScale();
    EXPECT_NEAR(c.expected, setup.page.GetFitScale(), 1e-9) << c.name;
  }
}

TEST(MapPageFitScale, NoPrintableAreaLeavesTheScaleAtOne) {
  PageSetup setup;
  setup.document.metrics = {200, 100, 10, 10, 10, 10, 0};
  setup.document.minimumMargin = 150;
  setup.page.GetRootGroup()->SetBoundsCorners(setup.page.GetRootGroup()->m_BoundsCorner1, {400, 400});
  setup.page.ComputeFitScale();
  EXPECT_EQ(1.0, setup.page.GetFitScale());

  setup.page.SetDocument(nullptr);
  setup.page.ComputeFitScale();
  EXPECT_EQ(1.0, setup.page.GetFitScale());
}

TEST(MapPage, CopyFromClonesTheRootAndKeepsTheRegistry) {
  PageSetup from;
  from.page.SetName("Second");
  from.page.SetHighestObjectId(9);
  from.page.AddFreeId(7);
  CMapPage to;
  to.SetPageId(3);
  CReferenceRegistry* registry = to.GetRegistry();
  to.CopyFrom(from.page);
  ASSERT_NE(nullptr, to.GetRootGroup());
  EXPECT_NE(from.page.GetRootGroup(), to.GetRootGroup());
  EXPECT_EQ(&from.context, to.GetRootGroup()->GetPageContext());
  EXPECT_STREQ("Second", to.GetName());
  EXPECT_EQ(9, to.GetHighestObjectId());
  EXPECT_EQ(std::vector<int>{7}, to.GetFreeIds());
  EXPECT_EQ(registry, to.GetRegistry());
  EXPECT_EQ(3, to.GetPageId());
}

}  // namespace
