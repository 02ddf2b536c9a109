// The OLE object's records: in the native form its framework record nested
// as a counted byte block; in the framework form the common block and the
// container item's part.
#include <algorithm>
#include <memory>

#include "core/CArchiveStream.h"
#include "core/IArchiveDocument.h"
#include "core/RecordFields.h"
#include "objects/oleobject/COleObject.h"
#include "objects/oleobject/IEmbeddedItem.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/CSharedFile.h"
#include "platform/base/GlobalMemory.h"

using namespace record_fields;

namespace {

// The framework form has room only for the item's part of a record. A kept
// nested record that gave no item part travels in the item's data block
// behind this mark, so that a copy, a compound document or an XML export
// keeps the embedded bytes; a reader that does not know the mark keeps
// the block as item data, unchanged.
const BYTE kNestedRecordMark[8] = {'T', 'S', 'V', 'N', 'E', 'S', 'T', 0x01};

bool StartsWithNestedRecordMark(const std::vector<BYTE>& data) {
  return data.size() >= sizeof kNestedRecordMark &&
         std::equal(kNestedRecordMark, kNestedRecordMark + sizeof kNestedRecordMark, data.begin());
}

bool IsDrawAspect(DWORD aspect) {
  return aspect == COleObject::AspectContent || aspect == COleObject::AspectThumbnail ||
         aspect == COleObject::AspectIcon || aspect == COleObject::AspectDocPrint;
}

// The object's framework record as a byte block, written as the native
// writer nests it: through a framework archive over shared memory that
// knows the stream's document.
std::vector<BYTE> FrameworkRecordBytes(COleObject& object, CArchiveStream& stream, int version) {
  CSharedFile file;
  {
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    IArchiveDocument* document = stream.GetDocument();
    ar.m_pDocument = document != nullptr ? document->GetFrameworkDocument() : nullptr;
    object.Serialize(ar, version);
    ar.Close();
  }
  std::vector<BYTE> bytes;
  HGLOBAL block = file.Detach();
  if (block == nullptr) return bytes;
  const auto* data = static_cast<const BYTE*>(GlobalLock(block));
  bytes.assign(data, data + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

}  // namespace

void COleObject::Serialize(CArchiveStream& ar, int version) {
  CMapObject::Serialize(ar, version);
  if (ar.IsStoring()) {
    const std::vector<BYTE> written =
        m_HasNestedRecord ? std::vector<BYTE>() : FrameworkRecordBytes(*this, ar, version);
    const std::vector<BYTE>& bytes = m_HasNestedRecord ? m_NestedRecord : written;
    ar << static_cast<int>(bytes.size());
    if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return;
  }
  const int count = ar.ReadInt32();
  if (count < 0) ar.ThrowDamaged();
  ar.RequireBytes(static_cast<ULONGLONG>(count));
  std::vector<BYTE> bytes(static_cast<std::size_t>(count));
  if (count != 0 && ar.Read(bytes.data(), static_cast<UINT>(count)) != static_cast<UINT>(count))
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFilePath());
  IArchiveDocument* document = ar.GetDocument();
  if (document != nullptr && document->HasDocTemplate() && count != 0) {
    try {
      CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
      if (IEmbeddedItem* item = TakeItemFromRecord(file, document->GetFrameworkDocument(), version, true)) {
        m_pItem = item;
        m_HasNestedRecord = false;
        m_NestedRecord.clear();
        return;
      }
    } catch (CException&) {
      // A record this program cannot read as its own (one that does not
      // read, or reads short of its end) is kept below.
    }
  }
  // Without an item the embedded object's data is kept as it came, to be
  // written back unchanged.
  m_NestedRecord = std::move(bytes);
  m_HasNestedRecord = true;
  KeepNestedItemPart(version);
}

void COleObject::KeepNestedItemPart(int version) {
  // The framework form has no room for the nested record, only for the
  // item's part of it: a record that reads as this program's own gives its
  // item part to the fields that form writes, so that saving the object
  // there keeps the embedded data.
  if (m_NestedRecord.empty()) return;
  try {
    CMemFile file(m_NestedRecord.data(), static_cast<UINT>(m_NestedRecord.size()));
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    COleObject scratch;
    if (!scratch.Serialize(ar, version) || ar.BytesLeft() != 0 || scratch.m_pItem != nullptr) return;
    m_ItemNumber = scratch.m_ItemNumber;
    m_DrawAspect = scratch.m_DrawAspect;
    m_ItemData = std::move(scratch.m_ItemData);
  } catch (CException&) {
    // A record of another layout stays whole for the native form only.
  }
}

int COleObject::Serialize(CArchive& ar, int version) {
  if (!CMapObject::Serialize(ar, version)) return 0;
  if (ar.IsStoring()) {
    if (m_pItem != nullptr) {
      m_pItem->SerializeItem(ar);
      return 1;
    }
    std::vector<BYTE> carried;
    if (m_HasNestedRecord && m_ItemData.empty() && !m_NestedRecord.empty()) {
      carried.assign(kNestedRecordMark, kNestedRecordMark + sizeof kNestedRecordMark);
      carried.insert(carried.end(), m_NestedRecord.begin(), m_NestedRecord.end());
    }
    const std::vector<BYTE>& data = carried.empty() ? m_ItemData : carried;
    ar << m_ItemNumber << m_DrawAspect << static_cast<DWORD>(data.size());
    if (!data.empty()) ar.Write(data.data(), static_cast<UINT>(data.size()));
    return 1;
  }
  IArchiveDocument* document = ArchiveDocumentOf(ar.m_pDocument);
  if (IEmbeddedItem* item = document != nullptr ? document->CreateEmbeddedItem() : nullptr) {
    try {
      item->SerializeItem(ar);
    } catch (...) {
      item->DeleteItem();
      throw;
    }
    m_pItem = item;
    return 1;
  }
  // No document here can hold an item: the item's part is kept as read.
  // Its layout is the container item's: number, aspect, a counted block.
  const DWORD number = Read<DWORD>(ar);
  const DWORD aspect = Read<DWORD>(ar);
  if (!IsDrawAspect(aspect)) ThrowDamaged(ar);
  const DWORD size = Read<DWORD>(ar);
  ar.RequireBytes(size);
  std::vector<BYTE> data(size);
  if (size != 0 && ar.Read(data.data(), size) != size) ThrowDamaged(ar);
  m_ItemNumber = number;
  m_DrawAspect = aspect;
  if (StartsWithNestedRecordMark(data)) {
    m_NestedRecord.assign(data.begin() + sizeof kNestedRecordMark, data.end());
    m_HasNestedRecord = true;
    m_ItemData.clear();
    return 1;
  }
  m_ItemData = std::move(data);
  return 1;
}
