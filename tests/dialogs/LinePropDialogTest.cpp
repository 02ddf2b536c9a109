// The Line Properties dialog run modally with a scripted user: the lists
// from its template, the width mapping, the change flags and marks, the
// colour popup, the list opened first, out-of-range colours and help.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/CLinePropDialog.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"
#include "tests/dialogs/ColourDialogFixture.h"

namespace {

// Runs the line properties dialog with scripted turns and compares its lists, labels and fields
// with the values put in. Run queues the turns in order before entering DoModal, while tests with
// a colour popup queue their answer themselves. Every attribute has its own change flag, and the
// tests add the six flags up to see that nothing else was marked. An attribute left untouched must
// come back from OK with its old value and its flag at 0.
class CLinePropDialogTest : public ColourDialogFixture {
 protected:
  // The palette is lent by pointer and belongs to the fixture. The test of bad counts sets these
  // fields itself instead.
  void Prepare(CLinePropDialog& dialog) {
    dialog.m_pPalette = m_palette;
    dialog.m_ColorCount = 256;
  }
  // The user's turns, one per answer of the dialog's modal loop.
  INT_PTR Run(CLinePropDialog& dialog, const std::vector<std::function<INT_PTR(HWND)>>& turns) {
    // Each turn is copied into its own answer. A turn returning 0 keeps the dialog running for the
    // next one, while IDOK or IDCANCEL ends it.
    for (const auto& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND hwnd, const CString&) { return turn(hwnd); });
    return dialog.DoModal();
  }
};

TEST_F(CLinePropDialogTest, TheListsComeFromTheTemplateAndShowTheValues) {
  CLinePropDialog dialog;
  Prepare(dialog);
  dialog.m_LineStyle = 5;
  // Width 12 is shown as entry 3, since entries after the first stand for four times their index.
  dialog.m_LineWidth = 12;
  dialog.m_BeginArrow = 3;
  // The last of the 61 entries, which checks that the list reaches that far.
  dialog.m_EndArrow = 60;
  dialog.m_ArrowSize = 2;
  Run(dialog, {[&](HWND hwnd) {
        const std::pair<int, LRESULT> counts[] = {
            {IDC_LINE_STYLE, 17}, {IDC_LINE_WIDTH, 8}, {IDC_LINE_BEGIN, 61}, {IDC_LINE_END, 61}, {IDC_LINE_SIZE, 5}};
        for (const auto& [id, count] : counts) EXPECT_EQ(::SendDlgItemMessage(hwnd, id, CB_GETCOUNT, 0, 0), count) << id;
        EXPECT_EQ(Selected(hwnd, IDC_LINE_STYLE), 5);
        EXPECT_EQ(Selected(hwnd, IDC_LINE_WIDTH), 3);
        EXPECT_EQ(Selected(hwnd, IDC_LINE_BEGIN), 3);
        EXPECT_EQ(Selected(hwnd, IDC_LINE_END), 60);
        EXPECT_EQ(Selected(hwnd, IDC_LINE_SIZE), 2);
        // Entry 4 is the last of the five sizes; its text shows that the names were loaded and not
        // just the right number of rows.
        char size[16] = {};
        ::SendDlgItemMessage(hwnd, IDC_LINE_SIZE, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(size));
        EXPECT_STREQ(size, "Huge");
        return IDOK;
      }});
  EXPECT_EQ(dialog.m_LineWidth, 12);
  // The flags are 0 or 1, so a sum of 0 means that none of the six was set.
  EXPECT_EQ(dialog.m_StyleChanged + dialog.m_WidthChanged + dialog.m_ColorChanged + dialog.m_BeginArrowChanged +
                dialog.m_EndArrowChanged + dialog.m_ArrowSizeChanged,
            0)
      << "opening and OK untouched changes nothing";
}

