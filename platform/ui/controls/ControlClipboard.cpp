// The controls' clipboard text.
#include "platform/ui/controls/ControlClipboard.h"

namespace {
std::string& Stored() {
  static std::string text;
  return text;
}
}  // namespace

void ControlClipboard::SetText(const std::string& text) { Stored() = text; }
std::string ControlClipboard::Text() { return Stored(); }
