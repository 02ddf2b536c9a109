// CPropertySection: one section of a property set, its properties kept as
// raw value bytes sorted by id.
#include "storage/CPropertySection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "storage/CBinaryStream.h"
#include "storage/CMemoryStream.h"
#include "storage/CPropertyDictionary.h"
#include "storage/CPropertySectionReader.h"

namespace {

std::uint32_t PaddedSize(std::uint32_t size) { return (size + 3u) & ~3u; }

// Bytes after the type code of a fixed-size type; 0 for any other type.
std::uint32_t FixedValueSize(std::uint32_t type) {
  switch (type) {
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
      return 2;
    case VT_I4:
    case VT_R4:
    case VT_DISPATCH:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME:
      return 8;
    default:
      return 0;
  }
}

// Bytes per unit of the length in front of a length-prefixed type; 0 for any
// other type.
std::uint32_t LengthUnit(std::uint32_t type) {
  switch (type) {
    case VT_BSTR:
    case VT_LPSTR:
    case VT_BLOB:
    case VT_BLOB_OBJECT:
    case VT_CF:
      return 1;
    case VT_LPWSTR:
      return 2;
    default:
      return 0;
  }
}

// Reads a 32-bit value at start + offset when it lies within available bytes.
bool ReadAt(CBinaryStream& stream, std::uint32_t start, std::uint64_t offset, std::uint64_t available,
            std::uint32_t& value) {
  if (offset + 4 > available) return false;
  stream.Seek(static_cast<std::uint32_t>(start + offset));
  stream.ReadUInt32(value);
  return stream.GetError() == STG_OK && !stream.IsEof();
}

// The size of the typed value at start, or 0 when its type is unknown or it
// does not fit in the available bytes. walked gets how far into the value
// the measuring looked, whether it succeeded or not.
std::uint32_t MeasureValue(CBinaryStream& stream, std::uint32_t start, std::uint64_t available,
                           std::uint64_t& walked) {
  walked = 4;
  std::uint32_t type = 0;
  if (!ReadAt(stream, start, 0, available, type)) return 0;
  std::uint64_t size = 4;
  std::uint32_t count = 1;
  const bool vector = (type & VT_VECTOR) != 0;
  if (vector) {
    walked = 8;
    if (!ReadAt(stream, start, size, available, count)) return 0;
    type &= ~VT_VECTOR;
    size += 4;
  }
  const bool variants = vector && type == VT_VARIANT;
  if (!variants && FixedValueSize(type) != 0) {
    size += std::uint64_t{count} * FixedValueSize(type);
    return size <= available ? static_cast<std::uint32_t>(size) : 0;
  }
  // Every element takes at least four bytes, so a count the data cannot hold
  // ends the loop early.
  for (std::uint32_t i = 0; i < count; ++i) {
    walked = size + 4;
    std::uint32_t elementType = type;
    if (variants) {
      if (!ReadAt(stream, start, size, available, elementType)) return 0;
      size += 4;
      walked = size + 4;
    }
    if (const std::uint32_t fixed = FixedValueSize(elementType); fixed != 0) {
      size += fixed;
    } else if (const std::uint32_t unit = LengthUnit(elementType); unit != 0) {
      std::uint32_t length = 0;
      if (!ReadAt(stream, start, size, available, length)) return 0;
      size += 4 + std::uint64_t{length} * unit;
    } else {
      return 0;
    }
    if (size > available) return 0;
  }
  walked = size;
  return static_cast<std::uint32_t>(size);
}

// The size of the dictionary at start, or 0 when it does not fit; walked as
// for MeasureValue.
std::uint32_t MeasureDictionary(CBinaryStream& stream, std::uint32_t start, std::uint64_t available,
                                std::uint64_t& walked) {
  walked = 4;
  std::uint32_t count = 0;
  if (!ReadAt(stream, start, 0, available, count)) return 0;
  std::uint64_t size = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    walked = size + 8;
    std::uint32_t length = 0;
    if (!ReadAt(stream, start, size + 4, available, length)) return 0;
    size += 8 + std::uint64_t{length};
    if (size > available) return 0;
  }
  walked = size;
  return static_cast<std::uint32_t>(size);
}

// The size of a stream, found without disturbing its position.
std::uint32_t StreamEnd(CBinaryStream& stream) {
  const std::uint32_t position = stream.Tell();
  const std::uint32_t end = stream.Seek(STREAM_SEEK_END_POS);
  stream.Seek(position);
  return end;
}

}  // namespace

CPropertySection::CPropertySection(const std::uint8_t* formatId) : CBlockList(1024, 16, 16) {
  std::memcpy(m_formatId, formatId, FORMAT_ID_SIZE);
}

