// The document applying the undo actions that change objects, texts and
// map-wide values in place: each taken back and redone to the same native
// bytes, refused values and indexes that change nothing, and the in-place
// editors of the views following text changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CCharRun.h"
#include "core/CHandleTable.h"
#include "core/IMapOperations.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/PageUndoRecords.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryEdits.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "objects/shape/TextBlockUndo.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/MapViewAndPrinterFakes.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/ShapeScene.h"

namespace {

using Action = std::unique_ptr<CUndoAction>;

// One page whose root holds a 200 × 100 shape with a closed rectangle, an
// open four-point figure and a two-point line, two runs of text in two
// paragraphs, a connection point, a control row, a variable and an action
// row; a second shape; a one-dimensional line; and a view on the page whose
// context the objects are bound to. Each action is applied in a batch edit
// of its own, as Undo and Redo replay a step.
// Applies each action inside a batch edit of its own, as Undo and Redo
// replay a step, so that what the page derives from the change (bounds,
// placements) is current when the bytes are taken.
class BatchedDocument : public CPlexarDoc {
 public:
  // The result of the base call is handed on unchanged, so the tests still see whether the action
  // was taken or refused. BeginUndoBatch has to come before the change and FlushPendingRecalc
  // after it; a snapshot taken without the flush could still hold bounds from before the action.
  int ApplyUndoAction(CUndoAction* action, BOOL notify) override {
    BeginUndoBatch();
    // The qualified name calls the base version directly. An unqualified call would come back to
    // this override and recurse without end.
    const int result = CPlexarDoc::ApplyUndoAction(action, notify);
    FlushPendingRecalc();
    return result;
  }
};

// Tests address parts of the scene by index. In shape, section 0 is the closed rectangle, section
// 1 the open figure with rows 0 to 3 and section 2 the line with rows 0 and 1. Its text has
// character and paragraph runs 0 and 1, and there is one connection point, control row, variable
// and action row, each at index 0. Adding or reordering parts shifts what both the accepted and
// the refused cases refer to.
struct EditScene {
  // Builds in dependent steps: page and view, then the objects with plain sizes, then the page
  // context on the root, then Settle for the four members and last the page's own layout. The
  // later steps read what the earlier ones set, so the order matters.
  EditScene() : document(std::make_unique<BatchedDocument>()) {
    // The unique_ptr owns the document. With auto-delete on, an MFC document closes and deletes
    // itself when its last view is removed, which the destructor does just before it resets the
    // pointer, so the document would be deleted twice.
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = *document->GetDrawing();
    page = docfakes::AddPage(drawing, "Map");
    root = page->GetRootGroup();
    // The page just added is the last one, so its index is the page count less one, however many
    // pages the drawing had before.
    view = std::make_unique<FakeMapView>(*document, root, drawing.GetPageCount() - 1);
    view->context.SetDrawing(&drawing);
    view->context.SetCurrentPage(page);

    // The order of adding gives the order in the group: shape, other, line, connector. The order
    // case moves other to index 0, which is a real change because shape stands before it, and
    // index 9 is refused because the group has four members.
    shape = docfakes::AddMember(root, new CShapeObject);
    other = docfakes::AddMember(root, new CShapeObject);
    shape_scene::SetPlain(shape->m_Cells.Width, 200);
    shape_scene::SetPlain(shape->m_Cells.Height, 100);
    shape_scene::SetPlain(shape->m_Cells.OriginX, 300);
    shape_scene::SetPlain(shape->m_Cells.OriginY, 200);
    // The closed mark is set by hand on the section that AddSection returns. Settle looks at this
    // mark to decide which figures need their last point tied to their first.
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true)->m_Closed = 1;
    // Most figure edits below aim at this section. Its four rows leave two after a trim and three
    // after one vertex is deleted, so the figure remains.
    shape_scene::AddSection(shape, {{0, 0}, {50, 50}, {80, 10}, {120, 40}}, false);
    // With two rows, this section cannot lose one and still be a line. Deleting a vertex here
    // therefore removes the whole section, which is allowed because the shape has other sections.
    shape_scene::AddSection(shape, {{150, 0}, {190, 30}}, false);
    line = docfakes::AddMember(root, new CShapeObject);
    shape_scene::AddSection(line, {{0, 0}, {100, 0}}, false);
    line->SetIs2D(0);
    // The ends at (50, 400) and (150, 400) are 100 apart, the same length as the section from 0 to
    // 100 added above.
    shape_scene::SetPlain(line->LineEnds().BeginX, 50);
    shape_scene::SetPlain(line->LineEnds().BeginY, 400);
    shape_scene::SetPlain(line->LineEnds().EndX, 150);
    shape_scene::SetPlain(line->LineEnds().EndY, 400);
    connector = docfakes::AddMember(root, new CConnectorObject);
    shape_scene::AddSection(connector, {{0, 0}, {60, 0}}, false);
    shape_scene::SetPlain(other->m_Cells.Width, 40);
    shape_scene::SetPlain(other->m_Cells.Height, 40);
    shape_scene::AddSection(other, shape_scene::Rectangle(0, 0, 40, 40), true)->m_Closed = 1;

    CTextBlock& text = *shape->m_TextBlock;
    // Eleven characters: "Hello" takes positions 0 to 4, the line feed position 5 and "world"
    // positions 6 to 10. The start and end values in the text records count in these positions,
    // with the end one past the last character.
    text.TheText.SetText("Hello\nworld");
    // Runs the block already has are dropped first. Left in place, they would stand beside the two
    // added below, and indexes such as character run 1 would mean something else.
    text.DeleteCharRuns();
    text.DeleteParagraphRuns();
    // A run stores just its end and starts where the one before it ended, so the character runs
    // cover 0 to 5 and 5 to 11. The first has style bit 1 set and the second has no style bits,
    // which lets a format change across both show whether each gets its own old style back.
    for (int end : {5, 11}) {
      auto* run = new CCharRun;
      run->m_EndPosition = end;
      run->Style.SetValue(static_cast<BYTE>(end == 5 ? 1 : 0));
      run->Size.SetValue(12);
      text.m_Character.Add(run);
      auto* paragraph = new CParaRun;
      // The line feed belongs to the first paragraph, so that paragraph ends at 6, one past the
      // end of the first character run. The line feed is thus in the second character run but in
      // the first paragraph.
      paragraph->m_EndPosition = end == 5 ? 6 : 11;
      text.m_Paragraf.Add(paragraph);
    }

