// Editing a text block's text: range replacements and the runs they keep
// covering the text, their undo actions and the reverse they apply, whole
// texts, guarded and run-less blocks, and what a removed run leaves behind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "tests/support/TextBlockKinds.h"

namespace {

using namespace textblock_kinds;

// The text block's text with runs ending where given; every run a copy of
// the first, with its own size so that runs can be told apart.
void Build(CTextBlock& text, const char* content, const std::vector<int>& charEnds, const std::vector<int>& paraEnds) {
  // SetText leaves one run of each kind over the whole text, so the loops below start at 1 and the
  // first end is applied only when a second run goes in. With a single entry the loops do nothing,
  // so that entry has to equal the text's length.
  text.SetText(content, nullptr, nullptr);
  for (std::size_t i = 1; i < charEnds.size(); ++i) {
    auto run = std::make_unique<CCharRun>(*text.GetCharRun(0));
    run->m_EndPosition = charEnds[i];
    // The run at index 1 gets size 11, the next one 12, while run 0 keeps the size SetText gave
    // it. Tests below recognise a restored run by its 11.
    run->Size.SetValue(static_cast<int>(10 + i));
    // The third argument becomes the end of the run before. For ends {3, 6} on "abcdef" the single
    // run ends at 6; inserting the copy at index 1 with previous end 3 gives 3 and 6.
    text.InsertCharRun(std::move(run), static_cast<int>(i), charEnds[i - 1], 0);
  }
  for (std::size_t i = 1; i < paraEnds.size(); ++i) {
    auto run = std::make_unique<CParaRun>(*text.GetParagraphRun(0));
    run->m_EndPosition = paraEnds[i];
    // The indent equals the run's index, so the second paragraph has 1. The line feed test and the
    // formula test below rely on that value.
    run->LeftInd.SetDouble(static_cast<double>(i));
    text.InsertParagraphRun(std::move(run), static_cast<int>(i), paraEnds[i - 1], 0);
  }
}

// The range is half open: 1 to 3 in "abcde" covers "bc", and equal start and end make a plain
// insertion.
CTextRangeEdit Edit(const char* text, int start, int end) {
  CTextRangeEdit edit;
  edit.text = text;
  edit.start = start;
  edit.end = end;
  return edit;
}

// Each entry is dereferenced, so the list must not hold a null run when this is called.
std::vector<int> CharEnds(const CTextBlock& text) {
  std::vector<int> ends;
  for (int i = 0; i < text.m_Character.GetSize(); ++i) ends.push_back(text.m_Character[i]->m_EndPosition);
  return ends;
}

std::vector<int> ParaEnds(const CTextBlock& text) {
  std::vector<int> ends;
  for (int i = 0; i < text.m_Paragraf.GetSize(); ++i) ends.push_back(text.m_Paragraf[i]->m_EndPosition);
  return ends;
}

// Runs in ascending order, the last of each kind ending at the text's end.
void ExpectRunsCoverText(const CTextBlock& text, const std::string& label) {
  const int length = text.GetText().GetLength();
  // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
  for (const std::vector<int>& ends : {CharEnds(text), ParaEnds(text)}) {
    ASSERT_FALSE(ends.empty()) << label;
    // Equal ends are allowed because a run may be empty: "ab" with a line feed after it has
    // paragraph ends 3 and 3, the second paragraph having no characters.
    for (std::size_t i = 1; i < ends.size(); ++i) EXPECT_LE(ends[i - 1], ends[i]) << label;
    EXPECT_EQ(length, ends.back()) << label;
  }
}

TEST(TextBlockEditing, ReplaceRangeKeepsTheRunsInLine) {
  const struct {
    const char* name;
    const char* text;
    std::vector<int> chars;
    std::vector<int> paras;
    int start;
    int end;
    const char* insert;
    const char* result;
    std::vector<int> charsAfter;
    std::vector<int> parasAfter;
  } cases[] = {
      {"two by three", "abcde", {5}, {5}, 1, 3, "xyz", "axyzde", {6}, {6}},
      {"insertion joins the run before", "abcdef", {3, 6}, {6}, 3, 3, "x", "abcxdef", {4, 7}, {7}},
      {"a run losing all its characters goes", "abcdef", {3, 6}, {6}, 3, 6, "", "abc", {3}, {3}},
      {"deleting a line feed joins paragraphs", "ab\ncd", {5}, {3, 5}, 2, 3, "", "abcd", {4}, {4}},
      {"a start past the end appends", "abcde", {5}, {5}, 10, 12, "xy", "abcdexy", {7}, {7}},
      {"an inverted range inserts at start", "abcde", {5}, {5}, 3, 1, "x", "abcxde", {6}, {6}},
      {"across three runs", "abcdefghi", {3, 6, 9}, {9}, 1, 7, "", "ahi", {1, 3}, {3}},
      {"the first run's characters all go", "abcdef", {3, 6}, {6}, 0, 3, "", "def", {3}, {3}},
  };
  for (const auto& c : cases) {
    TextPage page;
    CTextBlock& text = page.text();
    Build(text, c.text, c.chars, c.paras);
    CTextRangeEdit edit = Edit(c.insert, c.start, c.end);
    EXPECT_EQ(1, text.ReplaceRange(&edit, 1)) << c.name;
    EXPECT_EQ(std::string(c.result), std::string(text.GetText())) << c.name;
    // In "across three runs" the range 1 to 7 leaves one character of the first run, none of the
    // second and two of the third. The second run goes and the ends 3, 6, 9 become 1 and 3.
    EXPECT_EQ(c.charsAfter, CharEnds(text)) << c.name;
    EXPECT_EQ(c.parasAfter, ParaEnds(text)) << c.name;
    ExpectRunsCoverText(text, c.name);
  }

  // The paragraph that lost its line feed takes the format of the next.
  TextPage page;
  Build(page.text(), "ab\ncd", {5}, {3, 5});
  CTextRangeEdit edit = Edit("", 2, 3);
  page.text().ReplaceRange(&edit, 0);
  // Build gave the indent of 1 to the second paragraph only. Finding it on run 0 shows that the
  // joined paragraph follows the run that held "cd".
  EXPECT_EQ(1.0, page.text().GetParagraphRun(0)->LeftInd.GetValue());
}

TEST(TextBlockEditing, DeletingAWholeRunRecordsItsRemovalThenTheReplacement) {
  TextPage page;
  CTextBlock& text = page.text();
  Build(text, "abcdef", {3, 6}, {6});
  // The step has to be open before the edit, since the edit's actions are collected in it until
  // CommitStep.
  CUndoStep* step = page.undo().BeginStep();
  CTextRangeEdit edit = Edit("", 3, 6);
  text.ReplaceRange(&edit, 1);
  ASSERT_EQ(2, step->GetSize());
  // The step holds the last recorded first.
  EXPECT_EQ(UndoTextReplace, step->GetAt(0)->GetCode());
  EXPECT_EQ(UndoTextRemoveCharRun, step->GetAt(1)->GetCode());
  const auto* removal = static_cast<CCharRunUndoRecord*>(step->GetAt(1)->GetRecord());
  EXPECT_EQ(1, removal->index);
  // The end of the run before is recorded because putting "def" back at 3 joins it to run 0, which
  // then ends at 6. Restoring the removed run also has to set that end back to 3.
  EXPECT_EQ(3, removal->previousEnd);
  EXPECT_EQ(11, removal->run->Size.GetValue());
  const auto* replacement = static_cast<CTextRangeUndoRecord*>(step->GetAt(0)->GetRecord());
  EXPECT_EQ("def", std::string(replacement->edit.text));
  // The reverse of a deletion is an insertion, so its range is empty: "def" goes in at 3 and
  // replaces nothing.
  EXPECT_EQ(3, replacement->edit.start);
  EXPECT_EQ(3, replacement->edit.end);
  ASSERT_EQ(1, page.undo().CommitStep());

  CUndoStep* undone = page.undo().StepBack();
  ApplyTextUndoStep(text, *undone);
  EXPECT_EQ("abcdef", std::string(text.GetText()));
  EXPECT_EQ((std::vector<int>{3, 6}), CharEnds(text));
  EXPECT_EQ(11, text.GetCharRun(1)->Size.GetValue());
  // The action gave its run back; destroying the step frees nothing twice.
  EXPECT_EQ(nullptr, static_cast<CCharRunUndoRecord*>(undone->GetAt(1)->GetRecord())->run);
}

// Text, run ends and every run cell's value, formula text and flags.
std::string Snapshot(const CTextBlock& text) {
  std::string out = std::string(text.GetText()) + "|";
  // The formula text, kind and state go in beside the value, so a run that comes back with the
  // right number but without its formula still makes the snapshots differ.
  auto cell = [&out](const CCell& c) {
    out += std::to_string(c.GetDouble()) + ":" + std::string(c.GetFormula()) + ":" + std::to_string(c.GetKind()) +
           ":" + std::to_string(c.GetState()) + ",";
  };
  for (int i = 0; i < text.m_Character.GetSize(); ++i) {
    const CCharRun& run = *text.m_Character[i];
    out += "c" + std::to_string(run.m_EndPosition) + "[";
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (const CCell* c : {static_cast<const CCell*>(&run.Font), static_cast<const CCell*>(&run.Size),
                           static_cast<const CCell*>(&run.Style), static_cast<const CCell*>(&run.Color)})
      cell(*c);
    out += "]";
  }
  for (int i = 0; i < text.m_Paragraf.GetSize(); ++i) {
    const CParaRun& run = *text.m_Paragraf[i];
    out += "p" + std::to_string(run.m_EndPosition) + "[";
    // Only these two paragraph cells enter the snapshot. A cell must be added here before the undo
    // test can notice a change to it.
    cell(run.LeftInd);
    cell(run.HAlign);
    out += "]";
  }
  return out;
}

// Each round builds one random block and makes six edits on it. An edit is undone, compared with
// the state before, redone and compared with the state after, so the next edit starts from the
// edited text.
TEST(TextBlockEditing, UndoingAnyRecordedEditRestoresTextAndRuns) {
  // The fixed seed makes a failing round come back on the next run with the same standard library.
  // Another library may draw other numbers, as the standard leaves the distribution's algorithm
  // open.
  std::mt19937 random(2511);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 40; ++round) {
    TextPage page;
    CTextBlock& text = page.text();
    // A text of lines, a paragraph run after each line feed, and character
    // runs at random ends, one of them with a formula.
    std::string content;
    std::vector<int> paraEnds;
    for (int line = pick(1, 3); line > 0; --line) {
      // A line may have no characters, so the whole text can be empty; both lists of ends are then
      // just {0}.
      content += std::string(static_cast<std::size_t>(pick(0, 5)), static_cast<char>('a' + pick(0, 25)));
      if (line > 1) {
        content += '\n';
        paraEnds.push_back(static_cast<int>(content.size()));
      }
    }
    // The last line has no line feed, so its paragraph ends at the text's length, even when the
    // line is empty and the end equals the one before.
    paraEnds.push_back(static_cast<int>(content.size()));
    std::vector<int> charEnds;
    // The first end may be 0, which makes an empty leading run. For a text of 5 characters, a
    // start of 0 and a step of 4 give ends 0, 4 and 5. Steps of at least 1 keep the ends ascending
    // and the loop finite.
    for (int end = pick(0, 3); end < static_cast<int>(content.size()); end += pick(1, 4)) charEnds.push_back(end);
    charEnds.push_back(static_cast<int>(content.size()));
    Build(text, content.c_str(), charEnds, paraEnds);
    // The formula sits on run 0, so edits that remove this run test whether undo brings back a
    // formula and not just plain values.
    text.GetCharRun(0)->Style.SetFormula("1+1");

    for (int edit = 0; edit < 6; ++edit) {
      const int length = text.GetText().GetLength();
      CTextRangeEdit change;
      change.start = pick(0, length + 1);
      // The end may lie one before the start or up to two past the text, so inverted and overlong
      // ranges take part in the round trip as well.
      change.end = pick(change.start - 1, length + 2);
      for (int n = pick(0, 3); n > 0; --n) change.text += pick(0, 5) == 0 ? '\n' : static_cast<char>('A' + pick(0, 25));
      const std::string label = "round " + std::to_string(round) + " edit " + std::to_string(edit);

      const std::string before = Snapshot(text);
      const std::string what = label + ": [" + std::to_string(change.start) + "," + std::to_string(change.end) +
                               ") by \"" + std::string(change.text) + "\" on " + before;
      page.undo().BeginStep();
      text.ReplaceRange(&change, 1);
      page.undo().CommitStep();
      ExpectRunsCoverText(text, label);
      const std::string after = Snapshot(text);

      // Undo, recording the redo step as the document does.
      CUndoStep* undo = page.undo().StepBack();
      // This also holds for an edit that changes nothing, such as an empty text over an empty
      // range: it must still leave a step to go back to.
      ASSERT_NE(nullptr, undo) << label;
      page.undo().BeginStep();
      ApplyTextUndoStep(text, *undo);
      page.undo().CommitStep();
      // An ASSERT, because further edits on a wrongly restored block would only report follow-on
      // differences.
      ASSERT_EQ(before, Snapshot(text)) << what << "\nedited: " << after;

      // Redo gives the edited text back.
      CUndoStep* redo = page.undo().StepBack();
      ASSERT_NE(nullptr, redo) << label;
      ApplyTextUndoStep(text, *redo);
      ASSERT_EQ(after, Snapshot(text)) << what;
      // Dropping the steps lets the next edit start with an empty history, while the block keeps
      // its edited text. Neither step pointer is used after this.
      page.undo().Clear();
    }
  }
}

