// The font table and its record.
#include "core/CFontMap.h"

#include <algorithm>

#include "core/CArchiveStream.h"
#include "core/ModelUtilities.h"
#include "core/RecordFields.h"
#include "platform/base/CArchive.h"

namespace {
// A face name as the table keeps it: 31 bytes at most.
constexpr int kMaxFaceLength = FontFaceNameBytes - 1;
// The smallest stored entry: id, an empty name's length and the charset.
constexpr UINT kMinEntryBytes = 2 + 4 + 1;

// Keeps a table of heap-allocated font entries and moves it through either archive type with one
// set of templates. SerializeTable handles the count and ids and calls SerializeEntry for each
// face and charset, while the overloads of ThrowDamaged give both templates one way to reject a
// negative number. Lookup by id stops at the first larger id and so depends on ascending order;
// Insert places entries by that order, whereas loading and GetOrAddId append.
[[noreturn]] void ThrowDamaged(CArchiveStream& ar) { ar.ThrowDamaged(); }
[[noreturn]] void ThrowDamaged(CArchive& ar) { AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName); }

template <class Archive>
void ReadExactly(Archive& ar, void* buffer, UINT count) {
  if (ar.Read(buffer, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile);
}

template <class Archive>
void SerializeEntry(Archive& ar, CFontEntry& entry) {
  if (ar.IsStoring()) {
    const int length = entry.GetFaceNameLength();
    ar << length;
    ar.Write(entry.m_FaceName, static_cast<UINT>(length));
    ar << entry.m_Charset;
    return;
  }
  int length = 0;
  ar >> length;
  if (length < 0) ThrowDamaged(ar);
  // The extra byte is the charset. Widening before the addition keeps a length near the int limit
  // from overflowing.
  ar.RequireBytes(static_cast<ULONGLONG>(length) + 1);
  char face[FontFaceNameBytes] = {};
  // At most 31 bytes go into the zeroed 32-byte buffer, so Set below receives a terminated string.
  // A stored length of 200 keeps 31 and skips 169 in steps of 64, 64 and 41, leaving the archive
  // at the charset.
  const int kept = std::min(length, kMaxFaceLength);
  ReadExactly(ar, face, static_cast<UINT>(kept));
  // The rest of an over-long name is read and dropped; no face name of a
  // font is that long, so the stream has read damage.
  if (length > kept) record_fields::NoteDamage(ar);
  for (int left = length - kept; left > 0;) {
    char skipped[64];
    const int step = std::min(left, static_cast<int>(sizeof skipped));
    ReadExactly(ar, skipped, static_cast<UINT>(step));
    left -= step;
  }
  BYTE charset = 0;
  ar >> charset;
  // The record has no replaced flag, so a loaded entry starts with 0.
  entry.Set(face, charset, 0);
}

template <class Archive>
void SerializeTable(Archive& ar, CArray<CFontMapEntry*, CFontMapEntry*>& entries, int& lastId) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(entries.GetSize());
    for (int i = 0; i < entries.GetSize(); ++i) {
      ar << entries[i]->m_Id;
      SerializeEntry(ar, entries[i]->m_Font);
    }
    return;
  }
  int count = 0;
  ar >> count;
  if (count < 0) ThrowDamaged(ar);
  // Checked before the loop allocates anything: a count of 1000 needs at least 7000 bytes.
  ar.RequireBytes(static_cast<ULONGLONG>(count) * kMinEntryBytes);
  // Entries read before a failure stay in the table.
  struct LastId {
    CArray<CFontMapEntry*, CFontMapEntry*>& entries;
    int& lastId;
    // Runs on normal return and also when a read throws, so the last id matches the entries that
    // were kept.
    ~LastId() {
      if (entries.GetSize() > 0) lastId = entries[entries.GetSize() - 1]->m_Id;
    }
  } setLastId{entries, lastId};
  for (int i = 0; i < count; ++i) {
    WORD id = 0;
    ar >> id;
    CFontEntry font;
    SerializeEntry(ar, font);
    // Allocated after the reads that can throw, so a failed read leaves no entry without an owner.
    auto* entry = new CFontMapEntry;
    entry->m_Id = id;
    entry->m_Font = font;
    entries.Add(entry);
  }
}
}  // namespace

