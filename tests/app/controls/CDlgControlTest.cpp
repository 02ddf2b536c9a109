// The dialog base and the control accessors on a modeless dialog built from
// a small template: each operation against each kind of control.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/controls/CDlgControl.h"
#include "app/controls/CItemDialog.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/FontTypes.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

// These tests drive real windows. The fixture installs a one-entry dialog table, creates the
// dialog from it and wraps single controls in CDlgControl accessors tagged with a kind. A test
// then acts through the accessor and reads the outcome from the window by message, style or text,
// or sets up the window directly and reads it through the accessor. The table has to be installed
// before the dialog is created, and an accessor reaches its control only after Attach.
constexpr UINT kDialogId = 3300;
constexpr int kEdit = 20;
constexpr int kLabel = 21;
constexpr int kCheck = 22;
constexpr int kCombo = 23;
constexpr int kList = 24;
constexpr int kTrack = 25;
constexpr int kColour = 26;
constexpr int kSingleList = 27;
// No entry of kControls has this id, so looking it up in the dialog finds nothing.
constexpr int kMissing = 99;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The two list boxes differ on purpose: LBS_EXTENDEDSEL gives kList a set of selections plus a
// separate focus item, while kSingleList has one current selection. Neither the lists nor the
// combo has a sort style, so items stay in the order in which they are put in.
const ResourceDialogControl kControls[] = {
    {"Edit", "", 0, false, kEdit, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 7, 100, 12, 0},
    {"Static", "Width", 0, false, kLabel, kChild | SS_LEFT, 0, 7, 22, 60, 8, 0},
    {"Button", "Shadow", 0, false, kCheck, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 34, 60, 10, 0},
    {"ComboBox", "", 0, false, kCombo, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 7, 48, 100, 60, 0},
    {"ListBox", "", 0, false, kList, kChild | WS_TABSTOP | WS_BORDER | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 115, 7, 80,
     60, 0},
    {TRACKBAR_CLASS, "", 0, false, kTrack, kChild | WS_TABSTOP, 0, 7, 70, 100, 15, 0},
    {"Button", "", 0, false, kColour, kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 115, 70, 30, 14, 0},
    {"ListBox", "", 0, false, kSingleList, kChild | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 0, 150, 70, 45, 14, 0},
    {"Button", "OK", 0, false, IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 150, 90, 45, 14, 0},
};

// WS_VISIBLE matters here: IsWindowVisible also looks at the parents, so under a hidden dialog
// even a shown control would count as invisible. The control count is computed from the array and
// follows it when a control is added.
const ResourceDialog kDialogs[] = {
    {kDialogId, false, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 200, 110, 0,
     "Line", 0, "", 8, FW_NORMAL, 0, 0, "MS Sans Serif", kControls, sizeof kControls / sizeof kControls[0]},
};

class DialogBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the track bar's window class, which the template names. It has to come before
    // Create, because a dialog with a control of an unknown class cannot be built.
    InitCommonControls();
    m_tables.dialogs = kDialogs;
    m_tables.dialogCount = 1;
    // The address handed over stays valid for the whole test because m_tables is a member, and
    // TearDown withdraws it before the member is destroyed.
    AfxSetResourceTables(&m_tables);
    ASSERT_TRUE(m_dialog.Create(kDialogId));
  }
  void TearDown() override {
    m_dialog.DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // An attached accessor, owned by the fixture as a dialog owns its own.
  CDlgControl& Accessor(int id, int kind) {
    // Holding each accessor by unique_ptr keeps its address fixed, so references returned earlier
    // survive when the vector grows. They end when a test clears the vector.
    m_accessors.push_back(std::make_unique<CDlgControl>(id, kind, &m_dialog));
    m_accessors.back()->Attach();
    return *m_accessors.back();
  }
  HWND Item(int id) const { return GetDlgItem(m_dialog.m_hWnd, id); }
  CString Text(int id) const { return AfxGetWindowText(Item(id)); }
  DWORD Style(int id) const { return static_cast<DWORD>(GetWindowLongPtr(Item(id), GWL_STYLE)); }
  // Sends the strings straight to the control, so a test can start from known contents without
  // relying on AddString of the accessor under test.
  void Fill(int id, bool combo, std::initializer_list<const char*> items) const {
    for (const char* item : items) {
      ::SendMessage(Item(id), combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
  }

  UiTestDriver m_driver;
  ResourceTables m_tables;
  CItemDialog m_dialog{kDialogId, nullptr};
  // Declared after m_dialog and therefore destroyed before it, since the accessors are built with
  // the dialog's address.
  std::vector<std::unique_ptr<CDlgControl>> m_accessors;
};

TEST_F(DialogBase, AttachFindsTheControlAndThrowsForAMissingOne) {
  CDlgControl& edit = Accessor(kEdit, CDlgControl::kEdit);
  EXPECT_EQ(edit.m_hWnd, Item(kEdit));
  // Constructing an accessor for an absent id succeeds; the failure comes from Attach.
  CDlgControl missing(kMissing, CDlgControl::kEdit, &m_dialog);
  EXPECT_THROW(missing.Attach(), CNotSupportedException);
  // Deleting an accessor leaves its control alone.
  m_accessors.clear();
  EXPECT_TRUE(IsWindow(Item(kEdit)));
  EXPECT_EQ(m_dialog.m_nIDHelp, kDialogId);
}

TEST_F(DialogBase, MinusOneRemovesTheSelectionOfEditComboAndList) {
  CDlgControl& edit = Accessor(kEdit, CDlgControl::kEdit);
  edit.SetText("abcdef");
  edit.SetSel(1, 4);
  EXPECT_EQ(edit.GetValue(), static_cast<int>(MAKELONG(1, 4)));
  // The start comes from the high word: 2..5 is written as (2 << 16) | 5.
  edit.SetValue(static_cast<int>(MAKELONG(5, 2)));
  // Reading puts the start in the low word and the end in the high word: 2..5 comes back as
  // 0x00050002, although it was written as 0x00020005.
  EXPECT_EQ(edit.GetValue(), static_cast<int>(MAKELONG(2, 5)));
  edit.SetValue(-1);
  // Without a selection the caret still has a position, so the test compares start and end with
  // each other instead of expecting a fixed value.
  const auto sel = static_cast<DWORD>(edit.GetValue());
  EXPECT_EQ(LOWORD(sel), HIWORD(sel)) << "a selection is left";

  CDlgControl& combo = Accessor(kCombo, CDlgControl::kComboBox);
  CDlgControl& list = Accessor(kSingleList, CDlgControl::kListBox);
  Fill(kCombo, true, {"Solid", "Dashed", "Dotted"});
  Fill(kSingleList, false, {"Solid", "Dashed", "Dotted"});
  combo.SetValue(2);
  list.SetValue(1);
  EXPECT_EQ(combo.GetValue(), 2);
  // Asks the control itself, so the check does not depend on how the accessor reads a list.
  EXPECT_EQ(::SendMessage(Item(kSingleList), LB_GETCURSEL, 0, 0), 1);
  combo.SetValue(-1);
  list.SetValue(-1);
  EXPECT_EQ(combo.GetValue(), -1);
  EXPECT_EQ(::SendMessage(Item(kSingleList), LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(DialogBase, AMultipleSelectionListAnswersItsFocusItemAndItsSelections) {
  CDlgControl& list = Accessor(kList, CDlgControl::kListBox);
  Fill(kList, false, {"a", "b", "c", "d"});
  ::SendMessage(Item(kList), LB_SETSEL, TRUE, 0);
  ::SendMessage(Item(kList), LB_SETSEL, TRUE, 2);
  ::SendMessage(Item(kList), LB_SETCARETINDEX, 3, 0);
  // Items 0 and 2 are selected and the focus is on 3, which is not selected. An answer of 3 can
  // therefore only be the focus item.
  EXPECT_EQ(list.GetValue(), 3);
  EXPECT_EQ(list.GetSelCount(), 2);
  // The -1 entries show how far the buffer is written: with room for one, only picked[0] changes;
  // with room for four, the two selected indices 0 and 2 arrive and 2 is returned.
  int picked[4] = {-1, -1, -1, -1};
  EXPECT_EQ(list.GetSelItems(1, picked), 1);
  EXPECT_EQ(picked[0], 0);
  EXPECT_EQ(picked[1], -1);
  EXPECT_EQ(list.GetSelItems(4, picked), 2);
  EXPECT_EQ(picked[1], 2);
}

TEST_F(DialogBase, ItemsAreAddedInsertedReadAndFoundAlikeInComboAndList) {
  for (const bool combo : {true, false}) {
    CDlgControl& c = combo ? Accessor(kCombo, CDlgControl::kComboBox) : Accessor(kList, CDlgControl::kListBox);
    // The answer is 1 for success and not the index of the new item: the first string lands at 0
    // and the second at 1, yet both calls return 1.
    EXPECT_EQ(c.AddString("Medium"), 1);
    EXPECT_EQ(c.AddString("Thick"), 1);
    // The plain Windows insert messages take -1 as "append", so the accessor differs from them.
    // The contents go from Medium, Thick to Thin, Medium, Thick, and inserting at 1 then gives
    // Thin, Hairline, Medium, Thick.
    EXPECT_EQ(c.InsertString("Thin", -1), 1);  // first, not last
    EXPECT_EQ(c.InsertString("Hairline", 1), 1);
    ASSERT_EQ(c.GetCount(), 4);
    CString text;
    const char* expected[] = {"Thin", "Hairline", "Medium", "Thick"};
    for (int i = 0; i < 4; ++i) {
      c.GetItemText(i, text);
      EXPECT_EQ(text, CString(expected[i])) << combo << " " << i;
    }
    // Removing Hairline moves Medium from 2 to 1 and Thick from 3 to 2, the indices used below.
    c.DeleteString(1);
    c.GetItemText(1, text);
    EXPECT_EQ(text, CString("Medium"));
    if (combo) {
      c.GetComboItemText(2, text);
      EXPECT_EQ(text, CString("Thick"));
      text = "kept";
      c.GetComboItemText(-1, text);
      EXPECT_EQ(text, CString("kept"));
      // A prefix, ignoring case, searched from the top.
      EXPECT_EQ(c.SelectString("th"), 0);
      // Both Thin at 0 and Thick at 2 begin with "th", and the upper one won. The longer prefix
      // rules out Thin and reaches index 2.
      EXPECT_EQ(c.SelectString("THIC"), 2);
      EXPECT_EQ(c.GetValue(), 2);
      EXPECT_EQ(c.SelectString("none"), CB_ERR);
    }
    c.ResetContent();
    EXPECT_EQ(c.GetCount(), 0);
  }
}

TEST_F(DialogBase, EachKindAnswersItsOwnOperationsAndIgnoresTheOthers) {
  CDlgControl& check = Accessor(kCheck, CDlgControl::kButton);
  check.SetValue(BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(m_dialog.m_hWnd, kCheck), BST_CHECKED);
  EXPECT_EQ(check.GetValue(), BST_CHECKED);

  // The colour button keeps no value of its own: the dialog holds the colour.
  CDlgControl& colour = Accessor(kColour, CDlgControl::kOwnerDrawButton);
  colour.SetValue(BST_CHECKED);
  EXPECT_EQ(colour.GetValue(), BST_UNCHECKED);

  CDlgControl& track = Accessor(kTrack, CDlgControl::kTrackBar);
  track.SetRange(1, 10);
  track.SetTicFreq(3);
  track.SetValue(7);
  EXPECT_EQ(track.GetValue(), 7);
  // A position beyond the range is held at its end: 40 in the range 1..10 reads back as 10.
  track.SetValue(40);
  EXPECT_EQ(track.GetValue(), 10);

  CDlgControl& label = Accessor(kLabel, CDlgControl::kStatic);
  EXPECT_EQ(label.GetValue(), 5);  // the length of "Width"

  // Operations of lists, edits and track bars on kinds they do not serve.
  CDlgControl& unused = Accessor(kList, CDlgControl::kUnused);
  // The kUnused accessor sits on a real list with two items, one of them selected. If a call got
  // past the check of the kind, GetCount would answer 2 and GetSelCount 1 instead of 0.
  Fill(kList, false, {"x", "y"});
  ::SendMessage(Item(kList), LB_SETSEL, TRUE, 1);
  for (CDlgControl* c : {&check, &unused, &label}) {
    EXPECT_EQ(c->AddString("z"), 0);
    EXPECT_EQ(c->InsertString("z", 0), 0);
    EXPECT_EQ(c->GetCount(), 0);
    EXPECT_EQ(c->GetSelCount(), 0);
    EXPECT_EQ(c->SetReadOnly(TRUE), 0);
    EXPECT_EQ(c->GetModify(), 0);
    CString text = "kept";
    c->GetItemText(0, text);
    EXPECT_EQ(text, CString("kept"));
  }
  EXPECT_EQ(unused.GetValue(), 0);
  unused.SetValue(0);
  unused.ResetContent();
  // Both items and the selection of item 1 are still there, so neither SetValue nor ResetContent
  // reached the list.
  EXPECT_EQ(::SendMessage(Item(kList), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessage(Item(kList), LB_GETSEL, 1, 0), 1);
}

TEST_F(DialogBase, EnableAndDisableMakeAnEditWritableOrReadOnly) {
  CDlgControl& edit = Accessor(kEdit, CDlgControl::kEdit);
  // For an edit two things change together, the read-only style and the enable state, and Enable
  // has to undo both.
  EXPECT_EQ(edit.Disable(), 1);
  EXPECT_NE(Style(kEdit) & ES_READONLY, 0u);
  EXPECT_FALSE(IsWindowEnabled(Item(kEdit)));
  EXPECT_EQ(edit.Enable(), 1);
  EXPECT_EQ(Style(kEdit) & ES_READONLY, 0u);
  EXPECT_TRUE(IsWindowEnabled(Item(kEdit)));

  edit.SetModify(TRUE);
  EXPECT_TRUE(edit.GetModify());
  edit.SetModify(FALSE);
  EXPECT_FALSE(edit.GetModify());

  // Other kinds only change their enable state.
  CDlgControl& check = Accessor(kCheck, CDlgControl::kButton);
  check.Disable();
  EXPECT_FALSE(IsWindowEnabled(Item(kCheck)));
  check.Enable();
  EXPECT_TRUE(IsWindowEnabled(Item(kCheck)));
}

TEST_F(DialogBase, ADisabledButtonTakesNoClicks) {
  CDlgControl& check = Accessor(kCheck, CDlgControl::kButton);
  check.Disable();
  m_driver.Click(Item(kCheck), POINT{4, 4});
  m_driver.Pump();
  EXPECT_EQ(IsDlgButtonChecked(m_dialog.m_hWnd, kCheck), BST_UNCHECKED);
  check.Enable();
  // The same click at the same point now takes effect, which shows that the first one failed
  // because of the disabled state and not because it missed the box.
  m_driver.Click(Item(kCheck), POINT{4, 4});
  m_driver.Pump();
  EXPECT_EQ(IsDlgButtonChecked(m_dialog.m_hWnd, kCheck), BST_CHECKED);
}

TEST_F(DialogBase, TheChangeMarkIsAddedOnceAndRemovedOnlyWhenThere) {
  struct Case {
    const char* before;
    const char* marked;
    const char* cleared;  // the label cleared from "before"
  };
  // An empty label stays empty, because there is no text to mark. In the first row clearing finds
  // no mark and must leave "Width" whole.
  const Case cases[] = {
      {"Width", "Width *", "Width"},
      {"Width *", "Width *", "Width"},
      {"", "", ""},
  };
  CDlgControl& label = Accessor(kLabel, CDlgControl::kStatic);
  CDlgControl& check = Accessor(kCheck, CDlgControl::kButton);
  for (const Case& c : cases) {
    for (CDlgControl* control : {&label, &check}) {
      control->SetText(c.before);
      control->MarkChanged();
      control->MarkChanged();
      EXPECT_EQ(Text(control->m_id), CString(c.marked)) << c.before;
      // Puts the starting text back, so that clearing is tested on "before" and not on the text
      // just marked.
      control->SetText(c.before);
      control->ClearChangedMark();
      EXPECT_EQ(Text(control->m_id), CString(c.cleared)) << c.before;
    }
    // The dialog's own MarkChanged takes a control id, needs no accessor and follows the same
    // rules.
    SetWindowText(Item(kLabel), c.before);
    m_dialog.MarkChanged(kLabel);
    m_dialog.MarkChanged(kLabel);
    EXPECT_EQ(Text(kLabel), CString(c.marked)) << c.before;
  }
  // An edit's text is a value, not a label.
  CDlgControl& edit = Accessor(kEdit, CDlgControl::kEdit);
  edit.SetText("12");
  edit.MarkChanged();
  EXPECT_EQ(Text(kEdit), CString("12"));
}

TEST_F(DialogBase, EnableItemSwitchesAControlAndIgnoresAMissingOne) {
  m_dialog.EnableItem(kCheck, FALSE);
  EXPECT_FALSE(IsWindowEnabled(Item(kCheck)));
  m_dialog.EnableItem(kCheck, TRUE);
  EXPECT_TRUE(IsWindowEnabled(Item(kCheck)));
  // Nothing is checked afterwards: the test passes if neither call throws, unlike Attach, which
  // does throw for this id.
  m_dialog.EnableItem(kMissing, FALSE);
  m_dialog.MarkChanged(kMissing);
}

TEST_F(DialogBase, ShowHideAndTheDropDownRequest) {
  // This accessor names the edit's id but is never attached, so Hide must not look the control up
  // and hide it.
  CDlgControl detached(kEdit, CDlgControl::kEdit, &m_dialog);
  detached.Hide();  // no window attached: nothing to do
  EXPECT_TRUE(IsWindowVisible(Item(kEdit)));
  CDlgControl& edit = Accessor(kEdit, CDlgControl::kEdit);
  edit.Hide();
  EXPECT_FALSE(IsWindowVisible(Item(kEdit)));
  edit.Show();
  EXPECT_TRUE(IsWindowVisible(Item(kEdit)));

  CDlgControl& combo = Accessor(kCombo, CDlgControl::kComboBox);
  Fill(kCombo, true, {"a"});
  combo.ShowDropDown(TRUE);
  // Posted, not sent: the list opens once the queue is served.
  EXPECT_FALSE(::SendMessage(Item(kCombo), CB_GETDROPPEDSTATE, 0, 0));
  m_driver.Pump();
  EXPECT_TRUE(::SendMessage(Item(kCombo), CB_GETDROPPEDSTATE, 0, 0));
  combo.ShowDropDown(FALSE);
  m_driver.Pump();
  EXPECT_FALSE(::SendMessage(Item(kCombo), CB_GETDROPPEDSTATE, 0, 0));
}

}  // namespace
