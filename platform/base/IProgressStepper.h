// What long operations need of a progress window: one step at a time. The
// model and the picture codecs call it; the application's progress dialog
// implements it, and tests give it a counting fake.
#pragma once

class IProgressStepper {
 public:
  virtual ~IProgressStepper() = default;
  virtual void StepIt() = 0;
};
