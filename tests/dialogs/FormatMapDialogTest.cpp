// The Format Map dialog run modally with a scripted user: the theme box as
// values change, the label marks, the list mappings, the size box, the
// branch-shape fills, Apply's scope, and the themes saved and deleted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CMapStyle.h"
#include "dialogs/CFormatMapDialog.h"
#include "mapstructure/CFormatMap.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// TypeSize uses this child id to reach the edit nested inside the size combo box, since GetDlgItem
// on the dialog finds only the combo box.
constexpr int kFormatMapComboEdit = 1001;

// Holds values copied out of the style when the callback runs, so later edits in the dialog cannot
// alter what was recorded.
struct ApplyCall {
  int lineStyle;
  int selectionOnly;
  int allPages;
};

// Each test queues a scripted user with the driver and then runs the dialog, which hands its
// window to the script. The format map and the level are globals shared by the tests, so both are
// reset before and after each one.
class CFormatMapDialogTest : public ::testing::Test {
 protected:
  CFormatMapDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    ClearThemes();
    g_FormatMapLevel = 0;
    for (int i = 0; i < 256; ++i) m_palette[i] = RGB(i, i, 255 - i);
  }
  ~CFormatMapDialogTest() override {
    ClearThemes();
    g_FormatMapLevel = 0;
    AfxSetResourceTables(nullptr);
  }
  static void ClearThemes() {
    CFormatMap& themes = GetFormatMap();
    while (themes.GetCount() > 0) themes.RemoveAt(0);
    // Set by hand because tests leave other values here, such as -1 after an edit or a stale 5.
    themes.m_CurrentIndex = 0;
  }
  static CMapStyle Theme(const char* name, int lineStyle) {
    CMapStyle style;
    style.topic_line_style.Assign(lineStyle);
    // Must follow Assign: the theme should carry the line style as its stored value, not as a
    // pending change.
    style.ClearFlags();
    style.m_Name = name;
    return style;
  }
  // Has to run before DoModal. The callback captures the fixture and appends to m_applied, so a
  // test can count the applies and check the scope of each.
  void Prepare(CFormatMapDialog& dialog) {
    dialog.m_pPalette = m_palette;
    dialog.m_PaletteSize = 256;
    dialog.m_PatternCount = 37;
    dialog.m_Apply = [this](CMapStyle* style, int selectionOnly, int allPages) {
      m_applied.push_back({style->topic_line_style.Get(), selectionOnly, allPages});
    };
  }
  // The script is queued first because DoModal does not return until it has been answered.
  // Capturing the script by reference is sound, as it runs before this function returns. The
  // script's return value is the command that closes the dialog.
  INT_PTR Run(CFormatMapDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    Prepare(dialog);
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }
  // Queues one answer for each message box the test expects. The texts are gathered in m_boxes in
  // the order the boxes appear.
  void RecordBoxes(int count) {
    for (int i = 0; i < count; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_boxes.push_back(std::string(text));
        return IDOK;
      });
  }
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a real user would cause is sent
  // by hand. Without it the dialog would not learn of the new choice.
  static void Select(HWND dialog, int id, int entry) {
    HWND box = ::GetDlgItem(dialog, id);
    ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  static void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static CString Text(HWND dialog, int id) { return AfxGetWindowText(::GetDlgItem(dialog, id)); }
  // Gives CB_ERR, which is -1, when no entry is selected.
  static LRESULT Selected(HWND dialog, int id) { return ::SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0); }
  static CString ThemeEntry(HWND dialog, int index) {
    // CB_GETLBTEXT takes no buffer size, so an entry must fit in 127 characters and the
    // terminator. The zero fill yields an empty string if the index is bad.
    char buffer[128] = {};
    ::SendDlgItemMessage(dialog, IDC_FMAP_THEME, CB_GETLBTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(buffer));
    return CString(buffer);
  }
  // Replaces the whole text at once. To imitate typing, the caller passes each longer prefix in
  // turn.
  static void TypeSize(HWND dialog, const char* text) {
    ::SetWindowText(::GetDlgItem(::GetDlgItem(dialog, IDC_FMAP_SIZE), kFormatMapComboEdit), text);
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  COLORREF m_palette[256] = {};
  std::vector<ApplyCall> m_applied;
  std::vector<std::string> m_boxes;
};

