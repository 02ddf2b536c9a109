// CFatAccessor: table lookups, the best-fit search for free runs and chain allocation.
#include "storage/CFatAccessor.h"

#include "storage/CCompoundIo.h"
#include "storage/CDataStream.h"
#include "storage/CFatStream.h"
#include "storage/CPageCache.h"

namespace {
// Works on an allocation table, an array of 32-bit entries in which each used page names its
// successor, -2 ends a chain and -1 marks a free page. Lookups and changes go through one routine
// that fetches the cache page and leaves the offset inside it in a member. Allocation searches for
// free runs, links them into a chain and enlarges the table when the runs do not suffice.
constexpr std::int32_t kFree = -1;
constexpr std::int32_t kEndOfChain = -2;
}  // namespace

CFatAccessor::CFatAccessor(CCompoundIo* io, bool bigTable)
    : m_io(io),
      m_pageSize(io->GetPageSize()),
      m_entriesPerPage(static_cast<std::uint16_t>(io->GetPageSize() / 4)),
      m_bigTable(bigTable) {}

CPageStream* CFatAccessor::Table() const {
  if (m_bigTable) return m_io->GetFatStream();
  return m_io->GetSmallTable();
}

std::uint32_t CFatAccessor::EntryCount() const {
  const CPageStream* table = Table();
  return table == nullptr ? 0 : table->GetSize() / 4;
}

// The offset left in m_offsetInPage holds only until the next call, so callers use it at once,
// divided by 4 to get the entry index.
CCachePage* CFatAccessor::GetPhysicalPage(std::uint32_t offset) {
  CPageStream* table = Table();
  if (table == nullptr || offset >= table->GetSize()) return nullptr;
  if (!table->Position(offset)) return nullptr;
  m_offsetInPage = table->GetOffsetInPage();
  return m_io->Get(table->GetCurrentPage(), true);
}

std::int32_t CFatAccessor::NextPage(std::int32_t page) {
  if (page < 0) return page;
  if (std::uint64_t(page) * 4 >= std::uint64_t{EntryCount()} * 4) return kFree;
  CCachePage* physical = GetPhysicalPage(static_cast<std::uint32_t>(page) * 4);
  if (physical == nullptr) return kEndOfChain;
  const std::int32_t next = physical->GetEntryValue(m_offsetInPage / 4u);
  // A link can only name a page the table covers; anything beyond belongs
  // to a damaged table and reads like a free entry, which ends a walk with
  // an error.
  if (next >= 0 && static_cast<std::uint32_t>(next) >= EntryCount()) return kFree;
  return next;
}

bool CFatAccessor::SetEntry(std::int32_t page, std::int32_t value) {
  if (page < 0 || std::uint64_t(page) >= EntryCount()) return false;
  CCachePage* physical = GetPhysicalPage(static_cast<std::uint32_t>(page) * 4);
  if (physical == nullptr) return false;
  physical->SetEntry(m_offsetInPage / 4u, value);
  return true;
}

// Keeps the shortest run above the wanted length and the longest one up to it, then takes the
// closer. For 5 pages, runs of 2 and 6 give the 6 (1 over against 3 short) and count stays 5; runs
// of 3 and 7 tie, so the 3 wins and count becomes 3.
std::int32_t CFatAccessor::FindBlock(std::uint32_t& count) {
  const std::uint32_t wanted = count;
  std::int32_t runStart = -1;
  std::uint32_t runLength = 0;
  std::int32_t shortStart = kEndOfChain;
  std::uint32_t shortLength = 0;
  std::int32_t longStart = kEndOfChain;
  std::uint32_t longLength = 2147483647u;
  bool candidate = false;
  bool stop = false;

  // Judges a finished run; true when it fits exactly and the search is over.
  auto judge = [&]() {
    if (runLength == 0) return false;
    candidate = true;
    if (runLength > wanted) {
      if (runLength < longLength) {
        longStart = runStart;
        longLength = runLength;
      }
      return false;
    }
    if (runLength >= shortLength) {
      shortStart = runStart;
      shortLength = runLength;
    }
    return runLength == wanted;
  };

  const std::uint32_t entries = EntryCount();
  // The run length is not reset between table pages, so a run may span their border.
  for (std::uint32_t tablePage = 0; !stop && std::uint64_t{tablePage} * m_entriesPerPage < entries; ++tablePage) {
    CCachePage* physical = GetPhysicalPage(tablePage * m_pageSize);
    if (physical == nullptr) return kEndOfChain;
    for (std::uint32_t i = 0; i < m_entriesPerPage; ++i) {
      const std::uint32_t index = tablePage * m_entriesPerPage + i;
      if (index >= entries) break;
      if (physical->GetEntryValue(i) == kFree) {
        if (runLength == 0) runStart = static_cast<std::int32_t>(index);
        ++runLength;
        // A long run is measured whole, so that its overshoot can be weighed
        // against the shortfall of a shorter run.
        if (candidate && i >= m_searchLimit) {
          stop = true;
          break;
        }
      } else {
        const bool exact = judge();
        runLength = 0;
        if (exact) {
          stop = true;
          break;
        }
      }
    }
  }
  // A run that reaches the end of the table, or that was cut off by the limit, has not been judged
  // yet.
  if (runLength != 0) judge();

  // Neither difference can wrap, since the long run exceeds the wanted length and the short one
  // does not. An exact fit has a shortfall of 0 and cannot be beaten.
  if (shortStart != kEndOfChain && longStart != kEndOfChain && longLength - wanted < wanted - shortLength)
    shortStart = kEndOfChain;
  if (shortStart != kEndOfChain) {
    count = shortLength;
    return shortStart;
  }
  return longStart;
}

