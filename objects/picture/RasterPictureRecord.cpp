// The raster picture's record: the common block, the bitmap as a packed
// DIB block and the two reserved values, in the native and the framework
// form.
#include <cstring>

#include "core/CArchiveStream.h"
#include "core/RecordFields.h"
#include "export/raster/DibUtils.h"
#include "objects/picture/CRasterPictureObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/GlobalMemory.h"

using namespace record_fields;

namespace {

// Native files before this version hold a string where the bitmap is.
constexpr int BitmapBlockVersion = 11;

// Installs the bitmap of a block read from a file and frees the block. A
// block that does not make a bitmap was read in full, so the rest of the
// record is still in step: the picture goes on without a bitmap.
template <class Archive>
void TakeDib(Archive& ar, CRasterPictureObject& picture, HGLOBAL dib) {
  if (dib == nullptr) return;
  HBITMAP bitmap = DibToBitmap(dib);
  GlobalFree(dib);
  if (bitmap == nullptr) {
    NoteDamage(ar);
    return;
  }
  picture.SetBitmap(bitmap, nullptr, 0, 0, FALSE);
}

template <class Archive>
void SerializeReservedPair(Archive& ar, CRasterPictureObject& picture) {
  if (ar.IsStoring())
    ar << picture.m_Extra1 << picture.m_Extra2;
  else
    ar >> picture.m_Extra1 >> picture.m_Extra2;
}

// The framework form writes the block itself: int32 size, then the bytes;
// -1 for none.
void WriteDibBlock(CArchive& ar, HBITMAP bitmap) {
  HGLOBAL dib = bitmap != nullptr ? BitmapToDib(bitmap, nullptr) : nullptr;
  if (dib == nullptr) {
    ar << -1;
    return;
  }
  const auto size = static_cast<int>(GlobalSize(dib));
  try {
    ar << size;
    ar.Write(GlobalLock(dib), static_cast<UINT>(size));
  } catch (...) {
    GlobalUnlock(dib);
    GlobalFree(dib);
    throw;
  }
  GlobalUnlock(dib);
  GlobalFree(dib);
}

// The block as written above; null for -1. The size is checked against the
// data before the block is allocated.
HGLOBAL ReadDibBlock(CArchive& ar) {
  const int size = Read<int>(ar);
  if (size == -1) return nullptr;
  if (size < 0) ThrowDamaged(ar);
  ar.RequireBytes(static_cast<ULONGLONG>(size));
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (dib == nullptr) AfxThrowMemoryException();
  const UINT got = ar.Read(GlobalLock(dib), static_cast<UINT>(size));
  GlobalUnlock(dib);
  if (got != static_cast<UINT>(size)) {
    GlobalFree(dib);
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  }
  return dib;
}

}  // namespace

void CRasterPictureObject::Serialize(CArchiveStream& ar, int version) {
  CMapObject::Serialize(ar, version);
  if (ar.IsStoring()) {
    // As the stream's bitmap writer stores it (no palette), straight from
    // the handle the picture keeps.
    HGLOBAL dib = m_Bitmap != nullptr ? BitmapToDib(m_Bitmap, nullptr) : nullptr;
    try {
      ar.WriteGlobal(dib);
    } catch (...) {
      if (dib != nullptr) GlobalFree(dib);
      throw;
    }
    if (dib != nullptr) GlobalFree(dib);
  } else if (version < BitmapBlockVersion) {
    CString dropped;
    ar >> dropped;
  } else {
    HGLOBAL dib = nullptr;
    // A block that cannot be read leaves the rest of the record unreadable.
    if (!ar.ReadDib(dib)) ar.ThrowDamaged();
    TakeDib(ar, *this, dib);
  }
  SerializeReservedPair(ar, *this);
}

int CRasterPictureObject::Serialize(CArchive& ar, int version) {
  if (!CMapObject::Serialize(ar, version)) return 0;
  if (ar.IsStoring())
    WriteDibBlock(ar, m_Bitmap);
  else
    TakeDib(ar, *this, ReadDibBlock(ar));
  SerializeReservedPair(ar, *this);
  return 1;
}
