// A progress window for more steps than its bar holds: the bar's range is
// a 16-bit count, so a larger range is divided down and the bar steps once
// per so many steps, running from empty to full all the same.
#pragma once

#include "platform/base/IProgressStepper.h"

class CScaledProgress final : public IProgressStepper {
 public:
  // The widest range the bar takes.
  static constexpr int kMaxBarRange = 65535;

  // Steps `bar` (which must outlive this) over a range of `steps` steps.
  CScaledProgress(IProgressStepper& bar, int steps);
  void SetText(const CString& text) override { m_Bar.SetText(text); }
  void StepIt() override;

 private:
  IProgressStepper& m_Bar;
  // Steps per step of the bar, and the steps taken towards the next one.
  int m_PerBarStep = 1;
  int m_Pending = 0;
};
