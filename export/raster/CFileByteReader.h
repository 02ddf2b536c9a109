// CFileByteReader: byte-at-a-time reading of a CFile through a buffer, for
// the picture readers that parse their own formats.
#pragma once

#include <array>

#include "platform/base/CFile.h"
#include "platform/base/WinTypes.h"

class CFileByteReader {
 public:
  explicit CFileByteReader(CFile& file) : m_file(file) {}

  // The next byte, or -1 at the end of the file or after a read error, so
  // that no reader ever invents data past what the file holds.
  int ReadByte() {
    if (m_pos >= m_count && !Refill()) return -1;
    return m_buffer[m_pos++];
  }

  // Bytes actually read into out, up to count.
  int Read(BYTE* out, int count);
  // False when the file ends first.
  bool Skip(long count);

 private:
  bool Refill();

  CFile& m_file;
  std::array<BYTE, 16384> m_buffer{};
  UINT m_count = 0;
  UINT m_pos = 0;
  bool m_atEnd = false;
};
