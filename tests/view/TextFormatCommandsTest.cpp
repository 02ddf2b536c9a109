// The map view's text format commands: where a change lands (the caret of
// an open edit, its range, or every selected text), the font-size box's
// parsing and its refusals, the size steps, the colour fallbacks, the
// alignments and what the font boxes show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controls/CColorGrid.h"
#include "app/controls/CComboEx.h"
#include "app/controls/CFontCombo.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/ToolsAndDragModes.h"
#include "mapstructure/CMapOperations.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/view/SelectionServicesSupport.h"
#include "tests/view/TextEditSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using services_support::ServicesFixture;
using text_edit_support::Block;

// Sends the view's text commands as window messages and reads the outcome in the character and
// paragraph runs, the drawing's defaults and the undo list. A test builds a shape, then selects it
// or opens an edit on it, and Command or Notify delivers the message. Values chosen at a caret or
// with nothing selected go to the drawing's defaults, which later typing picks up. The factory for
// map operations is static, so the fixture swaps it in and puts the former one back.
constexpr UINT kBold = 1176;
constexpr UINT kItalic = 1177;
constexpr UINT kUnderline = 1178;
constexpr UINT kTextColor = 1199;
constexpr UINT kTextBackground = 1250;
constexpr UINT kTransparentBackground = 1251;
constexpr UINT kIncreaseSize = 1173;
constexpr UINT kDecreaseSize = 1174;
constexpr UINT kAlignRight = 1181;
constexpr UINT kAlignBottom = 1185;
constexpr UINT kFontNameBox = 1187;
constexpr UINT kFontSizeBox = 1188;

// Hands the view the two font boxes of the test.
class FontBoxApplication : public ViewApplication {
 public:
  CFontCombo* GetFontNameCombo() override { return m_names; }
  CComboEx* GetFontSizeCombo() override { return m_sizes; }
  // Borrowed from the fixture. Both pointers stay null until CreateFontBoxes has made the windows,
  // and TearDown clears them again.
  CFontCombo* m_names = nullptr;
  CComboEx* m_sizes = nullptr;
};

class TextFormatCommands : public ServicesFixture {
 protected:
  void SetUp() override {
    // Typed text takes its formats through the structure controller.
    m_previousOperations = CPlexarDoc::SetMapOperationsFactory(nullptr);
    // Registered ahead of the base SetUp, so that it is in place before the document is used. The
    // factory taken out above is kept because a static setting would otherwise reach the tests
    // that follow.
    CMapOperations::RegisterWithDocuments();
    ServicesFixture::SetUp();
    m_view->m_pMapOperations = CMapOperations::Of(m_document);
    // Replaces the whole table. Courier New is left out on purpose: the name box offers it, and
    // the font name test needs a face the drawing lacks.
    text_edit_support::SetFontTable(m_document->m_Drawing, {CFontEntry("Arial", 0, 0), CFontEntry("Times New Roman", 0, 0)});
    m_editor = m_view->m_pTextEditor;
  }
  void TearDown() override {
    // An edit left open by a failed test is dropped first, while the view and its document still
    // exist.
    m_view->EndTextEdit(FALSE, FALSE);
    // Cleared before the windows are destroyed, so the view cannot be handed a box that is already
    // gone.
    m_application.m_names = nullptr;
    m_application.m_sizes = nullptr;
    m_names.DestroyWindow();
    m_sizes.DestroyWindow();
    ServicesFixture::TearDown();
    CPlexarDoc::SetMapOperationsFactory(m_previousOperations);
  }