CPropertySection::CPropertySection(const CPropertySection& other) : CBlockList(1024, 16, 16) {
  std::memcpy(m_formatId, other.m_formatId, FORMAT_ID_SIZE);
  CopyEntries(other);
}

CPropertySection& CPropertySection::operator=(const CPropertySection& other) {
  if (this == &other) return *this;
  FreeEntries();
  std::memcpy(m_formatId, other.m_formatId, FORMAT_ID_SIZE);
  CopyEntries(other);
  return *this;
}

CPropertySection::~CPropertySection() { FreeEntries(); }

void CPropertySection::FreeEntries() {
  for (std::uint32_t i = 0; i < Count(); ++i) {
    delete[] At(i)->data;
    delete At(i);
  }
  Clear();
}

void CPropertySection::CopyEntries(const CPropertySection& other) {
  for (std::uint32_t i = 0; i < other.Count(); ++i) {
    const CPropertyEntry* entry = other.At(i);
    SetProperty(entry->id == 0 ? DICTIONARY_ID : entry->id, entry->data, entry->size);
  }
}

const CPropertyEntry* CPropertySection::GetProperty(std::uint32_t index) const {
  return index < Count() ? At(index) : nullptr;
}

const CPropertyEntry* CPropertySection::FindProperty(std::uint32_t id) const {
  // The entries are kept sorted by id.
  std::uint32_t low = 0;
  std::uint32_t high = Count();
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (At(middle)->id < id)
      low = middle + 1;
    else
      high = middle;
  }
  return low < Count() && At(low)->id == id ? At(low) : nullptr;
}

void CPropertySection::SetProperty(std::uint32_t id, const void* data, std::uint32_t size) {
  if (id == 0) return;
  if (id == DICTIONARY_ID) id = 0;
  auto* copy = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size];
  if (copy == nullptr) return;
  if (size > 0) std::memcpy(copy, data, size);
  // Ids usually come in ascending order (a section being read or copied),
  // and appending then costs nothing.
  if (Count() == 0 || static_cast<CPropertyEntry*>(Last())->id < id) {
    Insert(new CPropertyEntry{id, size, copy}, NPOS);
    return;
  }
  std::uint32_t pos = 0;
  while (pos < Count() && At(pos)->id < id) ++pos;
  if (pos < Count() && At(pos)->id == id) {
    delete[] At(pos)->data;
    At(pos)->data = copy;
    At(pos)->size = size;
    return;
  }
  Insert(new CPropertyEntry{id, size, copy}, pos);
}

void CPropertySection::SetPropertyFromStream(std::uint32_t id, CMemoryStream& stream) {
  const auto* block = static_cast<const std::uint8_t*>(stream.GetBlock());
  SetProperty(id, block, block != nullptr ? stream.GetEndOfData() : 0);
}

void CPropertySection::SetDictionary(const CPropertyDictionary& dictionary) {
  CMemoryStream stream(512, 64);
  stream.WriteUInt32(dictionary.GetCount());
  for (std::uint32_t i = 0; i < dictionary.GetCount(); ++i) {
    const CPropertyDictionary::Entry* entry = dictionary.GetEntry(i);
    const auto length = static_cast<std::uint32_t>(entry->name.GetLength()) + 1;
    stream.WriteUInt32(entry->id);
    stream.WriteUInt32(length);
    stream.Write(entry->name.c_str(), length);
  }
  if (stream.GetError() == STG_OK) SetPropertyFromStream(DICTIONARY_ID, stream);
}

int CPropertySection::CopyPropertyToStream(std::uint32_t id, CPropertySectionReader& stream) const {
  if (id == 0) return 0;
  const CPropertyEntry* entry = FindProperty(id);
  if (entry == nullptr) return 0;
  stream.Reset();
  stream.Write(entry->data, entry->size);
  stream.Seek(0);
  return 1;
}

int CPropertySection::ReadDictionary(CPropertyDictionary& dictionary) const {
  dictionary.Clear();
  const CPropertyEntry* entry = FindProperty(0);
  if (entry == nullptr) return 0;
  CMemoryStream stream(entry->data, entry->size, STG_READ);
  const std::uint64_t available = entry->size;
  std::uint32_t count = 0;
  if (!ReadAt(stream, 0, 0, available, count)) return 0;
  std::uint64_t offset = 4;
  int processed = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    if (!ReadAt(stream, 0, offset, available, id) || !ReadAt(stream, 0, offset + 4, available, length)) break;
    offset += 8;
    if (length > available - offset) break;
    const std::uint8_t* bytes = entry->data + offset;
    offset += length;
    if (length == 0) {
      ++processed;
      continue;
    }
    CString name;
    if (length >= 2 && bytes[length - 2] == 0) {
      // A zero before the last byte marks a name of 16-bit characters.
      std::u16string wide(length / 2, u'\0');
      for (std::uint32_t c = 0; c < length / 2; ++c)
        wide[c] = static_cast<char16_t>(bytes[2 * c] | (bytes[2 * c + 1] << 8));
      wide.resize(length / 2 - 1);
      name = CString(Utf16ToCodePage(wide, CP_ACP).c_str());
    } else if (length > 1) {
      name = CString(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
      name = CString(name.c_str());
    }
    if (name.IsEmpty()) break;
    dictionary.SetName(id, name);
    ++processed;
  }
  return processed > 0 ? 1 : 0;
}

