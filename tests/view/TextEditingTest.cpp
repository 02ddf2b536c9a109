// Opening the in-place editor: the text's runs loaded with their formats,
// the editor over the text box, zoom for editing and its restoring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CFontEntry.h"
#include "core/CParaRun.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/controls/CScrollBar.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/TextEditSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using text_edit_support::Block;

// Opens the in-place editor on shapes with known runs and reads back what the control holds: text,
// formats, alignment, background and margins. Other tests follow the zoom, which BeginTextEdit
// raises for small text and which is put back by EndTextEdit or by a later click. Between those
// calls the old zoom and a pending flag live in the editor, so the tests read these members
// directly. Run ends are byte offsets, whereas editor selections count characters.
class TextEditing : public text_edit_support::TextEditFixture {
 protected:
  // The end is exclusive and in bytes, the font is a table index, the size is in points and style
  // bit 1 is bold. After a run ending at 2, {6, 1, 12, 0} covers bytes 2 to 5 in font 1, 12
  // points, plain.
  struct Run {
    int end;
    int font;
    int size;
    int style;
  };
  // A box with text in the given character runs and paragraph runs (end,
  // alignment).
  CShapeObject* AddText(const std::string& text, const std::vector<Run>& runs,
                        const std::vector<std::pair<int, int>>& paragraphs) {
    CShapeObject* shape = AddBox(m_root, 800, 800);
    CTextBlock* block = Block(shape);
    block->TheText.SetText(CString(text.c_str()));
    for (const Run& r : runs) {
      auto* run = new CCharRun;
      run->m_EndPosition = r.end;
      run->Font.SetValue(r.font);
      run->Size.SetValue(r.size);
      run->Style.SetValue(static_cast<BYTE>(r.style));
      block->m_Character.Add(run);
    }
    // An empty list leaves the block without paragraph runs, a state some tests open on purpose.
    // Alignment 0 is left and 1 is centred.
    for (const auto& [end, align] : paragraphs) {
      auto* paragraph = new CParaRun;
      paragraph->m_EndPosition = end;
      paragraph->HAlign.SetValue(static_cast<BYTE>(align));
      block->m_Paragraf.Add(paragraph);
    }
    // BeginTextEdit refuses a shape whose text is not shown, so without this no test could open
    // its edit.
    shape->SetShowText(1);
    return shape;
  }


  // Gives (-1, -1) when either scroll bar is missing.
  CPoint ScrollPosition() {
    const CScrollBar* h = m_view->GetFrameScrollBar(SB_HORZ);
    const CScrollBar* v = m_view->GetFrameScrollBar(SB_VERT);
    return h != nullptr && v != nullptr ? CPoint(h->GetScrollPos(), v->GetScrollPos()) : CPoint(-1, -1);
  }

};

