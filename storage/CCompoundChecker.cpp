// CCompoundChecker: chain walks over copies of the tables, marking every page a chain reaches.
#include "storage/CCompoundChecker.h"

#include <vector>

#include "storage/CAvlNode.h"
#include "storage/CCompoundIo.h"
#include "storage/CDataStream.h"
#include "storage/CDirEntry.h"
#include "storage/CDirectoryStream.h"
#include "storage/CFatStream.h"
#include "storage/CPageCache.h"

namespace {
// Checks a compound file's page tables for consistency by following the chains that its header and
// directory name. Each CChainChecker holds one table, for big or small pages, and strikes off the
// pages its walks pass. Run walks the table pages, then the directory entries, then the root's own
// chain, the small table and the directory. Only after that can a page that is neither free nor
// struck off be called lost. The first failing walk ends the check with its code.
constexpr std::int32_t kFree = -1;
constexpr std::int32_t kEndOfChain = -2;
// Stands in the table entry of a page that itself holds part of the table.
constexpr std::int32_t kTablePage = -3;
constexpr std::int32_t kExtensionPage = -4;
}  // namespace

CChainChecker::CChainChecker(CCompoundIo& io, bool bigTable, std::uint32_t unitSize) : m_unit(unitSize) {
  CFatAccessor reader(&io, bigTable);
  const std::uint32_t count = reader.EntryCount();
  const std::uint32_t perPage = io.GetPageSize() / 4u;
  // Entries whose table page cannot be fetched keep this value. Since it is not kFree, they count
  // as lost unless a walk reaches them.
  m_entries.assign(count, kEndOfChain);
  m_unvisited.assign(count, true);
  // An entry takes 4 bytes, so a 512-byte page holds 128, and first * 4 is the byte offset of that
  // page's first entry.
  for (std::uint32_t first = 0; first < count; first += perPage) {
    CCachePage* page = reader.GetPhysicalPage(first * 4);
    if (page == nullptr) continue;
    for (std::uint32_t i = 0; i < perPage && first + i < count; ++i) m_entries[first + i] = page->GetEntryValue(i);
  }
}

int CChainChecker::Walk(std::int32_t start, std::int64_t size, std::int32_t endMarker) {
  // A positive size is rounded up to whole units: 1000 bytes in units of 512 make 2. Zero walks
  // nothing and does not look at start; a negative size stays negative and means to go on until
  // endMarker.
  std::int64_t remaining = size > 0 ? (size - 1) / m_unit + 1 : size;
  std::int32_t page = start;
  // A chain that loops back on itself might never meet its marker. More steps than the table has
  // entries prove a loop, so the walk stops there.
  std::int64_t guard = static_cast<std::int64_t>(m_entries.size()) + 1;
  while (remaining != 0) {
    if (page < 0 || static_cast<std::uint32_t>(page) >= m_entries.size()) return CHECK_OUT_OF_TABLE;
    if (guard-- <= 0) return CHECK_CHAIN_LENGTH;
    m_unvisited[static_cast<std::uint32_t>(page)] = false;
    const std::int32_t next = m_entries[static_cast<std::uint32_t>(page)];
    if (remaining > 0) {
      --remaining;
      // With a known length, the marker must stand in exactly the last page: a chain that goes on
      // too long or ends too early fails.
      if ((remaining == 0 && next != endMarker) || (next == endMarker && remaining > 0)) return CHECK_CHAIN_LENGTH;
    } else if (next == endMarker) {
      break;
    }
    page = next;
  }
  return CHECK_OK;
}

bool CChainChecker::HasLostPage() const {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_unvisited[i] && m_entries[i] != kFree) return true;
  return false;
}

int CCompoundChecker::CheckTablePages(CChainChecker& big) {
  CFatStream* fat = m_io.GetFatStream();
  const CCompoundHeader& header = m_io.GetHeader();
  const std::uint32_t unit = m_io.GetPageSize();
  for (std::int32_t k = 0; k < header.GetTablePageCount(); ++k) {
    // A size of one unit makes this a walk of a single page, whose entry must be kTablePage.
    if (const int code = big.Walk(fat->GetTablePage(static_cast<std::uint32_t>(k), false, nullptr), unit, kTablePage))
      return code;
  }
  // The extension pages are walked one by one: each lies in the table as a
  // page of its own kind, not as a chain.
  std::int32_t link = header.GetExtensionStart();
  for (std::int32_t i = 0; i < header.GetExtensionPageCount() && link >= 0; ++i) {
    if (const int code = big.Walk(link, unit, kExtensionPage)) return code;
    CCachePage* page = m_io.Get(link, true);
    if (page == nullptr) return CHECK_OUT_OF_TABLE;
    // The last entry of an extension page names the next one: entry 127 in a page of 512 bytes. A
    // negative link ends the loop.
    link = page->GetEntryValue(unit / 4u - 1u);
  }
  return CHECK_OK;
}

// Siblings wait on an explicit stack, and only nested storages recurse. The depth limit thus
// bounds the call stack however lopsided a sibling tree is.
int CCompoundChecker::CheckEntries(CDirEntry* storage, CChainChecker& small, CChainChecker& big, int depth) {
  if (depth > CCompoundIo::kMaxDepth) return CHECK_CHAIN_LENGTH;
  std::vector<CAvlNode*> pending;
  if (*storage->ChildSlot() != nullptr) pending.push_back(*storage->ChildSlot());
  while (!pending.empty()) {
    auto* entry = static_cast<CDirEntry*>(pending.back());
    pending.pop_back();
    if (entry->Left() != nullptr) pending.push_back(entry->Left());
    if (entry->Right() != nullptr) pending.push_back(entry->Right());
    int code;
    if (entry->IsStorage()) {
      code = CheckEntries(entry, small, big, depth + 1);
    } else {
      const std::uint32_t size = entry->GetWorkingSize();
      // Streams below the threshold have their chain in the small table, the others in the big
      // one. The two use different units, so the wrong table would also give a wrong page count.
      CChainChecker& table = size < m_io.GetThreshold() ? small : big;
      code = table.Walk(entry->GetWorkingStart(), size, kEndOfChain);
    }
    if (code != CHECK_OK) return code;
  }
  return CHECK_OK;
}

int CCompoundChecker::Run() {
  CDirectoryStream* directory = m_io.GetDirectory();
  if (m_io.GetFatStream() == nullptr || directory == nullptr || directory->GetRoot() == nullptr)
    return CHECK_OUT_OF_TABLE;
  CChainChecker small(m_io, false, m_io.GetSmallPageSize());
  CChainChecker big(m_io, true, m_io.GetPageSize());
  if (const int code = CheckTablePages(big)) return code;
  CDirEntry* root = directory->GetRoot();
  const CCompoundHeader& header = m_io.GetHeader();
  int code = CheckEntries(root, small, big, 0);
  // The root entry's own chain is walked in the big table whatever its size, without the threshold
  // test used for other entries.
  if (code == CHECK_OK) code = big.Walk(root->GetWorkingStart(), root->GetWorkingSize(), kEndOfChain);
  if (code == CHECK_OK)
    code = big.Walk(header.GetSmallTableStart(),
                    std::int64_t{header.GetSmallTablePageCount()} * m_io.GetPageSize(), kEndOfChain);
  // No length is given for the directory, so -1 follows its chain up to the end marker.
  if (code == CHECK_OK) code = big.Walk(header.GetDirectoryStart(), -1, kEndOfChain);
  if (code != CHECK_OK) return code;
  return small.HasLostPage() || big.HasLostPage() ? CHECK_LOST_PAGE : CHECK_OK;
}
