// CPropertyDictionary: the names of a property section's properties, by id.
#include "storage/CPropertyDictionary.h"

// Keeps id and name pairs as heap entries in a block list, searched linearly. The dictionary owns
// its entries: SetName and assignment allocate them, and Clear, which assignment and the
// destructor also use, deletes them.
CPropertyDictionary::CPropertyDictionary() : CBlockList(1024, 16, 16) {}

CPropertyDictionary::CPropertyDictionary(const CPropertyDictionary& other) : CBlockList(1024, 16, 16) {
  *this = other;
}

CPropertyDictionary& CPropertyDictionary::operator=(const CPropertyDictionary& other) {
  // Without this test, Clear would delete the very entries about to be copied.
  if (this == &other) return *this;
  Clear();
  for (std::uint32_t i = 0; i < other.Count(); ++i) {
    const Entry* entry = other.At(i);
    Insert(new Entry{entry->id, entry->name}, NPOS);
  }
  return *this;
}

CPropertyDictionary::~CPropertyDictionary() { Clear(); }

void CPropertyDictionary::SetName(std::uint32_t id, const CString& name) {
  if (name.IsEmpty()) return;
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (At(i)->id == id) {
      At(i)->name = name;
      return;
    }
  }
  Insert(new Entry{id, name}, NPOS);
}

std::uint32_t CPropertyDictionary::FindId(const CString& name) const {
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (At(i)->name == name) return At(i)->id;
  }
  // An entry stored under id 0 gives the same answer as a missing name.
  return 0;
}

void CPropertyDictionary::Clear() {
  // Must run before the base list is emptied, while the pointers can still be reached.
  for (std::uint32_t i = 0; i < Count(); ++i) delete At(i);
  CBlockList::Clear();
}

const CPropertyDictionary::Entry* CPropertyDictionary::GetEntry(std::uint32_t index) const {
  return index < Count() ? At(index) : nullptr;
}
