// The outline's colour commands on the selected topics: the palette entry
// in the high word of 1199 and 1250 (one outside the palette falling back
// to black and to white), and the "Choose Color" dialog of 32992 and 32993
// opening on the first topic's colour, its choice one undoable step, its
// Cancel nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/outline/OutlineEditorSupport.h"

using namespace outline_editor_support;

namespace {

class OutlineColours : public OutlineEditorFixture {
 protected:
  COutlineFormatCommands& Commands() { return m_view->m_commands; }
  // Answers the next colour dialog with the swatch index (IDOK) or with
  // Cancel when index is -1; the swatch it opened on goes to preselected.
  void AnswerColourDialog(int index, int* preselected) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [=](HWND window, const CString&) -> INT_PTR {
      auto* dialog = dynamic_cast<CChooseColorDialog*>(CWnd::FromHandle(window));
      if (dialog == nullptr) return IDCANCEL;
      CColorGrid* grid = dialog->GetGrid();
      *preselected = grid->GetSelection();
      if (index < 0) return IDCANCEL;
      const CRect swatch = CColorGrid::GetSwatchRect(index);
      grid->TrackMouse(swatch.CenterPoint().x, swatch.CenterPoint().y);
      return IDOK;
    });
  }
};

}  // namespace

TEST_F(OutlineColours, PaletteEntriesFromTheHighWordAndOutsideThePalette) {
  CShapeObject* first = AddTopic("one", {{3, 0, 12, 0, 2}});
  CShapeObject* second = AddTopic("two", {{3, 0, 12, 0, 6}}, 3);
  SelectTopics({first, second});
  struct Case {
    int entry;
    int colour;
    int background;
  };
  // Text outside the palette is black (entry 0); a background outside it
  // white (entry 15, stored plus one).
  for (const Case c : {Case{9, 9, 10}, Case{300, 0, 16}, Case{-1, 0, 16}}) {
    Commands().OnCommand(COutlineFormatCommands::kSelectTextColor,
                         MAKEWPARAM(COutlineFormatCommands::kSelectTextColor, static_cast<WORD>(c.entry)));
    Commands().OnCommand(COutlineFormatCommands::kSelectTextBackground,
                         MAKEWPARAM(COutlineFormatCommands::kSelectTextBackground, static_cast<WORD>(c.entry)));
    for (CShapeObject* topic : {first, second}) {
      EXPECT_EQ(Block(topic)->GetCharRun(0)->Color.GetValue(), c.colour) << c.entry;
      EXPECT_EQ(Block(topic)->TextBkgnd.GetValue(), c.background) << c.entry;
    }
  }
}

TEST_F(OutlineColours, TheColourDialogOpensOnTheFirstTopicsColourAndItsChoiceUndoesAtOnce) {
  CShapeObject* first = AddTopic("one", {{3, 0, 12, 0, 2}});
  CShapeObject* second = AddTopic("two", {{3, 0, 12, 0, 6}}, 3);
  SelectTopics({first, second});
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetPosition();

  int preselected = -2;
  AnswerColourDialog(-1, &preselected);
  Commands().OnCommand(COutlineFormatCommands::kMoreTextColors, 0);
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(Dump(), before) << "Cancel changes nothing";
  EXPECT_EQ(Undo()->GetPosition(), steps);

  AnswerColourDialog(40, &preselected);
  Commands().OnCommand(COutlineFormatCommands::kMoreTextColors, 0);
  EXPECT_EQ(Block(first)->GetCharRun(0)->Color.GetValue(), 40);
  EXPECT_EQ(Block(second)->GetCharRun(0)->Color.GetValue(), 40);
  EXPECT_EQ(Undo()->GetPosition(), steps + 1);
  // New text takes the chosen colour from now on; that is a setting, not
  // part of the step.
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Color.GetValue(), 40);
  m_document->Undo();
  EXPECT_EQ(Block(first)->GetCharRun(0)->Color.GetValue(), 2);
  EXPECT_EQ(Block(second)->GetCharRun(0)->Color.GetValue(), 6);

  // The background dialog opens on white for a topic without background.
  ASSERT_EQ(Block(first)->TextBkgnd.GetValue(), 0);
  AnswerColourDialog(12, &preselected);
  Commands().OnCommand(COutlineFormatCommands::kMoreTextBackgroundColors, 0);
  EXPECT_EQ(preselected, 15);
  EXPECT_EQ(Block(first)->TextBkgnd.GetValue(), 13);
  EXPECT_EQ(Block(second)->TextBkgnd.GetValue(), 13);
  m_document->Undo();
  EXPECT_EQ(Block(first)->TextBkgnd.GetValue(), 0);
  EXPECT_EQ(Block(second)->TextBkgnd.GetValue(), 0);
}
