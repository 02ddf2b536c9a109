// CUniqueKeyTable: pointers under unique unsigned 32-bit keys, kept in key
// order, with free-key search and a cursor.
#pragma once

#include <cstdint>

#include "storage/CBlockList.h"

class CUniqueKeyTable {
public:
  // The not-found result of the key and index searches.
  static constexpr std::uint32_t NO_KEY = 0xFFFFFFFFu;

  CUniqueKeyTable(std::uint16_t initialEntries = 16, std::uint16_t growthEntries = 16);

  std::uint32_t Count() const { return m_count; }

  // False, with nothing changed, when the key is present.
  bool Insert(std::uint32_t key, void* value);
  void* Remove(std::uint32_t key);
  // Stores only over a present key; returns the old value.
  void* Replace(std::uint32_t key, void* value);
  void* Get(std::uint32_t key) const;
  bool Contains(std::uint32_t key) const;
  std::uint32_t KeyOf(const void* value) const;
  // The entry index, or NO_KEY with index set to where the key would go.
  std::uint32_t IndexOfKey(std::uint32_t key, std::uint32_t& index) const;
  // A key not in the table, the wanted one when it is free; never NO_KEY.
  std::uint32_t NextFreeKey(std::uint32_t wanted) const;

  // The cursor stands on an entry's key; each returns that entry's value.
  void* SeekKey(std::uint32_t key);
  void* SeekValue(const void* value);
  void* First();
  void* Last();
  void* Next();
  void* Prev();
  void* GetCurrent() const;

private:
  std::uint32_t KeyAt(std::uint32_t entry) const;
  // The element index of the key, or NO_KEY with insertAt set to the
  // element index where it would go (left alone below the first key).
  std::uint32_t FindKey(std::uint32_t key, std::uint32_t& insertAt) const;
  // The first number from start on that no entry from index entry on holds,
  // given that the entries' keys are ascending; NO_KEY when the run of keys
  // reaches the top of the range.
  std::uint32_t FirstGapFrom(std::uint32_t entry, std::uint32_t start) const;
  std::uint32_t EntryOfValue(const void* value) const;
  // Removing the last entry can leave the list's cursor on a value.
  void KeepCursorOnKey();

  CBlockList m_list;
  std::uint32_t m_count = 0;
};