TEST(TextBlockEditing, SetTextLeavesOneRunOfEachKindCoveringTheText) {
  TextPage page;
  CTextBlock& text = page.text();
  Build(text, "abc\ndefgh", {3, 6, 9}, {4, 9});
  CCharRun format;
  format.Size.SetValue(24);
  // The format passed in supplies the size of the one run that replaces the three.
  text.SetText("xy", nullptr, &format);
  EXPECT_EQ("xy", std::string(text.GetText()));
  EXPECT_EQ((std::vector<int>{2}), CharEnds(text));
  EXPECT_EQ((std::vector<int>{2}), ParaEnds(text));
  EXPECT_EQ(24, text.GetCharRun(0)->Size.GetValue());
}

TEST(TextBlockEditing, SetTextPicksTheFaceInTheGivenCharset) {
  TextPage page;
  CFontTable& fonts = page.page.drawing.GetFontTable();
  fonts.RemoveAll();
  fonts.Add(CFontEntry("Arial", 0, 0));
  fonts.Add(CFontEntry("Courier New", 0, 0));
  // The same face stands in the table twice, so the name alone does not settle the entry; the
  // charset has to decide between index 0 and index 2.
  fonts.Add(CFontEntry("Arial", 128, 0));
  CTextBlock& text = page.text();
  const BYTE shiftJis = 128;
  const BYTE greek = 161;
  text.SetText("abc", &shiftJis, nullptr);
  // The Font cell holds an index into the table: 2 is the Arial entry with charset 128.
  EXPECT_EQ(2, text.GetCharRun(0)->Font.GetValue());
  // A charset the table has no entry of that face for stores -1.
  text.SetText("abc", &greek, nullptr);
  EXPECT_EQ(-1, text.GetCharRun(0)->Font.GetValue());
}

