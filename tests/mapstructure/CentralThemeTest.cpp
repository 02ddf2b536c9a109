// Turning an object into the central theme: a shape keeps its identity and
// gets text-size formulas and a text control point, an object without text
// is wrapped with a "Main Idea" text box, and Undo gives the page back as it
// was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ElementTypes.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/ThemeScene.h"

namespace {

using CentralThemeScene = theme_scene::Scene;

// The copy into std::string makes EXPECT_EQ compare formulas by their characters and print both on
// a failure; two char pointers would be compared by address.
std::string FormulaOf(const CCell& cell) { return static_cast<const char*>(cell.GetFormula()); }

// Answers what MakeCentralTheme returns, which is the object itself when it can become the theme
// and a new group when the object had to be wrapped. Callers must look at the returned object, not
// at the one they passed in.
CMapObject* MakeTheme(CentralThemeScene& scene, CMapObject* object) {
  return scene.Run(object, [object](CMapOperations& ops) { return ops.MakeCentralTheme(object); });
}

TEST(CentralTheme, ThemeAlreadyIsReturnedWithNothingRecorded) {
  CentralThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 200, 150, 100, 40, "Idea");
  shape->SetElementType(element_type::CentralTheme);
  scene.Settle();
  // The type is set and the scene settled before this snapshot, so a difference found later can
  // only come from MakeTheme. FirstDifference answers -1 when the two snapshots agree.
  const undotrip::Bytes before = scene.Snapshot();

  EXPECT_EQ(MakeTheme(scene, shape), shape);

  EXPECT_EQ(scene.Drawing().GetUndoList()->GetSize(), 0);
  EXPECT_EQ(CentralThemeScene::FirstDifference(scene.Snapshot(), before), -1);
}

TEST(CentralTheme, ShapeWithTextGetsSizeFormulasAndATextControlPoint) {
  CentralThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 200, 150, 100, 40, "Idea");
  CTextBlock& text = *shape->m_TextBlock;
  // The later checks rest on this start: the text's location is a share of the shape, 50 of a
  // width of 100. If the scene helper built the text in another way, the test stops here and not
  // at a puzzling formula further down.
  ASSERT_TRUE(text.TextOriginX.HasKind(CellScaledReference));
  ASSERT_DOUBLE_EQ(text.TextOriginX.GetValue(), 50.0);
  scene.Settle();
  const undotrip::Bytes before = scene.Snapshot();

  EXPECT_EQ(MakeTheme(scene, shape), shape);

  EXPECT_EQ(shape->GetElementType(), element_type::CentralTheme);
  // The height formula takes TextWidth as an argument, so the height depends on the width cell as
  // well as on the text.
  EXPECT_EQ(FormulaOf(text.TextWidth), "=_TextWidth(TheText)");
  EXPECT_EQ(FormulaOf(text.TextHeight), "=_TextHeight(TheText;TextWidth)");
  ASSERT_EQ(shape->GetControlRowCount(), 1);
  const CControlRow& row = *shape->GetControlRow(0);
  EXPECT_STREQ(row.m_Comment, "Reposition Text");
  EXPECT_EQ(row.m_RowFlag, 0);
  EXPECT_EQ(row.m_HandleShown, 1);
  // The point sits where the text stands, the middle of the shape, and
  // keeps its place in the shape when the shape is resized.
  EXPECT_DOUBLE_EQ(row.X.GetValue(), 50.0);
  EXPECT_DOUBLE_EQ(row.Y.GetValue(), 20.0);
  EXPECT_TRUE(row.X.HasKind(CellScaledReference));
  EXPECT_TRUE(row.Y.HasKind(CellScaledReference));
  // The factor is the text's place divided by the shape's size: 50 / 100 across and 20 / 40 down,
  // both 0.5. Evaluated again, Width*0.5 gives the 50 checked below.
  EXPECT_EQ(FormulaOf(row.XDyn), "Width*0.5");
  EXPECT_EQ(FormulaOf(row.YDyn), "Height*0.5");
  EXPECT_DOUBLE_EQ(row.XDyn.GetValue(), 50.0);
  EXPECT_EQ(row.XBehaviour.GetValue(), 0);
  // Formulas count control rows from one and GetControlRow counts from zero, so X1 and Y1 belong
  // to the row fetched above as number 0.
  EXPECT_EQ(FormulaOf(text.TextOriginX), "=Controls.X1");
  EXPECT_EQ(FormulaOf(text.TextOriginY), "=Controls.Y1");
  // The text's own pin keeps following the text's size.
  EXPECT_TRUE(text.TextPinX.HasKind(CellScaledReference));
  EXPECT_TRUE(text.TextPinY.HasKind(CellScaledReference));
  // With no flip or with both, the xor is false and the text gets -Angle, for instance -30 on a
  // shape turned by 30. With exactly one flip it gets Angle unchanged.
  EXPECT_EQ(FormulaOf(text.TextAngle), "=_if(_xor(FlipX;FlipY);Angle;-Angle)");
  // The two size cells first, whatever they held, then the control row,
  // the text's location, the angle and the element type.
  EXPECT_EQ(scene.StepCodes(), (std::vector<int>{106, 106, 31, 106, 106, 106, 134}));

  // A single Undo has to take back all seven records, because they were gathered in one step.
  scene.document->Undo();
  EXPECT_EQ(CentralThemeScene::FirstDifference(scene.Snapshot(), before), -1);
  EXPECT_EQ(shape->GetElementType(), 0);
}

