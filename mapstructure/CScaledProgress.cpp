/*
 * Spreads a long step count over the window's bar, forwarding only steps that move it.
 */
#include "mapstructure/CScaledProgress.h"

#include <algorithm>

CScaledProgress::CScaledProgress(IProgressStepper* window, long long steps)
    : m_pWindow(window), m_Steps(std::max(0LL, steps)), m_Range(static_cast<int>(std::min<long long>(m_Steps, kMaxRange))) {
  if (m_pWindow != nullptr) m_pWindow->SetRange(0, m_Range);
}

void CScaledProgress::SetText(const CString& text) {
  if (m_pWindow != nullptr) m_pWindow->SetText(text);
}

void CScaledProgress::StepIt() {
  // Also keeps a zero count from the division below.
  if (m_Done >= m_Steps) return;
  ++m_Done;
  // For 131070 steps, every second call moves the bar.
  const int position = static_cast<int>(m_Done * m_Range / m_Steps);
  for (; m_Shown < position; ++m_Shown)
    if (m_pWindow != nullptr) m_pWindow->StepIt();
}
