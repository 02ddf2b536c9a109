// The in-place editor's services: following undo and redo, its placement
// over a turned text box, the unit conversions, growing a text box with its
// text, pasted text and format changes shown in the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CParaRun.h"
#include "core/CUndoList.h"
#include "core/TextFormatChanges.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/TextEditSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using text_edit_support::Block;

// Drives the map view's in-place text editor on real shapes and compares its two sides: the text
// block, which counts bytes, and the editor window, which counts characters. The fixture builds a
// shape with character and paragraph runs; a test opens it, changes it by typing, pasting or
// direct calls, then reads the block, the editor's selection and formats, or the undo list.
// EndTextEdit takes TRUE where the typed text must reach the block and FALSE where the edit is
// only put away. Undo can open the editor again, so a loop that undoes has to end the edit once
// more.
class InPlaceEditing : public text_edit_support::TextEditFixture {
 protected:
  // A 200 by 100 box at (800, 800) whose text box is the box, with text in
  // character runs of (end, font) and one paragraph of that alignment.
  CShapeObject* AddText(const std::string& text, const std::vector<std::pair<int, int>>& runs, int align = 0,
                        double angle = 0.0) {
    // Run ends are exclusive byte offsets that callers give in rising order up to text.size(). For
    // six bytes, {2, 0}, {4, 1}, {6, 0} puts bytes 0 to 2 in font 0, 2 to 4 in font 1 and 4 to 6
    // in font 0, so a double-byte character has to lie inside one run.
    CShapeObject* shape = AddBox(m_root, 800, 800);
    CTextBlock* block = Block(shape);
    text_edit_support::SizeTextBox(block, 200, 100, angle);
    block->TheText.SetText(CString(text.c_str()));
    for (const auto& [end, font] : runs) {
      auto* run = new CCharRun;
      run->m_EndPosition = end;
      run->Font.SetValue(font);
      // A test that needs other sizes than 12 points must overwrite them before it opens the
      // editor, which takes its formats from the runs at that moment.
      run->Size.SetValue(12);
      block->m_Character.Add(run);
    }
    auto* paragraph = new CParaRun;
    // One paragraph spans the whole text, again in bytes: a text of five characters with one
    // double-byte character among them ends at 6.
    paragraph->m_EndPosition = static_cast<int>(text.size());
    paragraph->HAlign.SetValue(static_cast<BYTE>(align));
    block->m_Paragraf.Add(paragraph);
    shape->SetShowText(1);
    return shape;
  }

  // The range is in editor characters, not bytes; cpMin equals cpMax when there is only a caret.
  CHARRANGE Selection() {
    CHARRANGE range{};
    m_editor->GetSel(range);
    return range;
  }
  // Steps that Undo would take back.
  INT_PTR UndoSteps() { return m_document->m_Drawing.GetUndoList()->GetPosition() + 1; }
  // The editor's window in the view's client coordinates.
  CRect EditorRect() {
    CRect rect;
    m_editor->GetWindowRect(&rect);
    m_view->ScreenToClient(&rect);
    return rect;
  }

  UiTestDriver m_driver;
};

TEST_F(InPlaceEditing, UndoReopensTheEditWithTheRecordedRangeAndRedoWithTheTypedText) {
  CShapeObject* shape = AddText("xy", {{2, 0}});
  ASSERT_TRUE(EditAt(shape, 2));
  m_driver.TypeText(Editor(), "abc");
  // Ending with TRUE writes "xyabc" to the block and closes the editor, so the undo below starts
  // with no edit open and has to reopen it by itself.
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  ASSERT_EQ(Block(shape)->GetText(), CString("xyabc"));
  ASSERT_EQ(m_view->m_pEditedShape, nullptr);

  m_view->OnEditUndo();
  EXPECT_EQ(Block(shape)->GetText(), CString("xy"));
  ASSERT_EQ(m_view->m_pEditedShape, shape);
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("xy"));
  // The caret returns to 2, where typing began, and not to the end of what was typed.
  EXPECT_EQ(Selection().cpMin, 2);
  EXPECT_EQ(Selection().cpMax, 2);
  EXPECT_FALSE(m_editor->GetModify());

  m_view->OnEditRedo();
  EXPECT_EQ(Block(shape)->GetText(), CString("xyabc"));
  ASSERT_EQ(m_view->m_pEditedShape, shape);
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("xyabc"));
  // After redo the range ends behind the three typed characters: 2 + 3 = 5.
  EXPECT_EQ(Selection().cpMax, 5);
}