  // The end is an exclusive byte offset, the size is in points, and the style adds up 1 for bold,
  // 2 for italic and 4 for underline.
  struct Run {
    int end;
    int size;
    int style;
  };
  // A box with text in the given character runs (font 0, colour 0) and one
  // paragraph; paragraphs lists further paragraph run ends.
  CShapeObject* AddText(CGroupObject* group, double x, const char* text, const std::vector<Run>& runs,
                        const std::vector<int>& paragraphs = {}) {
    CShapeObject* shape = AddBox(group, x, 600);
    CTextBlock* block = Block(shape);
    block->TheText.SetText(CString(text));
    for (const Run& r : runs) {
      auto* run = new CCharRun;
      run->m_EndPosition = r.end;
      run->Size.SetValue(r.size);
      run->Style.SetValue(static_cast<BYTE>(r.style));
      block->m_Character.Add(run);
    }
    // The text's length is added as the last end, so callers list only the earlier ones in
    // ascending order: {3} for "ab\ncd" gives paragraphs ending at 3 and 5.
    std::vector<int> ends = paragraphs;
    ends.push_back(block->GetText().GetLength());
    for (int end : ends) {
      auto* paragraph = new CParaRun;
      paragraph->m_EndPosition = end;
      block->m_Paragraf.Add(paragraph);
    }
    shape->SetShowText(1);
    return shape;
  }
  CShapeObject* AddText(double x, const char* text, int size, int style = 0) {
    return AddText(m_root, x, text, {{CString(text).GetLength(), size, style}});
  }
  // A branch topic (element type 2) whose last member carries the text.
  CGroupObject* AddTopic(double x, int style, CShapeObject** text) {
    auto* topic = Add(m_root, new CGroupObject, x, 700, 400, 200);
    topic->SetElementType(2);
    // A member without text comes first, so a command must look through the topic's members to
    // find the one to format.
    AddBox(topic, 100, 100);
    *text = AddText(topic, 300, "topic", {{5, 10, style}});
    return topic;
  }
  // Ends are exclusive, so the first run ending beyond position holds it: with ends 2 and 4,
  // position 2 is in the second run. The result is null past the last run, and callers dereference
  // it unchecked, so they must pass a position inside the text.
  static CCharRun* RunAt(CMapObject* shape, int position) {
    CTextBlock* block = Block(shape);
    for (int i = 0; i < block->GetCharRunCount(); ++i)
      if (block->GetCharRun(i)->m_EndPosition > position) return block->GetCharRun(i);
    return nullptr;
  }

  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  // The command with value in the high word of its first parameter.
  void Command(UINT id, UINT value = 0) { m_view->SendMessage(WM_COMMAND, MAKEWPARAM(id, value), 0); }
  // A notification from a control carries its code in the high word and the control's window in
  // the second parameter, which is 0 for a menu command.
  void Notify(UINT id, UINT code, CWnd& box) {
    m_view->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
  }
  // The codes of the last committed step in the order they were recorded.
  std::vector<int> LastStepCodes() {
    std::vector<int> codes;
    const CUndoStep* step = Undo()->GetAt(Undo()->GetSize() - 1);
    // Index 0 holds the action recorded last, so the walk starts at the far end. Without a step
    // the start value of -1 skips the loop and the list stays empty.
    for (INT_PTR i = step != nullptr ? step->GetSize() - 1 : -1; i >= 0; --i) codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }
  bool Edit(CShapeObject* shape, int start, int end) {
    // The point is only a pair here: x is the start of the range and y its end. Equal values make
    // a caret.
    const CPoint range(start, end);
    return m_view->BeginTextEdit(shape, &range, 0, 0) != FALSE;
  }
  // Adds to what is already selected, which is how tests select several objects. Loops therefore
  // clear the selection after each round.
  void Select(CMapObject* object) { m_view->AddToSelection(object, 1, 1); }
  // The update handler's answer: -1 disabled, else the check state.
  int Checked(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    // The value 2 is a marker that no test expects, so a handler which never sets the check cannot
    // pass for one that answers 0 or 1.
    ui.SetCheck(2);
    ui.DoUpdate(m_view, FALSE);
    return ui.IsEnabled() ? ui.GetCheck() : -1;
  }

