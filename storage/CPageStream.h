// CPageStream: a stream of pages linked through an allocation table, the base of every page chain of the engine.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/CFatAccessor.h"

class CCachePage;
class CCompoundIo;
class CDirEntry;

class CPageStream {
public:
  CPageStream(CCompoundIo* io, bool bigTable, std::uint16_t pageSize);
  virtual ~CPageStream();

  CPageStream(const CPageStream&) = delete;
  CPageStream& operator=(const CPageStream&) = delete;

  virtual bool SetSize(std::uint32_t bytes) { return Resize(bytes); }
  // True when the stream now stands on a page of its chain.
  virtual bool Position(std::uint32_t offset);
  virtual std::uint32_t Read(void*, std::uint32_t) { return 0; }
  virtual std::uint32_t Write(const void*, std::uint32_t) { return 0; }
  virtual CCachePage* GetPage(std::uint32_t offset, bool force);
  virtual bool IsSmall() const { return false; }

  // Start and size go into the entry's working record; the entry owns the
  // stream from then on.
  void SetEntry(CDirEntry* entry);
  CDirEntry* GetEntry() const { return m_entry; }
  // This chain's pages get the bytes of the source chain's pages (zeros for
  // source -1).
  bool CopyChain(std::int32_t sourcePage, std::uint32_t bytes);
  // False when the chain cannot hold the size: too short, a link out of the
  // table, or longer than the table could ever hold.
  bool CheckChain();

  std::uint32_t PageCount() const { return static_cast<std::uint32_t>((std::uint64_t{m_size} + m_pageSize - 1) / m_pageSize); }
  std::int32_t GetStart() const { return m_start; }
  std::uint32_t GetSize() const { return m_size; }
  std::uint32_t GetPosition() const { return m_position; }
  std::int32_t GetCurrentPage() const { return m_page; }
  std::uint16_t GetOffsetInPage() const { return m_offsetInPage; }
  std::uint16_t GetPageSize() const { return m_pageSize; }
  CFatAccessor& GetAccessor() { return *m_accessor; }
  // Forgets the chain without freeing it, so that the stream is written into
  // a new one.
  void Detach();
  void Attach(std::int32_t start, std::uint32_t size);

protected:
  bool Resize(std::uint32_t bytes);
  // Positions on the stream's position when needed; true when it then
  // stands inside a page its table covers. A start page beyond the table
  // (a damaged record) is refused here, before any transfer.
  bool ReadyForTransfer();
  // The number of pages in the chain from start, -1 when it loops or leaves
  // the table.
  std::int64_t CountChain(std::int32_t start);

  CCompoundIo* m_io;
  std::unique_ptr<CFatAccessor> m_accessor;
  CDirEntry* m_entry = nullptr;
  std::int32_t m_start = -2;
  std::uint32_t m_size = 0;
  std::uint32_t m_position = 0;
  std::int32_t m_page = -2;
  std::uint16_t m_offsetInPage = 0;
  std::uint16_t m_pageSize;
};