TEST_F(InPlaceEditing, UndoWhileEditingChangesTheEditorOnTheRightCharacters) {
  // "ab", one Shift-JIS character, "cd": the typed character goes after
  // the double-byte one, byte 4 but editor position 3.
  const CString original("ab\x82\xa0" "cd");
  // The literal is split before "cd" because c and d are hex digits and would be read as part of
  // the preceding escape. The double-byte character gets a run of its own, bytes 2 to 4 in font 1,
  // so that its charset can be checked after the undo.
  CShapeObject* shape = AddText(std::string(original.Str()), {{2, 0}, {4, 1}, {6, 0}});
  ASSERT_TRUE(EditAt(shape, 3));
  m_editor->ReplaceSel("x", TRUE);
  // Commits without ending the edit, so the undo that follows meets an open editor that it must
  // bring up to date.
  m_view->CommitTextEdit(0, 1);
  ASSERT_EQ(Block(shape)->GetText(), CString("ab\x82\xa0x" "cd"));

  m_document->Undo();
  ASSERT_EQ(m_view->m_pEditedShape, shape);
  EXPECT_EQ(Block(shape)->GetText(), original);
  EXPECT_EQ(m_editor->GetTextByCharset(), original);
  // Two single-byte characters and one double-byte character make three editor positions. A caret
  // restored from the byte offset without conversion would land at 4, behind the "c".
  EXPECT_EQ(Selection().cpMin, 3);
  EXPECT_EQ(Selection().cpMax, 3);
  // The editor works again: notifying, unlocked and unchanged.
  EXPECT_EQ(m_editor->m_bNotifySuppressed, 0);
  EXPECT_FALSE(m_editor->GetModify());
  EXPECT_EQ(FormatAt(2, 3).bCharSet, SHIFTJIS_CHARSET);

  m_document->Redo();
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("ab\x82\xa0x" "cd"));
  EXPECT_EQ(m_editor->m_bNotifySuppressed, 0);
}

TEST_F(InPlaceEditing, ATurnedTextBoxGetsAnUnturnedEditorCentredOnIt) {
  // Pixels per page unit. At 0.4 pixels a unit and zoom 1 the 200 by 100 box covers 80 by 40
  // pixels, so the half sizes below are 40 and 20.
  const double pixelsPerUnit = m_context->GetResolutionX() * m_context->GetZoom();
  for (const double angle : {0.0, M_PI / 2}) {
    CShapeObject* shape = AddText("ab", {{2, 0}}, 0, angle);
    CTextBlock* block = Block(shape);
    ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0)) << angle;
    CDoublePoint centre;
    // (100, 50) is the middle of the text box in its own coordinates, the one point that turning
    // the box about its centre leaves alone.
    block->TextToLocal(&centre, 100, 50);
    const POINT middle = m_context->PageToDevicePoint(centre);
    // The box keeps its own width and height around its centre whatever
    // its angle: 200 wide, 100 high.
    const double halfWidth = 100 * pixelsPerUnit;
    const double halfHeight = 50 * pixelsPerUnit;
    EXPECT_NEAR(m_editor->m_nBlockTop, middle.y - halfHeight, 1.0) << angle;
    EXPECT_NEAR(m_editor->m_nBlockBottom, middle.y + halfHeight, 1.0) << angle;
    const CRect rect = EditorRect();
    // The window reaches one pixel beyond the text box, hence the + 1 and - 1. The tolerance of
    // one pixel absorbs rounding to whole device pixels.
    EXPECT_NEAR(rect.left + 1, middle.x - halfWidth, 1.0) << angle;
    EXPECT_NEAR(rect.top + 1, m_editor->m_nBlockTop, 1.0) << angle;
    // Only a lower bound: the window may be wider than the box but must not cut it off.
    EXPECT_GE(rect.right - 1, middle.x + halfWidth - 1) << angle;
    m_view->EndTextEdit(FALSE, FALSE);
  }
}

