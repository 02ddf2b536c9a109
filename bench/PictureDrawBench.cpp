// Cost of drawing a large raster picture: the nearest-pixel resampling of
// every draw, unrotated and turned, on a raster device and into a
// metafile, reported in megapixels of the picture per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "objects/picture/CRasterPictureObject.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/PictureScene.h"

namespace {

// Builds one 2000 by 1500 bitmap, places it in a scene as a picture object and times that object's
// draw call. DrawPicture does the work for four cases, which combine a raster or metafile target
// with an angle of 0 or 30 degrees. For a metafile, the scene's device context is pointed at a new
// recording in every iteration and set back afterwards.
constexpr int kPictureDrawBenchWidth = 2000;
constexpr int kPictureDrawBenchHeight = 1500;
constexpr int kOutputScreen = 1;
constexpr int kOutputMetafile = 3;

HBITMAP MakePicture() {
  // The products are not reduced modulo 256 here, and multiplying by 0x010307 spreads them over
  // the colour bytes: pixel (200, 100) has 79, which gives 0x4FEF29.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPictureDrawBenchWidth) * kPictureDrawBenchHeight);
  for (int y = 0; y < kPictureDrawBenchHeight; ++y)
    for (int x = 0; x < kPictureDrawBenchWidth; ++x)
      pixels[static_cast<std::size_t>(y) * kPictureDrawBenchWidth + x] = static_cast<std::uint32_t>(((x / 97) * 31 + (y / 61) * 17) * 0x010307);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = kPictureDrawBenchWidth;
  // A negative height marks the rows as top-down, matching the order in which pixels was filled.
  header.biHeight = -kPictureDrawBenchHeight;
  header.biPlanes = 1;
  header.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  // CBM_INIT copies the pixels into the bitmap, so the vector may go away on return. At 32 bits
  // uncompressed no colour table is read, and the bare header can stand in for a BITMAPINFO.
  HBITMAP bitmap = ::CreateDIBitmap(screen, &header, CBM_INIT, pixels.data(),
                                    reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

// A 24-bit picture the size of its pixels on the device, turned by degrees.
void DrawPicture(benchmark::State& state, int kind, double degrees) {
  // The raster surface is 100 pixels larger than the picture each way; the metafile case passes no
  // target, since its contexts are made in the loop.
  HDC target = kind == kOutputScreen ? CreateRasterDC(kPictureDrawBenchWidth + 100, kPictureDrawBenchHeight + 100) : nullptr;
  picture_scene::Scene scene(kind, target);
  auto* picture = scene.Add(new CRasterPictureObject);
  // The size is given at 1.25 units per pixel, so 2500 by 1875.
  picture->SetBitmap(MakePicture(), nullptr, kPictureDrawBenchWidth * 1.25, kPictureDrawBenchHeight * 1.25, TRUE);
  // The cell holds radians: 30 degrees become about 0.5236.
  picture->m_Cells.Angle.SetDouble(degrees * 3.14159265358979323846 / 180);
  picture->m_ExtentRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
  const HDC recording = scene.dc.m_hDC;
  for (auto _ : state) {
    if (kind == kOutputMetafile) {
      // The frame is in hundredths of a millimetre, so 500 by 400 mm.
      const RECT frame{0, 0, 50000, 40000};
      HDC metafile = ::CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
      // Both the output and the attribute handle have to name the metafile while the picture
      // draws.
      scene.dc.m_hDC = metafile;
      scene.dc.m_hAttribDC = metafile;
      benchmark::DoNotOptimize(picture->IsVisibleInView());
      ::DeleteEnhMetaFile(::CloseEnhMetaFile(metafile));
      // Closing the metafile ended its context, so the scene must get its own handle back before
      // anything else uses it.
      scene.dc.m_hDC = recording;
      scene.dc.m_hAttribDC = recording;
    } else {
      benchmark::DoNotOptimize(picture->IsVisibleInView());
    }
  }
  // Counts source pixels, 3 megapixels per draw whatever the angle or target, which keeps the four
  // rates comparable.
  state.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(kPictureDrawBenchWidth) * kPictureDrawBenchHeight * 1e-6 *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_PictureDrawRaster(benchmark::State& state) { DrawPicture(state, kOutputScreen, 0); }
void BM_PictureDrawRasterTurned(benchmark::State& state) { DrawPicture(state, kOutputScreen, 30); }
void BM_PictureDrawMetafile(benchmark::State& state) { DrawPicture(state, kOutputMetafile, 0); }
void BM_PictureDrawMetafileTurned(benchmark::State& state) { DrawPicture(state, kOutputMetafile, 30); }

}  // namespace

BENCHMARK(BM_PictureDrawRaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDrawRasterTurned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDrawMetafile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDrawMetafileTurned)->Unit(benchmark::kMillisecond);