    auto* point = new CConnectionPointRow;
    point->X.SetDouble(10);
    point->Y.SetDouble(5);
    shape->AddConnectionPoint(point);
    auto* control = new CControlRow;
    control->X.SetDouble(20);
    control->Y.SetDouble(30);
    shape->AddControlRow(control);
    shape->AddVariable(new CVariableRow);
    shape->AddAction(new CActionRow);
    // Settle dereferences the page context of the object it is given, so the root must have the
    // context, with the members already in it, before the loop below. A shape that a test adds
    // later has to be given the context by the test.
    root->SetPageContext(&view->context);
    // The braces need one common element type for the loop variable to be deduced, hence the cast
    // of the connector to its base.
    for (CShapeObject* each : {shape, other, line, static_cast<CShapeObject*>(connector)}) Settle(*each);
    // The page laid out as a batch leaves it: the root's bounds and extent
    // gathered from the members.
    page->SetPendingLayout(root);
    // Comes after Settle because the root's extent is gathered from member bounds that Settle has
    // just brought up to date. The bytes a test takes first then already include this layout, and
    // an undo can be compared with them.
    page->ApplyPendingUpdates();
  }
  // As the program keeps a shape: its points and pins follow its size, and
  // what is derived from its cells (text placement, bounds) is current.
  static void Settle(CShapeObject& s) {
    CShapeCellBlock& cells = s.m_Cells;
    // The local pin is put at half the size, so a shape of 200 × 100 gets (100, 50). The values
    // must be in place before the cells are tied to the width and height below.
    shape_scene::SetPlain(cells.LocPinX, cells.Width.GetValue() / 2);
    shape_scene::SetPlain(cells.LocPinY, cells.Height.GetValue() / 2);
    // Ties a horizontal cell to the width and a vertical one to the height, so that a later resize
    // scales the point. An x of 50 in a width of 200 is a quarter, and at a width of 240 it comes
    // to 60. The width and height must have their final values before this runs.
    auto follow = [&s, &cells](CCell& x, CCell& y) {
      s.SetCellProportional(&x, &cells.Width);
      s.SetCellProportional(&y, &cells.Height);
    };
    follow(cells.LocPinX, cells.LocPinY);
    s.ResetChildOffset();
    for (int i = 0; i < s.GetGeometrySectionCount(); ++i)
      for (int r = 0; r < s.GetGeometryRowCount(i); ++r) follow(s.GetGeometryRow(i, r)->X, s.GetGeometryRow(i, r)->Y);
    for (int i = 0; i < s.GetConnectionPointCount(); ++i)
      follow(s.GetConnectionPoint(i)->X, s.GetConnectionPoint(i)->Y);
    for (int i = 0; i < s.GetControlRowCount(); ++i) follow(s.GetControlRow(i)->X, s.GetControlRow(i)->Y);
    // A closed figure's last point is its first.
    for (int i = 0; i < s.GetGeometrySectionCount(); ++i) {
      // Open figures keep their last point where it is. Tying the end of the four-point figure to
      // its start would turn it into a closed one.
      if (s.GetSection(i)->m_Closed == 0) continue;
      CGeometryRow* last = s.GetGeometryRow(i, s.GetGeometryRowCount(i) - 1);
      // Runs after the proportional loop, which has been over this last row too, so that the tie
      // to the first row is what stands. An edit that moves the start of the rectangle then takes
      // the closing point along.
      shape_geometry_edits::TieToFirstRow(s, last, i);
    }
    s.m_TextBlock->KeepOriginProportional();
    s.m_TextBlock->KeepSizeProportional();
    // The members sit directly in the root, so a default transform is passed for what lies above
    // them.
    const CPointTransform page;
    s.SetWorldTransform(&page);
    s.RefreshGeometry();
    // The pass a batch edit runs for a changed object: text laid out,
    // bounds taken.
    CPageContext* context = s.GetPageContext();
    context->BeginBatchEdit(nullptr);
    // The flags are added to what is already pending instead of replacing it, and are set inside
    // the open batch so that the closing pass finds them. This way the text layout and bounds are
    // settled before a test takes its first bytes.
    s.m_TextBlock->m_Pending |= TextPending::Relayout | TextPending::Placement | TextPending::Bounds |
                                TextPending::Handles | TextPending::Offset;
    // The end of the batch deals with objects marked as changed. Without the mark, the pending
    // text flags alone would give it no reason to visit this object.
    context->MarkObjectChanged(&s);
    context->EndBatchEdit();
  }
  // The view is taken out while the document still exists. Tests that add further views have to
  // remove them before the scene goes, since this destructor knows only its own view.
  ~EditScene() {
    document->RemoveView(view.get());
    // The objects leave their page context before it goes with the view.
    document.reset();
  }
  EditScene(const EditScene&) = delete;
  EditScene& operator=(const EditScene&) = delete;

  CTextBlock& text() { return *shape->m_TextBlock; }

  // Declared before the view, the document would by default be destroyed after it. The destructor
  // resets it by hand to turn that order round.
  std::unique_ptr<CPlexarDoc> document;
  std::unique_ptr<FakeMapView> view;
  // This and the pointers below are borrowed from the document. Nothing here deletes them, and
  // they dangle once the document is reset.
  CMapPage* page = nullptr;
  CMapObject* root = nullptr;
  CShapeObject* shape = nullptr;
  CShapeObject* other = nullptr;
  CShapeObject* line = nullptr;
  CConnectorObject* connector = nullptr;
};

// For actions that carry a record. The action takes over the record, so a test must read what it
// needs from the record before handing it in.
Action Make(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record) {
  return std::make_unique<CUndoAction>(code, target, std::move(record));
}

// For actions whose whole content is one integer, such as an index, a flag or a new setting. What
// the integer means depends on the code.
Action Value(int code, CMapObject* target, int value) { return std::make_unique<CUndoAction>(code, target, value); }

// The action is made by a function and not stored ready-made, because records need handles, cells
// and objects of the scene they will run in, and each case gets a scene of its own. The function
// may also prepare that scene, for example by adding a link that the action is to remove.
struct RoundTripCase {
  const char* name;
  std::function<Action(EditScene&)> make;
  // Editor-only and naming codes change nothing the file keeps.
  bool changesFile = true;
};

