// The map view's Line, Fill and Shadow, Snap and Color Palette commands:
// what their dialogs are given, the actions and defaults their answers
// make, and a failed dialog creation.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "app/controls/CColorGrid.h"
#include "dialogs/CColorPaletteDialog.h"
#include "dialogs/CSnapDialog.h"
#include "dialogs/CFillShadowDialog.h"
#include "dialogs/CLinePropDialog.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"
#include "tests/support/ScriptedDialog.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

using services_support::ServicesFixture;

// Two of the seven commands that open the Line or the Fill and Shadow dialog; the test that goes
// through them all lists the rest by number.
constexpr UINT kFormatLine = 32850;
constexpr UINT kFormatFill = 33155;

// One action of a committed step: its code and target.
struct Recorded {
  int code;
  CMapObject* target;
  // Lets whole vectors of actions be compared in one expectation.
  bool operator==(const Recorded&) const = default;
};
// GoogleTest finds this overload by name and uses it in failure messages, printing for example the
// code 70, an at sign and the target's address.
void PrintTo(const Recorded& action, std::ostream* out) { *out << action.code << "@" << action.target; }

class LineFillCommands : public ServicesFixture {
 protected:
  // Scripts and creation switches are kept per dialog type, outside the fixture, and would carry
  // over into the next test. The scripts also hold references to locals of the test that set them,
  // so they must be dropped here.
  void TearDown() override {
    ScriptDialog<CLinePropDialog>(nullptr);
    ScriptDialog<CFillShadowDialog>(nullptr);
    ScriptDialog<CSnapDialog>(nullptr);
    ScriptDialog<CColorPaletteDialog>(nullptr);
    CDialogFactory<CLinePropDialog>::SetCreationFails(false);
    CDialogFactory<CFillShadowDialog>::SetCreationFails(false);
    CDialogFactory<CSnapDialog>::SetCreationFails(false);
    CDialogFactory<CColorPaletteDialog>::SetCreationFails(false);
    ServicesFixture::TearDown();
  }

  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }

  // The actions of the last committed step in the order they were made.
  std::vector<Recorded> LastStep() {
    std::vector<Recorded> actions;
    const CUndoStep* step = Undo()->GetAt(Undo()->GetSize() - 1);
    // A step keeps its newest action at index 0, so the loop runs down from the highest index.
    // Without a step it starts at -1 and the result is empty.
    for (INT_PTR i = step != nullptr ? step->GetSize() - 1 : -1; i >= 0; --i)
      actions.push_back({step->GetAt(i)->GetCode(), step->GetAt(i)->GetTarget()});
    return actions;
  }

  // A branch topic (element type 2) of two boxes; the last one carries its
  // line.
  CGroupObject* AddTopic(double x, double y, CShapeObject** first, CShapeObject** last) {
    // The boxes are placed in the coordinates of the topic, and the callers get them back through
    // the two pointers. Their order matters: the last box added is the one whose line and fill
    // values the dialogs show.
    auto* topic = Add(m_root, new CGroupObject, x, y, 400, 200);
    topic->SetElementType(2);
    *first = AddBox(topic, 100, 100);
    *last = AddBox(topic, 300, 100);
    return topic;
  }
};