TEST(TextBlockEditing, AGuardedTextKeepsItsTextAndItsRuns) {
  TextPage page;
  CTextBlock& text = page.text();
  Build(text, "abcdef", {3, 6}, {6});
  // The guard is set after Build, which itself needs SetText to work. With the bit set,
  // ReplaceRange returns 0 and SetText leaves the text as it was.
  text.TheText.SetStateBits(CellUserFormula);
  CTextRangeEdit edit = Edit("", 0, 4);
  EXPECT_EQ(0, text.ReplaceRange(&edit, 1));
  EXPECT_EQ("abcdef", std::string(text.GetText()));
  EXPECT_EQ((std::vector<int>{3, 6}), CharEnds(text));
  text.SetText("xy", nullptr, nullptr);
  EXPECT_EQ("abcdef", std::string(text.GetText()));
  // The runs must still end at 6, the length of the kept text, and not at 2, the length of the
  // refused "xy".
  ExpectRunsCoverText(text, "guarded SetText");
}

TEST(TextBlockEditing, ABlockWithoutRunsEditsAndFormatsWithoutThem) {
  // The argument 0 gives a block with no character or paragraph runs. The calls below must neither
  // fail on the empty lists nor create runs in them.
  TextPage page(0);
  CTextBlock& text = page.text();
  text.SetText("abc", nullptr, nullptr);
  CTextRangeEdit edit = Edit("xy", 1, 2);
  EXPECT_EQ(1, text.ReplaceRange(&edit, 1));
  EXPECT_EQ("axyc", std::string(text.GetText()));
  CTextFormatChange bold;
  bold.mask = TextMaskStyleBits & 1;
  bold.value = 1;
  text.SetCharFormat(bold, true, true);
  CParaFormatChange indent;
  indent.value = 5;
  text.SetParagraphFormat(TextPropLeftInd, indent, true, true);
  text.FitRunsToText();
  EXPECT_EQ(0, text.GetCharRunCount());
  EXPECT_EQ(0, text.GetParaRunCount());
  EXPECT_EQ(0, text.GetMinFontSize());
}