  // An ASSERT leaves only the function it stands in, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void CreateFontBoxes() {
    ASSERT_TRUE(m_names.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                               CRect(0, 0, 160, 200), m_main, kFontNameBox));
    for (const char* face : {"Arial", "Courier New", "Times New Roman"}) m_names.AddFont(CString(face), 0, 0);
    ASSERT_TRUE(m_sizes.Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(170, 0, 230, 200), m_main,
                               kFontSizeBox));
    for (const char* size : {"8", "10", "12", "14"}) m_sizes.SetItemData(m_sizes.AddString(size), 1);
    // Handed over only after both windows exist, so the view never sees a half-made pair.
    m_application.m_names = &m_names;
    m_application.m_sizes = &m_sizes;
  }
  void TypeSize(const char* text) {
    // The list selection goes first, so that the typed text counts and not an item chosen earlier.
    m_sizes.SetCurSel(-1);
    m_sizes.SetWindowText(text);
  }
  // Answers the next palette dialog with a click on the swatch of index,
  // keeping the index it showed preselected.
  void ChooseSwatch(int index, int* preselected) {
    // Must be queued before the command is sent, because a modal dialog keeps the command from
    // returning until it is closed. The preselected variable has to live until then.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [this, index, preselected](HWND window, const CString&) {
      m_driver.Pump();
      auto* grid = dynamic_cast<CColorGrid*>(CWnd::FromHandle(window)->GetDlgItem(0xFFFF));
      if (grid == nullptr) return INT_PTR{0};
      *preselected = grid->GetSelection();
      const CPoint centre = CColorGrid::GetSwatchRect(index).CenterPoint();
      m_driver.MouseMove(grid->GetSafeHwnd(), centre);
      m_driver.Click(grid->GetSafeHwnd(), centre);
      return INT_PTR{0};
    });
  }
  CString ShownSize() {
    CString text;
    m_sizes.GetCurText(text);
    return text;
  }

  CPlexarDoc::MapOperationsFactory m_previousOperations = nullptr;
  FontBoxApplication m_application;
  CFontCombo m_names;
  CComboEx m_sizes;
  CRichEditEx* m_editor = nullptr;
};

TEST_F(TextFormatCommands, ACaretRecordsNothingARangeIsOneStepAndNoEditIsOneActionPerObject) {
  struct Case {
    UINT id;
    UINT value;
    std::function<bool(const CCharRun&)> changed;
  };
  // Size 13 lies between the steps 12 and 14, so both directions give a visible change. The runs
  // start with style 0 and colour 0, which none of the conditions accepts.
  const Case cases[] = {
      {kBold, 0, [](const CCharRun& r) { return r.Style.GetValue() == 1; }},
      {kItalic, 0, [](const CCharRun& r) { return r.Style.GetValue() == 2; }},
      {kUnderline, 0, [](const CCharRun& r) { return r.Style.GetValue() == 4; }},
      {kTextColor, 5, [](const CCharRun& r) { return r.Color.GetValue() == 5; }},
      {kIncreaseSize, 0, [](const CCharRun& r) { return r.Size.GetValue() == 14; }},
      {kDecreaseSize, 0, [](const CCharRun& r) { return r.Size.GetValue() == 12; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Caret: the text and the undo list stay as they are.
    CShapeObject* shape = AddText(400, "abcdef", 13);
    // The text must stay one unchanged run here: at a caret the choice is only remembered for the
    // next typing.
    ASSERT_TRUE(Edit(shape, 2, 2));
    INT_PTR steps = Undo()->GetSize();
    Command(c.id, c.value);
    EXPECT_EQ(Undo()->GetSize(), steps);
    EXPECT_EQ(Block(shape)->GetCharRunCount(), 1);
    EXPECT_FALSE(c.changed(*RunAt(shape, 2)));
    m_view->EndTextEdit(FALSE, FALSE);

    // Range: one step bracketed by the editor's range; only the range changes.
    ASSERT_TRUE(Edit(shape, 1, 3));
    steps = Undo()->GetSize();
    Command(c.id, c.value);
    ASSERT_EQ(Undo()->GetSize(), steps + 1);
    // The range's marks are 90 at the start and 89 at the end. Action 81 between them is searched
    // for, not counted, so the check does not depend on how many actions the range needs.
    const std::vector<int> codes = LastStepCodes();
    EXPECT_EQ(codes.front(), 90);
    EXPECT_EQ(codes.back(), 89);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 81), codes.end());
    // Range 1 to 3 covers characters 1 and 2. Their neighbours 0 and 3 are read too, since a wrong
    // split of the run would show there first.
    EXPECT_FALSE(c.changed(*RunAt(shape, 0)));
    EXPECT_TRUE(c.changed(*RunAt(shape, 1)));
    EXPECT_TRUE(c.changed(*RunAt(shape, 2)));
    EXPECT_FALSE(c.changed(*RunAt(shape, 3)));
    m_view->EndTextEdit(FALSE, FALSE);

    // No edit: action 81 on each selected object, the whole text.
    CShapeObject* a = AddText(400, "abc", 13);
    CShapeObject* b = AddText(900, "de", 13);
    Select(a);
    Select(b);
    steps = Undo()->GetSize();
    Command(c.id, c.value);
    ASSERT_EQ(Undo()->GetSize(), steps + 1);
    // One action for each object and no range marks, as no editor is open, yet both share a single
    // undo step.
    EXPECT_EQ(LastStepCodes(), (std::vector<int>{81, 81}));
    for (CShapeObject* s : {a, b}) {
      EXPECT_EQ(Block(s)->GetCharRunCount(), 1);
      EXPECT_TRUE(c.changed(*RunAt(s, 0)));
    }
    m_view->ClearSelection(-1);
  }
}

