// What long picture operations need of a progress window: one step at a time.
#pragma once

class IProgressStepper {
 public:
  virtual ~IProgressStepper() = default;
  virtual void StepIt() = 0;
};
