// The presentation record header, record index, record search and atoms.
#include "exchange/presentation/PptRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Puts the bytes together lowest first, so the result does not depend on the host's byte order or
// on alignment: 78 56 34 12 gives 0x12345678. Each byte is widened to unsigned before its shift,
// since a shift by 24 in a plain int could run into the sign bit.
std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

std::uint16_t LittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Reads an atom's header and at most size bytes of its body into a zeroed
// buffer, then steps to the atom's end; the fixed buffer never takes more
// than it holds, whatever the length says.
void ReadAtomInto(CBinaryStream& stream, std::uint8_t* buffer, std::uint32_t size) {
  // Cleared before anything can fail, so an unreadable header leaves the callers zeros to decode,
  // not uninitialised stack bytes.
  std::memset(buffer, 0, size);
  CPptRecordHeader header;
  ReadRecordHeader(stream, header);
  if (!PptStreamGood(stream)) return;
  stream.Read(buffer, std::min(header.length, size));
  // End() is 64 bits wide and Seek takes 32. An end of 0xFFFFFFFF would mean kPptSeekEnd and a
  // larger one would be cut off, so the stream then stays after the bytes read.
  if (header.End() < 0xFFFFFFFFu) stream.Seek(static_cast<std::uint32_t>(header.End()));
}

}  // namespace

// The header is filled in even when the read fails, so callers test PptStreamGood before they use
// it.
CBinaryStream& ReadRecordHeader(CBinaryStream& stream, CPptRecordHeader& header) {
  header.position = stream.Tell();
  std::uint16_t first = 0;
  std::uint16_t type = 0;
  std::uint32_t length = 0;
  stream.ReadUInt16(first).ReadUInt16(type).ReadUInt32(length);
  header.firstWord = first;
  // The first word holds two values: 0x2A1F gives version 0xF, a container, and instance 0x2A1.
  header.version = static_cast<std::uint8_t>(first & 0xF);
  header.instance = static_cast<std::uint16_t>(first >> 4);
  header.type = type;
  header.length = length;
  return stream;
}

void CPptRecordIndex::Clear() {
  m_entries.clear();
  m_cursor = 0;
}

// With keep, new entries go behind the old ones and the cursor stays where it was.
void CPptRecordIndex::Read(CBinaryStream& stream, bool keep, std::uint32_t end) {
  if (!keep) Clear();
  const std::uint32_t remembered = stream.Tell();
  std::uint64_t limit = end;
  if (end == 0) {
    CPptRecordHeader container;
    ReadRecordHeader(stream, container);
    if (!PptStreamGood(stream) || !container.IsContainer()) {
      stream.Seek(remembered);
      return;
    }
    limit = std::min<std::uint64_t>(container.End(), 0xFFFFFFFFu);
  }
  std::uint64_t position = stream.Tell();
  // Each turn moves on by at least the 8 header bytes, so records of length zero cannot stall the
  // walk.
  while (position + 8 <= limit) {
    stream.Seek(static_cast<std::uint32_t>(position));
    CPptRecordHeader header;
    ReadRecordHeader(stream, header);
    // A record that reaches past its parent has a damaged length: nothing
    // after it can be trusted.
    if (!PptStreamGood(stream) || header.End() > limit) break;
    m_entries.push_back(header);
    position = header.End();
  }
  stream.Seek(remembered);
}

// The pointer returned here and by the other lookups points into m_entries, so a later Read or
// Clear can invalidate it.
const CPptRecordHeader* CPptRecordIndex::First() {
  if (m_entries.empty()) return nullptr;
  m_cursor = 0;
  return &m_entries[0];
}

// At the last entry the cursor stays put. On a freshly filled index the cursor is already at entry
// 0, so Next without First skips that entry.
const CPptRecordHeader* CPptRecordIndex::Next() {
  if (m_cursor + 1 >= m_entries.size()) return nullptr;
  return &m_entries[++m_cursor];
}

const CPptRecordHeader* CPptRecordIndex::Last() {
  if (m_entries.empty()) return nullptr;
  m_cursor = m_entries.size() - 1;
  return &m_entries[m_cursor];
}

const CPptRecordHeader* CPptRecordIndex::Previous() {
  if (m_cursor == 0 || m_entries.empty()) return nullptr;
  return &m_entries[--m_cursor];
}

const CPptRecordHeader* CPptRecordIndex::Find(std::uint16_t type, int mode) {
  const std::size_t count = m_entries.size();
  if (count == 0) return nullptr;
  // With five entries and the cursor at 2, mode 2 tries 3 and 4, then 0, 1 and 2, so the cursor's
  // own entry comes last.
  const std::size_t start = mode == 0 ? 0 : m_cursor + 1;
  for (std::size_t i = start; i < count; ++i) {
    if (m_entries[i].type == type) {
      m_cursor = i;
      return &m_entries[i];
    }
  }
  if (mode == 2) {
    for (std::size_t i = 0; i < start && i < count; ++i) {
      if (m_entries[i].type == type) {
        m_cursor = i;
        return &m_entries[i];
      }
    }
  }
  return nullptr;
}

