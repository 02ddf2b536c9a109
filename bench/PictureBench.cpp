// Costs of encoding and decoding a large picture as PNG, TIFF, TGA and GIF,
// reported in pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "export/raster/DibAccessors.h"
#include "export/raster/GifFile.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "platform/base/CMemFile.h"

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

// A map-like picture: flat areas with edges, which is what exports hold.
HGLOBAL MakePicture(int bitCount) {
  HGLOBAL handle = CreateDib(kWidth, kHeight, bitCount);
  void* dib = GlobalLock(handle);
  for (int i = 0; i < 256 && bitCount == 8; ++i) {
    SetDibColor(dib, i, static_cast<BYTE>(i), static_cast<BYTE>(i * 7), static_cast<BYTE>(i * 13));
  }
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = DibRow(dib, y);
    for (int x = 0; x < kWidth; ++x) {
      const int area = ((x / 97) * 31 + (y / 61) * 17) % 256;
      if (bitCount == 8) {
        row[x] = static_cast<BYTE>(area);
      } else {
        row[3 * x] = static_cast<BYTE>(area);
        row[3 * x + 1] = static_cast<BYTE>(area * 3);
        row[3 * x + 2] = static_cast<BYTE>(255 - area);
      }
    }
  }
  GlobalUnlock(handle);
  return handle;
}

std::vector<BYTE> Bytes(CMemFile& file) {
  std::vector<BYTE> bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

template <bool (*Write)(HGLOBAL, CFile*)>
void Encode(benchmark::State& state, int bitCount) {
  HGLOBAL dib = MakePicture(bitCount);
  for (auto _ : state) {
    CMemFile file(1 << 20);
    benchmark::DoNotOptimize(Write(dib, &file));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  GlobalFree(dib);
}

template <bool (*Write)(HGLOBAL, CFile*), HGLOBAL (*Read)(CFile*)>
void Decode(benchmark::State& state, int bitCount) {
  HGLOBAL dib = MakePicture(bitCount);
  CMemFile written(1 << 20);
  Write(dib, &written);
  std::vector<BYTE> bytes = Bytes(written);
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    HGLOBAL back = Read(&file);
    benchmark::DoNotOptimize(back);
    GlobalFree(back);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  GlobalFree(dib);
}

CGifSource GifSourceOf(const void* dib, const std::vector<PALETTEENTRY>& palette) {
  return CGifSource{DibWidth(dib), DibHeight(dib), 8, DibBits(dib), DibStride(dib), palette.data(),
                    static_cast<int>(palette.size())};
}

void GifEncode(benchmark::State& state) {
  HGLOBAL dib = MakePicture(8);
  const std::vector<PALETTEENTRY> palette(256);
  for (auto _ : state) {
    CMemFile file(1 << 20);
    benchmark::DoNotOptimize(WriteGif(file, GifSourceOf(GlobalLock(dib), palette)));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  GlobalFree(dib);
}

void GifDecode(benchmark::State& state) {
  HGLOBAL dib = MakePicture(8);
  const std::vector<PALETTEENTRY> palette(256);
  CMemFile written(1 << 20);
  WriteGif(written, GifSourceOf(GlobalLock(dib), palette));
  std::vector<BYTE> bytes = Bytes(written);
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CGifPicture picture;
    benchmark::DoNotOptimize(ReadGif(file, picture));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  GlobalFree(dib);
}

}  // namespace

void PngEncode24(benchmark::State& state) { Encode<WritePngFromDib>(state, 24); }
void PngEncode8(benchmark::State& state) { Encode<WritePngFromDib>(state, 8); }
void PngDecode24(benchmark::State& state) { Decode<WritePngFromDib, ReadPngToDib>(state, 24); }
void TiffEncode24(benchmark::State& state) { Encode<WriteTiffFromDib>(state, 24); }
void TiffDecode24(benchmark::State& state) { Decode<WriteTiffFromDib, ReadTiffToDib>(state, 24); }
void TiffDecode8(benchmark::State& state) { Decode<WriteTiffFromDib, ReadTiffToDib>(state, 8); }
void TgaEncode24(benchmark::State& state) { Encode<WriteTgaFromDib>(state, 24); }
void TgaDecode24(benchmark::State& state) { Decode<WriteTgaFromDib, ReadTgaToDib>(state, 24); }

BENCHMARK(PngEncode24)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEncode8)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode24)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffEncode24)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffDecode24)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffDecode8)->Unit(benchmark::kMillisecond);
BENCHMARK(TgaEncode24)->Unit(benchmark::kMillisecond);
BENCHMARK(TgaDecode24)->Unit(benchmark::kMillisecond);
BENCHMARK(GifEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(GifDecode)->Unit(benchmark::kMillisecond);