// Writes out the cases that need their own record or setup, then appends the codes that differ
// just in number and value from tables and from two runs of consecutive codes. A new code belongs
// here with a value unlike the scene's, since by default a case is expected to change the file.
std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases = {
      {"11 rotate",
       [](EditScene& s) {
         auto r = std::make_unique<CRotateUndoRecord>();
         // The record names its object by handle in addition to the action's target, so both have
         // to mean the same shape.
         r->m_ObjectHandle = s.shape->GetHandle();
         // The origin differs from the shape's (300, 200), so the case covers a shift together
         // with the turn.
         r->m_OriginX = 320;
         r->m_OriginY = 210;
         r->m_Turn = 0.5;
         return Make(UndoRotateBy, s.shape, std::move(r));
       }},
      {"13 size",
       [](EditScene& s) {
         auto r = std::make_unique<CResizeUndoRecord>();
         r->m_ObjectHandle = s.shape->GetHandle();
         r->m_OriginX = 250;
         r->m_OriginY = 150;
         r->m_Width = 120;
         r->m_Height = 60;
         // Minus half of the new 120 × 60 size, which matches a local pin in the middle of the
         // resized shape.
         r->m_LocalOffset = CDoublePoint(-60, -30);
         return Make(UndoTransformValues, s.shape, std::move(r));
       }},
      {"42 move",
       [](EditScene& s) {
         auto r = std::make_unique<CMoveUndoRecord>();
         r->m_ObjectHandle = s.shape->GetHandle();
         // A distance and not a place: from (300, 200) the shape goes to (315, 193).
         r->m_Dx = 15;
         r->m_Dy = -7;
         return Make(UndoMoveBy, s.shape, std::move(r));
       }},
      {"12 text angle",
       [](EditScene& s) {
         auto r = std::make_unique<CPointAngleUndoRecord>();
         // The middle of the 200 × 100 shape, in the shape's own coordinates.
         r->point = CDoublePoint(100, 50);
         r->angle = 0.25;
         return Make(UndoTextAngle, s.shape, std::move(r));
       }},
      {"14 text box",
       [](EditScene& s) {
         auto r = std::make_unique<CTextBoxUndoRecord>();
         r->originX = 90;
         r->originY = 40;
         r->width = 150;
         r->height = 30;
         return Make(UndoTextBox, s.shape, std::move(r));
       }},
      {"43 text origin",
       [](EditScene& s) {
         auto r = std::make_unique<CPointAngleUndoRecord>();
         // The same record type serves for the text angle above. Here just the point is filled in
         // and the angle keeps its initial value.
         r->point = CDoublePoint(12, 8);
         return Make(UndoTextOrigin, s.shape, std::move(r));
       }},
      {"15 figure points",
       [](EditScene& s) {
         auto r = std::make_unique<CFigureEditUndoRecord>();
         r->m_Dx = 10;
         r->m_Dy = 5;
         // Section 1, row 2, which is the point (80, 10). The distance set above takes it to (90,
         // 15).
         r->m_Points = {{1, 2, 0}};
         r->m_Closed = {1, 0};
         return Make(UndoEditFigure, s.shape, std::move(r));
       }},
      {"16 row type",
       [](EditScene& s) { return Make(UndoRowType, s.shape, std::make_unique<RowTypeRecord>(1, 2, RowArcTo)); }},
      {"19 connection point",
       [](EditScene& s) {
         // The last argument is the index of the point. The shape has one, at 0; the refusals pass
         // 3 in the same place.
         return Make(UndoMoveConnectionPoint, s.shape, std::make_unique<CPointUndoRecord>(250, 190, 0));
       }},
      {"20 delete vertex",
       [](EditScene& s) { return Make(UndoDeleteVertex, s.shape, std::make_unique<RowReference>(1, 2)); }},
      {"20 delete a closed figure's start",
       [](EditScene& s) { return Make(UndoDeleteVertex, s.shape, std::make_unique<RowReference>(0, 0)); }},
      {"20 a two-row section goes whole",
       [](EditScene& s) { return Make(UndoDeleteVertex, s.shape, std::make_unique<RowReference>(2, 1)); }},
      {"23 trim the end",
       [](EditScene& s) { return Make(UndoTruncateSection, s.shape, std::make_unique<EndTrimRecord>(1, 2, 2)); }},
      {"23 trim the start",
       [](EditScene& s) { return Make(UndoTruncateSection, s.shape, std::make_unique<EndTrimRecord>(1, 1, 2)); }},
      {"27 remove section", [](EditScene& s) { return Value(UndoRemoveSection, s.shape, 1); }},
      {"29 remove connection point", [](EditScene& s) { return Value(UndoRemoveConnectionPoint, s.shape, 0); }},
      {"31 remove control row", [](EditScene& s) { return Value(UndoRemoveControlRow, s.shape, 0); }},
      {"33 remove variable", [](EditScene& s) { return Value(UndoRemoveVariableRow, s.shape, 0); }},
      {"35 remove action row", [](EditScene& s) { return Value(UndoRemoveActionRow, s.shape, 0); }},
      {"37 pin",
       [](EditScene& s) { return Make(UndoSetPin, s.shape, std::make_unique<CPointUndoRecord>(260, 180, 0)); }},
      {"38 flip horizontal",
       [](EditScene& s) { return Make(UndoFlipHorizontal, s.shape, std::make_unique<CFlipUndoRecord>(300)); }},
      {"39 flip vertical",
       [](EditScene& s) { return Make(UndoFlipVertical, s.shape, std::make_unique<CFlipUndoRecord>(200)); }},
      {"65 two-dimensional flag", [](EditScene& s) { return Value(UndoSetIs2D, s.shape, 0); }},
      {"68 double-click action",
       [](EditScene& s) { return Make(UndoDblClickAction, s.shape, std::make_unique<CDblClickUndoRecord>(4, 2)); }},
      {"81 italic over the first run",
       [](EditScene& s) {
         auto r = std::make_unique<CCharFormatUndoRecord>();
         // Despite the field's name, this is the value the action applies. The name fits the
         // record's usual role, in which an undo puts back what was there before.
         r->oldValue = 2;
         r->mask = TextMaskStyleBits;
         r->start = 0;
         r->end = 5;
         return Make(UndoTextCharFormat, s.shape, std::move(r));
       }},
      {"86 insert char run (removes it)", [](EditScene& s) { return Value(UndoTextInsertCharRun, s.shape, 1); }},
      {"87 insert paragraph run (removes it)", [](EditScene& s) { return Value(UndoTextInsertParaRun, s.shape, 1); }},
      {"88 run end",
       [](EditScene& s) {
         auto r = std::make_unique<CRunEndUndoRecord>();
         r->index = 0;
         // Moves the border between the two runs: the first shrinks from 0–5 to 0–3, and the
         // second, which starts where the first ends, then covers 3 to 11.
         r->end = 3;
         return Make(UndoTextCharRunEnd, s.shape, std::move(r));
       }},
      {"89 freeze editor",
       [](EditScene& s) { return Make(UndoFreezeEditor, s.shape, std::make_unique<CEditorRangeUndoRecord>()); }, false},
      {"90 restore editor",
       [](EditScene& s) { return Make(UndoRestoreEditor, s.shape, std::make_unique<CEditorRangeUndoRecord>()); },
       false},
      {"91 replace text",
       [](EditScene& s) {
         auto r = std::make_unique<CTextRangeUndoRecord>();
         // Seven characters take the place of five, so the text grows from 11 to 13 and the ends
         // of the runs behind the change have to move by 2. Undo has to bring them back as well.
         r->edit.text = "Goodbye";
         r->edit.start = 0;
         r->edit.end = 5;
         return Make(UndoTextReplace, s.shape, std::move(r));
       }},
      {"106 cell formula",
       [](EditScene& s) {
         // Capture fills in which cell the record stands for. The contents are then overwritten,
         // so that applying the record takes the width from 200 to 240 instead of putting back
         // what is already there.
         auto r = CCellUndoRecord::Capture(s.shape, s.shape->m_Cells.Width);
         r->m_Formula = "";
         r->m_Value = 240;
         r->m_ValueText = "";
         return Make(UndoCellFormula, s.shape, std::move(r));
       }},
      {"112 control point",
       [](EditScene& s) {
         return Make(UndoMoveControlHandle, s.shape, std::make_unique<CControlPointUndo>(CDoublePoint(280, 170), 0));
       }},
      {"118 order", [](EditScene& s) { return Value(UndoIndexInGroup, s.other, 0); }},
      {"120 layer", [](EditScene& s) { return Value(120, s.shape, 3); }},
      {"122 hyperlink",
       [](EditScene& s) {
         // The shape has no link at first, so the reverse has to record that there was none and
         // redo has to bring this one back.
         auto link = std::make_unique<CHyperlink>();
         link->m_Target = "http://example.org/";
         link->m_Kind = 3;
         return Make(UndoEditHyperlink, s.shape, std::make_unique<CHyperlinkUndoRecord>(std::move(link)));
       }},
      {"125 information",
       [](EditScene& s) {
         return Make(UndoInformation, s.shape, std::make_unique<CInformationUndoRecord>("Name", "A note"));
       }},
      {"18 line end",
       [](EditScene& s) {
         auto r = std::make_unique<CEndPointUndoRecord>();
         // The action goes to the one-dimensional line, whose ends start at (50, 400) and (150,
         // 400), so the new position differs from both.
         r->m_ObjectHandle = s.line->GetHandle();
         r->m_X = 80;
         r->m_Y = 420;
         r->m_End = 1;
         return Make(UndoEndPoint, s.line, std::move(r));
       }},
      {"117 glue flag", [](EditScene& s) { return Value(UndoToggleConnectType, s.line, 1); }},
      {"123 swap ends", [](EditScene& s) { return Value(UndoSwapEnds, s.line, 0); }},
      {"108 control behaviour",
       [](EditScene& s) {
         return Make(UndoControlXBehaviour, s.shape, std::make_unique<CControlBehaviourUndo>(0, 2));
       }},
      {"121 remove hyperlink",
       [](EditScene& s) {
         // The link is put on the shape directly, without an action, while the case is being made.
         // The round trip starts after that, so its first bytes already contain the link to be
         // removed.
         s.shape->m_pHyperlink = new CHyperlink;
         s.shape->m_pHyperlink->m_Target = "notes.pxd";
         return Make(UndoRemoveHyperlink, s.shape, std::make_unique<CHyperlinkUndoRecord>(nullptr));
       }},
      {"133 detach from topic",
       [](EditScene& s) {
         // A shape has to be attached before it can be detached. The attachment is made here,
         // ahead of the round trip, so undo has to give back exactly this link to the other shape.
         s.other->SetElementType(2);
         s.shape->SetAttachedTo(s.other, false);
         return Value(UndoDetachFromTopic, s.shape, 0);
       }},
      // The fixed segments are kept by the connector's route, not the file.
      {"46 route style", [](EditScene& s) { return Value(46, s.connector, 120); }, false},
      {"36 action", [](EditScene& s) { return Value(UndoActionRun, s.shape, 0); }, false},
      {"129 step name", [](EditScene&) { return Value(UndoKindStepName, nullptr, 35206); }, false},
      {"130 arrangement", [](EditScene&) { return Value(UndoArrangement, nullptr, 2); }},
      {"137 branch ordering", [](EditScene&) { return Value(UndoBranchOrdering, nullptr, 1); }},
      {"131 map style",
       [](EditScene& s) {
         // The record carries a complete style. Copying the drawing's current one and changing two
         // fields keeps the difference to those two, and the drawing's own style is untouched
         // until the action runs.
         auto style = std::make_unique<CMapStyle>(s.document->GetDrawing()->GetMapStyle());
         style->m_Name = "Other";
         style->topic_font_size.Assign(30);
         return Make(UndoMapStyle, nullptr, std::make_unique<CMapStyleUndoRecord>(std::move(style)));
       }},
      {"134 element type", [](EditScene& s) { return Value(134, s.shape, 2); }},
  };
  // Codes 69 to 80 with one value each, chosen within the range the code accepts. The refusals
  // test has values beyond the range for several of the same settings.
  const struct {
    int code;
    int value;
  } formats[] = {{69, 3},  {70, 12}, {71, 200}, {72, 5}, {73, 60}, {74, 4},
                 {75, 54}, {76, 7},  {77, 8},   {78, 9}, {79, 50}, {80, 33}};
  for (const auto& f : formats) {
    // Copied into locals and captured by value, because the lambdas are called after this function
    // has returned and its tables are gone. A reference to the loop variable would dangle by then.
    const int code = f.code;
    const int value = f.value;
    // The cases share one name, so the test adds the action's code to the trace to tell a failing
    // one apart.
    cases.push_back({"line and fill", [code, value](EditScene& s) { return Value(code, s.shape, value); }});
  }
  // The protection locks, display flags and resize behaviour, each away
  // from what a new shape has.
  const struct {
    // Code 65 has a case of its own above, and 66 is left out because the refusals test expects it
    // to fail.
    int code;
    int value;
  } flags[] = {{51, 1}, {52, 1}, {53, 1}, {54, 1}, {55, 1}, {56, 1}, {57, 1}, {58, 1},
               {59, 1}, {60, 1}, {61, 0}, {62, 0}, {63, 0}, {64, 1}, {67, 1}, {119, 1}};
  for (const auto& f : flags) {
    const int code = f.code;
    const int value = f.value;
    cases.push_back({"protection or display flag", [code, value](EditScene& s) { return Value(code, s.shape, value); }});
  }
  // Relies on the paragraph codes being consecutive between these two names. A code added inside
  // the range joins the loop by itself and must then accept the value chosen below.
  for (int code = TextPropHAlign; code <= TextPropHeightValue3; ++code) {
    cases.push_back({"paragraph format", [code](EditScene& s) {
                       auto r = std::make_unique<CParaFormatUndoRecord>();
                       // The alignment is a choice and takes a whole number, while the other codes
                       // get a fraction, which also shows a value being rounded on its way to the
                       // file or back.
                       r->oldValue = code == TextPropHAlign ? 2 : 7.5;
                       r->start = 0;
                       // The range covers the whole text, so both paragraphs change and both old
                       // values must come back.
                       r->end = 11;
                       return Make(code, s.shape, std::move(r));
                     }});
  }
  for (int code = TextPropVerticalAlign; code <= TextPropBackground; ++code) {
    cases.push_back({"block property", [code](EditScene& s) {
                       auto r = std::make_unique<CBlockPropertyUndoRecord>();
                       // Three kinds of value: the alignment gets a choice, the background gets 5
                       // and the codes between them get a fraction.
                       r->oldValue = code == TextPropVerticalAlign ? 2 : code == TextPropBackground ? 5 : 3.5;
                       return Make(code, s.shape, std::move(r));
                     }});
  }
  return cases;
}

