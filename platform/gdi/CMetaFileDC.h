// CMetaFileDC: the framework's device context that records what is drawn
// on it into an enhanced metafile.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/gdi/EnhMetaFile.h"

class CMetaFileDC : public CDC {
  DECLARE_DYNCREATE(CMetaFileDC)
 public:
  CMetaFileDC() = default;
  // A recording never closed is discarded with its metafile.
  ~CMetaFileDC() override;

  // Starts a recording at the reference DC's size and resolution (the
  // screen's when null); the arguments are those of CreateEnhMetaFile.
  // FALSE when the DC already records or the recording cannot start.
  BOOL CreateEnhanced(CDC* referenceDC, LPCSTR fileName, const RECT* bounds, LPCSTR description);
  // Ends the recording and hands over the metafile, which the caller
  // deletes; null when nothing was recorded or its file cannot be written.
  HENHMETAFILE CloseEnhanced();
};
