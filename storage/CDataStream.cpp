// CDataStream: page-wise transfers between callers, the cache and the file, and growth of the file.
#include "storage/CDataStream.h"

#include <algorithm>
#include <cstring>

#include "storage/CCompoundIo.h"
#include "storage/CDirEntry.h"
#include "storage/CPageCache.h"

// Moves bytes between callers, cached pages and the file, and grows the page chain when a write
// passes its end. Reads are cut to the stream size, and writes extend it through SetSize first;
// both then run Transfer, which works from the current position one page at a time. A stream built
// from a directory entry tags the cached pages it transfers through with that entry.
CDataStream::CDataStream(CCompoundIo* io, std::int32_t start, std::uint32_t size)
    : CPageStream(io, true, io->GetPageSize()) {
  m_start = m_page = start;
  if (size != kSizeFromChain) {
    m_size = size;
    return;
  }
  const std::int64_t pages = CountChain(start);
  // A negative count still supplies its magnitude as the length, with the error recorded on the
  // io.
  if (pages < 0) io->SetError(STG_E_FORMAT);
  const std::uint64_t bytes = static_cast<std::uint64_t>(pages < 0 ? -pages : pages) * m_pageSize;
  // Capped at the most whole pages that 32 bits can express: 0xFFFFFE00 bytes for 512-byte pages.
  m_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu / m_pageSize * m_pageSize));
}

CDataStream::CDataStream(CCompoundIo* io, CDirEntry* entry)
    : CDataStream(io, entry->GetWorkingStart(), entry->GetWorkingSize()) {
  m_entry = entry;
}

bool CDataStream::SetSize(std::uint32_t bytes) {
  // Computed in 64 bits so the sum cannot wrap; 513 bytes with an increment of 512 become 1024.
  const std::uint64_t rounded = (std::uint64_t{bytes} + m_increment - 1) / m_increment * m_increment;
  if (rounded > 0xFFFFFFFFu) return false;
  bytes = static_cast<std::uint32_t>(rounded);
  if (bytes == m_size) return true;
  const std::uint32_t oldSize = m_size;
  if (!Resize(bytes)) return false;
  const std::int32_t highest = m_accessor->GetHighestPageUsed();
  if (highest > m_io->GetPageCount() && !m_io->SetSize(highest)) return false;
  // Integer division toward zero, so that growing an empty stream into its
  // second page counts as one page more.
  const std::int64_t newLast = (std::int64_t{bytes} - 1) / m_pageSize;
  const std::int64_t oldLast = (std::int64_t{oldSize} - 1) / m_pageSize;
  if (newLast - oldLast == 1 && Position(bytes) && m_page >= 0) {
    CCachePage* page = m_io->Copy(m_page, -1);
    std::memset(page->GetData(), 0, page->GetSize());
  }
  return true;
}

std::uint8_t* CDataStream::GetPointer(std::uint32_t offset, bool force, bool dirty) {
  Position(offset);
  if (!ReadyForTransfer()) return nullptr;
  CCachePage* page = m_io->Get(m_page, force);
  if (page == nullptr) return nullptr;
  page->SetOwnerEntry(m_entry);
  if (dirty) page->SetDirty();
  // The pointer is good only up to the end of this page, since the chain's next page is cached
  // separately.
  return page->GetData() + m_offsetInPage;
}

std::uint32_t CDataStream::Transfer(std::uint8_t* buffer, std::uint32_t count, bool write) {
  std::uint32_t done = 0;
  while (done < count) {
    if (!ReadyForTransfer()) break;
    // With 512-byte pages, 1000 bytes from page offset 100 go as chunks of 412, 512 and 76.
    const std::uint32_t chunk = std::min<std::uint32_t>(count - done, m_pageSize - m_offsetInPage);
    // A cached page may hold changes the file lacks, so the cache is asked before any direct
    // transfer.
    CCachePage* cached = m_io->Find(m_page);
    if (m_offsetInPage == 0 && chunk == m_pageSize && cached == nullptr) {
      // Whole pages nobody holds go straight between the caller and the file.
      const bool ok = write ? m_io->Write(m_page, buffer + done, 1) : m_io->Read(m_page, buffer + done, 1);
      if (!ok) break;
    } else {
      CCachePage* page = cached != nullptr ? cached : m_io->Get(m_page, false);
      if (page == nullptr || m_io->GetError() != STG_OK) break;
      page->SetOwnerEntry(m_entry);
      if (write) {
        std::memcpy(page->GetData() + m_offsetInPage, buffer + done, chunk);
        page->SetDirty();
      } else {
        std::memcpy(buffer + done, page->GetData() + m_offsetInPage, chunk);
      }
    }
    done += chunk;
    m_position += chunk;
    m_offsetInPage = static_cast<std::uint16_t>(m_offsetInPage + chunk);
  }
  return done;
}

std::uint32_t CDataStream::Read(void* buffer, std::uint32_t count) {
  if (m_position >= m_size) return 0;
  count = std::min(count, m_size - m_position);
  return Transfer(static_cast<std::uint8_t*>(buffer), count, false);
}

std::uint32_t CDataStream::Write(const void* buffer, std::uint32_t count) {
  // Keeps position plus count from wrapping: at 0xFFFFFFF0 a count of 0x20 is cut to 0x0F.
  count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu - m_position));
  if (m_position + count > m_size) {
    const std::uint32_t at = m_position;
    if (!SetSize(m_position + count)) return 0;
    // SetSize may have moved the stream to its new end, so the write position is set again.
    Position(at);
  }
  return Transfer(static_cast<std::uint8_t*>(const_cast<void*>(buffer)), count, true);
}
