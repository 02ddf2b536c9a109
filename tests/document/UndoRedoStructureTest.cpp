// Undo and Redo through the document's own actions: a step of deletions, a
// Group step and a line-weight step go back and forth, the native bytes
// after each replay are those the map had, and the same objects come back.
#include <memory>
#include <utility>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/ShapeScene.h"

namespace {

using Action = std::unique_ptr<CUndoAction>;

// One page of five 40 x 20 shapes (ids 1..5) in a row, shown by a map view
// through the page's context.
class UndoRedoStructure : public ::testing::Test {
 protected:
  UndoRedoStructure() : document(std::make_unique<CPlexarDoc>()) {
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = document->m_Drawing;
    while (drawing.GetPageCount() > 0) {
      CMapPage* page = drawing.GetPage(0);
      drawing.RemovePage(page);
      delete page;
    }
    CMapPage* page = docfakes::AddPage(drawing, "P");
    root = static_cast<CGroupObject*>(page->GetRootGroup());
    context.SetDrawing(&drawing);
    context.SetCurrentPage(page);
    root->SetPageContext(&context);
    for (int i = 0; i < 5; ++i) shapes.push_back(AddShape(i + 1, 100 + 60 * i, 100));
    page->SetHighestObjectId(9);
    root->LayoutText();
    root->UpdateChildrenGeometry();
    root->RefreshGeometry();
    root->UpdateHandleState();
    // The page laid out as a batch leaves it: the root's bounds and extent
    // gathered from the members.
    page->SetPendingLayout(root);
    page->ApplyPendingUpdates();
    view.shown = root;
    view.context = &context;
    document->AddView(&view);
  }
  ~UndoRedoStructure() override { document->RemoveView(&view); }

  CShapeObject* AddShape(int id, double x, double y) {
    auto* shape = new CShapeObject;
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 40, 20), true);
    shape_scene::SetPlain(shape->m_Cells.Width, 40);
    shape_scene::SetPlain(shape->m_Cells.Height, 20);
    shape_scene::SetPlain(shape->m_Cells.OriginX, x);
    shape_scene::SetPlain(shape->m_Cells.OriginY, y);
    shape->SetObjectId(id);
    root->AddChild(shape);
    shape->SetGroup(root);
    shape->SetPageContext(&context);
    const CPointTransform frame = root->GetLocalFrame();
    shape->SetWorldTransform(&frame);
    return shape;
  }

  // Performs the action as a command does and records its reverse in the
  // open step.
  void Perform(Action action) {
    Action reverse = undotrip::ApplyWithReverse(*document, *action);
    ASSERT_NE(reverse, nullptr) << "code " << action->GetCode();
    document->AddUndoAction(std::move(reverse));
  }

  // A line from the first shape to the second, both ends glued to the
  // shapes as a whole and known to the page's connections.
  CShapeObject* AddGluedLine() {
    CShapeObject* line = AddShape(6, 0, 0);
    line->SetIs2D(0);
    shape_scene::SetPlain(line->LineEnds().BeginX, 120);
    shape_scene::SetPlain(line->LineEnds().BeginY, 110);
    shape_scene::SetPlain(line->LineEnds().EndX, 160);
    shape_scene::SetPlain(line->LineEnds().EndY, 110);
    line->m_pGluedBegin = shapes[0];
    line->m_ConnectTypeBegin = 1;
    line->m_pGluedEnd = shapes[1];
    line->m_ConnectTypeEnd = 1;
    context.AddConnection(line, shapes[0]);
    context.AddConnection(line, shapes[1]);
    return line;
  }

  bool Connected(CMapObject* line, CMapObject* target) {
    CMapObjectArray lines;
    context.GetConnectorsOf(target, lines);
    for (int i = 0; i < lines.GetSize(); ++i)
      if (lines[i] == line) return true;
    return false;
  }

  void ExpectGlued(CMapObject* line) {
    EXPECT_EQ(line->m_pGluedBegin, shapes[0]);
    EXPECT_EQ(line->m_pGluedEnd, shapes[1]);
    EXPECT_EQ(line->m_ConnectTypeBegin, 1);
    EXPECT_EQ(line->m_ConnectTypeEnd, 1);
    EXPECT_TRUE(Connected(line, shapes[0]));
    EXPECT_TRUE(Connected(line, shapes[1]));
  }

  std::vector<CMapObject*> Members(const CMapObject* group) const {
    std::vector<CMapObject*> members;
    for (int i = 0; i < group->GetMemberCount(); ++i) members.push_back(group->GetMember(i));
    return members;
  }

  // The program's texts, for the menu names.
  docfakes::ScriptedPrompt prompt;
  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  docfakes::RecordingMapView view;
  CGroupObject* root = nullptr;
  std::vector<CShapeObject*> shapes;
};

