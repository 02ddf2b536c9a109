// The base map object: defaults, row ownership, ids, handles and the cell
// services that formulas and the registry call.
#include <gtest/gtest.h>

#include <memory>

#include "core/CHandleTable.h"
#include "objects/mapobject/CMapObject.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

// A fresh object's answers are pinned one by one, because code that creates objects relies on them
// without setting them. -1 stands for "none" in the layer index and the edit mode, while an unset
// object id is 0.
TEST(MapObject, DefaultsOfTheBaseState) {
  TestShape object;
  EXPECT_EQ(0, object.GetElementType());
  EXPECT_EQ(7u, object.GetDisplayFlags());
  EXPECT_EQ(-1, object.m_LayerIndex);
  EXPECT_EQ(1, object.GetDblClickAction());
  EXPECT_EQ(1, object.Is2D());
  EXPECT_EQ(0, object.GetObjectId());
  EXPECT_EQ(-1, object.GetGeometryEditMode());
  EXPECT_EQ(2, object.m_LineEndSize);
  EXPECT_EQ(15, object.FillForegnd.GetValue());
  EXPECT_EQ(15, object.m_ShadowPatColor);
  EXPECT_EQ(0xFFFF, object.PeekExtras().m_ImportIndex);
  // Width and Height are marked referenced from the start; other cells not.
  EXPECT_TRUE(object.GetTransformCells()->Width.HasKind(CellReferenced));
  EXPECT_TRUE(object.GetTransformCells()->Height.HasKind(CellReferenced));
  EXPECT_FALSE(object.GetTransformCells()->Angle.HasKind(CellReferenced));
  EXPECT_EQ(nullptr, object.GetOwningGroup());
  EXPECT_EQ(nullptr, object.GetPageContext());
}

// The element type sits in the upper 16 bits of m_TypeWord and the display flags in the lower 16.
// Setting a type must replace only the upper half: 21 gives (21 << 16) | 7, which is 0x150007, and
// the 7 survives both calls.
TEST(MapObject, ElementTypeKeepsTheDisplayFlags) {
  TestShape object;
  object.SetElementType(24);
  EXPECT_EQ(24, object.GetElementType());
  EXPECT_EQ(7u, object.GetDisplayFlags());
  // IsAttached follows from the element type alone here: 24 answers true and 21 turns it false
  // again on the same object.
  EXPECT_TRUE(object.IsAttached());
  object.SetElementType(21);
  EXPECT_FALSE(object.IsAttached());
  EXPECT_EQ((21u << 16) | 7u, object.m_TypeWord);
}

// The object takes over the rows passed to it, so the test deletes none of them. An index below
// zero or past the last row answers null instead of reading outside the list.
TEST(MapObject, RowsAreOwnedAndIndexedSafely) {
  TestShape object;
  object.AddControlRow(new CControlRow);
  object.AddAction(new CActionRow);
  EXPECT_NE(nullptr, object.GetControlRow(0));
  EXPECT_EQ(nullptr, object.GetControlRow(1));
  EXPECT_EQ(nullptr, object.GetControlRow(-1));
  EXPECT_EQ(1, object.GetControlRow(0)->m_HandleShown);
  // The action cell never registers what its formula reads.
  EXPECT_TRUE(object.GetAction(0)->Action.HasKind(CellNoReferences));
  object.ReleaseRows();
  EXPECT_EQ(0, object.GetControlRowCount());
  EXPECT_EQ(0, object.GetActionCount());
}

// The search starts with the object itself and goes down through nested groups: id 9 is found two
// levels below the outer group.
TEST(MapObject, ObjectIdsAreFoundAndInsertedInOrder) {
  TestGroup group;
  group.SetObjectId(0);
  group.Add<TestShape>(5);
  TestGroup* inner = group.Add<TestGroup>(2);
  TestShape* deep = inner->Add<TestShape>(9);
  EXPECT_EQ(deep, group.FindObjectById(9));
  EXPECT_EQ(nullptr, group.FindObjectById(7));
  EXPECT_EQ(deep, deep->FindObjectById(9));
  // The search never climbs. Id 2 belongs to the group that holds this shape, so the shape itself
  // can't find it.
  EXPECT_EQ(nullptr, deep->FindObjectById(2));

  CDWordArray ids;
  // The list must already be sorted, and it may hold equal ids; the double 4 checks that a third
  // one is added and not merged.
  for (int id : {1, 4, 4, 8}) ids.Add(id);
  // The three inserts cover the middle beside equal ids, the front and the end. The list grows
  // from 4 to 7 entries and stays in order.
  deep->SetObjectId(4);
  deep->InsertObjectId(ids);
  deep->SetObjectId(0);
  deep->InsertObjectId(ids);
  deep->SetObjectId(10);
  deep->InsertObjectId(ids);
  const int expected[] = {0, 1, 4, 4, 4, 8, 10};
  ASSERT_EQ(7, ids.GetSize());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(expected[i], static_cast<int>(ids[i])) << i;
}

TEST(MapObject, IdsGoBackToThePageThroughTheContext) {
  KindsPage setup;
  TestShape* shape = setup.root.Add<TestShape>(6);
  // Both calls pass the object's own id, 6, to the page context, which records them in separate
  // lists. The object does not have to leave its group for this.
  shape->ReleaseObjectId();
  shape->ReclaimObjectId();
  ASSERT_EQ(1u, setup.context.freedIds.size());
  EXPECT_EQ(6, setup.context.freedIds[0]);
  ASSERT_EQ(1u, setup.context.reclaimedIds.size());
  EXPECT_EQ(6, setup.context.reclaimedIds[0]);
  TestShape loose;
  loose.ReleaseObjectId();  // no context: nothing to tell
}

