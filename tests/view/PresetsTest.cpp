// The line and fill presets: what each popup item sets on the selection and
// in the drawing's defaults, the solid and pattern fill swap, the colour
// commands with their palette index, and the undo step each makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "platform/ui/CCmdUI.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

// Sends the popups' WM_COMMAND messages to a map view and checks what each one changes in the
// selected shapes, in the drawing's default line and fill formats, and in the undo list. Tests set
// up a box, send a command through the shared fixture, then compare the step count or the recorded
// codes with what was there before. A reply for a colour dialog has to be registered before the
// command that opens it, because the command does not return until the dialog closes.
constexpr UINT kWidthNone = 32938;
constexpr UINT kWidth8 = 32935;
constexpr UINT kStyle3 = 32941;
constexpr UINT kArrow7 = 32952;
constexpr UINT kPatternSolid = 32957;
constexpr UINT kPattern2 = 32958;
constexpr UINT kSelectLineColor = 32968;
constexpr UINT kMoreLineColors = 32967;
constexpr UINT kMoreFillColors = 32972;
constexpr UINT kSelectFillColor = 32973;
constexpr UINT kNoShadow = 32974;
constexpr UINT kSelectShadowColor = 32975;
constexpr UINT kPageBreaks = 32923;

class Presets : public services_support::ServicesFixture {
 protected:
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  int Steps() { return Undo()->GetPosition(); }
  // The command as the popups send it: the palette index in the high word.
  void Command(UINT id, int index = 0) { m_view->SendMessage(WM_COMMAND, MAKEWPARAM(id, index), 0); }
  // Clearing first keeps a box selected by an earlier loop pass from taking the next command as
  // well.
  void SelectOnly(CMapObject* object) {
    m_view->ClearSelection(-1);
    m_view->AddToSelection(object, 1, 1);
  }
  // The codes of the last committed step in the order they were recorded.
  std::vector<int> LastStepCodes() {
    std::vector<int> codes;
    // This reads the tail of the list, not the entry at the current position, so call it straight
    // after a command and before any Undo.
    const CUndoStep* step = Undo()->GetAt(Undo()->GetSize() - 1);
    // A step keeps its newest record at index 0, so the walk runs downwards: records made as 78,
    // 80, 79 are stored as 79, 80, 78. A null step starts at -1 and yields an empty vector; the
    // index must be signed for that.
    for (INT_PTR i = step != nullptr ? step->GetSize() - 1 : -1; i >= 0; --i)
      codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }
  // Answers the next colour dialog with the swatch index (IDOK) or with
  // Cancel when index is -1; the swatch it opened with goes to preselected.
  void AnswerColourDialog(int index, int* preselected) {
    // The lambda runs later, inside the Command call that opens the dialog. It copies the pointer,
    // so the caller's int must still exist then.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [=](HWND window, const CString&) -> INT_PTR {
      auto* dialog = dynamic_cast<CChooseColorDialog*>(CWnd::FromHandle(window));
      // Some other dialog is cancelled and the caller's int stays untouched, so the test's check
      // on the preselected swatch fails.
      if (dialog == nullptr) return IDCANCEL;
      CColorGrid* grid = dialog->GetGrid();
      *preselected = grid->GetSelection();
      if (index < 0) return IDCANCEL;
      const CRect swatch = CColorGrid::GetSwatchRect(index);
      // The swatch has to be picked before IDOK is returned, and the centre of its rectangle keeps
      // the point clear of its neighbours.
      grid->TrackMouse(swatch.CenterPoint().x, swatch.CenterPoint().y);
      return IDOK;
    });
  }
};