// Links consecutive pages: start 10 and count 3 write 11 into entry 10, 12 into entry 11 and -2
// into entry 12.
bool CFatAccessor::MakeChain(std::int32_t start, std::uint32_t count) {
  if (count == 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t page = start + static_cast<std::int32_t>(i);
    if (!SetEntry(page, i + 1 < count ? page + 1 : kEndOfChain)) return false;
  }
  return true;
}

// The first round uses what is free; if pages are still missing, the table grows and the second
// round takes the new entries. Each run is chained before the next search, so it no longer looks
// free. With an existing last page the result is that page itself, not the first new one.
std::int32_t CFatAccessor::AllocatePages(std::int32_t last, std::uint32_t count) {
  std::int32_t result = last;
  std::int32_t previous = last;
  std::uint32_t missing = count;
  for (int round = 0; round < 2; ++round) {
    while (missing > 0) {
      std::uint32_t found = missing;
      const std::int32_t start = FindBlock(found);
      if (start == kEndOfChain) break;
      const std::int32_t end = start + static_cast<std::int32_t>(found);
      // This is one past the highest page handed out: a run of 3 from page 10 gives 13.
      if (end > m_highest) m_highest = end;
      if (!MakeChain(start, found)) return kEndOfChain;
      if (result == kEndOfChain)
        result = start;
      else if (!SetEntry(previous, start))
        return kEndOfChain;
      // The next run is linked behind the last page of this one.
      previous = end - 1;
      missing -= found;
    }
    if (missing == 0 || round == 1) break;
    const std::uint32_t entries = EntryCount();
    const std::uint64_t grown = (std::uint64_t{missing} + entries) * 4;
    if (grown > 0xFFFFFFFFu || !Table()->SetSize(static_cast<std::uint32_t>(grown))) return kEndOfChain;
    // The big table fills its new pages with free entries while growing; the small one has to have
    // that done here.
    if (!m_bigTable && !InitNewTablePages(entries)) return kEndOfChain;
  }
  if (missing > 0) {
    m_io->SetError(STG_E_FORMAT);
    return kEndOfChain;
  }
  return result;
}

bool CFatAccessor::InitNewTablePages(std::uint32_t firstEntry) {
  CPageStream* table = Table();
  // Rounds up so that a page already holding entries is not wiped: with 128 entries per page, 128
  // gives page 1 and 130 gives page 2.
  const std::uint32_t firstPage = (firstEntry + m_entriesPerPage - 1) / m_entriesPerPage;
  const std::uint32_t pages = table->GetSize() / m_pageSize;
  for (std::uint32_t k = firstPage; k < pages; ++k) {
    if (!table->Position(k * m_pageSize)) return false;
    m_io->Copy(table->GetCurrentPage(), -1)->Fill(kFree);
  }
  return true;
}

bool CFatAccessor::FreePages(std::int32_t page, bool all) {
  bool first = true;
  // A chain cannot be longer than the table; more steps mean a loop.
  std::uint32_t steps = EntryCount() + 1;
  while (page >= 0 && steps-- > 0) {
    // The successor must be read before the entry is overwritten. For the chain 5, 6, 9 without
    // all, entry 5 becomes -2 and entries 6 and 9 become -1.
    const std::int32_t next = NextPage(page);
    if (!SetEntry(page, first && !all ? kEndOfChain : kFree)) return false;
    first = false;
    page = next;
  }
  return true;
}
