// The map view's Format Text command: the sheet's pages filled from the
// text, the actions the changed attributes make on selected shapes and on
// the range being edited in place, and the drawing's default formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "dialogs/CTextSheet.h"
#include "tests/support/ScriptedDialog.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/TextEditSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using services_support::ServicesFixture;
using text_edit_support::Block;

constexpr UINT kFormatText = 32926;
constexpr BYTE ShiftJis = 128;

// A typical test builds shapes with AddText, selects or edits them, scripts what the sheet's pages
// receive, sends the command, and then reads the shapes' runs, the drawing's defaults and the
// newest undo step. A script sets a page's m_ChangedMask itself, because no control is clicked
// that would do it.
class FormatText : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // The order fixes the indexes the tests rely on: 0 is Arial, 1 Times New Roman, 2 MS Gothic,
    // and a face added later gets 3.
    text_edit_support::SetFontTable(
        m_document->m_Drawing,
        {CFontEntry("Arial", 0, 0), CFontEntry("Times New Roman", 0, 0), CFontEntry("MS Gothic", ShiftJis, 0)});
  }
  // The dialog script and the creation switch belong to the dialog class and not to this fixture,
  // so they are put back here before the next test. Editing ends before the base tears down, while
  // the view and its document still exist.
  void TearDown() override {
    ScriptDialog<CTextSheet>(nullptr);
    CDialogFactory<CTextSheet>::SetCreationFails(false);
    m_view->EndTextEdit(FALSE, FALSE);
    ServicesFixture::TearDown();
  }

  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }

  // A box with text in one run of font, size pt.
  CShapeObject* AddText(double x, const char* text, int font, int size) {
    CShapeObject* shape = AddBox(m_root, x, 600);
    CTextBlock* block = Block(shape);
    block->TheText.SetText(CString(text));
    auto* run = new CCharRun;
    // The end is exclusive: "alpha" gives 5 and the run covers bytes 0 to 4. The paragraph run
    // below takes the same end, so both lists cover the whole text.
    run->m_EndPosition = block->GetText().GetLength();
    run->Font.SetValue(font);
    run->Size.SetValue(size);
    block->m_Character.Add(run);
    auto* paragraph = new CParaRun;
    paragraph->m_EndPosition = run->m_EndPosition;
    block->m_Paragraf.Add(paragraph);
    shape->SetShowText(1);
    return shape;
  }

  // The character run that holds byte position.
  static const CCharRun* RunAt(CTextBlock* block, int position) {
    // Runs lie in rising order of their ends, so the first end beyond the position belongs to the
    // run that holds it. With ends 2, 6 and 8, position 2 falls in the second run, and position 8
    // in none, which gives null.
    for (int i = 0; i < block->GetCharRunCount(); ++i)
      if (block->GetCharRun(i)->m_EndPosition > position) return block->GetCharRun(i);
    return nullptr;
  }

  // The actions of the last committed step in the order they were made.
  std::vector<const CUndoAction*> LastStep() {
    std::vector<const CUndoAction*> actions;
    const CUndoStep* step = Undo()->GetAt(Undo()->GetSize() - 1);
    // The step keeps its newest action at index 0, so the walk goes from the highest index down. A
    // null step starts the index at -1 and leaves the list empty.
    for (INT_PTR i = step != nullptr ? step->GetSize() - 1 : -1; i >= 0; --i) actions.push_back(step->GetAt(i));
    return actions;
  }
  std::vector<const CUndoAction*> LastStepWithCode(int code) {
    std::vector<const CUndoAction*> found;
    for (const CUndoAction* action : LastStep())
      if (action->GetCode() == code) found.push_back(action);
    return found;
  }

  bool Edit(CShapeObject* shape, int start, int end) {
    // The range travels as a point, x the start and y the end. Equal values give a caret, and 0
    // with -1 stands for the whole text.
    const CPoint range(start, end);
    return m_view->BeginTextEdit(shape, &range, 0, 1) != FALSE;
  }
};

