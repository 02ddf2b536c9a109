// CRC-32 (the reflected IEEE 802.3 / zlib checksum) used by the stream codec.
#include "storage/Crc32.h"

#include <array>

namespace {

// Checksums a buffer byte by byte through a table built at compile time, where entry n holds the
// result of eight shift-and-xor steps on byte n.
constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::uint32_t count) {
  if (!data) return crc;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // The register runs inverted between entry and return, so a returned value can start the next
  // call.
  crc = ~crc;
  while (count--) crc = kTable[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
