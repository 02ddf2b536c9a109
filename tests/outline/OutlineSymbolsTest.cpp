// The outline's symbol commands on a real map: adding skips topics that
// carry the symbol, removing one closes the row and undoes exactly,
// removing what nobody carries leaves no step, Remove Symbols narrows each
// body by the symbols and their gaps, and the counts for the symbols bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "resources/resource.h"
#include "tests/view/SymbolCommandsSupport.h"
#include "view/commands/SymbolRows.h"

namespace {

// The base fixture supplies the map, the topics in m_mains and the symbol helpers; this class
// opens a real outline window over that map. The commands under test act on the rows selected in
// the grid, so a test calls SelectRows before it runs one.
class OutlineSymbolsTest : public symbol_commands::SymbolCommandsFixture {
 protected:
  void SetUp() override {
    // A fatal assertion inside the base's SetUp only returns from that function. The macro ends
    // this SetUp as well, so no outline is opened on a half-built map.
    ASSERT_NO_FATAL_FAILURE(SymbolCommandsFixture::SetUp());
    m_template = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(COutlineFrame),
                                       RUNTIME_CLASS(COutlineView));
    m_app.AddDocTemplate(m_template);
    m_opener.SetTemplate(m_template);
    // The opener needs its template and must be registered before OpenOutlineView is called below.
    // The one it replaces is kept for TearDown, since the registration outlives the fixture.
    m_previousOpener = SetOutlineViewOpener(&m_opener);
    m_theme = GrowTheme(500, 400, 2, 0);
    ASSERT_NE(m_theme, nullptr);
    m_outline = dynamic_cast<COutlineView*>(m_view->OpenOutlineView(m_theme));
    ASSERT_NE(m_outline, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early, so m_outline may still be null. The
    // outline window goes before the base takes down the map it shows.
    if (m_outline != nullptr) m_outline->GetParentFrame()->DestroyWindow();
    SetOutlineViewOpener(m_previousOpener);
    SymbolCommandsFixture::TearDown();
  }
  // Selects the topics' rows in the outline.
  void SelectRows(std::initializer_list<CMapObject*> topics) {
    CGridCross* grid = m_outline->GetGrid();
    // Opening the window may leave a row selected, so the selection is emptied first and then
    // holds just the given topics.
    grid->GetSelection()->Clear();
    for (CMapObject* topic : topics) grid->GetSelection()->SelectRow(grid->FindObjectRow(topic));
  }

  CMultiDocTemplate* m_template = nullptr;
  COutlineViewOpener m_opener;
  IOutlineViewOpener* m_previousOpener = nullptr;
  CMapObject* m_theme = nullptr;
  COutlineView* m_outline = nullptr;
};

}  // namespace

TEST_F(OutlineSymbolsTest, AddingSkipsTopicsThatCarryTheSymbol) {
  CMapObject* a = m_mains[0];
  CMapObject* b = m_mains[1];
  AddSymbols(a, {1});
  // One topic with the symbol and one without are selected together: a must not get it twice, and
  // b must still get it.
  SelectRows({a, b});
  m_outline->AddSymbol(Symbol(1));
  EXPECT_EQ(NumbersOf(a), std::vector<int>{Symbol(1)});
  EXPECT_EQ(NumbersOf(b), std::vector<int>{Symbol(1)});
  // The marker below the Codes range has no quick-symbol text: no Codes
  // item -1 is asked for.
  EXPECT_TRUE(QuickSymbolTextOf(22).IsEmpty());
}

