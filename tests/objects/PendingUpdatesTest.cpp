// The pending-update pass in its order, the batch that runs it once per
// changed object, the cell inventory, and leaving the page so that the
// object can be deleted at once, even while a batch drains.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;
namespace P = PendingUpdate;

// A box that logs the steps of the pass it is run through.
class SpyBox : public TestBox {
 public:
  void InvalidateArea() override { Log("area"); }
  void FitEndsToShapes() override { Log("fit"); }
  void MakeSizeRelativeToGroup() override { Log("sizeInGroup"); }
  void MakePositionRelativeToGroup() override { Log("pinInGroup"); }
  void UpdateHandlePoints() override { Log("points"); }
  void SetChildOffset(double x, double y) override {
    Log("childOffset");
    TestBox::SetChildOffset(x, y);
  }
  void SetWorldTransform(const CPointTransform* transform) override {
    Log("transform");
    TestBox::SetWorldTransform(transform);
  }
  // As the shape's curve update, it asks for the later steps it needs.
  void UpdateRelationshipPath() override {
    Log("relationship");
    m_StateFlags |= P::UpdateRowSegments | P::UpdateGeometry;
  }
  void UpdateRowSegments() override { Log("rows"); }
  void UpdateGeometry() override { Log("geometry"); }
  int ComputeShadowRect() override {
    Log("shadow");
    return 1;
  }
  void GlueToGuides() override { Log("guides"); }
  void InvalidateConnectors() override { Log("connectors"); }
  void Log(const char* step) {
    if (logging) log.emplace_back(step);
  }
  bool logging = false;
  std::vector<std::string> log;
};

class PendingUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    box = page.root.Add<SpyBox>(1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(50);
    box->logging = true;
  }
  KindsPage page;
  SpyBox* box = nullptr;
};

TEST_F(PendingUpdates, StepsRunInTheirOrderReadingTheFlagsAfresh) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(SpyBox&)> change;
    Log expected;
  };
  const Case cases[] = {
      {"Width changed",
       [](SpyBox& b) { b.MarkCellChanged(&b.m_Cells.Width); },
       // The area is refreshed before anything moves and after all of it.
       {"area", "points", "childOffset", "transform", "rows", "geometry", "shadow", "guides", "connectors", "area"}},
      {"a step asks for later ones",
       [](SpyBox& b) { b.SetStateFlags(P::UpdateRelationshipPath); },
       {"relationship", "rows", "geometry", "shadow"}},
      {"shadow alone", [](SpyBox& b) { b.SetStateFlags(P::UpdateShadow | P::UpdateFitEnds); }, {"fit", "shadow"}},
      {"group placement",
       [](SpyBox& b) { b.SetStateFlags(P::UpdatePinInGroup | P::UpdateSizeInGroup); },
       {"sizeInGroup", "pinInGroup"}},
      // With no step between them the area before is the area after.
      {"area before and after, nothing between",
       [](SpyBox& b) { b.SetStateFlags(P::UpdateArea | P::UpdateHandles); },
       {"area"}},
      {"area before and after, steps only before",
       [](SpyBox& b) { b.SetStateFlags(P::UpdateArea | P::UpdateHandles | P::UpdateFitEnds); },
       {"fit", "area"}},
      {"area before and after, connectors between",
       [](SpyBox& b) { b.SetStateFlags(P::UpdateArea | P::UpdateHandles | P::UpdateConnectors); },
       {"area", "connectors", "area"}},
      {"area before and after, a step between asking for another",
       [](SpyBox& b) { b.SetStateFlags(P::UpdateArea | P::UpdateHandles | P::UpdateRelationshipPath); },
       {"area", "relationship", "rows", "geometry", "shadow", "area"}},
      {"area after only", [](SpyBox& b) { b.SetStateFlags(P::UpdateHandles); }, {"area"}},
  };
  for (const Case& c : cases) {
    box->log.clear();
    page.page.SetPendingLayout(nullptr);
    c.change(*box);
    box->ApplyPendingUpdates();
    EXPECT_EQ(box->log, c.expected) << c.what;
    EXPECT_EQ(box->GetStateFlags(), 0u) << c.what;
    const bool layout = std::count(c.expected.begin(), c.expected.end(), "shadow") != 0;
    EXPECT_EQ(page.page.GetPendingLayout() == box, layout) << c.what;
  }
}

TEST_F(PendingUpdates, ControlPointsKeepValuesThatAlreadyAgreeWithTheSize) {
  auto* row = new CControlRow;
  row->X.SetScaledReference(&box->m_Cells.Width, 0.25);
  row->X.ForceEvaluate();
  box->AddControlRow(row);
  page.context.BeginBatchEdit(nullptr);
  box->m_Cells.Width.SetDouble(200);
  page.context.CellChanged(&box->m_Cells.Width, box);
  box->MarkCellChanged(&box->m_Cells.Width);
  box->SetStateFlags(P::UpdateControls);
  page.context.EndBatchEdit();
  EXPECT_DOUBLE_EQ(row->X.GetValue(), 50.0);
  EXPECT_EQ(row->X.GetScaledReferenceText(""), CString("0.250000"));
  EXPECT_EQ(box->GetStateFlags(), 0u) << "the batch ran the pass";
}

