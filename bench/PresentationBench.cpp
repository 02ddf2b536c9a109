// The presentation export of maps of 1k and 10k topic boxes with text, over
// 1 and 20 pages, without pictures and with one 64 x 64 picture for every
// fifty topics. The compound file is built in memory; reports the time per
// export and the megabytes of presentation written per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CParaRun.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/GdiFunctions.h"
#include "storage/CMemoryStream.h"

namespace {

// Builds a document of text boxes spread over its pages, optionally with small bitmaps, and times
// turning it into a presentation image in memory. The document is made once per run and exported
// repeatedly, with a new stream for each export. This helper clears a cell's formula before
// storing the number, so that the cell holds a plain value; the topic and picture sizes and
// positions are all set through it.
void PresentationBenchPlain(CDoubleCell& cell, double value) {
  cell.ClearFormula();
  cell.SetDouble(value);
}

// Creates a 300 by 120 box with two lines of text and adds it to root. The caller must not delete
// the returned shape while the group still holds it.
CShapeObject* PresentationBenchTopic(CGroupObject* root, double x, double y, int number) {
  auto* shape = new CShapeObject;
  PresentationBenchPlain(shape->m_Cells.Width, 300);
  PresentationBenchPlain(shape->m_Cells.Height, 120);
  PresentationBenchPlain(shape->m_Cells.OriginX, x);
  PresentationBenchPlain(shape->m_Cells.OriginY, y);
  root->AddChild(shape);
  auto* section = new CGeometrySection(shape);
  // The last point repeats the first, which closes the rectangle. Row 0 is the start row and the
  // other four draw lines to their points.
  const double points[5][2] = {{0, 0}, {300, 0}, {300, 120}, {0, 120}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    CGeometryRow* row = i == 0 ? static_cast<CGeometryRow*>(new CStartRow(shape, 0, section, 0))
                               : new CSegmentRow(shape, i, section, 0, RowLineTo);
    PresentationBenchPlain(row->X, points[i][0]);
    PresentationBenchPlain(row->Y, points[i][1]);
    section->AddRow(row);
  }
  section->Filled.SetValue(1);
  shape->m_Sections.Add(section);
  // The path is computed after the five rows are in the section, as it is derived from them.
  section->ComputePath();
  CTextBlock* text = shape->m_TextBlock;
  const std::string words = "Topic " + std::to_string(number) + "\nsecond line";
  text->TheText.SetText(CString(words.c_str()));
  text->TextWidth.SetDouble(300);
  text->TextHeight.SetDouble(120);
  auto* run = new CCharRun;
  // One character run and one paragraph span the whole text, line break included: "Topic 7" and
  // "second line" make 7 + 1 + 11 = 19.
  run->m_EndPosition = static_cast<int>(words.size());
  run->Size.SetValue(12);
  text->m_Character.Add(run);
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = run->m_EndPosition;
  text->m_Paragraf.Add(paragraph);
  shape->SetShowText(1);
  return shape;
}

// Needs at least 64 * 64 = 4096 pixels, rows from the top down; the bitmap gets its own copy of
// them.
HBITMAP PresentationBenchBitmap(const std::vector<std::uint32_t>& pixels) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 64;
  header.biHeight = -64;
  header.biPlanes = 1;
  header.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateDIBitmap(screen, &header, CBM_INIT, pixels.data(), reinterpret_cast<const BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

void BM_PresentationExport(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  const int pages = static_cast<int>(state.range(1));
  const bool pictures = state.range(2) != 0;
  auto document = std::make_unique<CPlexarDoc>();
  // The unique_ptr owns the document, so the document must not delete itself as well.
  document->m_bAutoDelete = FALSE;
  document->CreateDefaultPage();
  CDrawing& drawing = *document->GetDrawing();
  // Starts at 1 because the default page is already there; 20 pages therefore add the ids 101 to
  // 119.
  for (int p = 1; p < pages; ++p) {
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    page->SetPageId(100 + p);
    page->SetPrepared(true);
    drawing.AddPage(page);
  }
  std::vector<std::uint32_t> pixels(64 * 64, 0x3366CC);
  for (int i = 0; i < topics; ++i) {
    auto* root = static_cast<CGroupObject*>(drawing.GetPage(i % pages)->GetRootGroup());
    // Topics are dealt to the pages in turn and fill a grid of 40 columns on each. With 20 pages,
    // topic 845 goes to page index 5, slot 42, which is column 2, row 1, at (700, 150).
    const int slot = i / pages;
    const double x = (slot % 40) * 350.0;
    const double y = (slot / 40) * 150.0;
    PresentationBenchTopic(root, x, y, i);
    // Topic 0 counts too, so 1000 topics give 20 pictures. With 20 pages they all fall on page
    // indexes 0 and 10, because i is a multiple of 50.
    if (pictures && i % 50 == 0) {
      auto* picture = new CRasterPictureObject;
      picture->m_Bitmap = PresentationBenchBitmap(pixels);
      PresentationBenchPlain(picture->m_Cells.Width, 100);
      PresentationBenchPlain(picture->m_Cells.Height, 100);
      PresentationBenchPlain(picture->m_Cells.OriginX, x);
      PresentationBenchPlain(picture->m_Cells.OriginY, y + 130);
      root->AddChild(picture);
    }
  }
  long long bytes = 0;
  for (auto _ : state) {
    CMemoryStream image(0, 0x100000);
    if (!BuildPresentationImage(*document, image)) {
      state.SkipWithError("the presentation was not built");
      // Leaves the loop instead of returning, so the code below still runs with the bytes gathered
      // so far.
      break;
    }
    bytes += image.GetEndOfData();
  }
  state.counters["topics"] = topics;
  state.counters["pages"] = pages;
  // bytes already sums all iterations, so it is divided by the time without being multiplied by
  // their number.
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}
// The arguments are topics, pages and whether there are pictures.
BENCHMARK(BM_PresentationExport)
    ->Args({1000, 1, 0})
    ->Args({1000, 20, 0})
    ->Args({1000, 1, 1})
    ->Args({1000, 20, 1})
    ->Args({10000, 1, 0})
    ->Args({10000, 20, 0})
    ->Args({10000, 1, 1})
    ->Args({10000, 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
