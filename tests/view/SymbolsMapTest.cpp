// A map whose topics carry symbols of the generated Codes library, read
// from a file the program wrote: every symbol is drawn, Legend builds a
// legend of them inside its frame, and saving and reopening keeps both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "objects/shape/CTextBlock.h"
#include "tests/support/InstalledBuiltInLibraries.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapViewFixture.h"

namespace {

constexpr int kLegendType = 23;

struct TopicSymbols {
  const char* topic;
  std::vector<int> symbols;
};
// Idea (50), Deadline (66) and Done (89), as the fixture's writer adds them.
const TopicSymbols kFixtureSymbols[] = {{"Research", {50, 66}}, {"Design", {66}}, {"Release", {89}}};

// Searches the page's top-level objects only and gives the first topic whose text matches exactly,
// or null. Other objects with the same text are passed over.
CMapObject* TopicNamed(CGroupObject* root, const char* text) {
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* object = root->GetMember(i);
    if (object->IsBranchTopic() && CString(object->GetText()) == text) return object;
  }
  return nullptr;
}

// A symbol is a member of the topic's body with an element type of 25 or more, and that type is
// its symbol number. Member order is kept, so comparing with {50, 66} checks the order too. A
// topic without a body gives an empty list.
std::vector<int> SymbolsOf(CMapObject* topic) {
  std::vector<int> numbers;
  CMapObject* body = topic->GetTopicBody();
  for (int i = 0; body != nullptr && i < body->GetMemberCount(); ++i)
    if (body->GetMember(i)->GetElementType() >= 25) numbers.push_back(body->GetMember(i)->GetElementType());
  return numbers;
}

std::vector<CGroupObject*> LegendsOf(CGroupObject* root) {
  std::vector<CGroupObject*> legends;
  for (int i = 0; i < root->GetMemberCount(); ++i)
    if (root->GetMember(i)->GetElementType() == kLegendType)
      legends.push_back(dynamic_cast<CGroupObject*>(root->GetMember(i)));
  return legends;
}

std::string LabelOf(CMapObject* label) {
  auto* block = dynamic_cast<CTextBlock*>(label->GetTextBlock(0));
  return block != nullptr ? block->TheText.GetText().Str() : "<none>";
}

// The slack absorbs rounding in computed edges. Both rectangles need top no greater than bottom
// for the comparison to hold.
bool Inside(const CDoubleRect& inner, const CDoubleRect& outer) {
  const double slack = 1e-6;
  return inner.left >= outer.left - slack && inner.right <= outer.right + slack && inner.top >= outer.top - slack &&
         inner.bottom <= outer.bottom + slack;
}

// The rows of a legend: the names in order, each row inside the frame and
// each name on one line.
void ExpectLegendRows(CGroupObject* legend, const std::vector<std::string>& names) {
  // Member 0 is the frame, followed by a symbol and its name for each row: row 0 uses members 1
  // and 2, row 2 uses 5 and 6, and three names make 7 members. The count is asserted because the
  // indexes below rely on it.
  ASSERT_EQ(legend->GetMemberCount(), 1 + 2 * static_cast<int>(names.size()));
  const CDoubleRect frame = legend->GetMember(0)->m_ExtentRect;
  EXPECT_GT(frame.right - frame.left, 0.0);
  for (size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    CMapObject* icon = legend->GetMember(1 + 2 * static_cast<int>(k));
    CMapObject* label = legend->GetMember(2 + 2 * static_cast<int>(k));
    EXPECT_GE(icon->GetElementType(), 25);
    EXPECT_EQ(LabelOf(label), names[k]);
    EXPECT_TRUE(Inside(icon->m_ExtentRect, frame)) << "the symbol lies in the legend's frame";
    EXPECT_TRUE(Inside(label->m_ExtentRect, frame)) << "the name lies in the legend's frame";
    auto* block = dynamic_cast<CTextBlock*>(label->GetTextBlock(0));
    ASSERT_NE(block, nullptr);
    // Measures a single letter at a width far too large to wrap, which gives the height of one
    // line. A name broken over two lines would make the label taller than that.
    EXPECT_NEAR(label->m_Cells.Height.GetValue(), block->GetTextHeightFor("I", 100000.0), 1e-6) << "one line";
    EXPECT_NEAR(block->TextWidth.GetValue(), label->m_Cells.Width.GetValue(), 1e-6) << "laid out at the label's width";
  }
}

