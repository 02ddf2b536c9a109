// A symbol table for tests: the symbols subsystem's layout (base -14, entry
// t - 36 for element type t) with the items a test enters, installed for
// the fake's lifetime.
#pragma once

#include <vector>

#include "objects/mapobject/ISymbolTable.h"

class FakeSymbolTable : public ISymbolTable {
 public:
  FakeSymbolTable() : m_Entries(256, -1) { SetSymbolTable(this); }
  ~FakeSymbolTable() override { SetSymbolTable(nullptr); }
  FakeSymbolTable(const FakeSymbolTable&) = delete;
  FakeSymbolTable& operator=(const FakeSymbolTable&) = delete;

  int GetBaseCount() const override { return -14; }
  int GetEntryCount() const override { return static_cast<int>(m_Entries.size()); }
  int GetEntry(int index) const override { return m_Entries[static_cast<std::size_t>(index)]; }

  // The element type that the symbols bar gives Codes item `item` whose
  // table value is `value`: 50 + value.
  int Enter(int item, int value) {
    m_Entries[static_cast<std::size_t>(value + 14)] = item;
    return 50 + value;
  }

 private:
  std::vector<int> m_Entries;
};
