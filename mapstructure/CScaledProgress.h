// A progress window for a count of steps that may pass the 16-bit range
// of a progress bar: the bar gets at most 65535 positions and the steps
// are spread over them, so that it still runs from empty to full.
#pragma once

#include "platform/base/IProgressStepper.h"

class CScaledProgress final : public IProgressStepper {
 public:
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
