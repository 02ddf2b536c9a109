// Benchmark: saving and opening maps of 1k and 10k topics, each a topic
// group holding a text shape and its branch connector: the flat native
// file through the document's body and chunk stream over a memory file, and
// the compound file (the framework-archive body in its contents stream)
// through the safe-save path to a file on disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CMemFile.h"
#include "tests/support/SectionBuilders.h"

namespace {

// One page of topics: each a topic group (element type 2) with its text
// shape (a rectangle, its text in one run) and its branch connector, whose
// begin is glued to the central point by formula.
void BuildMap(CPlexarDoc& document, int topics) {
  auto* page = new CMapPage;
  auto* root = new CGroupObject;
  page->SetRootGroup(root);
  document.GetDrawing()->AddPage(page);
  for (int i = 0; i < topics; ++i) {
    auto* topic = AddMember(*root, new CGroupObject);
    topic->SetElementType(2);
    auto* shape = AddMember(*topic, new CShapeObject);
    AddSection(*shape, 5);
    CTextBlock& text = *shape->m_TextBlock;
    CString words;
    words.Format("Topic %d of the map", i);
    SetPlainText(text, words);
    auto* branch = AddMember(*topic, new CConnectorObject);
    AddSection(*branch, 2);
    branch->LineEnds().BeginX.SetFormula("=PAR(PNT(ObjID.1!Connections.X1,ObjID.1!Connections.Y1))");
  }
  page->SetHighestObjectId(3 * topics);
}

// Grows in large steps: a save goes to a disk file, and a memory file that
// grows a little at a time would measure its own copying.
std::vector<BYTE> Save(CPlexarDoc& document) {
  CMemFile file(16 * 1024 * 1024);
  CArchiveStream ar(&file, CArchiveStream::store);
  ar.SetDocument(&document);
  document.SerializeBody(ar);
  document.SerializeChunks(ar);
  ar.Flush();
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void BM_SaveNativeMap(benchmark::State& state) {
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  BuildMap(document, static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = Save(document).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveNativeMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenNativeMap(benchmark::State& state) {
  std::vector<BYTE> data;
  {
    CPlexarDoc source;
    source.m_bAutoDelete = FALSE;
    BuildMap(source, static_cast<int>(state.range(0)));
    data = Save(source);
  }
  for (auto _ : state) {
    auto document = std::make_unique<CPlexarDoc>();
    document->m_bAutoDelete = FALSE;
    {
      CMemFile file(data.data(), static_cast<UINT>(data.size()));
      CArchiveStream ar(&file, CArchiveStream::load);
      ar.SetDocument(document.get());
      if (!document->SerializeBody(ar)) state.SkipWithError("the map did not read back");
      document->SerializeChunks(ar);
    }
    // Closing the map is not part of opening it.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OpenNativeMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A compound file of the map in the system's temporary folder.
std::string CompoundPath(int topics) {
  return (std::filesystem::temp_directory_path() / ("tessivo-bench-map-" + std::to_string(topics) + ".pxm")).string();
}

void BM_SaveCompoundMap(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  const std::string path = CompoundPath(topics);
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  BuildMap(document, topics);
  for (auto _ : state) {
    if (!document.COleDocument::OnSaveDocument(path.c_str())) state.SkipWithError("the map was not saved");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveCompoundMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenCompoundMap(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  const std::string path = CompoundPath(topics);
  {
    CPlexarDoc source;
    source.m_bAutoDelete = FALSE;
    BuildMap(source, topics);
    if (!source.COleDocument::OnSaveDocument(path.c_str())) state.SkipWithError("the map was not saved");
  }
  for (auto _ : state) {
    auto document = std::make_unique<CPlexarDoc>();
    document->m_bAutoDelete = FALSE;
    if (!document->COleDocument::OnOpenDocument(path.c_str())) state.SkipWithError("the map did not read back");
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenCompoundMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
