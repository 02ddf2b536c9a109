// Dialogs from templates: layout in dialog units, the modal loop, keyboard
// navigation, default button, data exchange and validation, modeless use.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "DialogFixture.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlWindow.h"
#include "platform/ui/dialogs/DialogControls.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// Runs dialogs made from templates, with scripted callbacks in the user's place. AnswerNext queues
// a callback for the next prompt of a kind, so it has to come before DoModal or RunModalLoop; the
// callback gets the live window, and the id it returns is then carried out like a press of that
// button, while 0 adds nothing. The window is gone once DoModal returns, so callbacks copy out
// what the test checks afterwards. ControlRect gives a control's place in the dialog's client
// coordinates, the ones templates are laid out in.
RECT ControlRect(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  POINT topLeft{rect.left, rect.top};
  POINT bottomRight{rect.right, rect.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

TEST_F(DialogFixture, ControlsSitWhereTheTemplateSaysInTheDialogFontsUnits) {
  CSettingsDialog dialog;
  ASSERT_TRUE(dialog.Create(kSettingsDialog));
  // A box of 4 by 8 dialog units is one base unit of the font each way, so the mapped right and
  // bottom are the base units in pixels.
  RECT units{0, 0, 4, 8};
  dialog.MapDialogRect(&units);
  // An 8-point sans face at 96 dpi: a few pixels wide, a dozen or so high.
  EXPECT_GE(units.right, 4);
  EXPECT_LE(units.right, 10);
  EXPECT_GE(units.bottom, 10);
  EXPECT_LE(units.bottom, 20);
  for (const ResourceDialogControl& c : kSettingsControls) {
    // The labels share the id -1, so GetDlgItem cannot tell them apart.
    if (c.id < 0) continue;
    // Both corners are mapped, not a position and a size, so rounding falls on the edges. The name
    // box, at 50, 7 and sized 100 by 12, maps from 50, 7, 150, 19.
    RECT expected{c.x, c.y, c.x + c.cx, c.y + c.cy};
    dialog.MapDialogRect(&expected);
    const RECT actual = ControlRect(dialog.m_hWnd, c.id);
    EXPECT_EQ(actual.left, expected.left) << c.id;
    EXPECT_EQ(actual.top, expected.top) << c.id;
    EXPECT_EQ(actual.right, expected.right) << c.id;
    EXPECT_EQ(actual.bottom, expected.bottom) << c.id;
  }
  RECT client{};
  dialog.GetClientRect(&client);
  // The template's 200 by 100 units describe the client area; the caption and frame come on top.
  RECT size{0, 0, 200, 100};
  dialog.MapDialogRect(&size);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  EXPECT_EQ(m_driver.WindowText(dialog.m_hWnd), CString("Settings"));
  // The low word holds the default button's id and the high word the flag that there is one.
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
}

TEST_F(DialogFixture, ModalDialogLoadsMembersAndSavesThemOnOk) {
  CSettingsDialog dialog;
  HWND seen = nullptr;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString& caption) -> INT_PTR {
    seen = window;
    EXPECT_EQ(caption, CString("Settings"));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(FocusId(), kNameEdit);
    EXPECT_EQ(m_driver.WindowText(GetDlgItem(window, kNameEdit)), CString("Ann"));
    EXPECT_EQ(m_driver.WindowText(GetDlgItem(window, kCountEdit)), CString("3"));
    EXPECT_EQ(m_driver.WindowText(GetDlgItem(window, kRatioEdit)), CString("0.5"));
    EXPECT_EQ(IsDlgButtonChecked(window, kEnabledCheck), BST_CHECKED);
    // A radio member holds the index within its group, so m_size 1 is the second button, Large.
    EXPECT_EQ(IsDlgButtonChecked(window, kLargeRadio), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, kSmallRadio), BST_UNCHECKED);
    // The name arrived selected, and its limit came with it.
    m_driver.TypeText(window, "Bartholomew");
    m_driver.Pump();
    EXPECT_EQ(m_driver.WindowText(GetDlgItem(window, kNameEdit)), CString("Bartholo"));
    SetDlgItemText(window, kNameEdit, "Bea");
    SetDlgItemInt(window, kCountEdit, 7, TRUE);
    // The blanks around the number must not make it invalid; the member ends up as 0.25.
    SetDlgItemText(window, kRatioEdit, " 0.25 ");
    CheckDlgButton(window, kEnabledCheck, BST_UNCHECKED);
    CheckRadioButton(window, kSmallRadio, kLargeRadio, kSmallRadio);
    // The values set above reach the members through this OK, which validates and saves before the
    // dialog closes.
    return IDOK;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(dialog.m_name, CString("Bea"));
  EXPECT_EQ(dialog.m_count, 7);
  EXPECT_EQ(dialog.m_enabled, 0);
  EXPECT_EQ(dialog.m_size, 0);
  EXPECT_DOUBLE_EQ(dialog.m_ratio, 0.25);
}

TEST_F(DialogFixture, TabVisitsTabStopsInOrderAndArrowsMoveWithinTheGroup) {
  CSettingsDialog dialog;
  std::vector<int> visited;
  std::vector<int> backwards;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
    // Focus starts on the name box, and seven steps go once round the tab stops and back to it.
    // Large is not among them, since it has no WS_TABSTOP and is reached with the arrows.
    for (int i = 0; i < 7; ++i) {
      m_driver.PressKey(window, VK_TAB);
      visited.push_back(FocusId());
    }
    // Shift stays down over both Tab presses. From the name box, the first stop, going back wraps
    // round to Cancel and then OK.
    m_driver.KeyDown(window, VK_SHIFT);
    m_driver.PressKey(window, VK_TAB);
    backwards.push_back(FocusId());
    m_driver.PressKey(window, VK_TAB);
    backwards.push_back(FocusId());
    m_driver.KeyUp(window, VK_SHIFT);

    // Large is checked at the start, so the checks below also show that the arrows move the check
    // mark along with the focus.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(kSmallRadio));
    m_driver.PressKey(window, VK_RIGHT);
    EXPECT_EQ(FocusId(), kLargeRadio);
    // The ratio box carries WS_GROUP and so begins the next group, which makes Large the last of
    // this one.
    m_driver.PressKey(window, VK_DOWN);  // wraps within the group
    EXPECT_EQ(FocusId(), kSmallRadio);
    EXPECT_EQ(IsDlgButtonChecked(window, kSmallRadio), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, kLargeRadio), BST_UNCHECKED);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(visited, (std::vector<int>{kCountEdit, kEnabledCheck, kSmallRadio, kRatioEdit, IDOK, IDCANCEL, kNameEdit}));
  EXPECT_EQ(backwards, (std::vector<int>{IDCANCEL, IDOK}));
  EXPECT_EQ(dialog.m_size, 1) << "a cancelled dialog keeps its members";
}