TEST_F(TextEditing, TheZoomForEditingRisesInQuarterStepsAndStops) {
  struct Case {
    double size;
    double zoom;
    int minimum;
    double maximum;
    double expected;
  };
  // An expected 0 means the zoom is left alone. The last case climbs from 0.5: 6 x 0.75 rounds to
  // 5, 6 x 1.0 is 6, and 6 x 1.25 = 7.5 rounds to 8, the first to reach 7.
  const Case cases[] = {
      {5, 1.0, 7, 25, 1.5},   // 5 x 1.25 rounds to 6, 5 x 1.5 to 8
      {10, 1.0, 7, 25, 0.0},  // large enough already
      {0, 1.0, 7, 25, 0.0},   // no size ever reaches the minimum
      {-2, 1.0, 7, 25, 0.0},  //
      {1, 1.0, 7, 2.0, 2.0},  // stops at the view's maximum
      {1, 2.0, 7, 2.0, 0.0},  // already there
      {6, 0.5, 7, 25, 1.25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(CPlexarView::ZoomForEditing(c.size, c.zoom, c.minimum, c.maximum), c.expected)
        << c.size << " at " << c.zoom;
  }
}

TEST_F(TextEditing, SmallTextRaisesTheZoomAndEndingRestoresZoomAndPosition) {
  m_view->SetZoom(1.0);
  m_view->ZoomAboutPoint(nullptr, 1);
  // Scrolled off the start, so that an ending which merely reset the position would not pass for
  // one that restored it.
  m_view->ScrollTo(40, 30, nullptr);
  const CPoint scrolled = ScrollPosition();
  const CDoublePoint origin = m_context->GetPageOrigin();
  CShapeObject* shape = AddText("tiny", {{4, 0, 5, 0}}, {{4, 0}});
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 1));
  // The same result as the stepping test's first case: size 5 at zoom 1 with a minimum of 7 stops
  // at 1.5.
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.5);
  EXPECT_FLOAT_EQ(m_editor->m_fSavedZoom, 1.0f);
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, TRUE));
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0);
  EXPECT_EQ(ScrollPosition(), scrolled);
  EXPECT_DOUBLE_EQ(m_context->GetPageOrigin().x, origin.x);
  EXPECT_DOUBLE_EQ(m_context->GetPageOrigin().y, origin.y);
  EXPECT_EQ(m_editor->m_wState & CRichEditEx::kZoomRestorePending, 0);
}

TEST_F(TextEditing, AnEndWithoutRestoringLeavesTheRestorePending) {
  m_view->SetZoom(1.0);
  CShapeObject* shape = AddText("tiny", {{4, 0, 5, 0}}, {{4, 0}});
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 1));
  // The second argument decides about the zoom. TRUE restores it and clears the flag, while FALSE
  // keeps 1.5 and leaves the flag set for a later restore.
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.5);
  EXPECT_NE(m_editor->m_wState & CRichEditEx::kZoomRestorePending, 0);
}

TEST_F(TextEditing, AClickAwayFromAZoomedEditReturnsToTheZoomButADragDoesNot) {
  CShapeObject* shape = AddText("tiny", {{4, 0, 5, 0}}, {{4, 0}});
  struct Case {
    const char* name;
    int moveBy;  // pixels between press and release
    double zoom;
  };
  const Case cases[] = {{"a click", 0, 1.0}, {"a drag", 40, 1.5}};
  for (const Case& c : cases) {
    // A drag leaves the view at 1.5. Starting an edit from there would make the zoom to return to
    // 1.5 as well, and returning could not be told from staying.
    m_view->SetZoom(1.0);
    ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 1));
    ASSERT_DOUBLE_EQ(m_view->m_dZoom, 1.5) << c.name;
    const CPoint press(60, 60);
    const CPoint release(press.x + c.moveBy, press.y + c.moveBy);
    Press(press);
    // The press only ends the edit. Whether the zoom returns is settled by the release, which
    // clears the pending flag in both cases.
    EXPECT_EQ(m_view->m_pEditedShape, nullptr) << c.name << ": the press ends the edit";
    if (c.moveBy != 0) MoveTo(release);
    Up(release);
    EXPECT_DOUBLE_EQ(m_view->m_dZoom, c.zoom) << c.name;
    EXPECT_EQ(m_editor->m_wState & CRichEditEx::kZoomRestorePending, 0) << c.name;
  }
}

TEST_F(TextEditing, TextHiddenByTheLevelOrNotShownOpensNoEdit) {
  CShapeObject* topic = AddText("abc", {{3, 0, 10, 0}}, {{3, 0}});
  topic->SetElementType(3);
  topic->m_TreeLevel = 2;
  CMapPage* page = m_context->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  // Gives the later call with a null shape something to fall back on; with nothing selected it
  // could fail for want of a shape and say nothing about the level.
  m_view->AddToSelection(topic, 1, 1);
  // A limit of 1 hides this topic at level 2; -1 lifts the limit again.
  page->SetTopicLevelLimit(1);
  EXPECT_FALSE(m_view->BeginTextEdit(topic, nullptr, 0, 0)) << "hidden, named";
  EXPECT_FALSE(m_view->BeginTextEdit(nullptr, nullptr, 0, 0)) << "hidden, first selected";
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  page->SetTopicLevelLimit(-1);
  ASSERT_TRUE(m_view->BeginTextEdit(topic, nullptr, 0, 0)) << "shown again";
  m_view->EndTextEdit(FALSE, FALSE);
  topic->SetShowText(0);
  EXPECT_FALSE(m_view->BeginTextEdit(topic, nullptr, 0, 0)) << "text not shown";
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
}

