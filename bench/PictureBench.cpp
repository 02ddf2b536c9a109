// Costs of encoding and decoding a large picture as PNG, TIFF, TGA, GIF,
// JPEG and BMP, reported in pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "export/raster/DibAccessors.h"
#include "export/raster/DibFiles.h"
#include "export/raster/JpegFiles.h"
#include "export/raster/GifFile.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "platform/base/CMemFile.h"

namespace {

// Times one writer or reader per benchmark on a synthetic 2000 by 1500 picture that is built
// before the timed loop. The PNG, TIFF and TGA cases share the Encode and Decode templates, while
// GIF, JPEG and BMP have functions of their own because their calls take other arguments. A
// decoding case first makes the encoded bytes in memory and then reads those same bytes in every
// iteration, so preparing the input stays out of the timing.
constexpr int kPictureBenchWidth = 2000;
constexpr int kPictureBenchHeight = 1500;

// A map-like picture: flat areas with edges, which is what exports hold.
HGLOBAL MakePicture(int bitCount) {
  // The handle is returned unlocked and belongs to the caller, who releases it with GlobalFree.
  HGLOBAL handle = CreateDib(kPictureBenchWidth, kPictureBenchHeight, bitCount);
  void* dib = GlobalLock(handle);
  // The bit count is part of the loop condition, so a 24-bit picture gets no colour table. The
  // products wrap at 256: entry 40 gets 40, 280 - 256 = 24 and 520 - 512 = 8.
  for (int i = 0; i < 256 && bitCount == 8; ++i) {
    SetDibColor(dib, i, static_cast<BYTE>(i), static_cast<BYTE>(i * 7), static_cast<BYTE>(i * 13));
  }
  for (int y = 0; y < kPictureBenchHeight; ++y) {
    BYTE* row = DibRow(dib, y);
    for (int x = 0; x < kPictureBenchWidth; ++x) {
      // Integer division gives blocks of 97 by 61 pixels that share one value. Pixel (200, 100) is
      // in block column 2, row 1, so its area is 2 * 31 + 1 * 17 = 79. The modulo keeps the value
      // a valid index into 256 colours.
      const int area = ((x / 97) * 31 + (y / 61) * 17) % 256;
      if (bitCount == 8) {
        row[x] = static_cast<BYTE>(area);
      } else {
        // 24-bit DIB pixels are stored blue, green, red. Area 79 gives 79, 237 and 176; from area
        // 86 on the green value wraps, 258 becoming 2.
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
  // Writing leaves the position at the end of the file, so a read without this seek would find no
  // bytes.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// The writer is a template argument, so one body times any format whose writer has this signature.
template <bool (*Write)(HGLOBAL, CFile*)>
void Encode(benchmark::State& state, int bitCount) {
  HGLOBAL dib = MakePicture(bitCount);
  for (auto _ : state) {
    // A new file in each iteration keeps the output of one pass from adding to the next; creating
    // and destroying it is part of the measured time.
    CMemFile file(1 << 20);
    benchmark::DoNotOptimize(Write(dib, &file));
  }
  // The iteration count is 64 bits wide and comes first, so the whole product is computed in 64
  // bits. At 3,000,000 pixels a pass, 32 bits would overflow after 715 iterations.
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
  GlobalFree(dib);
}

template <bool (*Write)(HGLOBAL, CFile*), HGLOBAL (*Read)(CFile*)>
void Decode(benchmark::State& state, int bitCount) {
  HGLOBAL dib = MakePicture(bitCount);
  CMemFile written(1 << 20);
  // Encoding happens once, ahead of the loop, and only its bytes are used from here on.
  Write(dib, &written);
  std::vector<BYTE> bytes = Bytes(written);
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    HGLOBAL back = Read(&file);
    benchmark::DoNotOptimize(back);
    // Freed inside the loop, since every pass returns another picture of about 9 MB at 24 bits.
    GlobalFree(back);
  }
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
  GlobalFree(dib);
}

// The result holds a pointer into the palette vector, so the palette has to outlive the call that
// uses the source. The DIB must be locked by the caller.
CGifSource GifSourceOf(const void* dib, const std::vector<PALETTEENTRY>& palette) {
  return CGifSource{DibWidth(dib), DibHeight(dib), 8, DibBits(dib), DibStride(dib), palette.data(),
                    static_cast<int>(palette.size())};
}

void GifEncode(benchmark::State& state) {
  HGLOBAL dib = MakePicture(8);
  // The entries are value-initialised, so all 256 are zero; the pixel indices still vary, as
  // MakePicture wrote them.
  const std::vector<PALETTEENTRY> palette(256);
  for (auto _ : state) {
    CMemFile file(1 << 20);
    benchmark::DoNotOptimize(WriteGif(file, GifSourceOf(GlobalLock(dib), palette)));
  }
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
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
    // Declared inside the loop so that no pass reads into a picture filled by the one before.
    CGifPicture picture;
    benchmark::DoNotOptimize(ReadGif(file, picture));
  }
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
  GlobalFree(dib);
}

// JPEG from and to top-down RGB rows, as the picture class hands them over.
std::vector<BYTE> RgbRows() {
  std::vector<BYTE> rgb(static_cast<std::size_t>(kPictureBenchWidth) * kPictureBenchHeight * 3);
  for (int y = 0; y < kPictureBenchHeight; ++y) {
    for (int x = 0; x < kPictureBenchWidth; ++x) {
      const int area = ((x / 97) * 31 + (y / 61) * 17) % 256;
      BYTE* p = &rgb[(static_cast<std::size_t>(y) * kPictureBenchWidth + x) * 3];
      // Red comes first here, the reverse of the DIB order in MakePicture, so both hold the same
      // colours: area 79 gives 176, 237, 79.
      p[0] = static_cast<BYTE>(255 - area);
      p[1] = static_cast<BYTE>(area * 3);
      p[2] = static_cast<BYTE>(area);
    }
  }
  return rgb;
}

void JpegEncode(benchmark::State& state) {
  const std::vector<BYTE> rgb = RgbRows();
  // Returns the first byte of row y. Rows are 6000 bytes without padding, so row 2 starts at byte
  // 12000.
  const auto row = [&](int y) { return &rgb[static_cast<std::size_t>(y) * kPictureBenchWidth * 3]; };
  for (auto _ : state) {
    std::vector<BYTE> out;
    if (!EncodeJpeg(row, kPictureBenchWidth, kPictureBenchHeight, 3, 75, out) || out.empty()) {
      state.SkipWithError("encoding failed");
      // Returning at once is fine here because the vectors free themselves; BmpDecode has to break
      // instead, as it still holds a global handle.
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
}

void JpegDecode(benchmark::State& state) {
  const std::vector<BYTE> rgb = RgbRows();
  std::vector<BYTE> jpeg;
  EncodeJpeg([&](int y) { return &rgb[static_cast<std::size_t>(y) * kPictureBenchWidth * 3]; }, kPictureBenchWidth, kPictureBenchHeight, 3, 75, jpeg);
  // Allocated once and overwritten by every pass, so the allocation is not timed.
  std::vector<BYTE> back(rgb.size());
  for (auto _ : state) {
    // The first callback accepts whatever it is given, and the second hands out row memory in
    // back. That fits because the JPEG was made from a picture of exactly these dimensions.
    if (!DecodeJpeg(
            jpeg.data(), jpeg.size(), [](int, int, int) { return true; },
            [&](int y) { return &back[static_cast<std::size_t>(y) * kPictureBenchWidth * 3]; })) {
      state.SkipWithError("decoding failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
}

// BMP through the packed-DIB loader the picture classes use.
void BmpDecode(benchmark::State& state) {
  HGLOBAL dib = MakePicture(24);
  const SIZE_T size = GlobalSize(dib);
  const auto* packed = static_cast<const BYTE*>(GlobalLock(dib));
  // A file header in front of the packed DIB: "BM", size, two reserved
  // words, and the offset of the bits after the 40-byte header.
  std::vector<BYTE> file(14 + size);
  const DWORD fileSize = static_cast<DWORD>(file.size());
  // A 24-bit DIB without a colour table has its bits right behind the header, hence 14 + 40 = 54.
  const DWORD bitsOffset = 14 + 40;
  file[0] = 'B';
  file[1] = 'M';
  // Both fields are little-endian, lowest byte first: the offset 54 is stored as 54, 0, 0, 0.
  for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<BYTE>(fileSize >> (8 * i));
  for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<BYTE>(bitsOffset >> (8 * i));
  std::copy(packed, packed + size, file.begin() + 14);
  // The copy is complete, so the pointer into the DIB is not needed after the unlock.
  GlobalUnlock(dib);
  for (auto _ : state) {
    CMemFile memory(file.data(), static_cast<UINT>(file.size()));
    HGLOBAL back = LoadDib(memory);
    if (back == nullptr) {
      state.SkipWithError("loading failed");
      break;
    }
    GlobalFree(back);
  }
  state.SetItemsProcessed(state.iterations() * kPictureBenchWidth * kPictureBenchHeight);
  GlobalFree(dib);
}

BENCHMARK(JpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BmpDecode)->Unit(benchmark::kMillisecond);

}  // namespace

// A registered benchmark function takes just the state, so these wrappers fix the format and the
// bit count, and give each case its reported name.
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