TEST_F(DialogFixture, EnterPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
  struct Case {
    const char* name;
    int focus;
    UINT key;
    int defaultId;  // 0 keeps the template's
    INT_PTR expected;
  };
  const Case cases[] = {
      {"enter in an edit", kNameEdit, VK_RETURN, 0, IDOK},
      {"escape", kNameEdit, VK_ESCAPE, 0, IDCANCEL},
      {"enter on a focused button", IDCANCEL, VK_RETURN, 0, IDCANCEL},
      {"enter with another default", kCountEdit, VK_RETURN, IDCANCEL, IDCANCEL},
      {"the close box", kNameEdit, 0, 0, IDCANCEL},
  };
  // Each row gets a new dialog, so a default button changed in one does not carry over to the
  // next.
  for (const Case& c : cases) {
    CSettingsDialog dialog;
    DWORD okStyle = 0;
    DWORD cancelStyle = 0;
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      if (c.defaultId) dialog.SetDefID(static_cast<UINT>(c.defaultId));
      dialog.GotoDlgCtrl(dialog.GetDlgItem(c.focus));
      // The row without a key closes the window as its close box would, which must count as
      // Cancel.
      if (c.key) {
        m_driver.PressKey(window, c.key);
      } else {
        SendMessage(window, WM_CLOSE, 0, 0);
      }
      // The key has already ended the dialog, but its windows last until the callback is done, so
      // the styles can still be read. The mask cuts the button type out of the other style bits.
      okStyle = static_cast<DWORD>(GetWindowLongPtr(GetDlgItem(window, IDOK), GWL_STYLE)) & BS_TYPEMASK;
      cancelStyle = static_cast<DWORD>(GetWindowLongPtr(GetDlgItem(window, IDCANCEL), GWL_STYLE)) & BS_TYPEMASK;
      // No answer is added here, so the result of DoModal comes from the key or the close message
      // alone.
      return 0;
    });
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
    // Moving the default must also move the default look: OK turns into a plain button and Cancel
    // takes over.
    if (c.defaultId == IDCANCEL) {
      EXPECT_EQ(okStyle, BS_PUSHBUTTON) << c.name;
      EXPECT_EQ(cancelStyle, BS_DEFPUSHBUTTON) << c.name;
    }
  }
}