class SymbolsMap : public MapViewFixture {};

TEST_F(SymbolsMap, ShowsEverySymbolBuildsItsLegendAndKeepsBothOverSaveAndReopen) {
  // Set up before the map is opened, since the symbols' pictures come from the Codes items, and
  // kept until the test ends because the file is opened a second time.
  InstalledBuiltInLibraries libraries;
  ASSERT_TRUE(libraries.Loaded());
  auto* document =
      static_cast<CPlexarDoc*>(m_template->OpenDocumentFile((treepaths::TestData() + "/maps/topic-symbols.pxd").c_str()));
  ASSERT_NE(document, nullptr);
  CPlexarView* view = ViewOf(document);
  ASSERT_NE(view, nullptr);
  CGroupObject* root = view->m_pRootGroup;
  for (const TopicSymbols& expected : kFixtureSymbols) {
    SCOPED_TRACE(expected.topic);
    CMapObject* topic = TopicNamed(root, expected.topic);
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(SymbolsOf(topic), expected.symbols);
    CMapObject* body = topic->GetTopicBody();
    for (int i = 0; i < body->GetMemberCount(); ++i) {
      CMapObject* symbol = body->GetMember(i);
      // The body also holds members that are not symbols; these have types below 25.
      if (symbol->GetElementType() < 25) continue;
      EXPECT_FALSE(symbol->m_ExtentRect.IsNull()) << "symbol " << symbol->GetElementType() << " is drawn";
      EXPECT_GT(symbol->GetMemberCount(), 0) << "its picture comes from the Codes item";
    }
  }

  // The file brings no legend of its own, so the one found later must come from the command.
  EXPECT_TRUE(LegendsOf(root).empty());
  EnableRecorder update;
  view->OnUpdateInsertLegend(&update);
  EXPECT_TRUE(update.enabled);
  view->OnInsertLegend();
  std::vector<CGroupObject*> legends = LegendsOf(root);
  ASSERT_EQ(legends.size(), 1u);
  // The topics carry four symbols, but 66 sits on both Research and Design and gets a single row:
  // Idea, Deadline, Done.
  ExpectLegendRows(legends[0], {"Idea", "Deadline", "Done"});

  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/tessivo-symbolsXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ASSERT_TRUE(document->OnSaveDocument((folder + "/saved.pxd").c_str()));
  auto* reopened = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile((folder + "/saved.pxd").c_str()));
  ASSERT_NE(reopened, nullptr);
  CPlexarView* other = ViewOf(reopened);
  ASSERT_NE(other, nullptr);
  // The first document is still open. A separate view shows that the checks below read what was
  // loaded from the saved file, not the map still in memory.
  ASSERT_NE(other, view);
  for (const TopicSymbols& expected : kFixtureSymbols) {
    CMapObject* topic = TopicNamed(other->m_pRootGroup, expected.topic);
    ASSERT_NE(topic, nullptr) << expected.topic;
    EXPECT_EQ(SymbolsOf(topic), expected.symbols) << expected.topic;
  }
  legends = LegendsOf(other->m_pRootGroup);
  ASSERT_EQ(legends.size(), 1u);
  // The same row check as before saving, so frame, order, line height and text width must all
  // survive the file.
  ExpectLegendRows(legends[0], {"Idea", "Deadline", "Done"});
  std::filesystem::remove_all(folder);
}

}  // namespace