TEST_F(TextEditing, SizeZeroOrNoRunsOpensTheEditAtTheSameZoom) {
  m_view->SetZoom(1.0);
  // Zero stays zero at any zoom, so no step could make it readable. The bare shape further down
  // has no character run to take a size from.
  CShapeObject* zero = AddText("abc", {{3, 0, 0, 0}}, {});
  ASSERT_TRUE(m_view->BeginTextEdit(zero, nullptr, 0, 1));
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0);
  m_view->EndTextEdit(TRUE, TRUE);
  CShapeObject* bare = AddText("", {}, {});
  ASSERT_TRUE(m_view->BeginTextEdit(bare, nullptr, 0, 1));
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0);
}

TEST_F(TextEditing, RunsOfEveryCharsetLoadOnTheirCharacters) {
  // "ab" bold Arial, two Shift-JIS characters, "cd" Arial; a second
  // paragraph "ef" centred.
  CShapeObject* shape = AddText("ab\x82\xa0\x82\xa2" "cd\nef",
                                {{2, 0, 12, 1}, {6, 1, 12, 0}, {11, 0, 12, 0}}, {{9, 0}, {11, 1}});
  // The text is 11 bytes but 9 characters, the paragraph mark included. The Shift-JIS run at bytes
  // 2 to 5 is therefore selected as 2 to 4, and caret 8 lies between "e" and "f" in the second
  // paragraph.
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("ab\x82\xa0\x82\xa2" "cd\nef"));
  EXPECT_NE(FormatAt(0, 2).dwEffects & CFE_BOLD, 0u);
  const CHARFORMAT japanese = FormatAt(2, 4);
  EXPECT_EQ(japanese.bCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(japanese.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(FormatAt(4, 6).bCharSet, ANSI_CHARSET);
  // Every character is protected, so each change asks the view first.
  EXPECT_NE(FormatAt(0, 9).dwEffects & CFE_PROTECTED, 0u);
  PARAFORMAT paragraph{};
  paragraph.cbSize = sizeof paragraph;
  m_editor->SetSel(1, 1);
  m_editor->GetParaFormat(paragraph);
  EXPECT_EQ(paragraph.wAlignment, PFA_LEFT);
  m_editor->SetSel(8, 8);
  m_editor->GetParaFormat(paragraph);
  EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
  // Opening selects all, up to the last character.
  EXPECT_FALSE(m_editor->GetModify());
}

TEST_F(TextEditing, TextPastTheLastRunIsKeptInItsFormat) {
  // The only run ends at byte 3 of 6, so "def" belongs to no run and has to take over the bold of
  // the last one.
  CShapeObject* shape = AddText("abcdef", {{3, 0, 12, 1}}, {});
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("abcdef"));
  EXPECT_NE(FormatAt(3, 6).dwEffects & CFE_BOLD, 0u);
}

TEST_F(TextEditing, CharacterHeightsRoundTripThroughPoints) {
  // Heights are checked at several zooms because a rounding loss in either direction would change
  // the point size a run gets back from the editor.
  for (const double zoom : {0.5, 1.0, 1.5, 3.0}) {
    m_view->SetZoom(zoom);
    for (const int points : {2, 5, 7, 10, 12, 36, 72, 400}) {
      EXPECT_EQ(m_view->TwipsToPoints(m_view->CharSizeToEditorHeight(points)), points) << zoom;
    }
    // Sizes below 2 points are shown as 1 point.
    EXPECT_EQ(m_view->CharSizeToEditorHeight(0), m_view->CharSizeToEditorHeight(1));
    EXPECT_EQ(m_view->CharSizeToEditorHeight(1.5), m_view->CharSizeToEditorHeight(1));
  }
}