TEST_F(CLinePropDialogTest, TheWidthListMapsEntriesAndCodesBothWays) {
  // Codes to the entry shown; 2 is no entry and stays unless picked.
  for (const auto& pair : {std::pair{1, 0}, std::pair{4, 1}, std::pair{28, 7}, std::pair{2, -1},
                                    std::pair{32, -1}, std::pair{0, -1}}) {
    // Code 1 is entry 0, and from there code 4 is entry 1 and 28 is entry 7. Code 32 would be
    // entry 8, one past the end, so like 2 and 0 it selects nothing.
    const int code = pair.first;
    const int entry = pair.second;
    SCOPED_TRACE(code);
    CLinePropDialog dialog;
    Prepare(dialog);
    dialog.m_LineWidth = code;
    // Differs from -1, which is a valid answer here, so a turn that never ran cannot pass.
    LRESULT shown = -2;
    EXPECT_EQ(Run(dialog, {[&](HWND hwnd) {
                shown = Selected(hwnd, IDC_LINE_WIDTH);
                return IDOK;
              }}),
              IDOK);
    EXPECT_EQ(shown, entry);
    // Even a code the list cannot show comes back as it was, because nothing was picked.
    EXPECT_EQ(dialog.m_LineWidth, code);
    EXPECT_EQ(dialog.m_WidthChanged, 0);
  }
  // Entries picked to the code handed back.
  for (const auto& pair : {std::pair{0, 1}, std::pair{1, 4}, std::pair{7, 28}}) {
    // The reverse of the mapping above: entry 7 gives 28, while entry 0 gives 1 and not 0.
    const int entry = pair.first;
    const int code = pair.second;
    SCOPED_TRACE(entry);
    CLinePropDialog dialog;
    Prepare(dialog);
    // No entry matches this code, so any pick is a real change.
    dialog.m_LineWidth = 2;
    std::string label;
    Run(dialog, {[&](HWND hwnd) {
          // Picked twice on purpose, as a second pick must not add another star to the label.
          Pick(hwnd, IDC_LINE_WIDTH, entry);
          Pick(hwnd, IDC_LINE_WIDTH, entry);
          label = Text(hwnd, IDC_LINE_WIDTH_LABEL);
          return IDOK;
        }});
    EXPECT_EQ(dialog.m_LineWidth, code);
    EXPECT_EQ(dialog.m_WidthChanged, 1);
    EXPECT_EQ(label, "Width *") << "marked once";
  }
}

