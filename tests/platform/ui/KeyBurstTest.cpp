// Keys typed faster than the loop turns: the toolkit hands a burst over at
// once, and each key's characters (and what its handlers post) still reach
// the window before the next key, so a Return that ends an edit finds the
// whole text. Characters outside ASCII come in the text's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "RichEditTestSupport.h"
#include "platform/base/CodePage.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"

namespace {

constexpr UINT kNoted = WM_APP + 7;

class TypingWnd : public CWnd {
 public:
  std::vector<std::string> log;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_KEYDOWN:
        log.push_back("down " + std::to_string(wParam));
        // What a key's handler posts comes before the next key too.
        if (wParam == 'A') PostMessage(kNoted);
        return 0;
      case WM_CHAR: log.push_back(std::string("char ") + static_cast<char>(wParam)); return 0;
      case kNoted: log.push_back("noted"); return 0;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }
};

TEST(KeyBurst, EachKeysCharactersAndPostsComeBeforeTheNextKey) {
  UiTestDriver driver;
  TypingWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  window.SetFocus();
  driver.Pump();
  driver.TypeBurst(window, "ab\r");
  driver.Pump();
  EXPECT_EQ(window.log, (std::vector<std::string>{"down 65", "char a", "noted", "down 66", "char b", "down 13",
                                                  "char \r"}));
  window.DestroyWindow();
}

// A single-line rich edit whose parent takes Return, as an in-place text
// editor does: what the parent reads then is what was typed.
class ReturnTakingParent : public RichEditParent {
 public:
  CRichEditCtrl* edit = nullptr;
  std::vector<CString> textsAtReturn;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* filter = reinterpret_cast<const MSGFILTER*>(lParam);
    if (filter->nmhdr.code == EN_MSGFILTER && filter->msg == WM_KEYDOWN && filter->wParam == VK_RETURN) {
      CString text;
      edit->GetWindowText(text);
      textsAtReturn.push_back(text);
      edit->SetWindowText("");
      *result = 1;
      return TRUE;
    }
    return RichEditParent::OnNotify(wParam, lParam, result);
  }
};

class RichEditBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Make());
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 300, 40}, &parent, kEditId));
    parent.edit = &edit;
    edit.SetEventMask(ENM_KEYEVENTS);
    edit.SetFocus();
    driver.Pump();
  }
  void TearDown() override { SetProcessAnsiCodePage(1252); }

  UiTestDriver driver;
  ReturnTakingParent parent;
  CRichEditCtrl edit;
};

TEST_F(RichEditBurst, ReturnRightAfterTypingFindsTheWholeText) {
  driver.TypeBurst(edit, "Campsite Porto\rLake Hut\r");
  driver.Pump();
  EXPECT_EQ(parent.textsAtReturn, (std::vector<CString>{CString("Campsite Porto"), CString("Lake Hut")}));
}

TEST_F(RichEditBurst, AccentedLettersComeInTheCodePageAndOthersAreRefusedWithABeep) {
  // é, € and ß are in code page 1252; ő is not, and goes with a beep.
  const int beeps = UiTestDriver::Beeps();
  driver.TypeBurst(edit, "Caf\xC3\xA9 5\xE2\x82\xAC Stra\xC3\x9F" "e \xC5\x91\r");
  driver.Pump();
  ASSERT_EQ(parent.textsAtReturn.size(), 1u);
  EXPECT_EQ(parent.textsAtReturn[0], CString("Caf\xE9 5\x80 Stra\xDF" "e "));
  EXPECT_EQ(UiTestDriver::Beeps(), beeps + 1);

  // Code page 1250 holds ő.
  SetProcessAnsiCodePage(1250);
  driver.TypeBurst(edit, "\xC5\x91\r");
  driver.Pump();
  ASSERT_EQ(parent.textsAtReturn.size(), 2u);
  EXPECT_EQ(parent.textsAtReturn[1], CString("\xF5"));
  EXPECT_EQ(UiTestDriver::Beeps(), beeps + 1);
}

// A dead key and its letter, or a compose sequence, come as one finished
// character rather than as keys: it lands between the keys around it.
TEST_F(RichEditBurst, ComposedLettersLandInOrderWithTheKeysAroundThem) {
  const int beeps = UiTestDriver::Beeps();
  driver.TypeBurst(edit, "Caf");
  driver.TypeComposed(edit, "\xC3\xA9");  // é
  driver.TypeBurst(edit, " ");
  driver.TypeComposed(edit, "\xC3\x89\xC5\x91");  // É, then ő, which code page 1252 lacks
  driver.TypeBurst(edit, "lan\r");
  driver.Pump();
  ASSERT_EQ(parent.textsAtReturn.size(), 1u);
  EXPECT_EQ(parent.textsAtReturn[0], CString("Caf\xE9 lan"));
  EXPECT_EQ(UiTestDriver::Beeps(), beeps + 1);
}

TEST(KeyBurst, AnyWindowGetsComposedLettersAsCharacters) {
  // The map view starts a topic's text from the first character typed.
  UiTestDriver driver;
  TypingWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  window.SetFocus();
  driver.Pump();
  driver.TypeComposed(window, "\xC3\x89");
  driver.Pump();
  EXPECT_EQ(window.log, (std::vector<std::string>{"char \xC9"}));
  window.DestroyWindow();
}

TEST_F(DialogFixture, ReturnRightAfterTypingInADialogKeepsTheWholeField) {
  CSettingsDialog dialog;
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
    // The name arrives selected: the typing replaces it, and Return is OK.
    m_driver.TypeBurst(window, "Campsite\r");
    return 0;  // the keys end the dialog
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_name, CString("Campsite"));

  // A dead key and its letter count in a dialog's field too.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
    m_driver.TypeBurst(window, "Ca");
    m_driver.TypeComposed(window, "\xC3\xB1");  // ñ
    m_driver.TypeBurst(window, "on\r");
    return 0;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_name, CString("Ca\xF1on"));
}

}  // namespace