TEST_F(TextFormatCommands, BoldAtACaretChangesNoTextAndTheNextTypedCharacterIsBold) {
  CShapeObject* shape = AddText(400, "abcd", 12);
  ASSERT_TRUE(Edit(shape, 2, 2));
  Command(kBold);
  EXPECT_EQ(Block(shape)->GetCharRunCount(), 1);
  // The choice is held in the drawing's default run, from which the typed character then takes its
  // style.
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Style.GetValue(), TextStyleBold);
  m_driver.TypeText(m_editor->GetSafeHwnd(), "X");
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, FALSE));
  // The "X" lands at position 2 and gets a run of its own; positions 1 and 3 prove that the bold
  // did not spread to either side.
  EXPECT_EQ(Block(shape)->GetText(), "abXcd");
  EXPECT_EQ(RunAt(shape, 1)->Style.GetValue(), 0);
  EXPECT_EQ(RunAt(shape, 2)->Style.GetValue(), TextStyleBold);
  EXPECT_EQ(RunAt(shape, 3)->Style.GetValue(), 0);
}

TEST_F(TextFormatCommands, BoldOverTopicsFollowsTheFirstTopicsText) {
  for (int firstStyle : {1, 0}) {
    SCOPED_TRACE(firstStyle);
    CShapeObject* first = nullptr;
    CShapeObject* second = nullptr;
    // The two topics start with opposite styles. If each toggled its own, they would end opposite
    // again; following the first, both get its inverse. With a bold first topic both end plain,
    // with a plain one both end bold.
    Select(AddTopic(400, firstStyle, &first));
    Select(AddTopic(1200, firstStyle ^ TextStyleBold, &second));
    Command(kBold);
    const int expected = firstStyle ^ TextStyleBold;
    EXPECT_EQ(RunAt(first, 0)->Style.GetValue(), expected);
    EXPECT_EQ(RunAt(second, 0)->Style.GetValue(), expected) << "the second follows the first";
    m_view->ClearSelection(-1);
  }
}

TEST_F(TextFormatCommands, TheSizeBoxReadsPointsOrAUnitOfTheUnitsTable) {
  struct Case {
    const char* text;
    int size;
  };
  // Results fit adding 0.5 and cutting the fraction: 12.4 becomes 12.9 and gives 12, 12.5 gives
  // 13, while -3 becomes -2.5 and gives -2. A centimetre is 72 / 2.54 = 28.3 points, so 28. An
  // unknown unit is ignored and the number read as points. Huge values are held at 1639 either
  // way.
  const Case cases[] = {
      {"12", 12},  {"12 pt", 12}, {" 12.5", 13}, {"12.4", 12},  {"1 cm", 28},   {"1 in", 72},    {"12 furlongs", 12},
      {"0", 0},    {"0.4", 0},    {"abc", 0},    {"", 0},       {"-3", -2},     {"-0.7", 0},     {"1e9", 1639},
      {"-1e9", -1639},
  };
  for (const Case& c : cases) EXPECT_EQ(CPlexarView::ParseFontSize(CString(c.text)), c.size) << "'" << c.text << "'";
}

