// A document's frame inside the main frame's client area, carrying its
// document type's menu and accelerators.
#pragma once

#include "platform/ui/framework/CFrameWnd.h"

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)

 public:
  CMDIChildWnd() = default;

  // Creates the child in the main frame's client area (parent, or the
  // application's main window); the menu and accelerators are the
  // template's of the creation context.
  BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                 CCreateContext* context = nullptr) override;

  // Creates the window in the main frame's client area (parent, or the
  // application's main window) after PreCreateWindow has adjusted the
  // style; LoadFrame calls it with the next cascaded rectangle.
  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                      CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
  using CWnd::Create;

  CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
  void MDIActivate();
  void MDIMaximize();
  void MDIRestore();
  void MDIDestroy() { DestroyWindow(); }

  void ActivateFrame(int cmdShow = -1) override;
  // Called as the child becomes active or stops being active.
  virtual void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd);
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // Puts the menu of the child's document type (alternate when given) on
  // the main frame as the child becomes active, and the main frame's own
  // when the last child goes.
  virtual void OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternate);
  BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelShared = nullptr;

 protected:
  friend class CMDIFrameWnd;

  void OnDestroy();
  // The caption's buttons: maximise and restore go through the MDI frame,
  // which keeps one maximised state for all its children.
  LRESULT OnSysCommand(WPARAM command, LPARAM point);
  // A press anywhere in the child makes it the active one.
  LRESULT OnMouseActivate(WPARAM topLevel, LPARAM hit);
  // Keeps the child's place in the MDI client, to come back to from maximised or minimised.
  void RememberRestoreRect();
  CRect RectInClient() const;

  CMDIFrameWnd* m_pMDIFrame = nullptr;
  CRect m_rectRestore;  // empty until the child is first maximised or minimised

  DECLARE_MESSAGE_MAP()
};
