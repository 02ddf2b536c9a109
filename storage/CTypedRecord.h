// Small records of the object layer that carry a run-time type marker, and the plain two-word record.
#pragma once

#include "storage/RuntimeType.h"

#include <cstdint>

class CTypedRecord {
public:
  virtual ~CTypedRecord() = default;
  STORAGE_DECLARE_RUNTIME_TYPE();
};

class CTypedValuePair : public CTypedRecord {
public:
  CTypedValuePair(std::uint32_t first, std::uint32_t second) : m_first(first), m_second(second) {}
  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  std::uint32_t First() const { return m_first; }
  std::uint32_t Second() const { return m_second; }

private:
  std::uint32_t m_first;
  std::uint32_t m_second;
};

// Equal when the second words agree and either the second word is 0 or the
// first words agree too.
struct CPlainRecord {
  std::uint32_t first = 0;
  std::uint32_t second = 0;

  bool operator==(const CPlainRecord& other) const {
    return second == other.second && (second == 0 || first == other.first);
  }
};
