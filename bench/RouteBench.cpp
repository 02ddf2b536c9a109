// Benchmark: routing smart connectors between boxes (the route and the rows
// it is written to), reported per connector, for pages of 1k and 10k.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/ConnectorKinds.h"

namespace {

using connector_kinds::ConnectorPage;

// Boxes in rows of 100, each joined to the next one by a connector glued
// at both ends; every other row is offset so that routes bend.
std::vector<CConnectorObject*> BuildPage(ConnectorPage& page, int count) {
  std::vector<CMapObject*> boxes;
  for (int i = 0; i <= count; ++i) {
    const double x = (i % 100) * 200.0;
    const double y = (i / 100) * 150.0 + (i % 2) * 60.0;
    boxes.push_back(page.AddBox({x, y}, 100, 40));
  }
  std::vector<CConnectorObject*> connectors;
  for (int i = 0; i < count; ++i) {
    const CDoublePoint begin((i % 100) * 200.0 + 40, (i / 100) * 150.0 + (i % 2) * 60.0);
    const CDoublePoint end(((i + 1) % 100) * 200.0 - 40, ((i + 1) / 100) * 150.0 + ((i + 1) % 2) * 60.0);
    // Made outside the page, so that building a page of many does not
    // cost a registry search per formula; routing needs only its frame.
    auto* connector = page.page.root.Adopt(new CConnectorObject(nullptr, begin));
    connector_kinds::SetEnds(connector, begin, end);
    connector->m_pGluedBegin = boxes[static_cast<std::size_t>(i)];
    connector->m_pGluedEnd = boxes[static_cast<std::size_t>(i) + 1];
    connectors.push_back(connector);
  }
  return connectors;
}

void BM_RouteConnectors(benchmark::State& state) {
  ConnectorPage page;
  const std::vector<CConnectorObject*> connectors = BuildPage(page, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (CConnectorObject* connector : connectors) {
      connector->RouteConnector();
      connector->ApplyRouteToGeometry();
    }
    benchmark::DoNotOptimize(connectors.back()->m_SegmentCount);
  }
  state.counters["per_connector"] = benchmark::Counter(static_cast<double>(connectors.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_RouteConnectors)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
