// An owner-drawn button shown by up to four pictures: normal, pressed,
// focused and disabled.
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/ui/controls/CButton.h"

class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  // Replaces the pictures by the bitmap resources; an id of 0 leaves that
  // state without a picture. FALSE when the normal picture cannot be loaded
  // or another named one is missing; the pictures that could be loaded are
  // kept either way.
  BOOL LoadBitmaps(UINT normalId, UINT selectedId = 0, UINT focusId = 0, UINT disabledId = 0);
  // Gives the button the size of its normal picture, keeping its place and
  // z-order; nothing without a picture.
  void SizeToContent();

  // The pressed picture while pressed, else the focused one while focused,
  // else the disabled one while disabled; the normal one whenever the
  // state's own picture is missing.
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};
