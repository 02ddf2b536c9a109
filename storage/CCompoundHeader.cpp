// CCompoundHeader: reading, checking and writing the compound-file header.
#include "storage/CCompoundHeader.h"

#include <cstring>

#include "storage/CBinaryStream.h"
#include "storage/CPageCache.h"

// Moves the fixed header between a stream and separate fields in memory. Load and Store visit the
// same fields in the same order, so a change to one needs its match in the other. Check stands
// apart from Load, which lets a caller tell an unreadable stream from a file of another kind.
// Setters mark the header dirty only when a value differs, and Store writes nothing without that
// mark.
const std::uint8_t CCompoundHeader::kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void CCompoundHeader::Clear() {
  std::memset(m_signature, 0, sizeof m_signature);
  std::memset(m_classId, 0, sizeof m_classId);
  m_version = 0;
  m_byteOrder = m_pageShift = m_smallShift = 0;
  m_tablePages = m_directoryStart = 0;
  m_reserved = m_threshold = 0;
  m_smallTableStart = m_smallTablePages = m_extensionStart = m_extensionPages = 0;
  std::memset(m_slots, 0, sizeof m_slots);
  m_dirty = false;
}

// Clear runs first, so fields not named here, such as the page counts, stay zero. Shifts 9 and 6
// give pages of 1 << 9 = 512 bytes and small pages of 1 << 6 = 64.
void CCompoundHeader::Initialise() {
  Clear();
  std::memcpy(m_signature, kSignature, sizeof m_signature);
  m_version = kNewVersion;
  m_byteOrder = 0xFFFE;
  m_pageShift = 9;
  m_smallShift = 6;
  m_threshold = kDefaultThreshold;
  m_extensionStart = -2;
  m_directoryStart = -2;
  m_smallTableStart = -2;
  for (std::int32_t& slot : m_slots) slot = -1;
  m_dirty = true;
}

bool CCompoundHeader::Load(CBinaryStream& stream) {
  stream.Seek(0);
  stream.Read(m_signature, sizeof m_signature);
  // Read as raw bytes: the class id stays in file order, as it is written.
  stream.Read(m_classId, sizeof m_classId);
  stream.ReadUInt32(m_version).ReadUInt16(m_byteOrder).ReadUInt16(m_pageShift).ReadUInt16(m_smallShift);
  // These ten bytes are read only to move the stream on; Store writes zeros in their place.
  std::uint8_t skipped[10];
  stream.Read(skipped, sizeof skipped);
  stream.ReadInt32(m_tablePages).ReadInt32(m_directoryStart).ReadUInt32(m_reserved).ReadUInt32(m_threshold);
  stream.ReadInt32(m_smallTableStart).ReadInt32(m_smallTablePages);
  stream.ReadInt32(m_extensionStart).ReadInt32(m_extensionPages);
  // The fields before the slots take 76 bytes; 109 slots of 4 bytes add 436, which makes 512.
  for (std::int32_t& slot : m_slots) stream.ReadInt32(slot);
  m_dirty = false;
  return stream.GetError() == 0 && !stream.IsEof();
}

// The shift drops the low half of the version: 0x0003003B becomes 3, so the minor number is not
// judged.
bool CCompoundHeader::Check() const {
  return std::memcmp(m_signature, kSignature, sizeof kSignature) == 0 && (m_version >> 16) == 3;
}

bool CCompoundHeader::Store(CPageCache& cache) {
  if (!m_dirty) return true;
  CBinaryStream* stream = cache.GetStream();
  if (stream == nullptr) return false;
  stream->Seek(0);
  // The class id is held in file order already, so it goes out as it stands.
  stream->Write(m_signature, sizeof m_signature);
  stream->Write(m_classId, sizeof m_classId);
  stream->WriteUInt32(m_version).WriteUInt16(m_byteOrder).WriteUInt16(m_pageShift).WriteUInt16(m_smallShift);
  const std::uint8_t zeros[10] = {};
  stream->Write(zeros, sizeof zeros);
  stream->WriteInt32(m_tablePages).WriteInt32(m_directoryStart).WriteUInt32(m_reserved).WriteUInt32(m_threshold);
  stream->WriteInt32(m_smallTableStart).WriteInt32(m_smallTablePages);
  stream->WriteInt32(m_extensionStart).WriteInt32(m_extensionPages);
  for (std::int32_t slot : m_slots) stream->WriteInt32(slot);
  cache.TakeStreamError();
  // After a failed write the mark stays, so the next Store tries again.
  m_dirty = cache.GetError() != 0;
  return cache.GetError() == 0;
}

std::int32_t CCompoundHeader::GetTableSlot(int index) const {
  return index >= 0 && index < kTableSlots ? m_slots[index] : -2;
}

void CCompoundHeader::SetTableSlot(int index, std::int32_t page) {
  if (index >= 0 && index < kTableSlots) Change(m_slots[index], page);
}

void CCompoundHeader::SetClassId(const std::uint8_t classId[16]) {
  if (std::memcmp(m_classId, classId, sizeof m_classId) != 0) {
    std::memcpy(m_classId, classId, sizeof m_classId);
    m_dirty = true;
  }
}
