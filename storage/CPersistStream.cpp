// Stream for graphs of persistent objects: each object written once, later occurrences as back references.
#include "storage/CPersistStream.h"

#include "storage/CRefObjectList.h"

namespace {

// Saves and loads graphs of objects over another binary stream, replacing repeated pointers with
// numbers. WriteObject gives an unknown object an index in m_slots and writes its class and data,
// while a listed object becomes a short back reference. ReadObject hands out indexes in the same
// order, so those numbers resolve on load. Save and Load may call back into both, which makes them
// recursive. The device methods pass transfers to the underlying stream and copy its errors here.
constexpr std::uint8_t NO_OBJECT = 0x80;
constexpr std::uint8_t HAS_DATA = 0x40;
constexpr std::uint8_t HAS_CLASS = 0x20;
constexpr std::uint8_t MARKER = 0x10;

}  // namespace

CPersistStream::CPersistStream(CPersistClassManager* manager, CBinaryStream* underlying, std::uint32_t startIndex)
    : m_manager(manager), m_stream(underlying), m_startIndex(startIndex) {
  if (m_stream) {
    SetVersion(m_stream->GetVersion());
    SetError(m_stream->GetError());
    Seek(m_stream->Tell());
  }
}

CPersistStream::CPersistStream(CPersistClassManager* manager, CBinaryStream* underlying, CPersistStream* parent)
    : CPersistStream(manager, underlying, parent ? parent->LastIndex() + 1 : 1) {
  m_parent = parent;
}

std::uint32_t CPersistStream::LastIndex() const {
  for (std::size_t slot = m_slots.size(); slot-- > 0;)
    if (m_slots[slot]) return m_startIndex + static_cast<std::uint32_t>(slot);
  return m_startIndex - 1;
}

void CPersistStream::TakeUnderlyingError() {
  if (m_stream && m_stream->GetError() != STG_OK) SetError(m_stream->GetError());
}

void CPersistStream::ResetError() {
  CBinaryStream::ResetError();
  // Without this the next transfer would copy the old error back up.
  if (m_stream) m_stream->ResetError();
}

void CPersistStream::SetStream(CBinaryStream* underlying) {
  if (underlying == m_stream) return;
  // Must come before the switch, because device calls go to whatever m_stream points at; the old
  // stream then receives the error gathered so far.
  Flush();
  if (m_stream) m_stream->SetError(GetError());
  m_stream = underlying;
  ClearError();
  if (m_stream) {
    SetVersion(m_stream->GetVersion());
    SetError(m_stream->GetError());
    Seek(m_stream->Tell());
  }
}

// The stream is unbuffered, so its position is the underlying stream's
// position whenever the two agree; nested streams share one underlying
// stream, so each transfer first puts it where this stream stands.
std::uint32_t CPersistStream::ReadDevice(void* buffer, std::uint32_t count) {
  if (!m_stream) return 0;
  if (m_stream->Tell() != Tell()) m_stream->Seek(Tell());
  const std::uint32_t read = m_stream->Read(buffer, count);
  TakeUnderlyingError();
  return read;
}

std::uint32_t CPersistStream::WriteDevice(const void* buffer, std::uint32_t count) {
  if (!m_stream) return 0;
  if (m_stream->Tell() != Tell()) m_stream->Seek(Tell());
  const std::uint32_t written = m_stream->Write(buffer, count);
  TakeUnderlyingError();
  return written;
}

std::uint32_t CPersistStream::SeekDevice(std::uint32_t position) {
  if (!m_stream) return 0;
  const std::uint32_t result = m_stream->Seek(position);
  TakeUnderlyingError();
  return result;
}

void CPersistStream::SetDeviceSize(std::uint32_t size) {
  if (!m_stream) return;
  m_stream->SetStreamSize(size);
  TakeUnderlyingError();
}