TEST_F(InPlaceEditing, LengthsAndCharacterSizesConvertToTwipsAtTheZoom) {
  // 96 dots per inch; the page context counts whole pixels per millimetre,
  // 4, so a tenth of a millimetre is 0.4 pixels.
  ASSERT_EQ(m_context->GetScreenDpiX(), 96);
  ASSERT_EQ(m_context->GetScreenDpiY(), 96);
  ASSERT_DOUBLE_EQ(m_context->GetResolutionX(), 0.4);
  ASSERT_DOUBLE_EQ(m_context->GetResolutionY(), 0.4);
  // The value is a page length in one table and a character size in points in the other; both
  // expect twips.
  struct Case {
    double zoom;
    double value;
    int twips;
  };
  // Page lengths in tenths of a millimetre: whole pixels at the zoom, then
  // 15 twips a pixel; halves round away from zero.
  const Case lengths[] = {{1.0, 127, 765}, {1.0, 254, 1530}, {2.0, 127, 1530}, {0.5, 254, 765}, {1.0, -127, -765},
                          {1.0, 0, 0},     {1.0, 1.25, 15},  {1.0, -1.25, -15}, {1.0, 1.2, 0},  {1.0, 12, 75}};
  // Character sizes in points (21.17 twips a point at 100%); below 2
  // points counts as 1.
  const Case sizes[] = {{1.0, 12, 254}, {1.5, 12, 381}, {2.0, 5, 212}, {1.0, 1.5, 21}, {1.0, 0, 21}, {0.5, 72, 762}};
  // Rounding happens in pixels, before the twips: 127 * 0.4 = 50.8 becomes 51 pixels, and 51 * 15
  // = 765. Likewise 1.25 gives 0.5, rounded up to one pixel or 15 twips, while 1.2 gives 0.48 and
  // so 0.
  for (const Case& c : lengths) {
    m_view->SetZoom(c.zoom);
    ASSERT_DOUBLE_EQ(m_context->GetZoom(), c.zoom);
    EXPECT_EQ(m_view->LengthToTwips(c.value), c.twips) << c.value << " at " << c.zoom;
  }
  // A point is 25.4 / 72 mm; at 4 pixels a millimetre and 15 twips a pixel that makes 21.17 twips.
  // Sizes are not rounded to pixels first: 5 points at zoom 2 give 211.7, so 212, and 1.5 points
  // count as 1 and give 21.
  for (const Case& c : sizes) {
    m_view->SetZoom(c.zoom);
    EXPECT_EQ(m_view->CharSizeToEditorHeight(c.value), c.twips) << c.value << " points at " << c.zoom;
  }
}

TEST_F(InPlaceEditing, GrowingTheBoxKeepsTheSideItsAlignmentStartsFrom) {
  struct Case {
    int align;  // 0 left, 1 centre, 2 right
    const char* kept;
  };
  const Case cases[] = {{0, "left"}, {1, "centre"}, {2, "right"}};
  for (const Case& c : cases) {
    CShapeObject* shape = AddText("a line far longer than its box", {{30, 0}}, c.align);
    CTextBlock* block = Block(shape);
    ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0)) << c.kept;
    CDoublePoint left;
    CDoublePoint right;
    // Both edges are taken before the growth, because afterwards the same text coordinates map to
    // other places.
    block->TextToLocal(&left, 0, 50);
    block->TextToLocal(&right, 200, 50);
    const INT_PTR steps = UndoSteps();

    EXPECT_EQ(m_view->GrowTextToFit(), 1) << c.kept;
    const double width = block->GetTextWidth();
    EXPECT_GT(width, 200) << c.kept;
    CDoublePoint newLeft;
    CDoublePoint newRight;
    block->TextToLocal(&newLeft, 0, 50);
    block->TextToLocal(&newRight, width, 50);
    const double grown = width - 200;
    // Both distances count outwards as positive and add up to the growth. A box that grows from
    // 200 to 260 moves its edges by 0 and 60 when left aligned, 30 and 30 when centred, 60 and 0
    // when right aligned.
    const double leftMoved = left.x - newLeft.x;
    const double rightMoved = newRight.x - right.x;
    switch (c.align) {
      case 0:
        EXPECT_NEAR(leftMoved, 0, 1e-6) << c.kept;
        EXPECT_NEAR(rightMoved, grown, 1e-6) << c.kept;
        break;
      case 1:
        EXPECT_NEAR(leftMoved, grown / 2, 1e-6) << c.kept;
        EXPECT_NEAR(rightMoved, grown / 2, 1e-6) << c.kept;
        break;
      default:
        EXPECT_NEAR(leftMoved, grown, 1e-6) << c.kept;
        EXPECT_NEAR(rightMoved, 0, 1e-6) << c.kept;
        break;
    }
    // One step of its own, which takes the box back.
    EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr) << c.kept;
    EXPECT_EQ(UndoSteps(), steps + 1) << c.kept;
    // Ending the edit must not record a step of its own, or the Undo below would take back that
    // one instead of the growth.
    m_view->EndTextEdit(FALSE, FALSE);
    m_document->Undo();
    EXPECT_DOUBLE_EQ(block->GetTextWidth(), 200) << c.kept;
    // Undo may have put the shape back into the editor; the next round needs it closed.
    m_view->EndTextEdit(FALSE, FALSE);
  }
}

