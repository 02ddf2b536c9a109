// Benchmark: the picture file dialog's preview pane showing a BMP, PNG or
// JPEG file of 1 and 20 megapixels, from the file to the painted pane
// (reading, decoding, the bitmap and its reduction into a 282 x 252 pane).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/controls/CFilePreviewStatic.h"
#include "export/raster/DibAccessors.h"
#include "export/raster/DibFiles.h"
#include "export/raster/JpegFiles.h"
#include "export/raster/PngFile.h"
#include "platform/base/Paths.h"
#include "platform/gdi/Gdi.h"

namespace {

// Times a preview pane drawing a picture file onto an off-screen surface. ShowInPane asks the
// shared PreviewFiles for a path, which writes the file on first request and returns the
// remembered path later, so creating files is never timed. The benchmark library may call a
// benchmark function several times while settling on an iteration count, and the cache keeps those
// calls from writing the picture again. The folder is deleted when the program ends normally.
constexpr int kPaneWidth = 282;
constexpr int kPaneHeight = 252;

enum class Format { Bmp, Png, Jpeg };

// The pictures, written once per run into a folder of their own: flat
// areas with edges, as photographs of maps and screenshots have.
class PreviewFiles {
 public:
  ~PreviewFiles() {
    // The error code overload keeps a failed removal from throwing out of the destructor. An empty
    // folder path means that no picture was ever requested.
    std::error_code error;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, error);
  }

  // The returned reference stays valid while other files are added, since a map does not move its
  // elements.
  const std::string& Get(Format format, int megapixels) {
    const auto key = std::make_pair(static_cast<int>(format), megapixels);
    auto found = m_files.find(key);
    if (found != m_files.end()) return found->second;
    if (m_folder.empty()) {
      // The process id keeps runs going on at the same time out of each other's folders.
      m_folder = std::filesystem::temp_directory_path() / ("tessivo-preview-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(m_folder);
    }
    // 4:3 pictures: 1152 x 864 and 5164 x 3873 are 1 and 20 megapixels.
    const int width = megapixels == 1 ? 1152 : 5164;
    // Any value other than 1 gets the large size, so 1 and 20 are the values for which the file
    // name tells the truth.
    const int height = megapixels == 1 ? 864 : 3873;
    const std::string name = std::to_string(megapixels) + "mp" + (format == Format::Bmp   ? ".bmp"
                                                                  : format == Format::Png ? ".png"
                                                                                          : ".jpg");
    const std::string path = (m_folder / name).string();
    // The path is remembered after writing, so an exception on the way leaves no entry for a file
    // that was not finished.
    Write(format, path, width, height);
    return m_files.emplace(key, path).first->second;
  }

 private:
  static int Area(int x, int y) { return ((x / 97) * 31 + (y / 61) * 17) % 256; }

  static void Write(Format format, const std::string& path, int width, int height) {
    const CString stored = PathFromNative(path);
    if (format == Format::Jpeg) {
      std::vector<BYTE> rgb(static_cast<size_t>(width) * height * 3);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          BYTE* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
          const int area = Area(x, y);
          // The JPEG writer gets red first, while the DIB below stores blue first; both give the
          // same colours.
          pixel[0] = static_cast<BYTE>(255 - area);
          pixel[1] = static_cast<BYTE>(area * 3);
          pixel[2] = static_cast<BYTE>(area);
        }
      }
      WriteJpegFromBuffer(stored, rgb.data(), width, height, true, 85);
      return;
    }
    HGLOBAL handle = CreateDib(width, height, 24);
    void* dib = GlobalLock(handle);
    for (int y = 0; y < height; ++y) {
      // Going through DibRow leaves the row order and padding of the DIB to the accessor.
      BYTE* row = DibRow(dib, y);
      for (int x = 0; x < width; ++x) {
        const int area = Area(x, y);
        row[3 * x] = static_cast<BYTE>(area);
        row[3 * x + 1] = static_cast<BYTE>(area * 3);
        row[3 * x + 2] = static_cast<BYTE>(255 - area);
      }
    }
    GlobalUnlock(handle);
    if (format == Format::Bmp) {
      // The two writers take the path and the handle in opposite order.
      WriteBmpFile(stored, handle);
    } else {
      WritePngFile(handle, stored);
    }
    GlobalFree(handle);
  }

  std::filesystem::path m_folder;
  std::map<std::pair<int, int>, std::string> m_files;
};

PreviewFiles& Files() {
  // Constructed on first use and shared by all the benchmarks; its destructor runs at program
  // exit.
  static PreviewFiles files;
  return files;
}

// The format selects the file and kind tells the pane how to read it, so the two must agree.
void ShowInPane(benchmark::State& state, Format format, int kind) {
  const int megapixels = static_cast<int>(state.range(0));
  const CString path = PathFromNative(Files().Get(format, megapixels));
  CFilePreviewStatic pane;
  pane.m_path = path;
  pane.m_kind = kind;
  CDC surface;
  surface.Attach(CreateRasterDC(kPaneWidth, kPaneHeight));
  const CRect rect(0, 0, kPaneWidth, kPaneHeight);
  for (auto _ : state) {
    pane.Draw(&surface, rect);
    // Reads back the pixel at (141, 126), so that the drawn result is used.
    benchmark::DoNotOptimize(surface.GetPixel(kPaneWidth / 2, kPaneHeight / 2));
  }
  // Counts nominal megapixels: the small file has 1152 * 864 = 995,328 pixels but is counted as
  // 1,000,000.
  state.SetItemsProcessed(state.iterations() * megapixels * 1000000);
}

void BM_PreviewBmp(benchmark::State& state) { ShowInPane(state, Format::Bmp, CFilePreviewStatic::kKindBmp); }
void BM_PreviewPng(benchmark::State& state) { ShowInPane(state, Format::Png, CFilePreviewStatic::kKindPng); }
void BM_PreviewJpeg(benchmark::State& state) { ShowInPane(state, Format::Jpeg, CFilePreviewStatic::kKindJpeg); }

BENCHMARK(BM_PreviewBmp)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPng)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewJpeg)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
