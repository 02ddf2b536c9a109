// Benchmark: a picture file as the new map's central theme. Reading a PNG
// and a JPEG of 1 and 20 megapixels until the preview bitmap is made, and
// building the central theme (the picture with the theme's text box) from
// the picture read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CMindWizard.h"
#include "dialogs/CentralThemePicker.h"
#include "export/raster/DibAccessors.h"
#include "export/raster/JpegFiles.h"
#include "export/raster/PngFile.h"
#include "libraries/CBuiltInLibraries.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/shell/Resources.h"
#include "tests/support/InstalledBuiltInLibraries.h"

namespace {

// A picture of about megapixels million pixels, 4:3, in the format; "" when
// it cannot be written.
std::string CentralThemeBenchPicture(int megapixels, bool png) {
  // An unset or empty TMPDIR falls back to /tmp. The process id in the name keeps benchmarks
  // running at the same time from writing over each other's pictures.
  const char* base = std::getenv("TMPDIR");
  const std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                           "/tessivo-central-theme-bench-" + std::to_string(::getpid()) + "-" +
                           std::to_string(megapixels) + (png ? ".png" : ".jpg");
  // 1152 x 868 is 999,936 pixels and 5164 x 3873 is 20,000,172. Any argument other than 1 gets the
  // larger size, though the file name carries the number asked for.
  const int width = megapixels == 1 ? 1152 : 5164;
  const int height = megapixels == 1 ? 868 : 3873;
  if (png) {
    HGLOBAL dib = CreateDib(width, height, 24);
    if (dib == nullptr) return "";
    void* bits = GlobalLock(dib);
    for (int y = 0; y < height; ++y) {
      BYTE* row = DibRow(bits, y);
      for (int x = 0; x < width; ++x) {
        // Each byte wraps at 256, so the pixel at x = 300, y = 10 gets 44, 10 and 54.
        row[3 * x] = static_cast<BYTE>(x);
        row[3 * x + 1] = static_cast<BYTE>(y);
        row[3 * x + 2] = static_cast<BYTE>(x + y);
      }
    }
    GlobalUnlock(dib);
    // The result is kept in a variable so that the bitmap is freed whether or not the write
    // succeeded.
    const bool written = WritePngFile(dib, path.c_str());
    GlobalFree(dib);
    return written ? path : "";
  }
  // Three bytes a pixel with no padding between rows. The cast comes first so that the whole
  // product is computed as size_t.
  std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 3);
  // Since 7 is odd, the bytes run through all 256 values before the pattern repeats.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7);
  return WriteJpegFromBuffer(path.c_str(), pixels.data(), width, height, true, 85) ? path : "";
}

void BM_CentralThemePictureToPreview(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  const int megapixels = static_cast<int>(state.range(0));
  const bool png = state.range(1) != 0;
  const std::string path = CentralThemeBenchPicture(megapixels, png);
  if (path.empty()) {
    state.SkipWithError("the picture could not be written");
    return;
  }
  // Worked out once, before the loop, so that it stays outside the timing.
  const int kind = CCentralThemePicker::PictureKindOf(path.c_str());
  for (auto _ : state) {
    // A new picker in each round makes every load start without a picture from the round before;
    // making and destroying it is timed too.
    CCentralThemePicker picker(CCentralThemePicker::Rules::Page);
    if (!picker.LoadPictureFile(path.c_str(), kind)) {
      // SkipWithError does not leave the loop by itself, hence the break, after which the file is
      // still removed.
      state.SkipWithError("the picture did not load");
      break;
    }
    picker.RenderPreview();
    benchmark::DoNotOptimize(picker.GetPreviewBitmap());
  }
  // The file can go only after the loop, because each round reads it again by its path.
  std::remove(path.c_str());
  AfxSetResourceTables(nullptr);
}
// The second argument picks the format: 1 writes a PNG, 0 a JPEG.
BENCHMARK(BM_CentralThemePictureToPreview)
    ->ArgNames({"megapixels", "png"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);

void BM_CentralThemeFromPicture(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  InstalledBuiltInLibraries libraries;
  const std::string path = CentralThemeBenchPicture(static_cast<int>(state.range(0)), true);
  CMindwizStep1 page(423);
  // The tests run left to right, so no load is tried with an empty path. The picture is read here,
  // ahead of the loop, which leaves only the building of the theme to be timed.
  if (!libraries.Loaded() || path.empty() || !page.GetPicker().LoadPictureFile(path.c_str(), 9)) {
    state.SkipWithError("the masters or the picture could not be read");
    return;
  }
  page.m_ThemeText = "Holiday";
  for (auto _ : state) {
    // The caller owns the theme returned; it is deleted at the end of each round, within the
    // timing.
    std::unique_ptr<CMapObject> theme(page.CreateCentralTheme());
    benchmark::DoNotOptimize(theme.get());
  }
  std::remove(path.c_str());
  AfxSetResourceTables(nullptr);
}
BENCHMARK(BM_CentralThemeFromPicture)->ArgName("megapixels")->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
