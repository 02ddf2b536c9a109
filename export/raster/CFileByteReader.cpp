// Buffered byte reading of a CFile for the picture readers.
#include "export/raster/CFileByteReader.h"

#include <algorithm>

#include "platform/base/Exceptions.h"

// Feeds Read, Skip and the inline ReadByte, which call Refill once the buffered bytes are used up.
// A read exception counts as an empty read, and the first empty read sets m_atEnd, so the file is
// not read again after it.
bool CFileByteReader::Refill() {
  if (m_atEnd) return false;
  try {
    m_count = m_file.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
  } catch (const CException&) {
    m_count = 0;
  }
  m_pos = 0;
  if (m_count == 0) m_atEnd = true;
  return m_count > 0;
}

int CFileByteReader::Read(BYTE* out, int count) {
  int got = 0;
  while (got < count) {
    if (m_pos >= m_count && !Refill()) break;
    out[got++] = m_buffer[m_pos++];
  }
  return got;
}

bool CFileByteReader::Skip(long count) {
  while (count > 0) {
    if (m_pos >= m_count && !Refill()) return false;
    // The step stops at the end of the buffered bytes, so a long skip refills and discards block
    // by block.
    const UINT step = static_cast<UINT>(std::min<long>(count, static_cast<long>(m_count - m_pos)));
    m_pos += step;
    count -= static_cast<long>(step);
  }
  return true;
}