TEST_F(TextFormatCommands, TheSizeBoxAppliesWholePointsUpToTheLargestARunHoldsAndRefusesTheRest) {
  ASSERT_NO_FATAL_FAILURE(CreateFontBoxes());
  CShapeObject* shape = AddText(400, "abc", 10);
  Select(shape);
  struct Case {
    const char* typed;
    int size;             // the run's size afterwards
    const char* message;  // null: accepted
    const char* shown;
  };
  // The order matters, since all cases work on one shape: the refused entries must leave the 1638
  // that the third case set. Zero and text that is no number share one message, a negative size
  // has another.
  const Case cases[] = {
      {"1 cm", 28, nullptr, "28"},
      {"14", 14, nullptr, "14"},
      {"5000", 1638, nullptr, "1638"},
      {"0", 1638, "The number is not valid !", "0"},
      {"abc", 1638, "The number is not valid !", "abc"},
      {"-3", 1638, "The Font Size must be integer positive number.", "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<CString> shown;
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      shown.push_back(text);
      return IDOK;
    });
    const INT_PTR steps = Undo()->GetSize();
    // A refused size sets this flag, which would otherwise carry over into the next round.
    m_view->m_IgnoreNextClick = 0;
    TypeSize(c.typed);
    // Leaving the box is what applies its text; typing alone changes nothing in the shape.
    Notify(kFontSizeBox, CBN_KILLFOCUS, m_sizes);
    EXPECT_EQ(RunAt(shape, 0)->Size.GetValue(), c.size);
    // An accepted entry is rewritten as the points applied, so "1 cm" turns into "28". A refused
    // one stays as typed.
    EXPECT_STREQ(ShownSize(), c.shown);
    if (c.message == nullptr) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(Undo()->GetSize(), steps + 1);
      EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Size.GetValue(), c.size);
      EXPECT_EQ(m_view->m_IgnoreNextClick, 0);
    } else {
      EXPECT_EQ(shown, std::vector<CString>{c.message});
      EXPECT_EQ(Undo()->GetSize(), steps);
      EXPECT_EQ(m_view->m_IgnoreNextClick, 1) << "the press that answered is swallowed";
    }
  }
}

TEST_F(TextFormatCommands, SizeStepsFollowTheFontSizeList) {
  struct Case {
    int size;
    UINT command;
    int expected;
  };
  // The list runs from 6 to 72. Size 5 below it steps up to 6, and 80 above it steps down to 72
  // but has nowhere to go upwards.
  const Case cases[] = {
      {6, kDecreaseSize, 6}, {13, kIncreaseSize, 14}, {80, kIncreaseSize, 80},
      {80, kDecreaseSize, 72}, {5, kIncreaseSize, 6},  {72, kIncreaseSize, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.command);
    CShapeObject* shape = AddText(400, "abc", c.size);
    Select(shape);
    const INT_PTR steps = Undo()->GetSize();
    Command(c.command);
    EXPECT_EQ(RunAt(shape, 0)->Size.GetValue(), c.expected);
    // A step that leaves the size as it was, such as 72 upwards, must not add an undo step that
    // would undo nothing.
    EXPECT_EQ(Undo()->GetSize(), steps + (c.expected != c.size ? 1 : 0));
    m_view->ClearSelection(-1);
  }
}

TEST_F(TextFormatCommands, ARangeStepsEachRunFromItsOwnSizeAndLeavesFormulaSizes) {
  CShapeObject* shape = AddText(m_root, 400, "abcdefgh", {{2, 10, 0}, {4, 13, 0}, {6, 72, 0}, {8, 20, 0}});
  // Marks the size of the last run as held by a formula, which the command has to leave alone
  // although the range covers that run.
  Block(shape)->GetCharRun(3)->Size.SetStateBits(CellUserFormula);
  ASSERT_TRUE(Edit(shape, 1, 8));
  Command(kIncreaseSize);
  // Character 0 lies outside the range, so the first run is split: its first character keeps 10
  // and the second goes to 11. That makes five runs, which the undo below must bring back to four.
  EXPECT_EQ(RunAt(shape, 0)->Size.GetValue(), 10);
  EXPECT_EQ(RunAt(shape, 1)->Size.GetValue(), 11);
  EXPECT_EQ(RunAt(shape, 3)->Size.GetValue(), 14);
  EXPECT_EQ(RunAt(shape, 5)->Size.GetValue(), 72);
  EXPECT_EQ(RunAt(shape, 7)->Size.GetValue(), 20) << "a size held by a formula";
  // Ending without saving does not take the size change back. It is already a step of its own, so
  // the undo that follows is what removes it.
  m_view->EndTextEdit(FALSE, FALSE);
  m_document->Undo();
  EXPECT_EQ(Block(shape)->GetCharRunCount(), 4) << "undo joins the runs the range split";
  EXPECT_EQ(RunAt(shape, 1)->Size.GetValue(), 10);
  EXPECT_EQ(RunAt(shape, 3)->Size.GetValue(), 13);
}

