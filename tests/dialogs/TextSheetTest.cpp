// The Text Properties sheet run modally with a scripted user: what each
// page marks as changed, the Font page's size texts and style boxes, the
// Text Block page's background, pages never opened, and help by page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MeasureUnits.h"
#include "dialogs/CTextSheet.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"
#include "tests/dialogs/ColourDialogFixture.h"

namespace {

// Runs the Text Properties sheet modally and checks which page fields and m_ChangedMask bits a
// scripted visit alters. Tests set the page fields first, act on the controls during queued turns,
// and read the fields once the sheet has closed. Modal answers are used up in the order they are
// queued, so a colour popup's answer must follow that of the sheet turn that opens it. The pages
// reach the fixture's palette through static pointers. kComboEditId is the id Windows gives the
// edit field inside a combo box.
constexpr int kComboEditId = 1001;

class CTextSheetTest : public ColourDialogFixture {
 protected:
  CTextSheetTest() {
    CFontPage::m_pPalette = m_palette;
    CTextBlockPage::m_pPalette = m_palette;
  }
  // The palette pointers are static and outlive each sheet, so they are cleared here before the
  // fixture's palette can go away.
  ~CTextSheetTest() override {
    CFontPage::m_pPalette = nullptr;
    CTextBlockPage::m_pPalette = nullptr;
  }

  // The user's turns, one per answer of the sheet's modal loop.
  INT_PTR Run(CTextSheet& sheet, const std::vector<std::function<INT_PTR(HWND)>>& turns) {
    // Each turn is copied into its queued answer. The locals that a turn captures by reference
    // must still live until DoModal returns.
    for (const auto& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND hwnd, const CString&) { return turn(hwnd); });
    return sheet.DoModal();
  }
  // Message boxes shown from here on are answered OK and recorded.
  void RecordBoxes(int count) {
    // A count of 0 queues nothing, which is how the accepted sizes run: no box is expected for
    // them.
    for (int i = 0; i < count; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_boxes.push_back(std::string(text));
        return IDOK;
      });
  }

  // Works only for a page that has been shown. Until then its m_hWnd is null, so tests call
  // ShowPage before touching the second or third page.
  static HWND Item(const CPropertyPage* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }
  // Longer texts are cut at 255 characters, which is ample for the labels and sizes read here.
  static CString Text(HWND window) {
    char buffer[256] = {};
    ::GetWindowText(window, buffer, sizeof buffer);
    return CString(buffer);
  }
  static void Click(HWND button) { ::SendMessage(button, BM_CLICK, 0, 0); }
  // Types into the size box's edit field as the user would.
  static void TypeSize(const CFontPage* page, const char* text) {
    ::SetWindowText(::GetDlgItem(Item(page, IDC_TEXT_SIZE), kComboEditId), text);
  }
  // Selecting a page for the first time also creates its window. Index 0 is Font, 1 is Paragraph
  // and 2 is Text Block.
  static void ShowPage(HWND sheet, int index) { ::SendMessage(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0); }

  std::vector<std::string> m_boxes;
};

TEST_F(CTextSheetTest, TheSheetHasItsThreePagesInOrderAndCaption) {
  CTextSheet sheet("Text Properties...");
  ASSERT_FALSE(sheet.IsIncomplete());
  // Asserted because the lines below fetch pages 0 to 2.
  ASSERT_EQ(sheet.GetPageCount(), 3);
  EXPECT_EQ(sheet.GetPage(0), sheet.m_pFontPage);
  EXPECT_EQ(sheet.GetPage(1), sheet.m_pParagraphPage);
  EXPECT_EQ(sheet.GetPage(2), sheet.m_pTextBlockPage);
  CString caption;
  std::vector<CString> tabs;
  Run(sheet, {[&](HWND hwnd) {
        caption = Text(hwnd);
        for (int i = 0; i < 3; ++i) tabs.push_back(sheet.GetPage(i)->GetCaption());
        return IDCANCEL;
      }});
  EXPECT_EQ(caption, "Text Properties...");
  EXPECT_EQ(tabs, (std::vector<CString>{"Font", "Paragraph", "Text Block"}));
}

