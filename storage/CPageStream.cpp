// CPageStream: positioning along a chain, resizing it, copying it and checking that it holds its size.
#include "storage/CPageStream.h"

#include "storage/CCompoundIo.h"
#include "storage/CDirEntry.h"
#include "storage/CPageCache.h"

namespace {
// Treats a chain of pages linked through a table as one run of bytes. Position, current page and
// offset in that page form a cursor, which Position moves by walking the links; page lookup,
// transfers and resizing rely on it. An offset equal to the page size means the current page is
// used up and the cursor must be placed again. Links can be damaged, so walks check for early ends
// and page numbers are tested against the table's entry count.
constexpr std::int32_t kEndOfChain = -2;
}  // namespace

CPageStream::CPageStream(CCompoundIo* io, bool bigTable, std::uint16_t pageSize)
    : m_io(io), m_accessor(std::make_unique<CFatAccessor>(io, bigTable)), m_pageSize(pageSize) {}

CPageStream::~CPageStream() = default;

bool CPageStream::Position(std::uint32_t offset) {
  if (offset > m_size) offset = m_size;
  // On a full last page, say position 1024 with offset 512, this still gives 512, the start of the
  // page held in m_page.
  const std::uint32_t oldStart = m_position - m_offsetInPage;
  const auto newOffset = static_cast<std::uint16_t>(offset % m_pageSize);
  const std::uint32_t newStart = offset - newOffset;
  m_position = offset;
  if (oldStart == newStart && m_offsetInPage < m_pageSize) {
    m_offsetInPage = newOffset;
    return m_page >= 0;
  }
  std::int32_t page;
  std::uint32_t steps;
  // Links lead only forwards, so a move back starts again from the first page. With 512-byte
  // pages, going from 600 to 1500 takes one step from the current page; going back to 100 takes
  // none from the start.
  if (newStart > oldStart && m_page >= 0) {
    page = m_page;
    steps = (newStart - oldStart) / m_pageSize;
  } else {
    page = m_start;
    steps = newStart / m_pageSize;
  }
  // A number outside the table becomes -1 rather than the end mark, so it cannot pass for a proper
  // end below.
  if (page >= 0 && static_cast<std::uint32_t>(page) >= m_accessor->EntryCount()) page = -1;
  std::int32_t previous = page;
  std::uint32_t remaining = steps;
  while (remaining > 0 && page >= 0) {
    previous = page;
    page = m_accessor->NextPage(page);
    --remaining;
  }
  // Standing on the end of a chain that fills its last page: the stream
  // stays on that page, full, so that an append continues on a fresh one.
  if (page == kEndOfChain && remaining == 0 && steps > 0 && offset == m_size && newOffset == 0) {
    m_page = previous;
    m_offsetInPage = m_pageSize;
    return true;
  }
  if (page < 0) {
    // An empty stream has no start and simply fails; with a start, the chain ended too early or
    // left the table.
    if (m_start >= 0) m_io->SetError(STG_E_FORMAT);
    m_page = kEndOfChain;
    m_offsetInPage = m_pageSize;
    return false;
  }
  m_page = page;
  m_offsetInPage = newOffset;
  return true;
}

bool CPageStream::ReadyForTransfer() {
  if ((m_offsetInPage >= m_pageSize || m_page < 0) && !Position(m_position)) return false;
  // Still full after placing the cursor again means the end of the stream, which fails without
  // setting an error.
  if (m_offsetInPage >= m_pageSize) return false;
  if (static_cast<std::uint32_t>(m_page) >= m_accessor->EntryCount()) {
    m_io->SetError(STG_E_FORMAT);
    return false;
  }
  return true;
}

CCachePage* CPageStream::GetPage(std::uint32_t offset, bool force) {
  if (!Position(offset) || m_offsetInPage >= m_pageSize) return nullptr;
  return m_io->Get(m_page, force);
}

// The entry takes its start and size from the stream, not the other way round, so the stream needs
// its values first.
void CPageStream::SetEntry(CDirEntry* entry) {
  m_entry = entry;
  if (entry == nullptr) return;
  entry->SetWorkingStart(m_start);
  entry->SetWorkingSize(m_size);
  entry->SetDirty();
}

