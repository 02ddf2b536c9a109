// The reference registry: recalculation order and single evaluation, cycles,
// re-entrant drains, the reroute limit, glue entries and forgotten objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CReferenceRegistry.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

// A double cell that counts how often its formula runs.
class CountingCell : public CDoubleCell {
 public:
  int ForceEvaluate() override {
    ++runs;
    return CDoubleCell::ForceEvaluate();
  }
  int EvaluateNested() override {
    if (!HasState(CellEvaluated)) ++runs;
    return CDoubleCell::EvaluateNested();
  }
  int runs = 0;
};

// A shape whose one geometry section holds rows of counting X and Y cells,
// so that formulas can name them ("Geometry1.X1") and tests can count
// their evaluations. It logs the notifications the registry sends.
class CountingShape : public CMapObject {
 public:
  explicit CountingShape(int rowCount = 4) : rows(static_cast<std::size_t>(rowCount)) {}
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new CountingShape(static_cast<int>(rows.size())); }
  int GetGeometrySectionCount() const override { return 1; }
  int GetGeometryRowCount(int section) const override { return section == 0 ? static_cast<int>(rows.size()) : -1; }
  int GetGeometryRowType(int section, int row) const override { return 2; }
  CCell* GetGeometryRowCell(int section, int row, int cellNumber) override {
    if (section != 0 || row < 0 || row >= static_cast<int>(rows.size()) || cellNumber < 0 || cellNumber > 1)
      return nullptr;
    return &rows[static_cast<std::size_t>(row)][cellNumber];
  }
  int MarkCellChanged(CCell* cell) override {
    changedCells.push_back(cell);
    if (onChanged) onChanged();
    return CMapObject::MarkCellChanged(cell);
  }
  void UpdateGluedEndsInBatch() override {
    ++follows;
    if (onFollow) onFollow();
  }
  void RouteConnector() override {
    ++reroutes;
    if (onReroute) onReroute();
  }

  CountingCell& X(int row) { return rows[static_cast<std::size_t>(row - 1)][0]; }
  CountingCell& Y(int row) { return rows[static_cast<std::size_t>(row - 1)][1]; }

  std::vector<std::array<CountingCell, 2>> rows;
  std::vector<CCell*> changedCells;
  int follows = 0;
  int reroutes = 0;
  std::function<void()> onFollow;
  std::function<void()> onReroute;
  std::function<void()> onChanged;
};

class ReferenceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    shape = setup.root.Add<CountingShape>(1);
    setup.page.highestId = 1;
  }

  CReferenceRegistry& Registry() { return *setup.page.GetRegistry(); }

  void Compile(CCell& cell, const char* formula) {
    cell.SetFormula(formula);
    ASSERT_TRUE(cell.CompileFormula(shape)) << formula;
  }

  // Reports a cell as the page context does within one batch, then drains.
  void ChangeAndDrain(CCell& cell, double value) {
    Registry().BeginBatch();
    cell.SetDouble(value);
    Registry().CellChanged(&cell, shape);
    Registry().Drain();
  }

  void ResetRuns() {
    for (auto& row : shape->rows)
      for (CountingCell& cell : row) cell.runs = 0;
  }

  KindsPage setup;
  CountingShape* shape = nullptr;
};

TEST_F(ReferenceRegistryTest, ChainEvaluatesEachDependentOnceInOrder) {
  CountingCell& a = shape->X(1);
  CountingCell& b = shape->Y(1);
  CountingCell& c = shape->X(2);
  Compile(b, "Geometry1.X1*2");
  Compile(c, "Geometry1.Y1+1");
  EXPECT_TRUE(a.HasKind(CellReferenced));
  EXPECT_TRUE(b.HasKind(CellReferenced));
  EXPECT_FALSE(c.HasKind(CellReferenced));

  Registry().BeginBatch();
  a.SetDouble(5);
  EXPECT_EQ(1, Registry().CellChanged(&a, shape));
  // A's and B's nodes are queued; every downstream cell waits for evaluation.
  EXPECT_EQ(2, Registry().GetQueueLength());
  EXPECT_TRUE(a.HasState(CellEvaluated));
  EXPECT_FALSE(b.HasState(CellEvaluated));
  EXPECT_FALSE(c.HasState(CellEvaluated));
  EXPECT_EQ(0, Registry().CellChanged(&a, shape)) << "a cell is taken into one pass once";
  Registry().Drain();

  EXPECT_DOUBLE_EQ(10.0, b.GetDouble());
  EXPECT_DOUBLE_EQ(11.0, c.GetDouble());
  EXPECT_EQ(0, a.runs);
  EXPECT_EQ(1, b.runs);
  EXPECT_EQ(1, c.runs);
  EXPECT_EQ(0, Registry().GetQueueLength());
  EXPECT_EQ((std::vector<CCell*>{&b, &c}), shape->changedCells);
  EXPECT_EQ(1, shape->follows);
}

TEST_F(ReferenceRegistryTest, DiamondEvaluatesTheJoinOnceWithBothNewValues) {
  CountingCell& top = shape->X(1);
  CountingCell& left = shape->Y(1);
  CountingCell& right = shape->X(2);
  CountingCell& join = shape->Y(2);
  // The join is compiled first so that its node order differs from the
  // order in which its inputs are recalculated.
  Compile(join, "Geometry1.Y1+Geometry1.X2");
  Compile(left, "Geometry1.X1*2");
  Compile(right, "Geometry1.X1*3");
  Compile(shape->X(3), "Geometry1.Y2+Geometry1.X1");

  ChangeAndDrain(top, 1);
  EXPECT_DOUBLE_EQ(5.0, join.GetDouble());
  EXPECT_DOUBLE_EQ(6.0, shape->X(3).GetDouble());
  ResetRuns();

  ChangeAndDrain(top, 10);
  EXPECT_DOUBLE_EQ(20.0, left.GetDouble());
  EXPECT_DOUBLE_EQ(30.0, right.GetDouble());
  EXPECT_DOUBLE_EQ(50.0, join.GetDouble());
  EXPECT_DOUBLE_EQ(60.0, shape->X(3).GetDouble());
  for (CountingCell* cell : {&left, &right, &join, &shape->X(3)}) EXPECT_EQ(1, cell->runs);
}

// A cell that reads several recalculated cells is passed once for each of
// them; its object hears of it once for each time its value is worked out:
// once in a batch, again only when a later round of the drain works it out
// anew.
TEST_F(ReferenceRegistryTest, AnObjectHearsOfAValueOnceForEachTimeItIsWorkedOut) {
  struct Case {
    const char* name;
    bool secondSourceToo;
    bool secondSourceInALaterRound;
    double join;
    int times;
  };
  // The join reads both halves of the diamond on X1 and X2 itself.
  const Case cases[] = {
      {"one source under a diamond", false, false, 5 * 10 + 1, 1},
      {"both sources in one round", true, false, 5 * 10 + 2, 1},
      {"the second source in a later round", true, true, 5 * 10 + 2, 2},
  };
  CountingCell& first = shape->X(1);
  CountingCell& second = shape->X(2);
  CountingCell& join = shape->X(3);
  Compile(shape->Y(1), "Geometry1.X1*2");
  Compile(shape->Y(2), "Geometry1.X1*3");
  Compile(join, "Geometry1.Y1+Geometry1.Y2+Geometry1.X2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeAndDrain(first, 0);
    second.SetDouble(1);
    ChangeAndDrain(second, 1);
    shape->changedCells.clear();
    shape->follows = 0;
    ResetRuns();
    shape->onFollow = [&] {
      if (!c.secondSourceInALaterRound || shape->follows > 1) return;
      second.SetDouble(2);
      Registry().CellChanged(&second, shape);
    };

    Registry().BeginBatch();
    first.SetDouble(10);
    Registry().CellChanged(&first, shape);
    if (c.secondSourceToo && !c.secondSourceInALaterRound) {
      second.SetDouble(2);
      Registry().CellChanged(&second, shape);
    }
    Registry().Drain();
    shape->onFollow = nullptr;

    EXPECT_DOUBLE_EQ(c.join, join.GetDouble());
    EXPECT_EQ(c.times, join.runs);
    EXPECT_EQ(c.times, std::count(shape->changedCells.begin(), shape->changedCells.end(), &join));
    for (CCell* half : {&shape->Y(1), &shape->Y(2)})
      EXPECT_EQ(1, std::count(shape->changedCells.begin(), shape->changedCells.end(), half));
  }
}