TEST_F(CFormatMapDialogTest, ChangingAValueOfAShownThemeMakesTheSettingsCustomAndLeavesTheThemeAlone) {
  GetFormatMap().SetStyle(Theme("Default", 0));
  GetFormatMap().SetStyle(Theme("Alpha", 2));
  CFormatMapDialog dialog(*GetFormatMap().FindByName("Alpha"));
  std::vector<CString> before;
  CString shown;
  CString first;
  // The starting values here and for indexBefore are ones the checks reject, so a script that
  // never ran cannot pass.
  bool deleteBefore = false;
  bool deleteAfter = true;
  int indexBefore = -2;
  CString label;
  Run(dialog, [&](HWND hwnd) {
    shown = Text(hwnd, IDC_FMAP_THEME);
    deleteBefore = ::IsWindowEnabled(::GetDlgItem(hwnd, IDC_FMAP_DELETE)) != FALSE;
    indexBefore = GetFormatMap().m_CurrentIndex;
    // Two changes to the same field, both away from the theme's 2, show that the label gets one
    // mark and not two.
    Select(hwnd, IDC_FMAP_LINE_STYLE, 5);
    Select(hwnd, IDC_FMAP_LINE_STYLE, 3);
    label = Text(hwnd, IDC_FMAP_LINE_STYLE_LABEL);
    first = ThemeEntry(hwnd, 0);
    deleteAfter = ::IsWindowEnabled(::GetDlgItem(hwnd, IDC_FMAP_DELETE)) != FALSE;
    EXPECT_EQ(Text(hwnd, IDC_FMAP_THEME), "") << "the box shows nothing";
    EXPECT_EQ(Selected(hwnd, IDC_FMAP_THEME), CB_ERR);
    return IDCANCEL;
  });
  EXPECT_EQ(shown, "Alpha");
  EXPECT_TRUE(deleteBefore);
  EXPECT_EQ(indexBefore, 1);
  EXPECT_EQ(first, "Custom");
  EXPECT_FALSE(deleteAfter);
  EXPECT_EQ(label, "Style *") << "the same value changed twice marks once";
  // With -1 no stored theme is current, which goes with the empty theme box and the disabled
  // Delete button.
  EXPECT_EQ(GetFormatMap().m_CurrentIndex, -1);
  EXPECT_EQ(GetFormatMap().FindByName("Alpha")->topic_line_style.Get(), 2) << "the theme itself is unchanged";
  EXPECT_TRUE(m_applied.empty()) << "Cancel applies nothing";
}

