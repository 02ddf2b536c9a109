// A control bar laid out from a dialog template, its controls' commands
// going to the frame and their state coming from update handlers.
#pragma once

#include "platform/ui/bars/CControlBar.h"

class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)

 public:
  CDialogBar();

  // style holds the CBRS_* alignment (and tool tips), and WS_VISIBLE unless
  // the template has it; FALSE when the template is missing or a control
  // cannot be made.
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CSize m_sizeDefault{0, 0};
};