// The highest set bit of the first byte tells the length: 1, 2, 4 or 5 bytes. For example 300
// (0x12C) is written as 0x41 0x2C, and ReadCompressed rebuilds it as 1 << 8 | 0x2C.
void CPersistStream::WriteCompressed(std::uint32_t value) {
  if (value <= 0x7F) {
    WriteUChar(static_cast<unsigned char>(0x80 | value));
  } else if (value <= 0x3FFF) {
    WriteUChar(static_cast<unsigned char>(0x40 | value >> 8));
    WriteUChar(static_cast<unsigned char>(value));
  } else if (value <= 0x1FFFFFFF) {
    WriteUChar(static_cast<unsigned char>(0x20 | value >> 24));
    WriteUChar(static_cast<unsigned char>(value >> 16));
    WriteUInt16(static_cast<std::uint16_t>(value));
  } else {
    WriteUChar(0x10);
    WriteUInt32(value);
  }
}

std::uint32_t CPersistStream::ReadCompressed() {
  unsigned char first = 0;
  ReadUChar(first);
  if (first & 0x80) return first & 0x7F;
  unsigned char b = 0;
  if (first & 0x40) {
    ReadUChar(b);
    return static_cast<std::uint32_t>(first & 0x3F) << 8 | b;
  }
  if (first & 0x20) {
    std::uint16_t low = 0;
    ReadUChar(b);
    ReadUInt16(low);
    return static_cast<std::uint32_t>(first & 0x1F) << 24 | static_cast<std::uint32_t>(b) << 16 | low;
  }
  if ((first & 0x10) && (first & 0x0F) == 0) {
    std::uint32_t value = 0;
    ReadUInt32(value);
    return value;
  }
  SetError(STG_E_FORMAT);
  return 0;
}

// Falls back to the parent chain, so a nested stream refers to its parent's objects instead of
// writing them again; 0 means that no stream in the chain knows the object.
std::uint32_t CPersistStream::GetIndex(const CPersistObject* object) const {
  const auto it = m_objectToIndex.find(object);
  if (it != m_objectToIndex.end()) return it->second;
  return m_parent ? m_parent->GetIndex(object) : 0;
}

CPersistObject* CPersistStream::GetObject(std::uint32_t index) const {
  if (index >= m_startIndex) {
    const std::uint32_t slot = index - m_startIndex;
    return slot < m_slots.size() ? m_slots[slot] : nullptr;
  }
  return m_parent ? m_parent->GetObject(index) : nullptr;
}

// Searches circularly from the last slot used and appends when none is free: with slots A, empty,
// C and m_lastSlot 2 it tries 2, 0, then 1, and returns m_startIndex + 1. No reference is taken,
// so the object must be removed before it is destroyed.
std::uint32_t CPersistStream::AddObject(CPersistObject* object) {
  std::size_t slot = m_slots.size();
  for (std::size_t n = 0; n < m_slots.size(); ++n) {
    const std::size_t candidate = (m_lastSlot + n) % m_slots.size();
    if (!m_slots[candidate]) {
      slot = candidate;
      break;
    }
  }
  if (slot == m_slots.size()) m_slots.push_back(nullptr);
  m_slots[slot] = object;
  m_lastSlot = static_cast<std::uint32_t>(slot);
  const std::uint32_t index = m_startIndex + static_cast<std::uint32_t>(slot);
  m_objectToIndex[object] = index;
  return index;
}

void CPersistStream::RemoveObject(CPersistObject* object) {
  const auto it = m_objectToIndex.find(object);
  if (it == m_objectToIndex.end()) return;
  // The slot is emptied, not erased, since the indexes of later objects depend on their slot
  // numbers.
  m_slots[it->second - m_startIndex] = nullptr;
  m_objectToIndex.erase(it);
}

std::uint32_t CPersistStream::WriteLenPlaceholder() {
  WriteUInt32(0);
  return Tell();
}

// Takes the position just after the placeholder. If that is 104 and writing ended at 150, it
// stores 46 at 100 and returns to 150 so that output continues there.
void CPersistStream::FillLen(std::uint32_t position) {
  const std::uint32_t end = Tell();
  Seek(position - 4);
  WriteUInt32(end - position);
  Seek(end);
}

std::uint32_t CPersistStream::ReadLen(std::uint32_t* positionAfter) {
  std::uint32_t length = 0;
  ReadUInt32(length);
  if (positionAfter) *positionAfter = Tell();
  return length;
}