TEST(UndoEditRoundTrip, EachEditIsTakenBackAndRedoneToTheSameBytes) {
  for (const RoundTripCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so that no case starts from what the one before left behind and
    // the fixed indexes stay true.
    EditScene scene;
    // Made before the round trip begins, so that whatever the case prepares in the scene counts as
    // the starting state and not as part of the change.
    Action action = c.make(scene);
    SCOPED_TRACE(action->GetCode());
    undotrip::ExpectRoundTrip(*scene.document, std::move(action), c.changesFile);
  }
}

// ---- Refusals ----

// Values outside their range and indexes that no longer fit fail the
// action, change nothing and leave the reverse built before to be dropped.
TEST(UndoEditRefusals, OutOfRangeValuesAndStaleIndexesFailAndChangeNothing) {
  // The indexes lie beyond what the scene holds. Some are the first one past the end, such as
  // control row 1 when there is just row 0, or character run 2 when there are runs 0 and 1. Others
  // are far off, such as section 5 or row 9 of a figure with four rows. One is negative.
  const struct {
    const char* name;
    std::function<Action(EditScene&)> make;
  } cases[] = {
      {"line weight 501", [](EditScene& s) { return Value(UndoLineWeight, s.shape, 501); }},
      {"line colour 300", [](EditScene& s) { return Value(UndoLineColor, s.shape, 300); }},
      {"line pattern 17", [](EditScene& s) { return Value(UndoLinePattern, s.shape, 17); }},
      {"line begin -1", [](EditScene& s) { return Value(UndoLineBegin, s.shape, -1); }},
      {"end size 5", [](EditScene& s) { return Value(UndoLineEndSize, s.shape, 5); }},
      {"shadow pattern 40", [](EditScene& s) { return Value(UndoShadowPattern, s.shape, 40); }},
      {"fill pattern 55", [](EditScene& s) { return Value(UndoFillPattern, s.shape, 55); }},
      {"layer 9", [](EditScene& s) { return Value(120, s.shape, 9); }},
      {"order beyond the group", [](EditScene& s) { return Value(UndoIndexInGroup, s.other, 9); }},
      {"connection point 3",
       [](EditScene& s) {
         return Make(UndoMoveConnectionPoint, s.shape, std::make_unique<CPointUndoRecord>(1, 1, 3));
       }},
      {"control point 4",
       [](EditScene& s) {
         return Make(UndoMoveControlHandle, s.shape, std::make_unique<CControlPointUndo>(CDoublePoint(1, 1), 4));
       }},
      {"row type of section 5",
       [](EditScene& s) { return Make(UndoRowType, s.shape, std::make_unique<RowTypeRecord>(5, 0, RowArcTo)); }},
      {"row control of row 10",
       [](EditScene& s) { return Make(UndoRowControl, s.shape, std::make_unique<RowControlRecord>(1, 10, 5, 5)); }},
      {"figure point of row 9",
       [](EditScene& s) {
         auto r = std::make_unique<CFigureEditUndoRecord>();
         r->m_Dx = 10;
         // Section 1 exists and ends at row 3, so the row is what has to be refused. The distance
         // is not zero, so a point moved in spite of that would show in the bytes.
         r->m_Points = {{1, 9, 0}};
         return Make(UndoEditFigure, s.shape, std::move(r));
       }},
      {"vertex of row 9",
       [](EditScene& s) { return Make(UndoDeleteVertex, s.shape, std::make_unique<RowReference>(1, 9)); }},
      {"trim to 9 rows",
       [](EditScene& s) { return Make(UndoTruncateSection, s.shape, std::make_unique<EndTrimRecord>(1, 2, 9)); }},
      {"section 4", [](EditScene& s) { return Value(UndoRemoveSection, s.shape, 4); }},
      {"connection point row 3", [](EditScene& s) { return Value(UndoRemoveConnectionPoint, s.shape, 3); }},
      {"control row 1", [](EditScene& s) { return Value(UndoRemoveControlRow, s.shape, 1); }},
      {"variable -1", [](EditScene& s) { return Value(UndoRemoveVariableRow, s.shape, -1); }},
      {"char run 2", [](EditScene& s) { return Value(UndoTextInsertCharRun, s.shape, 2); }},
      {"paragraph run 5", [](EditScene& s) { return Value(UndoTextInsertParaRun, s.shape, 5); }},
      {"char run put back at 7",
       [](EditScene& s) {
         auto r = std::make_unique<CCharRunUndoRecord>();
         r->run = std::make_unique<CCharRun>();
         // A block with two runs could take another at places 0, 1 or 2. The record does hold a
         // run, so the index is what gets refused.
         r->index = 7;
         return Make(UndoTextRemoveCharRun, s.shape, std::move(r));
       }},
      {"end of run 9",
       [](EditScene& s) {
         auto r = std::make_unique<CRunEndUndoRecord>();
         r->index = 9;
         r->end = 2;
         return Make(UndoTextCharRunEnd, s.shape, std::move(r));
       }},
      {"a code nothing records", [](EditScene& s) { return Value(66, s.shape, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditScene scene;
    // Can be taken before the action is made, because the cases in this table build records
    // without touching the scene.
    const undotrip::Bytes before = undotrip::Snapshot(*scene.document);
    Action action = c.make(scene);
    // A null result is how the helper reports a failed action: there is no reverse that could be
    // applied.
    EXPECT_EQ(undotrip::ApplyWithReverse(*scene.document, *action), nullptr);
    // Comparing the whole document also catches an action that changes something first and then
    // fails on a later check.
    EXPECT_EQ(undotrip::Snapshot(*scene.document), before);
  }
}

TEST(UndoEditRefusals, AVertexDeletionTheFigureRefusesChangesNothing) {
  EditScene scene;
  // A figure's only section keeps its two rows.
  auto* line = docfakes::AddMember(scene.root, new CShapeObject);
  shape_scene::AddSection(line, {{0, 0}, {40, 20}}, false);
  // This shape joins the root after the scene has handed out the page context, so it has to be
  // given the context separately.
  line->SetPageContext(&scene.view->context);
  // Taken after the shape has been added, so that the addition itself is not counted as a change.
  const undotrip::Bytes before = undotrip::Snapshot(*scene.document);
  CUndoAction action(UndoDeleteVertex, line, std::make_unique<RowReference>(0, 1));
  EXPECT_EQ(undotrip::ApplyWithReverse(*scene.document, action), nullptr);
  EXPECT_EQ(line->GetGeometryRowCount(0), 2);
  EXPECT_EQ(undotrip::Snapshot(*scene.document), before);
}

// ---- Transient actions and roll-back ----

// A command applies a new value without notify while a step records: the
// old value joins the step, so that the step takes the change back.
TEST(UndoEditTransient, LinkInformationAndDoubleClickRecordWhatTheyReplace) {
  EditScene scene;
  CUndoList& list = *scene.document->GetDrawing()->GetUndoList();
  // The old text and action are written straight into the shape before the step opens. They differ
  // from the new values, so the checks at the end can tell a true restore from a default.
  scene.shape->Extras().m_DblClickText = "old name";
  scene.shape->m_DblClickAction = 1;
  // While the step is open, an action applied without notify adds what it replaces to it. The
  // pointer stays in use below to count and replay those entries.
  CUndoStep* step = list.BeginStep();
  auto link = std::make_unique<CHyperlink>();
  link->m_Target = "http://example.org/";
  Action actions[] = {
      Make(UndoInformation, scene.shape, std::make_unique<CInformationUndoRecord>("new name", "note")),
      Make(UndoEditHyperlink, scene.shape, std::make_unique<CHyperlinkUndoRecord>(std::move(link))),
      Make(UndoDblClickAction, scene.shape, std::make_unique<CDblClickUndoRecord>(5, 3))};
  // FALSE marks these as commands being carried out and not as undo steps being replayed.
  for (Action& action : actions) ASSERT_EQ(scene.document->ApplyUndoAction(action.get(), FALSE), 1);
  EXPECT_EQ(scene.shape->PeekExtras().m_DblClickText, CString("new name"));
  ASSERT_NE(scene.shape->m_pHyperlink, nullptr);
  EXPECT_EQ(scene.shape->m_DblClickAction, 5);
  // One entry for each of the three actions. Fewer would mean a change that Undo could not take
  // back.
  ASSERT_EQ(step->GetSize(), 3);

  // Newest first, as Undo applies them.
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    // A null result would mean that the recorded entry could not be applied.
    ASSERT_NE(undotrip::ApplyWithReverse(*scene.document, *step->GetAt(i)), nullptr);
  }
  EXPECT_EQ(scene.shape->PeekExtras().m_DblClickText, CString("old name"));
  EXPECT_EQ(scene.shape->m_pHyperlink, nullptr);
  EXPECT_EQ(scene.shape->m_DblClickAction, 1);
  // The entries have been applied by hand already, so the step is dropped. Ending it normally
  // would leave an entry in the list for changes that are no longer there.
  list.DiscardStep();
}

// Without notify (a roll-back of the open step, recording off) no reverse
// takes what an action removes: it is freed, which the leak checker sees.
TEST(UndoEditTransient, PartsRemovedWithoutNotifyAreFreed) {
  EditScene scene;
  CShapeObject& shape = *scene.shape;
  // Removing a section moves the later ones down by one. Section 2 is the last, so after its
  // removal the trim of section 1 and the vertex of section 0 below still find their figures.
  const struct {
    int code;
    int value;
  } removals[] = {{UndoTextInsertCharRun, 1},     {UndoTextInsertParaRun, 1}, {UndoRemoveConnectionPoint, 0},
                  {UndoRemoveControlRow, 0},      {UndoRemoveVariableRow, 0}, {UndoRemoveActionRow, 0},
                  {UndoRemoveSection, 2}};
  for (const auto& r : removals) {
    CUndoAction action(r.code, &shape, r.value);
    EXPECT_EQ(scene.document->ApplyUndoAction(&action, FALSE), 1) << r.code;
  }
  // Section 1 is cut at its end to two of its four rows. The middle argument picks the side, 2 for
  // the end and 1 for the start, and the last is the number of rows that stay.
  CUndoAction trim(UndoTruncateSection, &shape, std::make_unique<EndTrimRecord>(1, 2, 2));
  CUndoAction vertex(UndoDeleteVertex, &shape, std::make_unique<RowReference>(0, 2));
  auto previous = std::make_unique<CHyperlink>();
  // From here the shape holds the link by a raw pointer. With notify off no reverse takes it over,
  // so the removal has to free it.
  shape.m_pHyperlink = previous.release();
  CUndoAction unlink(UndoRemoveHyperlink, &shape, std::make_unique<CHyperlinkUndoRecord>(nullptr));
  for (CUndoAction* action : {&trim, &vertex, &unlink}) EXPECT_EQ(scene.document->ApplyUndoAction(action, FALSE), 1);

  EXPECT_EQ(scene.text().GetCharRunCount(), 1);
  EXPECT_EQ(scene.text().GetParaRunCount(), 1);
  // Counts are not negative, so a sum of zero shows that the four lists are all empty.
  EXPECT_EQ(shape.GetConnectionPointCount() + shape.GetControlRowCount() + shape.GetVariableCount() +
                shape.GetActionCount(),
            0);
  // One of three sections is gone. Of the two left, the trimmed figure has two rows and the
  // rectangle four after losing one.
  EXPECT_EQ(shape.GetGeometrySectionCount(), 2);
  EXPECT_EQ(shape.GetGeometryRowCount(1), 2);
  EXPECT_EQ(shape.GetGeometryRowCount(0), 4);
  EXPECT_EQ(shape.m_pHyperlink, nullptr);
}

// ---- Formulas, glue and text ----

// A formula change recorded as 106 is taken back and redone with its
// formula text, and the page the object is on is current only meanwhile.
TEST(UndoEditCells, AFormulaChangeIsTakenBackAndRedoneThroughItsCellRecord) {
  EditScene scene;
  // A reference to the cell inside the shape. The checks below read it after each undo, so they
  // see the cell itself and not a copy.
  CDoubleCell& width = scene.shape->m_Cells.Width;
  // With the height at 100 this formula gives 200, the width the shape already has, so formula and
  // value agree when the old state is captured.
  width.SetFormula("=Height*2");
  ASSERT_TRUE(width.CompileFormula(scene.shape));
  // Must be taken before the formula changes. It holds "=Height*2" with the value 200, while the
  // cell goes on to "=Height*3" and 300.
  auto old = CCellUndoRecord::Capture(scene.shape, width);
  width.SetFormula("=Height*3");
  ASSERT_TRUE(width.CompileFormula(scene.shape));
  width.SetDouble(300);

  CMapPage* elsewhere = docfakes::AddPage(*scene.document->GetDrawing(), "Other");
  // Another page is made current on purpose. The action has to work on the page of its object and
  // then put this one back, which the check of the current page below proves.
  scene.view->context.SetCurrentPage(elsewhere);
  CUndoAction undo(UndoCellFormula, scene.shape, std::move(old));
  Action redo = undotrip::ApplyWithReverse(*scene.document, undo);
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(width.GetFormula(), CString("=Height*2"));
  EXPECT_DOUBLE_EQ(width.GetValue(), 200.0);
  EXPECT_EQ(scene.view->context.GetCurrentPage(), elsewhere);

  // The reverse of the undo is applied as the redo, so its record must have caught the later
  // formula and value at the moment the undo overwrote them.
  Action again = undotrip::ApplyWithReverse(*scene.document, *redo);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(width.GetFormula(), CString("=Height*3"));
  EXPECT_DOUBLE_EQ(width.GetValue(), 300.0);
}

TEST(UndoEditGlue, UngluingAndGluingBothEndsRoundTrip) {
  EditScene scene;
  auto* line = docfakes::AddMember(scene.root, new CShapeObject);
  shape_scene::AddSection(line, {{0, 0}, {100, 0}}, false);
  line->SetIs2D(0);
  line->SetPageContext(&scene.view->context);
  auto* target = new CConnectionPointRow;
  // The second shape has no connection point in the scene, so it gets one here for the line's end.
  // The line's begin uses the point that the first shape already has.
  scene.other->AddConnectionPoint(target);
  // Puts the two ends side by side so that one loop checks both. The glued pointer and the link
  // cells are references into the line, so after an action they show its present state.
  struct End {
    int unglue;
    int glue;
    CMapObject*& glued;
    CLinkCell& linkX;
    CLinkCell& linkY;
    CMapObject* to;
    CConnectionPointRow* point;
  } ends[] = {
      {115, UndoGlueBegin, line->m_pGluedBegin, line->LineEnds().ConnectBegin, line->LineEnds().ConnectBeginY,
       scene.shape, scene.shape->GetConnectionPoint(0)},
      {116, UndoGlueEnd, line->m_pGluedEnd, line->LineEnds().ConnectEnd, line->LineEnds().ConnectEndY, scene.other,
       target},
  };
  for (End& end : ends) {
    // A glued end consists of three things: the pointer to the object, the two cells linked to the
    // point's X and Y, and the connection known to the page context. They are set up by hand for
    // both ends before the first unglue.
    end.glued = end.to;
    end.linkX.SetLinkedCell(&end.point->X);
    end.linkY.SetLinkedCell(&end.point->Y);
    scene.view->context.AddConnection(line, end.to);
  }
  for (End& end : ends) {
    SCOPED_TRACE(end.unglue);
    // Ungluing needs no record or value. What was glued has to be read from the line itself and
    // stored in the reverse.
    CUndoAction unglue(end.unglue, line);
    Action glue = undotrip::ApplyWithReverse(*scene.document, unglue);
    ASSERT_NE(glue, nullptr);
    EXPECT_EQ(glue->GetCode(), end.glue);
    EXPECT_EQ(end.glued, nullptr);
    EXPECT_EQ(end.linkX.GetLinkedCell(), nullptr);

    Action ungluedAgain = undotrip::ApplyWithReverse(*scene.document, *glue);
    ASSERT_NE(ungluedAgain, nullptr);
    EXPECT_EQ(ungluedAgain->GetCode(), end.unglue);
    // The end is back as it was, so the next pass ungluing the other end again starts from a line
    // glued at both.
    EXPECT_EQ(end.glued, end.to);
    // The same cell address is expected, not just an equal value: the link must lead to the
    // original point again.
    EXPECT_EQ(end.linkX.GetLinkedCell(), &end.point->X);
    EXPECT_EQ(end.linkY.GetLinkedCell(), &end.point->Y);
  }
}

// Redo of a replacement that spans both runs and the line feed gives back
// exactly the characters, runs and paragraphs the replacement left.
TEST(UndoEditText, RedoOfAReplacementIsExact) {
  EditScene scene;
  auto record = std::make_unique<CTextRangeUndoRecord>();
  record->edit.text = "XY";
  record->edit.start = 3;
  // The range from 3 to 8 covers "lo", the line feed and "wo". What remains is "Hel" and "rld",
  // and with "XY" between them the text has 8 characters in place of 11. The line feed goes too,
  // so the two paragraphs become one.
  record->edit.end = 8;
  CUndoAction replace(UndoTextReplace, scene.shape, std::move(record));
  Action undo = undotrip::ApplyWithReverse(*scene.document, replace);
  ASSERT_NE(undo, nullptr);
  // Kept as a copy, since the block's text changes twice more before it is compared.
  const CString replaced = scene.text().GetText();
  EXPECT_EQ(replaced, CString("HelXYrld"));
  // The run ends are compared separately from the bytes, so that a failure shows which run came
  // back wrong.
  std::vector<int> ends;
  for (int i = 0; i < scene.text().GetCharRunCount(); ++i) ends.push_back(scene.text().GetCharRunEnd(i));
  const undotrip::Bytes after = undotrip::Snapshot(*scene.document);

  Action redo = undotrip::ApplyWithReverse(*scene.document, *undo);
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(scene.text().GetText(), CString("Hello\nworld"));

  // This applies the redo built by the undo, not the first action again. It has to restore the
  // recorded outcome, including how the runs were split or joined.
  ASSERT_NE(undotrip::ApplyWithReverse(*scene.document, *redo), nullptr);
  EXPECT_EQ(scene.text().GetText(), replaced);
  std::vector<int> endsAgain;
  for (int i = 0; i < scene.text().GetCharRunCount(); ++i) endsAgain.push_back(scene.text().GetCharRunEnd(i));
  EXPECT_EQ(endsAgain, ends);
  EXPECT_EQ(undotrip::Snapshot(*scene.document), after);
}

// Text commands as the program runs them: a transient action applied in
// an open step, so that the text block records what it changes; Undo gives
// back the exact bytes from before and Redo those from after, twice over.
TEST(UndoEditText, FormatAndReplacementStepsGoBackAndForthExactly) {
  const struct {
    const char* name;
    std::function<Action(EditScene&)> make;
  } cases[] = {
      {"bold across both runs",
       [](EditScene& s) {
         auto r = std::make_unique<CCharFormatUndoRecord>();
         r->oldValue = 1;
         r->mask = 1;
         // Characters 3 and 4 have this style bit already, and those from 5 to 8 do not. The
         // second run therefore has to be divided at 8, and Undo must join it again without
         // clearing the bit in the first run.
         r->start = 3;
         r->end = 8;
         return Make(UndoTextCharFormat, s.shape, std::move(r));
       }},
      {"italic over the whole text",
       [](EditScene& s) {
         auto r = std::make_unique<CCharFormatUndoRecord>();
         r->oldValue = 2;
         r->mask = 2;
         r->start = 0;
         // An end of -1 stands for the end of the text.
         r->end = -1;
         return Make(UndoTextCharFormat, s.shape, std::move(r));
       }},
      // A mask naming two attributes changes the first the text block
      // takes (the size); Redo must give back that one, not the style.
      {"size named with a style bit",
       [](EditScene& s) {
         auto r = std::make_unique<CCharFormatUndoRecord>();
         r->oldValue = 20;
         r->mask = CharFormatSize | 2;
         r->start = 0;
         r->end = 11;
         return Make(UndoTextCharFormat, s.shape, std::move(r));
       }},
      {"size inside the second run",
       [](EditScene& s) {
         auto r = std::make_unique<CCharFormatUndoRecord>();
         r->oldValue = 20;
         r->mask = CharFormatSize;
         // A range in the middle of a run splits it in three: 5–7, 7–9 and 9–11. Undo has to leave
         // one run from 5 to 11 again, or the bytes differ.
         r->start = 7;
         r->end = 9;
         return Make(UndoTextCharFormat, s.shape, std::move(r));
       }},
      {"replacement over both runs and the line feed",
       [](EditScene& s) {
         auto r = std::make_unique<CTextRangeUndoRecord>();
         r->edit.text = "XY";
         r->edit.start = 3;
         r->edit.end = 8;
         return Make(UndoTextReplace, s.shape, std::move(r));
       }},
      {"insertion at a run's end",
       [](EditScene& s) {
         auto r = std::make_unique<CTextRangeUndoRecord>();
         r->edit.text = "abc";
         // Start and end are equal, so nothing is removed and the text goes in at the border of
         // the two runs. Undo has to take out exactly these three characters and put the border
         // back at 5.
         r->edit.start = 5;
         r->edit.end = 5;
         return Make(UndoTextReplace, s.shape, std::move(r));
       }},
      {"deletion of the whole first run",
       [](EditScene& s) {
         auto r = std::make_unique<CTextRangeUndoRecord>();
         // No text is given, so the range is simply removed. It covers the first run exactly, and
         // Undo has to bring back the run with its style as well as the characters.
         r->edit.start = 0;
         r->edit.end = 5;
         return Make(UndoTextReplace, s.shape, std::move(r));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditScene scene;
    CPlexarDoc& document = *scene.document;
    const undotrip::Bytes before = undotrip::Snapshot(document);
    // The step has to be open before the action runs, since the text block records its changes
    // into it.
    document.BeginUndoStep();
    Action action = c.make(scene);
    ASSERT_NE(document.ApplyUndoAction(action.get(), FALSE), 0);
    ASSERT_TRUE(document.EndUndoStep());
    const undotrip::Bytes after = undotrip::Snapshot(document);
    // Guards the case itself: if the action changed nothing, the comparisons below would pass
    // without proving anything.
    ASSERT_NE(before, after);
    // The first round replays what the command recorded. The second replays the reverses built
    // during the first, so a loss in those shows up here.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      document.Undo();
      EXPECT_EQ(undotrip::Snapshot(document), before);
      document.Redo();
      EXPECT_EQ(undotrip::Snapshot(document), after);
    }
  }
}

// ---- Views ----

TEST(UndoEditViews, NotifiedCodesSelectTheObjectAndFigurePointsInTheViews) {
  EditScene scene;
  docfakes::RecordingMapView view;
  // The view has to show the root that holds the shape, so that the shape can be selected in it.
  view.shown = scene.root;
  scene.document->AddView(&view);

  // A line weight is applied with notify and still leaves the selection empty, so notify alone is
  // not what selects.
  CUndoAction weight(UndoLineWeight, scene.shape, 9);
  ASSERT_EQ(scene.document->ApplyUndoAction(&weight, TRUE), 1);
  EXPECT_TRUE(view.selection.empty());

  auto move = std::make_unique<CMoveUndoRecord>();
  move->m_ObjectHandle = scene.shape->GetHandle();
  move->m_Dx = 4;
  CUndoAction quiet(UndoMoveBy, scene.shape, std::move(move));
  // The move runs without notify and must leave the views alone.
  ASSERT_EQ(scene.document->ApplyUndoAction(&quiet, FALSE), 1);
  EXPECT_TRUE(view.selection.empty());

  auto figure = std::make_unique<CFigureEditUndoRecord>();
  figure->m_Dx = 3;
  // Rows 2 and 3 of section 1. Besides the object, the view has to get both points, in this order.
  figure->m_Points = {{1, 2, 0}, {1, 3, 0}};
  CUndoAction edit(UndoEditFigure, scene.shape, std::move(figure));
  ASSERT_EQ(scene.document->ApplyUndoAction(&edit, TRUE), 1);
  EXPECT_EQ(view.selection, std::vector<CMapObject*>{scene.shape});
  ASSERT_EQ(view.points.size(), 2u);
  EXPECT_EQ(view.points[1].point, (CSelectedPoint{1, 3, 0}));
  // The view is a local declared after the scene and is destroyed before it, so the document must
  // let go of it here.
  scene.document->RemoveView(&view);
}

// A map view editing the shape's text in place, recording what its editor
// is asked to do.
class EditingMapView : public docfakes::RecordingMapView {
 public:
  BOOL IsEditingText() override { return editing; }
  // Calls are written down as text, so a test can compare a whole sequence, with its order and
  // arguments, in one check. The mask appears as a decimal number.
  void EditorApplyCharFormat(int start, int end, UINT mask, int value) override {
    calls.push_back("format " + std::to_string(start) + "-" + std::to_string(end) + " mask " + std::to_string(mask) +
                    " value " + std::to_string(value));
  }
  void EditorReplaceRange(int start, int end, const CString& text) override {
    calls.push_back("replace " + std::to_string(start) + "-" + std::to_string(end) + " " + static_cast<LPCTSTR>(text));
  }
  void EditorFreeze() override { calls.push_back("freeze"); }
  void EditorRestore(int start, int end, BOOL reformat) override {
    calls.push_back("restore " + std::to_string(start) + "-" + std::to_string(end) + (reformat ? " reformat" : ""));
  }
  void EditorRelayout() override { calls.push_back("relayout"); }
  void ActivateView() override { calls.push_back("activate"); }
  void BeginTextEdit(CMapObject*, int start, int end) override {
    calls.push_back("edit " + std::to_string(start) + "-" + std::to_string(end));
  }
  // Tests set this to FALSE to act as a view whose editor has been closed.
  BOOL editing = TRUE;
};

// A main window on the stack.
class StackFrame : public CFrameWnd {
 public:
  // The MFC frame deletes itself at this point. This one is a fixture member and not on the heap,
  // so that delete must not happen.
  void PostNcDestroy() override {}
};

// The editing view is the active view of the main window; its handle is
// what the text records name.
class UndoEditEditor : public ::testing::Test {
 protected:
  // The frame comes first because the view is created as its child. It is then made the
  // application's main window with this view active, the state in which a record naming the view
  // can reach its editor.
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &frame, 1));
    app.m_pMainWnd = &frame;
    frame.SetActiveView(&view, FALSE);
    view.shown = scene.root;
    view.pageIndex = scene.view->GetPageIndex();
    scene.document->AddView(&view);
    // The handle is what the records carry in place of a pointer, so a record can outlive its view
    // and then simply find nothing.
    handle = ViewHandleTable().Register(static_cast<CView*>(&view));
  }
  // The handle is released before the view is taken from the document. The main window pointer is
  // cleared before the frame is destroyed, so the application does not keep the address of a dead
  // window.
  void TearDown() override {
    ViewHandleTable().Release(handle);
    scene.document->RemoveView(&view);
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
  }

  // Sets style bit 1 on "world", positions 6 to 11. The context is the handle of the view whose
  // editor should follow.
  Action Format(int context) {
    auto record = std::make_unique<CCharFormatUndoRecord>();
    record->oldValue = 1;
    record->mask = TextMaskStyleBits;
    record->start = 6;
    record->end = 11;
    record->context = context;
    return Make(UndoTextCharFormat, scene.shape, std::move(record));
  }
  // The start is fixed at 2. Tests choose the end, which may be negative, and whether the editor
  // is to reformat.
  Action Range(int code, int end, short reformat) {
    auto record = std::make_unique<CEditorRangeUndoRecord>();
    record->m_Start = 2;
    record->m_End = end;
    record->m_Reformat = reformat;
    record->m_PageIndex = static_cast<short>(view.pageIndex);
    record->m_ViewHandle = handle;
    return Make(code, scene.shape, std::move(record));
  }

  // Members are built in this order and destroyed in reverse: the driver and application exist
  // before the windows and outlast them, and the scene goes first.
  UiTestDriver driver;
  CWinApp app;
  StackFrame frame;
  EditingMapView view;
  EditScene scene;
  // Zero stands for no registered view. A test that releases the handle itself sets this back to
  // 0.
  int handle = 0;
};

