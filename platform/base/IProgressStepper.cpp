// The one opener the model's progress windows come from.
#include "platform/base/IProgressStepper.h"

namespace {
IProgressWindows* g_ProgressWindows = nullptr;
}  // namespace

IProgressWindows* SetProgressWindows(IProgressWindows* windows) {
  IProgressWindows* previous = g_ProgressWindows;
  g_ProgressWindows = windows;
  return previous;
}

std::unique_ptr<IProgressStepper> OpenProgressWindow(HWND__* parent) {
  return g_ProgressWindows != nullptr ? g_ProgressWindows->Open(parent) : nullptr;
}
