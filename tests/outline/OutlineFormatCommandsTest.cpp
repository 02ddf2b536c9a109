// The outline's text-format commands on a real document: the three ways
// (insertion format, the edited range with undo, the selected topics), the
// size box with units, font size steps, the background, and every command
// with no map window open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/CComboEx.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "core/TextFormatChanges.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "dialogs/CTextSheet.h"
#include "dialogs/DialogCreation.h"
#include "tests/outline/OutlineEditorSupport.h"
#include "tests/support/ScriptedDialog.h"

using namespace outline_editor_support;

namespace {

// Hands the commands the font-size box of the test.
class FormatBoxApplication : public IPlexarApplication {
 public:
  // Takes over as the process's application for as long as the object lives and remembers the one
  // it replaced, which the destructor puts back.
  FormatBoxApplication() : m_previous(SetPlexarApplication(this)) {}
  ~FormatBoxApplication() override { SetPlexarApplication(m_previous); }
  FormatBoxApplication(const FormatBoxApplication&) = delete;
  FormatBoxApplication& operator=(const FormatBoxApplication&) = delete;
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return m_flags; }
  CComboEx* GetFontSizeCombo() override { return m_sizes; }

  CApplicationFlags m_flags;
  CComboEx* m_sizes = nullptr;

 private:
  IPlexarApplication* m_previous;
};

// Records what OnUpdate reports for one command. The starting values can be told from an answer:
// checked stays -1 if SetCheck is not called, and enabled turns TRUE only through Enable.
class CheckRecorder : public CCmdUI {
 public:
  void SetCheck(int check) override { checked = check; }
  void Enable(BOOL on = TRUE) override { enabled = on; }
  int checked = -1;
  BOOL enabled = FALSE;
};

class OutlineFormats : public OutlineEditorFixture {
 protected:
  // The box is withdrawn from the commands before its window goes, and the window, a child of
  // m_main, goes before the base fixture takes down the rest. A test that made no box has no
  // window to destroy.
  void TearDown() override {
    m_application.m_sizes = nullptr;
    if (::IsWindow(m_sizes.GetSafeHwnd())) m_sizes.DestroyWindow();
    OutlineEditorFixture::TearDown();
  }
  COutlineTextEditor& Editor() { return m_view->m_editor; }
  COutlineFormatCommands& Commands() { return m_view->m_commands; }
  static const CCharRun* RunOf(CMapObject* topic, int index) { return Block(topic)->GetCharRun(index); }
  // One size per run in text order, so comparing with a vector checks the number of runs too: {12,
  // 24, 12} says that one run was split into three.
  static std::vector<int> Sizes(CMapObject* topic) {
    std::vector<int> sizes;
    for (int i = 0; i < Block(topic)->GetCharRunCount(); ++i) sizes.push_back(RunOf(topic, i)->Size.GetValue());
    return sizes;
  }
  // Types text into the size box and lets it lose the focus; the message
  // shown, if any, in message.
  void EnterSize(const char* text, CString* message) {
    if (!::IsWindow(m_sizes.GetSafeHwnd())) {
      ASSERT_TRUE(m_sizes.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 100, 200), m_main, 1188));
      m_application.m_sizes = &m_sizes;
    }
    m_sizes.SetWindowText(text);
    // The answer has to be queued before the command, because the message box opens inside
    // OnFontSizeChange. When the size is accepted no box appears and message keeps its old
    // content.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [message](HWND, const CString& shown) -> INT_PTR {
      *message = shown;
      return IDOK;
    });
    Commands().OnFontSizeChange();
  }

  FormatBoxApplication m_application;
  CComboEx m_sizes;
};

}  // namespace

