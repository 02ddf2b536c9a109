// CSmallStream: transfers chunk by chunk through the small-data stream of the root entry.
#include "storage/CSmallStream.h"

#include <algorithm>

#include "storage/CCompoundIo.h"
#include "storage/CDataStream.h"
#include "storage/CDirEntry.h"

// Presents a chain of small pages as a stream, although the bytes lie inside the larger stream
// that GetSmallData returns. Read cuts the request at the stream's size and Write grows the stream
// first; both then call Transfer. That walks the chain one page at a time, with ReadyForTransfer
// called before each chunk.
CSmallStream::CSmallStream(CCompoundIo* io, std::int32_t start, std::uint32_t size)
    : CPageStream(io, false, io->GetSmallPageSize()) {
  m_start = m_page = start;
  m_size = size;
}

CSmallStream::CSmallStream(CCompoundIo* io, CDirEntry* entry)
    : CSmallStream(io, entry->GetWorkingStart(), entry->GetWorkingSize()) {
  m_entry = entry;
}

std::uint32_t CSmallStream::Transfer(std::uint8_t* buffer, std::uint32_t count, bool write) {
  CDataStream* data = m_io->GetSmallData();
  if (data == nullptr) return 0;
  std::uint32_t done = 0;
  while (done < count) {
    if (!ReadyForTransfer()) break;
    const std::uint32_t chunk = std::min<std::uint32_t>(count - done, m_pageSize - m_offsetInPage);
    // Page 5 with 64-byte pages and offset 10 gives 330, and the chunk is at most 54 bytes. The
    // sum is made in 64 bits so that the next check sees an overflow.
    const std::uint64_t at = std::uint64_t(m_page) * m_pageSize + m_offsetInPage;
    if (at + chunk > 0xFFFFFFFFu) break;
    const auto from = static_cast<std::uint32_t>(at);
    std::uint32_t moved;
    if (write) {
      // A page of the chain can lie past the present end of the containing stream, which must grow
      // before it is written.
      if (data->GetSize() < from + chunk && !data->SetSize(from + chunk)) break;
      data->Position(from);
      moved = data->Write(buffer + done, chunk);
    } else {
      data->Position(from);
      moved = data->Read(buffer + done, chunk);
    }
    done += moved;
    m_position += moved;
    m_offsetInPage = static_cast<std::uint16_t>(m_offsetInPage + moved);
    if (moved < chunk) break;
  }
  return done;
}

std::uint32_t CSmallStream::Read(void* buffer, std::uint32_t count) {
  if (m_position >= m_size) return 0;
  count = std::min(count, m_size - m_position);
  return Transfer(static_cast<std::uint8_t*>(buffer), count, false);
}

std::uint32_t CSmallStream::Write(const void* buffer, std::uint32_t count) {
  // The cap keeps position plus count within 32 bits, so the sums below cannot wrap.
  count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu - m_position));
  if (m_position + count > m_size) {
    const std::uint32_t at = m_position;
    if (!SetSize(m_position + count)) return 0;
    // Transfer starts at the current position, so the one saved before SetSize is set again.
    Position(at);
  }
  return Transfer(static_cast<std::uint8_t*>(const_cast<void*>(buffer)), count, true);
}
