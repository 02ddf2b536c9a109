// The map a user starts from: the program's blank start template opened in
// the map window, and what the page commands make of its central theme.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

std::string StartTemplatePath() { return std::string(treepaths::ProgramFolder()) + "/Libraries/Blank Drawing.pxt"; }

CMapObject* ThemeOfPage(CPlexarDoc& document, int page) {
  CMapObject* root = document.m_Drawing.GetPage(page)->GetRootGroup();
  for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i)
    if (root->GetMember(i)->GetElementType() == element_type::CentralTheme) return root->GetMember(i);
  return nullptr;
}

// The sizes and text boxes of the theme and each of its members, in
// their own units: a copy of the theme on a page of the same size shows
// the same.
std::string ThemeSizes(CMapObject* theme) {
  std::ostringstream out;
  auto sizes = [&out](CMapObject* object) {
    CShapeCellBlock& cells = *object->GetTransformCells();
    out << object->GetElementType() << ": " << cells.Width.GetValue() << " x " << cells.Height.GetValue()
        << " pin " << cells.LocPinX.GetValue() << " " << cells.LocPinY.GetValue() << " extent "
        << object->m_ExtentRect.right - object->m_ExtentRect.left << " x "
        << object->m_ExtentRect.bottom - object->m_ExtentRect.top << "\n";
  };
  sizes(theme);
  for (int i = 0; i < theme->GetMemberCount(); ++i) sizes(theme->GetMember(i));
  return out.str();
}

class StartTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.Ready());
    document = window.OpenFile(StartTemplatePath());
    ASSERT_NE(document, nullptr);
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override { window.CloseAll(); }

  round_trip::MapWindow window{treepaths::BranchesFolder().c_str()};
  CPlexarDoc* document = nullptr;
  CPlexarView* view = nullptr;
};

TEST_F(StartTemplate, AnAddedPageTakesACopyOfTheCentralThemeAtItsOwnSize) {
  CMapObject* original = ThemeOfPage(*document, 0);
  ASSERT_NE(original, nullptr);
  const std::string before = ThemeSizes(original);

  ScriptDialog<CPagePropDialog>([](CPagePropDialog&) -> INT_PTR { return IDOK; });
  view->SendMessage(WM_COMMAND, round_trip::command::PageAdd, 0);
  window.Driver().Pump();
  ScriptDialog<CPagePropDialog>(nullptr);

  ASSERT_EQ(document->m_Drawing.GetPageCount(), 2);
  CMapObject* copy = ThemeOfPage(*document, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ThemeSizes(copy), before);
}

// The theme of a map built from an outline holds the outline's first line
// inside its border, with room beside it, however short the line.
TEST_F(StartTemplate, AMapBuiltFromAnOutlineKeepsItsThemesTextInsideTheBorder) {
  for (const char* outline : {"Go\n\tA\n\tB\n", "Holiday in the hills\n\tA\n"}) {
    SCOPED_TRACE(outline);
    view->BuildMapFromIndentedText(CString(outline));
    window.Driver().Pump();
    CMapObject* theme = ThemeOfPage(*document, 0);
    ASSERT_NE(theme, nullptr);
    IFormulaTextBlock* text = theme->GetTextBlock(0);
    ASSERT_NE(text, nullptr);
    const double textWidth = text->GetFormulaCell(TextBlockCell::TextWidth)->GetDouble();
    const double textHeight = text->GetFormulaCell(TextBlockCell::TextHeight)->GetDouble();
    EXPECT_GT(theme->GetTransformCells()->Width.GetValue(), textWidth + 1.0);
    EXPECT_GT(theme->GetTransformCells()->Height.GetValue(), textHeight + 1.0);
  }
}

}  // namespace
