// Costs of reading PICT pictures into primitives: a picture of 1,000 vector
// opcodes and one 1-megapixel pixel map, reported in primitives and pixels
// per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "objects/picture/import/CPictImporter.h"
#include "tests/support/ImportScene.h"

namespace {

class PictBytes {
 public:
  PictBytes() {
    bytes.assign(512, 0);
    W(0).W(0).W(0).W(1024).W(1024).W(0x0011).W(0x02FF).W(0x0C00).W(0xFFFF).W(0xFFFF);
    for (int i = 0; i < 10; ++i) W(0);
  }
  PictBytes& W(int w) {
    bytes.push_back(static_cast<BYTE>(w >> 8));
    bytes.push_back(static_cast<BYTE>(w));
    return *this;
  }
  std::vector<BYTE> bytes;
};

// Lines, rectangles, ovals, polygons and texts in turn.
std::vector<BYTE> VectorPicture() {
  PictBytes p;
  for (int i = 0; i < 200; ++i) {
    const int a = i % 500, b = a + 20;
    p.W(0x20).W(a).W(a).W(b).W(b);
    p.W(0x31).W(a).W(a).W(b).W(b);
    p.W(0x50).W(a).W(a).W(b).W(b);
    p.W(0x70).W(22).W(a).W(a).W(b).W(b).W(a).W(a).W(a).W(b).W(b).W(b);
    p.W(0x28).W(a).W(a).W(0x0248).W(0x6900);  // "Hi" and its pad
  }
  p.W(0xFF);
  return p.bytes;
}

// 1024 × 1024 direct pixels, each row three planes packed as runs.
std::vector<BYTE> PixelPicture() {
  constexpr int kSide = 1024;
  PictBytes p;
  p.W(0x9A).W(0).W(0xFF).W(0x8000 | 4 * kSide).W(0).W(0).W(kSide).W(kSide);
  p.W(0).W(4).W(0).W(0).W(72).W(0).W(72).W(0).W(16).W(32).W(3).W(8);
  for (int i = 0; i < 6; ++i) p.W(0);
  p.W(0).W(0).W(kSide).W(kSide).W(0).W(0).W(kSide).W(kSide).W(0);
  for (int y = 0; y < kSide; ++y) {
    // Each plane: 8 runs of 128 bytes (two bytes each).
    p.W(3 * 8 * 2);
    for (int plane = 0; plane < 3; ++plane) {
      for (int run = 0; run < 8; ++run) {
        p.bytes.push_back(0x81);
        p.bytes.push_back(static_cast<BYTE>(y + run * 31 + plane * 77));
      }
    }
  }
  p.W(0xFF);
  return p.bytes;
}

void BM_PictVectorOpcodes(benchmark::State& state) {
  const std::vector<BYTE> bytes = VectorPicture();
  std::size_t primitives = 0;
  for (auto _ : state) {
    CPictImporter importer(1.0);
    importer.ReadBuffer(bytes.data(), bytes.size());
    primitives += importer.GetPrimitives().size();
  }
  state.counters["primitives/s"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PictVectorOpcodes)->Unit(benchmark::kMillisecond);

void BM_PictPixelMap(benchmark::State& state) {
  const std::vector<BYTE> bytes = PixelPicture();
  {
    // Measure nothing unless the map really unpacks.
    CPictImporter importer(1.0);
    importer.ReadBuffer(bytes.data(), bytes.size());
    const auto& primitives = importer.GetPrimitives();
    if (primitives.size() != 1 || static_cast<const CBitmapPrimitive&>(*primitives[0]).m_Pixels == nullptr) {
      state.SkipWithError("the pixel map did not unpack");
      return;
    }
  }
  for (auto _ : state) {
    CPictImporter importer(1.0);
    importer.ReadBuffer(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(importer.GetPrimitives().data());
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1024 * 1024, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PictPixelMap)->Unit(benchmark::kMillisecond);

// Reading and on into the shapes, raster picture and texts of a group.
void BM_PictToShapes(benchmark::State& state) {
  const std::vector<BYTE> bytes = state.range(0) == 0 ? VectorPicture() : PixelPicture();
  for (auto _ : state) {
    CPictImporter importer(1.0);
    importer.ReadBuffer(bytes.data(), bytes.size());
    import_scene::ImportPage scene;
    importer.CreateShapes(scene.group.get(), nullptr);
    benchmark::DoNotOptimize(scene.group->GetMemberCount());
  }
}
// 0: the 1k vector opcodes; 1: the 1-megapixel pixel map.
BENCHMARK(BM_PictToShapes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
