// The 16 by 16 grid of a document's 256 palette colours: it frames the
// current selection and the swatch last under the mouse, which is the one
// its owner takes as chosen.
#pragma once

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/CStatic.h"

class CGdiOutputDevice;

class CColorGrid : public CStatic {
 public:
  static constexpr int kSize = 296;
  static constexpr int kMargin = 4;
  static constexpr int kPitch = 18;
  static constexpr int kColumns = 16;
  static constexpr int kCellCount = 256;

  CColorGrid() = default;
  ~CColorGrid() override = default;

  // A visible child static (id 0xFFFF, no text) of kSize by kSize at (x, y)
  // of the parent's client area.
  virtual BOOL Create(int x, int y, CWnd* parent);
  // Takes -1 (none) to 255; any other index is ignored. Does not repaint.
  void SetSelection(int index);
  int GetSelection() const { return m_Selection; }
  // The swatch last under the mouse; 0 before any.
  int GetHotIndex() const { return m_HotIndex; }
  // Hover tracking at a point of the grid's client area: the frame moves to
  // the swatch under it. Points on the outer frame are ignored.
  void TrackMouse(int x, int y);
  // Lets the user pick a new colour for the hot swatch in the system's
  // colour dialog.
  void EditHotColor();
  // The 17 by 17 swatch of a cell in client coordinates.
  static CRect GetSwatchRect(int index);
  // The frame colour of a highlighted swatch of that colour.
  static COLORREF HighlightOf(COLORREF colour);

  // A copy of the palette, filled by the owner before the grid is shown.
  COLORREF m_Colors[kCellCount] = {};

 protected:
  void OnPaint();
  // Statics are not hit by the mouse: the parent gets its input, with the
  // points in its own client area.
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void DrawCellFrame(CGdiOutputDevice& device, int index, bool highlighted) const;
  void PassToParent(UINT message, UINT flags, CPoint point);

  CWnd* m_pParent = nullptr;
  int m_HotIndex = 0;
  int m_Selection = -1;
};
