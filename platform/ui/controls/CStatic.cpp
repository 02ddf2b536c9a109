// The static control wrapper over the "Static" window class.
#include "platform/ui/controls/CStatic.h"

#include "platform/ui/controls/ControlWindow.h"

// Creates static controls and gives typed access to the picture they show. Pictures are passed as
// handles in STM_ messages, and each setter returns the handle the control answers with. An
// owner-drawn static gets WM_DRAWITEM through OnChildNotify, which hands it to the virtual
// DrawItem.
IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  AfxRegisterControlClasses();
  return CWnd::Create("Static", text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  // The control answers with the picture it showed before.
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
HICON CStatic::SetIcon(HICON icon) {
  // STM_SETICON takes the handle in wParam, unlike STM_SETIMAGE, which takes it in lParam.
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
HENHMETAFILE CStatic::SetEnhMetaFile(HENHMETAFILE metafile) {
  return reinterpret_cast<HENHMETAFILE>(
      SendMessage(STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(metafile)));
}
HENHMETAFILE CStatic::GetEnhMetaFile() const {
  return reinterpret_cast<HENHMETAFILE>(SendMessage(STM_GETIMAGE, IMAGE_ENHMETAFILE));
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // WM_DRAWITEM is the one message handled here; TRUE tells the caller so.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  return TRUE;
}
