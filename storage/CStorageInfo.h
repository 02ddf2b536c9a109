// CStorageInfo and CStorageInfoList: one element of a storage as listed, and the list of them.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CBlockList.h"
#include "storage/CClassId.h"

class CDirEntry;

class CStorageInfo {
public:
  enum : std::uint32_t { FLAG_STREAM = 0x1, FLAG_STORAGE = 0x2 };

  CStorageInfo() = default;
  CStorageInfo(const CString& name, std::uint32_t size, std::uint32_t flags) : m_name(name), m_size(size), m_flags(flags) {}
  // The entry's name, an empty class identifier, and its size (0 for a storage).
  explicit CStorageInfo(const CDirEntry& entry);

  const CString& GetName() const { return m_name; }
  const CClassId& GetClassId() const { return m_classId; }
  void SetClassId(const CClassId& id) { m_classId = id; }
  std::uint32_t GetSize() const { return m_size; }
  std::uint32_t GetFlags() const { return m_flags; }
  bool IsStream() const { return (m_flags & FLAG_STREAM) != 0; }
  bool IsStorage() const { return (m_flags & FLAG_STORAGE) != 0; }

private:
  CString m_name;
  CClassId m_classId;
  std::uint32_t m_size = 0;
  std::uint32_t m_flags = 0;
};

class CStorageInfoList : private CBlockList {
public:
  CStorageInfoList() : CBlockList(1024, 16, 16) {}
  CStorageInfoList(const CStorageInfoList&) = delete;
  CStorageInfoList& operator=(const CStorageInfoList&) = delete;
  ~CStorageInfoList() override { Clear(); }

  // Inserts a copy; NPOS appends.
  void Append(const CStorageInfo& info, std::uint32_t position = NPOS);
  void Clear();
  void Assign(const CStorageInfoList& other);
  // The first record of exactly that name, or null.
  const CStorageInfo* Find(const CString& name) const;
  std::uint32_t Count() const { return CBlockList::Count(); }
  const CStorageInfo* Get(std::uint32_t index) const { return static_cast<const CStorageInfo*>(GetObject(index)); }
};