TEST_F(OutlineFormats, BoldOnTwoTopicsGivesBothTheOppositeOfTheFirst) {
  // A run is written as the text position where it ends, its font, its size and, where given, its
  // style and colour: {3, 0, 12} covers all of "one" with font 0 at size 12.
  CShapeObject* first = AddTopic("one", {{3, 0, 12}});
  CShapeObject* second = AddTopic("two", {{3, 0, 12}}, 3);
  // The first row plain and the second bold, then the other way round.
  for (const int firstStyle : {0, 1}) {
    Block(first)->GetCharRun(0)->Style.SetValue(static_cast<BYTE>(firstStyle));
    Block(second)->GetCharRun(0)->Style.SetValue(static_cast<BYTE>(firstStyle ^ 1));
    SelectTopics({first, second});
    // Bit 0 of the style is bold, and the first topic decides for both. With 0 and 1 to begin
    // with, both must end at 1; toggling each topic by itself would give 1 and 0.
    const int wanted = firstStyle ^ 1;
    const INT_PTR steps = Undo()->GetPosition();
    Commands().OnCommand(COutlineFormatCommands::kBold, 0);
    EXPECT_EQ(RunOf(first, 0)->Style.GetValue() & 1, wanted) << firstStyle;
    EXPECT_EQ(RunOf(second, 0)->Style.GetValue() & 1, wanted) << firstStyle;
    EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Style.GetValue() & 1, wanted) << firstStyle;
    EXPECT_EQ(Undo()->GetPosition(), steps + 1);
    CheckRecorder check;
    check.m_nID = COutlineFormatCommands::kBold;
    Commands().OnUpdate(&check);
    EXPECT_EQ(check.checked, wanted) << firstStyle;
    m_document->Undo();
    EXPECT_EQ(RunOf(first, 0)->Style.GetValue() & 1, firstStyle);
    EXPECT_EQ(RunOf(second, 0)->Style.GetValue() & 1, firstStyle ^ 1);
  }
}

TEST_F(OutlineFormats, SizeBoxTextsWithUnitsAndTheirMessages) {
  struct Case {
    const char* text;
    int size;
  };
  // Lengths are turned into whole points: 12 mm is 12 / 25.4 * 72 = 34.02, so 34, and a plain 10.4
  // gives 10. Two results are not sizes: 0 stands for text that is no number and -2 for a number
  // that is not positive.
  const Case cases[] = {{"12mm", 34}, {"12", 12}, {"10.4", 10}, {"abc", 0}, {"-3", -2}, {"1in", 72}};
  for (const Case& c : cases) EXPECT_EQ(COutlineFormatCommands::ParseFontSize(CString(c.text)), c.size) << c.text;

  CShapeObject* topic = AddTopic("size", {{4, 0, 12}});
  SelectTopics({topic});
  const std::string before = Dump();
  CString message;
  EnterSize("abc", &message);
  EXPECT_EQ(message, CString("The number is not valid !"));
  EnterSize("-3", &message);
  EXPECT_EQ(message, CString("The Font Size must be integer positive number."));
  EXPECT_EQ(Dump(), before);
  // The last refusal's text is still in message, and an accepted size writes nothing there, so it
  // must be emptied for the next check to mean anything.
  message.Empty();
  EnterSize("12mm", &message);
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_EQ(Sizes(topic), std::vector<int>{34});
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Size.GetValue(), 34);
}

TEST_F(OutlineFormats, IncreaseOverARangeStepsEachRunAndSetsTheDefaultOnlyForOne) {
  // Three runs, the middle at the top of the size list: it stays.
  CShapeObject* topic = AddTopic("aabbcc", {{2, 0, 10}, {4, 0, 72}, {6, 0, 12}});
  const int defaultSize = m_document->m_Drawing.m_DefaultCharRun.Size.GetValue();
  const std::string before = Dump();
  ASSERT_TRUE(EditAt(topic, 0));
  Control()->SetSel(0, 6);
  Commands().OnCommand(COutlineFormatCommands::kIncreaseFontSize, 0);
  // Each run takes its own step along the size list and not a fixed amount: 10 goes to 11, 12 to
  // 14, and 72 has no larger size to go to.
  EXPECT_EQ(Sizes(topic), (std::vector<int>{11, 72, 14}));
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Size.GetValue(), defaultSize);
  // The control shows the new sizes, and the selection is kept.
  Control()->SetSel(0, 2);
  CHARFORMAT shown{};
  shown.cbSize = sizeof shown;
  Control()->GetSelectionCharFormat(shown);
  EXPECT_EQ(shown.yHeight, Editor().PointsToTwips(11));
  m_document->Undo();
  // The whole dump can be compared here because the change over several runs left the default size
  // untouched.
  EXPECT_EQ(Dump(), before);

  // Within one run: that run only, and the default follows it.
  Control()->SetSel(4, 5);
  Commands().OnCommand(COutlineFormatCommands::kIncreaseFontSize, 0);
  // Only the first c was selected, so the run of size 12 is split: that letter steps to 14 and the
  // last one keeps 12.
  EXPECT_EQ(Sizes(topic), (std::vector<int>{10, 72, 14, 12}));
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Size.GetValue(), 14);
}