// The flags are the rich edit control's: 1 bold, 2 italic, 4 underline, 8 strikeout, with high
// bits for size, colour, face and charset. A changed face sets two of them, 0x20000000 and
// 0x08000000, which makes 0x28000000. An effect bit needs both the change and the switch: italic
// on and strikeout off, both changed, give mask 0xA and effects 0x2.
TEST_F(FormatText, TheMaskTakesOnlyTheChangedAttributesAndTheEffectsOnlyThoseSwitchedOn) {
  struct Case {
    DWORD changed;
    int bold, italic, underline, strikeOut;
    DWORD mask, effects;
  };
  // The first row has all four styles on but nothing changed, and so must yield no mask and no
  // effects. The third turns bold off: its mask bit is set and its effect bit clear, which is how
  // the editor is told to remove a style.
  const Case cases[] = {
      {0, 1, 1, 1, 1, 0, 0},
      {CFontPage::ChangedBold, 1, 0, 0, 0, 0x1, 0x1},
      {CFontPage::ChangedBold, 0, 1, 1, 1, 0x1, 0x0},
      {CFontPage::ChangedItalic | CFontPage::ChangedStrikeout, 0, 1, 0, 0, 0xA, 0x2},
      {CFontPage::ChangedUnderline | CFontPage::ChangedFace, 0, 0, 1, 0, 0x28000004, 0x4},
      {CFontPage::ChangedSize | CFontPage::ChangedColor, 1, 1, 1, 1, 0xC0000000, 0x0},
      {0x7F, 1, 1, 1, 1, 0xE800000F, 0xF},
  };
  for (const Case& c : cases) {
    CFontPage page;
    page.m_ChangedMask = c.changed;
    page.m_Bold = c.bold;
    page.m_Italic = c.italic;
    page.m_Underline = c.underline;
    page.m_Strikeout = c.strikeOut;
    // Starts with bits that no row expects, so a result left unwritten shows up even where the
    // effects should be zero.
    DWORD effects = 0xFFFF;
    EXPECT_EQ(m_view->MakeCharFormatMask(&page, &effects), c.mask) << c.changed;
    EXPECT_EQ(effects, c.effects) << c.changed;
  }
}

// Mixed is 2 for a style, an empty name for the face and -1 for the size. Underline is in the
// first mask without its effect bit and so reads as a definite 0, unlike italic, which the mask
// leaves out.
TEST_F(FormatText, TheEditorsFormatFillsTheFontPageWithMixedWhereItsMaskIsSilent) {
  CHARFORMAT format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_BOLD | CFM_UNDERLINE;
  format.dwEffects = CFE_BOLD;
  // A height without CFM_SIZE in the mask must be ignored.
  format.yHeight = 999;
  CFontPage page;
  m_view->ReadEditorCharFormat(&page, format);
  EXPECT_EQ(page.m_Bold, 1);
  EXPECT_EQ(page.m_Italic, 2);
  EXPECT_EQ(page.m_Underline, 0);
  EXPECT_EQ(page.m_Strikeout, 2);
  EXPECT_EQ(page.m_FaceName, "");
  EXPECT_EQ(page.m_CharSet, 0);
  EXPECT_EQ(page.m_Size, -1);
  EXPECT_EQ(page.m_ColorIndex, 0);

  format.dwMask = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_COLOR;
  strcpy(format.szFaceName, "MS Gothic");
  format.bCharSet = ShiftJis;
  format.yHeight = m_view->PointsToTwips(14);
  format.crTextColor = m_document->m_Drawing.GetPaletteColor(12);
  m_view->ReadEditorCharFormat(&page, format);
  EXPECT_EQ(page.m_FaceName, "MS Gothic");
  EXPECT_EQ(page.m_CharSet, ShiftJis);
  EXPECT_EQ(page.m_Size, 14);
  EXPECT_EQ(page.m_ColorIndex, 12);
}