// Grows or cuts the chain to the pages needed for the new size; within the same page count only
// the size changes. The cursor may move, so callers place it again afterwards.
bool CPageStream::Resize(std::uint32_t bytes) {
  const std::uint32_t oldSize = m_size;
  const std::uint32_t oldPages = PageCount();
  const auto newPages = static_cast<std::uint32_t>((std::uint64_t{bytes} + m_pageSize - 1) / m_pageSize);
  if (newPages > oldPages) {
    std::int32_t last = kEndOfChain;
    if (m_size > 0) {
      // Lands on the last page whether it is partly filled or full, so the new pages are linked
      // after it.
      Position(m_size);
      if (m_page < 0) return false;
      last = m_page;
    }
    const std::int32_t got = m_accessor->AllocatePages(last, newPages - oldPages);
    if (got == kEndOfChain) return false;
    if (m_start == kEndOfChain) {
      m_start = m_page = got;
      m_position = 0;
      m_offsetInPage = 0;
    }
  } else if (newPages < oldPages) {
    if (bytes == 0) {
      if (!m_accessor->FreePages(m_start, true)) return false;
      m_start = m_page = kEndOfChain;
      m_position = 0;
      m_offsetInPage = 0;
    } else {
      // Finds the last page to stay: for 600 bytes on 512-byte pages, byte 599 lies on the second
      // page.
      if (!Position(bytes - 1) || !m_accessor->FreePages(m_page, false)) return false;
    }
  }
  if (m_entry != nullptr) {
    // The start changes only when the stream leaves or reaches zero size.
    if (oldSize == 0 || bytes == 0) m_entry->SetWorkingStart(m_start);
    m_entry->SetWorkingSize(bytes);
    m_entry->SetDirty();
  }
  // Set last, because Position clamps to the old size in the steps above.
  m_size = bytes;
  m_accessor->SetSearchLimit(newPages);
  return true;
}

// This stream's chain must already be long enough, so Resize comes first. A source of -1 means no
// source and stays -1 throughout; another negative number means the source chain ran out.
bool CPageStream::CopyChain(std::int32_t sourcePage, std::uint32_t bytes) {
  const auto pages = static_cast<std::uint32_t>((std::uint64_t{bytes} + m_pageSize - 1) / m_pageSize);
  std::int32_t page = m_start;
  for (std::uint32_t i = 0; i < pages; ++i) {
    if (page < 0 || (sourcePage < 0 && sourcePage != -1)) {
      m_io->SetError(STG_E_FORMAT);
      return false;
    }
    m_io->Copy(page, sourcePage);
    if (m_io->GetError() != STG_OK) return false;
    page = m_accessor->NextPage(page);
    if (sourcePage >= 0) sourcePage = m_accessor->NextPage(sourcePage);
  }
  return true;
}

std::int64_t CPageStream::CountChain(std::int32_t start) {
  const std::uint32_t entries = m_accessor->EntryCount();
  std::int64_t count = 0;
  for (std::int32_t page = start; page >= 0;) {
    const std::int32_t next = m_accessor->NextPage(page);
    ++count;
    // A chain cannot hold more pages than the table has entries.
    if (next == page || count > std::int64_t{entries}) return -count;
    page = next;
  }
  return count;
}

// Walks only the pages the size needs, sets no error itself and does not look at what follows
// them.
bool CPageStream::CheckChain() {
  const std::uint32_t needed = PageCount();
  if (needed > m_accessor->EntryCount()) return false;
  std::int32_t page = m_start;
  for (std::uint32_t i = 0; i < needed; ++i) {
    if (page < 0 || static_cast<std::uint32_t>(page) >= m_accessor->EntryCount()) return false;
    if (i + 1 < needed) page = m_accessor->NextPage(page);
  }
  return true;
}

// Only forgets the chain: no page is freed and the entry is not changed.
void CPageStream::Detach() {
  m_start = m_page = kEndOfChain;
  m_size = m_position = 0;
  m_offsetInPage = 0;
}

// The start is not checked here; ReadyForTransfer tests the page against the table before a
// transfer.
void CPageStream::Attach(std::int32_t start, std::uint32_t size) {
  m_start = m_page = start;
  m_size = size;
  m_position = 0;
  m_offsetInPage = 0;
}
