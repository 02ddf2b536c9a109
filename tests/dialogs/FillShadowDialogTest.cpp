// The Fill & Shadow dialog run modally with a scripted user: the pattern
// lists and their mapping, the four swatches with their flags, marks and
// repainted lists, the list opened first and help.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/PatternBrushes.h"
#include "dialogs/CFillShadowDialog.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"
#include "tests/dialogs/ColourDialogFixture.h"

namespace {

// Opens the Fill & Shadow dialog modally with a lambda as its user and compares the dialog's
// fields once the loop has ended. Prepare lends the dialog the fixture's palette and the pattern
// rows, and Run queues the lambda and starts DoModal. A colour popup opened from within the lambda
// takes its answer from the same driver, so that answer is queued before the button is clicked.
class CFillShadowDialogTest : public ColourDialogFixture {
 protected:
  void Prepare(CFillShadowDialog& dialog) {
    // The dialog gets a pointer, not a copy; the palette belongs to the fixture and outlives the
    // dialogs the tests create.
    dialog.m_pPalette = m_palette;
    dialog.m_ColorCount = 256;
    dialog.m_pPatterns = reinterpret_cast<const BYTE*>(GetFillPatternRows(FirstPatternCode));
    dialog.m_PatternCount = static_cast<BYTE>(PatternCount);
  }
  INT_PTR Run(CFillShadowDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    // Answers are taken in the order they were queued, so a test can put a turn of its own ahead
    // of this one, as the initial focus test does.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [user](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }
  // Clicks the button; its popup picks index.
  void ChooseAt(HWND dialog, int button, int index) {
    // The click runs the popup's whole modal loop before it returns, so the pick has to be waiting
    // by then.
    PickColor(index);
    ::SendMessage(::GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  }
};

TEST_F(CFillShadowDialogTest, ThePatternListsHoldTheirEntriesAndMapFillPatternsBothWays) {
  // The entry counts and indexes below are tied to 37 patterns; with another number the rest would
  // fail without saying why.
  ASSERT_EQ(PatternCount, 37);
  // Pattern given to the entry shown.
  for (const auto& pair : {std::pair{53, 42}, std::pair{50, 39}, std::pair{38, 38}, std::pair{0, 0}}) {
    // Patterns 0 and 38 show at the entry of the same number, while the fill list's further
    // entries are shifted by 11: 50 shows at 39, and 53 at 42, the last of 43 entries.
    const int fill = pair.first;
    const int entry = pair.second;
    SCOPED_TRACE(fill);
    CFillShadowDialog dialog;
    Prepare(dialog);
    dialog.m_FillPattern = fill;
    dialog.m_ShadowPattern = 38;
    Run(dialog, [&](HWND hwnd) {
      EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_FILL_PATTERN, CB_GETCOUNT, 0, 0), 43);
      EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_SHADOW_PATTERN, CB_GETCOUNT, 0, 0), 39);
      EXPECT_EQ(Selected(hwnd, IDC_FILL_PATTERN), entry);
      EXPECT_EQ(Selected(hwnd, IDC_SHADOW_PATTERN), 38);
      return IDOK;
    });
    EXPECT_EQ(dialog.m_FillPattern, fill) << "OK untouched gives the pattern back";
    // Selecting the entry while the dialog opens must not count as a change by the user.
    EXPECT_EQ(dialog.m_FillPatternChanged, 0);
  }
  // Entry picked to the pattern handed back.
  for (const auto& pair : {std::pair{39, 50}, std::pair{42, 53}, std::pair{38, 38}, std::pair{1, 1}}) {
    const int entry = pair.first;
    const int fill = pair.second;
    SCOPED_TRACE(entry);
    CFillShadowDialog dialog;
    Prepare(dialog);
    std::string fillLabel, shadowLabel;
    Run(dialog, [&](HWND hwnd) {
      // Picked twice, so that a flag which counts or a label that gains a second star would show.
      Pick(hwnd, IDC_FILL_PATTERN, entry);
      Pick(hwnd, IDC_FILL_PATTERN, entry);
      fillLabel = Text(hwnd, IDC_FILL_PATTERN_LABEL);
      shadowLabel = Text(hwnd, IDC_SHADOW_PATTERN_LABEL);
      return IDOK;
    });
    EXPECT_EQ(dialog.m_FillPattern, fill);
    EXPECT_EQ(dialog.m_FillPatternChanged, 1);
    EXPECT_EQ(dialog.m_ShadowPatternChanged, 0);
    EXPECT_EQ(fillLabel, "Pa&ttern: *");
    EXPECT_EQ(shadowLabel, "&Pattern:");
  }
}