// Two boxes with different weights are selected, so the test can tell whose values the dialog gets
// and that a change is recorded for all selected boxes.
TEST_F(LineFillCommands, LineShowsTheFirstEntrysValuesAndAppliesTheChangedOnesToEachObjectInTableOrder) {
  CShapeObject* a = AddBox(m_root, 400, 600);
  CShapeObject* b = AddBox(m_root, 900, 600);
  // Differs from the weight 1 of the second box, so a shown weight of 3 can only come from the
  // first.
  a->m_LineWeight = 3;
  a->m_LineEndSize = 1;
  m_view->AddToSelection(a, 1, 1);
  m_view->AddToSelection(b, 1, 1);
  const INT_PTR steps = Undo()->GetSize();

  std::vector<int> shown;
  const COLORREF* palette = nullptr;
  int paletteSize = 0;
  ScriptDialog<CLinePropDialog>([&](CLinePropDialog& d) -> INT_PTR {
    // The dialog's fields are read before the script changes them: style, width, colour, begin
    // arrow, end arrow and arrow size.
    shown = {d.m_LineStyle, d.m_LineWidth, d.m_LineColor, d.m_BeginArrow, d.m_EndArrow, d.m_ArrowSize};
    palette = d.m_pPalette;
    paletteSize = d.m_ColorCount;
    // Arrow size, colour and weight: recorded in the table's order anyway.
    d.m_ArrowSize = 4, d.m_ArrowSizeChanged = 1;
    // Each value comes with a flag of its own; the command applies a value only when its flag is
    // set.
    d.m_LineColor = 9, d.m_ColorChanged = 1;
    d.m_LineWidth = 12, d.m_WidthChanged = 1;
    return IDOK;
  });
  Command(kFormatLine);

  EXPECT_EQ(shown, (std::vector<int>{1, 3, 0, 0, 0, 1}));
  EXPECT_EQ(palette, m_document->m_Drawing.GetPalette());
  EXPECT_EQ(paletteSize, 256);
  ASSERT_EQ(Undo()->GetSize(), steps + 1);
  // All actions of the first box come before those of the second. Code 70 is the weight, recorded
  // first although the script set it last.
  EXPECT_EQ(LastStep(), (std::vector<Recorded>{{70, a}, {71, a}, {74, a}, {70, b}, {71, b}, {74, b}}));
  for (CShapeObject* box : {a, b}) {
    EXPECT_EQ(box->m_LineWeight, 12);
    EXPECT_EQ(box->m_LineColor, 9);
    EXPECT_EQ(box->m_LineEndSize, 4);
    EXPECT_EQ(box->m_LinePattern, 1) << "unchanged values stay";
  }
  // The values applied to the selection also become the drawing's defaults for new lines.
  const CLineFormat& defaults = m_document->m_Drawing.m_DefaultLine;
  EXPECT_EQ(defaults.LineWeight, 12);
  EXPECT_EQ(defaults.LineColor, 9);
  EXPECT_EQ(defaults.LineEndSize, 4);
  EXPECT_TRUE(m_document->IsModified());

  m_document->Undo();
  // Undo gives each box its own former weight back, 3 and 1, not one common value.
  EXPECT_EQ(a->m_LineWeight, 3);
  EXPECT_EQ(b->m_LineWeight, 1);
}

// The topic is a group, so its values have to come from one of its boxes. The weights 5 and 7
// differ to show which: 7 belongs to the last box added.
TEST_F(LineFillCommands, ATopicShowsItsLineCarriersValuesAndTheTopicTakesTheChange) {
  CShapeObject* first = nullptr;
  CShapeObject* carrier = nullptr;
  CGroupObject* topic = AddTopic(700, 700, &first, &carrier);
  first->m_LineWeight = 5;
  carrier->m_LineWeight = 7;
  carrier->m_FillPattern = 20;
  m_view->AddToSelection(topic, 1, 1);

  // Starts at -1, which no dialog shows, so a dialog that did not open would be noticed.
  int shownWeight = -1;
  ScriptDialog<CLinePropDialog>([&](CLinePropDialog& d) -> INT_PTR {
    shownWeight = d.m_LineWidth;
    d.m_LineStyle = 3, d.m_StyleChanged = 1;
    return IDOK;
  });
  int shownPattern = -1;
  ScriptDialog<CFillShadowDialog>([&](CFillShadowDialog& d) -> INT_PTR {
    shownPattern = d.m_FillPattern;
    return IDCANCEL;
  });
  Command(kFormatLine);
  Command(kFormatFill);

  EXPECT_EQ(shownWeight, 7);
  EXPECT_EQ(shownPattern, 20);
  const std::vector<Recorded> step = LastStep();
  ASSERT_FALSE(step.empty());
  // Only the style was flagged, so the step may hold no other code than 69. How many actions it
  // takes is left open.
  for (const Recorded& action : step) EXPECT_EQ(action.code, 69);
  EXPECT_EQ(carrier->m_LinePattern, 3);
}

