// Benchmark: storing and loading 100k mixed values and strings through a
// CArchive over a CMemFile, the path every document save and open takes.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"

namespace {

constexpr int kValues = 100000;

// The lengths are 0, 5, 23 and 300 characters. The table is static, so the strings are built once
// and not in each round.
const CString& SampleText(int i) {
  static const CString texts[] = {
      CString(""), CString("Topic"), CString("Central idea of the map"), CString('x', 300),
  };
  return texts[i % 4];
}

void StoreMixed(CArchive& ar) {
  for (int i = 0; i < kValues; ++i) {
    switch (i % 5) {
      case 0:
        ar << static_cast<LONG>(i);
        break;
      case 1:
        ar << static_cast<double>(i) * 0.5;
        break;
      case 2:
        // Strings fall on i = 2, 7, 12, 17, where i / 5 gives 0, 1, 2, 3, so each text takes its
        // turn.
        ar << SampleText(i / 5);
        break;
      case 3:
        ar.WriteCount(static_cast<DWORD_PTR>(i));
        break;
      default:
        // The casts keep only the low bits: i = 65539 stores 3 in both the WORD and the BYTE.
        ar << static_cast<WORD>(i) << static_cast<BYTE>(i);
        break;
    }
  }
}

std::vector<BYTE> StoredBytes() {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  StoreMixed(ar);
  // Closing flushes the archive's buffer; a length taken earlier could miss the last values.
  ar.Close();
  std::vector<BYTE> bytes(file.GetLength());
  // Storing leaves the position at the end, where a read would return nothing.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void BM_ArchiveStore(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    CMemFile file(64 * 1024);
    CArchive ar(&file, CArchive::store);
    StoreMixed(ar);
    // Closed inside the timing, so the final flush counts as part of storing.
    ar.Close();
    bytes = file.GetLength();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveStore);

void BM_ArchiveLoad(benchmark::State& state) {
  std::vector<BYTE> data = StoredBytes();
  for (auto _ : state) {
    // The file is attached to the bytes in data, which must therefore outlive it.
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    LONG l;
    double d;
    CString s;
    WORD w;
    BYTE b;
    // The archive holds no type marks for these values, so the cases must match StoreMixed in
    // order and width; a change to one needs the same change in the other.
    for (int i = 0; i < kValues; ++i) {
      switch (i % 5) {
        case 0:
          ar >> l;
          benchmark::DoNotOptimize(l);
          break;
        case 1:
          ar >> d;
          benchmark::DoNotOptimize(d);
          break;
        case 2:
          ar >> s;
          benchmark::DoNotOptimize(s.GetLength());
          break;
        case 3:
          benchmark::DoNotOptimize(ar.ReadCount());
          break;
        default:
          ar >> w >> b;
          benchmark::DoNotOptimize(b);
          break;
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ArchiveLoad);

}  // namespace