TEST_F(CFormatMapDialogTest, WidthAndPatternEntriesMapToTheirCodesBothWays) {
  EXPECT_EQ(CFormatMapDialog::EntryOfWidth(2), -1);
  // The pairs fit four times the entry, as 7 gives 28, except that entry 0 stands for width 1. A
  // width of 2 therefore has no entry.
  for (auto [entry, width] : {std::pair{0, 1}, std::pair{1, 4}, std::pair{7, 28}}) {
    EXPECT_EQ(CFormatMapDialog::WidthOfEntry(entry), width);
    EXPECT_EQ(CFormatMapDialog::EntryOfWidth(width), entry);
  }
  // The braces matter: with parentheses this line would declare a function instead of a dialog.
  CFormatMapDialog dialog{CMapStyle()};
  // Set directly because this dialog is never run through Prepare. With 37, entry 38 maps to
  // itself, while entries 39 and 42 map to codes 50 and 53, which is 11 higher.
  dialog.m_PatternCount = 37;
  EXPECT_EQ(dialog.EntryOfPattern(53), 42);
  EXPECT_EQ(dialog.PatternOfEntry(42), 53);
  EXPECT_EQ(dialog.PatternOfEntry(39), 50);
  EXPECT_EQ(dialog.PatternOfEntry(38), 38);
  EXPECT_EQ(dialog.EntryOfPattern(38), 38);

  CMapStyle style;
  style.topic_line_width.Assign(2);
  CFormatMapDialog shown(style);
  LRESULT widthEntry = 0;
  LRESULT patternCount = 0;
  Run(shown, [&](HWND hwnd) {
    widthEntry = Selected(hwnd, IDC_FMAP_LINE_WIDTH);
    patternCount = ::SendDlgItemMessage(hwnd, IDC_FMAP_FILL_PATTERN, CB_GETCOUNT, 0, 0);
    // Entry 39 must be stored as code 50, not as 39. The value is read from m_EditStyle after the
    // dialog closes, and Cancel does not undo it there.
    Select(hwnd, IDC_FMAP_FILL_PATTERN, 39);
    return IDCANCEL;
  });
  EXPECT_EQ(widthEntry, CB_ERR) << "a width code of 2 shows no entry";
  EXPECT_EQ(patternCount, 43);
  EXPECT_EQ(shown.m_EditStyle.topic_fill_pattern.Get(), 50);
}

TEST_F(CFormatMapDialogTest, SizesAreStoredSilentlyWhileTypingAndRefusedWhenTheEditEnds) {
  struct Case {
    const char* typed;
    int stored;           // the size kept after Apply
    const char* message;  // shown by Apply, none while typing
  };
  const Case cases[] = {{"12.6", 13, nullptr},
                        {"0", 10, "The number is not valid !"},
                        {"-3", 10, "The Font Size must be integer positive number."},
                        // "1e3" on the way was a size and is kept.
                        {"1e30", 1000, "The number is not valid !"}};
  // Each case starts from size 10, so a stored 10 means nothing typed was accepted. For "12.6" the
  // sizes on the way are replaced by the final one, rounded to 13.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    CMapStyle style;
    style.topic_font_size.Assign(10);
    CFormatMapDialog dialog(style);
    // An answer is queued only where Apply is expected to complain.
    RecordBoxes(c.message != nullptr ? 1 : 0);
    size_t boxesWhileTyping = 1;
    CString shown;
    Run(dialog, [&](HWND hwnd) {
      // Each text on the way, as the keys make them.
      const std::string typed = c.typed;
      // The prefixes matter: "-3" passes through a lone "-", and "1e30" through "1e", neither of
      // which may raise a box yet.
      for (size_t n = 1; n <= typed.size(); ++n) TypeSize(hwnd, typed.substr(0, n).c_str());
      boxesWhileTyping = m_boxes.size();
      Click(hwnd, IDC_FMAP_APPLY);
      shown = Text(hwnd, IDC_FMAP_SIZE);
      return IDCANCEL;
    });
    EXPECT_EQ(boxesWhileTyping, 0u);
    EXPECT_EQ(dialog.m_EditStyle.topic_font_size.Get(), c.stored);
    if (c.message != nullptr) {
      EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(m_boxes.empty());
      // Apply also rewrites the edit, so the typed 12.6 is shown as the rounded size.
      EXPECT_EQ(shown, "13");
    }
  }
}