TEST_F(TextFormatCommands, ColourIndexesOutsideThePaletteFallBack) {
  CShapeObject* shape = AddText(400, "abc", 10);
  // A start value other than 0, so that the fall back to 0 can be seen as a change.
  RunAt(shape, 0)->Color.SetValue(7);
  Select(shape);
  CDrawing& drawing = m_document->m_Drawing;
  Command(kTextColor, 300);
  EXPECT_EQ(RunAt(shape, 0)->Color.GetValue(), 0);
  EXPECT_EQ(drawing.m_DefaultCharRun.Color.GetValue(), 0);
  Command(kTextColor, 9);
  EXPECT_EQ(RunAt(shape, 0)->Color.GetValue(), 9);

  struct Case {
    UINT id;
    UINT value;
    int background;
  };
  // Backgrounds are stored as palette index + 1, with 0 for none. Index 3 is stored as 4, while
  // 300 falls back to white, index 15, and is stored as 16. Text colours have no such offset and
  // fall back to 0.
  const Case cases[] = {{kTextBackground, 300, 16}, {kTextBackground, 3, 4}, {kTransparentBackground, 0, 0}};
  for (const Case& c : cases) {
    Command(c.id, c.value);
    EXPECT_EQ(Block(shape)->TextBkgnd.GetValue(), c.background) << c.value;
    EXPECT_EQ(drawing.m_DefaultTextBlock.TextBkgnd.GetValue(), c.background) << c.value;
  }
}

TEST_F(TextFormatCommands, ThePaletteDialogsPreselectTheFirstTextsColours) {
  const UINT moreTextColors = 32992;
  const UINT moreBackgrounds = 32993;
  // Neither an index nor the -1 that stands for nothing preselected, so a first dialog that never
  // opened cannot satisfy the check.
  int preselected = -2;
  ChooseSwatch(20, &preselected);
  Command(moreTextColors);
  EXPECT_EQ(preselected, 0) << "nothing selected: the default";
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Color.GetValue(), 20);

  CShapeObject* shape = AddText(400, "abc", 10);
  RunAt(shape, 0)->Color.SetValue(7);
  Select(shape);
  ChooseSwatch(12, &preselected);
  Command(moreTextColors);
  EXPECT_EQ(preselected, 7);
  EXPECT_EQ(RunAt(shape, 0)->Color.GetValue(), 12);

  // No background shows as white (15); a background shows its index.
  ChooseSwatch(3, &preselected);
  Command(moreBackgrounds);
  EXPECT_EQ(preselected, 15);
  // Swatch 3 is stored as 4, and the next dialog has to take the 1 off again to preselect 3.
  EXPECT_EQ(Block(shape)->TextBkgnd.GetValue(), 4);
  ChooseSwatch(5, &preselected);
  Command(moreBackgrounds);
  EXPECT_EQ(preselected, 3);
  EXPECT_EQ(Block(shape)->TextBkgnd.GetValue(), 6);

  // While editing nothing is preselected.
  ASSERT_TRUE(Edit(shape, 0, 3));
  ChooseSwatch(9, &preselected);
  Command(moreTextColors);
  // The run's colour is 12 at this point, so -1 shows that an open edit does not look at the
  // text's colour. The chosen colour still reaches the selected range.
  EXPECT_EQ(preselected, -1);
  EXPECT_EQ(RunAt(shape, 1)->Color.GetValue(), 9);
}

