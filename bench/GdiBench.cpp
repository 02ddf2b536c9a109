// Costs of filling and stroking many polygons on the raster backend.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace {

std::vector<POINT> RandomPolygons(int count, int sides, int size) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> place(0, 1000 - size);
  std::uniform_int_distribution<int> corner(0, size);
  std::vector<POINT> points;
  for (int i = 0; i < count; ++i) {
    const int x = place(random), y = place(random);
    for (int k = 0; k < sides; ++k) points.push_back({x + corner(random), y + corner(random)});
  }
  return points;
}

void Polygons(benchmark::State& state, int penWidth, bool antialiased) {
  const int count = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const std::vector<POINT> points = RandomPolygons(count, 6, size);
  CDC dc;
  dc.Attach(CreateRasterDC(1000, 1000));
  dc.SetAntialiasing(antialiased);
  CPen pen(PS_SOLID, penWidth, RGB(0, 0, 0));
  CBrush brush(RGB(200, 120, 40));
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) dc.Polygon(&points[static_cast<size_t>(i) * 6], 6);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void FillAndStrokeThinPen(benchmark::State& state) { Polygons(state, 1, false); }
void FillAndStrokeWidePen(benchmark::State& state) { Polygons(state, 4, false); }
void FillAndStrokeAntialiased(benchmark::State& state) { Polygons(state, 2, true); }

void XorFeedbackRectangles(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(1000, 1000));
  dc.SetROP2(R2_XORPEN);
  dc.SelectStockObject(NULL_BRUSH);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) dc.Rectangle(i, i, 900 - i, 900 - i);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

void BackBufferCopy(benchmark::State& state) {
  CDC screen, buffer;
  screen.Attach(CreateRasterDC(1000, 800));
  buffer.Attach(CreateRasterDC(1000, 800));
  for (auto _ : state) screen.BitBlt(0, 0, 1000, 800, &buffer, 0, 0, SRCCOPY);
  state.SetBytesProcessed(state.iterations() * 1000 * 800 * 4);
}

}  // namespace

BENCHMARK(FillAndStrokeThinPen)->Args({1000, 20})->Args({100, 300});
BENCHMARK(FillAndStrokeWidePen)->Args({1000, 20})->Args({100, 300});
BENCHMARK(FillAndStrokeAntialiased)->Args({1000, 20});
BENCHMARK(XorFeedbackRectangles);
BENCHMARK(BackBufferCopy);
