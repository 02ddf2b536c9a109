// Reading an enhanced metafile of 10k records into vector primitives, and on
// into the shapes of a group: the cost of ungrouping a large vector picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "objects/picture/import/CEmfImporter.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/ImportScene.h"

namespace {

// Builds an enhanced metafile in memory as an array of DWORDs and times its import at two depths:
// to the importer's primitives, and on to shapes in a group. Both benchmarks make the metafile
// once before the loop and delete it after, so only the importing is timed. Polygon points are
// packed with x in the low word and y in the high one, so (30, 5) becomes 0x0005001E.
DWORD Pair16(int x, int y) { return static_cast<WORD>(x) | static_cast<DWORD>(static_cast<WORD>(y)) << 16; }

// Pens, brushes, moves and lines, polygons, ellipses, rectangles and one
// text in every ten rounds, 10,000 records in all.
HENHMETAFILE MakeMetafile(int records) {
  std::vector<DWORD> words = {EMR_HEADER, 88, 0, 0, 999, 499, 0, 0, 10000, 5000, ENHMETA_SIGNATURE, 0x10000, 0, 0,
                              8, 0, 0, 0, 1000, 500, 100, 50};
  // Starts at 1 for the header already in words.
  int count = 1;
  const auto add = [&](DWORD type, std::vector<DWORD> fields) {
    words.push_back(type);
    // A record's size covers its type and size fields too: a line with two fields takes 16 bytes.
    words.push_back(static_cast<DWORD>(8 + 4 * fields.size()));
    words.insert(words.end(), fields.begin(), fields.end());
    ++count;
  };
  for (int round = 0;; ++round) {
    // Checked between rounds of ten records, so the total can pass the request: for 10,000 the
    // count goes from 9,991 to 10,001, and the end record makes it 10,002.
    if (count >= records - 1) break;
    const DWORD x = static_cast<DWORD>(round % 900), y = static_cast<DWORD>(round % 400);
    add(EMR_CREATEPEN, {1, static_cast<DWORD>(round % 5), 2, 0, static_cast<DWORD>(round * 977)});
    add(EMR_SELECTOBJECT, {1});
    add(EMR_CREATEBRUSHINDIRECT, {2, 0, static_cast<DWORD>(round * 131), 0});
    add(EMR_SELECTOBJECT, {2});
    add(EMR_MOVETOEX, {x, y});
    add(EMR_LINETO, {x + 40, y + 20});
    add(EMR_POLYGON16, {0, 0, 0, 0, 4, Pair16(x, y), Pair16(x + 30, y), Pair16(x + 30, y + 30), Pair16(x, y + 30)});
    add(EMR_ELLIPSE, {x, y, x + 50, y + 25});
    add(EMR_RECTANGLE, {x, y, x + 60, y + 40});
    if (round % 10 == 0) {
      // The text stands in for the delete, keeping ten records a round. Its string is the last
      // field, at byte 76: 8 bytes of type and size plus 17 fields of 4.
      add(EMR_EXTTEXTOUTA, {0, 0, 50, 20, 1, 0, 0, x, y, 4, 76, 0, 0, 0, 0, 0, 0, 0x74786574});
    } else {
      add(EMR_DELETEOBJECT, {1});
    }
  }
  add(EMR_EOF, {0, 16, 20});
  // The header's byte and record totals can be filled in only now that the end record is in.
  words[12] = static_cast<DWORD>(words.size() * 4);
  words[13] = static_cast<DWORD>(count);
  return SetEnhMetaFileBits(static_cast<UINT>(words.size() * 4), reinterpret_cast<const BYTE*>(words.data()));
}

void BM_EmfImport10kRecords(benchmark::State& state) {
  SetScreenDpiForTesting(96);
  HENHMETAFILE metafile = MakeMetafile(10000);
  std::size_t primitives = 0;
  for (auto _ : state) {
    CEmfImporter importer(metafile, 1000, 500, 1.0);
    // Summed over all iterations, because the rate counter divides the total by the elapsed time.
    primitives += importer.GetPrimitives().size();
    benchmark::DoNotOptimize(importer.GetPrimitives().data());
  }
  state.counters["primitives/s"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
  DeleteEnhMetaFile(metafile);
}
BENCHMARK(BM_EmfImport10kRecords)->Unit(benchmark::kMillisecond);

void BM_EmfImport10kRecordsToShapes(benchmark::State& state) {
  SetScreenDpiForTesting(96);
  HENHMETAFILE metafile = MakeMetafile(10000);
  for (auto _ : state) {
    CEmfImporter importer(metafile, 1000, 500, 1.0);
    // A new scene for each pass keeps shapes from piling up in one group; building and destroying
    // it is part of the measured time.
    import_scene::ImportPage scene;
    importer.CreateShapes(scene.group.get(), nullptr);
    benchmark::DoNotOptimize(scene.group->GetMemberCount());
  }
  DeleteEnhMetaFile(metafile);
}
BENCHMARK(BM_EmfImport10kRecordsToShapes)->Unit(benchmark::kMillisecond);

}  // namespace