TEST_F(OutlineFormats, ASizeBeyondTheTwipsLimitShowsAtTheLimitAndIsKept) {
  CShapeObject* topic = AddTopic("big", {{3, 0, 12}});
  ASSERT_TRUE(EditAt(topic, 0));
  Control()->SetSel(0, 3);
  CString message;
  EnterSize("1600", &message);
  EXPECT_EQ(Sizes(topic), std::vector<int>{1600});
  Control()->SetSel(0, 3);
  CHARFORMAT shown{};
  shown.cbSize = sizeof shown;
  Control()->GetSelectionCharFormat(shown);
  // A bare twenty twips to the point would make 32000 of 1600, still under 32760, so the limit is
  // reached only because the editor's conversion gives a larger figure.
  EXPECT_EQ(shown.yHeight, 32760);
}

TEST_F(OutlineFormats, TransparentBackgroundWhileEditingShowsEntry15OrItsInverse) {
  CDrawing& drawing = m_document->m_Drawing;
  for (int textColor : {0, 15}) {
    CShapeObject* topic = AddTopic("bg", {{2, 0, 12, 0, textColor}});
    Block(topic)->TextBkgnd.SetValue(5);
    ASSERT_TRUE(EditAt(topic, 0));
    Commands().OnCommand(COutlineFormatCommands::kTransparentBackground, 0);
    EXPECT_EQ(Block(topic)->TextBkgnd.GetValue(), 0);
    const COLORREF entry = drawing.GetPaletteColor(15);
    // SetBackgroundColor returns the colour it replaces, which is how the test reads what was
    // shown. Text of colour 15 would vanish on entry 15, so the inverse is expected there. The
    // mask drops the top byte that ~ fills: an entry of 0xFFFFFF would turn into 0 and not
    // 0xFF000000.
    EXPECT_EQ(Control()->SetBackgroundColor(FALSE, 0), textColor == 15 ? (~entry & 0xFFFFFF) : entry) << textColor;
    Editor().EndEdit();
  }
}

TEST_F(OutlineFormats, TypingAfterBoldAtTheCaretUndoesExactly) {
  CShapeObject* topic = AddTopic("abcd", {{4, 0, 12}});
  const std::string before = Dump();
  ASSERT_TRUE(EditAt(topic, 2));
  Commands().OnCommand(COutlineFormatCommands::kBold, 0);
  // Only the insertion format: nothing changed yet.
  EXPECT_EQ(Block(topic)->GetCharRunCount(), 1);
  Type("x");
  EXPECT_EQ(Block(topic)->GetText(), CString("abxcd"));
  // The letter typed between b and c takes the bold format, which splits the run into ab, x and
  // cd.
  ASSERT_EQ(Block(topic)->GetCharRunCount(), 3);
  EXPECT_EQ(RunOf(topic, 1)->Style.GetValue() & 1, 1);
  const INT_PTR typed = Undo()->GetPosition();
  m_document->Undo();
  EXPECT_EQ(Undo()->GetPosition(), typed - 1);
  // The default style the command set stays; the text and runs come back.
  std::string expected = before;
  // The third number of the default run is its style. Patching only these 18 characters of the
  // earlier dump lets the rest be compared exactly; were they not in the dump, find would return
  // npos and replace would throw.
  expected.replace(expected.find("default {0,10,0,0}"), 18, "default {0,10,1,0}");
  EXPECT_EQ(Dump(), expected);
}

