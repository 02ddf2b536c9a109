// A map object's record in the hyperlink chunk, and the padding of the
// chunk's data.
#include "objects/mapobject/HyperlinkChunks.h"

#include "core/CArchiveStream.h"
#include "objects/mapobject/CMapObject.h"

void PadToHyperlinkGrowStep(CMemFile& file) {
  const DWORD length = file.GetLength();
  const DWORD steps = (length + HyperlinkGrowStep - 1) / HyperlinkGrowStep;
  file.SetLength(steps * HyperlinkGrowStep);
}

void CMapObject::SerializeHyperlinkExtras(CArchiveStream& ar) {
  if (ar.IsLoading() || m_pHyperlink == nullptr) return;
  const BYTE named = m_pHyperlink->m_OpenAtPage != 0 ? 1 : 0;
  ar.WriteInt32(GetObjectId());
  ar.WriteByte(named);
  if (named != 0) ar.WriteString(m_pHyperlink->m_PageName);
}
