// The MDI child frame of one map view: the page-tab bar with the view's
// horizontal scroll bar along the bottom, the edge scroll bar with its
// vertical one on the right, and two rulers at the top and left, hidden
// until the user shows them. It builds its caption from the document title
// and the view's page, and answers the tool tips of the main frame's
// library and symbols bars.
#pragma once

#include "app/controls/CLayerBar.h"
#include "app/controls/CRulerBar.h"
#include "platform/base/CString.h"
#include "platform/ui/framework/CMDIChildWnd.h"

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)

 public:
  static constexpr UINT kLayerBarId = 100;
  static constexpr UINT kEdgeBarId = 101;
  // A caption text longer than this many characters is shown as its first
  // kShortCaptionChars characters and "...".
  static constexpr int kMaxCaptionChars = 23;
  static constexpr int kShortCaptionChars = 20;
  // Tool ids of the main frame's bars' items.
  static constexpr UINT_PTR kLibraryToolBase = 100000;
  static constexpr UINT_PTR kSymbolToolBase = 90000;
  // The longest tool-tip text, with its terminator.
  static constexpr int kToolTipChars = 80;

  // Joins the application's list of frames; the destructor leaves it.
  CChildFrame();
  ~CChildFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The page-tab bar's control for SB_HORZ, the edge scroll bar's for
  // SB_VERT: the view's scroll ranges and positions live there.
  CScrollBar* GetScrollBarCtrl(int bar) const override;
  void ActivateFrame(int cmdShow = -1) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // Takes the application's pending placement when it asks for a normal
  // window, then shows the frame maximised or normal as its style says.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CMDIFrameWnd* parent = nullptr,
              CCreateContext* context = nullptr) override;
  using CMDIChildWnd::Create;
  void OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternate) override;

  virtual CScrollBar* GetHorzScrollBar();
  virtual CScrollBar* GetVertScrollBar();
  virtual CLayerBar* GetLayerBar();
  virtual CRulerBar* GetHorzRuler();
  virtual CRulerBar* GetVertRuler();

  // The caption while the view shows its print preview: the document title
  // alone.
  void SetPreviewTitle();
  BOOL AreRulersShown() const { return m_rulersShown; }

  // A caption text cut by characters, never inside a double-byte one.
  static CString ShortenCaption(const CString& text);

 protected:
  LRESULT OnScrollMessage(WPARAM wParam, LPARAM lParam);
  void OnViewRulers();
  void OnUpdateViewRulers(CCmdUI* cmdUI);
  BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  CLayerBar m_layerBar;
  CFrameScrollBar m_edgeBar;
  CRulerBar m_horzRuler;
  CRulerBar m_vertRuler;
  BOOL m_rulersShown = FALSE;
};
