// Connection points held on a smart connector's route, and deleted rows of
// a connector put back.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "objects/shape/ShapeGeometryUndo.h"
#include "tests/support/ConnectorScene.h"

namespace {

using connector_scene::Scene;

// The route from (100, 100) to (300, 200) with a horizontal segment from
// rows 3 to 4 (counted from 1) at local y 50.
CConnectorObject* AddRoute(Scene& scene) {
  // The first two rows share (0, 0), which makes a collapsed first segment. The ends lie 200 by
  // 100 apart, matching the last row at (200, 100).
  return scene.AddSmart({100, 100}, {300, 200}, {{0, 0}, {0, 0}, {0, 50}, {100, 50}, {100, 100}, {200, 100}});
}

std::string Text(const CCell& cell) { return std::string(static_cast<const char*>(cell.GetFormula())); }

// Formula numbers are written with '.' whatever the process locale says.
class CommaLocale {
 public:
  // The name is copied before the locale changes, because a later setlocale call may overwrite the
  // string it returned. If de_DE.utf8 isn't installed, setlocale returns null and changes nothing,
  // and the test runs in the old locale.
  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    m_Old = old != nullptr ? old : "C";
    std::setlocale(LC_ALL, "de_DE.utf8");
  }
  ~CommaLocale() { std::setlocale(LC_ALL, m_Old.c_str()); }
  // A copy would put the old locale back when it was destroyed, while the first object still
  // counted on the new one.
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

 private:
  std::string m_Old;
};

// The weight of the far row is t / (1 - t), with t the share of the segment already passed.
// Halfway gives 1 and a divisor of 2; a quarter gives 0.25 / 0.75 = 0.333333 and a divisor of
// 1.333333. On a row's own point the formula names just that row.
TEST(ConnectorConnectionPoints, GlueToRouteFormulas) {
  const struct {
    const char* name;
    CDoublePoint local;
    int glued;
    // The cell values after the call. A refused point can still move: beside the collapsed rows it
    // goes to (0, 0) without a formula, while one too far away keeps its 7s. The quarter case
    // expects exactly 25, though the rounded text would give about 24.99998.
    CDoublePoint value;
    const char* x;
    const char* y;
  } cases[] = {
      {"beside the middle of a segment", {50, 52}, 1, {50, 50},
       "(Geometry1.X3+1.000000*Geometry1.X4)/2.000000", "(Geometry1.Y3+1.000000*Geometry1.Y4)/2.000000"},
      {"a quarter along", {25, 49}, 1, {25, 50},
       "(Geometry1.X3+0.333333*Geometry1.X4)/1.333333", "(Geometry1.Y3+0.333333*Geometry1.Y4)/1.333333"},
      {"on a row's point", {100, 50}, 1, {100, 50}, "Geometry1.X4", "Geometry1.Y4"},
      {"on the segment's first row", {0, 51}, 1, {0, 50}, "Geometry1.X3", "Geometry1.Y3"},
      {"beside the collapsed leading rows", {-1, -1}, 0, {0, 0}, "", ""},
      {"too far from the route", {50, 54}, 0, {7, 7}, "", ""},
  };
  CommaLocale locale;
  for (const auto& k : cases) {
    Scene scene;
    CConnectorObject* c = AddRoute(scene);
    CConnectionPointRow point;
    // 7 matches no expected result on the route, so cells that were left alone can be told from
    // cells that were written.
    point.X.SetDouble(7);
    point.Y.SetDouble(7);
    EXPECT_EQ(k.glued, c->GlueToRoute(&point.X, &point.Y, k.local)) << k.name;
    EXPECT_DOUBLE_EQ(k.value.x, point.X.GetValue()) << k.name;
    EXPECT_DOUBLE_EQ(k.value.y, point.Y.GetValue()) << k.name;
    EXPECT_EQ(k.x, Text(point.X)) << k.name;
    EXPECT_EQ(k.y, Text(point.Y)) << k.name;
  }
}

