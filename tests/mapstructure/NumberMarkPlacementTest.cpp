// Where a topic's number mark and its symbols stand beside its text, for
// every branch form and on both sides of the theme, with the real masters
// and Codes library the build makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapstructure/CMapOperations.h"
#include "objects/shape/CTextBlock.h"
#include "tests/mapstructure/ThemeScene.h"
#include "tests/support/InstalledBuiltInLibraries.h"

namespace {

constexpr int kNumberMarkType = 18;

// A theme with four main topics: the layout puts the first two right of it
// and the next two left.
struct NumberMarkScene : theme_scene::Scene {
  NumberMarkScene() {
    theme = AddTextShape(Root(), 1500, 1000, 300, 150, "Theme");
    for (int i = 0; i < 4; ++i) topics.push_back(ops->AddTopic(theme, 0));
  }
  CMapObject* ChangeForm(CMapObject* topic, int form) {
    return Run(topic, [&](CMapOperations& o) { return o.ChangeBranchForm(topic, form); });
  }
  void AddSymbol(CMapObject* topic, int number) {
    CMapObject* symbol = GetSymbolTemplate(number)->Clone();
    symbol->SetElementType(number);
    Run(topic, [&](CMapOperations& o) {
      o.AddSymbol(symbol, topic->GetTopicBody(), 1);
      return 0;
    });
  }
  InstalledBuiltInLibraries libraries;
  CShapeObject* theme = nullptr;
  std::vector<CMapObject*> topics;
};

bool NumberMarkGoesRight(CMapObject* topic) {
  return topic->GetControlRow(1)->X.GetValue() >= topic->GetControlRow(0)->X.GetValue();
}

// The laid-out letters of the topic's text, on the page.
CDoubleRect NumberMarkTextInk(CMapObject* topic) {
  auto* figure = dynamic_cast<CShapeObject*>(topic->GetMember(topic->GetMemberCount() - 1));
  figure->LayoutText();
  CDoublePoint low;
  CDoublePoint high;
  figure->m_TextBlock->AddToBounds(&low, &high, 1);
  return CDoubleRect(low.x, high.x, low.y, high.y);
}

CDoubleRect NumberMarkExtent(CMapObject* object) {
  object->UpdateGeometry();
  return object->m_ExtentRect;
}

bool NumberMarkIntersect(const CDoubleRect& a, const CDoubleRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string NumberMarkShow(const CDoubleRect& r) {
  return "x " + std::to_string(r.left) + ".." + std::to_string(r.right) + " y " + std::to_string(r.top) + ".." +
         std::to_string(r.bottom);
}

// Topics carrying Idea and Deadline take the form (the symbols carried
// over when the form changes), then numbers: on either side of the theme
// the mark stands left of the letters and the symbols right of them, none
// touching the letters or each other.
TEST(NumberMarkPlacement, MarkAndSymbolsStandBesideTheTextInEveryFormOnBothSides) {
  for (int form = 2; form <= 17; ++form) {
    if (form == 4) continue;  // the text box is no branch form
    SCOPED_TRACE("form " + std::to_string(form));
    NumberMarkScene scene;
    ASSERT_TRUE(scene.libraries.Loaded());
    for (CMapObject*& topic : scene.topics) {
      scene.AddSymbol(topic, 50);
      scene.AddSymbol(topic, 66);
      topic = scene.ChangeForm(topic, form);
      ASSERT_NE(topic, nullptr);
      ASSERT_EQ(topic->GetElementType(), form);
    }
    scene.Run(scene.theme, [](CMapOperations& o) {
      o.UpdateAutoNumbering(1);
      return 0;
    });
    scene.Settle();
    int sides[2] = {0, 0};
    for (CMapObject* topic : scene.topics) {
      const bool right = NumberMarkGoesRight(topic);
      ++sides[right ? 1 : 0];
      SCOPED_TRACE(right ? "right of the theme" : "left of the theme");
      const CDoubleRect text = NumberMarkTextInk(topic);
      CMapObject* body = topic->GetTopicBody();
      std::vector<CDoubleRect> symbols;
      CMapObject* mark = nullptr;
      for (int i = 0; i < body->GetMemberCount(); ++i) {
        CMapObject* member = body->GetMember(i);
        if (member->GetElementType() == kNumberMarkType) mark = member;
        if (member->GetElementType() >= 25) symbols.push_back(NumberMarkExtent(member));
      }
      ASSERT_NE(mark, nullptr);
      ASSERT_EQ(symbols.size(), 2u) << "both symbols carried over";
      const CDoubleRect number = NumberMarkExtent(mark);
      EXPECT_FALSE(NumberMarkIntersect(number, text)) << NumberMarkShow(number) << " vs " << NumberMarkShow(text);
      EXPECT_LT(number.right, text.left) << "the number reads before the text";
      for (const CDoubleRect& symbol : symbols) {
        EXPECT_FALSE(NumberMarkIntersect(symbol, text)) << NumberMarkShow(symbol) << " vs " << NumberMarkShow(text);
        EXPECT_GT(symbol.left, text.right) << "the symbol follows the text";
      }
      EXPECT_FALSE(NumberMarkIntersect(symbols[0], symbols[1]))
          << NumberMarkShow(symbols[0]) << " vs " << NumberMarkShow(symbols[1]);
    }
    EXPECT_EQ(sides[0], 2);
    EXPECT_EQ(sides[1], 2);
  }
}

// Numbering's undo and redo, played twice, give the same bytes each time:
// the text's start moves with the mark and back to exactly the master's
// guarded value, as the symbols do. (The first undo may leave freed ids
// behind, so the first round sets the bytes the next must repeat.)
TEST(NumberMarkPlacement, NumberingUndoAndRedoRepeatTheSameBytes) {
  for (int form : {3, 12, 14}) {
    SCOPED_TRACE("form " + std::to_string(form));
    NumberMarkScene scene;
    ASSERT_TRUE(scene.libraries.Loaded());
    for (CMapObject*& topic : scene.topics) {
      topic = scene.ChangeForm(topic, form);
      scene.AddSymbol(topic, 50);
    }
    CCell& start = scene.topics[0]->GetTopicBody()->GetMember(0)->m_Cells.OriginX;
    const CString masterStart = start.GetFormula();
    EXPECT_STREQ(masterStart, "=0.000000");
    CMapObject* root = scene.Root();
    ASSERT_TRUE(scene.ops->BeginOperation(&root, 1, true));
    scene.ops->UpdateAutoNumbering(1);
    scene.ops->EndOperation(1, 1, 0);
    EXPECT_GT(start.GetDouble(), 0.0) << "the text moved past the mark";
    scene.document->Undo();
    EXPECT_STREQ(start.GetFormula(), masterStart);
    EXPECT_EQ(start.GetDouble(), 0.0);
    const auto undone = scene.Snapshot();
    scene.document->Redo();
    const auto redone = scene.Snapshot();
    scene.document->Undo();
    EXPECT_EQ(-1, scene.FirstDifference(undone, scene.Snapshot())) << "undo again";
    scene.document->Redo();
    EXPECT_EQ(-1, scene.FirstDifference(redone, scene.Snapshot())) << "redo again";
  }
}

}  // namespace