// A cell whose inputs all kept their values is not worked out again, and
// its object hears nothing of it; a cell one of whose inputs took a new
// value is, once, whatever order the drain meets them in.
TEST_F(ReferenceRegistryTest, OnlyCellsWhoseInputsTookNewValuesAreWorkedOutAgain) {
  // Y1 ignores X1's value; Y2 follows it. X2 reads only Y1, X3 both, X4
  // reads X2 further down. The readers are compiled first, so that they
  // are met before their inputs.
  Compile(shape->X(4), "Geometry1.X2+100");
  Compile(shape->X(3), "Geometry1.Y1+Geometry1.Y2");
  Compile(shape->X(2), "Geometry1.Y1+1");
  Compile(shape->Y(1), "Geometry1.X1*0");
  Compile(shape->Y(2), "Geometry1.X1*2");
  ChangeAndDrain(shape->X(1), 1);
  ResetRuns();
  shape->changedCells.clear();

  struct Case {
    const char* name;
    double x1;
    std::array<int, 5> runs;  // Y1, Y2, X2, X3, X4
    double x3;
    std::array<long, 2> told;  // how often the object heard of Y1, Y2
  };
  const Case cases[] = {
      // Y1 is worked out again but comes out as it was: its object hears
      // only of Y2.
      {"a new value", 5, {1, 1, 0, 1, 0}, 10, {0, 1}},
      // Reported, it counts as new even when the writer gave the same
      // value; its readers then keep theirs, and so do theirs.
      {"the same value written again", 5, {1, 1, 0, 0, 0}, 10, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeAndDrain(shape->X(1), c.x1);
    const std::array<int, 5> runs{shape->Y(1).runs, shape->Y(2).runs, shape->X(2).runs, shape->X(3).runs,
                                  shape->X(4).runs};
    EXPECT_EQ(c.runs, runs);
    EXPECT_DOUBLE_EQ(c.x3, shape->X(3).GetDouble());
    EXPECT_DOUBLE_EQ(1.0, shape->X(2).GetDouble());
    EXPECT_DOUBLE_EQ(101.0, shape->X(4).GetDouble());
    EXPECT_EQ(0, std::count(shape->changedCells.begin(), shape->changedCells.end(), &shape->X(2)));
    EXPECT_EQ(0, std::count(shape->changedCells.begin(), shape->changedCells.end(), &shape->X(4)));
    const std::array<long, 2> told{std::count(shape->changedCells.begin(), shape->changedCells.end(), &shape->Y(1)),
                                   std::count(shape->changedCells.begin(), shape->changedCells.end(), &shape->Y(2))};
    EXPECT_EQ(c.told, told);
    // Nothing is left waiting for a read.
    for (auto& row : shape->rows)
      for (CountingCell& cell : row) EXPECT_TRUE(cell.HasState(CellEvaluated));
    ResetRuns();
    shape->changedCells.clear();
  }
}

// A value worked out by a read before the drain (an operation that needed
// it) is new to the readers the drain meets later.
TEST_F(ReferenceRegistryTest, AReaderFollowsAnInputThatAReadBeforeTheDrainWorkedOut) {
  Compile(shape->X(3), "Geometry1.Y2+Geometry1.Y1");
  Compile(shape->Y(1), "Geometry1.X1*0");
  Compile(shape->Y(2), "Geometry1.X1*2");
  ChangeAndDrain(shape->X(1), 1);
  Registry().BeginBatch();
  shape->X(1).SetDouble(4);
  Registry().CellChanged(&shape->X(1), shape);
  shape->Y(2).Evaluate();
  EXPECT_DOUBLE_EQ(8.0, shape->Y(2).GetDouble());
  Registry().Drain();
  EXPECT_DOUBLE_EQ(8.0, shape->X(3).GetDouble());
}

TEST_F(ReferenceRegistryTest, ChangedCellKeepsItsValueUnlessWrittenWithEquals) {
  struct Case {
    const char* formula;
    double expectedA;
  };
  // A reads Y1 (7); the new value 100 stands unless the formula was written
  // with "=", which is evaluated again from its formula.
  const Case cases[] = {{"Geometry1.Y1+1", 100.0}, {"=Geometry1.Y1+1", 8.0}};
  for (const Case& c : cases) {
    CountingCell& a = shape->X(1);
    shape->Y(1).SetDouble(7);
    Compile(a, c.formula);
    Compile(shape->X(2), "Geometry1.X1");
    ChangeAndDrain(a, 100);
    EXPECT_DOUBLE_EQ(c.expectedA, a.GetDouble()) << c.formula;
    EXPECT_DOUBLE_EQ(c.expectedA, shape->X(2).GetDouble()) << c.formula;
    Registry().UnregisterReferencesOf(&a);
    Registry().UnregisterReferencesOf(&shape->X(2));
  }
}

// An undo step restores a cell twice, the second time to its older value,
// and between the two something reads a formula that depends on it (a
// glue action working out a line's length). The drain took that reader as
// done and left it with the first value; the second change now sends every
// reader evaluated since its queuing back to the drain. A reader reported
// as changed itself keeps the value it was given.
TEST_F(ReferenceRegistryTest, AReaderEvaluatedBetweenTwoChangesOfItsSourceTakesTheLastValue) {
  CountingCell& source = shape->X(1);
  CountingCell& reader = shape->Y(1);
  CountingCell& further = shape->X(2);
  CountingCell& given = shape->Y(2);
  Compile(reader, "Geometry1.X1+1");
  Compile(further, "Geometry1.Y1*2");
  Compile(given, "Geometry1.X1*10");
  Compile(shape->X(3), "Geometry1.Y2");
  ChangeAndDrain(source, 1);
  ASSERT_DOUBLE_EQ(4.0, further.GetDouble());

  Registry().BeginBatch();
  source.SetDouble(5);
  Registry().CellChanged(&source, shape);
  further.Evaluate();
  EXPECT_DOUBLE_EQ(12.0, further.GetDouble()) << "the early read sees the first value";
  given.SetDouble(-1);
  Registry().CellChanged(&given, shape);
  source.SetDouble(7);
  EXPECT_EQ(0, Registry().CellChanged(&source, shape));
  Registry().Drain();

  EXPECT_DOUBLE_EQ(8.0, reader.GetDouble());
  EXPECT_DOUBLE_EQ(16.0, further.GetDouble());
  EXPECT_DOUBLE_EQ(-1.0, given.GetDouble());
  EXPECT_DOUBLE_EQ(-1.0, shape->X(3).GetDouble());
}

// A cell whose formula was written (or restored) and evaluated in a batch
// is reported through FormulaCellChanged: when its source changes again
// later in the same batch, it is read again, where a value given by a
// caller stands (a redo replays a whole step in one batch, and a glue
// worked out early would otherwise keep the place its target left).
TEST_F(ReferenceRegistryTest, AValueItsOwnFormulaGaveFollowsASourceChangedLaterInTheBatch) {
  CountingCell& source = shape->X(1);
  CountingCell& derived = shape->Y(1);
  CountingCell& given = shape->X(2);
  CountingCell& readsDerived = shape->Y(2);
  Compile(derived, "Geometry1.X1+1");
  Compile(given, "Geometry1.X1*10");
  Compile(readsDerived, "Geometry1.Y1*2");
  Compile(shape->X(3), "Geometry1.X2");
  ChangeAndDrain(source, 1);

  Registry().BeginBatch();
  source.SetDouble(5);
  Registry().CellChanged(&source, shape);
  derived.ForceEvaluate();
  EXPECT_EQ(1, setup.context.FormulaCellChanged(&derived, shape));
  given.SetDouble(-1);
  Registry().CellChanged(&given, shape);
  source.SetDouble(7);
  EXPECT_EQ(0, Registry().CellChanged(&source, shape));
  Registry().Drain();

  EXPECT_DOUBLE_EQ(8.0, derived.GetDouble());
  EXPECT_DOUBLE_EQ(16.0, readsDerived.GetDouble());
  EXPECT_DOUBLE_EQ(-1.0, given.GetDouble());
  EXPECT_DOUBLE_EQ(-1.0, shape->X(3).GetDouble());
}

// A formula waiting in the queue is read early (an operation needing its
// value before the batch ends), and then another of its sources changes.
// The walk from that source stopped at the queued formula, as if its
// readers were still waiting too: the early reader kept the value it read
// and the drain passed it by. Checked with and without a formula between
// the early reader and the queued one.
TEST_F(ReferenceRegistryTest, AReaderOfAQueuedFormulaReadEarlyFollowsItsOtherSourcesLaterChange) {
  for (const bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "through a further formula" : "reading it directly");
    CountingCell& first = shape->X(1);
    CountingCell& second = shape->Y(1);
    CountingCell& queued = shape->X(2);
    CountingCell& between = shape->Y(2);
    CountingCell& reader = shape->X(3);
    Compile(queued, "Geometry1.X1+Geometry1.Y1");
    Compile(between, "Geometry1.X2*2");
    Compile(reader, chain ? "Geometry1.Y2+1" : "Geometry1.X2+1");
    ChangeAndDrain(first, 1);
    ChangeAndDrain(second, 2);
    ASSERT_DOUBLE_EQ(chain ? 7.0 : 4.0, reader.GetDouble());

    Registry().BeginBatch();
    first.SetDouble(10);
    Registry().CellChanged(&first, shape);
    reader.Evaluate();
    EXPECT_DOUBLE_EQ(chain ? 25.0 : 13.0, reader.GetDouble()) << "the early read sees the first change";
    second.SetDouble(20);
    Registry().CellChanged(&second, shape);
    Registry().Drain();

    EXPECT_DOUBLE_EQ(30.0, queued.GetDouble());
    EXPECT_DOUBLE_EQ(chain ? 61.0 : 31.0, reader.GetDouble());
    for (CCell* cell : {&queued, &between, &reader}) Registry().UnregisterReferencesOf(cell);
  }
}