TEST_F(CFormatMapDialogTest, StarBringsItsFillAndStraightBringsNone) {
  // Shape 10 is the one that brings a fill of its own: fore 2, back 1 and pattern 52, with all
  // three labels marked. Shape 3 must leave the labels unmarked.
  for (int shape : {10, 3}) {
    SCOPED_TRACE(shape);
    CFormatMapDialog dialog{CMapStyle()};
    std::vector<CString> labels;
    Run(dialog, [&](HWND hwnd) {
      Select(hwnd, IDC_FMAP_SHAPE, shape);
      for (int id : {IDC_FMAP_FILL_FORE_LABEL, IDC_FMAP_FILL_BACK_LABEL, IDC_FMAP_FILL_PATTERN_LABEL})
        labels.push_back(Text(hwnd, id));
      return IDCANCEL;
    });
    const CMapStyle defaults;
    if (shape == 10) {
      EXPECT_EQ(dialog.m_EditStyle.topic_fill_fore.Get(), 2);
      EXPECT_EQ(dialog.m_EditStyle.topic_fill_back.Get(), 1);
      EXPECT_EQ(dialog.m_EditStyle.topic_fill_pattern.Get(), 52);
      for (const CString& label : labels) EXPECT_NE(label.Find(" *"), -1) << label;
    } else {
      EXPECT_EQ(dialog.m_EditStyle.topic_fill_fore.Get(), defaults.topic_fill_fore.Get());
      EXPECT_EQ(dialog.m_EditStyle.topic_fill_pattern.Get(), defaults.topic_fill_pattern.Get());
      for (const CString& label : labels) EXPECT_EQ(label.Find('*'), -1) << label;
    }
  }
}

TEST_F(CFormatMapDialogTest, ApplyCallsNothingUnchangedAndShiftKeepsItToTheSelection) {
  CFormatMapDialog dialog{CMapStyle()};
  size_t unchangedCalls = 1;
  Run(dialog, [&](HWND hwnd) {
    Click(hwnd, IDC_FMAP_APPLY);
    unchangedCalls = m_applied.size();
    Select(hwnd, IDC_FMAP_LINE_STYLE, 4);
    Click(hwnd, IDC_FMAP_ALL_PAGES);
    // Shift is held only around this click. The later Apply comes without it and still adds no
    // call, because the first one cleared the changes.
    m_driver.KeyDown(hwnd, VK_SHIFT);
    Click(hwnd, IDC_FMAP_APPLY);
    m_driver.KeyUp(hwnd, VK_SHIFT);
    EXPECT_EQ(Text(hwnd, IDC_FMAP_LINE_STYLE_LABEL), "Style") << "Apply takes the marks away";
    Click(hwnd, IDC_FMAP_APPLY);
    return IDCANCEL;
  });
  EXPECT_EQ(unchangedCalls, 0u);
  // Stops the test here on a wrong count, since the next lines index the first element.
  ASSERT_EQ(m_applied.size(), 1u) << "nothing changed since the last Apply";
  EXPECT_EQ(m_applied[0].lineStyle, 4);
  EXPECT_EQ(m_applied[0].selectionOnly, 1);
  // Shift does not clear the All Pages choice; both flags reach the callback as 1.
  EXPECT_EQ(m_applied[0].allPages, 1);
  EXPECT_FALSE(dialog.m_EditStyle.HasChanges());
}

