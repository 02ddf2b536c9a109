// CPageCache: the pages of one compound file held in memory, read and written at their places in the file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "storage/StorageErrors.h"

class CBinaryStream;
class CDirEntry;
class CPageCache;

// One page of the file in memory; the header is page -1.
class CCachePage {
public:
  CCachePage(CPageCache* owner, std::int32_t number, std::uint16_t size) : m_owner(owner), m_number(number), m_data(size, 0) {}

  std::int32_t GetNumber() const { return m_number; }
  std::uint8_t* GetData() { return m_data.data(); }
  const std::uint8_t* GetData() const { return m_data.data(); }
  std::uint16_t GetSize() const { return static_cast<std::uint16_t>(m_data.size()); }
  bool IsDirty() const { return m_dirty; }
  void SetDirty(bool dirty = true) { m_dirty = dirty; }
  CDirEntry* GetEntry() const { return m_entry; }
  void SetOwnerEntry(CDirEntry* entry) { m_entry = entry; }
  CPageCache* GetOwner() const { return m_owner; }

  // 32-bit words of the page, little-endian; an index outside the page is
  // ignored (reads give -1).
  void SetEntry(std::uint32_t index, std::int32_t value);
  std::int32_t GetEntryValue(std::uint32_t index) const;
  // Every word set to value, the page marked dirty.
  void Fill(std::int32_t value);

private:
  CPageCache* m_owner;
  std::int32_t m_number;
  std::vector<std::uint8_t> m_data;
  bool m_dirty = false;
  CDirEntry* m_entry = nullptr;
};

class CPageCache {
public:
  CPageCache();
  virtual ~CPageCache();

  CPageCache(const CPageCache&) = delete;
  CPageCache& operator=(const CPageCache&) = delete;

  // Also recounts the pages the file holds.
  void SetPageSize(std::uint16_t size);
  std::uint16_t GetPageSize() const { return m_pageSize; }
  std::int32_t GetPageCount() const { return m_pageCount; }

  // The caller makes sure no page with that number is cached.
  CCachePage* Create(std::int32_t page);
  CCachePage* Find(std::int32_t page) const;
  // Reads an absent page from the file. With force, a failed read yields null
  // and STG_E_READ; without, the zero page, the read's error kept.
  CCachePage* Get(std::int32_t page, bool force);
  // The new page dirty, holding the old page's bytes (zeros for old -1).
  CCachePage* Copy(std::int32_t newPage, std::int32_t oldPage);
  void Erase(CCachePage* page);
  void Clear();
  std::size_t CachedPageCount() const { return m_pages.size(); }
  // Writes the dirty pages in ascending order, then flushes.
  bool Commit();

  bool Read(std::int32_t page, void* buffer, std::uint32_t count);
  bool Write(std::int32_t page, const void* buffer, std::uint32_t count);
  bool SetSize(std::int32_t pages);
  std::uint64_t PagePosition(std::int32_t page) const;
  std::uint32_t RoundToPageEnd(std::uint32_t bytes) const;

  void SetStream(CBinaryStream* stream, bool owns);
  CBinaryStream* GetStream() const { return m_stream; }
  // Opens a file stream of the cache's own; STG_SHARE_EXCLUSIVE becomes
  // STG_SHARE_DENYWRITE.
  bool Open(const CString& fileName, StorageMode mode);
  void Close();
  bool IsOwnFile() const { return m_ownFile; }
  const CString& GetFileName() const { return m_fileName; }

  StorageError GetError() const { return m_error; }
  void SetError(StorageError code) {
    if (m_error == STG_OK) m_error = code;
  }
  void ResetError();
  void MoveError(CBinaryStream& target);
  // Takes the stream's error over (and clears it there).
  void TakeStreamError();

private:
  void CountPages();
  std::uint32_t StreamLength() const;
  bool Transfer(std::int32_t page, void* buffer, std::uint32_t count, bool write);

  std::map<std::int32_t, std::unique_ptr<CCachePage>> m_pages;
  StorageError m_error = STG_OK;
  std::int32_t m_pageCount = 0;
  std::uint16_t m_pageSize = 512;
  CBinaryStream* m_stream = nullptr;
  bool m_ownsStream = false;
  bool m_ownFile = false;
  CString m_fileName;
};