// A row put back by an undo or redo compiles its formulas again, keeping
// the values it had as it was taken out and their evaluated mark. Put back
// while a cell it reads waits for recalculation, it was passed by when
// that cell was worked out, and kept a value of another time.
TEST_F(ReferenceRegistryTest, AReaderJoiningAQueuedFormulaIsWorkedOutWithIt) {
  CountingCell& source = shape->X(1);
  CountingCell& queued = shape->Y(1);
  CountingCell& joining = shape->X(2);
  Compile(queued, "Geometry1.X1*2");
  ChangeAndDrain(source, 1);

  Registry().BeginBatch();
  source.SetDouble(5);
  Registry().CellChanged(&source, shape);
  joining.SetDouble(-3);
  Compile(joining, "Geometry1.Y1+1");
  Registry().Drain();

  EXPECT_DOUBLE_EQ(10.0, queued.GetDouble());
  EXPECT_DOUBLE_EQ(11.0, joining.GetDouble());
}

// A drain long enough that the queue gives back the places it passed over;
// a node far ahead is then taken out of turn (a notification reads it), so
// its place must still be found after the shift.
TEST_F(ReferenceRegistryTest, ANodeTakenOutOfTurnAfterTheQueueShiftedLeavesTheOthersQueued) {
  constexpr int kRows = 3000;
  auto* chain = setup.root.Adopt(new CountingShape(kRows), 2);
  setup.page.highestId = 2;
  // Each X reads the one before it: every link but the last is a node.
  for (int row = 2; row <= kRows; ++row) {
    chain->X(row).SetFormula(("Geometry1.X" + std::to_string(row - 1) + "+1").c_str());
    ASSERT_TRUE(chain->X(row).CompileFormula(chain)) << row;
  }
  int told = 0;
  for (const int outOfTurn : {2500, 2999}) {
    told = 0;
    chain->onChanged = [&] {
      if (++told == 2000) Registry().RecalculateNode(&chain->X(outOfTurn));
    };
    for (auto& row : chain->rows) row[0].runs = 0;
    Registry().BeginBatch();
    chain->X(1).SetDouble(outOfTurn);
    Registry().CellChanged(&chain->X(1), chain);
    ASSERT_EQ(kRows - 1, Registry().GetQueueLength());
    Registry().Drain();
    EXPECT_EQ(0, Registry().GetQueueLength());
    EXPECT_EQ(kRows - 1, told) << outOfTurn;
    for (int row = 2; row <= kRows; ++row) {
      ASSERT_DOUBLE_EQ(outOfTurn + row - 1, chain->X(row).GetDouble()) << outOfTurn << " row " << row;
      ASSERT_EQ(1, chain->X(row).runs) << outOfTurn << " row " << row;
    }
  }
}

TEST_F(ReferenceRegistryTest, CycleEndsWithThePreviousValue) {
  CountingCell& a = shape->X(1);
  CountingCell& b = shape->Y(1);
  Compile(a, "=Geometry1.Y1+1");
  Compile(b, "Geometry1.X1+1");
  a.SetDouble(10);
  b.SetDouble(20);

  ChangeAndDrain(a, 10);
  // A runs and asks for B, which reads A's previous value 10.
  EXPECT_DOUBLE_EQ(11.0, b.GetDouble());
  EXPECT_DOUBLE_EQ(12.0, a.GetDouble());
  EXPECT_EQ(1, a.runs);
  EXPECT_EQ(1, b.runs);
}

TEST_F(ReferenceRegistryTest, CellNobodyReadsOnlyNotifiesItsObject) {
  CountingCell& lone = shape->X(4);
  Registry().BeginBatch();
  EXPECT_EQ(1, Registry().CellChanged(&lone, shape));
  EXPECT_EQ(0, Registry().GetQueueLength());
  EXPECT_EQ(1, Registry().CellChanged(&lone, shape)) << "nothing was queued, so nothing is remembered";
  EXPECT_EQ(std::vector<CMapObject*>{shape}, Registry().GetChangedObjects());
  Registry().Drain();
  EXPECT_EQ(1, shape->follows);
  EXPECT_TRUE(shape->changedCells.empty());
}

// An object reported again right after another one is listed once; one
// that left the page since it was reported last is listed anew, before a
// drain and within one.
TEST_F(ReferenceRegistryTest, ObjectsReportedAgainAreListedOnceUnlessTheyLeftSince) {
  CountingShape* other = setup.root.Add<CountingShape>(2);
  setup.page.highestId = 2;
  using Objects = std::vector<CMapObject*>;
  Registry().BeginBatch();
  Registry().AddChangedObject(shape);
  Registry().AddChangedObject(shape);
  Registry().AddChangedObject(other);
  Registry().AddChangedObject(shape);
  EXPECT_EQ((Objects{shape, other}), Registry().GetChangedObjects());
  Registry().ForgetObject(other);
  EXPECT_EQ((Objects{shape}), Registry().GetChangedObjects());
  Registry().AddChangedObject(shape);
  Registry().AddChangedObject(other);
  EXPECT_EQ((Objects{shape, other}), Registry().GetChangedObjects());
  // Those behind one that left move up and are still known as listed.
  CountingShape* third = setup.root.Add<CountingShape>(3);
  setup.page.highestId = 3;
  Registry().AddChangedObject(third);
  Registry().ForgetObject(shape);
  Registry().AddChangedObject(third);
  Registry().AddChangedObject(other);
  Registry().AddChangedObject(shape);
  EXPECT_EQ((Objects{other, third, shape}), Registry().GetChangedObjects());
  Registry().ForgetObject(other);
  Registry().ForgetObject(third);
  Registry().AddChangedObject(other);
  Registry().AddChangedObject(shape);
  EXPECT_EQ((Objects{shape, other}), Registry().GetChangedObjects());

  // In a drain the place of the object that left stays, blank.
  shape->onFollow = [&] {
    Registry().ForgetObject(other);
    Registry().AddChangedObject(other);
    Registry().AddChangedObject(other);
    EXPECT_EQ((Objects{shape, nullptr, other}), Registry().GetChangedObjects());
  };
  Registry().Drain();
  EXPECT_EQ(1, shape->follows);
  EXPECT_EQ(1, other->follows);
  EXPECT_TRUE(Registry().GetChangedObjects().empty());
}

TEST_F(ReferenceRegistryTest, NotificationsThatReportNewCellsAreDrainedInTheSamePass) {
  CountingShape* other = setup.root.Add<CountingShape>(2);
  setup.page.highestId = 2;
  Compile(shape->Y(1), "Geometry1.X1*2");
  other->Y(1).SetFormula("ObjID1.Geometry1.X2+1");
  ASSERT_TRUE(other->Y(1).CompileFormula(other));

  // Following its glued ends, the shape moves X2, which the other reads;
  // a drain started from inside the running one leaves the work to it.
  shape->onFollow = [&] {
    if (shape->follows > 1) return;
    shape->X(2).SetDouble(41);
    Registry().CellChanged(&shape->X(2), shape);
    Registry().Drain();
    EXPECT_EQ(1, Registry().GetQueueLength());
  };
  ChangeAndDrain(shape->X(1), 3);
  EXPECT_DOUBLE_EQ(6.0, shape->Y(1).GetDouble());
  EXPECT_DOUBLE_EQ(42.0, other->Y(1).GetDouble());
  EXPECT_EQ(1, other->Y(1).runs);
  // Each round notifies the whole changed-object list once more.
  EXPECT_EQ(2, shape->follows);
  EXPECT_EQ(1, other->follows);
  EXPECT_TRUE(Registry().GetChangedObjects().empty());
}

