// Message boxes: the answer a script gives, the default button when nobody
// answers, and texts from the string table.
#include <gtest/gtest.h>

#include "platform/shell/Resources.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// No script is queued, so the result depends on the type flags alone. The default flag counts
// buttons in the box's order: the second of Abort, Retry, Ignore gives IDRETRY, and without a flag
// the first button counts.
TEST(MessageBox, UnansweredBoxTakesItsDefaultButton) {
  UiTestDriver driver;
  struct Case {
    UINT type;
    int expected;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.type), c.expected) << c.type;
}

TEST(MessageBox, ScriptSeesOwnerAndTextAndOnlyTheBoxsButtonsCount) {
  UiTestDriver driver;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  HWND seenOwner = nullptr;
  CString seenText;
  driver.AnswerNext(Prompt::MessageBox, [&](HWND window, const CString& text) -> INT_PTR {
    seenOwner = window;
    seenText = text;
    return IDNO;
  });
  EXPECT_EQ(MessageBox(owner.m_hWnd, "Are you sure?", nullptr, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seenOwner, owner.m_hWnd);
  EXPECT_EQ(seenText, CString("Are you sure?"));

  // Retry is not among OK and Cancel, so the answer is dropped and the second button, Cancel, is
  // returned.
  driver.AnswerNext(Prompt::MessageBox, [](HWND, const CString&) -> INT_PTR { return IDRETRY; });
  EXPECT_EQ(MessageBox(owner.m_hWnd, "Save?", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL)
      << "an answer the box lacks falls back to its default";
}

TEST(MessageBox, StringIdShowsTheStringTableText) {
  UiTestDriver driver;
  static const ResourceString strings[] = {{33202, "Are you sure you want to remove the item?"}};
  ResourceTables tables;
  tables.strings = strings;
  tables.stringCount = 1;
  AfxSetResourceTables(&tables);
  CString shown[2];
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    // Two scripts are queued ahead, one for each box below. The shared counter puts the first
    // box's text in shown[0] and the second's in shown[1].
    driver.AnswerNext(Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      shown[calls++] = text;
      return IDYES;
    });
  }
  EXPECT_EQ(AfxMessageBox(33202, MB_YESNO | MB_ICONQUESTION), IDYES);
  // Id 1 is not in the table. The box still opens, with an empty text, and its answer counts.
  EXPECT_EQ(AfxMessageBox(1u, MB_YESNO), IDYES);
  // Cleared before the local tables go out of scope.
  AfxSetResourceTables(nullptr);
  EXPECT_EQ(shown[0], CString("Are you sure you want to remove the item?"));
  EXPECT_EQ(shown[1], CString(""));
}

// The window manager keeps the box in front of its owner, modal for it, and
// the box sits over the owner's middle.
TEST(MessageBox, ToolkitBoxIsModalForItsOwnerAndCentredOnIt) {
  UiTestDriver driver;
  CWnd owner;
  ASSERT_TRUE(
      owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 100, 500, 400, nullptr, nullptr));
  bool looked = false;
  UiTestDriver::ShownWindow box;
  // The callback looks at the box that is really shown and gives no answer. The call then returns
  // IDCANCEL, not the default Yes, so the box ends as cancelled.
  driver.ShowNextMessageBox([&](const UiTestDriver::ShownWindow& shown) {
    looked = true;
    box = shown;
  });
  EXPECT_EQ(MessageBox(owner.m_hWnd, "Save changes?", "Caption", MB_YESNOCANCEL), IDCANCEL);
  ASSERT_TRUE(looked);
  EXPECT_EQ(box.transientFor, owner.m_hWnd);
  EXPECT_TRUE(box.modal);
  const RECT around = UiTestDriver::ShownAs(owner.m_hWnd).frame;
  // The middles come from integer halves, so they are compared with two pixels of play.
  EXPECT_NEAR((box.frame.left + box.frame.right) / 2, (around.left + around.right) / 2, 2);
  EXPECT_NEAR((box.frame.top + box.frame.bottom) / 2, (around.top + around.bottom) / 2, 2);
  // The box is modal for its owner while it is open; afterwards the owner has to accept input
  // again.
  EXPECT_TRUE(owner.IsWindowEnabled());
}

}  // namespace
