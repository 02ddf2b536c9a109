// The main frame of a multi-document program: a client area holding the
// child frames, their activation and arrangement, the Window menu listing
// them, and the menu of the active document's type.
#pragma once

#include <vector>

#include "platform/ui/framework/CFrameWnd.h"

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)

 public:
  CMDIFrameWnd() = default;

  HWND m_hWndMDIClient = nullptr;
  CWnd* GetMDIClient() { return &m_wndMDIClient; }

  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  void MDIActivate(CWnd* child);
  void MDINext();
  void MDIPrev();
  void MDIMaximize(CWnd* child);
  void MDIRestore(CWnd* child);
  void MDICascade();
  // MDITILE_VERTICAL or MDITILE_HORIZONTAL
  void MDITile(int how = 0);
  void MDIIconArrange();
  // The children in the order they were made.
  const std::vector<CMDIChildWnd*>& GetChildren() const { return m_children; }

  // The menu bar becomes alternate (the active document type's) or, when
  // null, the frame's own.
  virtual void OnUpdateFrameMenu(HMENU alternate);
  // The popup whose items include the Window commands, or null.
  HMENU GetWindowMenuPopup(HMENU menuBar) const;

  CFrameWnd* GetActiveFrame() override;
  CDocument* GetActiveDocument() override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Child frames announce themselves as they come and go.
  void AddChild(CMDIChildWnd* child);
  void RemoveChild(CMDIChildWnd* child);
  // The rectangle a new child gets: cascaded from the last one.
  CRect NextChildRect() const;

 protected:
  void UpdateWindowList();
  // The menu bar carries the buttons of the active child while it is maximised.
  void UpdateChildButtons();
  LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
  void OnWindowCascade();
  void OnWindowTileHorz();
  void OnWindowTileVert();
  void OnWindowArrange();
  void OnWindowNew();
  void OnWindowList(UINT id);
  void OnUpdateWindowCommand(CCmdUI* cmdUI);
  void OnDestroy();
  // The children Cascade and Tile place (those not minimised), and the area
  // for them above the row of minimised ones, which it lines up first.
  std::vector<CMDIChildWnd*> ArrangeableChildren(CRect* area);
  static int MinimisedChildHeight();

  CWnd m_wndMDIClient;
  std::vector<CMDIChildWnd*> m_children;
  CMDIChildWnd* m_pActiveChild = nullptr;
  BOOL m_bMaximized = FALSE;

  DECLARE_MESSAGE_MAP()
};

constexpr int MDITILE_VERTICAL = 0x0000;
constexpr int MDITILE_HORIZONTAL = 0x0001;