TEST_F(CFillShadowDialogTest, EachSwatchKeepsItsColourFlagAndMarkAndRepaintsOnlyItsGroupsList) {
  struct Case {
    int button, label, list, otherList;
    // Pointers to members let one loop check four swatches, each against its own value and flag.
    int CFillShadowDialog::*value;
    int CFillShadowDialog::*flag;
    const char* marked;
  };
  const Case cases[] = {
      {IDC_FILL_FORE, IDC_FILL_FORE_LABEL, IDC_FILL_PATTERN, IDC_SHADOW_PATTERN, &CFillShadowDialog::m_FillFore,
       &CFillShadowDialog::m_FillForeChanged, "F&oreground: *"},
      {IDC_FILL_BACK, IDC_FILL_BACK_LABEL, IDC_FILL_PATTERN, IDC_SHADOW_PATTERN, &CFillShadowDialog::m_FillBack,
       &CFillShadowDialog::m_FillBackChanged, "Ba&ckground: *"},
      {IDC_SHADOW_FORE, IDC_SHADOW_FORE_LABEL, IDC_SHADOW_PATTERN, IDC_FILL_PATTERN, &CFillShadowDialog::m_ShadowFore,
       &CFillShadowDialog::m_ShadowForeChanged, "&Foreground: *"},
      {IDC_SHADOW_BACK, IDC_SHADOW_BACK_LABEL, IDC_SHADOW_PATTERN, IDC_FILL_PATTERN, &CFillShadowDialog::m_ShadowBack,
       &CFillShadowDialog::m_ShadowBackChanged, "&Background: *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    CFillShadowDialog dialog;
    Prepare(dialog);
    std::string label;
    // Both start at the failing value, so the checks cannot pass unless the lambda has run.
    bool listRepainted = false;
    bool otherRepainted = true;
    Run(dialog, [&](HWND hwnd) {
      ::ValidateRect(::GetDlgItem(hwnd, c.list), nullptr);
      ::ValidateRect(::GetDlgItem(hwnd, c.otherList), nullptr);
      // The lists were validated just before, so an update region found afterwards comes from
      // these two choices.
      ChooseAt(hwnd, c.button, 60);
      ChooseAt(hwnd, c.button, 61);
      RECT dirty{};
      listRepainted = ::GetUpdateRect(::GetDlgItem(hwnd, c.list), &dirty, FALSE) != FALSE;
      otherRepainted = ::GetUpdateRect(::GetDlgItem(hwnd, c.otherList), &dirty, FALSE) != FALSE;
      label = Text(hwnd, c.label);
      return IDOK;
    });
    EXPECT_EQ(dialog.*c.value, 61) << "the second choice wins";
    EXPECT_EQ(dialog.*c.flag, 1);
    EXPECT_EQ(label, c.marked) << "marked once";
    EXPECT_TRUE(listRepainted);
    EXPECT_FALSE(otherRepainted);
    // The six flags add up to 1, which together with the check above means that the other five
    // stayed 0.
    EXPECT_EQ(dialog.m_FillForeChanged + dialog.m_FillBackChanged + dialog.m_ShadowForeChanged +
                  dialog.m_ShadowBackChanged + dialog.m_FillPatternChanged + dialog.m_ShadowPatternChanged,
              1);
  }
}

TEST_F(CFillShadowDialogTest, TheInitialFocusDropsTheFillOrTheShadowList) {
  for (const auto& pair : {std::pair{1, IDC_FILL_PATTERN}, std::pair{2, IDC_SHADOW_PATTERN}, std::pair{0, 0}, std::pair{4, 0}}) {
    const int focus = pair.first;
    const int list = pair.second;
    SCOPED_TRACE(focus);
    CFillShadowDialog dialog;
    Prepare(dialog);
    dialog.m_InitialFocus = focus;
    std::vector<int> dropped;
    // This first answer, 0, leaves the dialog open, so that a list dropped during the opening has
    // a turn to appear before the user looks.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return 0; });
    Run(dialog, [&](HWND hwnd) {
      for (int id : {IDC_FILL_PATTERN, IDC_SHADOW_PATTERN})
        if (::SendDlgItemMessage(hwnd, id, CB_GETDROPPEDSTATE, 0, 0)) dropped.push_back(id);
      return IDCANCEL;
    });
    // Focus values 0 and 4 go with list 0, which stands for no list open.
    EXPECT_EQ(dropped, list != 0 ? std::vector<int>{list} : std::vector<int>{});
  }
}

TEST_F(CFillShadowDialogTest, EachSwatchShowsItsOwnColour) {
  CFillShadowDialog dialog;
  Prepare(dialog);
  // Four different indexes, so that swatches which changed places would show; index 10, for one,
  // is RGB(10, 245, 5) in the fixture's palette.
  dialog.m_FillFore = 10;
  dialog.m_FillBack = 20;
  dialog.m_ShadowFore = 30;
  dialog.m_ShadowBack = 40;
  std::vector<COLORREF> painted;
  Run(dialog, [&](HWND hwnd) {
    for (int id : {IDC_FILL_FORE, IDC_FILL_BACK, IDC_SHADOW_FORE, IDC_SHADOW_BACK}) {
      // The draw request is built by hand and aimed at a memory bitmap, so the colour can be read
      // back without the screen.
      CDC memory;
      memory.CreateCompatibleDC(nullptr);
      CBitmap bitmap;
      bitmap.CreateBitmap(30, 16, 1, 32, nullptr);
      CBitmap* old = memory.SelectObject(&bitmap);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_BUTTON;
      item.CtlID = static_cast<UINT>(id);
      item.itemAction = ODA_DRAWENTIRE;
      item.hwndItem = ::GetDlgItem(hwnd, id);
      item.hDC = memory.GetSafeHdc();
      item.rcItem = RECT{0, 0, 30, 16};
      ::SendMessage(hwnd, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
      // The centre of the 30 by 16 area, away from a frame at its edge.
      painted.push_back(memory.GetPixel(15, 8));
      // bitmap is declared after memory and so is destroyed first; it has to be out of the device
      // context by then.
      memory.SelectObject(old);
    }
    return IDCANCEL;
  });
  EXPECT_EQ(painted, (std::vector<COLORREF>{m_palette[10], m_palette[20], m_palette[30], m_palette[40]}));
}

TEST_F(CFillShadowDialogTest, HelpAsksTheMainWindowForContext10) {
  CFillShadowDialog dialog;
  Prepare(dialog);
  Run(dialog, [](HWND hwnd) {
    ::SendMessage(::GetDlgItem(hwnd, 57670), BM_CLICK, 0, 0);
    return IDCANCEL;
  });
  // One click must give exactly one request, not just at least one.
  EXPECT_EQ(m_main->requests, 1);
  EXPECT_EQ(m_main->info.dwContextId, 10u);
}

}  // namespace