Action Remove(CMapObject* object, CMapObject* group) {
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = group->GetHandle();
  return std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record));
}

TEST_F(UndoRedoStructure, AStepOfDeletionsGoesBackAndForthToTheSameBytesAndObjects) {
  const std::vector<CMapObject*> all = Members(root);
  const undotrip::Bytes before = undotrip::Snapshot(*document);
  // Delete D, then B, then E: each deletion's index depends on the earlier.
  document->BeginUndoStep();
  for (CShapeObject* shape : {shapes[3], shapes[1], shapes[4]}) Perform(Remove(shape, root));
  ASSERT_TRUE(document->EndUndoStep());
  const std::vector<CMapObject*> remaining = Members(root);
  const undotrip::Bytes after = undotrip::Snapshot(*document);
  ASSERT_EQ(remaining.size(), 2u);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    document->Undo();
    EXPECT_EQ(Members(root), all);
    EXPECT_EQ(undotrip::Snapshot(*document), before);
    EXPECT_EQ(document->m_Drawing.GetPage(0)->GetBatchDepth(), 0);
    document->Redo();
    EXPECT_EQ(Members(root), remaining);
    EXPECT_EQ(undotrip::Snapshot(*document), after);
  }
  // Undone once more: the re-inserted objects are selected again.
  view.selection.clear();
  document->Undo();
  EXPECT_EQ(view.selection.size(), 3u);
}

TEST_F(UndoRedoStructure, GroupUndoneAndRedoneIsTheSameGroupObjectWithItsId) {
  auto* group = new CGroupObject;
  shape_scene::SetPlain(group->m_Cells.Width, 200);
  shape_scene::SetPlain(group->m_Cells.Height, 100);
  shape_scene::SetPlain(group->m_Cells.OriginX, 200);
  shape_scene::SetPlain(group->m_Cells.OriginY, 150);
  shape_scene::SetPlain(group->m_Cells.LocPinX, 100);
  shape_scene::SetPlain(group->m_Cells.LocPinY, 50);
  group->ResetChildOffset();
  group->SetObjectId(9);
  auto record = std::make_unique<CRegroupUndoRecord>();
  record->m_Objects.Add(shapes[1]);
  record->m_Objects.Add(shapes[2]);
  record->m_ParentHandle = root->GetHandle();
  record->m_Index = 1;
  document->BeginUndoStep();
  Perform(std::make_unique<CUndoAction>(UndoRegroup, group, std::move(record)));
  ASSERT_TRUE(document->EndUndoStep());
  const undotrip::Bytes grouped = undotrip::Snapshot(*document);
  EXPECT_STREQ(document->m_Drawing.GetUndoList()->GetUndoText(), "&Undo Group\tCtrl+Z");

  document->Undo();
  EXPECT_EQ(Members(root), (std::vector<CMapObject*>{shapes[0], shapes[1], shapes[2], shapes[3], shapes[4]}));
  EXPECT_STREQ(document->m_Drawing.GetUndoList()->GetRedoText(), "&Redo Group\tCtrl+Y");
  document->Redo();
  ASSERT_EQ(root->GetMember(1), group);
  EXPECT_EQ(group->GetObjectId(), 9);
  EXPECT_EQ(Members(group), (std::vector<CMapObject*>{shapes[1], shapes[2]}));
  EXPECT_EQ(undotrip::Snapshot(*document), grouped);
}

