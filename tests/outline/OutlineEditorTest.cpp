// The outline's in-place editor over a real document: loading a topic's
// runs, typing with exact undo, the conversions, the background, guarded
// texts, keys, overwriting a double-byte character and the placeholder
// step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/GeometryHelpers.h"
#include "objects/shape/CTextBlock.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "outline/grid/CGridCrossSelection.h"
#include "platform/ui/VirtualKeys.h"
#include "core/CArchiveStream.h"
#include "platform/base/CMemFile.h"
#include "tests/outline/OutlineEditorSupport.h"

using namespace outline_editor_support;

namespace {

// Adds ways to read back the control's formats and the actions of an undo step. FormatAt moves the
// selection, so a test that types afterwards has to place the caret again.
class OutlineEditor : public OutlineEditorFixture {
 protected:
  CHARFORMAT FormatAt(long start, long end) {
    Control()->SetSel(start, end);
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    // The control returns the mask of the attributes that are uniform over the selection. Kept in
    // dwMask, it lets a test see that a mixed attribute, such as the size across two runs, is
    // missing.
    format.dwMask = Control()->GetSelectionCharFormat(format);
    return format;
  }
  // The codes of a step's actions in the order Undo carries them out.
  static std::vector<int> CodesOf(const CUndoStep* step) {
    std::vector<int> codes;
    // A null step gives an empty list, so callers can check the size instead of the pointer.
    for (INT_PTR i = 0; step != nullptr && i < step->GetSize(); ++i) codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }
  COutlineTextEditor& Editor() { return m_view->m_editor; }
};

}  // namespace

TEST_F(OutlineEditor, ThreeRunsLoadWithTheirOwnFormats) {
  // "ab" Arial 12, "cd" bold 20, "ef" in colour 4: the ends are exclusive.
  CShapeObject* topic = AddTopic("abcdef", {{2, 0, 12}, {4, 0, 20, 1}, {6, 0, 12, 0, 4}});
  ASSERT_TRUE(EditAt(topic, 0));
  EXPECT_EQ(Control()->GetTextByCharset(), CString("abcdef"));
  const CHARFORMAT first = FormatAt(0, 2);
  const CHARFORMAT second = FormatAt(2, 4);
  const CHARFORMAT third = FormatAt(4, 6);
  // The expected height goes through the editor's own conversion, because 12 points come to 254
  // twips here and not to the usual 240.
  EXPECT_EQ(first.yHeight, Editor().PointsToTwips(12));
  EXPECT_EQ(first.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(second.yHeight, Editor().PointsToTwips(20));
  EXPECT_NE(second.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(third.crTextColor, m_document->m_Drawing.GetPaletteColor(4));
  // Every character is protected: each change asks the editor first.
  for (const CHARFORMAT& format : {first, second, third}) EXPECT_NE(format.dwEffects & CFE_PROTECTED, 0u);
  // Across two runs the size is not uniform.
  EXPECT_EQ(FormatAt(1, 3).dwMask & CFM_SIZE, 0u);
}

TEST_F(OutlineEditor, TypingOneCharacterIsOneStepThatUndoesExactly) {
  CShapeObject* topic = AddTopic("abcd", {{2, 0, 12}, {4, 0, 20, 1}});
  const std::string before = Dump();
  ASSERT_TRUE(EditAt(topic, 2));
  // Read after the editor has opened, so that anything opening might add is not counted as part of
  // the typing.
  const INT_PTR steps = Undo()->GetPosition();
  Type("x");
  EXPECT_EQ(Block(topic)->GetText(), CString("abxcd"));
  // One step; the placeholder pushed by the change notice is gone.
  ASSERT_EQ(Undo()->GetPosition(), steps + 1);
  const CUndoStep* step = Undo()->GetCurrentStep();
  ASSERT_NE(step, nullptr);
  const std::vector<int> codes = CodesOf(step);
  // Freeze, replacement and restore are the least a step can hold. Freeze has to run first and
  // restore last, so that the control is not updated halfway through; other actions may stand
  // between them.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), UndoFreezeEditor);
  EXPECT_EQ(codes.back(), UndoRestoreEditor);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UndoTextReplace), codes.end());
  for (INT_PTR i = 0; i < step->GetSize(); ++i)
    if (step->GetAt(i)->GetCode() == UndoTextReplace) EXPECT_NE(step->GetAt(i)->GetRecord(), nullptr);

  // Undo with the editor open puts the text back in both.
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
  ASSERT_TRUE(Editor().IsEditing());
  EXPECT_EQ(Control()->GetTextByCharset(), CString("abcd"));
  // Undo writes to the control itself. The suppression has to be back at 0 afterwards, and the
  // rewritten text must not count as a change by the user.
  EXPECT_EQ(Control()->m_bNotifySuppressed, 0);
  EXPECT_FALSE(Control()->GetModify());
  m_document->Redo();
  EXPECT_EQ(Block(topic)->GetText(), CString("abxcd"));
  EXPECT_EQ(Control()->GetTextByCharset(), CString("abxcd"));
}

