// The main frame's countdown on the Timer tool bar: starting and stopping
// it, the presets, the half-second tick that blinks the colons and counts
// down once a second, the alarm, and moving between its three fields.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "app/controls/MainFrameView.h"
#include "app/shell/CMainFrame.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/shell/Sound.h"
#include "resources/resource.h"

namespace {

constexpr UINT_PTR kCountdownTimerId = 0;
constexpr UINT kCountdownTickMs = 500;
// The longest time the three two-digit fields can show.
constexpr long kLongestCountdownSeconds = 99L * 3600 + 59 * 60 + 59;

// A field's leading decimal digits; anything else reads as 0, and a value
// past the longest countdown is cut to it, so that no sum below overflows.
long FieldValue(CEdit* field) {
  if (field == nullptr) return 0;
  CString text;
  field->GetWindowText(text);
  const char* digits = text;
  while (*digits == ' ' || *digits == '\t') ++digits;
  long value = 0;
  for (; *digits >= '0' && *digits <= '9'; ++digits) {
    value = value * 10 + (*digits - '0');
    if (value > kLongestCountdownSeconds) return kLongestCountdownSeconds;
  }
  return value;
}

void SetFieldValue(CEdit* field, long value) {
  if (field == nullptr) return;
  char text[24];  // room for any long, so no value is cut
  std::snprintf(text, sizeof text, "%02ld", value);
  field->SetWindowText(text);
}

void SetFieldText(CEdit* field, const char* text) {
  if (field != nullptr) field->SetWindowText(text);
}

}  // namespace

void CMainFrame::OnTimerOnOff() {
  m_bTimerRunning = !m_bTimerRunning;
  if (!m_bTimerRunning) {
    KillTimer(kCountdownTimerId);
    m_nTimerTicks = 0;
    // An even tick: the colons show again, whatever the stop caught.
    CountdownTick();
  } else {
    SetTimer(kCountdownTimerId, kCountdownTickMs);
  }
}

void CMainFrame::OnUpdateTimerOnOff(CCmdUI* cmdUI) { cmdUI->SetCheck(m_bTimerRunning ? 1 : 0); }

void CMainFrame::OnTimerPreset(UINT id) {
  static const char* const kPresetMinutes[] = {"05", "10", "20", "30"};
  if (id < ID_TIMER_PRESET_5 || id > ID_TIMER_PRESET_30) return;
  SetFieldText(m_pHoursField, "00");
  SetFieldText(m_pMinutesField, kPresetMinutes[id - ID_TIMER_PRESET_5]);
  SetFieldText(m_pSecondsField, "00");
  m_bTimerRunning = TRUE;
  m_nTimerTicks = 0;
  SetTimer(kCountdownTimerId, kCountdownTickMs);
}

void CMainFrame::OnTimer(UINT_PTR) { CountdownTick(); }

void CMainFrame::CountdownTick() {
  const bool even = m_nTimerTicks % 2 == 0;
  ++m_nTimerTicks;
  for (CStatic* colon : {m_pFirstColon, m_pSecondColon}) {
    if (colon != nullptr) colon->SetWindowText(even ? ":" : " ");
  }
  if (even) return;

  const long hours = FieldValue(m_pHoursField);
  const long minutes = FieldValue(m_pMinutesField);
  const long seconds = FieldValue(m_pSecondsField);
  if (hours == 0 && minutes == 0 && seconds == 0) {
    CountdownTimeOut();
    return;
  }
  // Whole seconds, so that 90 minutes is an hour and a half and 25 hours
  // stay 25 hours; the two-digit fields hold at most 99:59:59.
  long left = std::min(hours * 3600 + minutes * 60 + seconds, kLongestCountdownSeconds) - 1;
  SetFieldValue(m_pHoursField, left / 3600);
  SetFieldValue(m_pMinutesField, left / 60 % 60);
  SetFieldValue(m_pSecondsField, left % 60);
}

void CMainFrame::CountdownTimeOut() {
  if (m_bTimerRunning) OnTimerOnOff();
  if (IMainFrameMapView* mapView = GetActiveMapView()) {
    mapView->ForceEndDrag();
  } else if (CMDIChildWnd* child = MDIGetActive()) {
    if (auto* outline = dynamic_cast<IMainFrameOutlineView*>(child->GetActiveView())) {
      if (CWnd* grid = outline->GetGridWindow()) grid->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    }
  }
  PlaySound(MAKEINTRESOURCE(IDR_ALARM_WAVE), nullptr, SND_RESOURCE | SND_ASYNC);
  AfxMessageBox(IDS_TIME_IS_UP, MB_OK);
}

LRESULT CMainFrame::OnNextTimerField(WPARAM, LPARAM) {
  CWnd* focusWindow = GetFocus();
  if (focusWindow == nullptr) return 0;
  const HWND focus = focusWindow->GetSafeHwnd();
  auto holds = [focus](CEdit* field) { return field != nullptr && field->GetSafeHwnd() == focus; };
  CEdit* next = nullptr;
  if (holds(m_pHoursField)) {
    next = m_pMinutesField;
  } else if (holds(m_pMinutesField)) {
    next = m_pSecondsField;
  } else if (holds(m_pSecondsField)) {
    OnTimerOnOff();
    return 0;
  }
  if (next != nullptr) {
    next->SetFocus();
    next->SetSel(0, -1);
  }
  return 0;
}