TEST_F(Presets, LineItemsSetTheirValuesAsOneUndoableStep) {
  struct Case {
    const char* name;
    UINT id;
    int patternBefore;
    int pattern;
    int weight;
    int begin;
    int end;
  } cases[] = {
      // "N" takes the line away and leaves the weight alone.
      {"width N", kWidthNone, 1, 0, 3, 0, 0},
      // A width shows a line that had none.
      {"width 8", kWidth8, 0, 1, 8, 0, 0},
      {"style 3", kStyle3, 1, 5, 3, 0, 0},
      {"arrow 7", kArrow7, 1, 1, 3, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CShapeObject* box = AddBox(m_root, 500, 500);
    box->m_LinePattern = c.patternBefore;
    // Weight 3 differs from the 8 that "width 8" sets, so both the change and its undoing can be
    // seen.
    box->m_LineWeight = 3;
    box->m_LineEnd = 0;
    SelectOnly(box);
    const int steps = Steps();
    Command(c.id);
    EXPECT_EQ(box->m_LinePattern, c.pattern);
    EXPECT_EQ(box->m_LineWeight, c.weight);
    EXPECT_EQ(box->m_LineBegin, c.begin);
    EXPECT_EQ(box->m_LineEnd, c.end);
    // "width 8" changes two fields, pattern 0 to 1 and weight 3 to 8, yet adds one step, and the
    // single Undo below restores both.
    EXPECT_EQ(Steps(), steps + 1);
    m_document->Undo();
    EXPECT_EQ(box->m_LinePattern, c.patternBefore);
    EXPECT_EQ(box->m_LineWeight, 3);
    EXPECT_EQ(box->m_LineBegin, 0);
  }
  // The defaults gather over the whole loop and Undo does not take them back: 8 comes from the
  // second case, 5 from the third and 20 from the fourth.
  const CLineFormat& defaults = m_document->m_Drawing.m_DefaultLine;
  EXPECT_EQ(defaults.LinePattern, 5) << "the last style set";
  EXPECT_EQ(defaults.LineWeight, 8);
  EXPECT_EQ(defaults.LineBegin, 20);
}

TEST_F(Presets, SwitchingBetweenSolidAndPatternFillKeepsTheColourShown) {
  constexpr int kRed = 12;
  CShapeObject* box = AddBox(m_root, 500, 500);
  box->FillForegnd.SetValue(kRed);
  box->m_FillPatColor = 0;
  SelectOnly(box);
  CFillFormat& defaults = m_document->m_Drawing.m_DefaultFill;
  defaults.m_FillPattern = 1;
  // The default colour 7 differs from the box's 12, which shows that each fill carries over its
  // own colour and not the other's.
  defaults.FillForegnd.SetValue(7);
  defaults.m_FillPatColor = 0;

  Command(kPattern2);
  EXPECT_EQ(box->m_FillPattern, 2);
  EXPECT_EQ(box->m_FillPatColor, kRed) << "red became the pattern's colour";
  EXPECT_EQ(LastStepCodes(), (std::vector<int>{78, 80, 79}));
  EXPECT_EQ(defaults.m_FillPattern, 2);
  EXPECT_EQ(defaults.m_FillPatColor, 7);

  Command(kPatternSolid);
  EXPECT_EQ(box->m_FillPattern, 1);
  EXPECT_EQ(box->FillForegnd.GetValue(), kRed) << "back to a solid red fill";
  EXPECT_EQ(defaults.FillForegnd.GetValue(), 7);

  // One Undo for each of the two commands, which brings the pattern colour back from 12 to its
  // starting 0.
  m_document->Undo();
  m_document->Undo();
  EXPECT_EQ(box->m_FillPattern, 1);
  EXPECT_EQ(box->FillForegnd.GetValue(), kRed);
  EXPECT_EQ(box->m_FillPatColor, 0);
}

TEST_F(Presets, WithNothingSelectedOnlyTheDefaultsChange) {
  const CDrawing& drawing = m_document->m_Drawing;
  // The rows run in order on one drawing and build on each other. "pattern 2" must precede the
  // fill colour row for 9 to land in the pattern's colour, "no shadow" must follow the rows that
  // turn it on, and 33 and 9 are read again after the loop.
  struct Case {
    const char* name;
    UINT id;
    int index;
    // Captureless lambdas convert to this plain function pointer, so each row can read a different
    // field as an int.
    int (*value)(const CDrawing&);
    int expected;
  } cases[] = {
      {"width 8", kWidth8, 0, [](const CDrawing& d) { return d.m_DefaultLine.LineWeight; }, 8},
      {"style 3", kStyle3, 0, [](const CDrawing& d) { return d.m_DefaultLine.LinePattern; }, 5},
      {"arrow 7", kArrow7, 0, [](const CDrawing& d) { return d.m_DefaultLine.LineBegin; }, 20},
      {"pattern 2", kPattern2, 0, [](const CDrawing& d) { return d.m_DefaultFill.m_FillPattern; }, 2},
      {"fill colour on a pattern", kSelectFillColor, 9,
       [](const CDrawing& d) { return int{d.m_DefaultFill.m_FillPatColor}; }, 9},
      {"line colour", kSelectLineColor, 33, [](const CDrawing& d) { return int{d.m_DefaultLine.LineColor}; }, 33},
      {"shadow colour", kSelectShadowColor, 4, [](const CDrawing& d) { return int{d.m_DefaultFill.m_ShadowColor}; }, 4},
      {"shadow on with its colour", kSelectShadowColor, 4,
       [](const CDrawing& d) { return d.m_DefaultFill.m_ShadowPattern; }, 1},
      {"no shadow", kNoShadow, 0, [](const CDrawing& d) { return d.m_DefaultFill.m_ShadowPattern; }, 0},
      {"width N", kWidthNone, 0, [](const CDrawing& d) { return d.m_DefaultLine.LinePattern; }, 0},
  };
  CShapeObject* box = AddBox(m_root, 500, 500);
  const int weight = box->m_LineWeight;
  const int fill = box->m_FillPattern;
  const int shadow = box->m_ShadowPattern;
  const int steps = Steps();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(c.id, c.index);
    EXPECT_EQ(c.value(drawing), c.expected);
  }
  // Changing defaults alone records no undo step, even after ten commands.
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(box->m_LineWeight, weight);
  EXPECT_EQ(box->m_FillPattern, fill);
  EXPECT_EQ(box->m_ShadowPattern, shadow);

  // The More commands still ask for a colour, and Cancel keeps it.
  int preselected = -2;
  AnswerColourDialog(-1, &preselected);
  Command(kMoreLineColors);
  EXPECT_EQ(preselected, 33) << "the default line colour";
  // Each registered answer serves one dialog, so the second command needs its own.
  AnswerColourDialog(-1, &preselected);
  Command(kMoreFillColors);
  EXPECT_EQ(preselected, 9) << "the default pattern's colour";
  EXPECT_EQ(drawing.m_DefaultLine.LineColor, 33);
}

