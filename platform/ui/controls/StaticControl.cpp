// Static controls: texts, frames and rectangles, bitmaps, metafiles and owner-drawn statics.
#include "platform/ui/controls/StaticControl.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"

// Draws a static window by its SS_TYPEMASK kind and answers its messages. Image messages go
// through SetImage, which stores a handle in m_image only if its type suits the kind, and Paint
// later reads that handle; text is read from the window at each paint. A bitmap taken through
// AdoptBitmap is also kept in m_ownBitmap, which marks it for deletion at WM_NCDESTROY.
CStaticControl::CStaticControl(HWND window) : CControlState(window) {}

HANDLE CStaticControl::SetImage(UINT type, HANDLE image) {
  const DWORD kind = Kind();
  // An image of another type than the static shows is refused.
  const bool fits = (type == IMAGE_BITMAP && kind == SS_BITMAP) ||
                    ((type == IMAGE_ICON || type == IMAGE_CURSOR) && kind == SS_ICON) ||
                    (type == IMAGE_ENHMETAFILE && kind == SS_ENHMETAFILE);
  // Null is also the result when the static had no image before, so a caller cannot tell a refusal
  // from the return value alone.
  if (!fits) return nullptr;
  HANDLE previous = m_image;
  m_image = image;
  Redraw();
  return previous;
}

void CStaticControl::AdoptBitmap(HBITMAP bitmap) {
  SetImage(IMAGE_BITMAP, bitmap);
  // SetImage may have refused the bitmap; ownership is taken only if it is really the one shown.
  if (m_image == bitmap) m_ownBitmap = bitmap;
}

bool AfxAdoptStaticBitmap(HWND window, HBITMAP bitmap) {
  auto state = std::dynamic_pointer_cast<CStaticControl>(AfxControlState(window));
  if (!state || bitmap == nullptr) return false;
  state->AdoptBitmap(bitmap);
  // STM_GETIMAGE gives 0 for a static of another kind, which never equals the non-null bitmap, so
  // the caller learns that it still owns it.
  return ::SendMessage(window, STM_GETIMAGE, IMAGE_BITMAP, 0) == reinterpret_cast<LRESULT>(bitmap);
}

void CStaticControl::Paint(HDC dc) {
  const RECT rc = Client();
  const DWORD kind = Kind();
  // Owner drawing comes before any fill: the owner gets the whole client area and no background is
  // painted for it.
  if (kind == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{ODT_STATIC, Id(), 0, ODA_DRAWENTIRE, Enabled() ? 0u : ODS_DISABLED, m_hwnd, dc, rc, 0};
    SendDrawItem(item);
    return;
  }
  switch (kind) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    default: break;
  }
  // The remaining kinds need this background first, because frames, pictures and transparent text
  // do not cover the whole client area.
  FillRect(dc, &rc, ColorBrush(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE));
  switch (kind) {
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: {
      RECT r = rc;
      // Two pixels leave just the top edge in shadow and the bottom edge in highlight, which
      // together look like a groove.
      if (kind == SS_ETCHEDHORZ) r.bottom = r.top + 2;
      if (kind == SS_ETCHEDVERT) r.right = r.left + 2;
      CDC::FromHandle(dc)->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
      return;
    }
    case SS_ENHMETAFILE:
      if (m_image) PlayEnhMetaFile(dc, static_cast<HENHMETAFILE>(m_image), &rc);
      return;
    case SS_BITMAP: {
      BITMAP bm{};
      if (!m_image || !GetObject(m_image, sizeof(bm), &bm)) return;
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, m_image);
      int x = 0;
      int y = 0;
      if (Style() & SS_CENTERIMAGE) {
        // A client 100 wide and a bitmap 40 wide give x = 30. A bitmap wider than the client gives
        // a negative x, so both sides are cropped equally.
        x = (rc.right - bm.bmWidth) / 2;
        y = (rc.bottom - bm.bmHeight) / 2;
      }
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
      // The bitmap must leave the memory DC before that DC goes, as GDI does not delete a bitmap
      // that is still selected.
      SelectObject(source, old);
      DeleteDC(source);
      return;
    }
    case SS_ICON: {
      const auto icon = static_cast<HICON>(m_image);
      const SIZE size = AfxControlIconSize(icon);
      int x = 0;
      int y = 0;
      if (Style() & SS_CENTERIMAGE) {
        x = (rc.right - size.cx) / 2;
        y = (rc.bottom - size.cy) / 2;
      }
      AfxDrawControlIcon(dc, x, y, icon);
      return;
    }
    default: break;
  }
  const CString text = AfxGetWindowText(m_hwnd);
  UINT format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
  if (kind == SS_CENTER) format = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
  if (kind == SS_RIGHT) format = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
  if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) format = DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS;
  // DT_VCENTER works only with DT_SINGLELINE, so wrapping is dropped: SS_CENTER with
  // SS_CENTERIMAGE ends as one line centred both ways.
  if (Style() & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // Without this flag DrawText takes an ampersand as the mark to underline the next character.
  if (Style() & SS_NOPREFIX) format |= DT_NOPREFIX;
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  RECT r = rc;
  DrawText(dc, text, text.GetLength(), &r, format);
  SelectObject(dc, old);
}

LRESULT CStaticControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case STM_SETIMAGE: return reinterpret_cast<LRESULT>(SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE: {
      const auto type = static_cast<UINT>(wParam);
      const DWORD kind = Kind();
      const bool fits = (type == IMAGE_BITMAP && kind == SS_BITMAP) ||
                        ((type == IMAGE_ICON || type == IMAGE_CURSOR) && kind == SS_ICON) ||
                        (type == IMAGE_ENHMETAFILE && kind == SS_ENHMETAFILE);
      return fits ? reinterpret_cast<LRESULT>(m_image) : 0;
    }
    case STM_SETICON: return reinterpret_cast<LRESULT>(SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return Kind() == SS_ICON ? reinterpret_cast<LRESULT>(m_image) : 0;
    case WM_SETTEXT: {
      // The new text must be stored before the redraw, since Paint reads it back from the window.
      const LRESULT result = DefWindowProc(m_hwnd, message, wParam, lParam);
      Redraw();
      return result;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCDESTROY:
      // A picture of the template is the control's own; one an owner set
      // stays the owner's.
      if (m_ownBitmap != nullptr) {
        if (m_image == m_ownBitmap) m_image = nullptr;
        DeleteObject(m_ownBitmap);
        m_ownBitmap = nullptr;
      }
      return CControlState::Handle(message, wParam, lParam);
    case WM_LBUTTONDOWN:
      // Without SS_NOTIFY the click is swallowed and the parent hears nothing.
      if (Style() & SS_NOTIFY) Notify(STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style() & SS_NOTIFY) Notify(STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (Style() & SS_NOTIFY) Notify(wParam ? STN_ENABLE : STN_DISABLE);
      // Redrawn even without SS_NOTIFY, because an owner-drawn static passes its enabled state on
      // in ODS_DISABLED.
      Redraw();
      return 0;
    default: return CControlState::Handle(message, wParam, lParam);
  }
}