// Runs the dialog twice on the same two boxes: first with one flagged value, then with all six, to
// see both the filter and the order.
TEST_F(LineFillCommands, FillAppliesTheChangedValuesInItsOwnOrderAndOnlyThose) {
  CShapeObject* a = AddBox(m_root, 400, 600);
  CShapeObject* b = AddBox(m_root, 900, 600);
  m_view->AddToSelection(a, 1, 1);
  m_view->AddToSelection(b, 1, 1);

  // Only the fill pattern: one action 79 on each object.
  ScriptDialog<CFillShadowDialog>([](CFillShadowDialog& d) -> INT_PTR {
    // The other five flags stay clear, so their values must not be recorded even though the dialog
    // holds them.
    d.m_FillPattern = 7, d.m_FillPatternChanged = 1;
    return IDOK;
  });
  Command(kFormatFill);
  EXPECT_EQ(LastStep(), (std::vector<Recorded>{{79, a}, {79, b}}));
  EXPECT_EQ(a->m_FillPattern, 7);
  EXPECT_EQ(b->m_FillPattern, 7);
  EXPECT_EQ(a->FillForegnd.GetValue(), 15) << "no other fill value changes";

  // All six: shadow pattern, shadow colour, shadow pattern colour, fill
  // pattern, fill colour, fill pattern colour.
  const int values[6] = {3, 4, 5, 6, 7, 8};
  ScriptDialog<CFillShadowDialog>([&](CFillShadowDialog& d) -> INT_PTR {
    // Both arrays list the fields in the same order, so one index sets a value and its flag: the
    // fill colour gets 3, the fill pattern colour 4, and so on up to 8 for the shadow pattern.
    int* chosen[6] = {&d.m_FillFore, &d.m_FillBack, &d.m_FillPattern, &d.m_ShadowFore, &d.m_ShadowBack, &d.m_ShadowPattern};
    int* flags[6] = {&d.m_FillForeChanged,   &d.m_FillBackChanged,   &d.m_FillPatternChanged,
                     &d.m_ShadowForeChanged, &d.m_ShadowBackChanged, &d.m_ShadowPatternChanged};
    for (int i = 0; i < 6; ++i) *chosen[i] = values[i], *flags[i] = 1;
    return IDOK;
  });
  Command(kFormatFill);
  // The recording order is not the numeric one: 79 and 80 come before 78. The single change above
  // has shown that 79 is the fill pattern.
  const std::vector<int> order = {75, 76, 77, 79, 80, 78};
  std::vector<Recorded> expected;
  for (CMapObject* object : {static_cast<CMapObject*>(a), static_cast<CMapObject*>(b)})
    for (int code : order) expected.push_back({code, object});
  EXPECT_EQ(LastStep(), expected);
  // Reads the six values back from the defaults by the numbers given in the script, so two fields
  // swapped on the way would show up.
  const CFillFormat& defaults = m_document->m_Drawing.m_DefaultFill;
  EXPECT_EQ(defaults.FillForegnd.GetValue(), 3);
  EXPECT_EQ(defaults.m_FillPatColor, 4);
  EXPECT_EQ(defaults.m_FillPattern, 5);
  EXPECT_EQ(defaults.m_ShadowColor, 6);
  EXPECT_EQ(defaults.m_ShadowPatColor, 7);
  EXPECT_EQ(defaults.m_ShadowPattern, 8);
}

// Only the state bit is set, without a real formula, and nothing is selected. The guarded colour
// keeps 15 while the unguarded pattern colour from the same answer changes to 41.
TEST_F(LineFillCommands, AGuardedDefaultFillColourKeepsItsFormulasValue) {
  CFillFormat& defaults = m_document->m_Drawing.m_DefaultFill;
  defaults.FillForegnd.SetStateBits(CellUserFormula);
  ScriptDialog<CFillShadowDialog>([](CFillShadowDialog& d) -> INT_PTR {
    d.m_FillFore = 40, d.m_FillForeChanged = 1;
    d.m_FillBack = 41, d.m_FillBackChanged = 1;
    return IDOK;
  });
  Command(kFormatFill);
  EXPECT_EQ(defaults.FillForegnd.GetValue(), 15);
  EXPECT_EQ(defaults.m_FillPatColor, 41);
}

