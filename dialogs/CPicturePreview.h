// The "Selected Image" pane of the central-theme page and chooser: shows a
// bitmap or an enhanced metafile fitted into its client area on white. The
// pane never owns what it shows.
#pragma once

#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/CStatic.h"

class CPicturePreview : public CStatic {
 public:
  CPicturePreview() = default;
  CPicturePreview(const CPicturePreview&) = delete;
  CPicturePreview& operator=(const CPicturePreview&) = delete;

  // Shows the picture, fitted, and repaints the pane; a null handle shows
  // nothing from the next repaint on. The caller keeps the handle alive as
  // long as the pane shows it.
  void SetPicture(HBITMAP bitmap);
  void SetPicture(HENHMETAFILE metafile);

  // Where a picture of size w x h stands in a client area of cw x ch: at
  // its own size and centred when smaller, else reduced to the width, then
  // to the height, keeping its shape.
  static CRect FitPicture(int cw, int ch, int w, int h);
  const CRect& GetFittedRect() const { return m_Fitted; }
  HBITMAP GetBitmap() const { return m_Bitmap; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void Fit(int w, int h);

  HBITMAP m_Bitmap = nullptr;
  HENHMETAFILE m_Metafile = nullptr;
  CRect m_Fitted;
};
