// CPropertyDictionary: the names of a property section's properties, by id.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CBlockList.h"

class CPropertyDictionary : private CBlockList {
public:
  struct Entry {
    std::uint32_t id;
    CString name;
  };

  CPropertyDictionary();
  CPropertyDictionary(const CPropertyDictionary& other);
  CPropertyDictionary& operator=(const CPropertyDictionary& other);
  ~CPropertyDictionary() override;

  // An empty name is ignored; an id already present takes the new name.
  void SetName(std::uint32_t id, const CString& name);
  // The id of the first entry with exactly that name; 0 when absent.
  std::uint32_t FindId(const CString& name) const;
  void Clear();

  std::uint32_t GetCount() const { return Count(); }
  // Entries in the order they were added; null past the end.
  const Entry* GetEntry(std::uint32_t index) const;

private:
  Entry* At(std::uint32_t index) const { return static_cast<Entry*>(GetObject(index)); }
};
