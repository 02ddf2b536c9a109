// Costs of filling and stroking many polygons, and of the output device's
// dashed lines, on the raster backend.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/CGdiOutputDevice.h"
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

// A polyline of random segments (about 520 device units each) through the
// output device in one dash style at one scale (per cent; 38 is a tenth of
// a millimetre at 96 dpi and 100 % zoom): segments per second. Style 1 is
// the solid baseline; the finer the pattern, the more dash pieces each
// segment is stepped into.
void DashedLineTo(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  const double scale = static_cast<double>(state.range(1)) / 100.0;
  constexpr int kSegments = 1000;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> place(0, 999);
  std::vector<POINT> points;
  for (int i = 0; i <= kSegments; ++i) points.push_back({place(random), place(random)});
  CDC dc;
  dc.Attach(CreateRasterDC(1000, 1000));
  CGdiOutputDevice device(&dc);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  device.SelectPen(&pen);
  device.m_LineStyle = style;
  device.m_DashScale = scale;
  for (auto _ : state) {
    device.MoveTo(points[0].x, points[0].y);
    for (int i = 1; i <= kSegments; ++i) device.LineTo(points[i].x, points[i].y);
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
}

}  // namespace

BENCHMARK(DashedLineTo)->Args({1, 100})->Args({2, 38})->Args({10, 38})->Args({10, 100})->Args({8, 400});
BENCHMARK(FillAndStrokeThinPen)->Args({1000, 20})->Args({100, 300});
BENCHMARK(FillAndStrokeWidePen)->Args({1000, 20})->Args({100, 300});
BENCHMARK(FillAndStrokeAntialiased)->Args({1000, 20});
BENCHMARK(XorFeedbackRectangles);
BENCHMARK(BackBufferCopy);