TEST_F(CLinePropDialogTest, EachListSetsItsOwnFlagAndMarkOnly) {
  struct Case {
    int list, label;
    // A pointer to the member lets each row of the table name the flag that its list should set.
    int CLinePropDialog::*flag;
    const char* marked;
  };
  const Case cases[] = {{IDC_LINE_STYLE, IDC_LINE_STYLE_LABEL, &CLinePropDialog::m_StyleChanged, "Style *"},
                        {IDC_LINE_BEGIN, IDC_LINE_BEGIN_LABEL, &CLinePropDialog::m_BeginArrowChanged, "Begin *"},
                        {IDC_LINE_END, IDC_LINE_END_LABEL, &CLinePropDialog::m_EndArrowChanged, "End *"},
                        {IDC_LINE_SIZE, IDC_LINE_SIZE_LABEL, &CLinePropDialog::m_ArrowSizeChanged, "Size *"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    CLinePropDialog dialog;
    Prepare(dialog);
    std::string label;
    std::string width;
    Run(dialog, {[&](HWND hwnd) {
          // Entry 4 exists in all four lists; in the shortest, the sizes, it is the last.
          Pick(hwnd, c.list, 4);
          label = Text(hwnd, c.label);
          width = Text(hwnd, IDC_LINE_WIDTH_LABEL);
          return IDOK;
        }});
    EXPECT_EQ(label, c.marked);
    EXPECT_EQ(width, "Width");
    EXPECT_EQ(dialog.*c.flag, 1);
    // Together with the check above, a sum of 1 means that the other five flags stayed at 0.
    EXPECT_EQ(dialog.m_StyleChanged + dialog.m_WidthChanged + dialog.m_ColorChanged + dialog.m_BeginArrowChanged +
                  dialog.m_EndArrowChanged + dialog.m_ArrowSizeChanged,
              1);
  }
}

TEST_F(CLinePropDialogTest, AColourChosenTwiceMarksColorOnceAndTheSecondWins) {
  CLinePropDialog dialog;
  Prepare(dialog);
  dialog.m_LineColor = 3;
  std::string label;
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    // The popup's answer is prepared before the click, because the popup opens and closes within
    // it.
    PickColor(-1);  // a cancelled popup changes nothing
    ::SendMessage(::GetDlgItem(hwnd, IDC_LINE_COLOR), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.m_ColorChanged, 0);
    EXPECT_EQ(Text(hwnd, IDC_LINE_COLOR_LABEL), "Color");
    PickColor(40);
    ::SendMessage(::GetDlgItem(hwnd, IDC_LINE_COLOR), BM_CLICK, 0, 0);
    // The second choice replaces the first, but the label is already marked and must not get a
    // second star.
    PickColor(41);
    ::SendMessage(::GetDlgItem(hwnd, IDC_LINE_COLOR), BM_CLICK, 0, 0);
    label = Text(hwnd, IDC_LINE_COLOR_LABEL);
    return IDOK;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(label, "Color *");
  // The flag says that the colour changed, not how often, so two choices still give 1.
  EXPECT_EQ(dialog.m_ColorChanged, 1);
  EXPECT_EQ(dialog.m_LineColor, 41);
}

TEST_F(CLinePropDialogTest, TheInitialFocusDropsItsListAndFocusesIt) {
  for (const auto& pair : {std::pair{1, IDC_LINE_STYLE}, std::pair{2, IDC_LINE_WIDTH},
                                    std::pair{4, IDC_LINE_BEGIN}, std::pair{3, 0}, std::pair{0, 0}}) {
    // Values 1, 2 and 4 open a list; 3 and 0 open none, written as list 0 in the pairs.
    const int focus = pair.first;
    const int list = pair.second;
    SCOPED_TRACE(focus);
    CLinePropDialog dialog;
    Prepare(dialog);
    dialog.m_InitialFocus = focus;
    std::vector<int> dropped;
    int focused = 0;
    // The first turn lets the dialog run its posted messages.
    Run(dialog, {[](HWND) -> INT_PTR { return 0; },
                 [&](HWND hwnd) -> INT_PTR {
                   // Collects every open list, so the comparison below also fails if more than one
                   // is down.
                   for (int id : {IDC_LINE_STYLE, IDC_LINE_WIDTH, IDC_LINE_BEGIN, IDC_LINE_END, IDC_LINE_SIZE})
                     if (::SendDlgItemMessage(hwnd, id, CB_GETDROPPEDSTATE, 0, 0)) dropped.push_back(id);
                   // The focus may be on a window inside the combo box. Climbing the parents finds
                   // the control that sits directly on the dialog, and null ends the climb when
                   // there is none.
                   HWND owner = ::GetFocus();
                   while (owner != nullptr && ::GetParent(owner) != hwnd) owner = ::GetParent(owner);
                   focused = owner != nullptr ? ::GetDlgCtrlID(owner) : 0;
                   return IDCANCEL;
                 }});
    EXPECT_EQ(dropped, list != 0 ? std::vector<int>{list} : std::vector<int>{});
    // When no list is opened, where the focus lands is left open.
    if (list != 0) EXPECT_EQ(focused, list);
  }
}

TEST_F(CLinePropDialogTest, ColoursOutsideThePaletteOrCountDrawNoSwatchAndReadNothingBeyond) {
  // A count never set and an index from a damaged document: the popup gets
  // at most the 256 colours and the swatch shows the button face.
  for (const auto& pair : {std::pair{1000, 300}, std::pair{-4, 2}, std::pair{256, -1}}) {
    // The pairs cover an index and a count that are both too large, a negative count with an index
    // the palette does hold, and a proper count with a negative index.
    const int count = pair.first;
    const int index = pair.second;
    SCOPED_TRACE(count);
    CLinePropDialog dialog;
    // Prepare is not used, since it would replace the count under test by 256.
    dialog.m_pPalette = m_palette;
    dialog.m_ColorCount = count;
    dialog.m_LineColor = index;
    COLORREF painted = 0;
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
      // The button is painted into a bitmap of its own, so the result does not depend on what is
      // visible on screen.
      CDC memory;
      memory.CreateCompatibleDC(nullptr);
      CBitmap bitmap;
      bitmap.CreateBitmap(20, 10, 1, 32, nullptr);
      CBitmap* old = memory.SelectObject(&bitmap);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_BUTTON;
      item.CtlID = IDC_LINE_COLOR;
      item.itemAction = ODA_DRAWENTIRE;
      item.hwndItem = ::GetDlgItem(hwnd, IDC_LINE_COLOR);
      item.hDC = memory.GetSafeHdc();
      item.rcItem = RECT{0, 0, 20, 10};
      ::SendMessage(hwnd, WM_DRAWITEM, IDC_LINE_COLOR, reinterpret_cast<LPARAM>(&item));
      // The middle of the 20 by 10 area, away from any border drawn around the edge.
      painted = memory.GetPixel(10, 5);
      // Puts the old bitmap back so that the new one is no longer selected when it is destroyed.
      memory.SelectObject(old);
      // The popup is opened as well, because it is given the same bad count, and cancelled so that
      // the fields stay as they are.
      PickColor(-1);
      ::SendMessage(::GetDlgItem(hwnd, IDC_LINE_COLOR), BM_CLICK, 0, 0);
      return IDCANCEL;
    });
    dialog.DoModal();
    EXPECT_EQ(painted, ::GetSysColor(COLOR_BTNFACE));
  }
}

TEST_F(CLinePropDialogTest, HelpAsksTheMainWindowForContext25) {
  CLinePropDialog dialog;
  Prepare(dialog);
  Run(dialog, {[](HWND hwnd) {
        ::SendMessage(::GetDlgItem(hwnd, 57670), BM_CLICK, 0, 0);
        return IDCANCEL;
      }});
  // One click must reach the main window exactly once.
  EXPECT_EQ(m_main->requests, 1);
  EXPECT_EQ(m_main->info.dwContextId, 25u);
}

}  // namespace