// Undo hands the text cells back to the cells they followed: the text's
// height to the shape's Height, its pin to the text's own height.
TEST(CentralTheme, AfterUndoTheTextFollowsTheShapeAgain) {
  CentralThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 200, 150, 100, 40, "Idea");
  scene.Settle();
  MakeTheme(scene, shape);
  scene.document->Undo();

  // The height is changed as an edit: the value is stored, the context and the shape are told
  // which cell changed, and the batch is closed. The dependent cells are read only after that.
  scene.context.BeginBatchEdit(nullptr);
  shape->m_Cells.Height.SetDouble(80);
  scene.context.CellChanged(&shape->m_Cells.Height, shape);
  shape->MarkCellChanged(&shape->m_Cells.Height);
  scene.context.EndBatchEdit();

  // Height goes from 40 to 80, so the text's height must read 80 and its pin half of that, 40. Had
  // Undo brought back bare numbers without their formulas, the cells would still read 40 and 20.
  EXPECT_DOUBLE_EQ(shape->m_TextBlock->TextHeight.GetValue(), 80.0);
  EXPECT_DOUBLE_EQ(shape->m_TextBlock->TextPinY.GetValue(), 40.0);
}

// Two conditions decide about the control row, and each of the last two cases breaks one of them:
// the text must belong to the object itself, and both of its coordinates must be proportional to
// the shape. The element type, the size formula and a complete Undo are expected in all three
// cases.
TEST(CentralTheme, TextControlPointOnlyForTheObjectsOwnProportionalLocation) {
  struct Case {
    const char* name;
    // Builds the object on the scene's root and answers it.
    std::function<CMapObject*(CentralThemeScene&)> build;
    // Also tells whether the text's horizontal location is expected to be tied to a control row.
    bool controlRow;
  };
  const std::vector<Case> cases = {
      {"own text", [](CentralThemeScene& s) -> CMapObject* { return s.AddTextShape(s.Root(), 200, 150, 100, 40, "Idea"); }, true},
      {"text of a child",
       [](CentralThemeScene& s) -> CMapObject* {
         // The group becomes the theme while the text belongs to its member, so the group has no
         // text block of its own to place.
         CGroupObject* group = s.AddGroup(s.Root(), 0, 200, 150, 100, 40);
         s.AddTextShape(group, 50, 20, 100, 40, "Idea");
         return group;
       },
       false},
      {"plain vertical location",
       [](CentralThemeScene& s) -> CMapObject* {
         CShapeObject* shape = s.AddTextShape(s.Root(), 200, 150, 100, 40, "Idea");
         // Only the vertical coordinate loses its formula. One plain coordinate is enough to rule
         // out the row, and then the horizontal one is not tied to a control either.
         shape->m_TextBlock->TextOriginY.ClearFormula();
         return shape;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CentralThemeScene scene;
    CMapObject* object = c.build(scene);
    // For the group this reaches the text of its member. The cast is needed for the text cells,
    // and the assertion below guards the later dereferences.
    auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
    ASSERT_NE(block, nullptr);
    scene.Settle();
    const undotrip::Bytes before = scene.Snapshot();

    EXPECT_EQ(MakeTheme(scene, object), object);

    EXPECT_EQ(object->GetElementType(), element_type::CentralTheme);
    EXPECT_EQ(FormulaOf(block->TextWidth), "=_TextWidth(TheText)");
    EXPECT_EQ(object->GetControlRowCount(), c.controlRow ? 1 : 0);
    // In the group case the owner is the member, so the two checks together show that the row went
    // to neither object. In the other cases both look at the same shape.
    EXPECT_EQ(block->GetOwnerShape()->GetControlRowCount(), c.controlRow ? 1 : 0);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the formula begins with the prefix.
    EXPECT_EQ(FormulaOf(block->TextOriginX).rfind("=Controls.X", 0) == 0, c.controlRow);
    scene.document->Undo();
    EXPECT_EQ(CentralThemeScene::FirstDifference(scene.Snapshot(), before), -1);
  }
}

// The text stands centred on its handle: where the theme was made, after
// the handle is dragged (the text goes the same way) and after the shape
// is resized (both keep their place in it).
TEST(CentralTheme, TheTextStandsCentredOnItsHandleWhereverTheHandleGoes) {
  CentralThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 200, 150, 100, 40, "Idea");
  scene.Settle();
  MakeTheme(scene, shape);
  ASSERT_EQ(shape->GetControlRowCount(), 1);
  CControlRow& row = *shape->GetControlRow(0);
  CTextBlock& text = *shape->m_TextBlock;
  // Compares two points on the page: the middle of the text block, converted from text
  // coordinates, and the handle, converted from the shape's own. The geometry is updated first so
  // that both conversions work from the current cells. The middle is returned so that the caller
  // can measure how far the text moved between two calls.
  auto expectCentredOnHandle = [&](const char* when) {
    SCOPED_TRACE(when);
    shape->UpdateGeometry();
    CDoublePoint middle;
    text.TextToPage(&middle, CDoublePoint(text.TextWidth.GetValue() / 2, text.TextHeight.GetValue() / 2));
    CDoublePoint handle;
    shape->LocalToWorld(&handle, CDoublePoint(row.X.GetValue(), row.Y.GetValue()));
    EXPECT_NEAR(middle.x, handle.x, 1e-6);
    EXPECT_NEAR(middle.y, handle.y, 1e-6);
    return middle;
  };
  // Edits one cell in a batch of its own. The change is reported for the shape, so only cells of
  // that shape may be passed, its control row's included.
  auto change = [&](CCell& cell, double value) {
    scene.context.BeginBatchEdit(nullptr);
    cell.SetDouble(value);
    scene.context.CellChanged(&cell, shape);
    shape->MarkCellChanged(&cell);
    scene.context.EndBatchEdit();
  };

  const CDoublePoint made = expectCentredOnHandle("made");
  CDoublePoint centre;
  // (50, 20) is the middle of the 100 by 40 shape, where the text stood before it got a handle.
  shape->LocalToWorld(&centre, CDoublePoint(50, 20));
  EXPECT_NEAR(made.x, centre.x, 1e-6);
  EXPECT_NEAR(made.y, centre.y, 1e-6);

  // X goes from 50 to 80. The shape is neither turned nor scaled, so 30 in its own coordinates is
  // also 30 on the page.
  change(row.X, row.X.GetValue() + 30);
  const CDoublePoint dragged = expectCentredOnHandle("handle dragged");
  EXPECT_NEAR(dragged.x - made.x, 30.0, 1e-6);

  // After the drag the handle stands at 80 of 100, a share of 0.8, and 0.8 of the new width is
  // 160. A handle that had kept its first factor of 0.5 would land at 100.
  change(shape->m_Cells.Width, 200);
  EXPECT_DOUBLE_EQ(row.X.GetValue(), 160.0) << "the handle keeps its share of the width";
  expectCentredOnHandle("resized");
}

TEST(CentralTheme, TextAngleWithAFormulaKeepsIt) {
  CentralThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 200, 150, 100, 40, "Idea");
  CCell& angle = shape->m_TextBlock->TextAngle;
  // The formula has to compile against the shape before the operation runs, so that the angle cell
  // really holds a working formula to be kept.
  angle.SetFormula(CString("Angle*2"));
  ASSERT_TRUE(angle.CompileFormula(shape));

  MakeTheme(scene, shape);

  EXPECT_EQ(FormulaOf(angle), "Angle*2");
  // One 106 fewer than for a shape with a plain angle: no record is made for the angle cell, since
  // it is not touched.
  EXPECT_EQ(scene.StepCodes(), (std::vector<int>{106, 106, 31, 106, 106, 134}));
}

