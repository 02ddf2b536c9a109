// Adding symbols to a topic: each goes to the right end and the topic grows
// by its width and a gap, both scaled with the drawing; one step undoes it.
#include <gtest/gtest.h>

#include <string>

#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "tests/mapstructure/BranchFormScene.h"

namespace {

using formscene::FormMap;

CShapeObject* MakeSymbol(int number) {
  CShapeObject* symbol = formscene::MakeBox(16, 16);
  symbol->SetElementType(number);
  return symbol;
}

// AddSymbol inside an operation; answers how many actions it recorded.
int AddInStep(FormMap& map, CMapObject* symbol, CMapObject* topic, BYTE recordUndo) {
  CMapObject* objects[] = {topic};
  map.ops->BeginOperation(objects, 1, true);
  map.ops->AddSymbol(symbol, topic, recordUndo);
  const int recorded = static_cast<int>(map.Drawing().GetUndoList()->GetOpenStep()->GetSize());
  map.ops->EndOperation(1, 0, 1);
  return recorded;
}

TEST(Symbols, EachNewSymbolGoesRightOfTheLastAndWidensTheTopic) {
  struct Case {
    double scale;
    double symbolWidth;  // the symbol keeps its printed size under the scale
  };
  for (const Case& c : {Case{1.0, 16}, Case{2.0, 32}}) {
    FormMap map;
    map.Drawing().GetScaleCell()->SetDouble(c.scale);
    CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
    CMapObject* body = topic->GetTopicBody();
    CShapeObject* first = MakeSymbol(27);
    CShapeObject* second = MakeSymbol(31);
    AddInStep(map, first, body, 1);
    AddInStep(map, second, body, 1);

    const double gap = 10 * c.scale;
    const double grow = 10 * c.scale + c.symbolWidth;
    ASSERT_EQ(body->GetMemberCount(), 3) << c.scale;
    EXPECT_EQ(body->GetMember(1), first);
    EXPECT_EQ(body->GetMember(2), second);
    EXPECT_EQ(first->GetOwningGroup(), body);
    EXPECT_DOUBLE_EQ(first->m_Cells.OriginX.GetValue(), 100 + gap + c.symbolWidth / 2) << c.scale;
    EXPECT_DOUBLE_EQ(second->m_Cells.OriginX.GetValue(), 100 + grow + gap + c.symbolWidth / 2) << c.scale;
    EXPECT_DOUBLE_EQ(body->GetTransformCells()->Width.GetValue(), 100 + 2 * grow) << c.scale;
    // The width no longer follows the text: it is the body's share of its
    // topic, and the pin stands on the body's bottom edge, each in the form
    // an open of the saved map binds it.
    const CDoubleCell& bodyWidth = body->GetTransformCells()->Width;
    EXPECT_EQ(std::string(bodyWidth.GetFormula()).rfind("Parent.Width*", 0), 0u) << bodyWidth.GetFormula();
    EXPECT_TRUE(bodyWidth.HasKind(CellAutoScaleMark));
    EXPECT_STREQ(second->m_Cells.OriginY.GetFormula(), "Parent.Height*1.000000");
    CString width;
    width.Format("=%f", c.symbolWidth);
    EXPECT_STREQ(second->m_Cells.Width.GetFormula(), width) << c.scale;
    EXPECT_NE(first->GetObjectId(), second->GetObjectId());
  }
}

TEST(Symbols, UndoTakesTheSymbolAwayAndGivesTheWidthBack) {
  FormMap map;
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
  CMapObject* body = topic->GetTopicBody();
  CDoubleCell& width = body->GetTransformCells()->Width;
  const CString formula = width.GetFormula();
  ASSERT_FALSE(formula.IsEmpty()) << "the body's width follows its group";
  map.LayOut();
  const undotrip::Bytes before = map.Snapshot();
  const int highestId = map.Page()->GetHighestObjectId();

  EXPECT_EQ(AddInStep(map, MakeSymbol(27), body, 1), 3);
  EXPECT_EQ(map.Drawing().GetUndoList()->GetStepTextId(0, TRUE), 33307u);
  map.document->Undo();
  EXPECT_EQ(body->GetMemberCount(), 1);
  EXPECT_STREQ(width.GetFormula(), formula);
  EXPECT_DOUBLE_EQ(width.GetValue(), 100);
  map.Page()->SetHighestObjectId(highestId);
  map.LayOut();
  EXPECT_EQ(map.Snapshot(), before);
}

TEST(Symbols, WithoutRecordingNothingGoesIntoTheStep) {
  FormMap map;
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
  CMapObject* body = topic->GetTopicBody();
  EXPECT_EQ(AddInStep(map, MakeSymbol(27), body, 0), 0);
  EXPECT_EQ(body->GetMemberCount(), 2);
  EXPECT_EQ(map.Drawing().GetUndoList()->GetSize(), 0);
}

}  // namespace