TEST_F(InPlaceEditing, WhileTheGrowFlagIsSetTypingWidensTheBoxAndLeavesNoStepOpen) {
  CShapeObject* shape = AddText("xy", {{2, 0}});
  ASSERT_TRUE(EditAt(shape, 2));
  const int before = CPlexarView::GetTextEditFlag();
  // The flag is static and outlives this test, so the old value goes back right after the typing,
  // before an ASSERT could leave the test early.
  CPlexarView::SetTextEditFlag(1);
  m_driver.TypeText(Editor(), " and a good deal more text");
  CPlexarView::SetTextEditFlag(before);
  // Each change went into the text block at once.
  EXPECT_EQ(Block(shape)->GetText(), CString("xy and a good deal more text"));
  EXPECT_GT(Block(shape)->GetTextWidth(), 200);
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_EQ(Block(shape)->GetText(), CString("xy and a good deal more text"));
}

TEST_F(InPlaceEditing, PastedTextWithoutAnEditBecomesATextBoxLeftInEditing) {
  const int members = m_root->GetMemberCount();
  const INT_PTR steps = UndoSteps();
  ASSERT_EQ(m_view->InsertPastedText("one\r\ntwo", 0, CDoublePoint(1000, 1200)), 1);
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  CShapeObject* box = m_view->m_pEditedShape;
  ASSERT_NE(box, nullptr);
  // New members go to the end, so the old count is the index of the new box.
  EXPECT_EQ(static_cast<CMapObject*>(box), m_root->GetMember(members));
  EXPECT_EQ(Block(box)->GetText(), CString("one\ntwo"));
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("one\ntwo"));
  // A frame sized to the text around the paste point, bounded with the
  // laid-out text, which may reach past the frame.
  CDoublePoint centre;
  box->LocalToWorld(&centre, CDoublePoint(box->m_Cells.Width.GetValue() / 2, box->m_Cells.Height.GetValue() / 2));
  EXPECT_NEAR(centre.x, 1000, 1.0);
  EXPECT_NEAR(centre.y, 1200, 1.0);
  // The two corners come in no assumed order, hence the min and max below.
  const CDoublePoint* a = box->GetBoundsCorner1();
  const CDoublePoint* b = box->GetBoundsCorner2();
  EXPECT_GT(std::fabs(b->y - a->y), 2.0);
  CDoublePoint textLow;
  CDoublePoint textHigh;
  Block(box)->AddToBounds(&textLow, &textHigh, 1);
  EXPECT_LE(std::min(a->y, b->y), textLow.y);
  EXPECT_GE(std::max(a->y, b->y), textHigh.y);
  // Creating the box and filling it count as one step, so a single undo removes both.
  EXPECT_EQ(UndoSteps(), steps + 1);

  m_view->OnEditUndo();
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

