// The model's prompt shown as a window-layer message box.
#include <gtest/gtest.h>

#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/CWindowPrompt.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"

namespace {

TEST(WindowPrompt, ShowsTheModelsTextAsAMessageBoxAndAnswersTheButton) {
  UiTestDriver driver;
  CWindowPrompt prompt;
  IPrompt* previous = SetPrompt(&prompt);
  HWND seenOwner = reinterpret_cast<HWND>(1);
  CString seenText;
  driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND owner, const CString& text) -> INT_PTR {
    seenOwner = owner;
    seenText = text;
    return IDNO;
  });
  EXPECT_EQ(ShowPrompt("Replace it?", "Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seenText, CString("Replace it?"));
  CWnd* main = AfxGetMainWnd();
  EXPECT_EQ(seenOwner, main != nullptr ? main->GetSafeHwnd() : nullptr) << "owned by the main window, if any";
  SetPrompt(previous);

  // Without an installed prompt nothing is shown and the answer is OK.
  EXPECT_EQ(ShowPrompt("Unseen", "Caption", MB_OK), IDOK);
}

}  // namespace