TEST_F(Presets, ShadowColourOnAShadowlessObjectTurnsTheShadowOnInOneStep) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  box->m_ShadowPattern = 0;
  box->m_ShadowColor = 0;
  SelectOnly(box);
  Command(kSelectShadowColor, 7);
  EXPECT_EQ(box->m_ShadowColor, 7);
  EXPECT_EQ(box->m_ShadowPattern, 1);
  // Turning the shadow on is recorded in the same step as the colour, so one Undo reverts both.
  EXPECT_EQ(LastStepCodes(), (std::vector<int>{76, 75}));

  // An object with a shadow only takes the colour.
  Command(kSelectShadowColor, 8);
  EXPECT_EQ(LastStepCodes(), (std::vector<int>{76}));

  // The first Undo takes the colour from 8 back to 7, the second to 0 and switches the shadow off
  // with it.
  m_document->Undo();
  m_document->Undo();
  EXPECT_EQ(box->m_ShadowColor, 0);
  EXPECT_EQ(box->m_ShadowPattern, 0);
}

TEST_F(Presets, APaletteIndexAbove255ChangesNothing) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  box->m_LinePattern = 0;
  box->m_ShadowPattern = 0;
  SelectOnly(box);
  CDrawing& drawing = m_document->m_Drawing;
  // Cut to a byte, 256 would become 0 and 0xFFFF would become 255, so the distinct values 2, 3 and
  // 4 would reveal an index that wrapped instead of being refused.
  drawing.m_DefaultLine.LineColor = 2;
  drawing.m_DefaultFill.FillForegnd.SetValue(3);
  drawing.m_DefaultFill.m_ShadowColor = 4;
  const int steps = Steps();
  for (UINT id : {kSelectLineColor, kSelectFillColor, kSelectShadowColor}) {
    SCOPED_TRACE(id);
    Command(id, 256);
    // 0xFFFF is the largest index the high word of the message can carry.
    Command(id, 0xFFFF);
  }
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(box->m_LinePattern, 0) << "no line shown";
  EXPECT_EQ(box->m_ShadowPattern, 0);
  EXPECT_EQ(drawing.m_DefaultLine.LineColor, 2);
  EXPECT_EQ(drawing.m_DefaultFill.FillForegnd.GetValue(), 3);
  EXPECT_EQ(drawing.m_DefaultFill.m_ShadowColor, 4);
}

TEST_F(Presets, ColourCommandsShowTheLineOrFillTheyColour) {
  CShapeObject* lineless = AddBox(m_root, 400, 500);
  lineless->m_LinePattern = 0;
  CShapeObject* patterned = AddBox(m_root, 900, 500);
  patterned->m_FillPattern = 3;
  patterned->m_FillPatColor = 5;
  patterned->FillForegnd.SetValue(6);
  // Both shapes stay selected, so one line colour command has to reach the shape without a line
  // and the one that has it.
  m_view->AddToSelection(lineless, 1, 1);
  m_view->AddToSelection(patterned, 1, 1);

  Command(kSelectLineColor, 40);
  EXPECT_EQ(lineless->m_LinePattern, 1);
  EXPECT_EQ(lineless->m_LineColor, 40);
  EXPECT_EQ(patterned->m_LineColor, 40);

  // The fill dialog opens on what the first entry's fill shows; a pattern
  // fill takes the colour as its pattern's.
  SelectOnly(patterned);
  // -2 is no palette index, so the check below fails if the dialog never opened.
  int preselected = -2;
  AnswerColourDialog(20, &preselected);
  Command(kMoreFillColors);
  EXPECT_EQ(preselected, 5);
  EXPECT_EQ(patterned->m_FillPatColor, 20);
  // The solid colour keeps its 6, because the chosen 20 went to the pattern's colour alone.
  EXPECT_EQ(patterned->FillForegnd.GetValue(), 6);
  EXPECT_EQ(patterned->m_FillPattern, 3);
}

TEST_F(Presets, PageBreaksToggleTheSwitchAndItsCheck) {
  m_document->m_PageBreaksShown = FALSE;
  m_document->SetModifiedFlag(FALSE);
  // Starting from FALSE, the first command must give TRUE and the second FALSE again.
  for (const BOOL expected : {TRUE, FALSE}) {
    Command(kPageBreaks);
    EXPECT_EQ(m_document->m_PageBreaksShown, expected);
    CCmdUI ui;
    ui.m_nID = kPageBreaks;
    // Runs the view's update handler for this id, which sets the check mark read on the next line.
    ui.DoUpdate(m_view, TRUE);
    EXPECT_EQ(ui.GetCheck(), expected ? 1 : 0);
  }
  // The switch is back at its starting value here, yet the document still counts as modified.
  EXPECT_TRUE(m_document->IsModified());
}

}  // namespace