TEST_F(CTextSheetTest, SizeTextsGiveWholePointsOrKeepTheUserOnTheFontPage) {
  struct Case {
    const char* typed;
    int size;             // when accepted
    const char* message;  // when refused
  };
  // Accepted texts become whole points: an inch is 72, a centimetre is 72 / 2.54 = 28.35 and gives
  // 28, and a bare number counts as points. 0.3 is refused with the same message as 0, while a
  // negative number gets a message of its own.
  const Case cases[] = {
      {"12 pt", 12, nullptr},
      {"1 in", 72, nullptr},
      {"1 cm", 28, nullptr},
      {"13", 13, nullptr},
      {"0", 0, "The number is not valid !"},
      {"0.3", 0, "The number is not valid !"},
      {"abc", 0, "The number is not valid !"},
      {"-5", 0, "The Font Size must be integer positive number."},
      {"1e30 pt", 0, "The number is not valid !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    CTextSheet sheet("Text Properties...");
    // The starting size differs from each accepted result, so an accepted row must change it and a
    // refused row must leave 10 in place.
    sheet.m_pFontPage->m_Size = 10;
    CFontPage* page = sheet.m_pFontPage;
    RecordBoxes(c.message != nullptr ? 1 : 0);
    bool stillOpen = false;
    CString shown;
    std::vector<std::function<INT_PTR(HWND)>> turns = {[&](HWND) {
      TypeSize(page, c.typed);
      return IDOK;
    }};
    // A refused OK keeps the modal loop going, so the sheet asks for a second answer. That turn
    // looks at the state left by the refusal and then cancels to end the run.
    if (c.message != nullptr)
      turns.push_back([&](HWND hwnd) {
        stillOpen = ::IsWindowVisible(hwnd) != FALSE && sheet.GetActivePage() == page;
        return IDCANCEL;
      });
    const INT_PTR result = Run(sheet, turns);
    if (c.message == nullptr) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(page->m_Size, c.size);
      // Exactly one bit is expected, so typing a size must not mark any other font property.
      EXPECT_EQ(page->m_ChangedMask, CFontPage::ChangedSize);
      EXPECT_TRUE(m_boxes.empty());
    } else {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_TRUE(stillOpen) << "OK does not close the sheet";
      EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
      EXPECT_EQ(page->m_Size, 10);
    }
  }
}

TEST_F(CTextSheetTest, ASizeOutsideTheListStillShowsAndTheListHoldsTheSeventeenSizes) {
  CTextSheet sheet("Text Properties...");
  // 13 is not among the listed sizes, so it appears only in the edit field and the list reports
  // CB_ERR as its selection. OK must read the 13 back from the text without marking a change.
  sheet.m_pFontPage->m_Size = 13;
  CString shown;
  LRESULT count = 0;
  LRESULT selected = 0;
  Run(sheet, {[&](HWND) {
        HWND box = Item(sheet.m_pFontPage, IDC_TEXT_SIZE);
        shown = Text(box);
        count = ::SendMessage(box, CB_GETCOUNT, 0, 0);
        selected = ::SendMessage(box, CB_GETCURSEL, 0, 0);
        return IDOK;
      }});
  EXPECT_EQ(shown, "13");
  EXPECT_EQ(count, 17);
  EXPECT_EQ(selected, CB_ERR);
  EXPECT_EQ(sheet.m_pFontPage->m_ChangedMask, 0u);
  EXPECT_EQ(sheet.m_pFontPage->m_Size, 13);
}

