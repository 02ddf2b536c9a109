// Costs per call of what a map view's repaint issues most on the raster
// backend: a short one-pixel line (a grid dash, a MoveTo and a LineTo), a
// wide line, one character of text at a zoom other than 1 (as a text block
// sets it), a short run at 100 %, a run's font made, selected and deleted,
// the measuring a text block's layout does, and the clearing of a back
// buffer and its copy to the screen.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gdi/Gdi.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// Arg 0 draws with no clip, 1 under a clip of one rectangle.
void SelectClip(CDC& dc, const benchmark::State& state) {
  if (state.range(0) == 0) return;
  CRgn clip;
  clip.CreateRectRgn(10, 10, kWidth - 10, kHeight - 10);
  dc.SelectClipRgn(&clip);
}

void BM_GdiGridDash(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  SelectClip(dc, state);
  CPen pen(PS_SOLID, 0, RGB(200, 200, 200));
  dc.SelectObject(&pen);
  int x = 0, y = 0;
  for (auto _ : state) {
    dc.MoveTo(x, y);
    dc.LineTo(x + 2, y);
    x = (x + 4) % kWidth;
    if (x == 0) y = (y + 7) % kHeight;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GdiGridDash)->Arg(0)->Arg(1);

void BM_GdiWideLine(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  SelectClip(dc, state);
  LOGBRUSH brush{BS_SOLID, RGB(40, 40, 40), 0};
  CPen pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 3, &brush);
  dc.SelectObject(&pen);
  int x = 20, y = 20;
  for (auto _ : state) {
    dc.MoveTo(x, y);
    dc.LineTo(x + 60, y);
    dc.LineTo(x + 60, y + 25);
    x = (x + 70) % (kWidth - 100);
    if (x < 70) y = (y + 30) % (kHeight - 40);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GdiWideLine)->Arg(0)->Arg(1);

// One character per TextOut at 37 %, each at the place the extents so far
// give, as text is set at zooms other than 1.
void BM_GdiZoomedCharacter(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  SelectClip(dc, state);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(37, 37);
  CFont font;
  font.CreateFont(-40, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  static const char kText[] = "Subtopic of the central idea";
  constexpr int kLength = sizeof kText - 1;
  int placed[kLength];
  for (int i = 0; i < kLength; ++i) placed[i] = dc.GetTextExtent(kText, i).cx;
  int line = 0;
  for (auto _ : state) {
    const int y = 40 + (line % 40) * 50;
    for (int i = 0; i < kLength; ++i) dc.TextOut(30 + placed[i], y, kText + i, 1);
    ++line;
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_GdiZoomedCharacter)->Arg(0)->Arg(1);

void BM_GdiTextRun(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  SelectClip(dc, state);
  CFont font;
  font.CreateFont(-13, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  int line = 0;
  for (auto _ : state) {
    dc.TextOut(30, 20 + (line % 40) * 18, "Topic", 5);
    ++line;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GdiTextRun)->Arg(0)->Arg(1);

// A text block makes, selects and deletes a font for every run it lays out
// and draws.
void BM_GdiFontPerRun(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  LOGFONT logFont{};
  logFont.lfHeight = -13;
  logFont.lfWeight = FW_NORMAL;
  std::strcpy(logFont.lfFaceName, "Arial");
  for (auto _ : state) {
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* before = dc.SelectObject(&font);
    dc.SelectObject(before);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GdiFontPerRun);

// What breaking a line of a text block asks: the font's metrics and where
// the line's characters end.
void BM_GdiTextMeasure(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  CFont font;
  font.CreateFont(-13, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  dc.SelectObject(&font);
  static const char kText[] = "Subtopic of the central idea";
  constexpr int kLength = sizeof kText - 1;
  int ends[kLength];
  for (auto _ : state) {
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    int fit = 0;
    SIZE size{};
    dc.GetTextExtentExPoint(kText, kLength, 1000, &fit, ends, &size);
    benchmark::DoNotOptimize(size);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GdiTextMeasure);

void BM_GdiClearBackBuffer(benchmark::State& state) {
  CDC dc;
  dc.Attach(CreateRasterDC(kWidth, kHeight));
  for (auto _ : state) dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_GdiClearBackBuffer);

void BM_GdiBackBufferToScreen(benchmark::State& state) {
  CDC screen;
  screen.Attach(CreateRasterDC(kWidth, kHeight));
  CDC back;
  back.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
  CBitmap* before = back.SelectObject(&bitmap);
  back.FillSolidRect(0, 0, kWidth, kHeight, RGB(250, 250, 250));
  for (auto _ : state) screen.BitBlt(0, 0, kWidth, kHeight, &back, 0, 0, SRCCOPY);
  back.SelectObject(before);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_GdiBackBufferToScreen);

}  // namespace
