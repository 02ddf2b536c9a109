// The bitmap button: picks the picture of the button's state and copies it in.
#include "platform/ui/controls/CBitmapButton.h"

#include "platform/gdi/CDC.h"

// Draws an owner-drawn button by copying one of four bitmaps into the item's rectangle.
// LoadBitmaps fills the pictures, SizeToContent fits the window to the normal one, and DrawItem
// chooses by the item's state flags. Without a normal picture, nothing is sized or drawn.
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {

// An empty id leaves the picture unloaded and counts as success.
bool Reload(CBitmap& picture, UINT id) {
  // Freed first, so an old picture does not survive an id of 0 or a failed load.
  picture.DeleteObject();
  return id == 0 || picture.LoadBitmap(id);
}

}  // namespace

BOOL CBitmapButton::LoadBitmaps(UINT normalId, UINT selectedId, UINT focusId, UINT disabledId) {
  bool loaded = normalId != 0 && Reload(m_bitmap, normalId);
  if (normalId == 0) m_bitmap.DeleteObject();
  // Reload stands left of && so that it runs even after an earlier failure.
  loaded = Reload(m_bitmapSel, selectedId) && loaded;
  loaded = Reload(m_bitmapFocus, focusId) && loaded;
  loaded = Reload(m_bitmapDisabled, disabledId) && loaded;
  return loaded ? TRUE : FALSE;
}

void CBitmapButton::SizeToContent() {
  if (m_bitmap.GetSafeHandle() == nullptr || GetSafeHwnd() == nullptr) return;
  BITMAP info{};
  m_bitmap.GetBitmap(&info);
  SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr || m_bitmap.GetSafeHandle() == nullptr) return;
  CBitmap* picture = &m_bitmap;
  const UINT state = item->itemState;
  // Each test needs both flag and picture, so a pressed, focused button without a pressed picture
  // shows the focused one.
  if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle() != nullptr) {
    picture = &m_bitmapSel;
  } else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle() != nullptr) {
    picture = &m_bitmapFocus;
  } else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle() != nullptr) {
    picture = &m_bitmapDisabled;
  }
  CDC* dc = CDC::FromHandle(item->hDC);
  CDC memory;
  if (dc == nullptr || !memory.CreateCompatibleDC(dc)) return;
  CBitmap* old = memory.SelectObject(picture);
  const RECT& rc = item->rcItem;
  // Copies one to one without scaling, so a smaller rectangle crops the picture.
  dc->BitBlt(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, &memory, 0, 0, SRCCOPY);
  // A bitmap can be selected into only one memory DC at a time, so it is released for the next
  // paint.
  memory.SelectObject(old);
}
