// What long operations need of a progress window: a range, a line of text
// and one step at a time. The model and the picture codecs call it; the
// application's progress dialog implements it, and tests give it a fake.
#pragma once

#include <memory>

#include "platform/base/CString.h"

struct HWND__;

class IProgressStepper {
 public:
  virtual ~IProgressStepper() = default;
  // The bar runs from lower to upper; a stepper without a bar ignores it.
  virtual void SetRange(int lower, int upper) {}
  // The line shown above the bar.
  virtual void SetText(const CString& text) {}
  virtual void StepIt() = 0;
};

// How the model opens a progress window of its own (the picture import's,
// for one): the application installs one over its progress dialog; tests
// install one that records what the window was told.
class IProgressWindows {
 public:
  virtual ~IProgressWindows() = default;
  // A progress window shown over parent (null: the main window); deleting
  // the stepper closes it. Null when none can be shown.
  virtual std::unique_ptr<IProgressStepper> Open(HWND__* parent) = 0;
};

// Installs the opener (null: none) and answers the one installed before,
// so that a test can put it back.
IProgressWindows* SetProgressWindows(IProgressWindows* windows);
// Through the installed opener; null without one, and the operation then
// runs without a window.
std::unique_ptr<IProgressStepper> OpenProgressWindow(HWND__* parent);