// Ten points are 10/72 inch or 35.28 tenths of a millimetre; at 0.4 that is 14.11 pixels, and at
// 96 dpi a pixel is 15 twips, which gives 211.67, rounded to 212. A full inch comes to 1524 twips
// and not 1440, because the drawing's scale takes part.
TEST_F(FormatText, PointsAndTwipsConvertAtTheScreensResolutionAndZoomAndRoundTrip) {
  const double zoom = m_context->GetZoom();
  m_context->SetZoom(1.0);
  // 96 dots per inch, 0.4 pixels per tenth of a millimetre.
  EXPECT_EQ(m_view->PointsToTwips(10), 212);
  EXPECT_EQ(m_view->TwipsToPoints(212), 10);
  EXPECT_EQ(m_view->PointsToTwips(72), 1524);
  // At the smallest zoom a point is still about 4.2 twips, so rounding to whole twips cannot merge
  // two neighbouring sizes: 1 point becomes 4 twips and reads back as 1.
  for (double z : {0.2, 1.0, 3.5}) {
    m_context->SetZoom(z);
    for (int points = 1; points <= 100; ++points)
      EXPECT_EQ(m_view->TwipsToPoints(m_view->PointsToTwips(points)), points) << z << " " << points;
  }
  m_context->SetZoom(zoom);
}

TEST_F(FormatText, BoldOnTwoShapesOfDifferentFontsGivesOneActionEachAndKeepsTheirFaces) {
  CShapeObject* a = AddText(400, "alpha", 0, 10);
  CShapeObject* b = AddText(900, "beta", 1, 14);
  m_view->AddToSelection(a, 1, 1);
  m_view->AddToSelection(b, 1, 1);

  CString face;
  int size = 0;
  DWORD flags = 0;
  // The script takes the sheet's place once the pages are filled, so it first reads what a user
  // would see and then enters the change.
  ScriptDialog<CTextSheet>([&](CTextSheet& sheet) -> INT_PTR {
    flags = sheet.m_psh.dwFlags;
    face = sheet.m_pFontPage->m_FaceName;
    size = sheet.m_pFontPage->m_Size;
    sheet.m_pFontPage->m_Bold = 1;
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedBold;
    return IDOK;
  });
  Command(kFormatText);

  EXPECT_NE(flags & PSH_NOAPPLYNOW, 0u);
  EXPECT_EQ(face, "Arial") << "the first shape's first run";
  EXPECT_EQ(size, 10);
  const std::vector<const CUndoAction*> actions = LastStepWithCode(81);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]->GetTarget(), a);
  EXPECT_EQ(actions[1]->GetTarget(), b);
  for (const CUndoAction* action : actions)
    EXPECT_EQ(static_cast<const CCharFormatUndoRecord*>(action->GetRecord())->mask, 1u);
  EXPECT_EQ(LastStep().size(), 2u);
  for (CShapeObject* shape : {a, b}) EXPECT_EQ(Block(shape)->GetCharRun(0)->Style.GetValue(), TextStyleBold);
  EXPECT_EQ(Block(a)->GetCharRun(0)->Font.GetValue(), 0);
  EXPECT_EQ(Block(b)->GetCharRun(0)->Font.GetValue(), 1);
  EXPECT_EQ(Block(b)->GetCharRun(0)->Size.GetValue(), 14);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Style.GetValue() & TextStyleBold, TextStyleBold);
}

