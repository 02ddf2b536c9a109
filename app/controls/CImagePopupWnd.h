// The borderless column of images that a tool-bar drop-down button opens
// under itself: the owner places it, feeds it the mouse while the button is
// held and reads which image is under the mouse when the button goes up.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/commctrl/CommCtrl.h"

class CImagePopupWnd : public CWnd {
 public:
  CImagePopupWnd();
  ~CImagePopupWnd() override;

  // A hidden pop-up of no size, owned by owner.
  BOOL Create(CWnd* owner);
  // The images of the next showing; not owned.
  void SetImageList(HIMAGELIST images);
  // Shows one cell per image below (x, y) on the screen without activating
  // it, with nothing selected until the mouse is tracked over a cell.
  void Show(int x, int y, int cellHeight, int cellWidth);
  void Hide();
  // Selects the cell under a screen point; -1 off the pop-up.
  void TrackPoint(POINT screenPoint);

  // The cell under the mouse; -1 none.
  int GetSelection() const { return m_selection; }
  int GetCellHeight() const { return m_cellHeight; }
  int GetCellWidth() const { return m_cellWidth; }

 protected:
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void SelectAt(CPoint clientPoint);
  void InvalidateCell(int cell);

  HIMAGELIST m_images = nullptr;
  int m_cellHeight = 0;
  int m_cellWidth = 0;
  int m_imageHeight = 0;
  int m_imageWidth = 0;
  int m_selection = -1;
  COLORREF m_shadow;
  COLORREF m_highlight;
};
