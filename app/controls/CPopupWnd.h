// The popup command list with one item that is a 4 by 4 grid of colour
// swatches: clicking a swatch posts the swatch command with the swatch's
// index in the command's high word.
#pragma once

#include "app/controls/CPopupMenuWnd.h"

class CPopupWnd : public CPopupMenuWnd {
 public:
  static constexpr int kSwatchCount = 16;
  static constexpr int kSwatchPitch = 18;
  static constexpr int kGridWidth = 4 * kSwatchPitch;

  CPopupWnd();

  using CPopupMenuWnd::Popup;
  // As the base's, the first item with swatchCommand being the swatch grid.
  virtual BOOL Popup(CWnd* owner, int x, int y, const UINT* ids, int count, UINT swatchCommand);

  void DrawItem(const CRect& rect, UINT commandId, CDC* dc, UINT state) override;
  void MeasureItem(Item& item) override;
  void Execute() override;

  // The owner fills all sixteen before showing the popup.
  COLORREF m_SwatchColors[kSwatchCount];

  int GetSwatchItem() const { return m_SwatchItem; }
  int GetHotSwatch() const { return m_HotSwatch; }
  // The swatch at a point of the client area, -1 outside the grid or when
  // the list has no swatch item.
  int SwatchAt(CPoint point) const;
  // The 18 by 18 cell of a swatch in client coordinates; empty for none.
  CRect GetSwatchRect(int swatch) const;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();

  DECLARE_MESSAGE_MAP()

 private:
  CRect GridRect() const;
  void SetHotSwatch(int swatch);

  int m_HotSwatch = -1;
  UINT m_SwatchCommand = 0;
  int m_SwatchItem = -1;
};