// The first reader told of a new value takes every other reader's object
// off the page: the drain neither works out nor reads ahead into the cells
// that went (the address sanitizer fails this on any read of them).
TEST_F(ReferenceRegistryTest, ReadersWhoseObjectsLeaveDuringTheDrainAreNotReadAgain) {
  std::vector<CountingShape*> readers;
  for (int id = 2; id < 18; ++id) {
    CountingShape* reader = setup.root.Add<CountingShape>(id);
    reader->Y(1).SetFormula("ObjID1.Geometry1.X1+1");
    ASSERT_TRUE(reader->Y(1).CompileFormula(reader));
    readers.push_back(reader);
  }
  setup.page.highestId = 17;
  int told = 0;
  for (CountingShape* reader : readers)
    reader->onChanged = [&, reader] {
      if (told++ != 0) return;
      for (CountingShape* other : readers) {
        if (other == reader) continue;
        Registry().ForgetObject(other);
        for (int i = 0; i < setup.root.GetMemberCount(); ++i)
          if (setup.root.GetMember(i) == other) setup.root.RemoveMember(i);
        delete other;
      }
    };
  ChangeAndDrain(shape->X(1), 5);
  EXPECT_EQ(1, told);
  EXPECT_EQ(2, setup.root.GetMemberCount());
  EXPECT_TRUE(Registry().IndexesAgreeWithNodes());
}

TEST_F(ReferenceRegistryTest, AConnectorIsReroutedAtMostSixTimesPerBatch) {
  // Every re-route moves a cell not seen yet, which forces another round,
  // and every round queues the connector again.
  std::vector<std::unique_ptr<CDoubleCell>> moved;
  CountingShape* connector = setup.root.Add<CountingShape>(2);
  CountingShape* target = setup.root.Add<CountingShape>(3);
  Registry().AddConnection(connector, target);
  connector->onFollow = [&] { Registry().InvalidateConnectors(target); };
  connector->onReroute = [&] {
    moved.push_back(std::make_unique<CDoubleCell>());
    Registry().RegisterReference(moved.back().get(), nullptr, &shape->Y(4), shape);
    Registry().CellChanged(moved.back().get(), nullptr);
  };
  Registry().BeginBatch();
  Registry().AddChangedObject(connector);
  Registry().Drain();
  EXPECT_EQ(MaxReroutesPerBatch, connector->reroutes);
  EXPECT_EQ(MaxReroutesPerBatch + 1, connector->follows);

  // The counts start again with the next batch.
  connector->onFollow = nullptr;
  Registry().BeginBatch();
  Registry().InvalidateConnectors(target);
  Registry().Drain();
  EXPECT_EQ(MaxReroutesPerBatch + 1, connector->reroutes);
  for (auto& cell : moved) Registry().UnregisterCell(cell.get(), false);
}

TEST_F(ReferenceRegistryTest, ShouldRerouteAllowsSixCallsThenRefuses) {
  CountingShape connector(0);
  int allowed = 0;
  for (int i = 0; i < 10; ++i) allowed += Registry().ShouldReroute(&connector) ? 1 : 0;
  EXPECT_EQ(6, allowed);
  Registry().BeginBatch();
  EXPECT_TRUE(Registry().ShouldReroute(&connector));
}

TEST_F(ReferenceRegistryTest, UnregisteringTheLastReaderDropsTheNodeButWidthKeepsItsMark) {
  CCell& width = shape->GetTransformCells()->Width;
  CountingCell& x = shape->X(1);
  Compile(shape->Y(1), "Width+Geometry1.X1");
  Compile(shape->Y(2), "Geometry1.X1");
  ASSERT_EQ(2, Registry().GetNodeCount());

  Registry().UnregisterReferencesOf(&shape->Y(1));
  EXPECT_EQ(nullptr, Registry().FindNode(&width));
  EXPECT_TRUE(width.HasKind(CellReferenced));
  EXPECT_TRUE(x.HasKind(CellReferenced)) << "Y2 still reads X1";
  EXPECT_TRUE(Registry().IsDependentOf(&x, &shape->Y(2)));

  Registry().UnregisterReferencesOfCells({&shape->Y(2)});
  EXPECT_EQ(0, Registry().GetNodeCount());
  EXPECT_FALSE(x.HasKind(CellReferenced));
}

TEST_F(ReferenceRegistryTest, RemovingACellTurnsEveryFormulaThatReadsItIntoItsLastValue) {
  CountingCell& source = shape->X(1);
  source.SetDouble(4);
  Compile(shape->Y(1), "Geometry1.X1*2");
  shape->Y(1).ForceEvaluate();
  // An action formula reads the cell without taking part in recalculation;
  // compiling it records that reading all the same.
  CDoubleCell action;
  action.SetFormula("Geometry1.X1");
  action.AddKindMarks(CellNoReferences);
  ASSERT_TRUE(action.CompileFormula(shape));
  EXPECT_FALSE(Registry().IsDependentOf(&source, &action)) << "not recalculated with its source";

  Registry().BeginBatch();
  Registry().CellChanged(&source, shape);
  Registry().UnregisterCell(&source, true);
  EXPECT_EQ(0, Registry().GetQueueLength());
  EXPECT_FALSE(source.HasKind(CellReferenced));
  for (CCell* reader : {static_cast<CCell*>(&shape->Y(1)), static_cast<CCell*>(&action)}) {
    EXPECT_TRUE(reader->HasNoCompiledFormula());
    EXPECT_TRUE(reader->HasKind(CellPlainValue));
  }
  EXPECT_DOUBLE_EQ(8.0, shape->Y(1).GetDouble());
  Registry().Drain();
}

TEST_F(ReferenceRegistryTest, CopyDependentsGivesTheCopiesTheSourceReaders) {
  CountingCell& source = shape->X(1);
  Compile(shape->Y(1), "Geometry1.X1");
  CDoubleCell copyA;
  CDoubleCell copyB;
  Registry().CopyDependents(shape, {&copyA, &copyB}, &source);
  EXPECT_TRUE(Registry().IsDependentOf(&copyA, &shape->Y(1)));
  EXPECT_TRUE(Registry().IsDependentOf(&copyB, &shape->Y(1)));
  EXPECT_TRUE(copyA.HasKind(CellReferenced));
  Registry().CopyDependents(shape, {&shape->X(3)}, &shape->X(4));
  EXPECT_EQ(nullptr, Registry().FindNode(&shape->X(3))) << "a source without a node copies nothing";
  Registry().UnregisterCell(&copyA, false);
  Registry().UnregisterCell(&copyB, false);
}

TEST_F(ReferenceRegistryTest, AnExceptionFromANotificationReachesTheCallerWithTheListsEmpty) {
  Compile(shape->Y(1), "Geometry1.X1+1");
  Compile(shape->Y(2), "Geometry1.Y1+1");
  shape->onFollow = [] { throw std::runtime_error("notification failed"); };
  Registry().BeginBatch();
  shape->X(1).SetDouble(1);
  Registry().CellChanged(&shape->X(1), shape);
  Registry().QueueReroute(shape);
  EXPECT_THROW(Registry().Drain(), std::runtime_error);
  EXPECT_FALSE(Registry().IsDraining());
  EXPECT_EQ(0, Registry().GetQueueLength());
  EXPECT_TRUE(Registry().GetChangedObjects().empty());
  EXPECT_TRUE(Registry().GetRerouteQueue().empty());
  EXPECT_FALSE(Registry().IsRecalculated(&shape->X(1)));

  // The next batch runs in full.
  shape->onFollow = nullptr;
  ChangeAndDrain(shape->X(1), 5);
  EXPECT_DOUBLE_EQ(7.0, shape->Y(2).GetDouble());
}

TEST_F(ReferenceRegistryTest, ForgottenObjectsLeaveNothingBehind) {
  auto* group = setup.root.Add<TestGroup>(2);
  CountingShape* member = group->Add<CountingShape>(3);
  CountingShape* connector = setup.root.Add<CountingShape>(4);
  setup.page.highestId = 4;
  // The shape reads the member; the member reads the shape.
  Compile(shape->Y(1), "ObjID3.Geometry1.X1");
  member->Y(1).SetFormula("ObjID1.Geometry1.X1");
  ASSERT_TRUE(member->Y(1).CompileFormula(member));
  Registry().AddConnection(connector, member);
  Registry().AddConnection(member, shape);

  Registry().BeginBatch();
  Registry().CellChanged(&shape->X(1), shape);
  Registry().AddChangedObject(group);
  Registry().InvalidateConnectors(member);
  for (int i = 0; i < MaxReroutesPerBatch; ++i) Registry().ShouldReroute(connector);
  ASSERT_FALSE(Registry().ShouldReroute(connector));
  // The group and the connector leave the page in the middle of the batch.
  Registry().ForgetObject(group);
  Registry().ForgetObject(connector);
  EXPECT_TRUE(Registry().GetRerouteQueue().empty());
  EXPECT_TRUE(Registry().ShouldReroute(connector)) << "a connector made at the same address starts afresh";
  EXPECT_EQ(nullptr, Registry().FindNode(&member->X(1)));
  EXPECT_FALSE(Registry().IsDependentOf(&shape->X(1), &member->Y(1)));
  EXPECT_EQ(nullptr, Registry().FindConnectionEntry(member));
  EXPECT_EQ(nullptr, Registry().FindConnectionEntry(shape)) << "its only connector was the member";
  EXPECT_EQ(std::vector<CMapObject*>{shape}, Registry().GetChangedObjects());
  Registry().Drain();
  EXPECT_EQ(0, member->follows);
  EXPECT_TRUE(member->changedCells.empty());

  // Between batches nothing refers to the objects of the last one.
  EXPECT_TRUE(Registry().GetChangedObjects().empty());
  for (int i = 0; i < MaxReroutesPerBatch; ++i) EXPECT_TRUE(Registry().ShouldReroute(connector)) << i;
}

