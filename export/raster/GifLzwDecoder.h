// CGifLzwDecoder: turns the variable-length LZW codes of one GIF image into
// lines of 8-bit pixel indexes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/base/WinTypes.h"

class CGifLzwDecoder {
 public:
  // The next byte of the file (0 to 255) or a negative error value.
  using ByteSource = std::function<int()>;
  // Takes one line (the full width, or fewer for a last partial line);
  // a negative answer stops decoding.
  using LineSink = std::function<int(const BYTE* line, int length)>;

  static constexpr int kOutOfMemory = -10;
  static constexpr int kBadCodeSize = -20;
  // A string longer than the table or a prefix chain that never ends.
  static constexpr int kCorruptCodes = -30;

  CGifLzwDecoder(ByteSource source, LineSink sink);

  // 0 when the end code or the end of the data was reached, else a negative
  // value: kOutOfMemory, kBadCodeSize, kCorruptCodes, or what the byte
  // source (while reading the code size) or the line sink answered; a line
  // width below 1 gives kOutOfMemory. Codes above the next free code are
  // counted in *badCodes and decoded as the previous code's string.
  int Decode(int lineWidth, int* badCodes);

 private:
  static constexpr int kMaxCodes = 4096;

  void Reset(int codeSize);
  int NextCode();
  int ReadBlockByte();

  ByteSource m_source;
  LineSink m_sink;

  int m_codeSize = 0;
  int m_clearCode = 0;
  int m_endCode = 0;
  int m_firstFree = 0;
  int m_sizeLimit = 0;
  int m_nextFree = 0;
  int m_bytesLeft = 0;
  int m_bitsLeft = 0;
  int m_currentByte = 0;
  int m_blockPos = 0;
  std::array<BYTE, 256> m_block{};

  std::array<std::uint16_t, kMaxCodes> m_prefix{};
  std::array<BYTE, kMaxCodes> m_suffix{};
  std::array<BYTE, kMaxCodes + 1> m_stack{};
};