TEST_F(DialogFixture, AMultiLineEditThatTakesNoLineBreaksLeavesEnterAndEscapeToTheDialog) {
  // A read-only list of lines (the files an export wrote, say): Enter presses
  // OK and Escape closes, as everywhere else in a dialog. One that takes line
  // breaks keeps both, and the dialog then ends only by the OK sent after.
  struct Case {
    const char* name;
    DWORD style;
    UINT key;
    INT_PTR expected;
    const char* text;
  };
  const Case cases[] = {
      {"enter in a list of lines", ES_MULTILINE | ES_READONLY, VK_RETURN, IDOK, ""},
      {"escape in a list of lines", ES_MULTILINE | ES_READONLY, VK_ESCAPE, IDCANCEL, ""},
      {"enter where lines are typed", ES_MULTILINE | ES_WANTRETURN, VK_RETURN, IDOK, "\r\n"},
      {"escape where lines are typed", ES_MULTILINE | ES_WANTRETURN, VK_ESCAPE, IDOK, ""},
  };
  for (const Case& c : cases) {
    CSettingsDialog dialog;
    CString typed;
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      // The template has no multi-line edit, so one is added to the running dialog. For a child
      // window the menu argument carries the control id, here 40.
      HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 5, 5, 100, 40, window,
                                 reinterpret_cast<HMENU>(40), nullptr, nullptr);
      SetFocus(edit);
      m_driver.PressKey(edit, c.key);
      m_driver.Pump();
      typed = m_driver.WindowText(edit);
      // Where the key did not end the dialog, OK does; where it did, this
      // comes too late to change the answer.
      const bool takesLines = (c.style & ES_WANTRETURN) != 0;
      // In the last row Escape would have given IDCANCEL had it reached the dialog, so the
      // expected IDOK shows that the edit kept the key.
      return takesLines ? IDOK : 0;
    });
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
    EXPECT_EQ(typed, CString(c.text)) << c.name;
  }
}

TEST_F(DialogFixture, InvalidInputIsRefusedWithTheFrameworkMessageAndFocusGoesBack) {
  struct Case {
    int field;
    const char* text;
    const char* message;
  };
  // 42 is a number but out of range, while 99999999999 does not fit an int and gets the same
  // message as text that is no number. Hexadecimal is refused for the ratio.
  const Case cases[] = {
      {kCountEdit, "42", "Enter an integer between 1 and 10."},
      {kCountEdit, "4x", "Enter an integer."},
      {kCountEdit, "99999999999", "Enter an integer."},
      {kNameEdit, "Bartholomew", "Enter no more than 8 characters."},
      {kRatioEdit, "1.5", "Enter a number between 0 and 1."},
      {kRatioEdit, "0x10", "Enter a number."},
  };
  for (const Case& c : cases) {
    CSettingsDialog dialog;
    CString shown;
    int focusAfter = 0;
    // All three answers are queued before the dialog runs. The message box comes up while the OK
    // of the first dialog answer is being handled, and the second dialog answer is asked for after
    // that.
    m_driver.AnswerNext(Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      shown = text;
      return IDOK;
    });
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      // Setting the text from the program gets past the limit that stops typing at 8 characters,
      // so the 11 letters of Bartholomew reach the validation.
      SetDlgItemText(window, c.field, c.text);
      return IDOK;
    });
    // This answer is reached because the refused OK left the dialog open; it notes where the focus
    // went and then cancels.
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
      focusAfter = FocusId();
      return IDCANCEL;
    });
    // IDCANCEL and not IDOK shows that the invalid value did not close the dialog.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.text;
    EXPECT_EQ(shown, CString(c.message)) << c.text;
    EXPECT_EQ(focusAfter, c.field) << c.text;
  }
}

TEST_F(DialogFixture, MnemonicsReachTheLabelledControlOrPressTheButton) {
  CSettingsDialog dialog;
  int afterLabel = 0;
  UINT afterCheck = 0;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
    m_driver.KeyDown(window, VK_MENU);
    // Alt+C belongs to the label "&Count:". A label takes no focus, so it passes to the next
    // control, the count box. Cancel has no mnemonic of its own and does not compete.
    m_driver.PressKey(window, 'C');
    m_driver.KeyUp(window, VK_MENU);
    afterLabel = FocusId();
    m_driver.KeyDown(window, VK_MENU);
    // A check box is pressed by its mnemonic, not merely focused: it starts checked and ends
    // unchecked.
    m_driver.PressKey(window, 'E');
    m_driver.KeyUp(window, VK_MENU);
    afterCheck = IsDlgButtonChecked(window, kEnabledCheck);
    EXPECT_EQ(FocusId(), kEnabledCheck);
    m_driver.PressKey(window, VK_ESCAPE);
    return 0;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(afterLabel, kCountEdit);
  EXPECT_EQ(afterCheck, BST_UNCHECKED);
}