TEST_F(LineFillCommands, WithNothingSelectedOnlyTheDefaultsChangeAndNoStepIsAdded) {
  CShapeObject* box = AddBox(m_root, 400, 600);
  // Clears the flag after the box was added, so the check at the end sees only what the command
  // does.
  m_document->SetModifiedFlag(FALSE);
  const INT_PTR steps = Undo()->GetSize();
  int shownWeight = -1;
  // Differs from the weight 1 of the box on the page, so the 6 shown can only come from the
  // defaults.
  m_document->m_Drawing.m_DefaultLine.LineWeight = 6;
  ScriptDialog<CLinePropDialog>([&](CLinePropDialog& d) -> INT_PTR {
    shownWeight = d.m_LineWidth;
    d.m_LineWidth = 30, d.m_WidthChanged = 1;
    return IDOK;
  });
  Command(kFormatLine);

  EXPECT_EQ(shownWeight, 6) << "the defaults are shown";
  EXPECT_EQ(m_document->m_Drawing.m_DefaultLine.LineWeight, 30);
  EXPECT_EQ(box->m_LineWeight, 1);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_FALSE(m_document->IsModified());
}

// Each value is judged on its own: 501 and 61 lie one past their limits, and 45 falls in the gap
// between 38 and 50, while the 60 and the 54 given in the same answers sit on a limit and are
// applied.
TEST_F(LineFillCommands, OutOfRangeValuesAreRefusedForTheObjectsAndForTheDefaults) {
  CShapeObject* box = AddBox(m_root, 400, 600);
  m_view->AddToSelection(box, 1, 1);
  ScriptDialog<CLinePropDialog>([](CLinePropDialog& d) -> INT_PTR {
    d.m_LineWidth = 501, d.m_WidthChanged = 1;  // weight 0..500
    d.m_BeginArrow = 61, d.m_BeginArrowChanged = 1;   // begin arrow 0..60
    d.m_EndArrow = 60, d.m_EndArrowChanged = 1;   // end arrow, in range
    return IDOK;
  });
  ScriptDialog<CFillShadowDialog>([](CFillShadowDialog& d) -> INT_PTR {
    d.m_FillPattern = 45, d.m_FillPatternChanged = 1;  // fill pattern 0..38, 50..54
    d.m_ShadowPattern = 54, d.m_ShadowPatternChanged = 1;  // shadow pattern, in range
    return IDOK;
  });
  Command(kFormatLine);
  Command(kFormatFill);

  const CLineFormat& line = m_document->m_Drawing.m_DefaultLine;
  // A refused value leaves both the box and the default as they were; neither is cut down to the
  // nearest limit.
  EXPECT_EQ(box->m_LineWeight, 1);
  EXPECT_EQ(line.LineWeight, 1);
  EXPECT_EQ(box->m_LineBegin, 0);
  EXPECT_EQ(line.LineBegin, 0);
  EXPECT_EQ(box->m_LineEnd, 60);
  EXPECT_EQ(line.LineEnd, 60);
  const CFillFormat& fill = m_document->m_Drawing.m_DefaultFill;
  EXPECT_EQ(box->m_FillPattern, 1);
  EXPECT_EQ(fill.m_FillPattern, 1);
  EXPECT_EQ(box->m_ShadowPattern, 54);
  EXPECT_EQ(fill.m_ShadowPattern, 54);
}

// The layout does not depend on the dialog's answer, so a layout that was pending before the
// command must also be carried out after Cancel.
TEST_F(LineFillCommands, CancelChangesNothingButStillLaysThePageOut) {
  CShapeObject* box = AddBox(m_root, 400, 600);
  m_view->AddToSelection(box, 1, 1);
  CMapPage* page = m_context->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  page->SetPendingLayout(box);
  const INT_PTR steps = Undo()->GetSize();
  ScriptDialog<CLinePropDialog>([](CLinePropDialog& d) -> INT_PTR {
    // The flag is set on purpose: after Cancel even a flagged change must be ignored.
    d.m_LineWidth = 40, d.m_WidthChanged = 1;
    return IDCANCEL;
  });
  Command(kFormatLine);
  EXPECT_EQ(box->m_LineWeight, 1);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultLine.LineWeight, 1);
  EXPECT_EQ(Undo()->GetSize(), steps);
  // The pending entry is cleared once the page has been laid out.
  EXPECT_EQ(page->GetPendingLayout(), nullptr);
}