// A line from (160, 80) whose begin may lie on the box's connection point
// at local (10, 5), the box's pin at (200, 100).
class PendingUpdatesGlue : public ::testing::Test {
 protected:
  void SetUp() override {
    target = page.root.Add<TestBox>(1);
    target->m_Cells.Width.SetDouble(100);
    target->m_Cells.Height.SetDouble(50);
    target->m_Cells.LocPinX.SetDouble(50);
    target->m_Cells.LocPinY.SetDouble(25);
    target->m_Cells.OriginX.SetDouble(200);
    target->m_Cells.OriginY.SetDouble(100);
    target->ResetChildOffset();
    point = new CConnectionPointRow;
    point->X.SetDouble(10);
    point->Y.SetDouble(5);
    target->AddConnectionPoint(point);
    line = page.root.Add<TestLine>(2);
    line->LineEnds().EndX.SetDouble(500);
    line->LineEnds().EndY.SetDouble(500);
  }
  void GlueBegin() {
    line->m_pGluedBegin = target;
    line->LineEnds().ConnectBegin.SetLinkedCell(&point->X);
    line->LineEnds().ConnectBeginY.SetLinkedCell(&point->Y);
    page.context.AddConnection(line, target);
  }
  bool Listed() {
    CMapObjectArray connectors;
    page.page.registry.GetConnectorsOf(target, connectors);
    return connectors.GetSize() == 1 && connectors[0] == line;
  }
  KindsPage page;
  TestBox* target = nullptr;
  CConnectionPointRow* point = nullptr;
  TestLine* line = nullptr;
};

TEST_F(PendingUpdatesGlue, BeginGlueIsDecidedAgainUnlessTheEndsAreFixed) {
  struct Case {
    const char* what;
    double beginX;
    UINT flags;
    bool glued;
  };
  const Case cases[] = {
      {"on the point", 160, P::UpdateBeginGlue, true},
      {"moved away", 20, P::UpdateBeginGlue, false},
      {"moved away, ends fixed", 20, P::UpdateBeginGlue | P::EndsFixed, true},
  };
  for (const Case& c : cases) {
    GlueBegin();
    line->LineEnds().BeginX.SetDouble(c.beginX);
    line->LineEnds().BeginY.SetDouble(80);
    line->SetStateFlags(c.flags);
    line->ApplyPendingUpdates();
    EXPECT_EQ(line->m_pGluedBegin == target, c.glued) << c.what;
    EXPECT_EQ(line->PeekLineEnds().ConnectBegin.GetLinkedCell() == &point->X, c.glued) << c.what;
    EXPECT_EQ(Listed(), c.glued) << c.what;
    EXPECT_EQ(line->GetStateFlags(), 0u) << c.what;
    page.context.RemoveConnection(line, target, GlueBothEnds);
  }
}

// Logs, for every object of a batch, when its ends follow and when its
// pending updates run.
class LoggingBox : public TestBox {
 public:
  LoggingBox(std::vector<std::string>& log, char name) : log(log), name(name) {}
  void UpdateGluedEndsInBatch() override { log.push_back(std::string("G") + name); }
  void ApplyPendingUpdates() override {
    log.push_back(std::string("P") + name);
    if (onPass) onPass();
  }
  std::vector<std::string>& log;
  char name;
  std::function<void()> onPass;
};

