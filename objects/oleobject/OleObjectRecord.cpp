// The OLE object's records: in the native form its framework record nested
// as a counted byte block; in the framework form the common block and the
// container item's part.
#include <memory>

#include "core/CArchiveStream.h"
#include "core/IArchiveDocument.h"
#include "core/RecordFields.h"
#include "objects/oleobject/COleObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"
#include "platform/base/GlobalMemory.h"

using namespace record_fields;

namespace {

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
  // No container item can be made here, so the embedded object's data is
  // kept as it came, to be written back unchanged.
  m_NestedRecord = std::move(bytes);
  m_HasNestedRecord = true;
}

int COleObject::Serialize(CArchive& ar, int version) {
  if (!CMapObject::Serialize(ar, version)) return 0;
  if (ar.IsStoring()) {
    ar << m_ItemNumber << m_DrawAspect;
    return 1;
  }
  const DWORD number = Read<DWORD>(ar);
  const DWORD aspect = Read<DWORD>(ar);
  if (!IsDrawAspect(aspect)) ThrowDamaged(ar);
  m_ItemNumber = number;
  m_DrawAspect = aspect;
  return 1;
}

CMapObject* COleObject::Clone() const {
  try {
    auto copy = std::make_unique<COleObject>();
    copy->CopyFrom(this);
    copy->m_ItemNumber = m_ItemNumber;
    copy->m_DrawAspect = m_DrawAspect;
    copy->m_NestedRecord = m_NestedRecord;
    copy->m_HasNestedRecord = m_HasNestedRecord;
    return copy.release();
  } catch (...) {
    return nullptr;
  }
}
