// List of counted references to persistent objects, written and read through a persistent-object stream.
#include "storage/CRefObjectList.h"

#include "storage/CPersistStream.h"
#include "storage/StorageErrors.h"

namespace {

// Keeps a list of object pointers in which each non-null entry holds one counted reference. The
// base list handles bare pointers only, so the methods here add a reference for an entry that
// comes in and drop one for an entry that goes out. Null entries are allowed and pass through
// these two helpers without effect. Write and Read carry the list through a persistent-object
// stream, with a count ahead of the entries.
void Release(CPersistObject* object) {
  if (object) object->DropReference();
}

void Reference(CPersistObject* object) {
  if (object) object->AddRef();
}

}  // namespace

CRefObjectList::CRefObjectList() : CBlockList(1024, 16, 16) {}

CRefObjectList::CRefObjectList(const CRefObjectList& other) : CBlockList(other) {
  // The base copy duplicates only the pointers; each needs a reference of its own, or both lists
  // would drop the same one.
  for (std::uint32_t i = 0; i < Count(); ++i) Reference(GetObject(i));
}

CRefObjectList& CRefObjectList::operator=(const CRefObjectList& other) {
  // For a self-assignment, ReleaseAll would empty the very list about to be copied.
  if (this == &other) return *this;
  ReleaseAll();
  CBlockList::operator=(other);
  for (std::uint32_t i = 0; i < Count(); ++i) Reference(GetObject(i));
  return *this;
}

CRefObjectList::~CRefObjectList() {
  ReleaseAll();
}

// Each entry leaves the list before its reference is dropped, so an object's destructor never
// finds itself still listed through that entry.
void CRefObjectList::ReleaseAll() {
  while (Count() > 0) Release(static_cast<CPersistObject*>(CBlockList::Remove(Count() - 1)));
}

void CRefObjectList::Append(CPersistObject* object) {
  Reference(object);
  Insert(object, Count());
}

void CRefObjectList::AppendAll(const CRefObjectList& other) {
  // Taking the count beforehand lets a list be appended to itself: 3 entries become 6 and the loop
  // ends.
  const std::uint32_t count = other.Count();
  for (std::uint32_t i = 0; i < count; ++i) Append(other.GetObject(i));
}

CPersistObject* CRefObjectList::RemoveAtCursor() {
  auto* object = static_cast<CPersistObject*>(CBlockList::RemoveAtCursor());
  Release(object);
  return object;
}

// The list's reference is already dropped on return, so the pointer may be used only if another
// reference keeps the object alive.
CPersistObject* CRefObjectList::Remove(std::uint32_t pos) {
  auto* object = static_cast<CPersistObject*>(CBlockList::Remove(pos));
  Release(object);
  return object;
}

CPersistObject* CRefObjectList::RemoveObject(CPersistObject* object) {
  const std::uint32_t pos = GetPos(object);
  return pos == NPOS ? nullptr : Remove(pos);
}

void CRefObjectList::ReplaceAtCursor(CPersistObject* object) {
  if (Count() == 0) return;
  // The new reference comes before the old one is dropped, so replacing an object with itself
  // cannot delete it.
  Reference(object);
  Release(static_cast<CPersistObject*>(CBlockList::ReplaceAtCursor(object)));
}

void CRefObjectList::Replace(CPersistObject* object, std::uint32_t pos) {
  // Returning before Reference matters: an object that is not stored must not gain a reference
  // nobody would drop.
  if (pos >= Count()) return;
  Reference(object);
  Release(static_cast<CPersistObject*>(CBlockList::Replace(object, pos)));
}

void CRefObjectList::ReplaceObject(CPersistObject* oldObject, CPersistObject* newObject) {
  const std::uint32_t pos = GetPos(oldObject);
  if (pos != NPOS) Replace(newObject, pos);
}

void CRefObjectList::Write(CPersistStream& stream, bool onlyIndexed) const {
  stream.WriteUChar(0x80);
  const std::uint32_t start = stream.WriteLenPlaceholder();
  const std::uint32_t countPos = stream.Tell();
  std::uint32_t written = 0;
  stream.WriteUInt32(Count());
  for (std::uint32_t i = 0; i < Count(); ++i) {
    CPersistObject* object = GetObject(i);
    // Objects without an index in the stream are skipped, but null entries are still written.
    if (onlyIndexed && object && !stream.GetIndex(object)) continue;
    stream.WriteObject(object);
    ++written;
  }
  // With 5 entries of which 2 were skipped, the 5 written in advance is overwritten with 3, and
  // the position then returns to the end.
  if (written != Count()) {
    const std::uint32_t end = stream.Tell();
    stream.Seek(countPos);
    stream.WriteUInt32(written);
    stream.Seek(end);
  }
  stream.FillLen(start);
}

// Entries are added to those already present; the list is not cleared first.
void CRefObjectList::Read(CPersistStream& stream) {
  unsigned char flags = 0;
  stream.ReadUChar(flags);
  if (flags & 0x7F) {
    stream.SetError(STG_E_GENERAL);
    return;
  }
  // The length is read only to move past it.
  if (flags & 0x80) stream.ReadLen(nullptr);
  std::uint32_t count = 0;
  stream.ReadUInt32(count);
  // The count comes from the file: stop at the first error or the end of data.
  for (std::uint32_t i = 0; i < count && stream.GetError() == STG_OK && !stream.IsEof(); ++i) {
    CPersistObject* object = stream.ReadObject(true);
    // An object made before an error still goes in, so its reference is kept.
    if (object || stream.GetError() == STG_OK) Append(object);
  }
}
