// Costs of inputs that claim much and hold little: a metafile declaring the
// most object slots with many creation records, an outline of one topic with
// many note lines, run-length pictures claiming huge sizes, and a dashed
// line running far past a small surface. Each should grow at most linearly
// with the input (the complexity line shows it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/WinMetaFile.h"
#include "view/commands/OutlineParser.h"

namespace {

void PutHostile16(std::vector<BYTE>& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
void PutHostile32(std::vector<BYTE>& b, std::uint32_t v) {
  PutHostile16(b, v & 0xFFFF);
  PutHostile16(b, v >> 16);
}

// 65,535 object slots and count pattern-brush records, each taking a slot.
std::vector<BYTE> ManySlotMetafile(int count) {
  std::vector<BYTE> records;
  for (int i = 0; i < count; ++i) {
    PutHostile32(records, 3);
    PutHostile16(records, 0x01F9);
  }
  PutHostile32(records, 3);
  PutHostile16(records, 0);
  std::vector<BYTE> wmf;
  PutHostile16(wmf, 1);
  PutHostile16(wmf, 9);
  PutHostile16(wmf, 0x300);
  PutHostile32(wmf, static_cast<std::uint32_t>((18 + records.size()) / 2));
  PutHostile16(wmf, 0xFFFF);
  PutHostile32(wmf, 3);
  PutHostile16(wmf, 0);
  wmf.insert(wmf.end(), records.begin(), records.end());
  return wmf;
}

void BM_MetafileManySlotRecords(benchmark::State& state) {
  const std::vector<BYTE> wmf = ManySlotMetafile(static_cast<int>(state.range(0)));
  HDC dc = CreateRasterDC(32, 32);
  for (auto _ : state) {
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
    benchmark::DoNotOptimize(PlayMetaFile(dc, metafile));
    DeleteMetaFile(metafile);
  }
  DeleteDC(dc);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MetafileManySlotRecords)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity();

void BM_OutlineOneTopicManyNotes(benchmark::State& state) {
  std::string text = "Topic";
  for (int64_t i = 0; i < state.range(0); ++i) text += "\r\t>>Note: x";
  const CString outline(std::string_view(text.data(), text.size()));
  const COutlineMarkers markers{">>Note: ", ">>Link: "};
  for (auto _ : state) benchmark::DoNotOptimize(ParseIndentedOutline(outline, markers));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OutlineOneTopicManyNotes)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// A packed run-length DIB of side x side pixels whose stream is only its end.
void BM_RunLengthClaimFromAFewBytes(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  std::vector<BYTE> packed;
  for (std::uint32_t v : {40u, side, side}) PutHostile32(packed, v);
  PutHostile16(packed, 1);
  PutHostile16(packed, 8);
  for (std::uint32_t v : {static_cast<std::uint32_t>(BI_RLE8), 2u, 0u, 0u, 1u, 0u}) PutHostile32(packed, v);
  PutHostile32(packed, 0);
  packed.insert(packed.end(), {0x00, 0x01});
  for (auto _ : state) {
    const std::optional<PackedDibView> view = ParsePackedDib(packed.data(), packed.size());
    std::vector<std::uint32_t> pixels;
    if (view) {
      pixels.resize(static_cast<std::size_t>(view->layout.width) * view->layout.height);
      DibToPixels(view->layout, view->bits, view->bitsBytes, pixels.data(), view->layout.width);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RunLengthClaimFromAFewBytes)->Arg(64)->Arg(8192);

// A dashed geometric pen along a line of the given length on a 32 x 32
// surface: only the dashes the surface shows should cost anything.
void BM_DashedLineFarPastASmallSurface(benchmark::State& state) {
  static HDC dc = CreateRasterDC(32, 32);
  const LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH, 1, &brush, 0, nullptr);
  HGDIOBJ old = SelectObject(dc, pen);
  const int length = static_cast<int>(state.range(0));
  for (auto _ : state) {
    MoveToEx(dc, 0, 3, nullptr);
    LineTo(dc, length, 17);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DashedLineFarPastASmallSurface)->RangeMultiplier(8)->Range(1 << 6, 1 << 18)->Complexity();

}  // namespace
