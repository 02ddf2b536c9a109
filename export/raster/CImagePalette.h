// CImagePalette: the palette object of a picture in CImageImpl.
#pragma once

#include "platform/gdi/CGdiObject.h"

class CImagePalette : public CGdiObject {
 public:
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }  // NOLINT: as the framework's objects

  // 1 to 256 entries from separate channel arrays, flags 0. Fails when the
  // object already holds a palette.
  BOOL CreateFromChannels(int count, const BYTE* red, const BYTE* green, const BYTE* blue);
  // The nearest entry by squared distance; -1 without a palette.
  int GetNearestIndex(BYTE red, BYTE green, BYTE blue) const;
  // 0 for an index outside 0..255 or past the palette's entries.
  int GetEntryRGB(int index, BYTE* red, BYTE* green, BYTE* blue) const;
  int GetEntryCount() const;
};
