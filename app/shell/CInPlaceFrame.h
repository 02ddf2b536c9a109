// The frame of a map edited inside another program's window: it puts its
// own three self-drawn tool bars and a library bar into the container's
// frame, opens libraries there, and answers its bars' popup requests.
#pragma once

#include <vector>

#include "app/controls/CComboEx.h"
#include "app/controls/CFontCombo.h"
#include "app/controls/CMainStatusBar.h"
#include "app/controls/CToolBarEx.h"
#include "librarybar/CLibraryBar.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "platform/ui/framework/ole/COleIPFrameWnd.h"
#include "platform/ui/framework/ole/COleResizeBar.h"

class CInPlaceFrame : public COleIPFrameWnd {
  DECLARE_DYNCREATE(CInPlaceFrame)

 public:
  static constexpr UINT kTextBarId = AFX_IDW_TOOLBAR + 2;
  // The Standard and Format bars share the framework's tool-bar id: the
  // frame reaches each by its member, never by the id.
  static constexpr UINT kStandardBarId = AFX_IDW_TOOLBAR;
  static constexpr UINT kFormatBarId = AFX_IDW_TOOLBAR;
  static constexpr UINT kLibraryBarId = 182;
  static constexpr UINT kZoomComboId = 1171;
  static constexpr UINT kLayerComboId = 1192;
  static constexpr UINT kFontNameComboId = 1187;
  static constexpr UINT kFontSizeComboId = 1188;
  static constexpr UINT kLabelId = 32897;

  CInPlaceFrame();
  ~CInPlaceFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Each open popup sees the message first; the last one decides whether
  // it was handled.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Builds the bars in the container's frame; false when a tool bar or the
  // library bar cannot be made.
  BOOL OnCreateControlBars(CFrameWnd* frame, CFrameWnd* docFrame) override;
  // The bars live in the container's frame, so its layout is redone too.
  void RecalcLayout(BOOL notify = TRUE) override;

  // Command 32852: libraries chosen in a file dialog open in this frame's
  // library bar.
  void OnOpenLibrary();

  const std::vector<CWnd*>& GetOpenPopups() const { return m_OpenPopups; }
  void AddOpenPopup(CWnd* popup);

  // Holds no window: the frame shows no status bar of its own.
  CMainStatusBar m_wndStatusBar;
  CToolBarEx m_wndTextBar;
  CToolBarEx m_wndStandardBar;
  CToolBarEx m_wndFormatBar;
  CComboEx* m_pZoomCombo = nullptr;
  CComboEx* m_pLayerCombo = nullptr;
  CFontCombo* m_pFontNameCombo = nullptr;
  CComboEx* m_pFontSizeCombo = nullptr;
  CLibraryBar m_wndLibraryBar;
  COleResizeBar m_wndResizeBar;
  COleDropTarget m_dropTarget;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnDrawItem(int controlId, DRAWITEMSTRUCT* item);
  void OnMeasureItem(int controlId, MEASUREITEMSTRUCT* item);
  LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
  LRESULT OnPopupToolbar(WPARAM wParam, LPARAM lParam);
  LRESULT OnClosePopup(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateToolBars(CFrameWnd* frame);
  void SetUpDropDowns();
  void CreateSlotControls();

  std::vector<CWnd*> m_OpenPopups;
};
