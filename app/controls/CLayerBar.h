// The page-tab bar along the bottom of a map child frame: one tab per page
// in its left third, scrolled by a small up-down control, and the view's
// horizontal scroll bar in the rest. A click on a tab sends "Set Active
// Page" with the tab's page to the frame; the document keeps the tabs in
// step with its pages through the ILayerBar operations.
#pragma once

#include <vector>

#include "document/DocumentServices.h"
#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/commctrl/CSpinButtonCtrl.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"
#include "platform/ui/controls/CScrollBar.h"

// One tab. The text is kept whole as a string, so a long multibyte name
// cannot overflow it; it is shortened by characters, never inside one.
struct CLayerTab {
  CString text;
  // In strip coordinates: the first tab begins at x = 31, each next one
  // where the previous one ends.
  RECT rect{0, 0, 0, 0};
  // The page the tab stands for; -1 makes the tab send no command.
  int page = -1;
  UINT state = 4;
};

class CLayerBar;

// The bars of the map child frame repaint the 2-by-6-pixel strips at the
// bottom right corner of their old and new size as they are moved.
void InvalidateCornerStrips(CWnd* bar, const WINDOWPOS* position);

// The command-update object of one tab: enabling clears the tab's disabled
// bit, disabling sets it; check, radio and text do not show on a tab.
class CTabCmdUI : public CCmdUI {
 public:
  explicit CTabCmdUI(CLayerBar* bar) : m_bar(bar) {}
  void Enable(BOOL on = TRUE) override;
  void SetCheck(int check = 1) override {}
  void SetRadio(BOOL on = TRUE) override {}
  void SetText(LPCTSTR text) override {}

 private:
  CLayerBar* m_bar;
};

class CLayerBar : public CControlBar, public ILayerBar {
  DECLARE_DYNAMIC(CLayerBar)

 public:
  static constexpr UINT kScrollBarId = 100;
  static constexpr UINT kUpDownId = 102;
  static constexpr UINT kDisabled = 0x100;
  static constexpr int kFirstTabLeft = 31;
  // A name longer than this many characters is shown as its first
  // kShortNameChars characters and "...".
  static constexpr int kMaxNameChars = 15;
  static constexpr int kShortNameChars = 12;
  // Menu 267: the page context menu.
  static constexpr UINT kContextMenuId = 267;

  CLayerBar();
  ~CLayerBar() override;

  virtual BOOL Create(CWnd* parent, DWORD style, UINT id);
  // The tab whose rectangle holds the strip point (right and bottom edges
  // outside), -1 when none does.
  virtual int HitTest(int x, int y) const;
  // The tab under a client point for the tool tips: its page, with the tab's
  // rectangle, the command id and a heap copy of the page name ("&"
  // doubled, free it with free) in info when given; -1 when no tab is hit.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;
  BOOL PreTranslateMessage(MSG* msg) override;
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  // ---- the tabs, driven by the document ----
  // Appends a tab for page; the strip does not scroll.
  BOOL AddTab(const CString& name, int page, BOOL makeCurrent) override;
  // Gives the tab of page a new name and width; the tabs after it move by
  // the change of width. Nothing happens for a page without a tab, here
  // and in SelectTab and RemoveTab.
  void RenameTab(int page, const CString& name) override;
  // Makes the tab of page current and scrolls it into view.
  void SelectTab(int page) override;
  // Removes the tab of page: the later tabs move left by its width and
  // stand for one page less. The tab that was current stays current.
  void RemoveTab(int page) override;
  int GetTabCount() override { return static_cast<int>(m_tabs.size()); }
  void EnsureTabVisible(int index);

  // The text a tab shows for a name.
  static CString ShortenTabName(const CString& name);

  void SetCommandId(UINT id) { m_commandId = id; }
  UINT GetCommandId() const { return m_commandId; }
  CScrollBar* GetScrollBar() { return &m_scrollBar; }
  const CLayerTab& GetTab(int index) const { return m_tabs[static_cast<std::size_t>(index)]; }
  int GetCurrentTab() const { return m_currentTab; }
  int GetFirstVisibleTab() const { return m_firstVisibleTab; }
  int GetScrollOffset() const { return m_scrollOffset; }
  CRect GetTabArea() const { return m_tabArea; }
  CFont* GetTabFont() { return &m_font; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnContextMenu(CWnd* window, CPoint screenPoint);
  LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
  LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
  void OnDeltaPos(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  friend class CTabCmdUI;
  int FindTab(int page) const;
  int MeasureTab(CDC* dc, const CString& text);
  // The owner, or the parent when there is none: the child frame.
  CWnd* Target() const;
  // The page name a tab stands for, from the frame's document, or the tab's
  // own text without one.
  CString PageName(int index) const;
  void SelectHit(int hit, bool reselect);
  void InvalidateTabArea();
  void ShowContextMenu(CPoint screenPoint);
  void ReplaceBitmap(int width, int height);

  CScrollBar m_scrollBar;
  std::vector<CLayerTab> m_tabs;
  UINT m_commandId = 0;
  CBitmap m_bitmap;
  CFont m_font;
  CRect m_clientRect;
  CRect m_tabArea;
  CSpinButtonCtrl m_upDown;
  int m_scrollOffset = 0;
  int m_firstVisibleTab = -1;
  int m_currentTab = 0;
  CToolTipCtrl m_toolTip;
  INT_PTR m_tipHit = -1;
};
