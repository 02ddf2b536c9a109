// Legends: one row per kind of symbol on the page in symbol-number order,
// the rows' geometry, the names as written, symbols beyond the Codes
// library, rebuilding the page's legends and undoing a legend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "tests/view/MapBuildSupport.h"

namespace {

// Element type that marks a member of the page as a legend; PageLegends filters on it.
constexpr int kLegend = 23;

// The real Branches masters and a Codes library of count empty items.
struct CodesLibrary : IBuiltInLibraries {
  // Registers itself as the provider and keeps the one it displaces. The member codes is declared
  // before previous, so it is already built when the registration happens. The item count sets how
  // far symbol numbers reach: with 3 items, 52 still has an entry and 53 has none.
  explicit CodesLibrary(int count) : previous(SetBuiltInLibraries(this)) {
    for (int i = 0; i < count; ++i) codes.AppendItem(std::make_unique<CLibraryItem>());
  }
  // Puts the displaced provider back. The object is a local of each test, so without this the
  // registration would point at a dead object once the test returns.
  ~CodesLibrary() override { SetBuiltInLibraries(previous); }
  // Branch lookups go on to the displaced provider, which is used without a null check, so one
  // must be registered before this object is made.
  CMapObject* FindBranchTemplate(const char* name) override { return previous->FindBranchTemplate(name); }
  CShapeLibrary* GetBranchesLibrary() override { return previous->GetBranchesLibrary(); }
  const CFontMap* GetBranchesLibraryFonts() override { return previous->GetBranchesLibraryFonts(); }
  CShapeLibrary* GetCodesLibrary() override { return &codes; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  // No symbol number has a template here, so the tests need only the item count of the Codes
  // library.
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}
  CShapeLibrary codes;
  IBuiltInLibraries* previous;
};

class Legends : public map_build::MapBuildFixture {
 protected:
  // A plain box becomes a symbol through its element type, and its legend name is taken from
  // m_DblClickText. All symbols are put at the same point, as the tests depend on their size and
  // number but not on their place.
  CShapeObject* AddSymbol(int number, const char* name, double w = 30, double h = 30) {
    CShapeObject* symbol = AddBox(100, 100, w, h);
    symbol->SetElementType(number);
    symbol->Extras().m_DblClickText = name;
    return symbol;
  }
  // Looks only at the page's direct members, in member order; icons inside a legend are not
  // reached.
  std::vector<CGroupObject*> PageLegends() {
    std::vector<CGroupObject*> legends;
    for (int i = 0; i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i)->GetElementType() == kLegend)
        legends.push_back(dynamic_cast<CGroupObject*>(m_root->GetMember(i)));
    return legends;
  }
  static std::string LabelText(CMapObject* label) {
    auto* block = dynamic_cast<CTextBlock*>(label->GetTextBlock(0));
    return block != nullptr ? block->TheText.GetText().Str() : "<none>";
  }
  static std::string LabelFormula(CMapObject* label) {
    auto* block = dynamic_cast<CTextBlock*>(label->GetTextBlock(0));
    return block != nullptr ? block->TheText.GetFormula().Str() : "<none>";
  }
};

