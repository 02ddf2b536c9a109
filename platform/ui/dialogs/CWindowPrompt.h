// The model's prompt over the window layer's message box, owned by the
// application's main window (none before there is one). The application
// installs it with SetPrompt at start-up.
#pragma once

#include "platform/base/IPrompt.h"

class CWindowPrompt : public IPrompt {
 public:
  int ShowMessage(const CString& text, const CString& caption, UINT type) override;
};
