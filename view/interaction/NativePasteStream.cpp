// Reading the map's native clipboard data.
#include "view/interaction/NativePasteStream.h"

#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"

namespace {

// The record form the carrier group is read with.
constexpr int kCarrierSchema = 37;

}  // namespace

void ReadNativePasteStream(CFile* file, CDocument* document, bool withPosition, NativePasteStream& stream) {
  CArchive ar(file, CArchive::load, 4096);
  ar.m_pDocument = document;
  int header = 0;
  ar >> header;
  stream.carrier = std::make_unique<CGroupObject>();
  if (!stream.carrier->Serialize(ar, kCarrierSchema)) AfxThrowArchiveException(CArchiveException::badSchema);
  stream.fonts = std::make_unique<CFontMap>();
  stream.fonts->Serialize(ar);
  if (!withPosition) return;
  // 1 says that no position follows (a library item's record does instead).
  int noPosition = 1;
  ar >> noPosition;
  if ((header & 2) == 0 || noPosition == 1) return;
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
