// CPropertySet, CPropertySetWriter and CPropertySetReader: whole property
// sets in their streams.
#include "storage/CPropertySet.h"

#include <cstring>
#include <memory>

#include "storage/CBinaryStream.h"
#include "storage/CPropertySection.h"
#include "storage/CStreamContainer.h"

CPropertySet::~CPropertySet() {
  FreeSections();
  if (m_stream != nullptr) m_stream->Flush();
  delete m_stream;
}

const CPropertySection* CPropertySet::GetSection(std::uint32_t index) const {
  return index < m_sections.Count() ? static_cast<const CPropertySection*>(m_sections.GetObject(index)) : nullptr;
}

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
    stream.WriteUInt32(0);
  }
  for (std::uint32_t i = 0; i < m_sections.Count(); ++i) {
    const std::uint32_t position = stream.Tell();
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

void CPropertySetReader::Read() {
  FreeSections();
  if (!IsValid()) return;
  CBinaryStream& stream = *m_stream;
  const std::uint32_t end = stream.Seek(STREAM_SEEK_END_POS);
  stream.Seek(0);
  if (end < HEADER_SIZE) return;
  std::uint32_t count = 0;
  stream.ReadUInt16(m_byteOrder).ReadUInt16(m_format).ReadUInt16(m_osVersion).ReadUInt16(m_platform);
  stream.Read(m_classId, sizeof m_classId);
  stream.ReadUInt32(count);
  // A count larger than the section list the stream can hold is cut to it.
  const std::uint32_t fitting = (end - HEADER_SIZE) / SECTION_LIST_ENTRY_SIZE;
  if (count > fitting) count = fitting;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t formatId[CPropertySection::FORMAT_ID_SIZE];
    std::uint32_t offset = 0;
    stream.Seek(HEADER_SIZE + SECTION_LIST_ENTRY_SIZE * i);
    stream.Read(formatId, sizeof formatId);
    stream.ReadUInt32(offset);
    if (stream.GetError() != STG_OK || offset >= end) continue;
    auto section = std::make_unique<CPropertySection>(formatId);
    stream.Seek(offset);
    section->Read(stream);
    m_sections.Insert(section.release(), CBlockList::NPOS);
  }
}

const CPropertySection* CPropertySetReader::FindSection(const std::uint8_t* formatId) const {
  for (std::uint32_t i = 0; i < m_sections.Count(); ++i) {
    if (std::memcmp(GetSection(i)->GetFormatId(), formatId, CPropertySection::FORMAT_ID_SIZE) == 0) return GetSection(i);
  }
  return nullptr;
}