TEST_F(DialogFixture, ModalDialogDisablesItsOwnerWhileItRuns) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CSettingsDialog dialog(&owner);
  BOOL enabledDuring = TRUE;
  HWND dialogOwner = nullptr;
  // The owner's state is read while the dialog is up, since it is enabled again by the time
  // DoModal returns.
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
    enabledDuring = owner.IsWindowEnabled();
    dialogOwner = GetWindow(window, GW_OWNER);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(dialogOwner, owner.m_hWnd);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// Whatever place its template gives, a modal dialog comes up in front of
// its owner, modal for it, over the owner's middle; one that would stick
// out of the screen is moved onto it, caption first.
TEST_F(DialogFixture, ModalDialogIsModalForItsOwnerAndCentredOnIt) {
  struct Case {
    RECT owner;
    const char* what;
  };
  // The second owner has its middle at (10, -5), so a dialog centred there would start off the
  // screen and has to be moved onto it.
  const Case cases[] = {
      {{150, 100, 650, 500}, "owner on the screen"},
      {{-40, -30, 60, 20}, "small owner at the screen's corner"},
  };
  for (const Case& c : cases) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, c.owner.left, c.owner.top,
                               c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr));
    CSettingsDialog dialog(&owner);
    UiTestDriver::ShownWindow shown;
    RECT placed{};
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      // Both the window relation and the place are read here, while the window still exists.
      shown = UiTestDriver::ShownAs(window);
      GetWindowRect(window, &placed);
      return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
    EXPECT_EQ(shown.transientFor, owner.m_hWnd) << c.what;
    EXPECT_TRUE(shown.modal) << c.what;
    EXPECT_GE(placed.left, 0) << c.what;
    EXPECT_GE(placed.top, 0) << c.what;
    // Centring is checked for the owner on the screen alone, because the other dialog is moved
    // away from its owner's middle.
    if (c.owner.left >= 0) {
      RECT around{};
      GetWindowRect(owner.m_hWnd, &around);
      // One pixel of tolerance covers the rounding when an odd size is halved.
      EXPECT_NEAR((placed.left + placed.right) / 2, (around.left + around.right) / 2, 1) << c.what;
      EXPECT_NEAR((placed.top + placed.bottom) / 2, (around.top + around.bottom) / 2, 1) << c.what;
    }
  }
}

TEST_F(DialogFixture, HiddenModelessDialogFocusesItsFirstTabStopWhenShown) {
  // The shared template is const, so a copy loses WS_VISIBLE. It is declared before the dialog and
  // therefore outlives it.
  ResourceDialog hidden = kTestDialogs[0];
  hidden.style &= ~WS_VISIBLE;
  CSettingsDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(&hidden));
  EXPECT_FALSE(dialog.IsWindowVisible());
  // A hidden dialog must not take the focus; that waits until it is shown.
  EXPECT_EQ(FocusId(), 0);
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(FocusId(), kNameEdit);
}

TEST_F(DialogFixture, UnansweredOrMissingDialogsNeverHang) {
  CSettingsDialog unanswered;
  // No answer is queued, so the loop ends as cancelled instead of waiting for input that never
  // comes.
  EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
  // The installed tables have no template 999. DoModal reports that as -1, which no button id
  // uses, and Create as FALSE.
  CDialog missing(999u);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_FALSE(missing.Create(999u));
}

TEST_F(DialogFixture, InitDialogCanEndTheDialogBeforeItShows) {
  class CRefusing : public CSettingsDialog {
   public:
    // Ends the dialog during its own initialisation, before the modal loop has asked for an
    // answer. IDABORT differs both from the IDOK that is queued and from the IDCANCEL of an
    // unanswered dialog, so the result shows where it came from.
    BOOL OnInitDialog() override {
      CSettingsDialog::OnInitDialog();
      EndDialog(IDABORT);
      return TRUE;
    }
  };
  CRefusing dialog;
  bool asked = false;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    asked = true;
    return IDOK;
  });
  EXPECT_EQ(dialog.DoModal(), IDABORT);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(UiTestDriver::NextScriptedAnswer(Prompt::ModalDialog, nullptr)) << "the answer stays for the next";
}

