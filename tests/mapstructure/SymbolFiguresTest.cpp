// The figures of a symbol put on a topic draw as the Codes library draws
// them: every arc is the circle through its three points, not the chord a
// figure shows before its arcs are worked out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "mapstructure/CMapOperations.h"
#include "objects/shape/CShapeObject.h"
#include "tests/mapstructure/ThemeScene.h"
#include "tests/support/InstalledBuiltInLibraries.h"

namespace {

struct SymbolFiguresScene : theme_scene::Scene {
  SymbolFiguresScene() {
    CShapeObject* theme = AddTextShape(Root(), 1500, 1000, 300, 150, "Theme");
    topic = ops->AddTopic(theme, 0);
  }
  CMapObject* AddSymbol(int number) {
    CMapObject* symbol = GetSymbolTemplate(number)->Clone();
    symbol->SetElementType(number);
    Run(topic, [&](CMapOperations& o) {
      o.AddSymbol(symbol, topic->GetTopicBody(), 1);
      return 0;
    });
    return symbol;
  }
  InstalledBuiltInLibraries libraries;
  CMapObject* topic = nullptr;
};

// Counts the arcs of object's figures, failing for each whose circle does
// not pass through its start, its middle point and its end.
int SymbolFiguresCheckArcs(CMapObject* object, const std::string& where) {
  int arcs = 0;
  for (int i = 0; i < object->GetMemberCount(); ++i)
    arcs += SymbolFiguresCheckArcs(object->GetMember(i), where + "/" + std::to_string(i));
  auto* shape = dynamic_cast<CShapeObject*>(object);
  if (shape == nullptr) return arcs;
  for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
    CGeometrySection* section = shape->GetSection(s);
    for (int r = 0; r < section->GetRowCount(); ++r) {
      auto* row = dynamic_cast<CSegmentRow*>(section->GetRow(r));
      if (row == nullptr || row->GetRowType() != RowArcTo) continue;
      ++arcs;
      SCOPED_TRACE(where + " section " + std::to_string(s) + " row " + std::to_string(r));
      const CDoublePoint start = row->GetStartLocal();
      const CDoublePoint points[] = {start, CDoublePoint(row->A.GetValue(), row->B.GetValue()),
                                     CDoublePoint(row->X.GetValue(), row->Y.GetValue())};
      EXPECT_GT(row->Arc().m_Radius, 1.0);
      for (const CDoublePoint& p : points)
        EXPECT_NEAR(std::hypot(p.x - row->Arc().m_Centre.x, p.y - row->Arc().m_Centre.y), row->Arc().m_Radius, 1e-6);
    }
  }
  return arcs;
}

TEST(SymbolFigures, ASymbolsArcsAreCirclesAsSoonAsItIsAdded) {
  SymbolFiguresScene scene;
  ASSERT_NE(GetSymbolTemplate(58), nullptr);
  int arcs = 0;
  // The faces and the rest of the Codes symbols, several on one topic.
  for (int number = 36; number <= 291; ++number) {
    if (GetSymbolTemplate(number) == nullptr) continue;
    CMapObject* symbol = scene.AddSymbol(number);
    arcs += SymbolFiguresCheckArcs(symbol, "symbol " + std::to_string(number));
  }
  EXPECT_GT(arcs, 10);
}

}  // namespace