std::uint32_t CPropertySection::TableSize(CBinaryStream& stream) {
  const std::uint32_t start = stream.Tell();
  const std::uint32_t end = StreamEnd(stream);
  const std::uint64_t available = end > start ? end - start : 0;
  std::uint32_t count = 0;
  std::uint64_t size = available;
  if (ReadAt(stream, start, 4, available, count)) size = 8 + 8 * std::min<std::uint64_t>(count, (available - 8) / 8);
  stream.Seek(start);
  return static_cast<std::uint32_t>(size);
}

void CPropertySection::Read(CBinaryStream& stream) {
  std::uint64_t budget = kValueBudgetFactor * std::uint64_t{StreamEnd(stream)};
  Read(stream, budget);
}

void CPropertySection::Read(CBinaryStream& stream, std::uint64_t& valueBudget) {
  const std::uint32_t start = stream.Tell();
  const std::uint32_t end = StreamEnd(stream);
  const std::uint64_t available = end > start ? end - start : 0;
  std::uint32_t sectionSize = 0;
  std::uint32_t count = 0;
  if (!ReadAt(stream, start, 0, available, sectionSize) || !ReadAt(stream, start, 4, available, count)) {
    stream.Seek(start);
    return;
  }
  // Only the entries that the stream holds are looked at.
  const std::uint64_t fitting = (available - 8) / 8;
  if (count > fitting) count = static_cast<std::uint32_t>(fitting);
  struct Value {
    std::uint32_t id;
    std::uint32_t size;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  std::vector<Value> values;
  for (std::uint32_t i = 0; i < count && stream.GetError() == STG_OK; ++i) {
    const std::uint64_t entryOffset = 8 + std::uint64_t{i} * 8;
    std::uint32_t id = 0;
    std::uint32_t offset = 0;
    if (!ReadAt(stream, start, entryOffset, available, id) || !ReadAt(stream, start, entryOffset + 4, available, offset))
      break;
    if (offset >= available) continue;
    const std::uint32_t valueStart = start + offset;
    // Values are measured no further than the budget left, which every look
    // into a value spends: many entries naming one large value cannot make
    // reading cost more than a small multiple of the stream.
    const std::uint64_t valueRoom = std::min(available - offset, valueBudget);
    std::uint64_t walked = 0;
    const std::uint32_t size = id == 0 ? MeasureDictionary(stream, valueStart, valueRoom, walked)
                                       : MeasureValue(stream, valueStart, valueRoom, walked);
    valueBudget -= std::min(std::max<std::uint64_t>(walked, size), valueBudget);
    if (size == 0) continue;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    if (!bytes) continue;
    stream.Seek(valueStart);
    if (stream.Read(bytes.get(), size) != size) continue;
    values.push_back(Value{id, size, std::move(bytes)});
  }
  // Stored in id order, every entry appends; of entries with the same id the
  // last one read wins, as if each had replaced the one before.
  std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.id < b.id; });
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i + 1 < values.size() && values[i + 1].id == values[i].id) continue;
    SetProperty(values[i].id == 0 ? DICTIONARY_ID : values[i].id, values[i].bytes.get(), values[i].size);
  }
  stream.Seek(static_cast<std::uint32_t>(start + (sectionSize < available ? sectionSize : available)));
}

void CPropertySection::Write(CBinaryStream& stream) const {
  static const std::uint8_t padding[3] = {0, 0, 0};
  const std::uint32_t start = stream.Tell();
  stream.WriteUInt32(0);
  stream.WriteUInt32(Count());
  std::uint32_t offset = 8 + 8 * Count();
  for (std::uint32_t i = 0; i < Count(); ++i) {
    stream.WriteUInt32(At(i)->id);
    stream.WriteUInt32(offset);
    offset += PaddedSize(At(i)->size);
  }
  for (std::uint32_t i = 0; i < Count(); ++i) {
    stream.Write(At(i)->data, At(i)->size);
    stream.Write(padding, PaddedSize(At(i)->size) - At(i)->size);
  }
  const std::uint32_t end = stream.Tell();
  stream.Seek(start);
  stream.WriteUInt32(end - start);
  stream.Seek(end);
}