// A command that sets the line weight of every shape through transient
// actions, as the Line dialog does: the shapes' setters record the old
// weights. Answers whether a step was kept.
BOOL SetLineWeight(CPlexarDoc& document, const std::vector<CShapeObject*>& shapes, int weight) {
  document.BeginUndoStep();
  for (CShapeObject* shape : shapes) {
    CUndoAction change(UndoLineWeight, shape, weight);
    document.ApplyUndoAction(&change, FALSE);
  }
  return document.EndUndoStep();
}

TEST_F(UndoRedoStructure, ALineWeightOutOfRangeRecordsNothingAndLeavesRedoAsItWas) {
  for (size_t i = 0; i < shapes.size(); ++i) shapes[i]->m_LineWeight = static_cast<int>(i);
  ASSERT_TRUE(SetLineWeight(*document, shapes, 7));
  document->Undo();
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->m_LineWeight, static_cast<int>(i));

  EXPECT_FALSE(SetLineWeight(*document, shapes, 501));
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->m_LineWeight, static_cast<int>(i));
  EXPECT_STREQ(document->m_Drawing.GetUndoList()->GetRedoText(), "&Redo Line Properties\tCtrl+Y");
  document->Redo();
  for (CShapeObject* shape : shapes) EXPECT_EQ(shape->m_LineWeight, 7);
  document->Undo();
  EXPECT_EQ(shapes[4]->m_LineWeight, 4);
}

// Undo takes objects out while nothing records, which lets their glue go;
// Redo puts them back glued as they were, the line's own ends (48, 47) as
// well as a line left on the page glued to an object that came back (50,
// 49).
TEST_F(UndoRedoStructure, ObjectsTakenOutByUndoComeBackGluedByRedo) {
  CShapeObject* line = AddGluedLine();
  document->BeginUndoStep();
  document->AddUndoAction(Remove(line, root));
  ASSERT_TRUE(document->EndUndoStep());
  document->Undo();
  ASSERT_EQ(root->GetMemberCount(), 5);
  EXPECT_FALSE(Connected(line, shapes[0]));
  document->Redo();
  ASSERT_EQ(root->GetMember(5), line);
  ExpectGlued(line);

  auto set = std::make_unique<CObjectSetUndoRecord>();
  set->m_Objects.Add(shapes[1]);
  document->BeginUndoStep();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObjects, root, std::move(set)));
  ASSERT_TRUE(document->EndUndoStep());
  document->Undo();
  EXPECT_EQ(line->m_pGluedEnd, nullptr);
  document->Redo();
  ExpectGlued(line);
}

// An end moved by the keys: the record of its place is made while the end
// is still glued, the glue is let go after it, so Undo applies the glue's
// record first and the place's last. The place's record brings the glue.
TEST_F(UndoRedoStructure, UndoOfAnEndMovedByTheKeysGluesItAgain) {
  CShapeObject* line = AddGluedLine();
  document->BeginUndoStep();
  auto place = std::make_unique<CEndPointUndoRecord>();
  place->m_ObjectHandle = line->GetHandle();
  place->m_X = line->PeekLineEnds().BeginX.GetValue();
  place->m_Y = line->PeekLineEnds().BeginY.GetValue();
  place->m_End = 0;
  place->CaptureEndState(line);
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoEndPoint, line, std::move(place)));
  context.RemoveConnection(line, shapes[0], 1);
  line->m_ConnectTypeBegin = 0;
  line->LineEnds().BeginX.SetDouble(90);
  ASSERT_TRUE(document->EndUndoStep());
  ASSERT_EQ(line->m_pGluedBegin, nullptr);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    document->Undo();
    ExpectGlued(line);
    document->Redo();
    EXPECT_EQ(line->m_pGluedBegin, nullptr);
    EXPECT_FALSE(Connected(line, shapes[0]));
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 90.0);
  }
}

