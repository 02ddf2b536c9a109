// What the model needs of the user when an edit is refused: a message box.
// The application installs one over the window layer's message box; tests
// install a fake that records what would have been shown.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Buttons and icons of a message box, as the window layer takes them.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;

class IPrompt {
 public:
  virtual ~IPrompt() = default;
  // Shows text under caption with the MB_ flags of type; answers the
  // button chosen.
  virtual int ShowMessage(const CString& text, const CString& caption, UINT type) = 0;
};

// Installs the prompt the model shows through (null: none) and answers the
// one installed before, so that a test can put it back.
IPrompt* SetPrompt(IPrompt* prompt);
IPrompt* GetPrompt();
// Through the installed prompt; without one nothing is shown and the
// answer is 1, the OK button.
int ShowPrompt(const CString& text, const CString& caption, UINT type);
