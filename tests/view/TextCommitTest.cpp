// Typing in the in-place editor: changes grouped into undo steps and
// written back into the text block on the bytes of each run's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CUndoList.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/TextEditSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using text_edit_support::Block;

// Sends input to the editor control and checks the text block's bytes once EndTextEdit has
// committed them. Each test builds a shape with character runs, opens the edit at a caret, changes
// or tries to change the text, ends the edit and reads the block back. Runs end at byte offsets
// while the caret counts characters, so the two numbers part after double-byte text. Runs name
// fonts by their index in the drawing's table, which makes the order of that table part of the
// setup.
class TextCommit : public text_edit_support::TextEditFixture {
 protected:
  // A third font, Cyrillic (2).
  void SetUp() override {
    // The base class empties the font table and fills indexes 0 and 1, so it has to run first for
    // this font to land at index 2.
    TextEditFixture::SetUp();
    m_document->m_Drawing.GetFontTable().Add(CFontEntry("Arial Cyr", RUSSIAN_CHARSET, 0));
  }

  // A box with text in character runs of (end, font).
  CShapeObject* AddText(const std::string& text, const std::vector<std::pair<int, int>>& runs) {
    CShapeObject* shape = AddBox(m_root, 800, 800);
    CTextBlock* block = Block(shape);
    text_edit_support::SizeTextBox(block, 200, 100);
    block->TheText.SetText(CString(text.c_str()));
    // Ends are exclusive and ascending: {2, 0}, {6, 1}, {8, 0} puts bytes 0-1 in font 0, bytes 2-5
    // in font 1 and bytes 6-7 in font 0.
    for (const auto& [end, font] : runs) {
      auto* run = new CCharRun;
      run->m_EndPosition = end;
      run->Font.SetValue(font);
      run->Size.SetValue(12);
      block->m_Character.Add(run);
    }
    shape->SetShowText(1);
    return shape;
  }

  INT_PTR UndoSteps() { return m_document->m_Drawing.GetUndoList()->GetSize(); }

  UiTestDriver m_driver;
};

TEST_F(TextCommit, TypingThenBackspacesMakeTwoUndoGroups) {
  CShapeObject* shape = AddText("xy", {{2, 0}});
  const INT_PTR before = UndoSteps();
  ASSERT_TRUE(EditAt(shape, 2));
  m_driver.TypeText(Editor(), "abc");
  m_driver.PressKey(Editor(), VK_BACK);
  m_driver.PressKey(Editor(), VK_BACK);
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_EQ(Block(shape)->GetText(), CString("xya"));
  // The typing, and one deletion holding both Backspaces; no step is left
  // that only marks where a group began.
  EXPECT_EQ(UndoSteps(), before + 2);
  // Steps come back newest first: this undo returns the "bc" the Backspaces took, the next one
  // removes the typed "abc".
  m_document->Undo();
  EXPECT_EQ(Block(shape)->GetText(), CString("xyabc"));
  m_document->Undo();
  EXPECT_EQ(Block(shape)->GetText(), CString("xy"));
}

TEST_F(TextCommit, AnEditThatChangedNothingLeavesTheUndoListAsItWas) {
  CShapeObject* shape = AddText("xy", {{2, 0}});
  const INT_PTR before = UndoSteps();
  ASSERT_TRUE(EditAt(shape, 0));
  // Backspace at the start deletes nothing.
  m_driver.PressKey(Editor(), VK_BACK);
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_EQ(Block(shape)->GetText(), CString("xy"));
  EXPECT_EQ(UndoSteps(), before);
}

TEST_F(TextCommit, FormulaTextRefusesEveryChange) {
  CShapeObject* shape = AddText("xy", {{2, 0}});
  ASSERT_TRUE(EditAt(shape, 2));
  // Set by hand on the open editor, so the test needs no formula in the shape itself.
  m_editor->m_wState |= CRichEditEx::kFormulaText;
  m_driver.TypeText(Editor(), "a");
  m_driver.PressKey(Editor(), VK_BACK);
  // Delete needs something to remove; with the caret at the end of the text it would do nothing
  // even in an ordinary edit.
  m_editor->SetSel(0, 1);
  m_driver.PressKey(Editor(), VK_DELETE);
  EXPECT_EQ(m_editor->GetTextByCharset(), CString("xy"));
  EXPECT_FALSE(m_editor->GetModify());
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  EXPECT_EQ(Block(shape)->GetText(), CString("xy"));
}