TEST(TextBlockEditing, RunPrimitivesRefuseIndexesOutsideTheirLists) {
  TextPage page;
  CTextBlock& text = page.text();
  // The block has one run of each kind, so 0 is the only valid index and 1 is the first one past
  // the end.
  EXPECT_EQ(0, text.RemoveCharRun(1));
  EXPECT_EQ(0, text.RemoveCharRun(-1));
  EXPECT_EQ(0, text.RemoveParagraphRun(1));
  EXPECT_EQ(0, text.SetCharRunEnd(3, 0));
  EXPECT_EQ(1, text.GetCharRunCount());
  EXPECT_EQ(1, text.GetParaRunCount());
}

// A formula of another object that names a paragraph run's cell, the run
// removed: no registry entry and no compiled formula reaches it any more.
TEST(TextBlockEditing, ARemovedParagraphRunLeavesNoReaderOfItsCells) {
  // Without recording, the removed run goes at once; with recording, the undo action keeps it
  // until the step is discarded. Both ways must end with the same cleanup.
  for (bool recording : {false, true}) {
    TextPage page;
    CTextBlock& text = page.text();
    Build(text, "ab\ncd", {5}, {3, 5});
    auto* reader = page.page.root.Add<mapobject_kinds::TestBox>(2);
    CCell& formula = reader->m_Cells.Width;
    // LeftInd2 is the indent of the second paragraph, which Build set to 1, so the formula gives 1
    // * 2 = 2.
    formula.SetFormula("ObjID1.Para.LeftInd2*2");
    ASSERT_TRUE(formula.CompileFormula(reader));
    formula.ForceEvaluate();
    EXPECT_EQ(2.0, formula.GetDouble());
    // The address is taken while the run exists and serves afterwards as a key for the registry
    // lookup. It must not be dereferenced once the run is gone.
    CCell* removedCell = &text.GetParagraphRun(1)->LeftInd;
    ASSERT_NE(nullptr, page.page.page.registry.FindNode(removedCell));

    if (recording) page.undo().BeginStep();
    ASSERT_EQ(1, text.RemoveParagraphRun(1));
    // The undo action that kept the run goes with its step.
    if (recording) page.undo().DiscardStep();

    EXPECT_EQ(nullptr, page.page.page.registry.FindNode(removedCell));
    page.page.page.BeginBatch();
    page.page.context.CellChanged(&text.GetParagraphRun(0)->LeftInd, page.owner);
    page.page.page.EndBatch();
    formula.ForceEvaluate();
    // The formula can no longer reach the removed cell, so a forced evaluation leaves the last
    // value, 2, and the formula's text stays as written.
    EXPECT_EQ(2.0, formula.GetDouble());
    EXPECT_EQ("ObjID1.Para.LeftInd2*2", std::string(formula.GetFormula()));
  }
}

