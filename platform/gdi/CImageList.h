// CImageList: equal-sized images cut from strips, drawn with their masks.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CObject.h"
#include "platform/gdi/CBitmap.h"

class CDC;
struct GdiSurface;

class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  CImageList();
  ~CImageList() override;

  // Images cx by cy; ILC_MASK keeps a mask per image. initial and grow are
  // capacity hints.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  int GetImageCount() const;
  BOOL GetIconSize(int* cx, int* cy) const;

  // Adds every cx-wide image of the strip; pixels of maskColor become
  // transparent. Answers the index of the first, or -1.
  int Add(CBitmap* bitmap, COLORREF maskColor);
  // The mask bitmap's white pixels are transparent.
  int Add(CBitmap* bitmap, CBitmap* mask);
  BOOL Remove(int index);
  BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
  // Image index becomes a copy of image sourceIndex of source, from its top
  // left corner: cut to this list's size, and transparent where the source
  // image is smaller.
  BOOL ReplaceWithImage(int index, const CImageList& source, int sourceIndex);
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return m_bkColor; }

  // ILD_NORMAL draws over the background colour (or transparently when it
  // is CLR_NONE); ILD_TRANSPARENT always leaves masked pixels alone;
  // ILD_MASK draws the mask.
  BOOL Draw(CDC* dc, int image, POINT point, UINT style);

 private:
  struct Image;
  int AddImages(const GdiSurface& strip, const GdiSurface* maskStrip, std::optional<COLORREF> maskColor);

  int m_cx = 0;
  int m_cy = 0;
  UINT m_flags = 0;
  bool m_created = false;
  COLORREF m_bkColor = CLR_NONE;
  std::vector<std::shared_ptr<Image>> m_images;
};