TEST_F(TextFormatCommands, AnAlignmentAtACaretChangesItsParagraphAsOneStep) {
  // Byte 3 starts the second paragraph; the editor counts its mark as one.
  CShapeObject* shape = AddText(m_root, 400, "ab\ncd", {{5, 10, 0}}, {3});
  // Caret 4 stands between "c" and "d", so the second paragraph is the one to change.
  ASSERT_TRUE(Edit(shape, 4, 4));
  const INT_PTR steps = Undo()->GetSize();
  Command(kAlignRight);
  ASSERT_EQ(Undo()->GetSize(), steps + 1);
  // The same marks 90 and 89 as for a character range, with action 92 for the paragraph between
  // them.
  EXPECT_EQ(LastStepCodes(), (std::vector<int>{90, 92, 89}));
  EXPECT_EQ(Block(shape)->GetParagraphRun(0)->HAlign.GetValue(), 0);
  EXPECT_EQ(Block(shape)->GetParagraphRun(1)->HAlign.GetValue(), 2);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultParaRun.HAlign.GetValue(), 2);
  PARAFORMAT format{};
  format.cbSize = sizeof format;
  // The open control is checked besides the block, as it shows its own copy of the alignment. The
  // first paragraph must still be left aligned there.
  m_editor->SetSel(4, 4);
  m_editor->GetParaFormat(format);
  EXPECT_EQ(format.wAlignment, PFA_RIGHT);
  m_editor->SetSel(0, 0);
  m_editor->GetParaFormat(format);
  EXPECT_EQ(format.wAlignment, PFA_LEFT);
}

TEST_F(TextFormatCommands, AVerticalAlignmentHeldByAFormulaStays) {
  CShapeObject* held = AddText(400, "abc", 10);
  CShapeObject* plain = AddText(900, "de", 10);
  // The value 1 differs from both the 2 and the 0 that the commands below apply, so any change to
  // the held cell would show.
  Block(held)->VerticalAlign.SetValue(1);
  Block(held)->VerticalAlign.SetStateBits(CellUserFormula);

  ASSERT_TRUE(Edit(held, 0, 0));
  const INT_PTR steps = Undo()->GetSize();
  Command(kAlignBottom);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Block(held)->VerticalAlign.GetValue(), 1);
  EXPECT_EQ(m_editor->m_nVertAlign, 1);
  m_view->EndTextEdit(FALSE, FALSE);

  Select(held);
  Select(plain);
  // The held block is skipped without stopping the command: the other block and the drawing's
  // default still take the new alignment.
  Command(kAlignBottom);
  EXPECT_EQ(Block(held)->VerticalAlign.GetValue(), 1);
  EXPECT_EQ(Block(plain)->VerticalAlign.GetValue(), 2);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultTextBlock.VAlign.GetValue(), 2);

  ASSERT_TRUE(Edit(plain, 0, 0));
  // Two below the bottom command is the one for the top, stored as 0. The editor's own copy has to
  // follow while the edit is open.
  Command(kAlignBottom - 2);
  EXPECT_EQ(Block(plain)->VerticalAlign.GetValue(), 0);
  EXPECT_EQ(m_editor->m_nVertAlign, 0);
}

TEST_F(TextFormatCommands, TheFontNameBoxAppliesTheDrawingsFontOrItsFirst) {
  ASSERT_NO_FATAL_FAILURE(CreateFontBoxes());
  CShapeObject* shape = AddText(400, "abc", 10);
  Select(shape);
  // Courier New is in the box but not in the drawing's table, so the first font, index 0, is used
  // in its place.
  for (const auto& [face, font] : {std::pair<const char*, int>{"Times New Roman", 1}, {"Courier New", 0}}) {
    m_names.SetCurSel(m_names.FindFont(CString(face), 0));
    // Index 5 is the result of neither case, so a command that did nothing would not go unnoticed
    // in any round.
    RunAt(shape, 0)->Font.SetValue(5);
    Notify(kFontNameBox, CBN_KILLFOCUS, m_names);
    EXPECT_EQ(RunAt(shape, 0)->Font.GetValue(), font) << face;
    EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Font.GetValue(), font) << face;
  }
}

