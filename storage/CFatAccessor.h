// CFatAccessor: reads, searches and changes an allocation table (the big one or the small-page one).
#pragma once

#include <cstdint>

class CCachePage;
class CCompoundIo;
class CPageStream;

class CFatAccessor {
public:
  CFatAccessor(CCompoundIo* io, bool bigTable);

  // The cache page holding the table's byte at offset; remembers where in
  // that page the byte lies. Null beyond the table or when unreadable.
  CCachePage* GetPhysicalPage(std::uint32_t offset);
  std::uint16_t GetOffsetInPage() const { return m_offsetInPage; }

  // The entry of page: negative pages come back unchanged, -2 when the table
  // page cannot be had, -1 outside the table.
  std::int32_t NextPage(std::int32_t page);
  bool SetEntry(std::int32_t page, std::int32_t value);

  // The start of a free run for count pages; count becomes the run's length
  // when a shorter run is the better fit. -2 when nothing is free.
  std::int32_t FindBlock(std::uint32_t& count);
  bool MakeChain(std::int32_t start, std::uint32_t count);
  // Appends count pages behind last (-2: a new chain, whose start comes
  // back); -2 on failure.
  std::int32_t AllocatePages(std::int32_t last, std::uint32_t count);
  bool InitNewTablePages(std::uint32_t firstEntry);
  // Page ends the chain and every later page is freed; with all, page too.
  bool FreePages(std::int32_t page, bool all);

  std::uint32_t EntryCount() const;
  std::int32_t GetHighestPageUsed() const { return m_highest; }
  void SetSearchLimit(std::uint32_t limit) { m_searchLimit = limit; }
  bool IsBigTable() const { return m_bigTable; }

private:
  CPageStream* Table() const;

  CCompoundIo* m_io;
  std::int32_t m_highest = 0;
  std::uint16_t m_pageSize;
  std::uint16_t m_entriesPerPage;
  std::uint16_t m_offsetInPage = 0;
  std::uint32_t m_searchLimit = 0;
  bool m_bigTable;
};