TEST_F(CTextSheetTest, AMixedStyleBoxGoesCheckedThenClearAndNeverBackToMixed) {
  CTextSheet sheet("Text Properties...");
  CFontPage* page = sheet.m_pFontPage;
  // 2 is the mixed state. The box must go from mixed to checked and then alternate between clear
  // and checked, whereas a standard automatic three-state button would go clear, checked and then
  // mixed again.
  page->m_Bold = 2;
  page->m_Italic = 1;
  std::vector<LRESULT> states;
  CString label;
  Run(sheet, {[&](HWND) {
        HWND bold = Item(page, IDC_TEXT_BOLD);
        states.push_back(::SendMessage(bold, BM_GETCHECK, 0, 0));
        Click(bold);
        states.push_back(::SendMessage(bold, BM_GETCHECK, 0, 0));
        Click(bold);
        states.push_back(::SendMessage(bold, BM_GETCHECK, 0, 0));
        // Two clicks pass through checked and back to clear, so the last recorded state shows that
        // mixed is not part of the cycle.
        Click(bold);
        Click(bold);
        states.push_back(::SendMessage(bold, BM_GETCHECK, 0, 0));
        label = Text(bold);
        return IDOK;
      }});
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_INDETERMINATE, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}));
  EXPECT_EQ(label, "&Bold: *") << "marked once";
  EXPECT_EQ(page->m_Bold, 0);
  EXPECT_EQ(page->m_Italic, 1);
  EXPECT_EQ(page->m_ChangedMask, CFontPage::ChangedBold);
}

TEST_F(CTextSheetTest, OpeningEveryPageAndOkUntouchedChangesNothingAndMarksNothing) {
  CTextSheet sheet("Text Properties...");
  sheet.m_pFontPage->m_Size = 12;
  sheet.m_pFontPage->m_Bold = 2;
  sheet.m_pParagraphPage->m_Alignment = 1;
  // Lengths are held in tenths of a millimetre whatever unit is displayed: 50 is 5 mm and shows as
  // 0.5 cm.
  sheet.m_pParagraphPage->m_LeftIndent = 50;
  sheet.m_pParagraphPage->m_Unit = UnitCentimeters;
  sheet.m_pTextBlockPage->m_TopMargin = 20;
  sheet.m_pTextBlockPage->m_Unit = UnitMillimeters;
  sheet.m_pTextBlockPage->m_Transparent = 1;
  std::vector<CString> labels;
  // Pairs of page index and label id. A changed property adds an asterisk to its label, so these
  // texts reveal a page that takes its own filling of the controls for an edit.
  const std::vector<std::pair<int, int>> labelled = {
      {0, IDC_TEXT_FACE_LABEL},   {0, IDC_TEXT_SIZE_LABEL},        {0, IDC_TEXT_COLOR_LABEL},
      {1, IDC_PARA_ALIGN_GROUP},  {1, IDC_PARA_FIRST_LABEL},       {1, IDC_PARA_LEFT_LABEL},
      {1, IDC_PARA_RIGHT_LABEL},  {2, IDC_BLOCK_VALIGN_GROUP},     {2, IDC_BLOCK_LEFT_LABEL},
      {2, IDC_BLOCK_TOP_LABEL},   {2, IDC_BLOCK_BACKGROUND_GROUP}};
  CString leftIndent;
  CString topMargin;
  Run(sheet, {[&](HWND hwnd) {
        // Both pages have to be opened before the loop below can read their labels, and opening
        // them is also what fills their controls.
        ShowPage(hwnd, 1);
        ShowPage(hwnd, 2);
        for (const auto& [index, id] : labelled) labels.push_back(Text(Item(sheet.GetPage(index), id)));
        leftIndent = Text(Item(sheet.m_pParagraphPage, IDC_PARA_LEFT_INDENT));
        topMargin = Text(Item(sheet.m_pTextBlockPage, IDC_BLOCK_TOP_MARGIN));
        return IDOK;
      }});
  for (const CString& label : labels) EXPECT_EQ(label.Find('*'), -1) << label;
  // Only the start of the text and the unit are compared, which leaves the number of decimals
  // open.
  EXPECT_EQ(leftIndent.Left(3), "0.5");
  EXPECT_NE(leftIndent.Find("cm"), -1) << leftIndent;
  EXPECT_NE(topMargin.Find("mm"), -1) << topMargin;
  EXPECT_EQ(sheet.m_pFontPage->m_ChangedMask, 0u);
  EXPECT_EQ(sheet.m_pParagraphPage->m_ChangedMask, 0u);
  EXPECT_EQ(sheet.m_pTextBlockPage->m_ChangedMask, 0u);
  // The mixed value must survive OK as well, and not be reduced to checked or clear.
  EXPECT_EQ(sheet.m_pFontPage->m_Bold, 2);
  EXPECT_EQ(sheet.m_pParagraphPage->m_Alignment, 1);
  EXPECT_DOUBLE_EQ(sheet.m_pParagraphPage->m_LeftIndent, 50);
  EXPECT_EQ(sheet.m_pTextBlockPage->m_Transparent, 1);
}

