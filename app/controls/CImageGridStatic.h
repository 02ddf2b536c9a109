// A static control that shows the images of an image list in a grid of
// equal cells, wrapped to its width and scrolled vertically, in which a
// click selects one image. Dialogs subclass it over a static control of
// their template and read the selection.
#pragma once

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/CStatic.h"

class CImageList;
class CScrollBar;

class CImageGridStatic : public CStatic {
 public:
  static constexpr int kLineStep = 10;
  static constexpr int kPageStep = 50;

  // Lays the grid out for the images (not owned), from the top, with a
  // scroll bar only when the rows do not fit, and selects image 0.
  void SetImageList(CImageList* images);

  // The selected image; -1 before an image list is set.
  int GetSelection() const { return m_selection; }
  int GetScrollPosition() const { return m_scrollPosition; }
  int GetScrollMaximum() const { return m_scrollMaximum; }
  int GetColumnCount() const;
  // Where image index stands in the client area at the current scroll.
  CRect GetCellRect(int index) const;
  // The image under a client point; -1 for none or with no image list.
  int HitTest(CPoint point) const;

 protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);
  void OnPaint();

  DECLARE_MESSAGE_MAP()

 private:
  CImageList* m_images = nullptr;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  int m_scrollPosition = 0;
  int m_selection = -1;
  int m_scrollMaximum = 0;
};