TEST_F(CFormatMapDialogTest, SavedAndDeletedThemesStayAfterCancelAndTheLevelIsKept) {
  GetFormatMap().SetStyle(Theme("Alpha", 1));
  GetFormatMap().SetStyle(Theme("Beta", 2));
  CFormatMapDialog dialog(*GetFormatMap().FindByName("Beta"));
  CString afterDelete;
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    // The level is chosen before the line style, so the 7 goes into sub_line_style and not into
    // the topic's field.
    Select(hwnd, IDC_FMAP_LEVEL, 1);
    Select(hwnd, IDC_FMAP_LINE_STYLE, 7);
    // This click opens the Save Theme dialog, which the second queued script answers before the
    // click returns.
    Click(hwnd, IDC_FMAP_SAVE_AS);
    // Alpha is looked up by name, as saving a theme may have moved the entries. The -1 starts the
    // search at the top of the list.
    Select(hwnd, IDC_FMAP_THEME, static_cast<int>(::SendDlgItemMessage(hwnd, IDC_FMAP_THEME, CB_FINDSTRINGEXACT,
                                                                       static_cast<WPARAM>(-1),
                                                                       reinterpret_cast<LPARAM>("Alpha"))));
    Click(hwnd, IDC_FMAP_DELETE);
    afterDelete = Text(hwnd, IDC_FMAP_THEME);
    return IDCANCEL;
  });
  // Save Theme: a refused name keeps the dialog open, then "Mine".
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    HWND edit = ::GetDlgItem(hwnd, IDC_SAVE_THEME_NAME);
    // Both the empty name and the reserved "Default" are refused, so the window must still be
    // visible after each IDOK.
    for (const char* refused : {"", "Default"}) {
      ::SetWindowText(edit, refused);
      ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(::IsWindowVisible(hwnd)) << refused;
    }
    ::SetWindowText(edit, "Mine");
    return IDOK;
  });
  // Run is not used because two scripts are needed. They are taken in the order queued: the Format
  // Map dialog first, then the one it opens.
  Prepare(dialog);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(afterDelete, "Default") << "deleting the shown theme shows Default";
  CFormatMap& themes = GetFormatMap();
  EXPECT_EQ(themes.IndexOf("Alpha"), -1);
  ASSERT_NE(themes.FindByName("Mine"), nullptr);
  EXPECT_EQ(themes.FindByName("Mine")->sub_line_style.Get(), 7);
  EXPECT_NE(themes.FindByName("Default"), nullptr) << "added when missing";
  EXPECT_EQ(g_FormatMapLevel, 1);
  EXPECT_TRUE(m_applied.empty());

  // A new dialog with a fresh style can only get level 1 from the global that the first one left
  // behind.
  CFormatMapDialog reopened{CMapStyle()};
  LRESULT level = -1;
  Run(reopened, [&](HWND hwnd) {
    level = Selected(hwnd, IDC_FMAP_LEVEL);
    return IDCANCEL;
  });
  EXPECT_EQ(level, 1);
}

TEST_F(CFormatMapDialogTest, AnEmptyFormatMapOpensWithDefaultAndCustom) {
  // Index 5 points past the empty map and the name "Gone" matches no theme, so the dialog has to
  // open without relying on either.
  GetFormatMap().m_CurrentIndex = 5;
  CMapStyle style;
  style.m_Name = "Gone";
  style.topic_line_style.Assign(9);
  CFormatMapDialog dialog(style);
  std::vector<CString> entries;
  Run(dialog, [&](HWND hwnd) {
    const int count = static_cast<int>(::SendDlgItemMessage(hwnd, IDC_FMAP_THEME, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) entries.push_back(ThemeEntry(hwnd, i));
    Select(hwnd, IDC_FMAP_LINE_STYLE, 2);
    // Closing with IDOK applies the pending change once, without a click on Apply.
    return IDOK;
  });
  EXPECT_EQ(entries, (std::vector<CString>{"Custom", "Default"}));
  EXPECT_EQ(GetFormatMap().m_CurrentIndex, -1);
  ASSERT_EQ(m_applied.size(), 1u);
  EXPECT_EQ(m_applied[0].lineStyle, 2);
}

TEST_F(CFormatMapDialogTest, AThemeSavedHereSurvivesASettingsSaveAndReload) {
  // Must outlive both the save and the load, as the themes pass through this store between them.
  ScopedRegistryStore registry;
  GetFormatMap().SetStyle(Theme("Alpha", 1));
  CFormatMapDialog dialog(*GetFormatMap().FindByName("Alpha"));
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    Select(hwnd, IDC_FMAP_LINE_STYLE, 6);
    Click(hwnd, IDC_FMAP_SAVE_AS);
    return IDCANCEL;
  });
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ::SetWindowText(::GetDlgItem(hwnd, IDC_SAVE_THEME_NAME), "Mine");
    return IDOK;
  });
  Prepare(dialog);
  dialog.DoModal();
  // What the application's settings save writes, read back by a new start.
  ASSERT_TRUE(GetFormatMap().SaveToRegistry());
  // Empties the map in memory, so the themes found afterwards can only have come from the
  // registry.
  ClearThemes();
  GetFormatMap().LoadFromRegistry();
  const CMapStyle* mine = GetFormatMap().FindByName("Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->topic_line_style.Get(), 6);
  EXPECT_NE(GetFormatMap().FindByName("Alpha"), nullptr);
}

}  // namespace