TEST_F(TextCommit, ChangesInDoubleByteAndCyrillicRunsLandOnTheirBytes) {
  // "ab", two Shift-JIS characters, "cd"; "ab", two Cyrillic letters, "cd".
  const std::string japanese = "ab\x82\xa0\x82\xa2" "cd";
  const std::string cyrillic = "ab\xe6\xe7" "cd";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> runs;
    // In characters, not bytes: caret 3 in the Japanese text is byte 4, after "ab" and one
    // two-byte character.
    long caret;
    const char* replacement;  // null: one Backspace
    std::string expected;
    int font = 0;  // of the typed text
    bool overwrite = false;
  };
  // Caret 4 in the Japanese text is byte 6, exactly where the Shift-JIS run ends. Font 1 is
  // expected there, so text typed on a boundary joins the run before it, not the one after.
  const Case cases[] = {
      {"typed inside a Shift-JIS run", japanese, {{2, 0}, {6, 1}, {8, 0}}, 3, "x", "ab\x82\xa0x\x82\xa2" "cd", 1},
      {"typed after a Shift-JIS run", japanese, {{2, 0}, {6, 1}, {8, 0}}, 4, "x", "ab\x82\xa0\x82\xa2" "xcd", 1},
      {"Backspace over a double-byte character", japanese, {{2, 0}, {6, 1}, {8, 0}}, 4, nullptr,
       "ab\x82\xa0" "cd"},
      {"a Cyrillic letter into a 1251 run", cyrillic, {{2, 0}, {4, 2}, {6, 0}}, 3, "\xe8", "ab\xe6\xe8\xe7" "cd", 2},
      {"overwriting a double-byte character", japanese, {{2, 0}, {6, 1}, {8, 0}}, 2, "x", "abx\x82\xa2" "cd", 1, true},
      {"Backspace over a Cyrillic letter", cyrillic, {{2, 0}, {4, 2}, {6, 0}}, 4, nullptr, "ab\xe6" "cd"},
  };
  for (const Case& c : cases) {
    CShapeObject* shape = AddText(c.text, c.runs);
    ASSERT_TRUE(EditAt(shape, c.caret)) << c.name;
    // The argument is 0 for the overwriting case and 1 for the others. It is set in each round
    // because the cases share one editor, whose mode would otherwise carry over.
    m_editor->SetOverwrite(c.overwrite ? 0 : 1);
    m_driver.Pump();
    // Overwriting acts on typed keys, so that case goes through the driver; ReplaceSel inserts at
    // the caret and takes a code page byte such as \xe8 as it is.
    if (c.overwrite) {
      m_driver.TypeText(Editor(), c.replacement);
    } else if (c.replacement != nullptr) {
      m_editor->ReplaceSel(c.replacement, TRUE);
    } else {
      m_driver.PressKey(Editor(), VK_BACK);
    }
    ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE)) << c.name;
    EXPECT_EQ(Block(shape)->GetText(), CString(c.expected.c_str())) << c.name;
    // Typed text takes the run it was typed into.
    if (c.replacement != nullptr) {
      int last = 0;
      // A byte offset, found from the expected text. This works because each replacement occurs
      // there only once: "x" typed inside the Shift-JIS run is at byte 4.
      const int typed = static_cast<int>(c.expected.find(c.replacement));
      const CCharRun* run = Block(shape)->GetCharRun(Block(shape)->FindCharRunRange(typed, typed + 1, &last));
      ASSERT_NE(run, nullptr) << c.name;
      EXPECT_EQ(run->Font.GetValue(), c.font) << c.name;
    }
  }
}

}  // namespace
