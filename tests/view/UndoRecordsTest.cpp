// The undo records the map view writes before a drag changes cells: what
// each records for which objects, and that Undo puts the model back exactly
// and Redo makes the change again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "geometry/CGeometrySection.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "objects/shape/TextBlockUndo.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

using shape_scene::SetPlain;

// Each test selects objects in m_view, sets the drag or move state by hand and calls a Record
// method of the view while an undo step is open. The tests then either look into the actions of
// the open step or hand the recorder to ExpectUndoAndRedo, which compares text snapshots from
// ModelOf.
class UndoRecords : public services_support::ServicesFixture {
 protected:
  // The first field of a move is the index of a selection entry, so Moves({0}) names the object
  // that was selected first. The old list is emptied first, which makes Moves({}) the case without
  // moves.
  void Moves(std::initializer_list<int> entries) {
    m_view->m_pointMoves.RemoveAll();
    for (int entry : entries) m_view->m_pointMoves.Add(CPointMove{entry, 0, 0.0, 0.0});
  }

  // What an edit of the selection can change of a shape, written out:
  // size, pin and origin with their formulas, the text block's box, and
  // every section with its closed flag and vertices.
  static std::vector<std::string> ModelOf(CShapeObject* shape) {
    std::vector<std::string> model;
    // A zero may come back with its sign flipped by a negation.
    auto number = [](double value) { return std::to_string(value + 0.0); };
    // The formula's text goes in beside the value, so an Undo that brings back 200 but loses
    // "100+100" still shows as a difference. std::to_string prints six decimals, so smaller
    // differences do not count.
    auto add = [&model, &number](const char* name, const CDoubleCell& cell) {
      model.push_back(std::string(name) + "=" + number(cell.GetValue()) + " " + std::string(cell.GetFormula()));
    };
    const CShapeCellBlock& cells = shape->m_Cells;
    add("Width", cells.Width);
    add("Height", cells.Height);
    add("PinX", cells.OriginX);
    add("PinY", cells.OriginY);
    add("LocPinX", cells.LocPinX);
    add("LocPinY", cells.LocPinY);
    model.push_back("offset " + number(shape->m_LocalOffset.x) + "," + number(shape->m_LocalOffset.y));
    // A shape without a text block gives five lines fewer instead of failing, and a block that
    // came or went would show in the length of the list.
    if (const CTextBlock* text = shape->m_TextBlock) {
      add("TextPinX", text->TextOriginX);
      add("TextPinY", text->TextOriginY);
      add("TextWidth", text->TextWidth);
      add("TextHeight", text->TextHeight);
      model.push_back("text offset " + number(text->m_Offset.x) + "," + number(text->m_Offset.y));
    }
    // Rows are written in index order, two lines for each, so an appended or cut row changes the
    // length of the list even if the other vertices stay put.
    for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
      CGeometrySection* section = shape->GetSection(s);
      model.push_back("section " + std::to_string(s) + " closed " + std::to_string(section->m_Closed));
      for (int r = 0; r < section->GetRowCount(); ++r) {
        add("X", section->GetRow(r)->X);
        add("Y", section->GetRow(r)->Y);
      }
    }
    return model;
  }

  // The figure's rows and the text block's box as the program keeps them:
  // proportional to the shape's size.
  static void MakeProportional(CShapeObject* shape) {
    // References, not copies: SetScaledReference below is given the addresses of the shape's own
    // size cells.
    CDoubleCell& width = shape->m_Cells.Width;
    CDoubleCell& height = shape->m_Cells.Height;
    for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
      CGeometrySection* section = shape->GetSection(s);
      for (int r = 0; r < section->GetRowCount(); ++r) {
        CGeometryRow* row = section->GetRow(r);
        // The factor is the present value over the present size, so the vertex stays where it is:
        // x = 50 in a shape 200 wide gives 0.25. Width and height must not be zero here.
        row->X.SetScaledReference(&width, row->X.GetValue() / width.GetValue());
        row->Y.SetScaledReference(&height, row->Y.GetValue() / height.GetValue());
      }
    }
  }
  // Puts a value in the cell and ties it to base by the matching factor: 100 against a width of
  // 200 gives 0.5. Base must already hold its final, nonzero value, since the factor is worked out
  // at once.
  static void SetProportional(CDoubleCell& cell, CDoubleCell& base, double value) {
    cell.SetDouble(value);
    cell.SetScaledReference(&base, value / base.GetValue());
  }

  // Records inside an undo step, makes the change, closes the step; then
  // Undo must give the shape as it was and Redo the shape as changed.
  template <class RecordFn, class ChangeFn>
  void ExpectUndoAndRedo(CShapeObject* shape, RecordFn record, ChangeFn change) {
    const std::vector<std::string> before = ModelOf(shape);
    m_document->BeginUndoStep();
    // The recorder has to run before the change, while the cells still hold what Undo must bring
    // back. It answers 1 when it wrote something.
    ASSERT_EQ(record(), 1);
    change();
    ASSERT_TRUE(m_document->EndUndoStep());
    const std::vector<std::string> after = ModelOf(shape);
    // Without this check a change that does nothing would let an Undo and Redo that do nothing
    // pass as well.
    ASSERT_NE(before, after) << "the change shows in the model";
    m_document->Undo();
    EXPECT_EQ(ModelOf(shape), before) << "Undo";
    m_document->Redo();
    // The shape is left in its changed state, with the step redone. A test that goes on from here
    // can call Undo once more to look at single cells.
    EXPECT_EQ(ModelOf(shape), after) << "Redo";
  }
};