TEST_F(UndoEditEditor, TheActiveEditorFollowsFormatReplacementFreezeAndRestore) {
  auto replace = std::make_unique<CTextRangeUndoRecord>();
  replace->edit.text = "Hi";
  replace->edit.start = 0;
  replace->edit.end = 5;
  replace->edit.viewHandle = handle;
  // The format comes before the replacement because its range counts in the old text. Once "Hello"
  // has become "Hi", "world" stands at 3 to 8 and no longer at 6 to 11.
  Action actions[] = {Format(handle), Make(UndoTextReplace, scene.shape, std::move(replace)),
                      Range(UndoFreezeEditor, 4, 0), Range(UndoRestoreEditor, -4, 1)};
  for (Action& action : actions) ASSERT_EQ(scene.document->ApplyUndoAction(action.get(), TRUE), 1);
  // The restore record was made with an end of -4, yet the editor is asked for 2 to 4: the sign
  // does not reach it.
  const std::vector<std::string> expected = {"format 6-11 mask 15 value 1", "replace 0-5 Hi", "freeze",
                                             "restore 2-4 reformat"};
  EXPECT_EQ(view.calls, expected);
  // The model changed as well.
  EXPECT_EQ(scene.text().GetText(), CString("Hi\nworld"));
}

TEST_F(UndoEditEditor, RestoreStartsEditingAgainOnAViewThatStoppedEditing) {
  view.editing = FALSE;
  Action restore = Range(UndoRestoreEditor, 4, 0);
  Action freeze = Range(UndoFreezeEditor, 4, 0);
  // The freeze is applied first and leaves no entry in the calls, because there is no open editor
  // to freeze. It still counts as applied.
  ASSERT_EQ(scene.document->ApplyUndoAction(freeze.get(), TRUE), 1);
  ASSERT_EQ(scene.document->ApplyUndoAction(restore.get(), TRUE), 1);
  // With no editor open, restoring means bringing the view to the front and then opening the
  // editor on the recorded range, in that order.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"activate", "edit 2-4"}));
}

