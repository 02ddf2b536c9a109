// The symbol services the symbols bar calls on the map view: adding a
// symbol to the selected topics, removing it with the row closed up, and
// counting the symbols of the selection.
#include <gtest/gtest.h>

#include <vector>

#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "tests/view/SymbolCommandsSupport.h"

namespace {

using symbol_commands::SymbolCommandsFixture;

// Drives the view's symbol commands on a freshly grown theme and compares symbol pins, body widths
// and the undo list before and after. Baselines are read once the symbols are attached and before
// the command runs, so that only the command's own effect is measured. Where a change is expected,
// one undo must bring back the same Dump string as before it.
class Symbols : public SymbolCommandsFixture {};

TEST_F(Symbols, AddingSkipsTopicsThatCarryTheSymbolAndIsOneStep) {
  GrowTheme(500, 400, 2, 0);
  CMapObject* first = m_mains[0];
  CMapObject* second = m_mains[1];
  AddSymbols(first, {0});
  const double firstWidth = Width(Body(first));
  const double secondWidth = Width(Body(second));
  const INT_PTR steps = Undo()->GetSize();
  const std::string before = Dump();

  // The first topic already carries symbol 0, so a second copy there would show as a longer number
  // list and a wider body.
  Select({first, second});
  m_view->AddSymbol(Symbol(0));

  EXPECT_EQ(NumbersOf(first), std::vector<int>{Symbol(0)});
  EXPECT_EQ(NumbersOf(second), std::vector<int>{Symbol(0)});
  EXPECT_DOUBLE_EQ(Width(Body(first)), firstWidth);
  // The topic grows by the symbol and one gap.
  EXPECT_DOUBLE_EQ(Width(Body(second)), secondWidth + 40 + 10);
  EXPECT_EQ(SymbolsOf(second)[0]->PeekExtras().m_DblClickText, "Code 0");
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(UndoText(), "&Undo Add Symbol\tCtrl+Z");

  m_document->Undo();
  EXPECT_TRUE(NumbersOf(second).empty());
  EXPECT_EQ(Dump(), before);
}

TEST_F(Symbols, RemovingClosesTheRowByTheWidthAndOneGap) {
  struct Case {
    const char* name;
    int removed;
    double scale;
    // The pin shift of each remaining symbol, in member order.
    std::vector<double> shifts;
    double narrowing;
  };
  // Narrowing is the removed symbol's width plus a gap of 10, which makes the three symbols 40, 60
  // and 30 wide. Removing the middle one shifts only the symbol after it, by 60 + 10 = 70;
  // removing the last shifts none but still narrows by 30 + 10 = 40.
  const Case cases[] = {
      {"the first of three", 0, 1.0, {-50, -50}, 50},
      {"the middle one", 1, 1.0, {0, -70}, 70},
      {"the last one", 2, 1.0, {0, 0}, 40},
      // Symbols and gaps both grow with the drawing.
      {"the first of three at scale 2", 0, 2.0, {-100, -100}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_document->m_Drawing.GetScaleCell()->SetDouble(c.scale);
    GrowTheme(500, 400, 1, 0);
    CMapObject* topic = m_mains[0];
    AddSymbols(topic, {0, 1, 2});
    ASSERT_EQ(SymbolsOf(topic).size(), 3u);
    // Kept in member order, so that pins[i] pairs with shifts[i] and the later comparison checks
    // both identity and order of the survivors.
    std::vector<CMapObject*> remaining;
    std::vector<double> pins;
    for (CMapObject* symbol : SymbolsOf(topic)) {
      if (symbol->GetElementType() == Symbol(c.removed)) continue;
      remaining.push_back(symbol);
      pins.push_back(PinX(symbol));
    }
    const double width = Width(Body(topic));
    const std::string before = Dump();

    m_view->RemoveSymbol(Symbol(c.removed));

    ASSERT_EQ(SymbolsOf(topic), remaining);
    for (size_t i = 0; i < remaining.size(); ++i) EXPECT_DOUBLE_EQ(PinX(remaining[i]), pins[i] + c.shifts[i]) << i;
    EXPECT_DOUBLE_EQ(Width(Body(topic)), width - c.narrowing);
    EXPECT_EQ(UndoText(), "&Undo Remove Symbol\tCtrl+Z");
    m_document->Undo();
    EXPECT_EQ(Dump(), before);
    // The cases share one fixture; without emptying it the next GrowTheme would add to this case's
    // map.
    m_view->ClearSelection(-1);
    m_view->ClearPage();
  }
}

TEST_F(Symbols, RemovingASymbolNoSelectedTopicCarriesRecordsNoStep) {
  GrowTheme(500, 400, 2, 0);
  AddSymbols(m_mains[1], {1});
  const INT_PTR steps = Undo()->GetSize();
  // Position is checked besides size because the place in an undo list can move while its length
  // stays the same.
  const int position = Undo()->GetPosition();
  Select({m_mains[0]});
  m_view->RemoveSymbol(Symbol(1));
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Undo()->GetPosition(), position);
  EXPECT_EQ(NumbersOf(m_mains[1]), std::vector<int>{Symbol(1)});
}

TEST_F(Symbols, CountingReportsTopicsAndSymbolsPerClass) {
  CMapObject* theme = GrowTheme(500, 400, 3, 0);
  AddSymbols(m_mains[0], {0, 1});
  AddSymbols(m_mains[1], {0});
  BOOL noTopic = FALSE;
  int topics = -1;
  // A stale value and a topic count of -1 show that the call overwrites its outputs and resizes
  // the list to three.
  std::vector<int> counters{7};

  Select({theme});
  m_view->GetSymbolState(noTopic, topics, counters);
  EXPECT_TRUE(noTopic);
  EXPECT_EQ(topics, 0);
  EXPECT_EQ(counters, (std::vector<int>{0, 0, 0}));

  // The theme is selected too but not counted. Symbol 0 sits on two topics and symbol 1 on one,
  // giving 2, 1, 0.
  Select({theme, m_mains[0], m_mains[1], m_mains[2]});
  m_view->GetSymbolState(noTopic, topics, counters);
  EXPECT_FALSE(noTopic);
  EXPECT_EQ(topics, 3);
  EXPECT_EQ(counters, (std::vector<int>{2, 1, 0}));
}

}  // namespace
