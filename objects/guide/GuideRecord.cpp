// The guide's record: the common block, then its orientation.
#include "core/CArchiveStream.h"
#include "objects/guide/CGuideObject.h"
#include "platform/base/CArchive.h"

// Storing and loading both handle the base block first and the orientation last; changing that
// order on one side alone would misread records.
void CGuideObject::Serialize(CArchiveStream& ar, int version) {
  CMapObject::Serialize(ar, version);
  if (ar.IsStoring()) {
    ar << m_Orientation;
  } else {
    ar >> m_Orientation;
  }
}

int CGuideObject::Serialize(CArchive& ar, int version) {
  // When the common block fails, the orientation is neither written nor read, so a guide being
  // loaded keeps the one it had.
  if (!CMapObject::Serialize(ar, version)) return 0;
  if (ar.IsStoring()) {
    ar << m_Orientation;
  } else {
    ar >> m_Orientation;
  }
  return 1;
}