TEST(MapObject, HandleGoesStaleWhenTheObjectIsDeleted) {
  auto object = std::make_unique<TestShape>();
  // Asking twice must give the same handle, so that a stored handle keeps matching the object for
  // as long as it lives.
  const int handle = object->GetHandle();
  EXPECT_EQ(handle, object->GetHandle());
  EXPECT_EQ(object.get(), CMapObject::FromHandle(handle));
  // Only the integer is used after this point. The lookup has to answer null from the table
  // without touching the deleted object.
  object.reset();
  EXPECT_EQ(nullptr, CMapObject::FromHandle(handle));
}

TEST(MapObject, ClearCellFormulaLeavesPlainAndUserFormulasAlone) {
  TestShape object;
  struct Case {
    const char* formula;  // null: a plain value
    bool cleared;
  };
  // The flag tells whether the call itself clears something. The plain cell has false here yet
  // still ends as a plain value, which is why the check below also accepts a null formula.
  const Case cases[] = {{nullptr, false}, {"=Width", false}, {"Width*2", true}, {"", true}};
  for (const Case& test : cases) {
    CDoubleCell cell(3.0);
    if (test.formula) cell.SetFormula(test.formula);
    // Compiling marks a text that begins with "=" guarded.
    if (test.formula && test.formula[0] == '=') cell.SetStateBits(CellUserFormula);
    object.ClearCellFormula(&cell, true);
    EXPECT_EQ(test.cleared || !test.formula, cell.HasKind(CellPlainValue)) << (test.formula ? test.formula : "plain");
    // Clearing drops the formula but keeps the last value, so the cell stays at 3 in every case.
    EXPECT_DOUBLE_EQ(3.0, cell.GetDouble());
  }
}

TEST(MapObject, UnregistersOnlyFormulaCellsAndOnlyWithAContext) {
  KindsPage setup;
  TestShape* shape = setup.root.Add<TestShape>(1);
  CDoubleCell plain, scaled, formula;
  // A scaled reference depends on Width but isn't a formula cell, so it must not reach the
  // context's unregister list.
  scaled.SetScaledReference(&shape->GetTransformCells()->Width, 0.5);
  formula.SetFormula("Width");
  for (CCell* cell : {static_cast<CCell*>(&plain), static_cast<CCell*>(&scaled), static_cast<CCell*>(&formula)})
    shape->NotifyCellChanged(cell);
  ASSERT_EQ(1u, setup.context.unregistered.size());
  EXPECT_EQ(&formula, setup.context.unregistered[0]);
  TestShape loose;
  // The cell is the one that was unregistered above, but this shape has no context to tell, so the
  // count stays at 1.
  loose.NotifyCellChanged(&formula);
  EXPECT_EQ(1u, setup.context.unregistered.size());
}

TEST(MapObject, ReferencedFlagStaysOnWidthAndHeight) {
  TestShape object;
  CShapeCellBlock& cells = *object.GetTransformCells();
  // Angle starts without the mark, so it is set by hand; otherwise the last check would pass even
  // if nothing had been cleared.
  cells.Angle.AddKindMarks(CellReferenced);
  for (CCell* cell : {static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                      static_cast<CCell*>(&cells.Angle)})
    object.ClearReferencedFlag(cell);
  EXPECT_TRUE(cells.Width.HasKind(CellReferenced));
  EXPECT_TRUE(cells.Height.HasKind(CellReferenced));
  EXPECT_FALSE(cells.Angle.HasKind(CellReferenced));
}

TEST(MapObject, SizeChangeSetsItsPendingBit) {
  TestShape object;
  // Angle has to come first: nothing resets the bit between the two calls, so after Height the
  // first check could no longer fail.
  object.MarkCellChanged(&object.GetTransformCells()->Angle);
  EXPECT_EQ(0u, object.GetStateFlags() & PendingUpdate::UpdateSizeChanged);
  object.MarkCellChanged(&object.GetTransformCells()->Height);
  EXPECT_EQ(PendingUpdate::UpdateSizeChanged, object.GetStateFlags() & PendingUpdate::UpdateSizeChanged);
}

TEST(HandleTable, GenerationsAndLimits) {
  CHandleTable table;
  // Each variable is both the registered object, by its address, and the place where its handle is
  // kept.
  int a = 0, b = 0;
  // Null gets 0 and real entries get positive handles, so 0 can stand for "no handle".
  EXPECT_EQ(0, table.Register(nullptr));
  a = table.Register(&a);
  b = table.Register(&b);
  EXPECT_GT(a, 0);
  EXPECT_EQ(&b, table.Resolve(b));
  table.Release(a);
  table.Release(a);  // a second release of a stale handle changes nothing
  EXPECT_EQ(1, table.GetCount());
  // Reusing a slot many times never revives an old handle nor yields a
  // non-positive one.
  int last = 0;
  for (int i = 0; i < 5000; ++i) {
    // The same address is registered again each time, so a null answer for the old handle shows
    // that the handle itself has expired, not the pointer.
    last = table.Register(&a);
    ASSERT_GT(last, 0);
    ASSERT_EQ(nullptr, table.Resolve(a)) << i;
    table.Release(last);
  }
  EXPECT_EQ(&b, table.Resolve(b));
  EXPECT_EQ(nullptr, table.Resolve(last));
}

}  // namespace
