// CFatStream: locating, adding and dropping the pages of the big allocation table.
#include "storage/CFatStream.h"

#include <vector>

#include "storage/CCompoundIo.h"
#include "storage/CPageCache.h"

namespace {
// Finds and maintains the pages that make up the big allocation table. The first table pages are
// listed in header slots, later ones in a linked list of extension pages whose last entry points
// to the next. Growing adds one table page at a time and then marks it, along with any new
// extension page, in the table itself. The accessor reads the table through this stream, so size
// and page list must be up to date before an entry is set.
constexpr std::int32_t kFatStreamFree = -1;
constexpr std::int32_t kFatStreamEndOfChain = -2;
constexpr std::int32_t kTablePage = -3;
constexpr std::int32_t kExtensionPage = -4;

bool IsLink(std::int32_t page) { return page >= 0; }
}  // namespace

CFatStream::CFatStream(CCompoundIo* io) : CPageStream(io, true, io->GetPageSize()) {
  const std::int32_t pages = io->GetHeader().GetTablePageCount();
  // Every table page is a page of the file, so a count the file cannot hold
  // is a damaged header.
  if (pages < 0 || static_cast<std::uint32_t>(pages) > kMaxTablePages || pages > io->GetPageCount()) {
    io->SetError(STG_E_FORMAT);
    return;
  }
  m_size = static_cast<std::uint32_t>(pages) * m_pageSize;
  m_start = m_page = GetTablePage(0, false, nullptr);
}

// An offset beyond the table is moved to its last byte instead of failing; the result tells only
// whether the table page was found.
bool CFatStream::Position(std::uint32_t offset) {
  if (m_size == 0)
    offset = 0;
  else if (offset >= m_size)
    offset = m_size - 1;
  m_position = offset;
  m_offsetInPage = static_cast<std::uint16_t>(offset % m_pageSize);
  m_page = GetTablePage(offset / m_pageSize, false, nullptr);
  return m_page >= 0;
}

CCachePage* CFatStream::FindExtensionPage(std::uint32_t k) {
  // With 512-byte pages an extension lists 127 table pages, so table page 109 is on the first
  // extension and 236, being (236 - 109) / 127 + 1, on the second.
  const std::uint32_t steps = (k - CCompoundHeader::kTableSlots) / EntriesPerExtension() + 1;
  std::int32_t link = m_io->GetHeader().GetExtensionStart();
  CCachePage* page = nullptr;
  for (std::uint32_t step = 0; step < steps; ++step) {
    if (!IsLink(link)) return nullptr;
    page = m_io->Get(link, true);
    if (page == nullptr) return nullptr;
    link = page->GetEntryValue(EntriesPerExtension());
  }
  return page;
}

// Walks the extension list to the page that covers k and creates links that are missing if asked
// to. With 127 entries per extension, k = 300 is 191 places behind the header slots, which means
// entry 64 of the second extension.
std::int32_t CFatStream::GetTablePage(std::uint32_t k, bool make, std::uint32_t* counter) {
  CCompoundHeader& header = m_io->GetHeader();
  if (k < static_cast<std::uint32_t>(CCompoundHeader::kTableSlots)) return header.GetTableSlot(static_cast<int>(k));
  const std::uint32_t c = EntriesPerExtension();
  const std::uint32_t j = k - CCompoundHeader::kTableSlots;
  const std::uint32_t steps = j / c + 1;
  std::int32_t link = header.GetExtensionStart();
  CCachePage* previous = nullptr;
  CCachePage* page = nullptr;
  std::uint32_t made = 0;
  for (std::uint32_t step = 0; step < steps; ++step) {
    if (IsLink(link)) {
      page = m_io->Get(link, true);
      if (page == nullptr) return kFatStreamEndOfChain;
    } else {
      if (!make) {
        m_io->SetError(STG_E_GENERAL);
        return kFatStreamEndOfChain;
      }
      const std::uint32_t already = counter != nullptr ? *counter : made;
      // The new page is the first one the table does not cover yet, after those already made. With
      // 109 table pages of 512 bytes the table has 13952 entries, so the first extension becomes
      // page 13952.
      const std::int64_t number = std::int64_t{m_size / 4} + already;
      if (number > 0x7FFFFFFF) return kFatStreamEndOfChain;
      const auto newPage = static_cast<std::int32_t>(number);
      if (newPage >= m_io->GetPageCount() && !m_io->SetSize(newPage + 1)) return kFatStreamEndOfChain;
      page = m_io->Copy(newPage, -1);
      page->Fill(kFatStreamFree);
      // Other readers expect the last extension page to end the list.
      page->SetEntry(c, kFatStreamEndOfChain);
      // The first extension hangs on the header, later ones on the link entry of their
      // predecessor.
      if (previous != nullptr)
        previous->SetEntry(c, newPage);
      else
        header.SetExtensionStart(newPage);
      if (counter != nullptr)
        ++*counter;
      else
        GetAccessor().SetEntry(newPage, kExtensionPage);
      ++made;
      header.SetExtensionPageCount(static_cast<std::int32_t>(step + 1));
    }
    previous = page;
    link = page->GetEntryValue(c);
  }
  return page->GetEntryValue(j % c);
}