TEST_F(TextFormatCommands, TheFontBoxesShowTheFirstTextUnlessTheUserTypesInThem) {
  ASSERT_NO_FATAL_FAILURE(CreateFontBoxes());
  CShapeObject* shape = AddText(400, "abc", 14);
  RunAt(shape, 0)->Font.SetValue(1);
  Select(shape);
  m_view->UpdateFontCombos();
  CString face;
  BYTE charset = 0;
  ASSERT_TRUE(m_names.GetCurFont(face, charset));
  EXPECT_STREQ(face, "Times New Roman");
  EXPECT_STREQ(ShownSize(), "14");

  // The box with the focus keeps what the user has typed or chosen there.
  RunAt(shape, 0)->Size.SetValue(8);
  RunAt(shape, 0)->Font.SetValue(0);
  // Only the name box has the focus. The run now has font 0 and size 8, so the name box must keep
  // the old face while the size box, without the focus, goes on to 8.
  m_names.SetFocus();
  m_view->UpdateFontCombos();
  ASSERT_TRUE(m_names.GetCurFont(face, charset));
  EXPECT_STREQ(face, "Times New Roman");
  EXPECT_STREQ(ShownSize(), "8");
}

TEST_F(TextFormatCommands, TheTextToolsAndF2) {
  const UINT editTextTool = 1189;
  const UINT textBoxTool = 1190;
  const UINT editText = 32851;
  Command(textBoxTool);
  EXPECT_EQ(m_context->m_Tool, ToolTextBox);
  Command(editTextTool);
  EXPECT_EQ(m_context->m_Tool, ToolEditText);
  // The tool in use before the switch is remembered, which is why the text box tool was chosen
  // first.
  EXPECT_EQ(m_view->m_PreviousTool, ToolTextBox);
  EXPECT_EQ(Checked(editTextTool), 1);
  EXPECT_EQ(Checked(textBoxTool), 0);

  CShapeObject* hidden = AddText(400, "abc", 10);
  hidden->SetShowText(0);
  CShapeObject* shown = AddText(900, "def", 10);
  Select(hidden);
  EXPECT_EQ(Checked(editText), -1) << "no text shown, nothing to edit";
  m_view->ClearSelection(-1);
  Select(shown);
  EXPECT_NE(Checked(editText), -1);
  // F2 goes to the view to open the edit and to the editor to close it, since each window sees
  // only the keys sent to it.
  m_view->SetFocus();
  m_driver.PressKey(m_view->GetSafeHwnd(), VK_F2);
  EXPECT_EQ(m_view->m_pEditedShape, shown);
  m_driver.PressKey(m_editor->GetSafeHwnd(), VK_F2);
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
}

TEST_F(TextFormatCommands, ChecksFollowTheFirstTextOrTheEditorsSelection) {
  CShapeObject* shape = AddText(m_root, 400, "abcd", {{2, 10, TextStyleBold}, {4, 10, TextStyleItalic}});
  Block(shape)->GetParagraphRun(0)->HAlign.SetValue(2);
  Block(shape)->VerticalAlign.SetValue(2);
  Select(shape);
  struct Case {
    UINT id;
    // Keep first, second and both next to each other and in the order of the ranges below, because
    // the loop indexes them starting from the address of first.
    int idle, first, second, both;  // not editing; editing (0, 2), (2, 4), (0, 4)
  };
  // Without an edit the first run decides, so bold is checked and italic is not. Over (0, 4)
  // neither is, as each covers only half of the range. The alignments belong to the whole text and
  // are the same in every column.
  const Case cases[] = {
      {kBold, 1, 1, 0, 0},  {kItalic, 0, 0, 1, 0},       {kUnderline, 0, 0, 0, 0},
      {1179, 0, 0, 0, 0},   {kAlignRight, 1, 1, 1, 1},    {1183, 0, 0, 0, 0},
      {kAlignBottom, 1, 1, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Checked(c.id), c.idle) << c.id;
  const std::pair<int, int> ranges[] = {{0, 2}, {2, 4}, {0, 4}};
  for (int r = 0; r < 3; ++r) {
    ASSERT_TRUE(Edit(shape, ranges[r].first, ranges[r].second));
    for (const Case& c : cases) EXPECT_EQ(Checked(c.id), (&c.first)[r]) << c.id << " in range " << r;
    m_view->EndTextEdit(FALSE, FALSE);
  }
}

}  // namespace