// ---- What each recorder records ----

TEST_F(UndoRecords, MoveAndTextMoveRecordTheObjectsTheMoveListNamesAndNothingWithoutMoves) {
  CShapeObject* box = AddBox(m_root, 400, 300, 200, 100);
  auto* bare = Add(m_root, new CGroupObject, 900, 300, 300, 150);
  CShapeObject* unnamed = AddBox(m_root, 1400, 300);
  // The order of selection gives the indices the move list uses: box 0, bare 1, unnamed 2.
  for (CMapObject* object : {static_cast<CMapObject*>(box), static_cast<CMapObject*>(bare),
                             static_cast<CMapObject*>(unnamed)})
    m_view->AddToSelection(object, 1, 1);
  // 60 and 180 differ from the shape's own pin and width, 400 and 200, so a text record filled
  // from the wrong cells is noticed.
  box->m_TextBlock->TextOriginX.SetDouble(60);
  box->m_TextBlock->TextWidth.SetDouble(180);
  m_document->BeginUndoStep();

  Moves({});
  EXPECT_EQ(m_view->RecordMoveUndo(), 0);
  EXPECT_EQ(m_view->RecordTextMoveUndo(), 0);
  EXPECT_TRUE(OpenStepCodes().empty());

  // Entries 0 and 1, and one that names no entry.
  Moves({0, 1, 7});
  // Three entries are selected, so index 7 is skipped, and index 2 is left out because no move
  // names it. The answer is 1 although two actions were written: it says that something was
  // recorded, not how much.
  ASSERT_EQ(m_view->RecordMoveUndo(), 1);
  ASSERT_EQ(OpenStepCodes(), (std::vector<int>{13, 13}));
  struct Expected {
    CMapObject* object;
    double x, y, w, h;
  };
  const Expected expected[] = {{box, 400, 300, 200, 100}, {bare, 900, 300, 300, 150}};
  for (int i = 0; i < 2; ++i) {
    CUndoAction* action = OpenStepAction(i);
    EXPECT_EQ(action->GetTarget(), expected[i].object);
    auto* record = dynamic_cast<CResizeUndoRecord*>(action->GetRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetObject(), expected[i].object);
    EXPECT_EQ(record->m_OriginX, expected[i].x);
    EXPECT_EQ(record->m_OriginY, expected[i].y);
    EXPECT_EQ(record->m_Width, expected[i].w);
    EXPECT_EQ(record->m_Height, expected[i].h);
    // The pin sits in the middle of the shape, so the offset is minus half the size: -100 and -50
    // for the box, -150 and -75 for the group.
    EXPECT_EQ(record->m_LocalOffset.x, -expected[i].w / 2);
    EXPECT_EQ(record->m_LocalOffset.y, -expected[i].h / 2);
  }

  // The group holds no text: only the box's text block is recorded.
  m_document->CancelUndoStep();
  // A fresh step, so that the two move actions of code 13 are gone and the list of codes shows
  // what the text recorder adds by itself.
  m_document->BeginUndoStep();
  ASSERT_EQ(m_view->RecordTextMoveUndo(), 1);
  ASSERT_EQ(OpenStepCodes(), std::vector<int>{14});
  EXPECT_EQ(OpenStepAction(0)->GetTarget(), box);
  auto* text = dynamic_cast<CTextBoxUndoRecord*>(OpenStepAction(0)->GetRecord());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->originX, 60);
  EXPECT_EQ(text->width, 180);
  EXPECT_EQ(text->offset.x, box->m_TextBlock->m_Offset.x);
  m_document->CancelUndoStep();
}

