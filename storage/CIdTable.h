// CIdTable and CIdRecord: counted key records handed out by an index table
// that drops, every 51 creations, the records only it still holds.
#pragma once

#include <cstdint>

#include "storage/CIndexTable.h"

// A key with a reference count; the table that holds it counts 1.
class CIdRecord {
public:
  explicit CIdRecord(std::uint32_t key) : m_key(key) {}
  CIdRecord(const CIdRecord&) = delete;
  CIdRecord& operator=(const CIdRecord&) = delete;

  std::uint32_t GetKey() const { return m_key; }
  std::uint16_t GetRefCount() const { return m_refCount; }
  void AddRef() { ++m_refCount; }
  // Frees the record when the last reference goes; returns the count left.
  std::uint16_t Release();

private:
  friend class CIdTable;
  ~CIdRecord() = default;

  std::uint32_t m_key;
  std::uint16_t m_refCount = 1;
};

class CIdTable : public CIndexTable {
public:
  CIdTable(std::uint32_t baseKey = 0, std::uint32_t initialSlots = 16, std::uint32_t growthStep = 16)
      : CIndexTable(baseKey, initialSlots, growthStep) {}
  // The copy shares the records and holds its own reference to each.
  CIdTable(const CIdTable& other);
  CIdTable& operator=(const CIdTable& other);
  // Drops the table's reference to every record it holds.
  ~CIdTable() override;

  // A new record in the table; the caller holds one reference.
  CIdRecord* CreateId();
  // A record outside any table; the caller holds its only reference.
  static CIdRecord* MakeFreeId(std::uint32_t key);
  // The record under that key, creating records until one receives it;
  // null for a key below the base. The caller holds one reference.
  CIdRecord* CreateIdAt(std::uint32_t key);
  // Removes the records nobody else holds, or with all every record.
  void Purge(bool all);

  std::uint32_t GetCreationCount() const { return m_creations; }

private:
  // One more reference to every record, the cursor left where it was.
  void ReferenceAll();
  CIdRecord* InsertNew();

  std::uint32_t m_creations = 0;
};