// Here the page's own controls do what the scripts do elsewhere: the click must set both the bold
// state and the changed mask. A page that also reported its size as changed would give the second
// shape 10 points instead of its 14.
TEST_F(FormatText, TheRealSheetWithOnlyBoldClickedGivesOneBoldActionPerShape) {
  CShapeObject* a = AddText(400, "alpha", 0, 10);
  CShapeObject* b = AddText(900, "beta", 1, 14);
  m_view->AddToSelection(a, 1, 1);
  m_view->AddToSelection(b, 1, 1);
  CString caption;
  CString sizeShown;
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString& text) -> INT_PTR {
    caption = text;
    auto* sheet = dynamic_cast<CTextSheet*>(CWnd::FromHandle(hwnd));
    EXPECT_NE(sheet, nullptr);
    // A lambda that returns a value cannot use ASSERT_NE, whose failure does a bare return, so the
    // check is an EXPECT followed by an explicit way out.
    if (sheet == nullptr) return IDCANCEL;
    EXPECT_EQ(::GetDlgItem(hwnd, ID_APPLY_NOW), nullptr);
    HWND page = sheet->m_pFontPage->m_hWnd;
    char buffer[32] = {};
    ::GetWindowText(::GetDlgItem(page, IDC_TEXT_SIZE), buffer, sizeof buffer);
    sizeShown = buffer;
    ::SendMessage(::GetDlgItem(page, IDC_TEXT_BOLD), BM_CLICK, 0, 0);
    return IDOK;
  });
  Command(kFormatText);

  EXPECT_EQ(caption, "Text Properties...");
  EXPECT_EQ(sizeShown, "10") << "the first shape's first run";
  const std::vector<const CUndoAction*> actions = LastStep();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]->GetTarget(), a);
  EXPECT_EQ(actions[1]->GetTarget(), b);
  for (const CUndoAction* action : actions) {
    EXPECT_EQ(action->GetCode(), 81);
    EXPECT_EQ(static_cast<const CCharFormatUndoRecord*>(action->GetRecord())->mask, 1u);
  }
  for (CShapeObject* shape : {a, b}) EXPECT_EQ(Block(shape)->GetCharRun(0)->Style.GetValue(), TextStyleBold);
  EXPECT_EQ(Block(a)->GetCharRun(0)->Font.GetValue(), 0);
  EXPECT_EQ(Block(b)->GetCharRun(0)->Font.GetValue(), 1);
  EXPECT_EQ(Block(b)->GetCharRun(0)->Size.GetValue(), 14);
}

// Ten actions come from eleven fields, as the background colour and the transparent switch share
// action 104. The step is compared as one whole list, so an extra action or a changed order fails;
// the order is not numeric, with 94 before 93.
TEST_F(FormatText, ParagraphAndTextBlockChangesComeInTheirOwnOrder) {
  CShapeObject* shape = AddText(400, "text", 0, 10);
  m_view->AddToSelection(shape, 1, 1);
  ScriptDialog<CTextSheet>([](CTextSheet& sheet) -> INT_PTR {
    CParagraphPage& p = *sheet.m_pParagraphPage;
    p.m_Alignment = 2, p.m_FirstIndent = 3, p.m_LeftIndent = 4, p.m_RightIndent = 5;
    p.m_ChangedMask = 0x0F;
    CTextBlockPage& t = *sheet.m_pTextBlockPage;
    t.m_VertAlign = 1, t.m_LeftMargin = 6, t.m_RightMargin = 7, t.m_TopMargin = 8, t.m_BottomMargin = 9;
    t.m_BackColorIndex = 4;
    t.m_Transparent = 0;
    t.m_ChangedMask = 0x3F;
    return IDOK;
  });
  Command(kFormatText);

  std::vector<int> codes;
  for (const CUndoAction* action : LastStep()) codes.push_back(action->GetCode());
  EXPECT_EQ(codes, (std::vector<int>{92, 94, 93, 95, 99, 100, 101, 102, 103, 104}));
  CTextBlock* block = Block(shape);
  EXPECT_EQ(block->GetParagraphRun(0)->HAlign.GetValue(), 2);
  EXPECT_EQ(block->GetParagraphRun(0)->LeftInd.GetValue(), 4);
  EXPECT_EQ(block->TopMargin.GetValue(), 8);
  EXPECT_EQ(block->TextBkgnd.GetValue(), 5) << "palette index plus one";
  const CDrawing& drawing = m_document->m_Drawing;
  EXPECT_EQ(drawing.m_DefaultParaRun.FirstInd.GetValue(), 3);
  EXPECT_EQ(drawing.m_DefaultTextBlock.BottomMargin.GetValue(), 9);
  EXPECT_EQ(drawing.m_DefaultTextBlock.TextBkgnd.GetValue(), 5);
}

