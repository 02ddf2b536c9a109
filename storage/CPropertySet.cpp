// CPropertySet, CPropertySetWriter and CPropertySetReader: whole property
// sets in their streams.
#include "storage/CPropertySet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/CBinaryStream.h"
#include "storage/CPropertySection.h"
#include "storage/CStreamContainer.h"

// Moves whole property sets between a stream and a list of owned sections. The writer collects
// copies of sections and puts out the header, a list of format ids and offsets, then the sections;
// the reader checks that list before it builds any section from it. Both need a stream attached by
// their constructor, and without one the set stays invalid and neither writes nor reads. The set
// owns its sections and its stream, so the stream is flushed and deleted with it.
CPropertySet::~CPropertySet() {
  FreeSections();
  if (m_stream != nullptr) m_stream->Flush();
  delete m_stream;
}

const CPropertySection* CPropertySet::GetSection(std::uint32_t index) const {
  return index < m_sections.Count() ? static_cast<const CPropertySection*>(m_sections.GetObject(index)) : nullptr;
}

// Null leaves m_valid at 0, which is what makes Read and Write return early. A stream attached
// before is not deleted here, so this is meant to be called once per set.
void CPropertySet::AttachStream(CBinaryStream* stream) {
  if (stream == nullptr) return;
  m_stream = stream;
  m_stream->SetByteOrder(STREAM_LITTLE_ENDIAN);
  std::memset(m_classId, 0, sizeof m_classId);
  m_valid = 1;
}

void CPropertySet::FreeSections() {
  for (std::uint32_t i = 0; i < m_sections.Count(); ++i) delete static_cast<CPropertySection*>(m_sections.GetObject(i));
  m_sections.Clear();
}

CPropertySetWriter::CPropertySetWriter(CStreamContainer& storage, const CString& streamName) {
  AttachStream(storage.OpenStream(streamName, STG_SHARE_EXCLUSIVE | STG_READWRITE));
}

void CPropertySetWriter::AddSection(const CPropertySection& section) {
  m_sections.Insert(new CPropertySection(section), CBlockList::NPOS);
}

void CPropertySetWriter::Write() {
  if (!IsValid()) return;
  CBinaryStream& stream = *m_stream;
  stream.WriteUInt16(m_byteOrder).WriteUInt16(m_format).WriteUInt16(m_osVersion).WriteUInt16(m_platform);
  stream.Write(m_classId, sizeof m_classId);
  stream.WriteUInt32(m_sections.Count());
  for (std::uint32_t i = 0; i < m_sections.Count(); ++i) {
    stream.Write(GetSection(i)->GetFormatId(), CPropertySection::FORMAT_ID_SIZE);
    // The offset is not known until the section is placed, so a zero holds its four bytes for the
    // next loop to overwrite.
    stream.WriteUInt32(0);
  }
  for (std::uint32_t i = 0; i < m_sections.Count(); ++i) {
    const std::uint32_t position = stream.Tell();
    // With two sections the list ends at 28 + 2 * 20 = 68, where the first section starts; its
    // offset goes to 28 + 16 = 44 and the second one's to 64. These positions are absolute, so the
    // header has to begin at position 0.
    stream.Seek(HEADER_SIZE + CPropertySection::FORMAT_ID_SIZE + SECTION_LIST_ENTRY_SIZE * i);
    stream.WriteUInt32(position);
    stream.Seek(position);
    GetSection(i)->Write(stream);
  }
  stream.Flush();
}

CPropertySetReader::CPropertySetReader(CStreamContainer& storage, const CString& streamName) {
  if (storage.IsStream(streamName)) AttachStream(storage.OpenStream(streamName, STG_SHARE_DENYNONE | STG_NOCREATE | STG_READ));
}

CPropertySetReader::CPropertySetReader(CBinaryStream* stream) { AttachStream(stream); }

bool CPropertySetReader::Read() {
  // Sections of an earlier Read are deleted first, so pointers obtained from GetSection or
  // FindSection do not outlive another Read.
  FreeSections();
  if (!IsValid()) return false;
  CBinaryStream& stream = *m_stream;
  const std::uint32_t end = stream.Seek(STREAM_SEEK_END_POS);
  stream.Seek(0);
  if (end < HEADER_SIZE) return false;
  std::uint32_t count = 0;
  stream.ReadUInt16(m_byteOrder).ReadUInt16(m_format).ReadUInt16(m_osVersion).ReadUInt16(m_platform);
  stream.Read(m_classId, sizeof m_classId);
  stream.ReadUInt32(count);
  // A count larger than the section list the stream can hold is cut to it.
  const std::uint32_t fitting = (end - HEADER_SIZE) / SECTION_LIST_ENTRY_SIZE;
  // A stream of 100 bytes has room for (100 - 28) / 20 = 3 list entries.
  if (count > fitting) count = fitting;
  struct Listed {
    std::uint8_t formatId[CPropertySection::FORMAT_ID_SIZE];
    std::uint32_t offset;
    std::uint64_t tableEnd;
  };
  std::vector<Listed> listed;
  for (std::uint32_t i = 0; i < count; ++i) {
    Listed entry{};
    stream.Seek(HEADER_SIZE + SECTION_LIST_ENTRY_SIZE * i);
    stream.Read(entry.formatId, sizeof entry.formatId);
    stream.ReadUInt32(entry.offset);
    if (stream.GetError() != STG_OK || entry.offset >= end) continue;
    stream.Seek(entry.offset);
    // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap and slip past
    // the overlap check.
    entry.tableEnd = std::uint64_t{entry.offset} + CPropertySection::TableSize(stream);
    listed.push_back(entry);
  }
  // A writer places each section after the one before. A list whose
  // sections share their property tables (one section named many times, or
  // sections starting inside each other) is refused as a whole, as a set
  // that cannot be read: read anyway, it would cost time quadratic in its
  // size.
  std::vector<const Listed*> byOffset;
  for (const Listed& entry : listed) byOffset.push_back(&entry);
  // Once sorted by offset, comparing neighbours is enough to find an overlap. Pointers are sorted
  // rather than the entries, so the sections are still read and stored in list order.
  std::sort(byOffset.begin(), byOffset.end(), [](const Listed* a, const Listed* b) { return a->offset < b->offset; });
  for (std::size_t i = 1; i < byOffset.size(); ++i) {
    if (byOffset[i]->offset < byOffset[i - 1]->tableEnd) return false;
  }
  // One budget serves all sections: a stream of 1000 bytes allows 2000 bytes of value work in
  // total, however many sections it lists.
  std::uint64_t valueBudget = CPropertySection::kValueBudgetFactor * std::uint64_t{end};
  for (const Listed& entry : listed) {
    auto section = std::make_unique<CPropertySection>(entry.formatId);
    stream.Seek(entry.offset);
    section->Read(stream, valueBudget);
    m_sections.Insert(section.release(), CBlockList::NPOS);
  }
  // Sections read before a stream error stay in the list even though the result is false.
  return stream.GetError() == STG_OK;
}

// Where sections share a format id, the first in list order is returned; it remains owned by the
// set.
const CPropertySection* CPropertySetReader::FindSection(const std::uint8_t* formatId) const {
  for (std::uint32_t i = 0; i < m_sections.Count(); ++i) {
    if (std::memcmp(GetSection(i)->GetFormatId(), formatId, CPropertySection::FORMAT_ID_SIZE) == 0) return GetSection(i);
  }
  return nullptr;
}