// Every operation that adds or drops a reader keeps the index from each
// reader to its sources, and the node each reader entry names, equal to
// what a walk of the whole graph finds; a forgotten object, deleted
// afterwards, leaves no node behind in it.
TEST_F(ReferenceRegistryTest, SourcesOfEachReaderMatchAWalkOfTheGraph) {
  enum Op {
    Reg,
    Passive,
    Copy,
    AddSame,
    Remove,
    Unreg,
    UnregPair,
    DropCell,
    DropInvalidating,
    Clear,
    CreateEmpty,
    // b's formula reads a, b itself and a + 2 at once.
    ReadsItself,
  };
  struct Step {
    Op op;
    int a;
    int b;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool forgetOther;
  };
  // Cells 0-7 are the shape's, 8-11 the other object's.
  const Case cases[] = {
      {"register and unregister", {{Reg, 0, 1}, {Reg, 2, 1}, {Reg, 0, 3}, {Unreg, 1, 0}}, false},
      {"both lists for one reader", {{Reg, 0, 1}, {Passive, 0, 1}, {Remove, 0, 1}, {Passive, 2, 1}}, false},
      {"passive only, then unregistered", {{Passive, 0, 1}, {Passive, 2, 1}, {Unreg, 1, 0}, {Reg, 4, 5}}, false},
      {"register twice keeps one", {{Reg, 0, 1}, {Reg, 0, 1}, {AddSame, 0, 1}, {Remove, 0, 1}}, false},
      {"copy dependents", {{Reg, 0, 1}, {Reg, 0, 2}, {Passive, 0, 3}, {Copy, 4, 0}, {Copy, 5, 0}, {Unreg, 2, 0}},
       false},
      {"copy onto a cell with readers", {{Reg, 0, 1}, {Reg, 4, 3}, {Copy, 4, 0}, {UnregPair, 1, 3}}, false},
      {"remove leaves an empty node", {{Reg, 0, 1}, {Reg, 2, 3}, {Remove, 0, 1}, {Unreg, 3, 0}}, false},
      {"empty nodes go with any unregistering", {{CreateEmpty, 6, 0}, {Reg, 0, 1}, {Unreg, 7, 0}}, false},
      {"drop a source cell", {{Reg, 0, 1}, {Reg, 0, 2}, {Reg, 3, 1}, {DropCell, 0, 0}, {Unreg, 1, 0}}, false},
      {"drop a source, invalidating", {{Reg, 0, 1}, {Passive, 0, 2}, {Reg, 3, 1}, {DropInvalidating, 0, 0}}, false},
      {"clear a source's readers", {{Reg, 0, 1}, {Passive, 0, 2}, {Reg, 1, 0}, {Clear, 0, 0}}, false},
      {"a reader that is a source too", {{Reg, 0, 1}, {Reg, 1, 2}, {Reg, 2, 0}, {Unreg, 1, 0}, {Unreg, 0, 0}},
       false},
      {"forget an object that reads", {{Reg, 0, 8}, {Passive, 0, 9}, {Reg, 0, 1}, {Reg, 2, 10}}, true},
      {"forget an object that is read", {{Reg, 8, 0}, {Passive, 9, 1}, {Reg, 10, 11}, {Reg, 8, 2}}, true},
      {"a reader gains a node and loses it", {{Reg, 0, 1}, {Passive, 2, 1}, {Reg, 1, 3}, {Unreg, 3, 0}, {Reg, 1, 4}},
       false},
      {"a formula reading its own cell", {{ReadsItself, 0, 1}, {Reg, 1, 5}, {DropCell, 1, 0}, {ReadsItself, 4, 5}},
       false},
      {"forget the object of a reader's node", {{Reg, 0, 8}, {Reg, 8, 1}, {Passive, 9, 8}}, true},
      // Only the reading of another object's cell is noted under the
      // reader's object: the note goes with that reading, the own one stays.
      {"forget a reader of its own object's cells and another's",
       {{Reg, 8, 9}, {Reg, 0, 9}, {Passive, 8, 10}, {Remove, 0, 9}, {Reg, 1, 10}, {Reg, 2, 9}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KindsPage page;
    auto* own = page.root.Add<CountingShape>(4);
    auto* other = page.root.Add<CountingShape>(2);
    std::vector<CCell*> cells;
    std::vector<CMapObject*> owners;
    for (CountingShape* s : {own, other})
      for (auto& row : s->rows)
        for (CountingCell& cell : row) {
          cells.push_back(&cell);
          owners.push_back(s);
        }
    CReferenceRegistry& registry = *page.page.GetRegistry();
    auto at = [&](int i) { return cells[static_cast<std::size_t>(i)]; };
    auto of = [&](int i) { return owners[static_cast<std::size_t>(i)]; };
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Reg: registry.RegisterReference(at(step.a), of(step.a), at(step.b), of(step.b)); break;
        case Passive: registry.RegisterPassiveReference(at(step.a), of(step.a), at(step.b), of(step.b)); break;
        case Copy: registry.CopyDependents(of(step.a), {at(step.a)}, at(step.b)); break;
        case AddSame: registry.AddDependentOfSameOwner(at(step.a), at(step.b)); break;
        case Remove: registry.RemoveDependent(at(step.a), at(step.b)); break;
        case Unreg: registry.UnregisterReferencesOf(at(step.a)); break;
        case UnregPair: registry.UnregisterReferencesOfCells({at(step.a), at(step.b)}); break;
        case DropCell: registry.UnregisterCell(at(step.a), false); break;
        case DropInvalidating: registry.UnregisterCell(at(step.a), true); break;
        case Clear: registry.RemoveCellClearingDependents(at(step.a)); break;
        case CreateEmpty: registry.CreateNode(at(step.a), of(step.a)); break;
        case ReadsItself: {
          const CReferenceSource read[] = {
              {of(step.a), at(step.a)}, {of(step.b), at(step.b)}, {of(step.a + 2), at(step.a + 2)}};
          registry.RegisterReferences(read, 3, at(step.b), of(step.b), false);
          break;
        }
      }
      EXPECT_TRUE(registry.IndexesAgreeWithNodes()) << "step " << step.op << " " << step.a << " " << step.b;
    }
    if (c.forgetOther) {
      registry.ForgetObject(other);
      for (int i = 0; i < page.root.GetMemberCount(); ++i)
        if (page.root.GetMember(i) == other) page.root.RemoveMember(i);
      delete other;
      cells.resize(8);
      // Touches whatever nodes the index still names for the shape's cells.
      registry.UnregisterReferencesOf(at(1));
      EXPECT_TRUE(registry.IndexesAgreeWithNodes());
    }

    std::size_t pairs = 0;
    for (CCell* source : cells) {
      const CReferenceNode* node = registry.FindNode(source);
      if (node == nullptr) continue;
      for (const auto* readers : {&node->GetDependents(), &node->GetPassiveReaders()})
        for (const auto& [reader, object] : *readers) {
          const std::vector<CReferenceNode*> sources = registry.GetSourcesOf(reader);
          EXPECT_EQ(1, std::count(sources.begin(), sources.end(), node));
        }
      std::set<CCell*> readers;
      for (const auto& entry : node->GetDependents()) readers.insert(entry.first);
      for (const auto& entry : node->GetPassiveReaders()) readers.insert(entry.first);
      pairs += readers.size();
    }
    std::size_t indexed = 0;
    for (CCell* reader : cells)
      for (CReferenceNode* node : registry.GetSourcesOf(reader)) {
        ++indexed;
        ASSERT_EQ(node, registry.FindNode(node->GetCell())) << "a node no longer in the graph";
        EXPECT_TRUE(node->HasDependent(reader) || node->GetPassiveReaders().count(reader) != 0);
      }
    EXPECT_EQ(pairs, indexed);
  }
}