TEST_F(OutlineEditor, EveryKeystrokeUndoesBackToTheDumpBeforeIt) {
  // Typing at a run border, deleting across one, and a new line: Undo
  // back to each point gives exactly the document at that point.
  CShapeObject* topic = AddTopic("abcd", {{2, 0, 12}, {4, 1, 20, 1, 3}});
  ASSERT_TRUE(EditAt(topic, 2));
  // Each point pairs an undo position with the dump at that position, so the way back does not
  // depend on how many steps one action made.
  std::vector<std::pair<INT_PTR, std::string>> points{{Undo()->GetPosition(), Dump()}};
  Type("xy");
  EXPECT_EQ(Block(topic)->GetText(), CString("abxycd"));
  points.emplace_back(Undo()->GetPosition(), Dump());
  // In "abxycd" this selects "bxyc", which reaches over the border between the runs and leaves
  // "ad".
  Control()->SetSel(1, 5);
  EXPECT_TRUE(Editor().OnKey(VK_BACK));
  EXPECT_EQ(Block(topic)->GetText(), CString("ad"));
  points.emplace_back(Undo()->GetPosition(), Dump());
  Control()->SetSel(1, 1);
  // The typed carriage return is stored as a single "\n" and splits the paragraph, hence two
  // paragraph runs.
  Type("\r");
  EXPECT_EQ(Block(topic)->GetText(), CString("a\nd"));
  EXPECT_EQ(Block(topic)->GetParaRunCount(), 2);
  ASSERT_TRUE(Editor().IsEditing());
  // Goes backwards from "ad" through "abxycd" to "abcd". At each point the document has to match
  // its dump and the open control has to show the same text.
  for (auto point = points.rbegin(); point != points.rend(); ++point) {
    while (Undo()->GetPosition() > point->first) m_document->Undo();
    EXPECT_EQ(Dump(), point->second);
    EXPECT_EQ(Control()->GetTextByCharset(), Block(topic)->GetText());
  }
}

TEST_F(OutlineEditor, LengthsAndSizesConvertWithWholePixelsPerMillimetre) {
  AddTopic("a", {{1}});
  // 96 dots per inch: 4 whole pixels a millimetre.
  ASSERT_DOUBLE_EQ(Editor().m_dScaleX, 0.4);
  // 96 / 25.4 is 3.78, rounded to 4 pixels a millimetre. Lengths are in tenths of a millimetre,
  // which gives 0.4 pixels a unit.
  ASSERT_DOUBLE_EQ(Editor().m_dScaleY, 0.4);
  // The tab distance, 12.7 mm: 51 pixels, 765 twips.
  EXPECT_EQ(Editor().LengthToTwips(127), 765);
  // 127 * 0.4 is 50.8, rounded to 51 pixels; at 15 twips a pixel that makes 765.
  EXPECT_EQ(RoundToInt(127 * Editor().m_dScaleX), 51);
  struct Case {
    int points;
    int twips;
    int pixels;
  };
  // 12 points are 4.233 mm, or 16.93 pixels: 17 when rounded. The twips follow from the unrounded
  // value, 16.93 * 15 = 254, where 17 * 15 would give 255. Each twip value also has to convert
  // back to the same points.
  const Case cases[] = {{12, 254, 17}, {1, 21, 1}, {72, 1524, 102}};
  for (const Case& c : cases) {
    EXPECT_EQ(Editor().PointsToTwips(c.points), c.twips) << c.points;
    EXPECT_EQ(Editor().TwipsToPoints(c.twips), c.points) << c.points;
    EXPECT_EQ(Editor().PointsToPixels(c.points), c.pixels) << c.points;
  }
  // The clamped form has a floor and a ceiling: 0 points would give no height, and 5000 points
  // would come to about 105,833 twips.
  EXPECT_EQ(Editor().PointsToTwipsClamped(0), 20);
  EXPECT_EQ(Editor().PointsToTwipsClamped(5000), 32760);
  // A run of 0 points shows as 1 point.
  CHARFORMAT format{};
  CCharRun empty;
  empty.Size.SetValue(0);
  Editor().CharRunToCharFormat(&format, &empty, 0);
  EXPECT_EQ(format.yHeight, Editor().PointsToTwips(1));
  EXPECT_EQ(format.dwMask, 0xF800001Fu);
  PARAFORMAT paragraph{};
  // A null paragraph run is accepted and still gets the full set of 32 tabs, spaced at multiples
  // of 765.
  Editor().ParaRunToParaFormat(&paragraph, nullptr);
  EXPECT_EQ(paragraph.cTabCount, 32);
  EXPECT_EQ(paragraph.rgxTabs[0], 765);
  EXPECT_EQ(paragraph.rgxTabs[1], 1530);
}