TEST_F(DialogFixture, AnotherThreadEndsTheDialogOnTheDialogsOwnThread) {
  CSettingsDialog dialog;
  ASSERT_TRUE(dialog.Create(kSettingsDialog));
  std::thread worker;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    // The thread starts from inside the callback, so the modal loop is already running when
    // EndDialog arrives from the other thread.
    worker = std::thread([&dialog] { dialog.EndDialog(IDOK); });
    return 0;  // the program ends it
  });
  EXPECT_EQ(dialog.RunModalLoop(), IDOK);
  // Joined before the test ends, because destroying a std::thread that is still joinable
  // terminates the program.
  worker.join();
  // The dialog was made with Create and not by DoModal, so ending the loop does not destroy its
  // window.
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));
}

// Binds a member object to the name box each time the dialog runs.
class CBindingDialog : public CSettingsDialog {
 public:
  CWnd m_nameBox;

 protected:
  // Called for loading and for saving alike. The control is bound first, so m_nameBox is already
  // usable when the base class exchanges the values.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kNameEdit, m_nameBox);
    CSettingsDialog::DoDataExchange(dx);
  }
};

TEST_F(DialogFixture, ControlMemberIsBoundToTheControlOnEveryRun) {
  CBindingDialog dialog;
  // The same dialog object runs twice with a new window each time, so the second run works only if
  // the first one let go of its handle.
  for (int run = 0; run < 2; ++run) {
    bool bound = false;
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      HWND box = GetDlgItem(window, kNameEdit);
      // The binding has to hold both ways: the member knows the window, and the window's handle
      // leads back to this very member, not to a temporary object.
      bound = dialog.m_nameBox.m_hWnd == box && CWnd::FromHandle(box) == &dialog.m_nameBox;
      // Text set through the bound member must come back in m_name when OK saves.
      dialog.m_nameBox.SetWindowText("Cy");
      return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << run;
    EXPECT_TRUE(bound) << run;
    EXPECT_EQ(dialog.m_name, CString("Cy")) << run;
    EXPECT_EQ(dialog.m_nameBox.m_hWnd, nullptr) << "the window went with the dialog";
  }
}

// A modeless status window that counts timer ticks and closes itself.
class CTickingDialog : public CSettingsDialog {
 public:
  int ticks = 0;

 protected:
  BOOL OnInitDialog() override {
    CSettingsDialog::OnInitDialog();
    SetTimer(1, 100);
    return TRUE;
  }
  void OnTimer(UINT_PTR) {
    // The timer is stopped from its own handler at the third tick, so the count can never pass 3
    // however far the clock moves on.
    if (++ticks == 3) KillTimer(1);
  }
  DECLARE_MESSAGE_MAP()
};

// Timer messages reach OnTimer through this map; without the entry the ticks would stay at 0.
BEGIN_MESSAGE_MAP(CTickingDialog, CSettingsDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(DialogFixture, ModelessDialogRunsBesideTheLoopWithItsTimer) {
  CTickingDialog dialog;
  ASSERT_TRUE(dialog.Create(kSettingsDialog));
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(FocusId(), kNameEdit);
  // At one tick per 100 ms, 250 ms bring the ticks at 100 and 200.
  m_driver.Advance(250);
  EXPECT_EQ(dialog.ticks, 2);
  // Another second would be enough for ten more ticks, but one arrives before the timer is
  // stopped.
  m_driver.Advance(1000);
  EXPECT_EQ(dialog.ticks, 3);
  // Escape ends a modeless dialog by hiding it; the window stays.
  m_driver.PressKey(dialog.m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));
}

TEST_F(DialogFixture, TemplateControlsOfTheCommonClassesWorkWithoutRegistrationFirst) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  // The template's place and size are left at 0, because the rectangle passed to the call below
  // decides them.
  const ResourceDialogControl progress{"msctls_progress32", "", 0, false, 50, kChild, 0, 0, 0, 0, 0, 0};
  HWND bar = AfxCreateDialogControl(progress, host, RECT{5, 5, 105, 20});
  ASSERT_NE(bar, nullptr);
  SendMessage(bar, PBM_SETPOS, 40, 0);
  // Reading back 40 shows that the window has the progress bar's own behaviour and is not just a
  // bare child; 40 lies within the default range of 0 to 100.
  EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 40);
  host.DestroyWindow();
}