// Connectors glued to a target at connection points or as a whole.
class ConnectionTest : public ReferenceRegistryTest {
 protected:
  void SetUp() override {
    ReferenceRegistryTest::SetUp();
    target = setup.root.Add<CountingShape>(2);
    other = setup.root.Add<CountingShape>(3);
    for (int i = 0; i < 2; ++i) target->AddConnectionPoint(new CConnectionPointRow);
    for (int i = 0; i < 3; ++i) connectors.push_back(setup.root.Add<CountingShape>(10 + i));
  }

  void Glue(CMapObject* connector, CMapObject* begin, CMapObject* end) {
    connector->m_pGluedBegin = begin;
    connector->m_pGluedEnd = end;
    if (begin != nullptr) Registry().AddConnection(connector, begin);
    if (end != nullptr) Registry().AddConnection(connector, end);
  }

  std::vector<CMapObject*> ConnectorsOf(CMapObject* object) {
    CMapObjectArray found;
    Registry().GetConnectorsOf(object, found);
    std::vector<CMapObject*> result;
    for (int i = 0; i < found.GetSize(); ++i) result.push_back(found[i]);
    return result;
  }

  CountingShape* target = nullptr;
  CountingShape* other = nullptr;
  std::vector<CountingShape*> connectors;
};

TEST_F(ConnectionTest, EntriesListEachConnectorOnce) {
  Glue(connectors[0], target, other);
  Glue(connectors[1], other, target);
  Registry().AddConnection(connectors[0], target);
  EXPECT_EQ(2u, ConnectorsOf(target).size());
  EXPECT_EQ(2, Registry().GetConnectionEntryCount());

  CMapObjectArray connected;
  EXPECT_EQ(2, Registry().GetConnectedObjects(target, connected));
  ASSERT_EQ(2, connected.GetSize());
  EXPECT_EQ(other, connected[0]);
  EXPECT_EQ(other, connected[1]);

  Registry().InvalidateConnectors(other);
  Registry().InvalidateConnectors(target);
  EXPECT_EQ((std::vector<CMapObject*>{connectors[0], connectors[1]}), Registry().GetRerouteQueue());
}

TEST_F(ConnectionTest, RemoveConnectionKeepsConnectorsStillGluedAtTheOtherEnd) {
  Glue(connectors[0], target, target);
  Glue(connectors[1], target, nullptr);
  // Only the begin goes: the end still holds the first connector.
  Registry().RemoveConnection(connectors[0], target, GlueBeginEnd);
  EXPECT_EQ(2u, ConnectorsOf(target).size());
  EXPECT_EQ(nullptr, connectors[0]->m_pGluedBegin);
  EXPECT_EQ(target, connectors[0]->m_pGluedEnd);

  Registry().RemoveConnection(connectors[0], target, GlueEndEnd);
  Registry().RemoveConnection(connectors[1], target, GlueBothEnds);
  EXPECT_EQ(nullptr, Registry().FindConnectionEntry(target)) << "an entry left empty is deleted";
}

TEST_F(ConnectionTest, DetachConnectionPointLetsGoOnlyOfThatPoint) {
  CConnectionPointRow* first = target->GetConnectionPoint(0);
  CConnectionPointRow* second = target->GetConnectionPoint(1);
  Glue(connectors[0], target, nullptr);
  connectors[0]->LineEnds().ConnectBegin.SetLinkedCell(&first->X);
  Glue(connectors[1], other, target);
  connectors[1]->LineEnds().ConnectEndY.SetLinkedCell(&first->Y);
  Glue(connectors[2], target, nullptr);
  connectors[2]->LineEnds().ConnectBegin.SetLinkedCell(&second->X);

  Registry().DetachConnectionPoint(target, 0);
  EXPECT_EQ(std::vector<CMapObject*>{connectors[2]}, ConnectorsOf(target));
  EXPECT_EQ(nullptr, connectors[0]->m_pGluedBegin);
  EXPECT_EQ(other, connectors[1]->m_pGluedBegin);
  EXPECT_EQ(nullptr, connectors[1]->m_pGluedEnd);
  EXPECT_EQ(nullptr, connectors[1]->PeekLineEnds().ConnectEndY.GetLinkedCell());

  Registry().DetachConnectionPoint(target, 7);
  EXPECT_EQ(1u, ConnectorsOf(target).size()) << "a point the target lacks detaches nothing";
}

TEST_F(ConnectionTest, RemoveConnectionsToDetachesBothEndsOfEveryConnector) {
  Glue(connectors[0], target, other);
  Glue(connectors[1], target, target);
  Registry().RemoveConnectionsTo(target);
  EXPECT_EQ(nullptr, Registry().FindConnectionEntry(target));
  EXPECT_EQ(nullptr, connectors[0]->m_pGluedBegin);
  EXPECT_EQ(other, connectors[0]->m_pGluedEnd);
  EXPECT_EQ(nullptr, connectors[1]->m_pGluedEnd);
  EXPECT_NE(nullptr, Registry().FindConnectionEntry(other));
}

TEST_F(ConnectionTest, CollectConnectedObjectsNeedsBothEndsGluedAsAWhole) {
  Glue(connectors[0], target, other);
  connectors[0]->m_ConnectTypeBegin = 1;
  connectors[0]->m_ConnectTypeEnd = 1;
  Glue(connectors[1], shape, target);
  connectors[1]->m_ConnectTypeBegin = 1;
  connectors[1]->m_ConnectTypeEnd = 2;
  CMapObjectArray ofTarget;
  CMapObjectArray ofOther;
  Registry().CollectConnectedObjects(target, ofTarget, other, ofOther);
  ASSERT_EQ(1, ofTarget.GetSize());
  EXPECT_EQ(other, ofTarget[0]);
  ASSERT_EQ(1, ofOther.GetSize());
  EXPECT_EQ(target, ofOther[0]);
}

TEST_F(ConnectionTest, PruneConnectorsAsksEachConnector) {
  struct Picky : CountingShape {
    Picky() : CountingShape(0) {}
    bool HoldsToTarget(CMapObject*, int value) override { return value != 7; }
  };
  auto* picky = setup.root.Add<Picky>(20);
  Glue(connectors[0], target, nullptr);
  Glue(picky, target, nullptr);
  Registry().PruneConnectors(target, 7);
  EXPECT_EQ(std::vector<CMapObject*>{connectors[0]}, ConnectorsOf(target));
  Registry().RemoveConnectionEntry(target);
  EXPECT_EQ(nullptr, Registry().FindConnectionEntry(target));
}