TEST_F(OutlineEditor, ABackgroundOfTheTextColourShowsInverted) {
  CDrawing& drawing = m_document->m_Drawing;
  struct Case {
    int background;  // block value: palette index + 1, 0 transparent
    int textColor;
    COLORREF shown;
  };
  // Background 5 is palette entry 4, so text in colour 4 would vanish on it and the background is
  // inverted; text in colour 0 leaves it alone. A transparent block shows entry 15, which is
  // inverted only for text in colour 15. The mask clears the high byte that the complement sets.
  const Case cases[] = {{5, 4, ~drawing.GetPaletteColor(4) & 0xFFFFFF},
                        {5, 0, drawing.GetPaletteColor(4)},
                        {0, 15, ~drawing.GetPaletteColor(15) & 0xFFFFFF},
                        {0, 0, drawing.GetPaletteColor(15)}};
  for (const Case& c : cases) {
    CShapeObject* topic = AddTopic("ab", {{2, 0, 12, 0, c.textColor}});
    Block(topic)->TextBkgnd.SetValue(static_cast<BYTE>(c.background));
    ASSERT_TRUE(EditAt(topic, 0));
    // Setting the background returns the previous colour, which is the one under test. The read
    // therefore overwrites it, and the edit is closed right after.
    EXPECT_EQ(Control()->SetBackgroundColor(FALSE, 0), c.shown) << c.background << " " << c.textColor;
    Editor().EndEdit();
  }
}

TEST_F(OutlineEditor, AGuardedTextRefusesChangesAndCuts) {
  CShapeObject* topic = AddTopic("abc", {{3}});
  // Marked before the edit opens, because the control gets its formula state when the text is
  // loaded.
  Block(topic)->TheText.SetStateBits(CellUserFormula);
  const std::string before = Dump();
  ASSERT_TRUE(EditAt(topic, 1));
  EXPECT_NE(Control()->m_wState & CRichEditEx::kFormulaText, 0);
  Type("x");
  // Delete counts as handled although it removes nothing.
  EXPECT_TRUE(Editor().OnKey(VK_DELETE));
  Control()->SetSel(0, 2);
  Control()->Cut();
  EXPECT_EQ(Control()->GetTextByCharset(), CString("abc"));
  Editor().EndEdit();
  // Compared after the edit has ended, so a change written back on closing would show as well.
  EXPECT_EQ(Dump(), before);
}

TEST_F(OutlineEditor, EditorKeysActOnceAndEndLetsTheCaretScrollAgain) {
  CShapeObject* topic = AddTopic("abcdef", {{6}});
  ASSERT_TRUE(EditAt(topic, 2));
  // From caret 2, Delete takes the "c" and the caret stays; Backspace takes the "b" and moves it
  // to 1; Right brings it to 2, the position checked below.
  EXPECT_TRUE(Editor().OnKey(VK_DELETE));
  EXPECT_EQ(Block(topic)->GetText(), CString("abdef"));
  EXPECT_TRUE(Editor().OnKey(VK_BACK));
  EXPECT_EQ(Block(topic)->GetText(), CString("adef"));
  EXPECT_TRUE(Editor().OnKey(VK_RIGHT));
  long start = 0;
  long end = 0;
  Control()->GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  // A resize request holds the caret's scrolling back until End.
  EXPECT_TRUE(Editor().OnRequestResize());
  EXPECT_EQ(Editor().m_nResizeState, COutlineTextEditor::kResizeRequested);
  // End clears the resize state but reports the key as not handled, unlike the other keys pressed
  // here.
  EXPECT_FALSE(Editor().OnKey(VK_END));
  EXPECT_EQ(Editor().m_nResizeState, 0);
  // Enter ends the edit, the text kept.
  EXPECT_TRUE(Editor().OnKey(VK_RETURN));
  EXPECT_FALSE(Editor().IsEditing());
  EXPECT_EQ(Block(topic)->GetText(), CString("adef"));
}

