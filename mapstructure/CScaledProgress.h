// A progress window for more steps than its bar holds: the bar's range is
// a 16-bit count, so a larger range is divided down and the bar steps once
// per so many steps, running from empty to full all the same.
// A progress window for a count of steps that may pass the 16-bit range
// of a progress bar: the bar gets at most 65535 positions and the steps
// are spread over them, so that it still runs from empty to full.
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
  // The largest range a progress bar keeps without wrapping.
  static constexpr int kMaxRange = 65535;

  // Sets window's range to 0..min(steps, kMaxRange); window may be null.
  CScaledProgress(IProgressStepper* window, long long steps);

  // The range is the one given at construction.
  void SetRange(int lower, int upper) override {}
  void SetText(const CString& text) override;
  // Advances the bar to the position of one more step; steps past the
  // count keep it full.
  void StepIt() override;

 private:
  IProgressStepper* m_pWindow;
  long long m_Steps;
  long long m_Done = 0;
  int m_Range;
  int m_Shown = 0;
};