// The small symbols are added first, yet number 25 must come before 27, and five symbols of one
// kind must share a row. Member 0 is the frame; each row then adds an icon and its label, so two
// rows give 1 + 2 * 2 = 5 members.
TEST_F(Legends, OneRowPerSymbolKindInNumberOrderWithTheRowGeometry) {
  CodesLibrary library(10);
  for (int i = 0; i < 5; ++i) AddSymbol(27, "Small", 50, 2);
  AddSymbol(25, "Tall", 30, 200);
  ASSERT_TRUE(UpdateOf(CPlexarView::ID_INSERT_LEGEND).IsEnabled());
  Command(CPlexarView::ID_INSERT_LEGEND);

  const auto legends = PageLegends();
  ASSERT_EQ(legends.size(), 1u);
  CGroupObject* legend = legends[0];
  ASSERT_EQ(legend->GetMemberCount(), 5) << "the frame and two rows";
  CMapObject* tallIcon = legend->GetMember(1);
  CMapObject* tallLabel = legend->GetMember(2);
  CMapObject* smallIcon = legend->GetMember(3);
  CMapObject* smallLabel = legend->GetMember(4);
  EXPECT_EQ(tallIcon->GetElementType(), 25);
  EXPECT_EQ(smallIcon->GetElementType(), 27);
  EXPECT_EQ(LabelText(tallLabel), "Tall");
  // The formula holds the name as a quoted string, while the text is its plain value.
  EXPECT_EQ(LabelFormula(tallLabel), "=\"Tall\"");
  EXPECT_EQ(LabelText(smallLabel), "Small");

  // Frame weight 1: half a unit of margin; the widest symbol is 50.
  const double label = tallLabel->m_Cells.Height.GetValue();
  // The label height depends on the font, so it is only bounded. The sums below need the label to
  // be lower than the 200 icon and higher than the 2 icon; outside that range another element
  // would set the row height.
  ASSERT_GT(label, 2);
  ASSERT_LT(label, 200);
  EXPECT_DOUBLE_EQ(tallIcon->m_Cells.OriginX.GetValue(), 0.5);
  // 0.5 margin + 50 for the widest symbol + 20 between the columns = 70.5, although this row's own
  // icon is only 30 wide.
  EXPECT_DOUBLE_EQ(tallLabel->m_Cells.OriginX.GetValue(), 70.5);
  // The taller icon sets the row; the label is centred on it.
  EXPECT_DOUBLE_EQ(tallIcon->m_Cells.OriginY.GetValue(), 20.5);
  // With a label 12 high, for example, this is 20.5 + 94 = 114.5.
  EXPECT_DOUBLE_EQ(tallLabel->m_Cells.OriginY.GetValue(), 20.5 + (200 - label) / 2);
  // The next row starts 20 below; here the label is the taller.
  EXPECT_DOUBLE_EQ(smallLabel->m_Cells.OriginY.GetValue(), 240.5);
  // The first row ends at 20.5 + 200 = 220.5, and 20 more gives 240.5. With a label 12 high the
  // icon is moved down by 5, to 245.5.
  EXPECT_DOUBLE_EQ(smallIcon->m_Cells.OriginY.GetValue(), 240.5 + (label - 2) / 2);
  EXPECT_EQ(legend->m_Protection & 3, 3) << "width and height locked";
  // The frame fills the legend.
  EXPECT_DOUBLE_EQ(legend->GetMember(0)->m_Cells.Width.GetValue(), legend->m_Cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(legend->GetMember(0)->m_Cells.Height.GetValue(), legend->m_Cells.Height.GetValue());
}

// The name holds a closing quote, a bracket and an equals sign, which would end a string literal
// early if it were put into a formula as it stands.
TEST_F(Legends, NamesShowAsWrittenEvenWithQuotes) {
  CodesLibrary library(10);
  const char* name = "say \"hi\"); =1+(\"";
  AddSymbol(25, name);
  Command(CPlexarView::ID_INSERT_LEGEND);
  const auto legends = PageLegends();
  ASSERT_EQ(legends.size(), 1u);
  ASSERT_EQ(legends[0]->GetMemberCount(), 3);
  CMapObject* label = legends[0]->GetMember(2);
  EXPECT_EQ(LabelText(label), name);
  // Recalculating the label keeps the name: no formula was made of it.
  dynamic_cast<CTextBlock*>(label->GetTextBlock(0))->TheText.ForceEvaluate();
  EXPECT_EQ(LabelText(label), name);
}

TEST_F(Legends, SymbolsBeyondTheCodesLibraryAreLeftOut) {
  CodesLibrary library(3);
  // Three items: numbers 25 to 52 have entries.
  AddSymbol(53, "beyond");
  EXPECT_FALSE(UpdateOf(CPlexarView::ID_INSERT_LEGEND).IsEnabled());
  // Sent although the command is disabled: the handler must refuse by itself too, not rely on the
  // menu state.
  Command(CPlexarView::ID_INSERT_LEGEND);
  EXPECT_TRUE(PageLegends().empty());

  AddSymbol(52, "last");
  Command(CPlexarView::ID_INSERT_LEGEND);
  const auto legends = PageLegends();
  ASSERT_EQ(legends.size(), 1u);
  // Number 53 is still on the page, so three members (frame, icon, label) show that only 52 got a
  // row.
  ASSERT_EQ(legends[0]->GetMemberCount(), 3);
  EXPECT_EQ(LabelText(legends[0]->GetMember(2)), "last");
}

TEST_F(Legends, LegendRebuildsThePagesLegendsAndAddsNone) {
  CodesLibrary library(10);
  AddSymbol(25, "A");
  Command(CPlexarView::ID_INSERT_LEGEND);
  // The command rebuilds legends that exist, so the second legend comes from a direct BuildLegend
  // call, with the undo step opened and closed by hand around it.
  m_document->BeginUndoStep();
  m_view->BuildLegend(nullptr);
  m_document->EndUndoStep();
  const auto before = PageLegends();
  ASSERT_EQ(before.size(), 2u);

  AddSymbol(26, "B");
  Command(CPlexarView::ID_INSERT_LEGEND);
  const auto after = PageLegends();
  ASSERT_EQ(after.size(), 2u);
  for (CGroupObject* legend : after) {
    // Rebuilding replaces the groups instead of refilling them, so pointers taken before the
    // command no longer name members of the page.
    EXPECT_NE(legend, before[0]);
    EXPECT_NE(legend, before[1]);
    EXPECT_EQ(legend->GetMemberCount(), 5) << "both rebuilt with the new symbol";
  }

  // A symbol inside a legend is not one the page uses.
  for (int i = m_root->GetMemberCount() - 1; i >= 0; --i) {
    // Runs from the end so that a deletion does not shift the members still to be visited.
    CMapObject* member = m_root->GetMember(i);
    // Takes away the symbols but leaves the legends, whose type is 23. Their icons still have
    // types 25 and 26, so a search that went into the legends would keep the command enabled.
    if (member->GetElementType() >= 25) m_view->DeleteObject(member, 0);
  }
  EXPECT_FALSE(UpdateOf(CPlexarView::ID_INSERT_LEGEND).IsEnabled());
}

TEST_F(Legends, RefreshRebuildsTheSelectedLegendAsOneUndoableStep) {
  CodesLibrary library(10);
  AddSymbol(25, "A");
  Command(CPlexarView::ID_INSERT_LEGEND);
  auto legends = PageLegends();
  ASSERT_EQ(legends.size(), 1u);
  // Undo must bring back this very object. While it is off the page the pointer is only compared,
  // not followed.
  CGroupObject* first = legends[0];
  const double x = first->m_Cells.OriginX.GetValue();
  const double y = first->m_Cells.OriginY.GetValue();

  AddSymbol(26, "B");
  // Nothing selected that is a legend: nothing happens.
  m_view->ClearSelection(-1);
  Command(CPlexarView::ID_REFRESH_LEGEND);
  ASSERT_EQ(PageLegends(), legends);

  Select({first});
  Command(CPlexarView::ID_REFRESH_LEGEND);
  legends = PageLegends();
  ASSERT_EQ(legends.size(), 1u);
  EXPECT_NE(legends[0], first);
  EXPECT_EQ(legends[0]->GetMemberCount(), 5);
  EXPECT_DOUBLE_EQ(legends[0]->m_Cells.OriginX.GetValue(), x) << "the rebuilt legend stays where the old one was";
  EXPECT_DOUBLE_EQ(legends[0]->m_Cells.OriginY.GetValue(), y);

  m_document->Undo();
  legends = PageLegends();
  ASSERT_EQ(legends.size(), 1u);
  EXPECT_EQ(legends[0], first);
  EXPECT_EQ(first->GetMemberCount(), 3);
  // This second Undo reaches the insertion of the legend, so adding symbol B left no undo step in
  // between.
  m_document->Undo();
  EXPECT_TRUE(PageLegends().empty());
}

}  // namespace