TEST_F(UndoRecords, APointDragRecordsOneActionPerShapeOrConnectorAndSkipsPictures) {
  auto* picture = Add(m_root, new CRasterPictureObject, 300, 300);
  CShapeObject* shape = AddBox(m_root, 800, 300);
  // AddBox gives section 0; this open section becomes section 1, which the second selected point
  // below refers to.
  shape_scene::AddSection(shape, {{0, 0}, {50, 50}}, false);
  auto* guide = Add(m_root, new CGuideObject, 2000, 2000, 0, 0);
  m_document->m_Drawing.m_GuideGlue = 1;
  m_document->BeginUndoStep();
  EXPECT_EQ(m_view->RecordPointDragUndo(), 0) << "nothing selected";

  for (CMapObject* object : {static_cast<CMapObject*>(picture), static_cast<CMapObject*>(shape),
                             static_cast<CMapObject*>(guide)})
    m_view->AddToSelection(object, 1, 1);
  // The lines below reach the entries by index, picture 0 and shape 1, so all three objects must
  // have joined the selection.
  ASSERT_EQ(m_view->GetSelection()->GetSize(), 3);
  // The picture gets a selected point too, so it is passed over for being a picture and not for
  // having no points.
  m_view->GetSelection()->GetAt(0)->m_points.Add(CSelectedPoint{0, 0, 0});
  CSelectionEntry* entry = m_view->GetSelection()->GetAt(1);
  entry->m_points.Add(CSelectedPoint{0, 2, 0});
  entry->m_points.Add(CSelectedPoint{1, 1, 0});
  entry->m_nPointKind = 0;
  m_view->m_ptDragStart = CDoublePoint(100, 250);
  m_view->m_ptDragCur = CDoublePoint(130, 210);

  ASSERT_EQ(m_view->RecordPointDragUndo(), 1);
  ASSERT_EQ(OpenStepCodes(), std::vector<int>{15});
  EXPECT_EQ(OpenStepAction(0)->GetTarget(), shape);
  auto* record = dynamic_cast<CFigureEditUndoRecord*>(OpenStepAction(0)->GetRecord());
  ASSERT_NE(record, nullptr);
  // The record keeps the way back, start minus current: 100 - 130 = -30 and 250 - 210 = 40.
  EXPECT_EQ(record->m_Dx, -30);
  EXPECT_EQ(record->m_Dy, 40);
  ASSERT_EQ(record->m_Points.size(), 2u);
  EXPECT_EQ(record->m_Points[0].section, 0);
  EXPECT_EQ(record->m_Points[0].row, 2);
  EXPECT_EQ(record->m_Points[1].section, 1);
  EXPECT_EQ(record->m_Points[1].row, 1);
  // The record holds one closed flag per section of the shape, in section order: the box's own
  // flag first, then 0 for the section added open.
  EXPECT_EQ(record->m_Closed, (std::vector<BYTE>{shape->GetSection(0)->m_Closed, 0}));
  m_document->CancelUndoStep();

  // A connector records like a shape.
  m_view->ClearSelection(-1);
  auto* connector = Add(m_root, new CConnectorObject, 1500, 300);
  // The test adds no points to the connector's entry, and it still gets its action.
  m_view->AddToSelection(connector, 1, 1);
  m_document->BeginUndoStep();
  ASSERT_EQ(m_view->RecordPointDragUndo(), 1);
  EXPECT_EQ(OpenStepCodes(), std::vector<int>{15});
  m_document->CancelUndoStep();
}