TEST_F(FormatText, ATransparentBackgroundIsActionValueZeroAndTheDefaultFollows) {
  CShapeObject* shape = AddText(400, "text", 0, 10);
  // The shape's 5 and the default's 9 differ, so the page tells which it read: palette index 4
  // comes from the shape, 8 would come from the default.
  Block(shape)->TextBkgnd.SetValue(5);
  m_document->m_Drawing.m_DefaultTextBlock.TextBkgnd.SetValue(9);
  m_view->AddToSelection(shape, 1, 1);
  int shownTransparent = -1;
  int shownColour = -1;
  ScriptDialog<CTextSheet>([&](CTextSheet& sheet) -> INT_PTR {
    shownTransparent = sheet.m_pTextBlockPage->m_Transparent;
    shownColour = sheet.m_pTextBlockPage->m_BackColorIndex;
    sheet.m_pTextBlockPage->m_Transparent = 1;
    sheet.m_pTextBlockPage->m_ChangedMask = CTextBlockPage::ChangedTransparent;
    return IDOK;
  });
  Command(kFormatText);
  EXPECT_EQ(shownTransparent, 0);
  EXPECT_EQ(shownColour, 4);
  ASSERT_EQ(LastStepWithCode(104).size(), 1u);
  EXPECT_EQ(Block(shape)->TextBkgnd.GetValue(), 0);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultTextBlock.TextBkgnd.GetValue(), 0);
}

TEST_F(FormatText, WithNothingSelectedThePagesShowTheDefaultsAndOnlyTheDefaultsChange) {
  CShapeObject* shape = AddText(400, "text", 0, 10);
  CDrawing& drawing = m_document->m_Drawing;
  drawing.m_DefaultCharRun.Font.SetValue(1);
  drawing.m_DefaultCharRun.Size.SetValue(11);
  drawing.m_DefaultTextBlock.TextBkgnd.SetValue(0);
  // A guarded default keeps its formula's value.
  drawing.m_DefaultParaRun.LeftInd.SetStateBits(CellUserFormula);
  m_document->SetModifiedFlag(FALSE);
  const INT_PTR steps = Undo()->GetSize();
  CString face;
  int size = 0;
  int transparent = -1;
  int colour = -1;
  ScriptDialog<CTextSheet>([&](CTextSheet& sheet) -> INT_PTR {
    face = sheet.m_pFontPage->m_FaceName;
    size = sheet.m_pFontPage->m_Size;
    transparent = sheet.m_pTextBlockPage->m_Transparent;
    colour = sheet.m_pTextBlockPage->m_BackColorIndex;
    sheet.m_pFontPage->m_Size = 20;
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedSize;
    sheet.m_pParagraphPage->m_Alignment = 1;
    // The default's left indent carries CellUserFormula, so this 50 is dropped and the value stays
    // 0, while the alignment, without that bit, takes its new 1.
    sheet.m_pParagraphPage->m_LeftIndent = 50;
    sheet.m_pParagraphPage->m_ChangedMask = CParagraphPage::ChangedAlignment | CParagraphPage::ChangedLeftIndent;
    return IDOK;
  });
  Command(kFormatText);

  EXPECT_EQ(face, "Times New Roman");
  EXPECT_EQ(size, 11);
  EXPECT_EQ(transparent, 1);
  EXPECT_EQ(colour, 15) << "no background shows white";
  EXPECT_EQ(drawing.m_DefaultCharRun.Size.GetValue(), 20);
  EXPECT_EQ(drawing.m_DefaultParaRun.HAlign.GetValue(), 1);
  EXPECT_EQ(drawing.m_DefaultParaRun.LeftInd.GetValue(), 0);
  EXPECT_EQ(Block(shape)->GetCharRun(0)->Size.GetValue(), 10);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_FALSE(m_document->IsModified());
}