TEST_F(OutlineFormats, EveryCommandWorksWithNoMapWindow) {
  // The view has no map window beside it; not editing, each command goes
  // to the selected topic.
  m_view->m_formatContext = &m_context;
  CShapeObject* topic = AddTopic("all", {{3, 0, 12}});
  SelectTopics({topic});
  // The order makes the end state predictable: the size goes up from 12 to 14 and back, the three
  // style commands set one bit each, giving 7, and of the alignments left comes last, leaving 0.
  const UINT commands[] = {COutlineFormatCommands::kIncreaseFontSize, COutlineFormatCommands::kDecreaseFontSize,
                           COutlineFormatCommands::kBold,            COutlineFormatCommands::kItalic,
                           COutlineFormatCommands::kUnderline,       COutlineFormatCommands::kAlignCenter,
                           COutlineFormatCommands::kAlignRight,      COutlineFormatCommands::kAlignLeft,
                           COutlineFormatCommands::kTransparentBackground};
  for (UINT id : commands) EXPECT_TRUE(Commands().OnCommand(id, 0)) << id;
  // The low word repeats the command and the high word is the palette entry picked, here 4 for the
  // text.
  EXPECT_TRUE(Commands().OnCommand(COutlineFormatCommands::kSelectTextColor, MAKEWPARAM(COutlineFormatCommands::kSelectTextColor, 4)));
  EXPECT_TRUE(Commands().OnCommand(COutlineFormatCommands::kSelectTextBackground,
                                   MAKEWPARAM(COutlineFormatCommands::kSelectTextBackground, 9)));
  EXPECT_EQ(RunOf(topic, 0)->Style.GetValue() & 7, 7);
  EXPECT_EQ(RunOf(topic, 0)->Color.GetValue(), 4);
  // Backgrounds are stored one higher than the entry picked, 9 as 10, because 0 means transparent.
  EXPECT_EQ(Block(topic)->TextBkgnd.GetValue(), 10);
  EXPECT_EQ(Block(topic)->GetParagraphRun(0)->HAlign.GetValue(), 0);
  EXPECT_EQ(Sizes(topic), std::vector<int>{12});
  CheckRecorder update;
  update.m_nID = COutlineFormatCommands::kFormatText;
  Commands().OnUpdate(&update);
  EXPECT_TRUE(update.enabled);
}

TEST_F(OutlineFormats, ARangeChangeOverMixedRunsUndoesExactly) {
  // Runs of different styles, colours and sizes; each command over a range
  // cutting into the first and the last run, then Undo.
  CShapeObject* topic = AddTopic("aabbcc", {{2, 0, 10, 1, 2}, {4, 1, 14, 0, 3}, {6, 0, 18, 2, 0}});
  ASSERT_TRUE(EditAt(topic, 0));
  const std::vector<std::pair<UINT, WPARAM>> commands = {
      {COutlineFormatCommands::kItalic, 0},
      {COutlineFormatCommands::kBold, 0},
      {COutlineFormatCommands::kSelectTextColor, MAKEWPARAM(COutlineFormatCommands::kSelectTextColor, 7)},
      {COutlineFormatCommands::kDecreaseFontSize, 0},
      {COutlineFormatCommands::kAlignRight, 0}};
  for (const auto& [id, wParam] : commands) {
    const std::string before = Dump();
    const std::string defaults = before.substr(before.find("default"));
    // Positions 1 to 5 leave the first a and the last c out, so a character command has to split
    // both end runs and Undo has to join them again.
    Control()->SetSel(1, 5);
    Commands().OnCommand(id, wParam);
    // The command must have changed something in the topic part of the dump, or the comparison
    // after Undo would pass without proving anything.
    EXPECT_NE(Dump().substr(0, Dump().find("default")), before.substr(0, before.find("default"))) << id;
    m_document->Undo();
    const std::string after = Dump();
    // The command's default stays; the text and its runs come back.
    EXPECT_EQ(after.substr(0, after.find("default")), before.substr(0, before.find("default"))) << id;
    EXPECT_EQ(Control()->GetTextByCharset(), CString("aabbcc")) << id;
    EXPECT_EQ(Control()->m_bNotifySuppressed, 0) << id;
  }
}

TEST_F(OutlineFormats, FormatTextOnSelectedTopicsIsFilledFromTheFirstAndChangesAll) {
  CShapeObject* first = AddTopic("one", {{3, 0, 10}});
  CShapeObject* second = AddTopic("two", {{3, 1, 14, 0, 5}}, 3);
  SelectTopics({first, second});
  const std::string before = Dump();
  CString face;
  int size = 0;
  DWORD flags = 0;
  // Runs in place of the user when the command opens the sheet: it first copies out what the
  // command filled in, then makes its own changes and answers OK.
  ScriptDialog<CTextSheet>([&](CTextSheet& sheet) -> INT_PTR {
    flags = sheet.m_psh.dwFlags;
    face = sheet.m_pFontPage->m_FaceName;
    size = sheet.m_pFontPage->m_Size;
    sheet.m_pFontPage->m_Bold = 1;
    sheet.m_pFontPage->m_Size = 20;
    // The mask names the fields to be applied. The face is not in it, so the first topic's face,
    // though shown in the sheet, must not spread to the second.
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedBold | CFontPage::ChangedSize;
    return IDOK;
  });
  Commands().OnCommand(COutlineFormatCommands::kFormatText, 0);
  // Dropped at once, because the script refers to local variables of this test.
  ScriptDialog<CTextSheet>(nullptr);
  EXPECT_NE(flags & PSH_NOAPPLYNOW, 0u);
  EXPECT_EQ(face, "Arial");
  EXPECT_EQ(size, 10);
  for (CMapObject* topic : {static_cast<CMapObject*>(first), static_cast<CMapObject*>(second)}) {
    EXPECT_EQ(RunOf(topic, 0)->Style.GetValue() & 1, 1);
    EXPECT_EQ(RunOf(topic, 0)->Size.GetValue(), 20);
  }
  // Faces and colours the sheet did not change stay each topic's own.
  EXPECT_EQ(RunOf(second, 0)->Font.GetValue(), 1);
  EXPECT_EQ(RunOf(second, 0)->Color.GetValue(), 5);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultCharRun.Size.GetValue(), 20);
  m_document->Undo();
  const std::string after = Dump();
  EXPECT_EQ(after.substr(0, after.find("default")), before.substr(0, before.find("default")));
}