// Formulas that only follow the runs as a whole (the text measures) stay
// compiled when a character run goes.
TEST(TextBlockEditing, ARemovedCharacterRunKeepsFormulasOfTheWholeText) {
  TextPage page;
  CTextBlock& text = page.text();
  Build(text, "abcdef", {3, 6}, {6});
  auto* reader = page.page.root.Add<mapobject_kinds::TestBox>(2);
  CCell& named = reader->m_Cells.Width;
  named.SetFormula("ObjID1.Char.Size2");
  ASSERT_TRUE(named.CompileFormula(reader));
  CCell& whole = reader->m_Cells.Height;
  whole.SetFormula("ObjID1.Char.Size1+1");
  ASSERT_TRUE(whole.CompileFormula(reader));
  // This makes the formula a dependent of a cell in the second run although its text names only
  // the first. Removing that run must drop the dependency without discarding the compiled formula.
  page.page.page.registry.AddDependentOfSameOwner(&text.GetCharRun(1)->Style, &whole);

  ASSERT_EQ(1, text.RemoveCharRun(1));
  EXPECT_TRUE(named.HasNoCompiledFormula());
  EXPECT_FALSE(whole.HasNoCompiledFormula());
}

}  // namespace

namespace {

// Run data as a document may hold it: ends out of order, negative or past
// the text, fonts outside the table, sizes of any value. Edits and formats
// never read outside the lists and always finish.
TEST(TextBlockEditing, HostileRunDataNeverLeadsOutsideTheLists) {
  std::mt19937 random(77);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 200; ++round) {
    TextPage page;
    CTextBlock& text = page.text();
    text.SetText("abc\ndefghij", nullptr, nullptr);
    for (int i = pick(0, 4); i > 0; --i) {
      auto run = std::make_unique<CCharRun>();
      run->m_EndPosition = pick(-5, 20);
      run->Font.SetValue(pick(-3, 1000));
      // Half of the sizes are the largest 32-bit signed integer, where any addition in int would
      // overflow.
      run->Size.SetValue(pick(0, 1) ? 0x7FFFFFFF : pick(-10, 10));
      // Adding straight to the list bypasses InsertCharRun, so no end is adjusted and the odd
      // values stay as drawn. release() hands the run over to the list.
      text.m_Character.Add(run.release());
    }
    for (int i = pick(0, 3); i > 0; --i) {
      auto run = std::make_unique<CParaRun>();
      run->m_EndPosition = pick(-5, 20);
      text.m_Paragraf.Add(run.release());
    }
    if (pick(0, 3) == 0) text.m_Character.Add(nullptr);
    page.undo().BeginStep();
    for (int step = 0; step < 4; ++step) {
      CTextRangeEdit edit;
      // Start and end are drawn independently for a text that begins with 11 characters, so ranges
      // may be inverted, negative or past the end.
      edit.start = pick(-3, 14);
      edit.end = pick(-3, 14);
      edit.text = pick(0, 1) ? "xy" : "";
      text.ReplaceRange(&edit, 1);
      CTextFormatChange change;
      change.mask = pick(0, 1) ? CharFormatSize : TextStyleItalic;
      change.value = pick(0, 40);
      change.start = pick(-3, 14);
      change.end = pick(-2, 14);
      text.SetCharFormat(change, true, true);
      CParaFormatChange indent;
      indent.value = pick(0, 9);
      indent.start = pick(-3, 14);
      indent.end = pick(-2, 14);
      text.SetParagraphFormat(TextPropLeftInd, indent, true, true);
    }
    page.undo().DiscardStep();
    text.MergeCharRuns();
    text.FitRunsToText();
    CDWordArray colours;
    text.CollectRunColors(colours);
  }
}