TEST_F(LineFillCommands, TheRealLineDialogHandsBackOnlyWhatTheUserPickedAndNothingOnCancel) {
  CShapeObject* box = AddBox(m_root, 400, 600);
  m_view->AddToSelection(box, 1, 1);
  const INT_PTR steps = Undo()->GetSize();
  // Cancel comes first, so a change that leaked out of it would show up as a second step in the
  // count after the loop.
  for (INT_PTR answer : {IDCANCEL, IDOK}) {
    // No script is set for the dialog class here, so the real window is created and the driver
    // acts inside it.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [answer](HWND hwnd, const CString&) -> INT_PTR {
      // Selecting an entry by CB_SETCURSEL does not notify the parent window, so CBN_SELCHANGE is
      // sent by hand afterwards, as a user's click would cause it.
      HWND widths = ::GetDlgItem(hwnd, IDC_LINE_WIDTH);
      ::SendMessage(widths, CB_SETCURSEL, 7, 0);
      ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_LINE_WIDTH, CBN_SELCHANGE), reinterpret_cast<LPARAM>(widths));
      return answer;
    });
    Command(kFormatLine);
  }
  EXPECT_EQ(Undo()->GetSize(), steps + 1) << "the cancelled run added no step";
  EXPECT_EQ(LastStep(), (std::vector<Recorded>{{70, box}})) << "one weight change";
  // The entry at index 7 of the width list stands for a weight of 28.
  EXPECT_EQ(box->m_LineWeight, 28);
  EXPECT_EQ(box->m_LinePattern, 1);
}

// Seven commands share two dialogs and differ in the list that gets the focus. Each must open its
// own dialog with the right list and leave the other one closed.
TEST_F(LineFillCommands, EachCommandOpensItsDialogWithItsList) {
  struct Case {
    UINT command;
    bool line;
    int list;
  };
  const Case cases[] = {{32850, true, 0},  {32944, true, 1},  {32937, true, 2},  {32955, true, 4},
                        {33155, false, 0}, {32964, false, 1}, {32976, false, 2}};
  for (const Case& c : cases) {
    // Set back to -1 for each case, so the dialog that must not open is checked as well.
    int lineList = -1;
    int fillList = -1;
    int patterns = 0;
    // Set again in each turn, because the scripts refer to variables that live for one turn only.
    ScriptDialog<CLinePropDialog>([&](CLinePropDialog& d) -> INT_PTR {
      lineList = d.m_InitialFocus;
      return IDCANCEL;
    });
    ScriptDialog<CFillShadowDialog>([&](CFillShadowDialog& d) -> INT_PTR {
      fillList = d.m_InitialFocus;
      patterns = d.m_pPatterns != nullptr ? d.m_PatternCount : 0;
      return IDCANCEL;
    });
    Command(c.command);
    EXPECT_EQ(lineList, c.line ? c.list : -1) << c.command;
    EXPECT_EQ(fillList, c.line ? -1 : c.list) << c.command;
    if (!c.line) EXPECT_EQ(patterns, 37) << c.command;
  }
}

