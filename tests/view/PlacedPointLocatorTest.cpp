// The locator that putting a batch of objects on a page asks in place of
// walking the whole batch for each line end: at every point it names each
// object of the batch with a connection point there, in the batch's order,
// while edits, their recalculation and their undos move the objects.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "objects/mapobject/PlacedPointLocator.h"
#include "tests/view/MapCommandsSupport.h"

namespace {

class PlacedPointLocatorTest : public map_commands::MapCommandsFixture {
 protected:
  // The page point of each connection point of the batch.
  std::vector<CDoublePoint> PointsOf(const CMapObjectArray& placed) {
    std::vector<CDoublePoint> points;
    for (int i = 0; i < placed.GetSize(); ++i)
      for (int p = 0; p < placed[i]->GetConnectionPointCount(); ++p) {
        const CConnectionPointRow* row = placed[i]->GetConnectionPoint(p);
        CDoublePoint page;
        placed[i]->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
        points.push_back(page);
      }
    return points;
  }

  // Each object of the batch that a deep search at page finds a point in
  // must be named, and the names come in the batch's order either way.
  void ExpectNamedAsTheScan(PlacedPointLocator& locator, const CMapObjectArray& placed, const std::string& step) {
    for (const CDoublePoint& point : PointsOf(placed)) {
      for (bool backwards : {false, true}) {
        std::vector<CMapObject*> near;
        ASSERT_TRUE(locator.ObjectsNear(point, backwards, near)) << step;
        std::vector<int> order;
        for (CMapObject* object : near)
          for (int i = 0; i < placed.GetSize(); ++i)
            if (placed[i] == object) order.push_back(i);
        ASSERT_EQ(order.size(), near.size()) << step;
        for (std::size_t k = 1; k < order.size(); ++k)
          EXPECT_TRUE(backwards ? order[k] < order[k - 1] : order[k] > order[k - 1]) << step;
        for (int i = 0; i < placed.GetSize(); ++i) {
          CMapObject* target = nullptr;
          if (placed[i]->FindConnectionPointAtDeep(point, target, placed[i]->Is2D()) < 0) continue;
          EXPECT_NE(std::find(near.begin(), near.end(), placed[i]), near.end())
              << step << ": object " << i << " has a point at " << point.x << "," << point.y;
        }
      }
    }
  }
};

// Every box's point reads the size of the box before it, so that resizing
// one moves another's point by recalculation alone; a box being bound is
// also changed behind the registry's back, as binding does.
TEST_F(PlacedPointLocatorTest, NamesEveryObjectWithAPointThereAfterRecalculatedEditsAndUndos) {
  constexpr int kBoxes = 10;
  CMapObjectArray placed;
  for (int i = 0; i < kBoxes; ++i) {
    CShapeObject* box = AddBox(45.0 * (i % 5), 35.0 * (i / 5));
    placed.Add(box);
  }
  for (int i = 0; i < kBoxes; ++i) {
    CMapObject* box = placed[i];
    const int reads = placed[(i + kBoxes - 1) % kBoxes]->GetObjectId();
    auto* row = new CConnectionPointRow;
    box->AddConnectionPoint(row);
    row->X.SetFormula(CString(("=ObjID" + std::to_string(reads) + ".Width*0.5").c_str()));
    row->Y.SetFormula("=Height");
    for (CCell* cell : {static_cast<CCell*>(&row->X), static_cast<CCell*>(&row->Y)}) {
      ASSERT_TRUE(cell->CompileFormula(box));
      cell->ForceEvaluate();
    }
  }
  CPageContext* context = m_view->GetPageContext();
  PlacedPointLocator locator(placed, context);
  ASSERT_EQ(PlacedPointLocator::ActiveFor(&placed), &locator);
  ASSERT_NO_FATAL_FAILURE(ExpectNamedAsTheScan(locator, placed, "as entered"));

  std::mt19937 random(41);
  std::uniform_int_distribution<int> pick(0, kBoxes - 1);
  std::uniform_real_distribution<double> offset(-12.0, 12.0);
  int undoable = 0;
  for (int step = 0; step < 60; ++step) {
    CMapObject* box = placed[pick(random)];
    const int kind = static_cast<int>(random() % 4);
    if (kind == 2 && undoable > 0) {
      m_document->Undo();
      --undoable;
    } else if (kind == 3) {
      // Bound as the batch binds it: changed unreported, then entered again.
      const int index = pick(random);
      locator.Binding(index);
      placed[index]->MoveByOffset(offset(random), offset(random));
      ASSERT_NO_FATAL_FAILURE(ExpectNamedAsTheScan(locator, placed, "binding at step " + std::to_string(step)));
      locator.Bound(index);
    } else {
      m_document->BeginUndoStep();
      context->BeginBatchEdit(nullptr);
      if (kind == 0)
        box->ResizeBy(offset(random), offset(random), 1, 1);
      else
        box->MoveByUndoable(offset(random), offset(random));
      context->EndBatchEdit();
      m_document->EndUndoStep();
      ++undoable;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNamedAsTheScan(locator, placed, "step " + std::to_string(step)));
  }
}

}  // namespace
