// Benchmark: one PDF page and one EPS page of 10k filled paths (solid,
// hatched and gradient) and 10k text runs through the flat export calls,
// with the file size as a counter; and the compression of a 700 KB
// TrueType program into a PDF.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/vector/ExportFrontEnd.h"

namespace {

// Shape lays the paths out 100 to a row, so 10000 of them make 100 rows and just fill the 2000 by
// 1500 page; a larger count would run past its far edge.
constexpr int kPaths = 10000;
constexpr int kTexts = 10000;

// The folder is made once, on the first call, and shared by the benchmarks of the process. mkdtemp
// writes the chosen name into its argument, so the pattern has to be a writable array.
std::string ScratchFile(const char* name) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/tessivo_vecbenchXXXXXX";
    return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
  }();
  return folder + "/" + name;
}

// Index 205 is column 5 of row 2: x = 100, y = 30, with the opposite corner at 118, 42. The 18 by
// 12 box leaves a gap in its 20 by 15 cell, so neighbours never overlap.
CExportPath Shape(int i) {
  const double x = (i % 100) * 20.0, y = (i / 100) * 15.0;
  CExportPath path;
  path.fill = 1;
  path.closed = 1;
  path.frameStart.x = x;
  path.frameStart.y = y;
  path.frameEnd.x = x + 18;
  path.frameEnd.y = y + 12;
  for (auto [px, py] : {std::pair{x, y}, {x + 18, y}, {x + 18, y + 12}, {x, y + 12}, {x, y}}) {
    CExportPathPoint p;
    p.x = px;
    p.y = py;
    path.points.push_back(p);
  }
  // The first corner is repeated as the last point, so the one subpath covers points 0 to 4 and 5
  // is the index just past it.
  path.subpathStarts = {0, 5};
  return path;
}

// Solid, hatched and gradient fills in turn, each stroked.
CExportPaintRecord Paint(int i) {
  CExportPaintRecord paint;
  // The ranges must agree with BM_PdfPage, which registers patterns 2 to 38 and takes 50 and above
  // as shadings. For example, i = 3 gives 1, i = 4 gives 2 + 4 = 6 and i = 5 gives 50 + 1 = 51.
  paint.pattern = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 + i % 37 : 50 + i % 4;
  paint.color = i % 256;
  paint.patternColor = (i * 7) % 256;
  paint.linePattern = 1 + i % 16;
  paint.lineColor = (i * 3) % 256;
  paint.lineWeight = 3;
  return paint;
}

void BM_PdfPage(benchmark::State& state) {
  const std::string path = ScratchFile("bench.pdf");
  for (auto _ : state) {
    PdfExportOpen(path.c_str(), 1);
    PdfExportSetOrigin(0, 1500);
    PdfExportSetPageSize(2000, 1500);
    for (int i = 0; i < 256; ++i) PdfExportAddColor(i, 255 - i, i / 2);
    for (int type = 2; type <= 38; ++type) PdfExportAddPattern(type);
    // Paint depends on the index alone, so this pass meets the very shadings that the drawing loop
    // below uses, and registers them before the page begins.
    for (int i = 0; i < kPaths; ++i) {
      const CExportPaintRecord paint = Paint(i);
      if (paint.pattern >= 50) PdfExportAddShading(paint.pattern, paint.color, paint.patternColor);
    }
    PdfExportFinish();
    PdfExportBeginPage();
    for (int i = 0; i < kPaths; ++i) {
      // This path hides the file name of the same name inside the loop only; the size counter
      // after the timing reads the outer one.
      CExportPath path = Shape(i);
      CExportPaintRecord paint = Paint(i);
      PdfExportFillPath(path, paint);
      PdfExportStrokePath(path, paint);
    }
    for (int i = 0; i < kTexts; ++i)
      PdfExportText((i % 100) * 20.0, (i / 100) * 15.0, "Topic text", 0, 0, 9, i % 256, 0);
    PdfExportEndPage();
    PdfExportClose();
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_PdfPage)->Unit(benchmark::kMillisecond);

void BM_EpsPage(benchmark::State& state) {
  const std::string path = ScratchFile("bench.eps");
  for (auto _ : state) {
    PsExportResetWriter();
    for (int i = 0; i < 256; ++i) PsExportAddColor(i, 255 - i, i / 2);
    PsExportSetFont(0, ExportFont());
    PsExportSelectEps();
    PsExportSetOptions(false, false, false);
    PsExportSetFileName(path.c_str());
    PsExportSetPageGeometry(0, 1500, 2000, 1500);
    PsExportBeginDocument();
    PsExportBeginPage();
    for (int i = 0; i < kPaths; ++i) {
      CExportPath path = Shape(i);
      CExportPaintRecord paint = Paint(i);
      PsExportFillPath(path, paint);
      PsExportStrokePath(path, paint);
    }
    // The font is selected once for the whole run and only the colour changes per text, whereas
    // the PDF text call takes its colour with each run.
    PsExportSelectFont(0, 9, 0);
    for (int i = 0; i < kTexts; ++i) {
      PsExportSetColor(i % 256);
      PsExportText((i % 100) * 20.0, (i / 100) * 15.0, "Topic text", 0, 0);
    }
    PsExportEndPage();
    PsExportEndDocument();
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_EpsPage)->Unit(benchmark::kMillisecond);

// A font program of about 700 KB: the DejaVu file when it is installed,
// else bytes with a font's mix of repetition.
std::vector<unsigned char> FontProgram() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cutting or padding to exactly 716800 bytes gives the same input size on every machine. A file
  // that cannot be opened yields no bytes, and the padding then supplies them all.
  if (data.size() > 700 * 1024) data.resize(700 * 1024);
  while (data.size() < 700 * 1024) data.push_back(static_cast<unsigned char>((data.size() * 2654435761u) >> 13));
  return data;
}

void BM_FontProgramCompression(benchmark::State& state) {
  const std::vector<unsigned char> program = FontProgram();
  const std::string path = ScratchFile("font.pdf");
  for (auto _ : state) {
    CPdfWriter writer;
    writer.SetFileName(path.c_str());
    writer.Open();
    writer.AddFontFile(program, "DejaVuSans", 0);
    writer.Finish();
    writer.Close();
  }
  // Throughput counts the uncompressed input, while the bytes counter below is the size of the
  // finished file.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_FontProgramCompression)->Unit(benchmark::kMillisecond);

}  // namespace
