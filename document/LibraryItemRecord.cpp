// Reading and writing the record of one shape-library item.
#include "document/LibraryItemRecord.h"

#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Dib.h"

// Stores a library item as two strings and a size-prefixed icon bitmap, where size 0 means no
// icon; the reader takes them back in the same order.
void WriteLibraryItemRecord(CArchive& ar, const CServedLibraryItem& item) {
  ar << item.name << item.secondText;
  ar << static_cast<DWORD>(item.iconDib.size());
  if (!item.iconDib.empty()) ar.Write(item.iconDib.data(), static_cast<UINT>(item.iconDib.size()));
}

void ReadLibraryItemRecord(CArchive& ar, CServedLibraryItem& item) {
  item.iconDib.clear();
  ar >> item.name >> item.secondText;
  DWORD size = 0;
  ar >> size;
  if (size == 0) return;
  // Checked before the buffer is allocated, so a corrupt size cannot demand huge memory.
  if (size > LibraryItemIconCap) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.RequireBytes(size);
  std::vector<BYTE> block(size);
  if (ar.Read(block.data(), size) != size) AfxThrowArchiveException(CArchiveException::endOfFile);
  if (!ParsePackedDib(block.data(), block.size())) AfxThrowArchiveException(CArchiveException::generic);
  // Assigned only after every check, so a failure leaves the icon empty.
  item.iconDib = std::move(block);
}