TEST(PendingUpdatesDrain, EachChangedObjectPassesOnceAfterEverythingIsRecalculated) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* what;
    // The object whose Height reads B's Height, which B's pass changes;
    // none when B's pass changes nothing.
    char bWritesWhatReads;
    Log expected;
  };
  const Case cases[] = {
      {"independent", 0, {"GA", "GB", "GC", "PA", "PB", "PC"}},
      // B's pass changes a cell A reads, after A's pass: A's cells are
      // recalculated, its ends follow and it passes once more.
      {"B changes what A reads", 'A', {"GA", "GB", "GC", "PA", "PB", "GA", "GB", "GC", "PA", "PC"}},
      // Before C's pass: C waits for its cells, then passes once.
      {"B changes what C reads", 'C', {"GA", "GB", "GC", "PA", "PB", "GA", "GB", "GC", "PC"}},
  };
  for (const Case& c : cases) {
    KindsPage page;
    Log log;
    auto* a = page.root.Adopt(new LoggingBox(log, 'A'), 1);
    auto* b = page.root.Adopt(new LoggingBox(log, 'B'), 2);
    auto* other = page.root.Adopt(new LoggingBox(log, 'C'), 3);
    if (c.bWritesWhatReads != 0) {
      LoggingBox* reader = c.bWritesWhatReads == 'A' ? a : other;
      page.page.registry.RegisterReference(&b->m_Cells.Height, b, &reader->m_Cells.Height, reader);
      b->onPass = [&] { page.context.CellChanged(&b->m_Cells.Height, b); };
    }
    page.context.BeginBatchEdit(nullptr);
    page.context.CellChanged(&a->m_Cells.Width, a);
    page.context.CellChanged(&b->m_Cells.Width, b);
    page.context.CellChanged(&other->m_Cells.Width, other);
    page.context.EndBatchEdit();
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

TEST(PendingUpdatesCells, CollectCellsListsRowsThenTransformThenEnds) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  auto* control = new CControlRow;
  auto* point = new CConnectionPointRow;
  auto* variable = new CVariableRow;
  box->AddControlRow(control);
  box->AddConnectionPoint(point);
  box->AddVariable(variable);
  CShapeCellBlock& t = box->m_Cells;
  const std::vector<CCell*> expected = {&control->X,
                                        &control->Y,
                                        &control->XDyn,
                                        &control->YDyn,
                                        &control->XBehaviour,
                                        &control->YBehaviour,
                                        &point->X,
                                        &point->Y,
                                        &variable->X,
                                        &variable->Y,
                                        &t.Width,
                                        &t.Height,
                                        &t.OriginX,
                                        &t.OriginY,
                                        &t.LocPinX,
                                        &t.LocPinY,
                                        &t.Angle,
                                        &t.FlipX,
                                        &t.FlipY,
                                        &box->LineEnds().BeginX,
                                        &box->LineEnds().BeginY,
                                        &box->LineEnds().EndX,
                                        &box->LineEnds().EndY};
  std::vector<CCell*> cells{nullptr};  // appended to, not replaced
  box->CollectCells(cells);
  ASSERT_EQ(cells.size(), expected.size() + 1);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), cells.begin() + 1));
}

// An object that, when its ends are asked to follow during a drain, takes
// another object off the page and deletes it.
class Deleter : public TestBox {
 public:
  void UpdateGluedEndsInBatch() override {
    if (victim != nullptr) onDetach();
  }
  CMapObject* victim = nullptr;
  std::function<void()> onDetach;
};

TEST(PendingUpdatesDetach, ObjectLeavesEveryListAndCanBeDeletedDuringADrain) {
  KindsPage page;
  FakeRegistry& registry = page.page.registry;
  auto* parent = page.root.Add<TestBox>(1);
  auto* deleter = page.root.Add<Deleter>(2);
  auto* victim = page.root.Add<TestBox>(3);
  auto* reader = page.root.Add<TestBox>(4);
  auto* line = page.root.Add<TestLine>(5);
  auto* point = new CConnectionPointRow;
  victim->AddConnectionPoint(point);
  ASSERT_TRUE(parent->AddChildNoUndo(victim, false));
  line->m_pGluedBegin = victim;
  line->LineEnds().ConnectBegin.SetLinkedCell(&point->X);
  line->LineEnds().ConnectBeginY.SetLinkedCell(&point->Y);
  page.context.AddConnection(line, victim);
  page.context.AddConnection(victim, parent);
  victim->m_pGluedEnd = parent;
  victim->m_Is2D = 0;
  // A formula of the reader reads the victim's Width; the victim's
  // Height reads the reader's Width.
  registry.RegisterReference(&victim->m_Cells.Width, victim, &reader->m_Cells.Height, reader);
  registry.RegisterReference(&reader->m_Cells.Width, reader, &victim->m_Cells.Height, victim);

  deleter->victim = victim;
  bool checked = false;
  deleter->onDetach = [&] {
    victim->DetachFromPage(true);
    const auto& changed = registry.GetChangedObjects();
    EXPECT_EQ(std::count(changed.begin(), changed.end(), victim), 0);
    EXPECT_EQ(registry.FindConnectionEntry(victim), nullptr);
    EXPECT_EQ(registry.FindConnectionEntry(parent), nullptr) << "the victim's own glue let go";
    EXPECT_EQ(registry.FindNode(&victim->m_Cells.Width), nullptr);
    EXPECT_EQ(registry.FindNode(&reader->m_Cells.Width), nullptr) << "its only reader left";
    EXPECT_EQ(line->m_pGluedBegin, nullptr);
    EXPECT_EQ(victim->GetParent(), nullptr);
    EXPECT_EQ(parent->m_Children.GetSize(), 0);
    auto& members = page.root.m_Members;
    members.erase(std::find(members.begin(), members.end(), victim));
    delete victim;
    deleter->victim = nullptr;
    checked = true;
  };
  page.context.BeginBatchEdit(nullptr);
  page.context.CellChanged(&deleter->m_Cells.Width, deleter);
  page.context.CellChanged(&victim->m_Cells.Width, victim);
  page.context.CellChanged(&victim->m_Cells.OriginX, victim);
  page.context.EndBatchEdit();
  EXPECT_TRUE(checked);
  EXPECT_EQ(reader->GetStateFlags(), 0u) << "the rest of the batch ran";
}

}  // namespace
