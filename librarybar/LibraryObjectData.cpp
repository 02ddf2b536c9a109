// Reading "Plexar Drawing" and "Plexar Library Object" data.
#include "librarybar/LibraryObjectData.h"

#include <climits>
#include <cstring>

#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "view/interaction/NativePasteStream.h"

PasteItemRead ReadPasteItemData(const void* bytes, std::size_t size, CPasteItemData& data) {
  // The memory file takes its length as a UINT, so a larger size would be cut short by the cast
  // below.
  if (bytes == nullptr || size == 0 || size > UINT_MAX) return PasteItemRead::Nothing;
  // A library cannot keep an embedded object: refused before anything else
  // is read.
  int header = 0;
  if (size < sizeof header) return PasteItemRead::Nothing;
  // Copied bytewise because the block need not be aligned for an int.
  std::memcpy(&header, bytes, sizeof header);
  if ((header & 1) != 0) return PasteItemRead::EmbeddedObject;
  // The memory file reads from a buffer of its own.
  std::vector<BYTE> copy(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  NativePasteStream stream;
  try {
    ReadNativePasteStream(&file, nullptr, NativePasteTail::LibraryRecord, stream);
  } catch (const CException&) {
    // Only a CException becomes Nothing; exceptions of other types pass on to the caller.
    return PasteItemRead::Nothing;
  }
  CGroupObject* group = stream.carrier.get();
  // A group of one is unwrapped to its child; with no members or several, the group itself is
  // taken. The stream still owns either one, hence the clone below.
  const CMapObject* source = group->GetMemberCount() == 1 ? group->GetMember(0) : group;
  if (source == nullptr) return PasteItemRead::Nothing;
  CPasteItemData read;
  read.wholeGroup = source == group;
  read.object.reset(source->Clone());
  if (read.object == nullptr) return PasteItemRead::Nothing;
  read.fonts = std::move(stream.fonts);
  read.hasRecord = stream.hasRecord;
  read.name = stream.name;
  read.secondText = stream.secondText;
  read.iconDib = std::move(stream.iconDib);
  // Everything was gathered in a local, so the caller's data stays untouched on each earlier
  // return.
  data = std::move(read);
  return PasteItemRead::Read;
}