// The fixture's table has three fonts, so the new one takes index 3, and both the shape's run and
// the default run must point at it.
TEST_F(FormatText, AFaceMissingFromTheFontTableIsAddedWithItsCharsetAndApplied) {
  CShapeObject* shape = AddText(400, "text", 0, 10);
  m_view->AddToSelection(shape, 1, 1);
  ScriptDialog<CTextSheet>([](CTextSheet& sheet) -> INT_PTR {
    sheet.m_pFontPage->m_FaceName = "Courier New";
    sheet.m_pFontPage->m_CharSet = 238;
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedFace;
    return IDOK;
  });
  Command(kFormatText);
  CDrawing& drawing = m_document->m_Drawing;
  const int index = drawing.FindFont("Courier New", 238);
  ASSERT_EQ(index, 3);
  EXPECT_EQ(drawing.GetFontTable().GetCount(), 4);
  EXPECT_EQ(Block(shape)->GetCharRun(0)->Font.GetValue(), index);
  EXPECT_EQ(drawing.m_DefaultCharRun.Font.GetValue(), index);
  ASSERT_EQ(LastStepWithCode(81).size(), 1u);
  EXPECT_EQ(static_cast<const CCharFormatUndoRecord*>(LastStepWithCode(81)[0]->GetRecord())->mask, 0x28000000u);
}

// With equal ends there is no text to format, so the size goes to the format for the characters
// typed next and to the drawing's default, while the stored run stays at 10 points.
TEST_F(FormatText, EditingWithACaretAndANewSizeSetsTheInsertionHeightAndRecordsNothing) {
  CShapeObject* shape = AddText(400, "abcd", 0, 10);
  ASSERT_TRUE(Edit(shape, 2, 2));
  const INT_PTR steps = Undo()->GetSize();
  int shownSize = 0;
  ScriptDialog<CTextSheet>([&](CTextSheet& sheet) -> INT_PTR {
    shownSize = sheet.m_pFontPage->m_Size;
    sheet.m_pFontPage->m_Size = 18;
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedSize;
    return IDOK;
  });
  Command(kFormatText);

  EXPECT_GT(shownSize, 0) << "the editor's size at the caret";
  // 18 pt at zoom 0.2, 96 dpi and 0.4 pixels per tenth of a millimetre.
  EXPECT_EQ(m_view->m_cfInsertion.yHeight, 76);
  EXPECT_EQ(m_view->m_cfInsertion.dwMask, CFM_SIZE);
  EXPECT_EQ(m_view->m_pEditedShape, shape) << "editing goes on";
  CHARFORMAT format{};
  format.cbSize = sizeof(format);
  m_view->m_pTextEditor->GetSelectionCharFormat(format);
  // 18 points are 63.5 tenths of a millimetre, 25.4 pixels at 0.4 and 5.08 at zoom 0.2; times 15
  // twips a pixel that is 76.2, rounded to 76.
  EXPECT_EQ(format.yHeight, 76);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Block(shape)->GetCharRun(0)->Size.GetValue(), 10);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Size.GetValue(), 18);
}

// A caret is enough to name a paragraph. Position 4 lies between "c" and "d", so the second
// paragraph, which starts at 3, changes and the first keeps 0.
TEST_F(FormatText, EditingWithACaretAndANewAlignmentRestartsEditingAndChangesTheCaretsParagraph) {
  CShapeObject* shape = AddText(400, "ab\ncd", 0, 10);
  CTextBlock* block = Block(shape);
  // Two paragraphs: "ab\n" and "cd".
  block->InsertParagraphRun(std::make_unique<CParaRun>(*block->GetParagraphRun(0)), 1, 3, 0);
  ASSERT_EQ(block->GetParaRunCount(), 2);
  ASSERT_TRUE(Edit(shape, 4, 4));
  const INT_PTR steps = Undo()->GetSize();
  ScriptDialog<CTextSheet>([](CTextSheet& sheet) -> INT_PTR {
    sheet.m_pParagraphPage->m_Alignment = 1;
    sheet.m_pParagraphPage->m_ChangedMask = CParagraphPage::ChangedAlignment;
    return IDOK;
  });
  Command(kFormatText);

  EXPECT_EQ(block->GetParagraphRun(0)->HAlign.GetValue(), 0);
  EXPECT_EQ(block->GetParagraphRun(1)->HAlign.GetValue(), 1);
  ASSERT_EQ(Undo()->GetSize(), steps + 1);
  std::vector<int> codes;
  for (const CUndoAction* action : LastStep()) codes.push_back(action->GetCode());
  EXPECT_EQ(codes, (std::vector<int>{90, 92, 89}));
  EXPECT_EQ(m_view->m_pEditedShape, shape);
  long start = -1;
  long end = -1;
  // The editor is read from the view again, since a restart of editing may have put another one
  // there.
  m_view->m_pTextEditor->GetSel(start, end);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 4);

  m_document->Undo();
  EXPECT_EQ(block->GetParagraphRun(1)->HAlign.GetValue(), 0);
}