TEST(ConnectorConnectionPoints, PointOnTheRouteFollowsItsSegment) {
  Scene scene;
  CConnectorObject* c = AddRoute(scene);
  CUndoStep* step = scene.Undo()->BeginStep();
  const int index = c->AddConnectionPointAt(Scene::PageOf(c, {50, 52}));
  ASSERT_EQ(0, index);
  // Adding the point records one undo action. The step is read before DiscardStep and not used
  // after it.
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(29, step->GetAt(0)->GetCode());
  EXPECT_EQ(0, step->GetAt(0)->GetValue());
  scene.Undo()->DiscardStep();

  // The route changes: the point stays in the middle of its segment.
  CConnectionPointRow* point = c->GetConnectionPoint(0);
  // SetRow counts from 0, so 2 and 3 are the rows that the formulas call 3 and 4. The segment now
  // runs from (0, 80) to (160, 80), and its middle is (80, 80).
  Scene::SetRow(c, 2, {0, 80});
  Scene::SetRow(c, 3, {160, 80});
  point->X.ForceEvaluate();
  point->Y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(80, point->X.GetValue());
  EXPECT_DOUBLE_EQ(80, point->Y.GetValue());

  // Moved away from the route it keeps plain values that follow the size.
  c->SetConnectionPointAt(Scene::PageOf(c, {50, 30}), 0);
  // (50, 30) is now 50 away from the nearest segment, so the route formula has to go. A scaled
  // reference carries no formula text.
  EXPECT_EQ("", Text(point->X));
  EXPECT_TRUE(point->X.HasKind(CellScaledReference));
  EXPECT_TRUE(point->Y.HasKind(CellScaledReference));
  EXPECT_DOUBLE_EQ(50, point->X.GetValue());
  EXPECT_DOUBLE_EQ(30, point->Y.GetValue());
  // An index outside the points changes nothing.
  c->SetConnectionPointAt(Scene::PageOf(c, {0, 80}), 3);
  EXPECT_DOUBLE_EQ(50, point->X.GetValue());
}

TEST(ConnectorConnectionPoints, DirectConnectorAddsPlainPoints) {
  Scene scene;
  CConnectorObject* c = AddRoute(scene);
  c->SetSmart(0);
  // The place is exactly on a row, where a smart connector would get a formula such as
  // Geometry1.X4. With the smart flag off, the same place gives a scaled reference.
  const CDoublePoint onRoute = Scene::PageOf(c, Scene::RowPoint(c, 3));
  ASSERT_EQ(0, c->AddConnectionPointAt(onRoute));
  EXPECT_EQ("", Text(c->GetConnectionPoint(0)->X));
  EXPECT_TRUE(c->GetConnectionPoint(0)->X.HasKind(CellScaledReference));
}

TEST(ConnectorConnectionPoints, ReinsertedRowClosesADirectSectionAgainInOneBatch) {
  Scene scene;
  CConnectorObject* c = AddRoute(scene);
  c->SetSmart(0);
  CGeometrySection* section = c->GetSection(0);
  CGeometryRow* removed = section->GetRow(2);
  // RemoveAt takes only the pointer out of the array; the row lives on for the record. The
  // remaining rows are renumbered so that each index matches its position again.
  section->m_Rows.RemoveAt(2);
  for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->SetRowIndex(r);
  // The deletion left the last row open at a stale place.
  CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  last->X.SetDouble(999);
  last->Y.SetDouble(999);
  section->m_Closed = 0;

  auto record = std::make_unique<RowDeletionRecord>();
  record->row = removed;
  // The record owns the row while it is out of the section. Reinserting it must clear this flag,
  // or the row would have two owners.
  record->ownsRows = true;
  removed->SetRowIndex(2);
  record->rowIndex = 2;
  // This is the closing row's index in the full section of six rows. While the row is missing,
  // that same row stands at index 4.
  record->closingRow = 5;
  record->closed = 1;
  record->filled = 1;
  CPtrArray records;
  records.Add(record.get());
  EXPECT_EQ(c, c->ReinsertRows(&records));

  ASSERT_EQ(6, section->GetRowCount());
  EXPECT_EQ(removed, section->GetRow(2));
  EXPECT_FALSE(record->ownsRows);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(r, section->GetRow(r)->GetRowIndex());
  // Closing ties the last row to the first by formula, so later moves of the first row carry over.
  // Formula rows count from 1.
  EXPECT_EQ("Geometry1.X1", Text(last->X));
  EXPECT_EQ("Geometry1.Y1", Text(last->Y));
  // The batch closed and recalculated the closing row onto the first.
  EXPECT_DOUBLE_EQ(section->GetRow(0)->X.GetValue(), last->X.GetValue());
  EXPECT_DOUBLE_EQ(section->GetRow(0)->Y.GetValue(), last->Y.GetValue());
  EXPECT_EQ(1, section->m_Closed);
  EXPECT_EQ(1, section->Filled.GetValue());
  EXPECT_EQ(0, c->m_RoutePath.GetSize());
}

TEST(ConnectorConnectionPoints, ReinsertRowsRefusesAListThatNoLongerFits) {
  Scene scene;
  CConnectorObject* c = AddRoute(scene);
  c->SetSmart(0);
  auto record = std::make_unique<RowDeletionRecord>();
  record->row = new CSegmentRow(c, 9, c->GetSection(0), 0, RowLineTo);
  record->ownsRows = true;
  CPtrArray records;
  records.Add(record.get());
  c->ReinsertRows(&records);
  EXPECT_EQ(6, c->GetSection(0)->GetRowCount());
  // On a refusal the row stays with the record, so it is neither lost nor owned twice.
  EXPECT_TRUE(record->ownsRows);
}

}  // namespace
