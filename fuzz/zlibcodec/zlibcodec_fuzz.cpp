// Fuzz target: the zlib codec inflating arbitrary bytes as zlib or gzip data,
// into buffers and streams, with input limits and buffer sizes chosen by the
// data; then a deflate and inflate round trip of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/CMemoryStream.h"
#include "storage/CZlibCodec.h"

namespace {

// Keeps a run short: the codec must stop a hostile input at this size.
constexpr std::uint32_t kOutputLimit = 1u << 20;

void Inflate(std::uint8_t mode, std::uint8_t limit, std::uint8_t* data, std::uint32_t size) {
  CMemoryStream source(data, size, STG_READ);
  const std::uint32_t bufferSize = 1u + (mode >> 4) * 97u;
  CZlibCodec codec(bufferSize, bufferSize, 8);
  if (mode & 1)
    codec.BeginGzipDecompression(6 | ZCODEC_KEEP_CRC);
  else
    codec.BeginCompression(6);
  codec.SetOutputLimit(kOutputLimit);
  if (mode & 2) codec.SetInputLimit(limit);
  switch ((mode >> 2) & 3) {
    case 0: {
      CMemoryStream out;
      codec.Decompress(source, out);
      break;
    }
    case 1: {
      std::vector<std::uint8_t> buffer(limit * 64u);
      while (codec.Decompress(source, buffer.data(), static_cast<std::uint32_t>(buffer.size())) > 0) {
      }
      break;
    }
    case 2: {
      std::vector<std::uint8_t> buffer(4096);
      codec.DecompressAvailable(source, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      break;
    }
    default: {
      std::vector<std::uint8_t> buffer(kOutputLimit);
      codec.Decompress(source, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      codec.GetPendingInput();
      break;
    }
  }
  codec.EndCompression();
}

void RoundTrip(const std::uint8_t* data, std::uint32_t size, std::uint8_t level) {
  CZlibCodec codec(257, 131, 8);
  CMemoryStream packed;
  codec.BeginCompression(level % 10);
  if (codec.Compress(packed, data, size) != static_cast<std::int32_t>(size)) std::abort();
  if (codec.EndCompression() != static_cast<std::int32_t>(size)) std::abort();

  packed.Seek(0);
  std::vector<std::uint8_t> back(size + 1);
  codec.BeginCompression(6);
  if (codec.Decompress(packed, back.data(), size + 1) != static_cast<std::int32_t>(size)) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  codec.EndCompression();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  std::vector<std::uint8_t> copy(data + 2, data + size);
  const auto length = static_cast<std::uint32_t>(copy.size());
  Inflate(data[0], data[1], copy.empty() ? nullptr : copy.data(), length);
  RoundTrip(copy.data(), length, data[1]);
  return 0;
}