TEST_F(CTextSheetTest, APageNeverShownKeepsItsFieldsAndNoChangeBits) {
  CTextSheet sheet("Text Properties...");
  // Only the Font page gets a window in this run. The values set on the other two pages, -1 among
  // them, must survive OK because there are no controls to read them from.
  sheet.m_pParagraphPage->m_Alignment = -1;
  sheet.m_pParagraphPage->m_FirstIndent = 7.5;
  sheet.m_pTextBlockPage->m_VertAlign = -1;
  sheet.m_pTextBlockPage->m_BackColorIndex = 9;
  Run(sheet, {[&](HWND) {
        Click(Item(sheet.m_pFontPage, IDC_TEXT_ITALIC));
        return IDOK;
      }});
  EXPECT_EQ(sheet.m_pFontPage->m_ChangedMask, CFontPage::ChangedItalic);
  EXPECT_EQ(sheet.m_pParagraphPage->m_hWnd, nullptr);
  EXPECT_EQ(sheet.m_pParagraphPage->m_ChangedMask, 0u);
  EXPECT_EQ(sheet.m_pParagraphPage->m_Alignment, -1);
  EXPECT_DOUBLE_EQ(sheet.m_pParagraphPage->m_FirstIndent, 7.5);
  EXPECT_EQ(sheet.m_pTextBlockPage->m_ChangedMask, 0u);
  EXPECT_EQ(sheet.m_pTextBlockPage->m_VertAlign, -1);
  EXPECT_EQ(sheet.m_pTextBlockPage->m_BackColorIndex, 9);
}

TEST_F(CTextSheetTest, ABackgroundColourClearsTransparentAndReleasesTheBackground) {
  CTextSheet sheet("Text Properties...");
  CTextBlockPage* page = sheet.m_pTextBlockPage;
  page->m_Transparent = 1;
  page->m_BackColorIndex = 15;
  page->m_ColorCount = 256;
  LRESULT boxAfter = -1;
  CString group;
  // Queued directly instead of through Run, because the popup's answer has to be placed after this
  // one and before DoModal starts.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ShowPage(hwnd, 2);
    Click(Item(page, IDC_BLOCK_BACK_COLOR));
    // The box was not clicked in this turn. It must have been cleared by the colour choice alone.
    boxAfter = ::SendMessage(Item(page, IDC_BLOCK_TRANSPARENT), BM_GETCHECK, 0, 0);
    group = Text(Item(page, IDC_BLOCK_BACKGROUND_GROUP));
    return IDOK;
  });
  // The popup opens within the sheet's turn and takes the next answer.
  PickColor(42);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(boxAfter, BST_UNCHECKED);
  EXPECT_EQ(group, "Text Background *");
  EXPECT_EQ(page->m_BackColorIndex, 42);
  EXPECT_EQ(page->m_Transparent, 0);
  // One choice of colour sets two bits, since it also turns 1 into 0 for m_Transparent.
  EXPECT_EQ(page->m_ChangedMask, CTextBlockPage::ChangedBackColor | CTextBlockPage::ChangedTransparent);
}