TEST_F(UndoRecords, ARowAddClearsTheSizeAndPinFormulasOfATwoDimensionalShapeFirst) {
  m_document->BeginUndoStep();
  // The row recorder works on the hit object, not on the selection; with none it answers 0 and
  // writes nothing. The shape below is never selected.
  m_view->m_pHitObject = nullptr;
  EXPECT_EQ(m_view->RecordRowAddUndo(), 0);
  EXPECT_TRUE(OpenStepCodes().empty());

  CShapeObject* shape = AddBox(m_root, 600, 400, 200, 100);
  // The formula gives 200, the width the box already has, so clearing it later must leave the
  // value alone.
  shape->m_Cells.Width.SetFormula("100+100");
  ASSERT_TRUE(shape->m_Cells.Width.CompileFormula(shape));
  shape->m_CurrentSection = 0;
  m_view->m_pHitObject = shape;
  ASSERT_EQ(m_view->RecordRowAddUndo(), 1);

  // The order counts: the action of code 106 comes before the row cut of code 23, which is the one
  // at index 1.
  EXPECT_EQ(OpenStepCodes(), (std::vector<int>{106, 23}));
  EXPECT_TRUE(shape->m_Cells.Width.GetFormula().IsEmpty());
  EXPECT_EQ(shape->m_Cells.Width.GetValue(), 200);
  auto* cut = dynamic_cast<EndTrimRecord*>(OpenStepAction(1)->GetRecord());
  ASSERT_NE(cut, nullptr);
  const int rows = shape->GetGeometryRowCount(0);
  EXPECT_EQ(cut->section, 0);
  // Side and count both hold the number of rows before the add. The recorder does not add the row
  // itself, so the count read here is still the old one.
  EXPECT_EQ(cut->side, rows);
  EXPECT_EQ(cut->count, rows);
  m_document->CancelUndoStep();
}

// ---- Undo and Redo of each ----

TEST_F(UndoRecords, UndoOfAResizePutsSizePinAndOriginBack) {
  CShapeObject* box = AddBox(m_root, 400, 300, 200, 100);
  // The local pin follows the size, as the program keeps it.
  CShapeCellBlock& cells = box->m_Cells;
  // Half the size each way: 100 of 200 and 50 of 100 both give the factor 0.5.
  SetProportional(cells.LocPinX, cells.Width, 100);
  SetProportional(cells.LocPinY, cells.Height, 50);
  m_view->AddToSelection(box, 1, 1);
  Moves({0});
  ExpectUndoAndRedo(box, [&] { return m_view->RecordMoveUndo(); },
                    [&] {
                      SetPlain(cells.Width, 260);
                      SetPlain(cells.Height, 140);
                      SetPlain(cells.OriginX, 430);
                      SetPlain(cells.OriginY, 320);
                      // The new pin and offset match the new size, 130 of 260 and 70 of 140, so
                      // the changed shape is as consistent as the one before.
                      cells.LocPinX.SetDouble(130);
                      cells.LocPinY.SetDouble(70);
                      box->m_LocalOffset = CDoublePoint(-130, -70);
                    });
  EXPECT_EQ(box->m_Cells.Width.GetValue(), 260);
  // ExpectUndoAndRedo ended on a Redo, so this second Undo runs on a step that was already undone
  // and redone once.
  m_document->Undo();
  EXPECT_EQ(box->m_Cells.Width.GetValue(), 200);
  EXPECT_EQ(box->m_Cells.OriginX.GetValue(), 400);
  EXPECT_EQ(box->m_LocalOffset.x, -100);
}