// The same for an end's formula: the move takes it off with a record of
// its own, which Undo applies before the place's; putting the end on its
// point takes formulas off again while nothing records, so the place's
// record brings them back too.
TEST_F(UndoRedoStructure, UndoOfAnEndMovedByTheKeysKeepsTheEndsFormula) {
  CShapeObject* line = AddShape(6, 0, 0);
  line->SetIs2D(0);
  shape_scene::SetPlain(line->LineEnds().BeginX, 120);
  line->LineEnds().BeginY.SetFormula("100+10");
  ASSERT_TRUE(line->LineEnds().BeginY.CompileFormula(line));
  document->BeginUndoStep();
  auto place = std::make_unique<CEndPointUndoRecord>();
  place->m_ObjectHandle = line->GetHandle();
  place->m_X = 120;
  place->m_Y = 110;
  place->m_End = 0;
  place->CaptureEndState(line);
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoEndPoint, line, std::move(place)));
  line->ClearCellFormula(&line->LineEnds().BeginY, 1);
  line->LineEnds().BeginY.SetDouble(130);
  ASSERT_TRUE(document->EndUndoStep());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    document->Undo();
    EXPECT_EQ(line->PeekLineEnds().BeginY.GetFormula(), CString("100+10"));
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 110.0);
    document->Redo();
    EXPECT_TRUE(line->PeekLineEnds().BeginY.GetFormula().IsEmpty());
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 130.0);
  }
}

// Dragging an end records no glue-type change, so the record of the glue
// it tears must keep the type: Undo glues the end to the whole shape again.
TEST_F(UndoRedoStructure, AnEndTornByItsDragComesBackGluedToTheWholeShape) {
  CShapeObject* line = AddGluedLine();
  document->BeginUndoStep();
  line->SetDragPart(HIT_END_POINT);
  line->m_HitIndex = 1;
  line->PrepareDrag(nullptr);
  line->SetDragPart(-1);
  ASSERT_TRUE(document->EndUndoStep());
  ASSERT_EQ(line->m_pGluedEnd, nullptr);
  document->Undo();
  ExpectGlued(line);
}

// While a step is open (a drag under way) Undo and Redo refuse: replaying
// another step under it would leave its actions naming a changed model.
TEST_F(UndoRedoStructure, UndoAndRedoWaitWhileAStepIsOpen) {
  document->BeginUndoStep();
  document->AddUndoAction(Remove(shapes[4], root));
  ASSERT_TRUE(document->EndUndoStep());
  document->Undo();
  document->BeginUndoStep();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoLineWeight, shapes[0], 3));
  EXPECT_FALSE(document->CanReplaySteps());
  ASSERT_EQ(root->GetMemberCount(), 4);
  document->Redo();
  EXPECT_EQ(root->GetMemberCount(), 4);
  ASSERT_TRUE(document->EndUndoStep());
  EXPECT_TRUE(document->CanReplaySteps());
  document->BeginUndoStep();
  document->Undo();
  EXPECT_EQ(document->m_Drawing.GetUndoList()->GetPosition(), 0);
  document->CancelUndoStep();
}

// The action holds its target by handle: once the object is destroyed it
// reads as none instead of as freed memory.
TEST(UndoActionTarget, ATargetDestroyedWhileTheActionWaitsReadsAsNone) {
  auto* shape = new CShapeObject;
  CUndoAction action(UndoLineWeight, shape, 3);
  EXPECT_EQ(action.GetTarget(), shape);
  delete shape;
  EXPECT_EQ(action.GetTarget(), nullptr);
}

}  // namespace