TEST_F(CTextSheetTest, TransparentAloneReleasesTheBackground) {
  CTextSheet sheet("Text Properties...");
  CTextBlockPage* page = sheet.m_pTextBlockPage;
  page->m_Transparent = 1;
  page->m_BackColorIndex = 15;
  Run(sheet, {[&](HWND hwnd) {
        ShowPage(hwnd, 2);
        Click(Item(page, IDC_BLOCK_TRANSPARENT));
        return IDOK;
      }});
  // Clearing the box by hand reports only the transparent bit. The colour index stays 15 and is
  // not marked as chosen.
  EXPECT_EQ(page->m_ChangedMask, CTextBlockPage::ChangedTransparent);
  EXPECT_EQ(page->m_Transparent, 0);
  EXPECT_EQ(page->m_BackColorIndex, 15);
}

TEST_F(CTextSheetTest, IndentsAndMarginsThatDoNotParseReadZeroAndAreMarked) {
  CTextSheet sheet("Text Properties...");
  sheet.m_pParagraphPage->m_Unit = UnitMillimeters;
  // The four cases traced here: left indent 40 is replaced by "wide" and reads 0, first indent "2
  // mm" reads 20, right indent 30 is left alone, and bottom margin 25 is emptied and reads 0.
  sheet.m_pParagraphPage->m_LeftIndent = 40;
  sheet.m_pParagraphPage->m_RightIndent = 30;
  sheet.m_pTextBlockPage->m_Unit = UnitMillimeters;
  sheet.m_pTextBlockPage->m_BottomMargin = 25;
  CString label;
  Run(sheet, {[&](HWND hwnd) {
        ShowPage(hwnd, 1);
        ::SetWindowText(Item(sheet.m_pParagraphPage, IDC_PARA_LEFT_INDENT), "wide");
        ::SetWindowText(Item(sheet.m_pParagraphPage, IDC_PARA_FIRST_INDENT), "2 mm");
        // Read before OK, so the asterisk must appear as soon as the text changes.
        label = Text(Item(sheet.m_pParagraphPage, IDC_PARA_LEFT_LABEL));
        // Unreadable indents do not hold the user on the page, unlike a font size that is refused.
        // The switch to the next page goes through.
        ShowPage(hwnd, 2);
        ::SetWindowText(Item(sheet.m_pTextBlockPage, IDC_BLOCK_BOTTOM_MARGIN), "");
        return IDOK;
      }});
  const CParagraphPage* paragraph = sheet.m_pParagraphPage;
  EXPECT_EQ(label, "From L&eft: *");
  EXPECT_EQ(paragraph->m_ChangedMask, CParagraphPage::ChangedLeftIndent | CParagraphPage::ChangedFirstIndent);
  EXPECT_DOUBLE_EQ(paragraph->m_LeftIndent, 0);
  EXPECT_DOUBLE_EQ(paragraph->m_FirstIndent, 20);
  // The untouched value makes a round trip through its displayed text, so a tiny floating-point
  // difference is allowed.
  EXPECT_NEAR(paragraph->m_RightIndent, 30, 1e-9) << "an untouched indent reads back as shown";
  EXPECT_EQ(sheet.m_pTextBlockPage->m_ChangedMask, CTextBlockPage::ChangedBottomMargin);
  EXPECT_DOUBLE_EQ(sheet.m_pTextBlockPage->m_BottomMargin, 0);
}

TEST_F(CTextSheetTest, AColourChosenOnTheFontPageIsMarkedAndTaken) {
  CTextSheet sheet("Text Properties...");
  CFontPage* page = sheet.m_pFontPage;
  page->m_ColorCount = 256;
  page->m_ColorIndex = 3;
  CString label;
  // The click opens the colour popup inside this turn, so the label is read only after the popup
  // has closed with its choice.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
    Click(Item(page, IDC_TEXT_COLOR));
    label = Text(Item(page, IDC_TEXT_COLOR_LABEL));
    return IDOK;
  });
  PickColor(200);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(label, "&Color: *");
  EXPECT_EQ(page->m_ColorIndex, 200);
  EXPECT_EQ(page->m_ChangedMask, CFontPage::ChangedColor);
}

