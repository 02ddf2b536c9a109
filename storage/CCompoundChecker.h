// CCompoundChecker: checks that every chain of a compound file agrees with its allocation tables.
#pragma once

#include <cstdint>
#include <vector>

class CCompoundIo;
class CDirEntry;

// Check codes.
enum : int { CHECK_OK = 0, CHECK_CHAIN_LENGTH = 1, CHECK_LOST_PAGE = 2, CHECK_OUT_OF_TABLE = 4 };

// A copy of one allocation table with a mark per entry that no chain has
// reached yet.
class CChainChecker {
public:
  CChainChecker(CCompoundIo& io, bool bigTable, std::uint32_t unitSize);

  // Walks size bytes of the chain from start (size -1: up to the end
  // marker) and marks the pages visited.
  int Walk(std::int32_t start, std::int64_t size, std::int32_t endMarker);
  // True when an entry that is in use was never reached.
  bool HasLostPage() const;

private:
  std::vector<std::int32_t> m_entries;
  std::vector<bool> m_unvisited;
  std::uint32_t m_unit;
};

class CCompoundChecker {
public:
  explicit CCompoundChecker(CCompoundIo& io) : m_io(io) {}

  // The first non-zero check code, or CHECK_OK.
  int Run();

private:
  int CheckTablePages(CChainChecker& big);
  int CheckEntries(CDirEntry* storage, CChainChecker& small, CChainChecker& big, int depth);

  CCompoundIo& m_io;
};
