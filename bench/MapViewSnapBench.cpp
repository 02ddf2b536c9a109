// Benchmark: snapping in a map view of 1k and 10k topics (cloned from the
// real Branches masters), built outside the timing. One SnapPoint with every
// snap switch on, connection points of all objects shown, two guides and
// the drag mode of a connector being drawn (so that every object also offers
// its edge middles and centre), at the map's centre; and one step of a move
// of twelve topics (a drag step in the move mode: up to nine SnapPoint calls per
// object). Both run on every pointer move of a drag: reported in µs per
// call and per step. The first snap of a drag, which works out what the
// drag keeps for the rest of its snaps, apart.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchMapView.h"
#include "core/CDrawing.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"

namespace {

constexpr int kConnectorDrawn = 15;
constexpr int kSelectionMoved = 34;
constexpr int kMovedTopics = 12;

struct SnapMap : bench_map::BenchMapView {
  explicit SnapMap(int count) : BenchMapView(count) {
    CPageContext* context = view->GetPageContext();
    CDrawing* drawing = context->GetDrawing();
    drawing->SnapSettings = 15.0;
    drawing->m_ShowConnectionPoints = 1;
    drawing->m_Command33231 = 1;
    for (int& option : view->m_snapOptions) option = 1;
    view->UpdateGridSpacing();
    centre = CDoublePoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    for (int horizontal = 0; horizontal < 2; ++horizontal) {
      auto* guide = new CGuideObject;
      guide->m_Orientation = horizontal;
      root->AddChild(guide);
      guide->SetGroup(root);
      guide->SetPageContext(context);
      (horizontal != 0 ? guide->m_Cells.OriginY : guide->m_Cells.OriginX).SetDouble(horizontal ? centre.y : centre.x);
    }
  }
  ~SnapMap() {
    for (CMapObject* object : movedTopics) object->SetDragPart(-1);
    view->m_connectorSnapshots.RemoveAll();
  }

  // Twelve topics that a move carries, as the drag code sets them up.
  void StartMove() {
    for (int i = 1; i < root->GetMemberCount() && static_cast<int>(movedTopics.size()) < kMovedTopics; ++i) {
      CMapObject* object = root->GetMember(i);
      if (!object->IsBranchTopic()) continue;
      object->SetDragPart(DRAG_MOVE);
      movedTopics.push_back(object);
      auto snapshot = std::make_unique<CConnectorSnapshot>();
      snapshot->object = object->GetHandle();
      view->m_connectorSnapshots.Add(snapshot.get());
      snapshots.push_back(std::move(snapshot));
    }
    view->m_nDragCount = static_cast<int>(movedTopics.size());
    view->GetPageContext()->SetDragMode(kSelectionMoved);
    view->m_ptDragStart = centre;
  }

  CDoublePoint centre;
  std::vector<CMapObject*> movedTopics;
  std::vector<std::unique_ptr<CConnectorSnapshot>> snapshots;
};

void BM_MapViewSnapPoint(benchmark::State& state) {
  SnapMap map(static_cast<int>(state.range(0)));
  map.view->GetPageContext()->SetDragMode(kConnectorDrawn);
  // Off every guide and grid line by a fraction of a unit.
  const CDoublePoint at(map.centre.x + 3.3, map.centre.y + 4.7);
  for (auto _ : state) {
    CDoublePoint point = at;
    benchmark::DoNotOptimize(map.view->SnapPoint(point));
    benchmark::DoNotOptimize(point);
  }
  map.view->GetPageContext()->SetDragMode(0);
}
BENCHMARK(BM_MapViewSnapPoint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first snap of a drag: the candidates a drag keeps between pointer
// moves are worked out afresh when it starts.
void BM_MapViewFirstSnapOfADrag(benchmark::State& state) {
  SnapMap map(static_cast<int>(state.range(0)));
  CPageContext* context = map.view->GetPageContext();
  const CDoublePoint at(map.centre.x + 3.3, map.centre.y + 4.7);
  for (auto _ : state) {
    context->SetDragMode(0);
    context->SetDragMode(kConnectorDrawn);
    CDoublePoint point = at;
    benchmark::DoNotOptimize(map.view->SnapPoint(point));
    benchmark::DoNotOptimize(point);
  }
  context->SetDragMode(0);
}
BENCHMARK(BM_MapViewFirstSnapOfADrag)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MapViewMoveStepOfTwelveTopics(benchmark::State& state) {
  SnapMap map(static_cast<int>(state.range(0)));
  map.StartMove();
  for (auto _ : state) {
    // Each step starts from where the move began, as the first one does.
    map.view->m_ptNudgeOffset = CDoublePoint();
    map.view->m_ptPointer = CDoublePoint(map.centre.x + 33.3, map.centre.y + 47.1);
    benchmark::DoNotOptimize(map.view->TrackDragStep());
  }
  state.counters["moved"] = static_cast<double>(map.movedTopics.size());
  map.view->GetPageContext()->SetDragMode(0);
}
BENCHMARK(BM_MapViewMoveStepOfTwelveTopics)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
