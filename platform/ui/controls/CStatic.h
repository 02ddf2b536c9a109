// The static control wrapper: text, frames, pictures and owner-drawn statics.
#pragma once

#include "platform/gdi/EnhMetaFile.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/controls/ControlTypes.h"

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HENHMETAFILE SetEnhMetaFile(HENHMETAFILE metafile);
  HENHMETAFILE GetEnhMetaFile() const;

  // SS_OWNERDRAW statics whose parent leaves WM_DRAWITEM to them.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
