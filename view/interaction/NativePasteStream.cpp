// Reading the map's native clipboard data.
#include "view/interaction/NativePasteStream.h"

#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"
#include "document/LibraryItemRecord.h"

namespace {

// The record form the carrier group is read with.
constexpr int kCarrierSchema = 37;

void ReadLibraryRecord(CArchive& ar, NativePasteStream& stream) {
  CServedLibraryItem record;
  ReadLibraryItemRecord(ar, record);
  stream.name = record.name;
  stream.secondText = record.secondText;
  stream.iconDib = std::move(record.iconDib);
  stream.hasRecord = true;
}

}  // namespace

void ReadNativePasteStream(CFile* file, CDocument* document, NativePasteTail tail, NativePasteStream& stream) {
  CArchive ar(file, CArchive::load, 4096);
  ar.m_pDocument = document;
  ar >> stream.header;
  stream.carrier = std::make_unique<CGroupObject>();
  if (!stream.carrier->Serialize(ar, kCarrierSchema)) AfxThrowArchiveException(CArchiveException::badSchema);
  stream.fonts = std::make_unique<CFontMap>();
  stream.fonts->Serialize(ar);
  if (tail == NativePasteTail::None) return;
  // 0 for nothing; a library item's record otherwise, in place of a
  // position (1 says that no position follows).
  int recordWord = 0;
  ar >> recordWord;
  if (tail == NativePasteTail::LibraryRecord) {
    if (recordWord != 0) ReadLibraryRecord(ar, stream);
    return;
  }
  if ((stream.header & 2) == 0 || recordWord == 1) return;
  // The copied objects' bounding rectangle at drawing scale 1; they were
  // centred on its middle.
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  ar >> left >> top >> right >> bottom;
  stream.hasPosition = true;
  stream.position = CDoublePoint((static_cast<double>(left) + right) / 2, (static_cast<double>(top) + bottom) / 2);
}