// The registry finds each target's entry, the objects connected to one and
// the entries that list a connector through indexes; after every change of
// a random run the answers match a walk of the entries in their order, as
// the registry once found them. Forgetting an object leaves no entry that
// lists nothing.
TEST_F(ConnectionTest, EntryIndexAgreesWithAWalkOfTheEntries) {
  std::vector<CMapObject*> targets{target, other, shape};
  for (int i = 0; i < 3; ++i) targets.push_back(setup.root.Add<CountingShape>(30 + i));
  // Lines that let go when a target is pruned with 7.
  struct Loose : CountingShape {
    Loose() : CountingShape(0) {}
    bool HoldsToTarget(CMapObject*, int value) override { return value != 7; }
  };
  std::vector<CMapObject*> lines(connectors.begin(), connectors.end());
  for (int i = 0; i < 9; ++i) lines.push_back(setup.root.Add<CountingShape>(40 + i));
  for (int i = 0; i < 4; ++i) lines.push_back(setup.root.Add<Loose>(50 + i));

  auto scanEntry = [this](CMapObject* object) -> CConnectionEntry* {
    for (int i = 0; i < Registry().GetConnectionEntryCount(); ++i)
      if (Registry().GetConnectionEntry(i)->m_pTarget == object) return Registry().GetConnectionEntry(i);
    return nullptr;
  };
  auto scanConnected = [&](CMapObject* object) {
    std::vector<CMapObject*> result;
    const CConnectionEntry* own = scanEntry(object);
    if (own == nullptr) return result;
    for (int e = 0; e < Registry().GetConnectionEntryCount(); ++e) {
      CMapObject* each = Registry().GetConnectionEntry(e)->m_pTarget;
      if (each == object) continue;
      for (int i = 0; i < own->m_Connectors.GetSize(); ++i) {
        const CMapObject* c = own->m_Connectors[i];
        const bool joins = (c->m_pGluedBegin == object && c->m_pGluedEnd == each) ||
                           (c->m_pGluedBegin == each && c->m_pGluedEnd == object);
        if (joins && c->m_ConnectTypeBegin == 1 && c->m_ConnectTypeEnd == 1) {
          result.push_back(each);
          break;
        }
      }
    }
    return result;
  };
  auto asVector = [](const CMapObjectArray& array) {
    std::vector<CMapObject*> result;
    for (int i = 0; i < array.GetSize(); ++i) result.push_back(array[i]);
    return result;
  };

  unsigned seed = 12345;
  auto next = [&seed](std::size_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % bound);
  };
  for (int step = 0; step < 600; ++step) {
    CMapObject* line = lines[next(lines.size())];
    CMapObject* a = targets[next(targets.size())];
    CMapObject* b = targets[next(targets.size())];
    switch (next(7)) {
      case 0:
      case 1:
        // Glued again, possibly to a target it already holds.
        if (line->m_pGluedBegin == nullptr && line->m_pGluedEnd == nullptr) {
          line->m_ConnectTypeBegin = static_cast<int>(next(2)) + 1;
          line->m_ConnectTypeEnd = static_cast<int>(next(2)) + 1;
          Glue(line, a, b);
        } else {
          Registry().AddConnection(line, a);
        }
        break;
      case 2:
        Registry().RemoveConnection(line, a, static_cast<int>(next(3)) + 1);
        break;
      case 3:
        Registry().RemoveConnectionsTo(a);
        break;
      case 4: {
        // An object leaves the page: a line, or a target with its entry.
        CMapObject* gone = next(2) == 0 ? line : a;
        Registry().ForgetObject(gone);
        gone->m_pGluedBegin = nullptr;
        gone->m_pGluedEnd = nullptr;
        for (int e = 0; e < Registry().GetConnectionEntryCount(); ++e)
          ASSERT_NE(0, Registry().GetConnectionEntry(e)->m_Connectors.GetSize()) << "step " << step;
        break;
      }
      case 5:
        Registry().PruneConnectors(a, 7);
        break;
      default:
        if (next(4) == 0) Registry().RemoveConnectionEntry(a);
        break;
    }
    for (CMapObject* each : targets) {
      ASSERT_EQ(scanEntry(each), Registry().FindConnectionEntry(each)) << "step " << step;
      CMapObjectArray ofEach;
      CMapObjectArray ofOther;
      Registry().CollectConnectedObjects(each, ofEach, b, ofOther);
      ASSERT_EQ(scanConnected(each), asVector(ofEach)) << "step " << step;
      ASSERT_EQ(scanConnected(b), asVector(ofOther)) << "step " << step;
    }
    for (CMapObject* each : lines) {
      std::vector<CConnectionEntry*> listing;
      for (int e = 0; e < Registry().GetConnectionEntryCount(); ++e) {
        CConnectionEntry* entry = Registry().GetConnectionEntry(e);
        for (int i = 0; i < entry->m_Connectors.GetSize(); ++i)
          if (entry->m_Connectors[i] == each) {
            listing.push_back(entry);
            break;
          }
      }
      ASSERT_EQ(listing, Registry().GetEntriesListing(each)) << "step " << step;
    }
  }
}

TEST(ReferenceRegistryScale, LongChainsQueueWithoutDeepRecursion) {
  // Each cell reads the one before it; the queue walk must not recurse
  // once per link.
  constexpr int length = 300000;
  std::vector<CDoubleCell> cells(length);
  CReferenceRegistry registry;
  for (int i = 1; i < length; ++i) {
    cells[static_cast<std::size_t>(i)].SetScaledReference(&cells[static_cast<std::size_t>(i - 1)], 1.0);
    registry.RegisterReference(&cells[static_cast<std::size_t>(i - 1)], nullptr, &cells[static_cast<std::size_t>(i)],
                               nullptr);
  }
  registry.BeginBatch();
  cells[0].SetDouble(3.5);
  registry.CellChanged(&cells[0], nullptr);
  EXPECT_EQ(length - 1, registry.GetQueueLength());
  registry.Drain();
  EXPECT_DOUBLE_EQ(3.5, cells.back().GetDouble());
}

// Forgetting an object drops every pair in which it reads a cell, the nodes
// of its own cells and every node left without readers, whatever the graph;
// the graphs are drawn, and what is left is held against that rule worked
// out from the graph before.
TEST(ReferenceRegistryForget, LeavesTheGraphWithoutTheObjectAndWithoutReaderlessNodes) {
  struct Node {
    CMapObject* owner;
    std::set<std::pair<CCell*, CMapObject*>> dependents;
    std::set<std::pair<CCell*, CMapObject*>> passive;
    bool operator==(const Node&) const = default;
  };
  using Graph = std::map<CCell*, Node>;
  std::vector<std::unique_ptr<TestBox>> objects;
  for (int i = 0; i < 6; ++i) objects.push_back(std::make_unique<TestBox>());
  std::array<CDoubleCell, 40> cells;
  const auto ownerOf = [&](std::size_t cell) -> CMapObject* {
    return cell % 7 == 6 ? nullptr : objects[cell % 7 % objects.size()].get();
  };
  const auto snapshot = [&](const CReferenceRegistry& registry) {
    Graph graph;
    for (CDoubleCell& cell : cells) {
      const CReferenceNode* node = registry.FindNode(&cell);
      if (node == nullptr) continue;
      Node& taken = graph[&cell];
      taken.owner = node->GetOwner();
      taken.dependents.insert(node->GetDependents().begin(), node->GetDependents().end());
      taken.passive.insert(node->GetPassiveReaders().begin(), node->GetPassiveReaders().end());
    }
    return graph;
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    CReferenceRegistry registry;
    unsigned state = seed;
    const auto draw = [&state](std::size_t n) {
      state = state * 1103515245u + 12345u;
      return static_cast<std::size_t>((state >> 8) % n);
    };
    const auto grow = [&] {
      for (int i = 0; i < 120; ++i) {
        const std::size_t source = draw(cells.size());
        const std::size_t reader = draw(cells.size());
        if (source == reader) continue;
        switch (draw(9)) {
          case 6: registry.UnregisterReferencesOf(&cells[reader]); break;
          case 7: registry.UnregisterCell(&cells[source], false); break;
          case 8:
            // A reader registered for an object other than its owner.
            registry.RegisterReference(&cells[source], ownerOf(source), &cells[reader],
                                       objects[draw(objects.size())].get());
            break;
          case 0:
            registry.RegisterPassiveReference(&cells[source], ownerOf(source), &cells[reader], ownerOf(reader));
            break;
          case 5: {
            // A formula's cells at once, a cell read twice among them.
            const std::size_t other = draw(cells.size());
            const CReferenceSource read[] = {{ownerOf(source), &cells[source]},
                                             {ownerOf(other), &cells[other]},
                                             {ownerOf(source), &cells[source]}};
            if (other != reader) registry.RegisterReferences(read, 3, &cells[reader], ownerOf(reader), draw(2) == 0);
            break;
          }
          case 1: registry.RemoveDependent(&cells[source], &cells[reader]); break;
          case 2: registry.CreateNode(&cells[source], ownerOf(source)); break;
          default: registry.RegisterReference(&cells[source], ownerOf(source), &cells[reader], ownerOf(reader));
        }
      }
    };
    grow();
    ASSERT_TRUE(registry.IndexesAgreeWithNodes()) << "seed " << seed;
    for (int round = 0; round < 4; ++round) {
      CMapObject* gone = objects[draw(objects.size())].get();
      Graph expected;
      for (auto [cell, node] : snapshot(registry)) {
        if (node.owner == gone) continue;
        std::erase_if(node.dependents, [gone](const auto& pair) { return pair.second == gone; });
        std::erase_if(node.passive, [gone](const auto& pair) { return pair.second == gone; });
        if (!node.dependents.empty() || !node.passive.empty()) expected[cell] = node;
      }
      registry.ForgetObject(gone);
      ASSERT_TRUE(snapshot(registry) == expected) << "seed " << seed << " round " << round;
      ASSERT_TRUE(registry.IndexesAgreeWithNodes()) << "seed " << seed << " round " << round;
      // Each reader still finds exactly the nodes that list it.
      for (CDoubleCell& cell : cells) {
        std::set<CReferenceNode*> listing;
        for (CDoubleCell& source : cells)
          if (CReferenceNode* node = registry.FindNode(&source);
              node != nullptr && (node->GetDependents().count(&cell) != 0 || node->GetPassiveReaders().count(&cell) != 0))
            listing.insert(node);
        const std::vector<CReferenceNode*> sources = registry.GetSourcesOf(&cell);
        EXPECT_EQ(listing, std::set<CReferenceNode*>(sources.begin(), sources.end())) << "seed " << seed;
      }
      grow();
    }
  }
}

}  // namespace