TEST_F(TextEditing, BranchTopicsEndTheEditWithEnter) {
  CShapeObject* shape = AddText("ab", {{2, 0, 12, 0}}, {{2, 0}});
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  EXPECT_EQ(m_editor->m_bEnterEndsEdit, 0);
  m_view->EndTextEdit(FALSE, FALSE);
  // The flag is decided when the edit opens, so the type is changed between two edits.
  shape->SetElementType(5);
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  EXPECT_EQ(m_editor->m_bEnterEndsEdit, 1);
}

TEST_F(TextEditing, TheEditorTakesTheTextBackgroundAndInvertsTextOfThatColour) {
  CDrawing& drawing = m_document->m_Drawing;
  drawing.SetPaletteColor(2, RGB(10, 200, 30));
  drawing.SetPaletteColor(4, RGB(250, 250, 0));
  drawing.SetPaletteColor(15, RGB(255, 255, 255));
  struct Case {
    int background;  // the block's value: palette index + 1, 0 none
    int textColour;
    COLORREF expected;
  };
  // Background 3 means palette index 2. With text colour 2 the text would vanish into it, so each
  // channel is inverted: 255 - 10 = 245, 255 - 200 = 55, 255 - 30 = 225.
  const Case cases[] = {
      {0, 4, RGB(255, 255, 255)},
      {3, 4, RGB(10, 200, 30)},
      {3, 2, RGB(245, 55, 225)},
  };
  for (const Case& c : cases) {
    CShapeObject* shape = AddText("ab", {{2, 0, 12, 0}}, {{2, 0}});
    Block(shape)->TextBkgnd.SetValue(static_cast<BYTE>(c.background));
    Block(shape)->GetCharRun(0)->Color.SetValue(static_cast<BYTE>(c.textColour));
    ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
    // The control has no plain query for this colour, but setting one returns the one it replaces.
    // The black set here stays only until the edit ends.
    EXPECT_EQ(m_editor->SetBackgroundColor(FALSE, 0), c.expected) << c.background << " " << c.textColour;
    m_view->EndTextEdit(FALSE, FALSE);
  }
}

TEST_F(TextEditing, TheFormattingRectangleLeavesTheMarginsOut) {
  m_view->SetZoom(1.0);
  CShapeObject* shape = AddText("ab", {{2, 0, 12, 0}}, {{2, 0}});
  CTextBlock* block = Block(shape);
  // Left and right differ so that swapped sides would show; top and bottom cover a zero and a
  // negative margin.
  block->LeftMargin.SetDouble(20.0);
  block->TopMargin.SetDouble(0.0);
  block->RightMargin.SetDouble(10.0);
  block->BottomMargin.SetDouble(-5.0);
  ASSERT_TRUE(m_view->BeginTextEdit(shape, nullptr, 0, 0));
  CRect client;
  m_editor->GetClientRect(&client);
  CRect format;
  m_editor->GetRect(&format);
  // Pixels per unit of the drawing at the present zoom. The products below are cut to whole
  // pixels, not rounded.
  const double pixels = m_context->GetResolutionX() * m_context->GetZoom();
  EXPECT_EQ(format.left - client.left, static_cast<int>(20.0 * pixels));
  EXPECT_EQ(client.right - format.right, static_cast<int>(10.0 * pixels));
  // Guards the two checks above, which would also hold for a rectangle without margins if both
  // products were cut to 0.
  EXPECT_GT(format.left - client.left, client.right - format.right);
  // Margins of 0 or less leave their side where it is.
  EXPECT_EQ(format.top, client.top);
  EXPECT_EQ(format.bottom, client.bottom);
}

}  // namespace