// Counts a combo's and a list box's entries when the dialog initialises.
class CListsDialog : public CDialog {
 public:
  explicit CListsDialog(UINT id) : CDialog(id) {}
  // A count of -1 would mean that the initialisation never ran, as an empty list counts 0.
  LRESULT comboAtInit = -1;
  LRESULT listAtInit = -1;
  CString second;

 protected:
  // The counts are taken before the base class is called, so the strings have to be in the lists
  // by the time this handler starts.
  BOOL OnInitDialog() override {
    comboAtInit = SendDlgItemMessage(21, CB_GETCOUNT, 0, 0);
    listAtInit = SendDlgItemMessage(22, LB_GETCOUNT, 0, 0);
    // Zeroed first, because an empty combo has no entry 1 to copy and the text must then read as
    // empty.
    char text[16] = {};
    SendDlgItemMessage(21, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    second = text;
    return CDialog::OnInitDialog();
  }
};

TEST_F(DialogFixture, TemplateListStringsAreInTheListsWhenTheDialogInitialises) {
  // Static, because m_tables keeps pointers to these arrays until TearDown, which runs after this
  // body has returned.
  static const ResourceDialogControl lists[] = {
      {"ComboBox", "", 0, false, 21, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 5, 5, 60, 50, 0},
      {"ListBox", "", 0, false, 22, kChild | WS_BORDER, 0, 5, 25, 60, 40, 0},
      {"Button", "OK", 0, false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 5, 70, 40, 14, 0},
  };
  // Both templates use the same controls, but the strings below belong to 200 alone, so 201 shows
  // that a dialog without them starts with empty lists.
  static const ResourceDialog dialogs[] = {
      {200, false, WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 90, 0, "Lists", 0, "", 0, 0, 0, 0, "", lists, 3},
      {201, false, WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 90, 0, "Bare", 0, "", 0, 0, 0, 0, "", lists, 3},
  };
  // Entries for the two lists are mixed and sorted out by control id. The combo gets Tiny, Small
  // and Huge in that order, so entry 1 is Small, and the list box gets a single one.
  static const ResourceListString strings[] = {
      {21, CB_ADDSTRING, "Tiny"}, {22, LB_ADDSTRING, "a"}, {21, CB_ADDSTRING, "Small"}, {21, CB_ADDSTRING, "Huge"}};
  static const ResourceDialogInit inits[] = {{200, strings, 4}};
  // The fixture installed the address of m_tables, so changing it in place is enough to swap the
  // resources.
  m_tables.dialogs = dialogs;
  m_tables.dialogCount = 2;
  m_tables.dialogInits = inits;
  m_tables.dialogInitCount = 1;
  struct Case {
    UINT id;
    LRESULT combo, list;
    const char* second;
  };
  for (const Case& c : {Case{200, 3, 1, "Small"}, Case{201, 0, 0, ""}}) {
    SCOPED_TRACE(c.id);
    CListsDialog dialog(c.id);
    m_driver.AnswerNext(Prompt::ModalDialog, [](HWND, const CString&) { return IDOK; });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.comboAtInit, c.combo);
    EXPECT_EQ(dialog.listAtInit, c.list);
    EXPECT_EQ(dialog.second, c.second);
  }
}

TEST_F(DialogFixture, AFocusedOwnerDrawnButtonStaysOwnerDrawn) {
  static const ResourceDialogControl controls[] = {
      {"Button", "", 0, false, 31, kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 5, 5, 40, 14, 0},
      {"Button", "OK", 0, false, IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 25, 40, 14, 0},
  };
  static const ResourceDialog dialogs[] = {
      {300, false, WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 50, 0, "Swatch", 0, "", 0, 0, 0, 0, "", controls, 2}};
  m_tables.dialogs = dialogs;
  m_tables.dialogCount = 1;
  CDialog dialog(300);
  DWORD swatchType = 0;
  m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    // Focus on a push button makes it the default by rewriting its type bits. BS_OWNERDRAW is a
    // value of that same field, so doing this here would stop the button from being drawn by its
    // owner.
    SetFocus(GetDlgItem(hwnd, 31));
    m_driver.Pump();
    swatchType = static_cast<DWORD>(GetWindowLongPtr(GetDlgItem(hwnd, 31), GWL_STYLE)) & BS_TYPEMASK;
    return IDCANCEL;
  });
  dialog.DoModal();
  EXPECT_EQ(swatchType, static_cast<DWORD>(BS_OWNERDRAW));
}

}  // namespace