TEST(TextBlockEditing, ANewCharacterRunTakesTheDependentsOfTheFirstRunsStyle) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abcdef", nullptr, nullptr);
  auto* reader = page.page.root.Add<mapobject_kinds::TestBox>(2);
  CCell& measure = reader->m_Cells.Width;
  measure.SetFormula("ObjID1.Char.Style1");
  ASSERT_TRUE(measure.CompileFormula(reader));
  CCharRun* first = text.GetCharRun(0);
  ASSERT_TRUE(page.page.page.registry.IsDependentOf(&first->Style, &measure));

  // The copy goes in at index 1 and the first run now ends at 3, splitting "abcdef" in two halves.
  text.InsertCharRun(std::make_unique<CCharRun>(*first), 1, 3, 0);
  CCharRun* added = text.GetCharRun(1);
  FakeRegistry& registry = page.page.page.registry;
  // The formula reads only Style of the first run, yet Size, Font and Style of the new run all
  // gain it as a dependent. Color does not.
  EXPECT_TRUE(registry.IsDependentOf(&added->Size, &measure));
  EXPECT_TRUE(registry.IsDependentOf(&added->Font, &measure));
  EXPECT_TRUE(registry.IsDependentOf(&added->Style, &measure));
  EXPECT_FALSE(registry.IsDependentOf(&added->Color, &measure));
}

