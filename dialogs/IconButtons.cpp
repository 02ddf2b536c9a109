/*
 * Cuts a bitmap resource into an image list, then paints each icon onto a bitmap of its own filled
 * with the button face colour and hands that to the matching button. The pictures are kept in the
 * object, so it has to outlive the buttons' use of them.
 */
#include "dialogs/IconButtons.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"

BOOL CIconButtons::Load(CWnd* dialog, UINT stripId, int size, const std::vector<int>& buttonIds) {
  if (dialog == nullptr || dialog->m_hWnd == nullptr) return FALSE;
  CBitmap strip;
  if (!strip.LoadBitmap(stripId)) return FALSE;
  if (!m_Images.Create(size, size, ILC_MASK | ILC_COLOR24, static_cast<int>(buttonIds.size()), 0)) return FALSE;
  // Light grey pixels become the mask, so the face colour filled in below shows through them.
  if (m_Images.Add(&strip, RGB(192, 192, 192)) < 0) return FALSE;
  // A bitmap compatible with a bare memory context would be monochrome:
  // the pictures take the screen's colours.
  HDC screenHandle = ::GetDC(nullptr);
  if (screenHandle == nullptr) return FALSE;
  CDC* screenDc = CDC::FromHandle(screenHandle);
  CDC screen;
  if (!screen.CreateCompatibleDC(screenDc)) {
    ::ReleaseDC(nullptr, screenHandle);
    return FALSE;
  }
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Buttons and icons pair by index: with five ids and three icons, the last two buttons get no
  // picture.
  for (size_t i = 0; i < buttonIds.size() && static_cast<int>(i) < m_Images.GetImageCount(); ++i) {
    HWND button = ::GetDlgItem(dialog->m_hWnd, buttonIds[i]);
    if (button == nullptr) continue;
    auto picture = std::make_unique<CBitmap>();
    if (!picture->CreateCompatibleBitmap(screenDc, size, size)) continue;
    CBitmap* old = screen.SelectObject(picture.get());
    screen.FillSolidRect(0, 0, size, size, face);
    m_Images.Draw(&screen, static_cast<int>(i), POINT{0, 0}, ILD_TRANSPARENT);
    // The picture leaves the memory context before the button draws it, since GDI selects a bitmap
    // into one context at a time.
    screen.SelectObject(old);
    ::SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture->GetSafeHandle()));
    m_Pictures.push_back(std::move(picture));
  }
  ::ReleaseDC(nullptr, screenHandle);
  return TRUE;
}