TEST_F(OutlineEditor, OverwritingADoubleByteCharacterReplacesAllOfIt) {
  // "ab", one Shift-JIS character (two bytes), "cd".
  const CString original("ab\x82\xa0" "cd");
  // Run ends count bytes, so the middle run, from 2 to 4, covers exactly the one double-byte
  // character.
  CShapeObject* topic = AddTopic(std::string(original.Str()), {{2, 0}, {4, 1}, {6, 0}});
  const std::string before = Dump();
  ASSERT_TRUE(EditAt(topic, 2));
  Control()->SetOverwrite(0);
  m_driver.Pump();
  Type("x");
  const CString text = Block(topic)->GetText();
  // One typed byte has replaced both bytes. Had only the first gone, a stray trail byte would
  // stand before "cd".
  EXPECT_EQ(text, CString("abxcd"));
  EXPECT_EQ(Control()->GetTextByCharset(), text);
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(OutlineEditor, ARealOneReplacementStepSurvivesTheNextChange) {
  // Find and Replace's "Set Text": one text replacement that carries its
  // text. The editor's next write-back must not take it for its own
  // placeholder.
  CShapeObject* other = AddTopic("old", {{3}});
  CShapeObject* topic = AddTopic("abc", {{3}});
  // The edit is open before the replacement in the other topic, so the step lands between opening
  // and the first write-back.
  ASSERT_TRUE(EditAt(topic, 3));
  m_document->BeginUndoStep();
  CTextRangeEdit edit;
  edit.text = CString("new");
  edit.start = 0;
  edit.end = 3;
  Block(other)->ReplaceRange(&edit, 1);
  m_document->EndUndoStep();
  const INT_PTR afterReplace = Undo()->GetPosition();
  Type("x");
  // Exactly one more step: had the write-back removed the replacement as a placeholder, the
  // position would still be afterReplace. The first Undo then takes back the typing and the second
  // the replacement.
  EXPECT_EQ(Undo()->GetPosition(), afterReplace + 1);
  m_document->Undo();
  m_document->Undo();
  EXPECT_EQ(Block(other)->GetText(), CString("old"));
  EXPECT_EQ(Block(topic)->GetText(), CString("abc"));
}

TEST_F(OutlineEditor, TextTypedIntoABlockWithoutRunsIsStoredAndReadBack) {
  // The empty list leaves the block with a paragraph run but no character run, so the typed text
  // has no run to extend.
  CShapeObject* topic = AddTopic("ab", {});
  ASSERT_TRUE(EditAt(topic, 2));
  Type("xy");
  Editor().EndEdit();
  ASSERT_EQ(Block(topic)->GetText(), CString("abxy"));
  // The file's record of the block, written and read again.
  CMemFile file;
  {
    CArchiveStream ar(&file, CArchiveStream::store);
    Block(topic)->Serialize(ar, 37);
    // Flushed, and the stream closed by its scope, before the file is rewound; otherwise the
    // reader could miss buffered bytes.
    ar.Flush();
  }
  file.SeekToBegin();
  CTextBlock read;
  {
    CArchiveStream ar(&file, CArchiveStream::load);
    read.Serialize(ar, 37);
  }
  EXPECT_EQ(read.GetText(), CString("abxy"));
  // Text and runs have to agree after reading: a single run ending at 4 covers all of "abxy".
  ASSERT_EQ(read.GetCharRunCount(), 1);
  EXPECT_EQ(read.GetCharRun(0)->m_EndPosition, 4);
}

TEST_F(OutlineEditor, OpensOverItsRowsTextAndClosesSelectingTheRow) {
  AddTopic("theme", {{5}});
  CShapeObject* topic = AddTopic("deep", {{4}}, 3);
  CGridCross* grid = m_view->m_grid.get();
  const int row = grid->FindObjectRow(topic);
  ASSERT_EQ(row, 2);
  // Set after the last AddTopic, since each call rebuilds the rows and would put the level back.
  grid->GetRow(row)->m_Level = 2;
  ASSERT_EQ(grid->BeginEdit(row, 3, 'Q'), 1);
  ASSERT_TRUE(Editor().IsEditing());
  CRect placed;
  Control()->GetWindowRect(&placed);
  m_view->m_host.ScreenToClient(&placed);
  // The Topics column starts at 80; two levels of 13 and the 18-pixel gap.
  EXPECT_EQ(placed.left, 80 + 2 * 13 + std::max(grid->GetSpaceWidth(), 0) + 18);
  // Only the fixed rows and the first topic's row lie above, so the editor has to start where row
  // 2 does.
  EXPECT_EQ(placed.top, grid->GetFixedRowsHeight() + grid->GetRow(1)->GetExtent());
  // The typed character replaces the text it opened with selected.
  EXPECT_EQ(Block(topic)->GetText(), CString("Q"));
  // The row takes the text's height.
  EXPECT_EQ(grid->GetRow(row)->GetHeight(), placed.Height());
  // Closed through the grid this time, which also has to select the row that was edited.
  grid->EndEdit();
  EXPECT_FALSE(Editor().IsEditing());
  // The control is only hidden when an edit ends, so it can still be asked here.
  EXPECT_FALSE(Control()->IsWindowVisible());
  EXPECT_TRUE(grid->GetSelection()->IsSelected(row));
  EXPECT_FALSE(grid->GetSelection()->IsSelected(1));
}

TEST_F(OutlineEditor, ATopicWhoseOwnerHidesItsTextDoesNotOpen) {
  CShapeObject* topic = AddTopic("hidden", {{6}});
  topic->SetShowText(0);
  // Calls the editor directly, without the grid, so the refusal is shown to be its own. A null
  // topic is refused in the same way.
  EXPECT_FALSE(Editor().BeginEditAt(0, 0, 100, 20, topic, 0));
  EXPECT_FALSE(Editor().IsEditing());
  EXPECT_FALSE(Editor().BeginEditAt(0, 0, 100, 20, nullptr, 0));
}

TEST_F(OutlineEditor, UndoOfAnotherTopicsTypingLeavesTheOpenEditAlone) {
  CShapeObject* first = AddTopic("first", {{5}});
  CShapeObject* second = AddTopic("second", {{6}}, 3);
  ASSERT_TRUE(EditAt(first, 5));
  Type("!");
  Editor().EndEdit();
  ASSERT_TRUE(EditAt(second, 0));
  // The step being undone belongs to the first topic while the second is open, so its freeze and
  // restore actions run around an edit they do not concern. The control has to keep "second" and
  // go on hearing notices.
  m_document->Undo();
  EXPECT_EQ(Block(first)->GetText(), CString("first"));
  EXPECT_EQ(Block(second)->GetText(), CString("second"));
  ASSERT_TRUE(Editor().IsEditing());
  EXPECT_EQ(Control()->GetTextByCharset(), CString("second"));
  EXPECT_EQ(Control()->m_bNotifySuppressed, 0);
  // Typing goes on into the open topic alone.
  Control()->SetSel(6, 6);
  Type("?");
  EXPECT_EQ(Block(second)->GetText(), CString("second?"));
  EXPECT_EQ(Block(first)->GetText(), CString("first"));
}

TEST_F(OutlineEditor, AGuardedTextIsSelectedWholeOrAtAnEnd) {
  CShapeObject* topic = AddTopic("abcdef", {{6}});
  Block(topic)->TheText.SetStateBits(CellUserFormula);
  ASSERT_TRUE(EditAt(topic, 0));
  struct Case {
    long start;
    long end;
    long wantedStart;
    long wantedEnd;
  };
  // A caret at either end stays, one inside, such as 3, moves to the end at 6, and a partial range
  // such as 2 to 4 grows to the whole text.
  const Case cases[] = {{0, 0, 0, 0}, {3, 3, 6, 6}, {6, 6, 6, 6}, {2, 4, 0, 6}};
  for (const Case& c : cases) {
    Control()->SetSel(c.start, c.end);
    long start = -1;
    long end = -1;
    Control()->GetSel(start, end);
    EXPECT_EQ(start, c.wantedStart) << c.start << "," << c.end;
    EXPECT_EQ(end, c.wantedEnd) << c.start << "," << c.end;
  }
}

TEST_F(OutlineEditor, TheEndOfAnUndoStepOpensTheTopicsRowWhenNothingIsEdited) {
  AddTopic("theme", {{5}});
  CShapeObject* topic = AddTopic("topic", {{5}}, 3);
  ASSERT_FALSE(Editor().IsEditing());
  // Called directly with no edit open, so the editor has to find the topic's row in the grid and
  // open it there. The theme in the row above makes sure that it is not simply the first row that
  // opens.
  Editor().OnUndoTextEnd(topic, 0, 2, false);
  ASSERT_TRUE(Editor().IsEditing());
  EXPECT_EQ(Editor().GetEditedObject(), topic);
  EXPECT_EQ(m_view->m_grid->GetEditCell().row, m_view->m_grid->FindObjectRow(topic));
}