bool CPptRecordIndex::SeekToBody(CBinaryStream& stream, std::uint16_t type, int mode) {
  const CPptRecordHeader* header = Find(type, mode);
  if (header == nullptr) return false;
  stream.Seek(header->position + 8);
  return true;
}

bool FindRecord(CBinaryStream& stream, std::uint16_t type, std::uint32_t bound, CPptRecordHeader* header,
                int skip) {
  const std::uint32_t start = stream.Tell();
  while (PptStreamGood(stream) && stream.Tell() < bound) {
    CPptRecordHeader read;
    ReadRecordHeader(stream, read);
    // Passing this test against a 32-bit bound also means that the narrowing cast of End() below
    // loses nothing.
    if (!PptStreamGood(stream) || read.End() > bound) break;
    if (read.type == type) {
      // Only records of the wanted type use up skip: a skip of 2 passes two matches and answers
      // with the third.
      if (skip > 0) {
        --skip;
      } else {
        if (header != nullptr)
          *header = read;
        else
          stream.Seek(read.position);
        return true;
      }
    }
    stream.Seek(static_cast<std::uint32_t>(read.End()));
  }
  stream.Seek(start);
  return false;
}

void ReadSlidePersistAtom(CBinaryStream& stream, CPptSlideEntry& entry) {
  std::uint8_t body[16];
  ReadAtomInto(stream, body, sizeof body);
  entry.persistRef = LittleEndian32(body);
  entry.persistFlags = LittleEndian32(body + 4);
  entry.textCount = LittleEndian32(body + 8);
  entry.slideId = LittleEndian32(body + 12);
}

// The fields take 4 + 8 + 4 + 4 + 2 = 22 bytes. The placeholder identifiers are single bytes, so
// they are copied without regard to byte order.
void ReadSlideAtom(CBinaryStream& stream, CPptSlideEntry& entry) {
  std::uint8_t body[22];
  ReadAtomInto(stream, body, sizeof body);
  entry.layoutGeometry = static_cast<std::int32_t>(LittleEndian32(body));
  std::memcpy(entry.placeholderIds, body + 4, 8);
  entry.masterId = LittleEndian32(body + 12);
  entry.notesId = LittleEndian32(body + 16);
  entry.slideFlags = LittleEndian16(body + 20);
}

void ReadNotesAtom(CBinaryStream& stream, CPptSlideEntry& entry) {
  std::uint8_t body[6];
  ReadAtomInto(stream, body, sizeof body);
  entry.notesSlideRef = LittleEndian32(body);
  entry.notesFlags = LittleEndian16(body + 4);
}

// Colour i comes from bytes 4i to 4i + 3. Colours missing from a short atom turn out black;
// DefaultColorScheme is not used for them.
void ReadColorSchemeAtom(CBinaryStream& stream, CPptColorScheme& scheme) {
  std::uint8_t body[32];
  ReadAtomInto(stream, body, sizeof body);
  for (int i = 0; i < 8; ++i) {
    scheme[i].red = body[4 * i];
    scheme[i].green = body[4 * i + 1];
    scheme[i].blue = body[4 * i + 2];
    scheme[i].unused = body[4 * i + 3];
  }
}

// Red goes in the lowest byte: 0, 204, 153 gives 0x0099CC00. Black is also 0, so the result alone
// does not reveal a bad index.
std::uint32_t ColorFromScheme(const CPptColorScheme& scheme, std::uint32_t index) {
  if (index > 7) return 0;
  const CPptSchemeColor& c = scheme[index];
  return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16;
}

std::uint16_t FindSlideEntryById(const CPptSlideList& list, std::uint32_t slideId) {
  // The search stops before index 0xFFFF, which keeps that value free to mean that nothing was
  // found.
  for (std::size_t i = 0; i < list.size() && i < 0xFFFF; ++i)
    if (list[i]->slideId == slideId) return static_cast<std::uint16_t>(i);
  return 0xFFFF;
}

void DeleteSlideEntries(CPptSlideList& list, std::size_t start, std::size_t count) {
  if (start >= list.size()) return;
  // Limiting count first keeps start + count from overflowing or passing the end: start 3 and
  // count 10 in a list of five remove entries 3 and 4. The list owns its entries, so erasing
  // destroys them and moves later indexes down.
  count = std::min(count, list.size() - start);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(start),
             list.begin() + static_cast<std::ptrdiff_t>(start + count));
}

const CPptColorScheme& DefaultColorScheme() {
  // Being static, the scheme outlives the call, so the returned reference stays valid.
  static const CPptColorScheme scheme = {{255, 255, 255, 0}, {0, 0, 0, 0},       {128, 128, 128, 0},
                                         {0, 0, 0, 0},       {0, 204, 153, 0},   {51, 51, 204, 0},
                                         {204, 204, 255, 0}, {178, 178, 178, 0}};
  return scheme;
}