TEST(CentralTheme, PictureIsWrappedWithAMainIdeaTextBox) {
  CentralThemeScene scene;
  // The text box is built from a master that this library offers. With its offered flag cleared,
  // as in the last test, the picture would become the theme itself, so it has to live through the
  // call.
  theme_scene::TextBoxLibrary library;
  CShapeObject* before = scene.AddTextShape(scene.Root(), 50, 50, 60, 20, "Other");
  CRasterPictureObject* picture = scene.AddPicture(scene.Root(), 200, 150, 120, 80);
  // The shape before the picture and the guide after it make the position checkable: the new group
  // must land between them, at index 1.
  auto* guide = scene.Add(scene.Root(), new CGuideObject);
  scene.view.selection = {picture};
  // Kept because Undo does not lower the page's highest id; it is put back by hand before the
  // snapshots are compared.
  const int highestId = scene.Page()->GetHighestObjectId();
  scene.Settle();
  CDoublePoint corner;
  picture->LocalToWorld(&corner, CDoublePoint(0, 0));
  // The picture is placed by its centre, so its left edge is at 200 - 120 / 2 = 140.
  ASSERT_DOUBLE_EQ(corner.x, 140.0);
  const undotrip::Bytes snapshot = scene.Snapshot();

  CMapObject* theme = MakeTheme(scene, picture);

  auto* group = dynamic_cast<CGroupObject*>(theme);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(picture->GetElementType(), 0);
  // In the picture's former group after its other members, before guides.
  CGroupObject* root = scene.Root();
  ASSERT_EQ(root->GetMemberCount(), 3);
  EXPECT_EQ(root->GetMember(0), before);
  EXPECT_EQ(root->GetMember(1), group);
  EXPECT_EQ(root->GetMember(2), guide);
  EXPECT_EQ(group->GetOwningGroup(), root);
  EXPECT_NE(group->GetObjectId(), 0);
  // The picture stays where it was on the page.
  CDoublePoint moved;
  picture->LocalToWorld(&moved, CDoublePoint(0, 0));
  EXPECT_NEAR(moved.x, corner.x, 1e-9);
  EXPECT_NEAR(moved.y, corner.y, 1e-9);

  ASSERT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(group->GetMember(0), picture);
  CMapObject* textBox = group->GetMember(1);
  EXPECT_EQ(textBox->GetElementType(), element_type::TextBox);
  EXPECT_STREQ(textBox->GetText(), "Main Idea");
  EXPECT_NE(textBox->GetObjectId(), group->GetObjectId());
  ASSERT_EQ(group->GetControlRowCount(), 1);
  EXPECT_STREQ(group->GetControlRow(0)->m_Comment, "Reposition Text");
  // The middle of the 120 by 80 picture: 60 across and 40 down.
  EXPECT_DOUBLE_EQ(group->GetControlRow(0)->X.GetValue(), 60.0);
  EXPECT_DOUBLE_EQ(group->GetControlRow(0)->Y.GetValue(), 40.0);
  // The control row belongs to the group and the text to a member, so the handle moves the whole
  // text box through its origin, and the formulas reach the row through Parent.
  EXPECT_EQ(FormulaOf(textBox->m_Cells.OriginX), "Parent.Controls.X1");
  EXPECT_EQ(FormulaOf(textBox->m_Cells.OriginY), "Parent.Controls.Y1");
  EXPECT_EQ(group->m_DblClickAction, 2);
  // The picture was selected before the call. Now that it is a member of the group, the group
  // takes its place in the selection.
  EXPECT_EQ(scene.view.selection, (std::vector<CMapObject*>{group}));

  EXPECT_EQ(scene.StepCodes(), (std::vector<int>{3, 48, 134}));
  CUndoStep* step = scene.Drawing().GetUndoList()->GetCurrentStep();
  auto* ungroup = dynamic_cast<CUngroupUndoRecord*>(step->GetAt(2)->GetRecord());
  ASSERT_NE(ungroup, nullptr);
  // To dissolve the group, the record keeps the parent and the places in it. Both numbers are 1
  // because the group stands exactly where the picture stood.
  EXPECT_EQ(ungroup->GetParent(), root);
  EXPECT_EQ(ungroup->m_Index, 1);
  EXPECT_EQ(ungroup->m_Positions, std::vector<int>{1});

  scene.document->Undo();
  // The ids of the group and the text box stay taken, so that no later
  // object takes an id that a redo gives back; nothing else differs.
  EXPECT_EQ(scene.Page()->GetHighestObjectId(), highestId + 2);
  // The highest id is part of the snapshot, so without this line the comparison would report the
  // two ids taken by the group and the text box.
  scene.Page()->SetHighestObjectId(highestId);
  EXPECT_EQ(CentralThemeScene::FirstDifference(scene.Snapshot(), snapshot), -1);
  ASSERT_EQ(root->GetMemberCount(), 3);
  EXPECT_EQ(root->GetMember(1), picture);

  scene.document->Redo();
  ASSERT_EQ(root->GetMemberCount(), 3);
  // The group is looked up again, because nothing here promises that Redo brings back the same
  // object. The picture, in contrast, must be the very same one.
  CMapObject* redone = root->GetMember(1);
  EXPECT_EQ(redone->GetElementType(), element_type::CentralTheme);
  ASSERT_EQ(redone->GetMemberCount(), 2);
  EXPECT_EQ(redone->GetMember(0), picture);
  EXPECT_STREQ(redone->GetMember(1)->GetText(), "Main Idea");
}

