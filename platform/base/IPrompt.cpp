// The one prompt the model shows its messages through.
#include "platform/base/IPrompt.h"

namespace {
IPrompt* g_Prompt = nullptr;
}  // namespace

IPrompt* SetPrompt(IPrompt* prompt) {
  IPrompt* previous = g_Prompt;
  g_Prompt = prompt;
  return previous;
}

IPrompt* GetPrompt() { return g_Prompt; }

int ShowPrompt(const CString& text, const CString& caption, UINT type) {
  return g_Prompt != nullptr ? g_Prompt->ShowMessage(text, caption, type) : 1;
}
