// Benchmark: writing and reading back a compound file of 1,000 streams of mixed sizes through the engine, in MB/s.
#include <benchmark/benchmark.h>

#include <vector>

#include "storage/CCompoundIo.h"
#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/CTemporaryFile.h"

namespace {

// Times the storage engine in two directions over one fixed layout. WriteFile builds the whole
// file and serves as both the timed body of the write benchmark and the untimed setup of the read
// one. The reader walks the same names and sizes in the same order, so the two loops must change
// together.
constexpr int kStreams = 1000;

std::uint32_t StreamSize(int i) {
  // Mostly small streams, as documents hold them, with some big ones.
  static const std::uint32_t sizes[] = {60, 300, 1200, 4000, 4096, 9000, 30000, 150};
  // No size may exceed the 30,000 bytes of the callers' buffers, since reads and writes take this
  // length unchecked.
  return sizes[i % 8];
}

CString StreamName(int i) {
  CString name;
  name.Format("Stream %d", i);
  return name;
}

// Counts stream contents only: the eight sizes add up to 48,806 bytes, and 125 rounds of them give
// 6,100,750.
std::int64_t TotalBytes() {
  std::int64_t total = 0;
  for (int i = 0; i < kStreams; ++i) total += StreamSize(i);
  return total;
}

void WriteFile(const CString& path, const std::vector<std::uint8_t>& data) {
  CCompoundIo io;
  io.Open(path, STG_READWRITE | STG_TRUNCATE);
  io.InitialiseNew();
  CDirectoryStream& dir = *io.GetDirectory();
  CDirEntry* folder = dir.GetRoot();
  for (int i = 0; i < kStreams; ++i) {
    // Streams 0 to 99 go under storage "Stream 0", the next hundred under "Stream 100"; a storage
    // and its first stream share a name but not a parent.
    if (i % 100 == 0) folder = dir.Create(dir.GetRoot(), StreamName(i), CDirRecord::TYPE_STORAGE);
    CDirEntry* entry = dir.Create(folder, StreamName(i), CDirRecord::TYPE_STREAM);
    entry->Write(data.data(), StreamSize(i));
  }
  io.CommitAll();
  io.Close();
}

void BM_CompoundFileWrite(benchmark::State& state) {
  CTemporaryFile temp;
  const std::vector<std::uint8_t> data(30000, 0x42);
  for (auto _ : state) WriteFile(temp.GetName(), data);
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_CompoundFileWrite)->Unit(benchmark::kMillisecond);

void BM_CompoundFileRead(benchmark::State& state) {
  CTemporaryFile temp;
  std::vector<std::uint8_t> data(30000, 0x42);
  WriteFile(temp.GetName(), data);
  for (auto _ : state) {
    CCompoundIo io;
    io.Open(temp.GetName(), STG_READ);
    io.Load();
    CDirectoryStream& dir = *io.GetDirectory();
    CDirEntry* folder = dir.GetRoot();
    for (int i = 0; i < kStreams; ++i) {
      if (i % 100 == 0) folder = dir.Find(dir.GetRoot(), StreamName(i));
      CDirEntry* entry = dir.Find(folder, StreamName(i));
      benchmark::DoNotOptimize(entry->Read(data.data(), StreamSize(i)));
    }
    io.Close();
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_CompoundFileRead)->Unit(benchmark::kMillisecond);

}  // namespace