TEST_F(UndoRecords, UndoOfATextBlockMovePutsItsBoxBack) {
  CShapeObject* box = AddBox(m_root, 400, 300, 200, 100);
  CTextBlock* text = box->m_TextBlock;
  CDoubleCell& width = box->m_Cells.Width;
  CDoubleCell& height = box->m_Cells.Height;
  auto place = [&](double x, double y, double w, double h) {
    SetProportional(text->TextOriginX, width, x);
    SetProportional(text->TextOriginY, height, y);
    SetProportional(text->TextWidth, width, w);
    SetProportional(text->TextHeight, height, h);
  };
  place(100, 50, 200, 100);
  m_view->AddToSelection(box, 1, 1);
  Moves({0});
  // The move takes the factors from 0.5, 0.5, 1 and 1 to 140 / 200 = 0.7, 20 / 100 = 0.2, 0.6 and
  // 0.6, so both values and formulas have to come back.
  ExpectUndoAndRedo(box, [&] { return m_view->RecordTextMoveUndo(); }, [&] { place(140, 20, 120, 60); });
}

TEST_F(UndoRecords, UndoOfAPointDragMovesTheDraggedVerticesBack) {
  CShapeObject* shape = AddBox(m_root, 400, 300, 200, 100);
  MakeProportional(shape);
  m_view->AddToSelection(shape, 1, 1);
  CSelectionEntry* entry = m_view->GetSelection()->GetAt(0);
  entry->m_points.Add(CSelectedPoint{0, 1, 0});
  entry->m_points.Add(CSelectedPoint{0, 2, 0});
  entry->m_nPointKind = 0;
  m_view->m_ptDragStart = CDoublePoint(500, 250);
  // Current minus start is (30, 40), the same offset the change below applies. The two must agree,
  // because the record is worked out from these points and Undo moves the vertices by its reverse.
  m_view->m_ptDragCur = CDoublePoint(530, 290);
  const CPodArray points = entry->m_points;
  ExpectUndoAndRedo(shape, [&] { return m_view->RecordPointDragUndo(); },
                    [&] { shape->ApplyHandleMove(CDoublePoint(30, 40), &points, nullptr); });
}

TEST_F(UndoRecords, UndoOfAnAddedRowCutsTheFigureBackAndRestoresItsFormulas) {
  CShapeObject* figure = AddBox(m_root, 600, 400, 200, 100);
  MakeProportional(figure);
  figure->m_Cells.Width.SetFormula("100+100");
  ASSERT_TRUE(figure->m_Cells.Width.CompileFormula(figure));
  figure->m_CurrentSection = 0;
  m_view->m_pHitObject = figure;
  // Counted before the row is appended. As rows count from zero, this number is also the index of
  // the new row, which OffsetRowPoint moves below.
  const int rows = figure->GetGeometryRowCount(0);
  ExpectUndoAndRedo(figure, [&] { return m_view->RecordRowAddUndo(); },
                    [&] {
                      ASSERT_GE(figure->AppendRowToSection(0), 0);
                      figure->OffsetRowPoint(40, 30, rows, 0);
                    });
  // The helper left the row added; after this Undo the old row count and the width's formula text
  // are checked by themselves.
  m_document->Undo();
  EXPECT_EQ(figure->GetGeometryRowCount(0), rows);
  EXPECT_EQ(std::string(figure->m_Cells.Width.GetFormula()), "100+100");
}

}  // namespace
