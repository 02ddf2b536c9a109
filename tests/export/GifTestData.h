// GIF byte streams built in the tests: codes packed least significant bit
// first, data sub-blocks, and whole files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

// Codes of the given widths packed into bytes.
inline std::vector<BYTE> PackCodes(const std::vector<std::pair<int, int>>& codesAndWidths) {
  std::vector<BYTE> out;
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (const auto& [code, width] : codesAndWidths) {
    accumulator |= static_cast<std::uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<BYTE>(accumulator));
      accumulator >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<BYTE>(accumulator));
  return out;
}

// The code size byte, the data in sub-blocks of at most 255 bytes and the
// terminator.
inline std::vector<BYTE> SubBlocks(int codeSize, const std::vector<BYTE>& data, bool terminate = true) {
  std::vector<BYTE> out{static_cast<BYTE>(codeSize)};
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(static_cast<BYTE>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  if (terminate) out.push_back(0);
  return out;
}

// Valid LZW data that spells every pixel as its own code after a clear
// code, so that the code width never changes.
inline std::vector<BYTE> LiteralLzw(const std::vector<BYTE>& pixels, int codeSize = 8) {
  const int clear = 1 << codeSize;
  std::vector<std::pair<int, int>> codes;
  for (BYTE p : pixels) {
    codes.emplace_back(clear, codeSize + 1);
    codes.emplace_back(p, codeSize + 1);
  }
  codes.emplace_back(clear + 1, codeSize + 1);
  return SubBlocks(codeSize, PackCodes(codes));
}

inline void PutWord(std::vector<BYTE>& out, int value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

// "GIF89a", a screen of the given size and a global table of 2^(bits) grey
// entries (entry i = i * 255 / (2^bits - 1)) when bits > 0.
inline std::vector<BYTE> GifHeader(int width, int height, int tableBits) {
  std::vector<BYTE> out{'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(tableBits > 0 ? static_cast<BYTE>(0x80 | (tableBits - 1)) : 0);
  out.push_back(0);
  out.push_back(0);
  const int count = tableBits > 0 ? 1 << tableBits : 0;
  for (int i = 0; i < count; ++i) out.insert(out.end(), 3, static_cast<BYTE>(i * 255 / (count - 1)));
  return out;
}

inline std::vector<BYTE> ImageDescriptor(int width, int height, BYTE flags) {
  std::vector<BYTE> out{0x2C};
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(flags);
  return out;
}

inline void Append(std::vector<BYTE>& out, const std::vector<BYTE>& more) { out.insert(out.end(), more.begin(), more.end()); }
