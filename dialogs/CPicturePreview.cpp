/*
 * Shows one picture at a time, scaled to a rectangle worked out when the picture is set.
 * SetPicture stores the handle, drops the one of the other kind and has Fit compute m_Fitted;
 * OnPaint only draws into that rectangle. The pane therefore needs its window at its final size
 * before SetPicture is called, since nothing here refits the picture after a resize.
 */
#include "dialogs/CPicturePreview.h"

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfFormat.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CPaintDC.h"

BEGIN_MESSAGE_MAP(CPicturePreview, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CRect CPicturePreview::FitPicture(int cw, int ch, int w, int h) {
  // In doubles: a large picture's sides multiplied together overflow ints.
  double fw = w;
  double fh = h;
  // The width is fitted first, then the height that results. A 400 x 300 picture in a 100 x 50
  // pane becomes 100 x 75, then 66.7 x 50, and stands at (16, 0) to (82, 50) once fractions are
  // cut.
  if (cw < fw && fw > 0) {
    fh = fh * cw / fw;
    fw = cw;
  }
  if (ch < fh && fh > 0) {
    fw = fw * ch / fh;
    fh = ch;
  }
  const int left = cw > fw ? static_cast<int>((cw - fw) / 2) : 0;
  const int top = ch > fh ? static_cast<int>((ch - fh) / 2) : 0;
  return CRect(left, top, static_cast<int>(left + fw), static_cast<int>(top + fh));
}

void CPicturePreview::Fit(int w, int h) {
  CRect client;
  if (GetSafeHwnd() != nullptr) GetClientRect(&client);
  m_Fitted = FitPicture(client.Width(), client.Height(), w, h);
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void CPicturePreview::SetPicture(HBITMAP bitmap) {
  m_Metafile = nullptr;
  m_Bitmap = bitmap;
  // m_Fitted keeps its old value here, which does no harm because OnPaint draws nothing when both
  // handles are null.
  if (bitmap == nullptr) return;
  BITMAP info{};
  ::GetObject(bitmap, sizeof info, &info);
  Fit(info.bmWidth, info.bmHeight);
}

void CPicturePreview::SetPicture(HENHMETAFILE metafile) {
  m_Bitmap = nullptr;
  m_Metafile = metafile;
  if (metafile == nullptr) return;
  ENHMETAHEADER header{};
  ::GetEnhMetaFileHeader(metafile, sizeof header, &header);
  // The bounds need not start at 0, so the size is taken as a difference.
  Fit(header.rclBounds.right - header.rclBounds.left, header.rclBounds.bottom - header.rclBounds.top);
}

void CPicturePreview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  // A very flat picture can shrink to no height: 1000 x 2 in a 100 x 50 pane is 0.2 high, so top
  // and bottom are both 24 and only the white shows.
  if (m_Fitted.IsRectEmpty()) return;
  if (m_Bitmap != nullptr) {
    BITMAP info{};
    ::GetObject(m_Bitmap, sizeof info, &info);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc)) return;
    CBitmap* previous = memory.SelectObject(CBitmap::FromHandle(m_Bitmap));
    const int mode = dc.SetStretchBltMode(HALFTONE);
    dc.StretchBlt(m_Fitted.left, m_Fitted.top, m_Fitted.Width(), m_Fitted.Height(), &memory, 0, 0, info.bmWidth,
                  info.bmHeight, SRCCOPY);
    dc.SetStretchBltMode(mode);
    // Takes the caller's bitmap out of the memory DC before that DC is destroyed; a bitmap can be
    // selected into only one DC at a time.
    memory.SelectObject(previous);
  } else if (m_Metafile != nullptr) {
    dc.PlayMetaFile(m_Metafile, &m_Fitted);
  }
}
