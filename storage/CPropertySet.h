// CPropertySet: what the property-set writer and reader share: the header
// fields, the owned sections and the owned property stream; and the names
// and format identifiers of the standard property sets.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CBlockList.h"
#include "storage/StorageErrors.h"

class CBinaryStream;
class CPropertySection;
class CStreamContainer;

// The standard property-set streams: their names begin with the byte 5.
constexpr const char PROPERTYSET_SUMMARY_INFORMATION[] = "\005SummaryInformation";
constexpr const char PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION[] = "\005DocumentSummaryInformation";

// Format identifiers as stored in a property set.
// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
constexpr std::uint8_t FMTID_SUMMARY_INFORMATION[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                        0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
// {D5CDD502-2E9C-101B-9397-08002B2CF9AE}
constexpr std::uint8_t FMTID_DOCUMENT_SUMMARY_INFORMATION[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                                 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
// {D5CDD505-2E9C-101B-9397-08002B2CF9AE}
constexpr std::uint8_t FMTID_USER_DEFINED_PROPERTIES[16] = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                            0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

class CPropertySet {
public:
  static constexpr std::uint32_t HEADER_SIZE = 28;
  static constexpr std::uint32_t SECTION_LIST_ENTRY_SIZE = 20;

  CPropertySet(const CPropertySet&) = delete;
  CPropertySet& operator=(const CPropertySet&) = delete;
  virtual ~CPropertySet();

  bool IsValid() const { return m_valid != 0; }
  std::uint32_t GetSectionCount() const { return m_sections.Count(); }
  const CPropertySection* GetSection(std::uint32_t index) const;

  std::uint16_t GetByteOrder() const { return m_byteOrder; }
  std::uint16_t GetFormat() const { return m_format; }
  std::uint16_t GetOsVersion() const { return m_osVersion; }
  std::uint16_t GetPlatform() const { return m_platform; }
  const std::uint8_t* GetClassId() const { return m_classId; }

protected:
  CPropertySet() = default;
  // Takes the stream over when the container gives one and makes the set valid.
  void AttachStream(CBinaryStream* stream);
  void FreeSections();

  CBlockList m_sections{1024, 16, 16};
  std::uint32_t m_valid = 0;
  CBinaryStream* m_stream = nullptr;
  std::uint16_t m_byteOrder = 0xFFFE;
  std::uint16_t m_format = 0;
  std::uint16_t m_osVersion = 4;
  std::uint16_t m_platform = 2;
  std::uint8_t m_classId[16] = {};
};

class CPropertySetWriter : public CPropertySet {
public:
  // Opens (or creates) the named stream for reading and writing; without it
  // the writer stays invalid and writes nothing.
  CPropertySetWriter(CStreamContainer& storage, const CString& streamName);

  // Appends a copy; the caller keeps its own section.
  void AddSection(const CPropertySection& section);
  void Write();
};

class CPropertySetReader : public CPropertySet {
public:
  // Opens the named stream for reading when the storage holds it; otherwise
  // the reader stays invalid.
  CPropertySetReader(CStreamContainer& storage, const CString& streamName);
  // Over a stream of the caller's, which the reader takes over; null leaves
  // it invalid.
  explicit CPropertySetReader(CBinaryStream* stream);

  // Reads the whole set. Counts and offsets that point outside the stream
  // are not followed. A section list whose sections overlap (two entries
  // naming one section, or one section's property table running into
  // another's) leaves the set without sections, as a set that cannot be read.
  // True when the set was read; false for a missing stream (IsValid tells)
  // and for a set that cannot be read.
  bool Read();
  const CPropertySection* FindSection(const std::uint8_t* formatId) const;
};
