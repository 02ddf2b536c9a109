// CToolTipCtrl: the tool-tip control's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"
#include "platform/ui/commctrl/CommCtrl.h"

class CToolTipCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  // A pop-up owned by parent's window.
  BOOL Create(CWnd* parent, DWORD style = 0);

  // A tool with id 0 is window's own (its window is the tool, its parent
  // gets the notifications); any other id names a rectangle of window.
  BOOL AddTool(CWnd* window, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
  BOOL AddTool(CWnd* window, UINT textId, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
  void DelTool(CWnd* window, UINT_PTR toolId = 0);
  void SetToolRect(CWnd* window, UINT_PTR toolId, LPCRECT rect);
  void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR toolId = 0);
  void UpdateTipText(UINT textId, CWnd* window, UINT_PTR toolId = 0);
  void GetText(CString& text, CWnd* window, UINT_PTR toolId = 0) const;
  BOOL GetToolInfo(TOOLINFO* info, CWnd* window, UINT_PTR toolId = 0) const;
  void SetToolInfo(TOOLINFO* info);
  BOOL HitTest(CWnd* window, CPoint point, TOOLINFO* info) const;
  int GetToolCount() const;

  void Activate(BOOL activate);
  void RelayEvent(LPMSG msg);
  void SetDelayTime(UINT delay);  // all three delays from the initial one
  void SetDelayTime(DWORD which, int time);
  int GetDelayTime(DWORD which) const;
  int SetMaxTipWidth(int width);
  void SetTipBkColor(COLORREF color);
  void SetTipTextColor(COLORREF color);
  void Pop();
  void Update();

 private:
  static void FillInToolInfo(TOOLINFO& info, CWnd* window, UINT_PTR toolId);
};