TEST_F(InPlaceEditing, PastedTextReplacesTheEditorsSelectionOrTheSelectedObjectsText) {
  CShapeObject* edited = AddText("xy", {{2, 0}});
  ASSERT_TRUE(EditAt(edited, 1));
  // The caret stands between "x" and "y" with nothing selected, so the paste only inserts. The
  // line end shrinks from two characters to one, as in the block's own text.
  ASSERT_EQ(m_view->InsertPastedText("ab\r\n", 0, CDoublePoint(0, 0)), 1);
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_EQ(Block(edited)->GetText(), CString("xab\ny"));

  CShapeObject* selected = AddText("old text", {{8, 0}});
  m_view->ClearSelection(-1);
  m_view->AddToSelection(selected, 1, 1);
  const int members = m_root->GetMemberCount();
  // The earlier edit has ended, so with no editor open the paste goes to the selected shape,
  // replaces its whole text and leaves it in editing. No new box may appear.
  ASSERT_EQ(m_view->InsertPastedText("new", 0, CDoublePoint(0, 0)), 1);
  EXPECT_EQ(m_view->m_pEditedShape, selected);
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_EQ(Block(selected)->GetText(), CString("new"));
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

TEST_F(InPlaceEditing, AFormatChangeShowsOnTheEditorsCharactersOfItsBytes) {
  // "ab", two Shift-JIS characters (bytes 2 to 6), "cd".
  CShapeObject* shape = AddText("ab\x82\xa0\x82\xa2" "cd", {{2, 0}, {6, 1}, {8, 0}});
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  CTextFormatChange bold;
  bold.value = 1;
  bold.mask = CFM_BOLD;
  bold.start = 2;
  bold.end = 6;
  m_view->ApplyCharFormatToEditor(bold);
  // Bytes 2 to 6 are editor characters 2 to 4. The characters just before and just after are
  // checked too, since bytes used as positions would make "cd" bold as well.
  EXPECT_EQ(FormatAt(1, 2).dwEffects & CFE_BOLD, 0u);
  EXPECT_NE(FormatAt(2, 4).dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(FormatAt(4, 5).dwEffects & CFE_BOLD, 0u);

  // The face brings its charset; an end of -1 reaches the last character.
  CTextFormatChange face;
  // For a face change the value is a font index as in the character runs; font 1 is the Shift-JIS
  // one. Byte 6 is editor character 4, where "cd" starts.
  face.value = 1;
  face.mask = CharFormatFace;
  face.start = 6;
  face.end = -1;
  m_view->ApplyCharFormatToEditor(face);
  EXPECT_EQ(FormatAt(4, 6).bCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(FormatAt(0, 2).bCharSet, ANSI_CHARSET);

  CTextFormatChange size;
  size.value = 20;
  size.mask = CharFormatSize;
  size.start = 0;
  size.end = 2;
  m_view->ApplyCharFormatToEditor(size);
  EXPECT_EQ(FormatAt(0, 2).yHeight, m_view->CharSizeToEditorHeight(20));
  // The size change covered bytes 0 to 2 only, so the next characters still read back as the 12
  // points that AddText gave them.
  EXPECT_EQ(m_view->TwipsToPoints(FormatAt(2, 4).yHeight), 12);
}

TEST_F(InPlaceEditing, EveryRunsSizeReadsBackFromTheEditorAtSmallAndLargeZoom) {
  // One character per run, sizes 7 to 16 points.
  for (const double zoom : {0.2, 0.35, 1.0, 3.0}) {
    m_view->SetZoom(zoom);
    std::vector<std::pair<int, int>> runs;
    for (int i = 1; i <= 10; ++i) runs.push_back({i, 0});
    CShapeObject* shape = AddText("abcdefghij", runs);
    // Replaces the 12 points set by AddText while no editor is open, giving the runs 7, 8 and so
    // on up to 16.
    for (int i = 0; i < 10; ++i) Block(shape)->GetCharRun(i)->Size.SetValue(7 + i);
    ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0)) << zoom;
    // At zoom 0.2 a point is only about 4.23 twips: 7 points become 29.6, stored as 30, and 30 /
    // 4.23 = 7.09 rounds back to 7. Heights kept in whole pixels of 15 twips would merge
    // neighbouring sizes.
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(m_view->TwipsToPoints(FormatAt(i, i + 1).yHeight), 7 + i) << "run " << i << " at " << zoom;
    m_view->EndTextEdit(FALSE, FALSE);
  }
}

}  // namespace