TEST_F(UndoEditEditor, AClosedOrInactiveViewsEditorIsLeftAlone) {
  // Another view is active.
  docfakes::RecordingMapView otherView;
  ASSERT_TRUE(otherView.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &frame, 2));
  // The handle still names a registered view, so being inactive is the one thing that can keep its
  // editor from following.
  frame.SetActiveView(&otherView, FALSE);
  Action inactive = Format(handle);
  ASSERT_EQ(scene.document->ApplyUndoAction(inactive.get(), TRUE), 1);
  EXPECT_TRUE(view.calls.empty());

  // The view closed: its handle names nothing any more.
  frame.SetActiveView(&view, FALSE);
  // The view is active again, so the released handle alone must now keep the editor quiet. The
  // action made next still carries the old number.
  ViewHandleTable().Release(handle);
  Action stale = Format(handle);
  ASSERT_EQ(scene.document->ApplyUndoAction(stale.get(), TRUE), 1);
  EXPECT_TRUE(view.calls.empty());
  // The editor was not told, but the text itself must have changed: the run over "world", which
  // began with no style bits, now has bit 1.
  const int run = scene.text().FindCharRunRange(6, 11, nullptr);
  ASSERT_GE(run, 0);
  EXPECT_EQ(scene.text().GetCharRun(run)->Style.GetValue() & TextMaskStyleBits, 1);
  // Keeps TearDown from releasing the same handle a second time.
  handle = 0;
}

