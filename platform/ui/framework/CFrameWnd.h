// A frame window: title, menu and accelerators from resources, the views
// inside it, and the command routing view -> document -> frame -> application.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/bars/BarTypes.h"
#include "platform/ui/framework/FrameworkIds.h"

class CControlBar;
class CDockState;
class CDocument;
class CView;
struct CCreateContext;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the frame with the window title (the first '\n' field of the
  // string resourceId), the menu and the accelerators of resourceId; a
  // context makes the frame create its view.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);

  CView* GetActiveView() const;
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // An MDI frame answers its active child; other frames themselves.
  virtual CFrameWnd* GetActiveFrame() { return this; }

  // The frame's title from the document's, as FWS_ADDTOTITLE and
  // FWS_PREFIXTITLE ask: "App - Doc", "Doc - App", "Doc:2" for a second
  // window on a document.
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(LPCTSTR documentName);
  // Lays the children out: the control bars along the sides in child
  // order, and the view pane in the rest of the client area.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // The layout is redone at the next idle time instead of now.
  void DelayRecalcLayout(BOOL notify = TRUE);

  // Control bars: docking to the sides named by CBRS_ALIGN_* styles,
  // floating in mini frames, and the layout saved in the settings.
  void EnableDocking(DWORD dockStyle);
  void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
  void FloatControlBar(CControlBar* bar, CPoint screenPoint, DWORD style = CBRS_ALIGN_TOP);
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  CControlBar* GetControlBar(UINT id);
  void GetDockState(CDockState& state);
  void SetDockState(const CDockState& state);
  void SaveBarState(LPCTSTR section);
  void LoadBarState(LPCTSTR section);
  virtual void ActivateFrame(int cmdShow = -1);
  // Sends the initial update to the frame's views and shows the frame.
  void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  // Placement in the profile as "flags,showCmd,left,top,right,bottom";
  // restoring checks the stored text and ignores anything malformed.
  BOOL SaveWindowPlacement(LPCTSTR section, LPCTSTR entry);
  BOOL RestoreWindowPlacement(LPCTSTR section, LPCTSTR entry);

  DWORD GetFrameStyle() const { return m_dwFrameStyle; }
  HMENU GetDefaultMenu() const { return m_hMenuDefault; }
  HACCEL GetAccelTable() const { return m_hAccelTable; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

  CString m_strTitle;
  int m_nWindow = 0;  // the window's number on its document, 0 when alone
  BOOL m_bAutoMenuEnable = TRUE;
  UINT m_nIDHelp = 0;
  // Installed by a print preview while it shows in this frame: asked first
  // when the frame is to close, FALSE keeps it open.
  BOOL (*m_lpfnCloseProc)(CFrameWnd* frame) = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  // A frame given the keyboard hands it on to its active view (an MDI
  // frame to its active child, which hands it to that child's view).
  void OnSetFocus(CWnd* oldWindow);
  // Files dropped on the frame open as documents, one after another, the
  // frame coming to the front first.
  void OnDropFiles(HDROP drop);
  LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
  // A highlighted menu command's prompt goes to the status bar through
  // WM_SETMESSAGESTRING; popups, separators and the menu's closing bring
  // back the idle message.
  LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

  CView* m_pViewActive = nullptr;
  DWORD m_dwFrameStyle = 0;
  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;
  bool m_layoutPending = false;

  DECLARE_MESSAGE_MAP()
};

// The frame a window sits in (the nearest parent that is a frame), or null.
CFrameWnd* AfxGetParentFrame(const CWnd* window);
