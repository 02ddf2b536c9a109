// The symbols bar: one 18 x 18 icon per symbol of the Codes library in a
// grid of 20 x 20 cells. A click puts the symbol on every selected topic of
// the active map or outline view, or takes it off them all when every one
// carries it; a pressed cell says that every selected topic carries it.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"

class CDC;
class CShapeLibrary;
class ISymbolsBarView;
struct TOOLINFO;

class CSymbolsBar : public CControlBar {
  DECLARE_DYNAMIC(CSymbolsBar)

 public:
  static constexpr int kCellSize = 20;
  static constexpr int kMargin = 2;
  static constexpr int kIconSize = 18;
  static constexpr UINT kToolBase = 90000;

  CSymbolsBar();
  ~CSymbolsBar() override;
  CSymbolsBar(const CSymbolsBar&) = delete;
  CSymbolsBar& operator=(const CSymbolsBar&) = delete;

  // The bar's window in the frame: only the child and visible bits of style
  // make the window, its CBRS_ bits the bar style. FALSE when the window
  // cannot be made.
  virtual BOOL Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style);

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // 90000 + the cell under point, with the tool filled in; -1 off the cells.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;

  // One per Codes item that has a symbol number.
  int GetSymbolCount() const;
  // The quick-symbol text of the symbol at index with every "&" doubled;
  // FALSE past the symbols.
  BOOL GetItemToolTip(int index, CString& text) const;

  CRect GetCellRect(int index) const;
  // The first cell whose rectangle holds point, else -1.
  int HitTest(CPoint point) const;
  void InvalidateCell(int index);
  void DrawCell(CDC* dc, int index);

  // What the cells show: how many selected topics carry each symbol, the
  // number of selected topics, whether the icons are grey.
  const std::vector<int>& GetCounts() const { return m_Counts; }
  int GetTopicCount() const { return m_TopicCount; }
  BOOL IsDisabled() const { return m_Disabled; }
  int GetColumnCount() const { return m_Columns; }
  int GetHotCell() const { return m_HotCell; }
  int GetPressedCell() const { return m_PressedCell; }

 protected:
  void DoPaint(CDC* dc) override;
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The map or outline view active in the main window's active frame.
  static ISymbolsBarView* ActiveSymbolsView(CFrameWnd* frame);
  int RowsFor(int columns) const;
  void ShowPrompt(int cell) const;
  void RepaintForColumns();

  std::vector<int> m_Counts;
  int m_TopicCount = 0;
  COLORREF m_Shadow = 0;
  COLORREF m_Face = 0;
  COLORREF m_Highlight = 0;
  int m_HotCell = -1;
  int m_PressedCell = -1;
  BOOL m_TrackingArmed = TRUE;
  bool m_WasFloating = false;
  int m_Columns = 2;
  int m_PaintedColumns = 2;
  CImageList m_ColorIcons;
  CImageList m_GreyIcons;
  BOOL m_Disabled = TRUE;
  CToolTipCtrl m_ToolTip;
  INT_PTR m_TipCell = -1;
};