TEST_F(OutlineFormats, FormatTextOnAnEditedRangeChangesItAndKeepsTheEditOpen) {
  CShapeObject* topic = AddTopic("abcdef", {{6, 0, 12}});
  const std::string before = Dump();
  ASSERT_TRUE(EditAt(topic, 0));
  Control()->SetSel(2, 4);
  ScriptDialog<CTextSheet>([&](CTextSheet& sheet) -> INT_PTR {
    sheet.m_pFontPage->m_Size = 24;
    sheet.m_pFontPage->m_ChangedMask = CFontPage::ChangedSize;
    return IDOK;
  });
  Commands().OnCommand(COutlineFormatCommands::kFormatText, 0);
  ScriptDialog<CTextSheet>(nullptr);
  EXPECT_EQ(Sizes(topic), (std::vector<int>{12, 24, 12}));
  // The edit and its selection have to survive the sheet, so that a further command would work on
  // the same range.
  ASSERT_TRUE(Editor().IsEditing());
  long start = 0;
  long end = 0;
  Control()->GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 4);
  m_document->Undo();
  const std::string after = Dump();
  EXPECT_EQ(after.substr(0, after.find("default")), before.substr(0, before.find("default")));
}

TEST_F(OutlineFormats, AFormatSheetThatCannotBeMadeChangesNothing) {
  CShapeObject* topic = AddTopic("one", {{3, 0, 10}});
  SelectTopics({topic});
  const std::string before = Dump();
  // The switch belongs to the factory and not to this test, so it is turned off again right after
  // the command, before the checks.
  CDialogFactory<CTextSheet>::SetCreationFails(true);
  CString message;
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&message](HWND, const CString& shown) -> INT_PTR {
    message = shown;
    return IDOK;
  });
  Commands().OnCommand(COutlineFormatCommands::kFormatText, 0);
  CDialogFactory<CTextSheet>::SetCreationFails(false);
  EXPECT_EQ(message, CString("There is not enough memory to complete current operation."));
  EXPECT_EQ(Dump(), before);
}

TEST_F(OutlineFormats, AlignmentWhileEditingIsShownAndUndoneInTheEditor) {
  CShapeObject* topic = AddTopic("centre", {{6, 0, 12}});
  ASSERT_TRUE(EditAt(topic, 2));
  auto shownAlignment = [&]() {
    PARAFORMAT format{};
    format.cbSize = sizeof format;
    Control()->GetParaFormat(format);
    return static_cast<int>(format.wAlignment);
  };
  const int left = shownAlignment();
  Commands().OnCommand(COutlineFormatCommands::kAlignCenter, 0);
  EXPECT_EQ(Block(topic)->GetParagraphRun(0)->HAlign.GetValue(), 1);
  EXPECT_EQ(shownAlignment(), PFA_CENTER);
  EXPECT_EQ(m_document->m_Drawing.m_DefaultParaRun.HAlign.GetValue(), 1);
  m_document->Undo();
  EXPECT_EQ(Block(topic)->GetParagraphRun(0)->HAlign.GetValue(), 0);
  // Undo does not close the editor here, so the control has to be brought back to the stored
  // alignment while it stays open.
  ASSERT_TRUE(Editor().IsEditing());
  EXPECT_EQ(shownAlignment(), left);
  EXPECT_EQ(Control()->m_bNotifySuppressed, 0);
}