void SerializeFontEntry(CArchiveStream& ar, CFontEntry& entry) { SerializeEntry(ar, entry); }
void SerializeFontEntry(CArchive& ar, CFontEntry& entry) { SerializeEntry(ar, entry); }

void CFontMap::Serialize(CArchiveStream& ar) { SerializeTable(ar, m_Entries, m_LastId); }

void CFontMap::Serialize(CArchive& ar) {
  SerializeTable(ar, m_Entries, m_LastId);
  // Loading has already set the id through the LastId destructor; this covers storing.
  if (ar.IsStoring() && m_Entries.GetSize() > 0) m_LastId = m_Entries[m_Entries.GetSize() - 1]->m_Id;
}

CFontMap::~CFontMap() { RemoveAll(); }

const CFontMapEntry* CFontMap::GetAt(int position) const {
  return position >= 0 && position < m_Entries.GetSize() ? m_Entries[position] : nullptr;
}

CFontMapEntry* CFontMap::GetAt(int position) {
  return position >= 0 && position < m_Entries.GetSize() ? m_Entries[position] : nullptr;
}

const CFontMapEntry* CFontMap::FindById(WORD id) const {
  for (int i = 0; i < m_Entries.GetSize(); ++i) {
    const CFontMapEntry* entry = m_Entries[i];
    if (entry->m_Id == id) return entry;
    if (entry->m_Id > id) break;
  }
  return nullptr;
}

CFontMapEntry* CFontMap::FindById(WORD id) {
  return const_cast<CFontMapEntry*>(static_cast<const CFontMap*>(this)->FindById(id));
}

const CFontMapEntry* CFontMap::FindByFace(const CFontEntry& font) const {
  for (int i = 0; i < m_Entries.GetSize(); ++i)
    if (m_Entries[i]->m_Font.IsSame(font)) return m_Entries[i];
  return nullptr;
}

int CFontMap::GetOrAddId(WORD hint, const CFontEntry& font) {
  const CFontMapEntry* byId = FindById(hint);
  // The hint matters when one font is held under two ids: with it under 3 and 7, hint 7 returns 7,
  // while hint 5 returns 3.
  if (byId != nullptr && byId->m_Font.IsSame(font)) return hint;
  if (const CFontMapEntry* byFace = FindByFace(font)) return byFace->m_Id;
  ++m_LastId;
  auto* entry = new CFontMapEntry;
  entry->m_Id = static_cast<WORD>(m_LastId);
  entry->m_Font = font;
  m_Entries.Add(entry);
  return entry->m_Id;
}

// With ids 1 and 4, inserting 3 puts it at position 1 and leaves the last id at 4; inserting 6
// appends it and makes the last id 6.
bool CFontMap::Insert(WORD id, const CFontEntry& font) {
  int position = 0;
  for (; position < m_Entries.GetSize(); ++position) {
    if (m_Entries[position]->m_Id == id) return false;
    if (m_Entries[position]->m_Id > id) break;
  }
  auto* entry = new CFontMapEntry;
  entry->m_Id = id;
  entry->m_Font = font;
  if (position == m_Entries.GetSize()) {
    m_Entries.Add(entry);
    m_LastId = id;
  } else {
    m_Entries.InsertAt(position, entry);
  }
  return true;
}

void CFontMap::RemoveAll() { DeleteAllPtrs(m_Entries, m_LastId); }

// Insert's result is ignored, so an id present in both tables can name a different font in target
// than in source.
void CopyFontMap(const CFontMap& source, CFontMap& target) {
  for (int i = 0; i < source.GetCount(); ++i)
    if (const CFontMapEntry* entry = source.GetAt(i)) target.Insert(entry->m_Id, entry->m_Font);
}
