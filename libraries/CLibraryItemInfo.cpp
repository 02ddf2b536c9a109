// Reading and writing a library item's transfer record, through the one
// codec of its layout.
#include "libraries/CLibraryItemInfo.h"

#include <cstring>

#include "document/LibraryItemRecord.h"
#include "export/raster/DibUtils.h"
#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"

namespace {

// The packed DIB of the bitmap with the default palette; empty when it
// cannot be made.
std::vector<BYTE> ItemInfoDibOf(HBITMAP bitmap) {
  std::vector<BYTE> bytes;
  HGLOBAL block = BitmapToDib(bitmap, nullptr);
  if (block == nullptr) return bytes;
  const SIZE_T size = GlobalSize(block);
  if (const void* data = GlobalLock(block)) {
    bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return bytes;
}

}  // namespace

CLibraryItemInfo::~CLibraryItemInfo() {
  if (m_hIcon != nullptr) DeleteObject(m_hIcon);
  if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
}

BOOL CLibraryItemInfo::Write(CArchive& ar) {
  try {
    CServedLibraryItem record;
    record.name = m_Name;
    record.secondText = m_Prompt;
    if (m_hIcon != nullptr) record.iconDib = ItemInfoDibOf(m_hIcon);
    WriteLibraryItemRecord(ar, record);
    // A record the medium could not take whole is reported now, not at
    // the archive's close.
    ar.Flush();
  } catch (CException& e) {
    e.Delete();
    return FALSE;
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

BOOL CLibraryItemInfo::Read(CArchive& ar) {
  if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  CServedLibraryItem record;
  try {
    ReadLibraryItemRecord(ar, record);
  } catch (CException& e) {
    e.Delete();
    m_Name = record.name;
    m_Prompt = record.secondText;
    return FALSE;
  } catch (...) {
    return FALSE;
  }
  m_Name = record.name;
  m_Prompt = record.secondText;
  if (record.iconDib.empty()) return TRUE;
  m_hBitmap = DibBytesToBitmap(record.iconDib);
  return m_hBitmap != nullptr;
}
