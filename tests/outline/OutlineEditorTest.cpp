// The outline's in-place editor over a real document: loading a topic's
// runs, typing with exact undo, the conversions, the background, guarded
// texts, keys, overwriting a double-byte character and the placeholder
// step.
#include <gtest/gtest.h>

#include <memory>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/outline/OutlineEditorSupport.h"

using namespace outline_editor_support;

namespace {

class OutlineEditor : public OutlineEditorFixture {
 protected:
  CHARFORMAT FormatAt(long start, long end) {
    Control()->SetSel(start, end);
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    format.dwMask = Control()->GetSelectionCharFormat(format);
    return format;
  }
  // The codes of a step's actions in the order Undo carries them out.
  static std::vector<int> CodesOf(const CUndoStep* step) {
    std::vector<int> codes;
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
  const INT_PTR steps = Undo()->GetPosition();
  Type("x");
  EXPECT_EQ(Block(topic)->GetText(), CString("abxcd"));
  // One step; the placeholder pushed by the change notice is gone.
  ASSERT_EQ(Undo()->GetPosition(), steps + 1);
  const CUndoStep* step = Undo()->GetCurrentStep();
  ASSERT_NE(step, nullptr);
  const std::vector<int> codes = CodesOf(step);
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
  EXPECT_EQ(Control()->m_bNotifySuppressed, 0);
  EXPECT_FALSE(Control()->GetModify());
  m_document->Redo();
  EXPECT_EQ(Block(topic)->GetText(), CString("abxcd"));
  EXPECT_EQ(Control()->GetTextByCharset(), CString("abxcd"));
}
