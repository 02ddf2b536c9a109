// The progress bar stepped over a range wider than it holds.
#include "mapstructure/CScaledProgress.h"

#include <algorithm>

CScaledProgress::CScaledProgress(IProgressStepper& bar, int steps) : m_Bar(bar) {
  steps = std::max(steps, 0);
  m_PerBarStep = static_cast<int>(std::max(1LL, (static_cast<long long>(steps) + kMaxBarRange - 1) / kMaxBarRange));
  // Rounded down, so that the last of the steps fills the bar.
  m_Bar.SetRange(0, steps / m_PerBarStep);
}

void CScaledProgress::StepIt() {
  if (++m_Pending < m_PerBarStep) return;
  m_Pending = 0;
  m_Bar.StepIt();
}