TEST_F(CTextSheetTest, ThePopupCopiesNoMoreColoursThanThePaletteHolds) {
  // -1 and 0 must copy no colours, 5 copies five, and 100000 must stop at 256, the number of
  // entries compared here.
  for (int count : {-1, 0, 5, 100000}) {
    SCOPED_TRACE(count);
    CTextSheet sheet("Text Properties...");
    sheet.m_pFontPage->m_ColorCount = count;
    std::vector<COLORREF> shown;
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
      Click(Item(sheet.m_pFontPage, IDC_TEXT_COLOR));
      return IDOK;
    });
    // This second answer goes to the popup, which opens from the click in the turn queued above.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
      auto* popup = dynamic_cast<CChooseColorDialog*>(CWnd::FromHandle(hwnd));
      // If the window is not the expected popup, shown stays empty and the size check below ends
      // the test before anything is indexed.
      if (popup != nullptr) shown.assign(popup->GetGrid()->m_Colors, popup->GetGrid()->m_Colors + 256);
      return IDCANCEL;
    });
    sheet.DoModal();
    ASSERT_EQ(shown.size(), 256u);
    // Mirrors the expected clamp: 5 stays 5, so entries 0 to 4 must equal the palette and entries
    // 5 to 255 must be 0.
    const int copied = count < 0 ? 0 : count > 256 ? 256 : count;
    for (int i = 0; i < 256; ++i)
      EXPECT_EQ(shown[static_cast<size_t>(i)], i < copied ? m_palette[i] : 0u) << i;
    EXPECT_EQ(sheet.m_pFontPage->m_ChangedMask, 0u) << "a cancelled popup changes nothing";
  }
}

TEST_F(CTextSheetTest, HelpAsksForTheActivePagesContextAndShiftF1IsLeftAlone) {
  const struct {
    int page;
    DWORD context;
  } cases[] = {{0, 35}, {1, 36}, {2, 37}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The three runs share one main window, so its counter starts again from 0 for each page.
    m_main->requests = 0;
    CTextSheet sheet("Text Properties...");
    Run(sheet, {[&](HWND hwnd) {
          ShowPage(hwnd, c.page);
          ::SendMessage(::GetDlgItem(hwnd, IDHELP), BM_CLICK, 0, 0);
          return IDCANCEL;
        }});
    EXPECT_EQ(m_main->requests, 1);
    EXPECT_EQ(m_main->info.dwContextId, c.context);
  }
  m_main->requests = 0;
  CTextSheet sheet("Text Properties...");
  Run(sheet, {[&](HWND hwnd) {
        HWND bold = Item(sheet.m_pFontPage, IDC_TEXT_BOLD);
        ::SetFocus(bold);
        m_driver.KeyDown(bold, VK_SHIFT);
        m_driver.PressKey(bold, VK_F1);
        // Shift is released before the second F1, which would otherwise be a shifted press too.
        m_driver.KeyUp(bold, VK_SHIFT);
        // Shift+F1 may raise a request of its own as long as it does not carry the page's context
        // 35. Counting from here, plain F1 must add exactly one request, and that one must carry
        // 35.
        const int shifted = m_main->requests;
        EXPECT_TRUE(shifted == 0 || m_main->info.dwContextId != 35u) << "Shift+F1 is not the page's help";
        m_driver.PressKey(bold, VK_F1);
        EXPECT_EQ(m_main->requests, shifted + 1);
        EXPECT_EQ(m_main->info.dwContextId, 35u);
        return IDCANCEL;
      }});
}

}  // namespace