TEST_F(OutlineSymbolsTest, RemovingOneClosesTheRowAndUndoesExactly) {
  CMapObject* a = m_mains[0];
  AddSymbols(a, {0, 1, 2});
  const std::string before = Dump();
  const double body = Width(Body(a));
  // The last symbol's pin is read at index 2 here and at index 1 after the removal, because the
  // middle symbol has left the list.
  const double pinOfLast = PinX(SymbolsOf(a)[2]);
  const double gap = 10 * m_document->m_Drawing.GetScale();
  SelectRows({a});
  const INT_PTR steps = Undo()->GetSize();
  m_outline->RemoveSymbol(Symbol(1));
  EXPECT_EQ(NumbersOf(a), (std::vector<int>{Symbol(0), Symbol(2)}));
  // Symbol 1 is 60 wide and takes one gap with it. At a drawing scale of 1 the gap is 10, so the
  // body loses 70 and the last symbol moves 70 to the left.
  EXPECT_DOUBLE_EQ(Width(Body(a)), body - 60 - gap) << "the body narrowed";
  EXPECT_DOUBLE_EQ(PinX(SymbolsOf(a)[1]), pinOfLast - 60 - gap) << "no gap left in the row";
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(UndoText(), "&Undo Remove Symbol\tCtrl+Z");
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(OutlineSymbolsTest, RemovingASymbolNobodyCarriesRecordsNothing) {
  CMapObject* a = m_mains[0];
  AddSymbols(a, {0});
  // AddSymbols has already changed the document. Clearing the flag here lets the check below see a
  // change made by RemoveSymbol alone.
  m_document->SetModifiedFlag(FALSE);
  const INT_PTR steps = Undo()->GetSize();
  SelectRows({a, m_mains[1]});
  m_outline->RemoveSymbol(Symbol(2));
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_FALSE(m_document->IsModified());
  m_outline->OnRemoveSymbols();
  EXPECT_EQ(Undo()->GetSize(), steps + 1) << "a's symbol goes";
  SelectRows({m_mains[1]});
  m_outline->OnRemoveSymbols();
  EXPECT_EQ(Undo()->GetSize(), steps + 1) << "a topic without symbols gives no step";
}

TEST_F(OutlineSymbolsTest, RemoveSymbolsNarrowsEachBodyByItsSymbolsAndGapsAndUndoesExactly) {
  CMapObject* a = m_mains[0];
  CMapObject* b = m_mains[1];
  AddSymbols(a, {0, 2});
  AddSymbols(b, {1});
  const std::string before = Dump();
  const double gap = 10 * m_document->m_Drawing.GetScale();
  const double bodyA = Width(Body(a));
  const double bodyB = Width(Body(b));
  SelectRows({a, b});
  m_outline->OnRemoveSymbols();
  EXPECT_TRUE(NumbersOf(a).empty());
  EXPECT_TRUE(NumbersOf(b).empty());
  // One gap goes with each symbol, not just those between two symbols. At a scale of 1, a loses 40
  // + 30 + 20 = 90 and b loses 60 + 10 = 70.
  EXPECT_DOUBLE_EQ(Width(Body(a)), bodyA - 40 - 30 - 2 * gap);
  EXPECT_DOUBLE_EQ(Width(Body(b)), bodyB - 60 - gap);
  EXPECT_EQ(UndoText(), "&Undo Remove Symbols\tCtrl+Z");
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(OutlineSymbolsTest, TheStateCountsTheSelectedTopicsSymbols) {
  AddSymbols(m_mains[0], {0, 2});
  AddSymbols(m_mains[1], {2});
  BOOL disabled = FALSE;
  // Starting at -1 shows that the call really writes 0 for a selection with nothing to count.
  int topics = -1;
  std::vector<int> counts;
  SelectRows({m_theme});
  m_outline->GetSymbolState(disabled, topics, counts);
  EXPECT_TRUE(disabled) << "the theme carries no symbols";
  EXPECT_EQ(topics, 0);
  SelectRows({m_theme, m_mains[0], m_mains[1]});
  m_outline->GetSymbolState(disabled, topics, counts);
  EXPECT_FALSE(disabled);
  EXPECT_EQ(topics, 2);
  // The counts are indexed by symbol: one topic carries symbol 0, none symbol 1 and two symbol 2.
  // The theme is selected too, yet it neither adds to the two topics nor disables the state.
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 2}));
}