// First answers with OK, which copies the switches into the view, then with Cancel, which must
// leave them alone.
TEST_F(LineFillCommands, SnapCopiesTheSwitchesBothWaysAndAnOpenedGroupHasNoGuidesBox) {
  int shown[8] = {};
  int guides = -1;
  ScriptDialog<CSnapDialog>([&](CSnapDialog& d) -> INT_PTR {
    for (int i = 0; i < 8; ++i) shown[i] = d.m_Snap[i];
    guides = d.m_bGuidesEnabled;
    // Odd switches on and even ones off: a pattern that differs from the one shown, so the copy
    // back is visible.
    for (int i = 0; i < 8; ++i) d.m_Snap[i] = i % 2;
    return IDOK;
  });
  Command(32853);
  EXPECT_EQ(std::vector<int>(shown, shown + 8), (std::vector<int>{1, 0, 1, 0, 1, 0, 0, 1}));
  EXPECT_EQ(guides, 1);
  EXPECT_EQ(std::vector<int>(m_view->m_snapOptions, m_view->m_snapOptions + 8),
            (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));

  // The view shows the inside of a group: the Guides box is off.
  const int rootId = m_root->GetObjectId();
  // Another id makes the page's root look like an opened group without opening one. The real id is
  // put back before the checks, so the rest of the fixture finds its page as it was.
  m_root->SetObjectId(17);
  ScriptDialog<CSnapDialog>([&](CSnapDialog& d) -> INT_PTR {
    guides = d.m_bGuidesEnabled;
    d.m_Snap[0] = 1;
    return IDCANCEL;
  });
  Command(32853);
  m_root->SetObjectId(rootId);
  EXPECT_EQ(guides, 0);
  // Switch 0 was turned off by the first run, and the cancelled run tried to turn it on.
  EXPECT_EQ(m_view->m_snapOptions[0], 0) << "Cancel keeps the view's switches";
}

// The palette is changed outside the undo list: the document counts as modified, but no step is
// added, so a later Undo has nothing that would restore the colour.
TEST_F(LineFillCommands, APaletteChangeMarksTheDocumentModifiedAndUndoLeavesIt) {
  m_document->SetModifiedFlag(FALSE);
  const INT_PTR steps = Undo()->GetSize();
  int mode = -1;
  COLORREF shown = 0;
  const COLORREF was = m_document->m_Drawing.GetPaletteColor(5);
  ScriptDialog<CColorPaletteDialog>([&](CColorPaletteDialog& d) -> INT_PTR {
    mode = d.m_HasColors;
    // The dialog works on the colours in its grid; the drawing's own palette takes them over after
    // OK.
    shown = d.m_pGrid->m_Colors[5];
    d.m_pGrid->m_Colors[5] = RGB(1, 2, 3);
    return IDOK;
  });
  Command(32919);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(shown, was);
  EXPECT_EQ(m_document->m_Drawing.GetPaletteColor(5), RGB(1, 2, 3));
  EXPECT_TRUE(m_document->IsModified());
  EXPECT_EQ(Undo()->GetSize(), steps);
  m_document->Undo();
  EXPECT_EQ(m_document->m_Drawing.GetPaletteColor(5), RGB(1, 2, 3));
}

TEST_F(LineFillCommands, DocumentPropertiesEndsTheInPlaceEditFirst) {
  CShapeObject* box = AddBox(m_root, 400, 600);
  // The edit must really have begun, otherwise the null check after the command would hold without
  // proving anything.
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 1, 1));
  Command(32965);
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
}

TEST_F(LineFillCommands, AFailedDialogCreationShowsTheMemoryMessageAndChangesNothing) {
  CShapeObject* box = AddBox(m_root, 400, 600);
  m_view->AddToSelection(box, 1, 1);
  // Pairs each command with the switch that makes the creation of its own dialog fail.
  const std::vector<std::pair<UINT, std::function<void(bool)>>> cases = {
      {32850, CDialogFactory<CLinePropDialog>::SetCreationFails},
      {33155, CDialogFactory<CFillShadowDialog>::SetCreationFails},
      {32853, CDialogFactory<CSnapDialog>::SetCreationFails},
      {32919, CDialogFactory<CColorPaletteDialog>::SetCreationFails}};
  for (const auto& [command, fail] : cases) {
    fail(true);
    // Cleared for each command, so a change made by one case cannot be charged to the next.
    m_document->SetModifiedFlag(FALSE);
    std::vector<CString> shown;
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      shown.push_back(text);
      return IDOK;
    });
    Command(command);
    // Switched off before the checks, so a failing expectation cannot leave the next command with
    // a broken dialog.
    fail(false);
    // Comparing the whole list requires exactly one message, not just the right text somewhere.
    EXPECT_EQ(shown, std::vector<CString>{"There is not enough memory to complete current operation."}) << command;
    EXPECT_FALSE(m_document->IsModified()) << command;
  }
}

}  // namespace