void CPersistStream::WriteNewObjectRecord(CPersistObject* object, std::uint32_t index) {
  WriteUChar(RECORD_NEW_OBJECT);
  WriteCompressed(index);
  WriteCompressed(object->GetClassId());
  const std::uint32_t start = WriteLenPlaceholder();
  object->Save(*this);
  FillLen(start);
}

void CPersistStream::WriteObject(CPersistObject* object) {
  if (!object) {
    WriteUChar(RECORD_NULL);
    return;
  }
  if (const std::uint32_t index = GetIndex(object)) {
    WriteUChar(RECORD_BACK_REFERENCE);
    WriteCompressed(index);
    WriteCompressed(object->GetClassId());
    return;
  }
  // Listed before its Save runs, so an object that reaches itself through its members is written
  // as a back reference instead of recursing without end.
  WriteNewObjectRecord(object, AddObject(object));
}

CPersistObject* CPersistStream::ReadObject(bool registerObject) {
  unsigned char header = 0;
  ReadUChar(header);
  if (header & NO_OBJECT) return nullptr;
  const unsigned low = header & 0x0F;
  std::uint32_t index = 0, classId = 0;
  // An index follows in 0x70 and 0x30 records, but not after a header of 0x40 alone. For a new
  // object it is read and dropped, because AddObject assigns the number.
  if ((low != 0 && (header & MARKER)) || (low == 0 && ((header & HAS_CLASS) || !(header & HAS_DATA))))
    index = ReadCompressed();
  if (header & (HAS_CLASS | HAS_DATA)) classId = ReadCompressed();
  if (low != 0) SetError(STG_E_FORMAT);
  if (GetError() != STG_OK) return nullptr;
  if (!(header & HAS_DATA)) return GetObject(index);

  const PersistCreateFunction create =
      m_manager ? m_manager->Get(static_cast<std::uint16_t>(classId)) : CPersistClassManager::EmptyFunction();
  // The length is only stepped over; Load must consume exactly its own data for the next record to
  // line up.
  if (header & HAS_CLASS) ReadLen(nullptr);
  // The lookup above used the low 16 bits, so 0x10005 would pass as class 5 without the range
  // test.
  if (CPersistClassManager::IsEmptyFunction(create) || classId > 0xFFFF) {
    SetError(STG_E_FORMAT);
    return nullptr;
  }
  if (m_nesting >= MAX_NESTING) {
    SetError(STG_E_FORMAT);
    return nullptr;
  }
  CPersistObject* object = nullptr;
  create(&object);
  if (!object) {
    SetError(STG_E_FORMAT);
    return nullptr;
  }
  object->AddRef();
  // Registered before Load, in step with WriteObject, so that its members get the same indexes as
  // when written and can refer back to it.
  if (registerObject) AddObject(object);
  ++m_nesting;
  object->Load(*this);
  --m_nesting;
  // Give up the creator's hold: fresh again, unless the load itself handed
  // out references, in which case only ours goes.
  if (object->RefCount() == 1)
    object->MarkFresh();
  else
    object->DropReference();
  return object;
}

void CPersistStream::WriteObjectTable(CBinaryStream& target) {
  CBinaryStream* previous = m_stream;
  SetStream(&target);
  WriteUChar(0);
  std::uint32_t count = 0;
  for (CPersistObject* object : m_slots) count += object != nullptr;
  WriteUInt32(count);
  for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
    if (m_slots[slot]) WriteNewObjectRecord(m_slots[slot], m_startIndex + static_cast<std::uint32_t>(slot));
  // The switch back hands any error to the target and takes up the previous stream's state, so
  // failures are to be looked for in the target.
  SetStream(previous);
}

void CPersistStream::ReadObjectTable(CBinaryStream& source, CRefObjectList& objects) {
  CBinaryStream* previous = m_stream;
  SetStream(&source);
  unsigned char zero = 0;
  std::uint32_t count = 0;
  ReadUChar(zero);
  ReadUInt32(count);
  // The count comes from the file: stop at the first error or the end of data.
  for (std::uint32_t i = 0; i < count && GetError() == STG_OK && !IsEof(); ++i) {
    CPersistObject* object = ReadObject(true);
    if (object) objects.Append(object);
  }
  // As in WriteObjectTable, an error met on the way ends up in the source stream.
  SetStream(previous);
}
