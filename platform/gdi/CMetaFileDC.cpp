// The recording device context and the framework's metafile playback.
#include "platform/gdi/CMetaFileDC.h"

#include "platform/gdi/CDCInternal.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/WinMetaFile.h"

// Ties a device context wrapper to one enhanced metafile recording. CreateEnhanced opens the
// recording and attaches its DC, CloseEnhanced detaches it and turns it into a metafile, and the
// destructor discards one that was never closed. Playback and the window extent query work on
// handles directly.
IMPLEMENT_DYNCREATE(CMetaFileDC, CDC)

CMetaFileDC::~CMetaFileDC() {
  if (m_hDC != nullptr) {
    HENHMETAFILE discarded = CloseEnhanced();
    if (discarded != nullptr) DeleteEnhMetaFile(discarded);
  }
}

BOOL CMetaFileDC::CreateEnhanced(CDC* referenceDC, LPCSTR fileName, const RECT* bounds, LPCSTR description) {
  if (m_hDC != nullptr) return FALSE;
  HDC dc = CreateEnhMetaFile(referenceDC != nullptr ? referenceDC->m_hDC : nullptr, fileName, bounds, description);
  if (dc == nullptr) return FALSE;
  // Without a wrapper nothing else would end this recording, so it is closed here and its metafile
  // deleted.
  if (!Attach(dc)) {
    HENHMETAFILE discarded = CloseEnhMetaFile(dc);
    if (discarded != nullptr) DeleteEnhMetaFile(discarded);
    return FALSE;
  }
  return TRUE;
}

HENHMETAFILE CMetaFileDC::CloseEnhanced() {
  if (m_hDC == nullptr) return nullptr;
  // Closing deletes the DC, so the wrapper lets go of it first.
  return CloseEnhMetaFile(Detach());
}

BOOL CDC::PlayMetaFile(HMETAFILE metafile) { return ::PlayMetaFile(m_hDC, metafile); }

BOOL CDC::PlayMetaFile(HENHMETAFILE metafile, const RECT* bounds) { return ::PlayEnhMetaFile(m_hDC, metafile, bounds); }

BOOL GetWindowExtEx(HDC dc, LPSIZE size) {
  if (!cdc::Dc(dc)) return FALSE;
  // A null size is allowed; the call then only tells whether the handle names a DC.
  if (size != nullptr) *size = cdc::TempDC(dc).GetWindowExt();
  return TRUE;
}
