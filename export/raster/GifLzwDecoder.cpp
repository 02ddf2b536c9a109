// CGifLzwDecoder: the GIF variant of LZW, codes packed least significant
// bit first into length-prefixed sub-blocks.
#include "export/raster/GifLzwDecoder.h"

#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int kCodeMask[13] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F,
                               0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF};
constexpr int kLargestCodeSize = 12;
// Stands for "no more codes": a zero-length sub-block inside the data.
constexpr int kEndOfData = -1;

}  // namespace

CGifLzwDecoder::CGifLzwDecoder(ByteSource source, LineSink sink)
    : m_source(std::move(source)), m_sink(std::move(sink)) {}

void CGifLzwDecoder::Reset(int codeSize) {
  m_codeSize = codeSize + 1;
  m_sizeLimit = 1 << (codeSize + 1);
  m_clearCode = 1 << codeSize;
  m_endCode = m_clearCode + 1;
  m_firstFree = m_clearCode + 2;
  m_nextFree = m_firstFree;
  m_bytesLeft = 0;
  m_bitsLeft = 0;
}

// The next byte of the current sub-block, reading a new one when it is used
// up. A zero-length sub-block (the block terminator) ends the data: taking
// a byte from it would run past what the file gave.
int CGifLzwDecoder::ReadBlockByte() {
  if (m_bytesLeft == 0) {
    const int length = m_source();
    if (length < 0) return length;
    if (length == 0) return kEndOfData;
    for (int i = 0; i < length; ++i) {
      const int b = m_source();
      if (b < 0) return b;
      m_block[static_cast<std::size_t>(i)] = static_cast<BYTE>(b);
    }
    m_bytesLeft = length;
    m_blockPos = 0;
  }
  --m_bytesLeft;
  return m_block[static_cast<std::size_t>(m_blockPos++)];
}

int CGifLzwDecoder::NextCode() {
  if (m_bitsLeft == 0) {
    const int b = ReadBlockByte();
    if (b < 0) return b;
    m_currentByte = b;
    m_bitsLeft = 8;
  }
  int code = m_currentByte >> (8 - m_bitsLeft);
  while (m_codeSize > m_bitsLeft) {
    const int b = ReadBlockByte();
    if (b < 0) return b;
    m_currentByte = b;
    code |= m_currentByte << m_bitsLeft;
    m_bitsLeft += 8;
  }
  m_bitsLeft -= m_codeSize;
  return code & kCodeMask[m_codeSize];
}

int CGifLzwDecoder::Decode(int lineWidth, int* badCodes) {
  int bad = 0;
  if (badCodes) *badCodes = 0;
  const int initialSize = m_source();
  if (initialSize < 0) return initialSize;
  if (initialSize < 2 || initialSize > 9) return kBadCodeSize;
  if (lineWidth < 1) return kOutOfMemory;
  Reset(initialSize);

  std::vector<BYTE> line;
  try {
    line.resize(static_cast<std::size_t>(lineWidth) + 1);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  int filled = 0;
  int oldCode = 0;
  int firstChar = 0;

  // A full line goes to the sink at once, so a sink error stops the image.
  auto emit = [&](BYTE value) -> int {
    line[static_cast<std::size_t>(filled++)] = value;
    if (filled < lineWidth) return 0;
    filled = 0;
    const int answer = m_sink(line.data(), lineWidth);
    return answer < 0 ? answer : 0;
  };

  int c;
  while ((c = NextCode()) != m_endCode) {
    if (c < 0) {
      if (badCodes) *badCodes = bad;
      return 0;
    }
    if (c == m_clearCode) {
      m_codeSize = initialSize + 1;
      m_nextFree = m_firstFree;
      m_sizeLimit = 1 << (initialSize + 1);
      while ((c = NextCode()) == m_clearCode) {
      }
      if (c == m_endCode) break;
      if (c < 0) {
        if (badCodes) *badCodes = bad;
        return 0;
      }
      if (c >= m_nextFree) c = 0;
      oldCode = firstChar = c;
      if (const int answer = emit(static_cast<BYTE>(c)); answer < 0) return answer;
      continue;
    }

    std::size_t depth = 0;
    int code = c;
    if (c >= m_nextFree) {
      if (c > m_nextFree) ++bad;
      m_stack[depth++] = static_cast<BYTE>(firstChar);
      code = oldCode;
    }
    // Stale table entries after a bad code can chain in a circle; a string
    // never outgrows the table, so a longer one is corrupt data.
    while (code >= m_firstFree) {
      if (depth >= m_stack.size() - 1) return kCorruptCodes;
      m_stack[depth++] = m_suffix[static_cast<std::size_t>(code)];
      code = m_prefix[static_cast<std::size_t>(code)];
    }
    m_stack[depth++] = static_cast<BYTE>(code);
    if (m_nextFree < m_sizeLimit) {
      firstChar = code;
      m_suffix[static_cast<std::size_t>(m_nextFree)] = static_cast<BYTE>(code);
      m_prefix[static_cast<std::size_t>(m_nextFree)] = static_cast<std::uint16_t>(oldCode);
      ++m_nextFree;
      oldCode = c;
    }
    if (m_nextFree >= m_sizeLimit && m_codeSize < kLargestCodeSize) {
      m_sizeLimit <<= 1;
      ++m_codeSize;
    }
    while (depth > 0) {
      if (const int answer = emit(m_stack[--depth]); answer < 0) return answer;
    }
  }

  if (badCodes) *badCodes = bad;
  if (filled > 0) {
    const int answer = m_sink(line.data(), filled);
    return answer < 0 ? answer : 0;
  }
  return 0;
}