// A node left without readers is parked for its cell until the next drain
// and taken back when a formula reads the cell again. Two registries take
// the same drawn edits, formulas dropped and rewritten to read the same
// cells among them, one parking and one deleting at once: after each edit
// they hold the same graph, queue, marks and reader entries, cell for cell.
TEST(ReferenceRegistryParking, LeavesTheRegistryAsDeletingAndMakingNodesAgainWould) {
  struct Side {
    std::vector<std::unique_ptr<TestBox>> objects;
    std::array<CDoubleCell, 24> cells;
    std::unique_ptr<CReferenceRegistry> registry = std::make_unique<CReferenceRegistry>();
    Side() {
      for (int i = 0; i < 4; ++i) objects.push_back(std::make_unique<TestBox>());
    }
    CCell* cell(std::size_t i) { return &cells[i]; }
    CMapObject* owner(std::size_t i) { return i % 5 == 4 ? nullptr : objects[i % 5 % objects.size()].get(); }
  };
  // Everything the two can differ in, by the cells' and objects' places.
  const auto describe = [](Side& side) {
    std::vector<std::string> lines;
    const auto cellIndex = [&](const CCell* cell) { return std::to_string(static_cast<const CDoubleCell*>(cell) - side.cells.data()); };
    const auto objectIndex = [&](const CMapObject* object) {
      for (std::size_t i = 0; i < side.objects.size(); ++i)
        if (side.objects[i].get() == object) return std::to_string(i);
      return std::string("-");
    };
    for (std::size_t i = 0; i < side.cells.size(); ++i) {
      std::string line = std::to_string(i) + (side.cells[i].HasKind(CellReferenced) ? " referenced" : "");
      if (const CReferenceNode* node = side.registry->FindNode(side.cell(i))) {
        line += " node of " + objectIndex(node->GetOwner()) + (node->IsQueued() ? " queued" : "") + " reads:";
        for (const auto& [reader, object] : node->GetDependents()) line += " " + cellIndex(reader) + "/" + objectIndex(object);
        line += " passive:";
        for (const auto& [reader, object] : node->GetPassiveReaders())
          line += " " + cellIndex(reader) + "/" + objectIndex(object);
      }
      std::set<std::string> sources;
      for (const CReferenceNode* source : side.registry->GetSourcesOf(side.cell(i))) sources.insert(cellIndex(source->GetCell()));
      line += " sources:";
      for (const std::string& source : sources) line += " " + source;
      lines.push_back(line);
    }
    lines.push_back("nodes " + std::to_string(side.registry->GetNodeCount()) + " queued " +
                    std::to_string(side.registry->GetQueueLength()));
    return lines;
  };
  for (unsigned seed = 1; seed <= 30; ++seed) {
    Side parking;
    Side deleting;
    unsigned state = seed;
    const auto draw = [&state](std::size_t n) {
      state = state * 1103515245u + 12345u;
      return static_cast<std::size_t>((state >> 8) % n);
    };
    for (int step = 0; step < 200; ++step) {
      const std::size_t a = draw(24);
      const std::size_t b = draw(24);
      const std::size_t c = draw(24);
      const std::size_t op = draw(10);
      const bool passive = draw(4) == 0;
      for (Side* side : {&parking, &deleting}) {
        CReferenceRegistry::SetParkingEmptiedNodes(side == &parking);
        CReferenceRegistry& registry = *side->registry;
        const CReferenceSource read[] = {{side->owner(a), side->cell(a)}, {side->owner(c), side->cell(c)}};
        switch (op) {
          case 0:
          case 1:
          case 2:
            // A formula rewritten: dropped, then written again reading the
            // same cells (or, now and then, others).
            registry.UnregisterReferencesOf(side->cell(b));
            if (op != 2) registry.RegisterReferences(read, 2, side->cell(b), side->owner(b), passive);
            break;
          case 3: registry.RegisterReferences(read, 2, side->cell(b), side->owner(b), passive); break;
          case 4: registry.RegisterReference(side->cell(a), side->owner(a), side->cell(b), side->owner(b)); break;
          case 5: registry.QueueDependents(side->cell(a)); break;
          case 6: registry.CreateNode(side->cell(a), side->owner(a)); break;
          case 7: registry.RemoveDependent(side->cell(a), side->cell(b)); break;
          case 8: registry.UnregisterCell(side->cell(a), false); break;
          default:
            // What a drain does when it closes.
            registry.SettleParkedNodes();
        }
      }
      ASSERT_EQ(describe(deleting), describe(parking)) << "seed " << seed << " step " << step;
      ASSERT_TRUE(parking.registry->IndexesAgreeWithNodes()) << "seed " << seed << " step " << step;
    }
  }
  CReferenceRegistry::SetParkingEmptiedNodes(true);
}

// A long walk of QueueDependents reads ahead what it will pass. Two
// registries take the same drawn graphs and changes, one reading ahead and
// one not, with reads between the changes (cells worked out while queued)
// and formulas dropped and written again (parked nodes taken back): after
// each edit they have queued the same nodes, left the same cells to work
// out and told the watcher of the same objects in the same order.
TEST(ReferenceRegistryReadAhead, LongWalksQueueAndMarkAsThePlainWalk) {
  constexpr std::size_t kCells = 500;
  struct Side : CObjectChangeWatcher {
    std::vector<std::unique_ptr<TestBox>> objects;
    std::array<CDoubleCell, kCells> cells;
    CReferenceRegistry registry;
    std::vector<std::size_t> told;
    Side() {
      for (int i = 0; i < 7; ++i) objects.push_back(std::make_unique<TestBox>());
    }
    void ObjectMayChange(CMapObject* object) override {
      for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == object) told.push_back(i);
    }
    CCell* cell(std::size_t i) { return &cells[i]; }
    CMapObject* owner(std::size_t i) { return i % 8 == 7 ? nullptr : objects[i % 8].get(); }
    std::vector<std::string> Describe() {
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < kCells; ++i) {
        const CReferenceNode* node = registry.FindNode(cell(i));
        lines.push_back(std::to_string(i) + (cells[i].HasState(CellEvaluated) ? " evaluated" : "") +
                        (node == nullptr ? "" : node->IsQueued() ? " queued" : " node"));
      }
      lines.push_back("queued " + std::to_string(registry.GetQueueLength()));
      return lines;
    }
  };
  const auto before = CReferenceRegistry::SetChangeWatcher(nullptr);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    auto reading = std::make_unique<Side>();
    auto plain = std::make_unique<Side>();
    unsigned state = seed;
    const auto draw = [&state](std::size_t n) {
      state = state * 1103515245u + 12345u;
      return static_cast<std::size_t>((state >> 8) % n);
    };
    // A tree of three children a cell, so that a change near its root
    // walks hundreds of cells, and some drawn pairs across it, back edges
    // and rings among them.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 1; i < kCells; ++i) pairs.emplace_back((i - 1) / 3, i);
    for (int i = 0; i < 150; ++i) pairs.emplace_back(draw(kCells), draw(kCells));
    for (Side* side : {reading.get(), plain.get()})
      for (auto [source, reader] : pairs)
        side->registry.RegisterReference(side->cell(source), side->owner(source), side->cell(reader),
                                         side->owner(reader));
    for (int step = 0; step < 120; ++step) {
      // Changes fall mostly near the root, where the walks are long.
      const std::size_t a = draw(4) == 0 ? draw(kCells) : draw(40);
      const std::size_t b = draw(kCells);
      const std::size_t op = draw(9);
      for (Side* side : {reading.get(), plain.get()}) {
        CReferenceRegistry::SetReadingAheadLongWalks(side == reading.get());
        CReferenceRegistry::SetChangeWatcher(side);
        CReferenceRegistry& registry = side->registry;
        switch (op) {
          case 0:
          case 1:
          case 2: registry.CellChanged(side->cell(a), side->owner(a)); break;
          case 3:
            // Read while queued: the cells a layout asked the value of.
            for (std::size_t k = b; k < std::min(kCells, b + 60); k += 1 + k % 3) side->cells[k].MarkUpToDate();
            break;
          case 4: {
            // A formula rewritten to read the same cells.
            const std::vector<CReferenceNode*> sources = registry.GetSourcesOf(side->cell(b));
            std::vector<CReferenceSource> read;
            for (const CReferenceNode* source : sources) read.push_back({source->GetOwner(), source->GetCell()});
            registry.UnregisterReferencesOf(side->cell(b));
            registry.RegisterReferences(read.data(), read.size(), side->cell(b), side->owner(b), false);
            break;
          }
          case 5: registry.RegisterReference(side->cell(a), side->owner(a), side->cell(b), side->owner(b)); break;
          case 6: registry.UnregisterReferencesOf(side->cell(b)); break;
          case 7: registry.QueueDependents(side->cell(a)); break;
          default: registry.BeginBatch(); registry.SettleParkedNodes();
        }
      }
      ASSERT_EQ(plain->told, reading->told) << "seed " << seed << " step " << step;
      ASSERT_EQ(plain->Describe(), reading->Describe()) << "seed " << seed << " step " << step;
    }
    CReferenceRegistry::SetChangeWatcher(nullptr);
  }
  CReferenceRegistry::SetReadingAheadLongWalks(true);
  CReferenceRegistry::SetChangeWatcher(before);
}