bool CFatStream::SetTablePage(std::uint32_t k, std::int32_t page) {
  if (k < static_cast<std::uint32_t>(CCompoundHeader::kTableSlots)) {
    m_io->GetHeader().SetTableSlot(static_cast<int>(k), page);
  } else {
    CCachePage* extension = FindExtensionPage(k);
    if (extension == nullptr) {
      m_io->SetError(STG_E_GENERAL);
      return false;
    }
    extension->SetEntry((k - CCompoundHeader::kTableSlots) % EntriesPerExtension(), page);
  }
  // The slot has to be written first, because the new table page may hold the entry that describes
  // itself and is then found through that slot. A negative value only clears the slot.
  if (page >= 0) return GetAccessor().SetEntry(page, kTablePage);
  return true;
}

// Shrinking clears the slots of the surplus pages. Growing repeats until the table has room both
// for the requested bytes and for the entries of the pages it added itself.
bool CFatStream::SetSize(std::uint32_t bytes) {
  std::uint32_t oldCount = PageCount();
  auto pagesFor = [this](std::uint64_t n) { return static_cast<std::uint32_t>((n + m_pageSize - 1) / m_pageSize); };
  std::uint64_t wanted = bytes;
  std::uint32_t newCount = pagesFor(wanted);
  for (std::uint32_t j = newCount; j < oldCount; ++j) SetTablePage(j, kFatStreamFree);
  while (oldCount < newCount) {
    if (oldCount >= kMaxTablePages) {
      m_io->SetError(STG_E_FORMAT);
      return false;
    }
    std::uint32_t counter = 0;
    if (oldCount >= static_cast<std::uint32_t>(CCompoundHeader::kTableSlots) &&
        GetTablePage(oldCount, true, &counter) == kFatStreamEndOfChain)
      return false;
    std::uint32_t one = 1;
    // A free page inside the present table is preferred. Otherwise the page goes just behind the
    // covered range, after the extension pages counted above, which took the first numbers there.
    std::int32_t page = GetAccessor().FindBlock(one);
    if (page == kFatStreamEndOfChain) {
      const std::int64_t number = std::int64_t{m_size / 4} + counter;
      if (number > 0x7FFFFFFF) return false;
      page = static_cast<std::int32_t>(number);
    }
    if (page >= m_io->GetPageCount() && !m_io->SetSize(page + 1)) return false;
    CCachePage* created = m_io->Find(page);
    if (created == nullptr) created = m_io->Create(page);
    created->Fill(kFatStreamFree);
    // The size must include the new page before it is marked, since entries outside the table are
    // refused.
    m_size = (oldCount + 1) * m_pageSize;
    if (!SetTablePage(oldCount, page)) return false;
    if (counter > 0) {
      // The extension pages made for this table page are the last ones of
      // their chain; now that the table covers them they are marked.
      std::vector<std::int32_t> chain;
      std::int32_t link = m_io->GetHeader().GetExtensionStart();
      const auto count = static_cast<std::uint32_t>(m_io->GetHeader().GetExtensionPageCount());
      for (std::uint32_t i = 0; i < count && IsLink(link); ++i) {
        chain.push_back(link);
        CCachePage* extension = m_io->Get(link, true);
        if (extension == nullptr) return false;
        link = extension->GetEntryValue(EntriesPerExtension());
      }
      // Only the newest extensions are marked: a chain of 3 with a counter of 1 starts at index 2.
      for (std::size_t i = chain.size() >= counter ? chain.size() - counter : 0; i < chain.size(); ++i)
        GetAccessor().SetEntry(chain[i], kExtensionPage);
    }
    ++oldCount;
    // Each added page needs an entry of its own. Growing an empty table to 512 bytes with 512-byte
    // pages adds one page, raises the need to 516 bytes and so adds a second; at 520 bytes two are
    // enough.
    wanted += 4u * (counter + 1u);
    newCount = pagesFor(wanted);
  }
  m_size = newCount * m_pageSize;
  m_io->GetHeader().SetTablePageCount(static_cast<std::int32_t>(newCount));
  return true;
}