// Editor positions count characters, while runs count bytes. Position 2 is byte 2, but position 4
// is byte 6, because the two characters between them take two bytes each. The literal is split
// before "cd" because those letters would otherwise be read as further hex digits of the escape.
TEST_F(FormatText, AnEditedRangeInDoubleByteTextLandsOnItsBytes) {
  // "ab", two Shift-JIS characters of two bytes each, "cd".
  CShapeObject* shape = AddText(400, "ab\x82\xa0\x82\xa2" "cd", 2, 10);
  // The editor takes the text in the Japanese code page.
  ASSERT_TRUE(Edit(shape, 0, -1));
  CRichEditEx* editor = m_view->m_pTextEditor;
  // The \'82 escapes carry raw bytes, and the font's charset 128 tells the control to decode them
  // as Japanese, whatever code page the machine uses.
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 ab\\'82\\'a0\\'82\\'a2cd}";
  text_edit_support::LoadRtf(editor, rtf);
  // The two Japanese characters: two positions, four bytes.
  editor->SetSel(2, 4);
  ASSERT_EQ(editor->GetSelText(), CString("\x82\xa0\x82\xa2"));
  ScriptDialog<CTextSheet>([](CTextSheet& sheet) -> INT_PTR {
    sheet.m_pFontPage->m_Bold = 1;
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedBold;
    return IDOK;
  });
  Command(kFormatText);

  CTextBlock* block = Block(shape);
  // All eight bytes are checked, so both edges count: bytes 2 to 5 are bold. Editor positions
  // taken as byte positions would make just 2 and 3 bold.
  for (int position = 0; position < 8; ++position) {
    const CCharRun* run = RunAt(block, position);
    ASSERT_NE(run, nullptr) << position;
    const bool bold = (run->Style.GetValue() & TextStyleBold) != 0;
    EXPECT_EQ(bold, position >= 2 && position < 6) << position;
  }
  long start = -1;
  long end = -1;
  m_view->m_pTextEditor->GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 4);
}

TEST_F(FormatText, ASheetThatCannotBeMadeWholeShowsTheMemoryMessageAndRunsNothing) {
  // The first round makes creation itself fail; the second lets it succeed but delivers a sheet
  // that lacks a page. Both must end in the same message, with the script not run.
  for (bool pageFails : {false, true}) {
    CDialogFactory<CTextSheet>::SetCreationFails(!pageFails);
    bool ran = false;
    const CScriptedDialog<CTextSheet>::Script script = [&](CTextSheet&) -> INT_PTR {
      ran = true;
      return IDOK;
    };
    // A sheet whose paragraph page could not be made.
    CDialogFactory<CTextSheet>::SetMake([&]() -> std::unique_ptr<CTextSheet> {
      auto sheet = std::make_unique<CScriptedDialog<CTextSheet>>(script);
      // The page leaves the sheet before it is deleted, or the sheet would keep a pointer to a
      // dead page. The null put in the member marks the page as not made.
      sheet->RemovePage(sheet->m_pParagraphPage);
      delete sheet->m_pParagraphPage;
      sheet->m_pParagraphPage = nullptr;
      return sheet;
    });
    std::vector<CString> shown;
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      shown.push_back(text);
      return IDOK;
    });
    Command(kFormatText);
    EXPECT_FALSE(ran) << pageFails;
    EXPECT_EQ(shown, std::vector<CString>{"There is not enough memory to complete current operation."}) << pageFails;
  }
}

}  // namespace
