// CPropertySection: one section of a property set, its properties kept as
// raw value bytes sorted by id.
#pragma once

#include <cstdint>

#include "storage/CBlockList.h"

class CBinaryStream;
class CMemoryStream;
class CPropertyDictionary;
class CPropertySectionReader;

// One property: the value's bytes begin with its 32-bit type code, or, for
// the dictionary (id 0), with its entry count.
struct CPropertyEntry {
  std::uint32_t id;
  std::uint32_t size;
  std::uint8_t* data;
};

class CPropertySection : private CBlockList {
public:
  static constexpr std::uint32_t FORMAT_ID_SIZE = 16;
  // SetProperty takes this id for the dictionary, since 0 is ignored there.
  static constexpr std::uint32_t DICTIONARY_ID = 0xFFFFFFFFu;

  explicit CPropertySection(const std::uint8_t* formatId);
  CPropertySection(const CPropertySection& other);
  CPropertySection& operator=(const CPropertySection& other);
  ~CPropertySection() override;

  const std::uint8_t* GetFormatId() const { return m_formatId; }
  std::uint32_t GetPropertyCount() const { return Count(); }
  // In ascending id order; null past the end.
  const CPropertyEntry* GetProperty(std::uint32_t index) const;
  const CPropertyEntry* FindProperty(std::uint32_t id) const;

  // Stores a copy of the bytes under the id, replacing an entry of that id.
  void SetProperty(std::uint32_t id, const void* data, std::uint32_t size);
  // Stores the stream's whole content; its position is kept.
  void SetPropertyFromStream(std::uint32_t id, CMemoryStream& stream);
  void SetDictionary(const CPropertyDictionary& dictionary);
  // Puts the property's bytes into the stream, rewound; 0 when there is no
  // such property (or the id is 0), else 1.
  int CopyPropertyToStream(std::uint32_t id, CPropertySectionReader& stream) const;
  // Replaces the dictionary with the names held in property 0; 1 when at
  // least one entry was processed.
  int ReadDictionary(CPropertyDictionary& dictionary) const;

  // Reads the section that begins at the stream's position. Nothing outside
  // the stream is trusted: a property whose value does not lie wholly
  // within the stream, or whose type is unknown, is left out. Measuring and
  // copying values spends at most kValueBudgetFactor times the stream's size;
  // a value that would go beyond that is left out too, so that many entries
  // naming one large value cost no more than a set a writer makes.
  void Read(CBinaryStream& stream);
  // The same, spending from the caller's budget and lowering it by what was
  // used, so that the sections of one set share one bound.
  void Read(CBinaryStream& stream, std::uint64_t& valueBudget);
  // The bytes that the section header and property table at the stream's
  // position take, as Read reads them (a count is cut to what the stream
  // holds); the position is kept.
  static std::uint32_t TableSize(CBinaryStream& stream);
  static constexpr std::uint64_t kValueBudgetFactor = 2;
  void Write(CBinaryStream& stream) const;

private:
  CPropertyEntry* At(std::uint32_t index) const { return static_cast<CPropertyEntry*>(GetObject(index)); }
  void FreeEntries();
  void CopyEntries(const CPropertySection& other);

  std::uint8_t m_formatId[FORMAT_ID_SIZE];
};