// The routing flag goes through the connector; other kinds have none.
TEST(UndoEditConnector, RoutingFlagIsTheConnectorsOwn) {
  EditScene scene;
  ASSERT_EQ(scene.connector->m_Smart, 0);
  // Code 45 carries the new flag as its value, and its reverse is the same code with the old
  // value, here 0.
  CUndoAction smart(45, scene.connector, 1);
  Action back = undotrip::ApplyWithReverse(*scene.document, smart);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(scene.connector->m_Smart, 1);
  EXPECT_EQ(back->GetCode(), 45);
  EXPECT_EQ(back->GetValue(), 0);
  ASSERT_NE(undotrip::ApplyWithReverse(*scene.document, *back), nullptr);
  EXPECT_EQ(scene.connector->m_Smart, 0);

  // An ordinary shape has no such flag, so the action fails with 0 instead of being quietly
  // accepted.
  CUndoAction onShape(45, scene.shape, 1);
  EXPECT_EQ(scene.document->ApplyUndoAction(&onShape, TRUE), 0);
}

// An outline view editing in place re-lays its editor after a paragraph
// change it made.
class EditingOutlineView : public docfakes::RecordingOutlineView {
 public:
  BOOL IsEditingText() override { return TRUE; }
  // Calls are merely counted, as the test needs to know that the relayout came once and the freeze
  // not at all.
  void EditorRelayout() override { ++relayouts; }
  void EditorFreeze() override { ++freezes; }
  int relayouts = 0;
  int freezes = 0;
};

