// Helpers for the picture file tests: memory files, DIBs built in the test,
// and a file whose writes fail.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "export/raster/DibAccessors.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"

// A memory file holding a copy of bytes, to read from.
class CBytesFile : public CMemFile {
 public:
  explicit CBytesFile(const std::vector<BYTE>& bytes) : CMemFile(1024) {
    if (!bytes.empty()) Write(bytes.data(), static_cast<UINT>(bytes.size()));
    SeekToBegin();
  }
};

// Everything written to a memory file.
inline std::vector<BYTE> FileBytes(CMemFile& file) {
  std::vector<BYTE> bytes(file.GetLength());
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// A file that takes failAfter bytes and then fails like a full disk.
class CFailingFile : public CMemFile {
 public:
  explicit CFailingFile(std::size_t failAfter) : m_failAfter(failAfter) {}
  void Write(const void* buffer, UINT count) override {
    if (GetLength() + count > m_failAfter) AfxThrowFileException(CFileException::diskFull);
    CMemFile::Write(buffer, count);
  }

 private:
  std::size_t m_failAfter;
};

// Frees a DIB handle at the end of a test.
class CDibHolder {
 public:
  explicit CDibHolder(HGLOBAL dib = nullptr) : m_dib(dib) {}
  ~CDibHolder() {
    if (m_dib) GlobalFree(m_dib);
  }
  CDibHolder(const CDibHolder&) = delete;
  CDibHolder& operator=(const CDibHolder&) = delete;
  HGLOBAL Get() const { return m_dib; }
  void* Bits() const { return m_dib ? GlobalLock(m_dib) : nullptr; }
  explicit operator bool() const { return m_dib != nullptr; }

 private:
  HGLOBAL m_dib;
};

// A DIB whose pixel (x, y from the top) holds value(x, y): an index below
// 16 bits, 0x00RRGGBB at 24 bits.
inline HGLOBAL MakeDib(int width, int height, int bitCount, const std::vector<RGBQUAD>& table,
                       const std::function<std::uint32_t(int, int)>& value) {
  HGLOBAL handle = CreateDib(width, height, bitCount);
  void* dib = GlobalLock(handle);
  for (std::size_t i = 0; i < table.size(); ++i) {
    SetDibColor(dib, static_cast<int>(i), table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  }
  for (int y = 0; y < height; ++y) {
    BYTE* row = DibRow(dib, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      if (bitCount >= 16) {
        // Little-endian pixels of 2, 3 or 4 bytes.
        const int bytes = bitCount / 8;
        for (int b = 0; b < bytes; ++b) row[bytes * x + b] = static_cast<BYTE>(v >> (8 * b));
      } else {
        const int bit = x * bitCount;
        const int shift = 8 - bitCount - bit % 8;
        row[bit / 8] = static_cast<BYTE>(row[bit / 8] | (v << shift));
      }
    }
  }
  return handle;
}

// The colour of pixel (x, y from the top) as 0x00RRGGBB, through the table
// below 16 bits.
inline std::uint32_t DibPixel(const void* dib, int x, int y) {
  const BYTE* row = DibRow(dib, DibHeight(dib) - 1 - y);
  const int bits = DibBitCount(dib);
  if (bits == 24) return (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
  const int bit = x * bits;
  const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
  const RGBQUAD& c = DibColorTable(dib)[index];
  return (c.rgbRed << 16) | (c.rgbGreen << 8) | c.rgbBlue;
}

inline std::vector<RGBQUAD> GreyRamp(int bits) {
  std::vector<RGBQUAD> table;
  const int top = (1 << bits) - 1;
  for (int i = 0; i <= top; ++i) {
    const BYTE level = static_cast<BYTE>(i * 255 / top);
    table.push_back(RGBQUAD{level, level, level, 0});
  }
  return table;
}
