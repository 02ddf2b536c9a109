// Status bars: panes of text along the frame's bottom, the keyboard
// indicators, pane styles and owner-drawn panes.
#pragma once

#include <vector>

#include "platform/ui/bars/CControlBar.h"

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  CStatusBar();

  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);

  // One pane per id: ID_SEPARATOR makes an empty pane (the first one
  // stretches), any other id a pane as wide as its string-table text,
  // which it shows while enabled. FALSE when an id has no string.
  BOOL SetIndicators(const UINT* ids, int count);

  int GetCount() const override { return static_cast<int>(m_panes.size()); }
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const;
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  // For an SBPS_OWNERDRAW pane the text pointer is also kept as the pane's
  // item data and handed to DrawItem as it is; GetPaneText answers a copy
  // of the text, which the painter may use instead.
  BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }

  // Draws an SBPS_OWNERDRAW pane: itemID is the pane's index, rcItem its
  // inside and itemData what SetPaneText gave.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void DoPaint(CDC* dc) override;

 private:
  struct Pane {
    UINT id;
    UINT style;
    int width;  // of the text area
    CString text;
    ULONG_PTR data;
  };
  std::vector<CRect> PaneRects() const;
  int TextHeight() const;
  int TextWidth(const CString& text) const;

  std::vector<Pane> m_panes;
};