TEST_F(UndoEditEditor, AnActiveOutlineEditorFollowsToo) {
  EditingOutlineView outline;
  ASSERT_TRUE(outline.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &frame, 3));
  frame.SetActiveView(&outline, FALSE);
  scene.document->AddView(&outline);
  // The outline needs a handle of its own, since the fixture's handle names the map view.
  const int outlineHandle = ViewHandleTable().Register(static_cast<CView*>(&outline));
  auto paragraph = std::make_unique<CParaFormatUndoRecord>();
  paragraph->oldValue = 2;
  paragraph->end = 11;
  // Names the outline, the active view now, so its editor is the one to be laid out again.
  paragraph->context = outlineHandle;
  Action align = Make(TextPropHAlign, scene.shape, std::move(paragraph));
  Action freeze = Range(UndoFreezeEditor, 4, 0);
  ASSERT_EQ(scene.document->ApplyUndoAction(align.get(), TRUE), 1);
  // The map view's record names a view that is not active now.
  ASSERT_EQ(scene.document->ApplyUndoAction(freeze.get(), TRUE), 1);
  // One relayout from the paragraph change and no freeze: the freeze record names the map view,
  // and its request must not go to whichever view happens to be active.
  EXPECT_EQ(outline.relayouts, 1);
  EXPECT_EQ(outline.freezes, 0);
  EXPECT_TRUE(view.calls.empty());
  // The outline is a local and is gone before TearDown runs, so the handle, the document and the
  // frame must let go of it before its window is destroyed.
  ViewHandleTable().Release(outlineHandle);
  scene.document->RemoveView(&outline);
  frame.SetActiveView(&view, FALSE);
  outline.DestroyWindow();
}

// ---- Map-wide codes ----

class RecordingMapOperations : public IMapOperations {
 public:
  void UpdateAutoNumbering(int record) override { calls.push_back("number " + std::to_string(record)); }
  void RemoveAutoNumbering(int record) override { calls.push_back("remove " + std::to_string(record)); }
  // Required by the interface but of no interest here, so calls to it leave no trace in the list.
  void DetachTopic(CMapObject*, int) override {}
  std::vector<std::string> calls;
};

TEST(UndoEditMapWide, AutoNumberingRunsThroughTheControllerWithoutRecording) {
  EditScene scene;
  // The target is null because numbering concerns the map as a whole and not one object.
  CUndoAction insert(UndoInsertAutoNumbers, nullptr);
  CUndoAction remove(UndoRemoveAutoNumbers, nullptr);
  // Without a controller there is nothing to run.
  EXPECT_EQ(scene.document->ApplyUndoAction(&insert, TRUE), 1);

  RecordingMapOperations operations;
  scene.document->SetMapOperations(&operations);
  EXPECT_EQ(scene.document->ApplyUndoAction(&insert, TRUE), 1);
  EXPECT_EQ(scene.document->ApplyUndoAction(&remove, TRUE), 1);
  // One entry per action applied since the controller was set. The insert applied before that has
  // left nothing, and the 0 is the value of an action created without one.
  EXPECT_EQ(operations.calls, (std::vector<std::string>{"number 0", "remove 0"}));
  // The controller is a local destroyed before the scene, so the document must not keep its
  // address.
  scene.document->SetMapOperations(nullptr);
}

}  // namespace
