// Benchmark: editing with the mouse — a pointer move hit-testing the handles
// of every selected object, a repaint drawing the handles of every
// selected object on the raster backend from the program's handle strip,
// the pending updates that close a batch which resized many objects, and a
// drag of a selection whose glued lines follow it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "objects/group/CGroupObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

TestBox* AddBox(TestGroup& root, int id) { return root.Add<TestBox>(id); }

// As a page's groups take a member: the group's list keeps guides apart.
TestBox* AddBox(CGroupObject& root, int id) {
  auto* box = new TestBox;
  box->SetObjectId(id);
  box->SetGroup(&root);
  box->SetPageContext(root.GetPageContext());
  const CPointTransform frame = root.GetLocalFrame();
  box->SetWorldTransform(&frame);
  root.AddChild(box);
  return box;
}

// count boxes of 40 × 20 in rows of 32 across a page, with a control row
// each, all of them selected.
template <class Root>
std::vector<CMapObject*> BuildSelection(KindsPageOf<Root>& page, int count) {
  std::vector<CMapObject*> selection;
  for (int i = 0; i < count; ++i) {
    TestBox* box = AddBox(page.root, i + 1);
    box->m_Cells.Width.SetDouble(40);
    box->m_Cells.Height.SetDouble(20);
    box->m_Cells.LocPinX.SetDouble(20);
    box->m_Cells.LocPinY.SetDouble(10);
    box->m_Cells.OriginX.SetDouble(30 + 60.0 * (i % 32));
    box->m_Cells.OriginY.SetDouble(30 + 40.0 * (i / 32));
    box->m_Cells.Angle.SetDouble(0.1 * (i % 5));
    box->ResetChildOffset();
    box->UpdateHandlePoints();
    auto* row = new CControlRow;
    row->X.SetDouble(10);
    row->Y.SetDouble(5);
    box->AddControlRow(row);
    selection.push_back(box);
  }
  return selection;
}

// The map view asks every selected object in turn; most pointer positions
// hit nothing, so every object runs its whole test.
void BM_HitTestSelection(benchmark::State& state) {
  KindsPage page;
  page.context.SetScalePerZoom(0.5);
  const std::vector<CMapObject*> selection = BuildSelection(page, static_cast<int>(state.range(0)));
  double x = 0;
  for (auto _ : state) {
    const CDoublePoint point(x, 333);
    CHitInfo info;
    for (CMapObject* object : selection)
      if (object->HitTest(&point, &info, nullptr, TRUE)) break;
    benchmark::DoNotOptimize(info);
    x = x > 1900 ? 0 : x + 7;
  }
  state.counters["objects_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HitTestSelection)->Arg(1000);

void BM_DrawSelectionHandlesRaster(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  {
    KindsPage page;
    page.context.SetUnitsPerPixel(1.0);
    CDC dc;
    dc.Attach(CreateRasterDC(2000, 1100, RGB(255, 255, 255)));
    page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
    const std::vector<CMapObject*> selection = BuildSelection(page, static_cast<int>(state.range(0)));
    for (auto _ : state) {
      int first = 1;
      for (CMapObject* object : selection) {
        object->DrawSelectionHandles(nullptr, first != 0 ? 1 : 2, -1);
        first = 0;
      }
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
    static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice())->SetDC(nullptr);
  }
  AfxSetResourceTables(nullptr);
}
BENCHMARK(BM_DrawSelectionHandlesRaster)->Arg(1000);

// Every object of a batch that changed the Width of many boxes runs its
// pending updates: the area before and after, handle points, the child
// offset and frame, geometry, shadow bounds, guides and connectors. The
// boxes stand in a group of the map's kind, whose guide list the glue to
// guides asks.
void BM_ApplyPendingUpdatesAfterWidthChange(benchmark::State& state) {
  KindsPageOf<CGroupObject> page;
  const std::vector<CMapObject*> objects = BuildSelection(page, static_cast<int>(state.range(0)));
  for (CMapObject* object : objects) {
    auto* point = new CConnectionPointRow;
    point->X.SetScaledReference(&object->GetTransformCells()->Width, 0.5);
    point->X.ForceEvaluate();
    object->AddConnectionPoint(point);
  }
  double width = 40;
  for (auto _ : state) {
    state.PauseTiming();
    width = width > 80 ? 40 : width + 1;
    for (CMapObject* object : objects) {
      object->GetTransformCells()->Width.SetDouble(width);
      object->MarkCellChanged(&object->GetTransformCells()->Width);
    }
    state.ResumeTiming();
    for (CMapObject* object : objects) object->ApplyPendingUpdates();
  }
  state.counters["objects_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyPendingUpdatesAfterWidthChange)->Arg(10000);

// A selection of boxes in a row, each joined to the next by a line whose
// ends are glued to them by formulas. One iteration is the end of a drag:
// one pointer step, FinishDrag of every box and the batch that closes the
// drag, in which the lines' ends are recalculated and follow.
void BM_DragStepAndFinish(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  KindsPage page;
  page.page.highestId = 3 * count;
  std::vector<CMapObject*> boxes = BuildSelection(page, count);
  CMapObjectArray selection;
  for (CMapObject* box : boxes) selection.Add(box);
  for (int i = 0; i < count; ++i) {
    auto* line = page.root.Add<TestLine>(count + 1 + i);
    const int from = i + 1;
    const int to = (i + 1) % count + 1;
    CString formulas[4];
    formulas[0].Format("ObjID%d.OriginX+20", from);
    formulas[1].Format("ObjID%d.OriginY", from);
    formulas[2].Format("ObjID%d.OriginX-20", to);
    formulas[3].Format("ObjID%d.OriginY", to);
    CDoubleCell* cells[] = {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX,
                            &line->LineEnds().EndY};
    for (int c = 0; c < 4; ++c) {
      cells[c]->SetFormula(formulas[c]);
      cells[c]->CompileFormula(line);
      cells[c]->ForceEvaluate();
    }
    line->m_pGluedBegin = boxes[static_cast<std::size_t>(from - 1)];
    line->m_pGluedEnd = boxes[static_cast<std::size_t>(to - 1)];
    page.context.AddConnection(line, line->m_pGluedBegin);
    page.context.AddConnection(line, line->m_pGluedEnd);
  }
  double step = 1;
  for (auto _ : state) {
    state.PauseTiming();
    page.context.BeginBatchEdit(nullptr);
    for (CMapObject* box : boxes) {
      box->SetDragPart(DRAG_MOVE);
      box->PrepareDrag(&selection);
    }
    state.ResumeTiming();
    const CDoublePoint offset(step, -step);
    for (CMapObject* box : boxes) box->DragTo(offset, 0);
    for (CMapObject* box : boxes) box->FinishDrag(nullptr);
    page.context.EndBatchEdit();
    step = -step;
  }
  state.counters["objects_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DragStepAndFinish)->Arg(1000);

}  // namespace
