// The image-list functions that take a list by its handle.
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/commctrl/CommCtrl.h"

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF maskColor) {
  if (list == nullptr || bitmap == nullptr) return -1;
  return list->Add(CBitmap::FromHandle(bitmap), maskColor);
}