// A new paragraph's cells are read by what reads the same cells of the
// others, as compiling the readers again registers them: otherwise a map
// that gained a paragraph saves other marks after an open.
TEST(TextBlockEditing, ANewParagraphRunTakesTheDependentsOfTheSameCellsOfAnother) {
  TextPage page;
  CTextBlock& text = page.text();
  text.SetText("abc\ndef", nullptr, nullptr);
  auto* reader = page.page.root.Add<mapobject_kinds::TestBox>(2);
  CCell& indents = reader->m_Cells.Width;
  indents.SetFormula("ObjID1.Para.LeftInd1+ObjID1.Para.HAlign1");
  ASSERT_TRUE(indents.CompileFormula(reader));
  CParaRun* first = text.GetParagraphRun(0);
  FakeRegistry& registry = page.page.page.registry;
  ASSERT_TRUE(registry.IsDependentOf(&first->LeftInd, &indents));

  // The first paragraph ends at 4, just after the line feed, and the new run takes "def".
  text.InsertParagraphRun(std::make_unique<CParaRun>(*first), 1, 4, 0);
  CParaRun* added = text.GetParagraphRun(1);
  ASSERT_NE(added, first);
  EXPECT_TRUE(registry.IsDependentOf(&added->LeftInd, &indents));
  EXPECT_TRUE(registry.IsDependentOf(&added->HAlign, &indents));
  // Unlike character runs, dependents are matched cell by cell: the formula names LeftInd and
  // HAlign, so the other cells of the new paragraph must not gain it.
  EXPECT_FALSE(registry.IsDependentOf(&added->RightInd, &indents));
  EXPECT_FALSE(registry.IsDependentOf(&added->HeightValue1, &indents));
}

}  // namespace
