// Byte-exact .bmp files built in the tests, field by field.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace bmpfixture {

// Turns a Bmp description into the bytes of a .bmp file and moves such bytes to and from temporary
// files. Build assembles the info header, colour table and gap first, because the file header that
// goes in front of them needs their total length. Numbers are written low byte first whatever the
// host's byte order. The fields are not checked against each other, so a test can describe a file
// that contradicts itself.
inline void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

struct Bmp {
  int width = 1;
  int height = 1;  // negative: top-down
  int bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  std::uint32_t colorsUsed = 0;
  std::vector<std::uint32_t> table;  // 0x00RRGGBB
  std::vector<std::uint8_t> bits;    // rows as stored, padded
  bool fileHeader = true;
  // Extra bytes between the table and the bits, honoured through bfOffBits.
  int gap = 0;
  // Replaces the computed bfOffBits when non-zero.
  std::uint32_t offsetOverride = 0;
};

inline std::vector<std::uint8_t> Build(const Bmp& b) {
  std::vector<std::uint8_t> info;
  // A header size of 12 selects the old core layout: 16-bit width and height, three-byte table
  // entries, and no place for compression or colorsUsed, which are then ignored.
  const bool core = b.headerSize == 12;
  Put32(info, b.headerSize);
  if (core) {
    Put16(info, static_cast<unsigned>(b.width));
    Put16(info, static_cast<unsigned>(b.height));
    Put16(info, 1);
    Put16(info, static_cast<unsigned>(b.bitCount));
  } else {
    Put32(info, static_cast<std::uint32_t>(b.width));
    Put32(info, static_cast<std::uint32_t>(b.height));
    Put16(info, 1);
    Put16(info, static_cast<unsigned>(b.bitCount));
    Put32(info, b.compression);
    Put32(info, static_cast<std::uint32_t>(b.bits.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, b.colorsUsed);
    Put32(info, 0);
    while (info.size() < b.headerSize) info.push_back(0);
  }
  // Entries are stored blue first, so 0x112233 becomes 33 22 11, followed by a zero byte unless
  // the header is the core one.
  for (std::uint32_t c : b.table) {
    info.push_back(static_cast<std::uint8_t>(c & 0xFF));
    info.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    info.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFF));
    if (!core) info.push_back(0);
  }
  for (int i = 0; i < b.gap; ++i) info.push_back(0xEE);
  std::vector<std::uint8_t> out;
  if (b.fileHeader) {
    // With a 40-byte header, two table entries and no gap, the offset is 14 + 40 + 8 = 62.
    const std::uint32_t offset = b.offsetOverride ? b.offsetOverride : static_cast<std::uint32_t>(14 + info.size());
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(14 + info.size() + b.bits.size()));
    Put32(out, 0);
    Put32(out, offset);
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), b.bits.begin(), b.bits.end());
  return out;
}

inline std::string TempPath(const std::string& name) {
  // The process id keeps test programs running side by side apart. Within one process the same
  // name gives the same path.
  return ::testing::TempDir() + "tessivo_raster_" + std::to_string(::getpid()) + "_" + name;
}

inline std::string WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = TempPath(name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // caller can open the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace bmpfixture