TEST(CentralTheme, UndoGivesBackTheFormerElementType) {
  CentralThemeScene scene;
  CShapeObject* shape = scene.AddTextShape(scene.Root(), 200, 150, 100, 40, "Note");
  // The other undo checks start from type 0, where an Undo that simply wrote 0 would pass. A type
  // other than 0 shows that the former value is kept.
  shape->SetElementType(element_type::Attachment);

  MakeTheme(scene, shape);
  ASSERT_EQ(shape->GetElementType(), element_type::CentralTheme);
  scene.document->Undo();

  EXPECT_EQ(shape->GetElementType(), element_type::Attachment);
}

TEST(CentralTheme, ShippedTextBoxMasterWrapsAPicture) {
  branch_masters::BranchMasters masters;
  // If the masters did not load, no text box could be wrapped around the picture, and the checks
  // on the second member would have nothing to look at.
  ASSERT_TRUE(masters.Loaded());
  CentralThemeScene scene;
  CRasterPictureObject* picture = scene.AddPicture(scene.Root(), 200, 150, 120, 80);
  scene.Settle();
  const int highestId = scene.Page()->GetHighestObjectId();
  const undotrip::Bytes snapshot = scene.Snapshot();

  CMapObject* theme = MakeTheme(scene, picture);

  ASSERT_EQ(theme->GetMemberCount(), 2);
  CMapObject* textBox = theme->GetMember(1);
  EXPECT_EQ(textBox->GetElementType(), element_type::TextBox);
  // The text is asked of the group and not of the text box, which shows that the theme answers
  // with its member's text.
  EXPECT_STREQ(theme->GetText(), "Main Idea");
  EXPECT_EQ(FormulaOf(textBox->m_Cells.OriginX), "Parent.Controls.X1");
  // How many ids the shipped master takes is read and not fixed, unlike the two ids expected with
  // the test's own library.
  const int idsTaken = scene.Page()->GetHighestObjectId();

  scene.document->Undo();
  EXPECT_EQ(scene.Root()->GetMember(0), picture);
  EXPECT_EQ(scene.Page()->GetHighestObjectId(), idsTaken);
  scene.Page()->SetHighestObjectId(highestId);
  EXPECT_EQ(CentralThemeScene::FirstDifference(scene.Snapshot(), snapshot), -1);
}

TEST(CentralTheme, WithoutTheTextBoxMasterTheObjectItselfBecomesTheTheme) {
  CentralThemeScene scene;
  theme_scene::TextBoxLibrary library;
  library.offered = false;
  CRasterPictureObject* picture = scene.AddPicture(scene.Root(), 200, 150, 120, 80);

  EXPECT_EQ(MakeTheme(scene, picture), picture);

  EXPECT_EQ(picture->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(picture->GetOwningGroup(), scene.Root());
  EXPECT_EQ(scene.Root()->GetMemberCount(), 1);
  // Without a text there are no size cells to fill and no control row to add, so the change of
  // type is the only record.
  EXPECT_EQ(scene.StepCodes(), std::vector<int>{134});
}

}  // namespace
