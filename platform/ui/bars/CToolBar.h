// Tool bars: a row of buttons with images cut from a bitmap strip,
// separators (which may carry controls), check and drop-down buttons, tool
// tips, and commands sent to the frame.
#pragma once

#include <vector>

#include "platform/gdi/CImageList.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  CToolBar();

  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);

  // Button and image sizes; set them before loading the images.
  void SetSizes(SIZE button, SIZE image);
  // A button's size without the arrow part of a drop-down button.
  CSize GetButtonSize() const { return m_sizeButton; }
  void SetHeight(int height);
  // The images, one per image width, from a bitmap strip of the resources;
  // light grey (192, 192, 192) pixels are transparent.
  BOOL LoadBitmap(UINT bitmapId);
  // A strip and its button list: ids in order, ID_SEPARATOR for separators,
  // each button taking the next image.
  BOOL LoadToolBar(UINT bitmapId, const UINT* ids, int count);
  BOOL SetButtons(const UINT* ids, int count);

  int GetCount() const override { return static_cast<int>(m_buttons.size()); }
  // -1 when no button has the command.
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  // For a separator, image is its width.
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  // TBSTYLE_EX_DRAWDDARROWS gives drop-down buttons an arrow of their own.
  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const { return m_dwExStyle; }
  // The tip of a button: its command's string after the '\n'.
  CString GetButtonTipText(int index) const;
  // Null unless the bar has CBRS_TOOLTIPS.
  CToolTipCtrl* GetToolTips() { return m_toolTip.GetSafeHwnd() ? &m_toolTip : nullptr; }

  // Docked: one row, or one column, with no wrapping.
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  // Docked queries answer the fixed layout. Otherwise the buttons wrap
  // into rows: for a given length the narrowest layout with as many rows
  // as that width gives (LM_LENGTHY: the narrowest that is no higher than
  // the length), else the most recently committed width (LM_MRUWIDTH), one
  // row (LM_HORZ) or one button a row. LM_COMMIT and LM_MRUWIDTH keep the
  // rows (TBBS_WRAPPED on the last item of each); LM_COMMIT also keeps the
  // width for LM_MRUWIDTH.
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // An item's extent along its row and its height; separators are as wide
  // as their width. Rows are as high as their highest item.
  virtual CSize LayoutItemSize(int index) const;
  // Whether a row may end at the item.
  virtual BOOL IsWrapPoint(int index) const { return TRUE; }
  // Called after the rows changed, with each item's rectangle before.
  virtual void OnItemsMoved(const std::vector<CRect>& before) {}
  CSize CalcLayout(DWORD mode, int length);

  void DoPaint(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnSize(UINT type, int cx, int cy);
  void OnMouseLeave();

 private:
  struct Button {
    UINT id;
    UINT style;  // TBBS_* with the state bits
    int image;   // a separator's width
  };
  bool IsHorizontalLayout() const;
  int ButtonExtent(const Button& button, bool horz) const;
  CRect ItemRect(int index) const;
  // Rows: wraps[i] ends a row after item i.
  using Wraps = std::vector<bool>;
  Wraps StoredWraps() const;
  Wraps WrapAt(int contentWidth) const;
  Wraps FitWidth(int length) const;
  Wraps FitHeight(int length) const;
  int RowCount(const Wraps& wraps) const;
  std::vector<CRect> RowRects(const Wraps& wraps) const;
  CSize MeasureRows(const Wraps& wraps) const;
  int ContentWidth(int barWidth) const;
  void ApplyWraps(const Wraps& wraps);
  CImageList* DrawnImages();
  int HitTest(CPoint point) const;
  void SetState(int index, UINT state, bool on);
  void ButtonClicked(int index);
  // CBRS_FLYBY: the frame's message pane shows the prompt of the button
  // under the pointer, and the idle message once it leaves.
  void ShowFlyby(int index);
  void RefreshTools();
  void DrawButton(CDC* dc, const Button& button, const CRect& rect);

  std::vector<Button> m_buttons;
  CImageList m_images;
  CImageList* m_pImageList = nullptr;  // TB_SETIMAGELIST's, not owned
  HFONT m_hFont = nullptr;
  CToolTipCtrl m_toolTip;
  std::vector<UINT> m_toolIds;  // the tools given to m_toolTip
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
  DWORD m_dwExStyle = 0;
  DWORD m_dwCtrlStyle = 0;
  int m_tracking = -1;  // the button held down with the mouse
  int m_flyby = -1;     // the button whose prompt the frame shows
  int m_nMRUWidth = 32767;

  DECLARE_MESSAGE_MAP()
};
