// Undo actions that change objects, texts and map-wide values in place.
//
// Objects an action takes out of the model (rows, sections, runs, a link)
// follow one rule: applied with notify (Undo and Redo, which built the
// reverse first) they are left to that reverse, which adopts them; applied
// without (a command's transient action, the roll-back of an open step)
// nothing will take them, so they are destroyed.
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/CCharRun.h"
#include "core/CHandleTable.h"
#include "core/IMapOperations.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/SelectionUndoRecords.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/FormatUndo.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "objects/shape/TextBlockUndo.h"
#include "platform/ui/framework/CView.h"

namespace {

// These five codes share the switch in ApplyEditAction with the codes named in the record headers,
// so each value must differ from every other case label there; a duplicate label does not compile.
constexpr int UndoMakeDirect = 45;
constexpr int UndoRouteStyle = 46;
constexpr int UndoUnglueBegin = 115;
constexpr int UndoUnglueEnd = 116;
constexpr int UndoSetLayer = 120;

// State bits the placement and vertex codes leave for the pending pass.
constexpr UINT kSizeRestoredFlags = 0x100000 | 0x200000;
// UndoDeleteVertex sets this bit only once DeleteVertex has succeeded, so a refused deletion
// leaves the object's state as it was.
constexpr UINT kVertexDeletedFlag = 0x4000000;

// Gives null both when the action carries no record and when its record is of another type, so one
// null test in a caller covers both. An action whose code and record do not match is thus turned
// away instead of being read through the wrong type.
template <class Record>
Record* RecordOf(const CUndoAction& action) {
  return dynamic_cast<Record*>(action.GetRecord());
}

// Only text block 0 counts. The result is null for a null object, for an object without that block
// and for a block of another class.
CTextBlock* TextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// Finds the list that an apply without notify must record its own reverse in, since none was built
// before it. Any gap on the way from object to list, or a list that is not recording, gives null,
// and the caller then records nothing.
CUndoList* RecordingList(CMapObject& object) {
  CPageContext* context = object.GetPageContext();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CUndoList* list = drawing != nullptr ? drawing->GetUndoList() : nullptr;
  return list != nullptr && list->IsRecording() ? list : nullptr;
}

// The rows of codes 28 to 35, by kind.
int RowCount(CMapObject& object, int code) {
  // The insert and remove codes of one kind share a count. Action rows are the default, so a code
  // of another family passed in here would be measured against them without any error.
  switch (code) {
    case UndoInsertConnectionPoint:
    case UndoRemoveConnectionPoint: return object.GetConnectionPointCount();
    case UndoInsertControlRow:
    case UndoRemoveControlRow: return object.GetControlRowCount();
    case UndoInsertVariableRow:
    case UndoRemoveVariableRow: return object.GetVariableCount();
    default: return object.GetActionCount();
  }
}

// Puts the record's row back at its old index. The index may equal the count, which appends: with
// 3 rows, 3 is accepted and 4 refused. The member function passed in decides which kind of row is
// inserted, and the action's code must name the same kind, because RowCount picks the count by
// code.
template <class Row>
int InsertRow(CUndoAction& action, CMapObject& object, bool (CMapObject::*insert)(Row*, int)) {
  auto* record = RecordOf<CRowUndo<Row>>(action);
  if (record == nullptr || record->row == nullptr) return 0;
  if (record->index < 0 || record->index > RowCount(object, action.GetCode())) return 0;
  // The record gives up the row only after the insertion has succeeded. Released earlier, a
  // refused row would have no owner; not released at all, it would have two.
  if (!(object.*insert)(record->row.get(), record->index)) return 0;
  (void)record->row.release();
  return 1;
}

// Takes out the row at an index that must exist, so with 3 rows 2 is the last one accepted, one
// less than InsertRow allows. notify decides who ends up with the row: the waiting reverse, or
// nobody, in which case it is destroyed here.
int RemoveRow(int code, CMapObject& object, int index, BOOL notify) {
  if (index < 0 || index >= RowCount(object, code)) return 0;
  // With notify the reverse built before holds the row.
  switch (code) {
    // Connection points hand no row back here, so the choice the other kinds make with delete is
    // passed in as the second argument: 0 with notify, 1 without.
    case UndoRemoveConnectionPoint: object.RemoveConnectionPointRow(index, notify ? 0 : 1); return 1;
    case UndoRemoveControlRow: {
      CControlRow* row = object.RemoveControlRowAt(index);
      if (!notify) delete row;
      return 1;
    }
    case UndoRemoveVariableRow: {
      CVariableRow* row = object.RemoveVariableRowAt(index);
      if (!notify) delete row;
      return 1;
    }
    default: {
      CActionRow* row = object.RemoveActionRowAt(index);
      if (!notify) delete row;
      return 1;
    }
  }
}

// Code 15's point records as the selection keeps them.
CPodArray SelectedPointsOf(const CFigureEditUndoRecord& record) {
  // Copies section, row and kind of each point in the record's order, because ApplyHandleMove and
  // ShowChangedObject take a selection array and not the record's own list.
  CPodArray points;
  for (const auto& point : record.m_Points) points.Add(CSelectedPoint{point.section, point.row, point.kind});
  return points;
}

// Lets go of the glue at one end (0 begin, 1 end); a branch topic's begin
// is its place under its parent topic.
void Unglue(CMapObject& object, int end) {
  // The begin of a branch topic leaves through its parent's RemoveChild, and the line-end fields
  // below stay untouched. Its other end, and both ends of any other object, take the general path.
  if (end == 0 && object.IsBranchTopic()) {
    if (CMapObject* parent = object.GetParent()) parent->RemoveChild(&object);
    return;
  }
  // A reference to the object's own member, so setting target to null further down clears the glue
  // itself and not a local copy.
  CMapObject*& target = end == 0 ? object.m_pGluedBegin : object.m_pGluedEnd;
  // The connection has to go while target still names the other object, hence before the pointer
  // is cleared. The ends are numbered 1 and 2 here, against 0 and 1 in this function's parameter.
  // Without a page context only this step is left out; the fields are still reset.
  if (target != nullptr && object.GetPageContext() != nullptr)
    object.GetPageContext()->RemoveConnection(&object, target, end == 0 ? 1 : 2);
  target = nullptr;
  (end == 0 ? object.LineEnds().ConnectBegin : object.LineEnds().ConnectEnd).SetLinkedCell(nullptr);
  (end == 0 ? object.LineEnds().ConnectBeginY : object.LineEnds().ConnectEndY).SetLinkedCell(nullptr);
  (end == 0 ? object.m_ConnectTypeBegin : object.m_ConnectTypeEnd) = 0;
}

// Makes the page that holds an object the current page of the object's page
// context while a change runs, and puts the previous one back.
class CurrentPageSwitch {
 public:
  // Does nothing when the context or page is null or the page is already current. m_Switched
  // records that a switch took place, because m_Previous alone cannot tell: null could also be the
  // page that was current before.
  CurrentPageSwitch(CPageContext* context, CMapPage* page) : m_Context(context) {
    if (m_Context == nullptr || page == nullptr || m_Context->GetCurrentPage() == page) return;
    m_Previous = m_Context->GetCurrentPage();
    m_Context->SetCurrentPage(page);
    m_Switched = true;
  }
  // Runs on every way out of the scope, so a case that returns straight from the middle of its
  // work still gets the previous page back, after its return value has been worked out.
  ~CurrentPageSwitch() {
    if (m_Switched) m_Context->SetCurrentPage(m_Previous);
  }
  // A copy would put the previous page back a second time, at a moment when another page may
  // rightly be current.
  CurrentPageSwitch(const CurrentPageSwitch&) = delete;
  CurrentPageSwitch& operator=(const CurrentPageSwitch&) = delete;

 private:
  CPageContext* m_Context;
  CMapPage* m_Previous = nullptr;
  bool m_Switched = false;
};

// Gluing a branch topic ties its end from the values it finds, which in
// the middle of a replayed step are not yet the step's own; the end's
// formulas and values as the step left them come back in their place, the
// values as given, as the glue itself leaves them.
void RestoreBranchEnd(CMapObject& object, const CGlueUndoRecord& record) {
  // The branch's end lives in control row 1; a topic without that row has nothing to restore.
  CControlRow* end = object.GetControlRow(1);
  if (end == nullptr) return;
  CPageContext* context = object.GetPageContext();
  struct Part {
    CCell* cell;
    const CString* formula;
    double value;
  };
  // Both axes go through the same steps, X before Y. The parts hold pointers into the row and the
  // record, so both must stay in place while the loop runs.
  for (const Part& part : {Part{&end->X, &record.m_BranchEndX, record.m_BranchEnd.x},
                           Part{&end->Y, &record.m_BranchEndY, record.m_BranchEnd.y}}) {
    // An empty recorded formula means this axis is left entirely as the glue made it, value
    // included.
    if (part.formula->IsEmpty()) continue;
    // The formula goes first and the recorded value after it, so the recorded number is the last
    // one written, unless the cell is guarded. An equal formula is not written again. The change
    // is reported to the page context in every case that gets this far.
    if (part.cell->GetFormula() != *part.formula) topic_formulas::WriteFormula(&object, *part.cell, *part.formula);
    topic_formulas::SetUnlessGuarded(*part.cell, part.value);
    if (context != nullptr) context->CellChanged(part.cell, &object);
  }
}

}  // namespace

// ---- The in-place editors ----

CView* CPlexarDoc::ActiveViewOfHandle(int handle) const {
  // Handle 0 means no view. A handle that resolves to nothing, or to a view that is not active for
  // this document, gives null as well, so a record that outlives its view does no harm. The cast
  // relies on the table holding CView objects.
  if (handle == 0) return nullptr;
  auto* view = static_cast<CView*>(ViewHandleTable().Resolve(handle));
  return view != nullptr && IsActiveView(view) ? view : nullptr;
}

// Repeats a text change in the in-place editor of the view the record names, so that the open
// editor does not keep showing, and later write back, the old text. The text block itself is
// changed by the caller beforehand; the editor codes have no such change and do all their work
// here.
void CPlexarDoc::FollowTextEditor(CUndoAction& action) {
  const int code = action.GetCode();
  int handle = 0;
  // The record types keep their view handle in different fields, so each type is tried in turn. If
  // none matches, handle stays 0, ActiveViewOfHandle gives null and nothing is done.
  if (auto* r = RecordOf<CCharFormatUndoRecord>(action)) handle = r->context;
  if (auto* r = RecordOf<CTextRangeUndoRecord>(action)) handle = r->edit.viewHandle;
  if (auto* r = RecordOf<CEditorRangeUndoRecord>(action)) handle = r->m_ViewHandle;
  if (auto* r = RecordOf<CParaFormatUndoRecord>(action)) handle = r->context;
  if (auto* r = RecordOf<CBlockPropertyUndoRecord>(action)) handle = r->context;
  CView* view = ActiveViewOfHandle(handle);
  if (view == nullptr) return;
  IDocMapView* map = AsMapView(view);
  // The view is asked for its outline side only when it is not a map. Past the next test exactly
  // one of the two pointers is set, which is why the code below can test one and use the other.
  IDocOutlineView* outline = map == nullptr ? AsOutlineView(view) : nullptr;
  if (map == nullptr && outline == nullptr) return;
  bool editing = map != nullptr ? map->IsEditingText() != 0 : outline->IsEditingText() != 0;
  // An outline's editor follows only the text it has open: another topic's
  // change shown in it would be written back into the open topic.
  if (editing && outline != nullptr) {
    // Objects are compared first and then their text blocks, so two objects that share a block
    // count as the same text. If either object is null there is nothing to compare and the editor
    // is followed.
    CMapObject* edited = outline->GetEditedObject();
    CMapObject* target = action.GetTarget();
    if (edited != nullptr && target != nullptr && edited != target &&
        edited->GetTextBlock(0) != target->GetTextBlock(0))
      editing = false;
  }

  // The cases use the record without a null test. ApplyEditAction calls here only after checking
  // that the record's type fits the code, and any new caller or code has to do the same.
  switch (code) {
    case UndoTextCharFormat: {
      auto* r = RecordOf<CCharFormatUndoRecord>(action);
      if (!editing) return;
      if (map != nullptr)
        map->EditorApplyCharFormat(r->start, r->end, r->mask, r->oldValue);
      else
        outline->EditorApplyCharFormat(r->start, r->end, r->mask, r->oldValue);
      return;
    }
    case UndoTextReplace: {
      const CTextRangeEdit& edit = RecordOf<CTextRangeUndoRecord>(action)->edit;
      if (!editing) return;
      if (map != nullptr)
        map->EditorReplaceRange(edit.start, edit.end, edit.text);
      else
        outline->EditorReplaceRange(edit.start, edit.end, edit.text);
      return;
    }
    case UndoFreezeEditor:
      if (!editing) return;
      if (map != nullptr)
        map->EditorFreeze();
      else
        outline->EditorFreeze();
      return;
    case UndoRestoreEditor: {
      auto* r = RecordOf<CEditorRangeUndoRecord>(action);
      // With m_Reformat set, only the size of m_End counts: -12 becomes 12. Without it the value
      // is passed on with its sign, so -12 stays -12.
      const int end = r->m_Reformat != 0 ? std::abs(r->m_End) : r->m_End;
      // An open editor gets its range back. Otherwise a new edit is begun on the target: in a map
      // only if it shows the page the record names, in an outline without that condition. An
      // outline that is editing another topic comes here with editing false and so also begins a
      // new edit.
      if (editing) {
        if (map != nullptr)
          map->EditorRestore(r->m_Start, end, r->m_Reformat != 0);
        else
          outline->EditorRestore(r->m_Start, end, r->m_Reformat != 0);
      } else if (map != nullptr && map->GetPageIndex() == r->m_PageIndex && action.GetTarget() != nullptr) {
        // The view is activated and waiting recalculation is run before the edit begins, so the
        // editor opens on the object as it stands after those results and not ahead of them.
        map->ActivateView();
        FlushPendingRecalc();
        map->BeginTextEdit(action.GetTarget(), r->m_Start, end);
      } else if (outline != nullptr && action.GetTarget() != nullptr) {
        FlushPendingRecalc();
        outline->BeginTextEdit(action.GetTarget(), r->m_Start, end);
      }
      return;
    }
    default: break;
  }
  // What arrives here are the paragraph and block properties. An outline lays its editor out again
  // for all of them; a map has a call of its own for vertical alignment and background and lays
  // out again for the rest.
  if (!editing) return;
  if (outline != nullptr) {
    outline->EditorRelayout();
  } else if (code == TextPropVerticalAlign) {
    // oldValue is old from the point of view of the recorded edit. For this undo it is the value
    // just applied to the block, so the editor gets the same one.
    map->EditorSetVerticalAlign(static_cast<int>(RecordOf<CBlockPropertyUndoRecord>(action)->oldValue));
  } else if (code == TextPropBackground) {
    map->EditorSetBackground(static_cast<int>(RecordOf<CBlockPropertyUndoRecord>(action)->oldValue));
  } else {
    map->EditorRelayout();
  }
}

// ---- The map-operations controller ----

namespace {
// One factory serves all documents of the process. Setting it affects later calls of
// MakeMapOperations, not controllers already made.
CPlexarDoc::MapOperationsFactory g_mapOperationsFactory = nullptr;
}  // namespace

// Hands back the factory it replaces, so a caller that installs one for a while can restore the
// earlier one. Null is accepted and stops new controllers from being made.
CPlexarDoc::MapOperationsFactory CPlexarDoc::SetMapOperationsFactory(MapOperationsFactory factory) {
  MapOperationsFactory previous = g_mapOperationsFactory;
  g_mapOperationsFactory = factory;
  return previous;
}

// Also ends any replacement made by SetMapOperations, as the pointer in use is set back to the
// document's own controller. With no factory and no earlier controller it is null, which is why
// the numbering codes test it.
void CPlexarDoc::MakeMapOperations() {
  if (g_mapOperationsFactory != nullptr) m_OwnMapOperations = g_mapOperationsFactory(*this);
  m_pMapOperations = m_OwnMapOperations.get();
}

// Only the pointer is stored, so whoever passes a controller must keep it alive until it is
// replaced. Null returns to the document's own controller.
void CPlexarDoc::SetMapOperations(IMapOperations* operations) {
  m_pMapOperations = operations != nullptr ? operations : m_OwnMapOperations.get();
}

// ---- Applying ----

int CPlexarDoc::ApplyEditAction(CUndoAction* action, BOOL notify) {
  // Returns 0 for a refused action and otherwise 1, or the result of the call a case returns
  // directly. Codes are sorted out in order: map-wide ones, selection records, flags, then the
  // large switch. A case that breaks reaches the repaint at the end; one that returns skips it.
  const int code = action->GetCode();
  CDrawing& drawing = m_Drawing;

  // ---- Map-wide codes ----
  switch (code) {
    // A step's name changes nothing in the model, but it counts as applied. A 0 would report it as
    // refused.
    case UndoKindStepName: return 1;
    case UndoArrangement: drawing.SetArrangementMode(action->GetValue()); return 1;
    case UndoBranchOrdering: drawing.SetMainTopicOrder(action->GetValue()); return 1;
    case UndoMapStyle: {
      auto* record = RecordOf<CMapStyleUndoRecord>(*action);
      if (record == nullptr || record->GetStyle() == nullptr) return 0;
      drawing.GetMapStyle().CopyFrom(*record->GetStyle());
      return 1;
    }
    case UndoInsertAutoNumbers:
      // A document without a controller has no numbering to update, and the action still counts as
      // applied.
      if (m_pMapOperations != nullptr) m_pMapOperations->UpdateAutoNumbering(0);
      return 1;
    case UndoRemoveAutoNumbers:
      if (m_pMapOperations != nullptr) m_pMapOperations->RemoveAutoNumbering(0);
      return 1;
    default: break;
  }

  // The map-wide codes above need no target; everything from here on does, so an action without
  // one is refused before any change.
  CMapObject* target = action->GetTarget();
  if (target == nullptr) return 0;
  CMapObject& object = *target;
  // shape is null for a target that is not a shape, and block for one without text. The geometry
  // cases test shape and the text cases test block before use.
  auto* shape = dynamic_cast<CShapeObject*>(target);
  CTextBlock* block = TextBlockOf(target);
  const CPodArray* points = nullptr;
  // Declared outside the switch because points refers to it until ShowChangedObject runs at the
  // very end; inside its case it would be gone by then.
  CPodArray figurePoints;
  int result = 1;
  // Set by the cases that want ShowChangedObject called at the end. It has an effect only with
  // notify.
  bool show = false;

  // The view's nudges and turns of the selection share codes with the
  // objects' own edits but carry a record of their own.
  if (RecordOf<CSelectionEditUndoRecord>(*action) != nullptr) {
    if (ApplySelectionEditUndo(*action) == 0) return 0;
    if (notify) ShowChangedObject(target, nullptr);
    return 1;
  }

  // The protection locks, display flags and resize behaviour: each setter
  // repaints its object itself.
  if (object.ApplyFlagUndo(code, action->GetValue())) return 1;

  switch (code) {
    // ---- Placement and size ----
    case UndoRotateBy:
    case UndoMoveBy:
      if (!ApplyTransformUndoAction(*action)) return 0;
      show = true;
      break;
    case UndoTransformValues:
      // Without a record there is nothing to put back.
      if (action->GetRecord() == nullptr) return 1;
      if (!ApplyTransformUndoAction(*action)) return 0;
      object.SetStateFlags(kSizeRestoredFlags);
      show = true;
      break;
    case UndoEndPoint:
      if (!ApplyEndPointUndoAction(*action)) return 0;
      show = true;
      break;
    case UndoMoveConnectionPoint: {
      auto* record = RecordOf<CPointUndoRecord>(*action);
      if (record == nullptr || record->m_Index < 0 || record->m_Index >= object.GetConnectionPointCount()) return 0;
      object.SetConnectionPointAt(CDoublePoint(record->m_X, record->m_Y), record->m_Index);
      show = true;
      break;
    }
    case UndoSetPin: {
      auto* record = RecordOf<CPointUndoRecord>(*action);
      if (record == nullptr) return 0;
      object.MovePinTo(CDoublePoint(record->m_X, record->m_Y));
      show = true;
      break;
    }
    case UndoFlipHorizontal:
    case UndoFlipVertical: {
      auto* record = RecordOf<CFlipUndoRecord>(*action);
      if (record == nullptr) return 0;
      if (code == UndoFlipHorizontal)
        object.FlipHorizontal(record->m_Line);
      else
        object.FlipVertical(record->m_Line);
      show = true;
      break;
    }
    case UndoMoveControlHandle: {
      auto* record = RecordOf<CControlPointUndo>(*action);
      if (record == nullptr || record->index < 0 || record->index >= object.GetControlRowCount()) return 0;
      object.UndoControlPointMove(*record);
      break;
    }
    case UndoControlXBehaviour:
    case UndoControlYBehaviour: {
      auto* record = RecordOf<CControlBehaviourUndo>(*action);
      if (record == nullptr || record->index < 0 || record->index >= object.GetControlRowCount()) return 0;
      // One record type serves both axes; the last argument tells them apart, 1 for X and 0 for Y.
      object.SetControlBehaviour(record->index, record->value, code == UndoControlXBehaviour ? 1 : 0);
      break;
    }
    case UndoSetIs2D:
      object.SetIs2D(action->GetValue());
      show = true;
      break;
    case UndoToggleConnectType: object.ToggleConnectType(action->GetValue() == 0 ? 0 : 1); break;
    case UndoSwapEnds: object.SwapEnds(); break;
    // Changes nothing itself; the case only has the object shown again.
    case UndoActionRun: show = true; break;
    case UndoMakeDirect: {
      auto* connector = dynamic_cast<CConnectorObject*>(target);
      if (connector == nullptr) return 0;
      connector->SetSmart(action->GetValue() != 0 ? 1 : 0);
      break;
    }
    case UndoRouteStyle: object.SetRouteStyleCode(action->GetValue()); break;
    case UndoObjectHook7:
    case UndoObjectHook8:
    case UndoObjectHook40: return object.ApplyObjectUndo(action);

    // ---- Shape geometry ----
    case UndoEditFigure: {
      auto* record = RecordOf<CFigureEditUndoRecord>(*action);
      if (record == nullptr || shape == nullptr) return 0;
      // All the points are looked up before the first one moves, so a row that no longer exists
      // refuses the whole edit instead of leaving it half done.
      for (const auto& point : record->m_Points)
        if (shape->GetGeometryRow(point.section, point.row) == nullptr) return 0;
      figurePoints = SelectedPointsOf(*record);
      const std::vector<int> closed(record->m_Closed.begin(), record->m_Closed.end());
      shape->ApplyHandleMove(CDoublePoint(record->m_Dx, record->m_Dy), &figurePoints, &closed);
      points = &figurePoints;
      show = true;
      break;
    }
    case UndoRowType: {
      auto* record = RecordOf<RowTypeRecord>(*action);
      if (record == nullptr || shape == nullptr || shape->GetGeometryRow(record->section, record->row) == nullptr)
        return 0;
      shape->SetRowType(record);
      break;
    }
    case UndoRowControl: {
      auto* record = RecordOf<RowControlRecord>(*action);
      if (record == nullptr || shape == nullptr || shape->GetGeometryRow(record->section, record->row) == nullptr)
        return 0;
      shape->OffsetRowControl(record);
      break;
    }
    case UndoDeleteVertex: {
      auto* record = RecordOf<RowReference>(*action);
      CGeometryRow* row =
          record != nullptr && shape != nullptr ? shape->GetGeometryRow(record->section, record->row) : nullptr;
      if (row == nullptr) return 0;
      // Without notify no reverse is waiting, so the short form is used and nothing needs to be
      // handed over.
      if (!notify) {
        if (shape->DeleteVertex(row) == 0) return 0;
      } else {
        // What the deletion takes out goes to the reverse built before,
        // which the deletion's own record completes.
        std::unique_ptr<CUndoRecord> taken;
        if (shape->DeleteVertex(row, nullptr, &taken) == 0) return 0;
        // Three outcomes. Deleted rows move into the reverse. A deleted section that the reverse
        // already names is left to it. Otherwise the rows are freed with taken, and the pointers
        // the reverse holds to them are cleared so that it cannot reach freed rows.
        if (auto* rows = dynamic_cast<RowDeletionRecord*>(taken.get()); rows != nullptr && record->reverse != nullptr) {
          record->reverse->TakeFrom(*rows);
        } else if (auto* section = dynamic_cast<SectionRecord*>(taken.get());
                   section != nullptr && record->sectionReverse != nullptr &&
                   record->sectionReverse->section == section->section) {
          // taken is destroyed at the end of this block. Clearing both the pointer and the
          // ownership mark keeps it from freeing the section that sectionReverse now answers for.
          section->section = nullptr;
          section->ownsSection = false;
        } else if (record->reverse != nullptr) {
          // The rows the reverse names went with what is freed here.
          record->reverse->row = nullptr;
          record->reverse->secondRow = nullptr;
        }
        // Whatever no reverse took is freed with taken.
      }
      object.SetStateFlags(kVertexDeletedFlag);
      if (object.GetPageContext() != nullptr) object.GetPageContext()->MarkObjectChanged(&object);
      show = true;
      break;
    }
    case UndoReinsertRow: {
      auto* record = RecordOf<RowDeletionRecord>(*action);
      // A record that no longer owns its rows has nothing to give: they are already back in the
      // shape, and inserting them twice would put the same rows in two places.
      if (record == nullptr || shape == nullptr || record->row == nullptr || !record->ownsRows) return 0;
      CPtrArray list;
      list.Add(record);
      shape->ReinsertRows(&list);
      // Refused when the rows no longer fit: the record keeps them.
      if (record->ownsRows) return 0;
      show = true;
      break;
    }
    case UndoReinsertRows: {
      auto* record = RecordOf<RowDeletionList>(*action);
      if (record == nullptr || shape == nullptr || record->records.empty()) return 0;
      // The list holds bare pointers in recorded order, while the records remain with the action.
      // ReinsertRows returns nothing, so the outcome is read from ownsRows afterwards, as in the
      // single-row case.
      CPtrArray list;
      for (auto& each : record->records) list.Add(each.get());
      shape->ReinsertRows(&list);
      if (record->records.front()->ownsRows) return 0;
      show = true;
      break;
    }
    case UndoTruncateSection: {
      auto* record = RecordOf<EndTrimRecord>(*action);
      if (record == nullptr || shape == nullptr) return 0;
      std::vector<std::unique_ptr<CGeometryRow>> taken;
      // notify goes in reversed, as for connection points: 0 when a reverse is waiting for the
      // rows, 1 when none is.
      if (shape->TruncateSection(record->section, record->side, record->count, notify ? 0 : 1, &taken) == 0) return 0;
      // The reverse's records name these rows and adopt them.
      for (auto& row : taken) (void)row.release();
      show = true;
      break;
    }
    case UndoReinsertSection: {
      auto* record = RecordOf<SectionRecord>(*action);
      if (record == nullptr || shape == nullptr || record->section == nullptr || !record->ownsSection) return 0;
      shape->ReinsertSection(record);
      // ReinsertSection returns nothing either; ownership still with the record means the shape
      // did not take the section.
      if (record->ownsSection) return 0;
      show = true;
      break;
    }
    case UndoRemoveSection: {
      if (shape == nullptr) return 0;
      // The section comes back as an owning pointer. With notify it is released for the reverse to
      // adopt; without, it is destroyed when this block ends.
      OwnedSection section = shape->RemoveSection(action->GetValue());
      if (section == nullptr) return 0;
      if (notify) (void)section.release();
      show = true;
      break;
    }

    // ---- Rows of the shape sheet and formulas ----
    case UndoInsertConnectionPoint:
      result = InsertRow<CConnectionPointRow>(*action, object, &CMapObject::InsertConnectionPointRow);
      if (result == 0) return 0;
      show = true;
      break;
    case UndoInsertControlRow:
      result = InsertRow<CControlRow>(*action, object, &CMapObject::InsertControlRowAt);
      if (result == 0) return 0;
      show = true;
      break;
    case UndoInsertVariableRow:
      result = InsertRow<CVariableRow>(*action, object, &CMapObject::InsertVariableRowAt);
      if (result == 0) return 0;
      break;
    case UndoInsertActionRow:
      result = InsertRow<CActionRow>(*action, object, &CMapObject::InsertActionRowAt);
      if (result == 0) return 0;
      break;
    case UndoRemoveConnectionPoint:
    case UndoRemoveControlRow:
    case UndoRemoveVariableRow:
    case UndoRemoveActionRow:
      if (RemoveRow(code, object, action->GetValue(), notify) == 0) return 0;
      show = code == UndoRemoveConnectionPoint;
      break;
    case UndoCellFormula: {
      auto* record = RecordOf<CCellUndoRecord>(*action);
      CMapObject* owner = record != nullptr ? record->GetObject() : nullptr;
      if (owner == nullptr) return 0;
      // The page is that of the record's object, which need not be the action's target. If the
      // object is on no page the index is negative, a null page is passed and the current page
      // stays as it is.
      const int pageIndex = GetPageIndexOfObject(owner);
      CurrentPageSwitch page(owner->GetPageContext(), pageIndex >= 0 ? drawing.GetPage(pageIndex) : nullptr);
      return ApplyCellUndoAction(*action) ? 1 : 0;
    }

    // ---- Line and fill ----
    case UndoLinePattern:
    case UndoLineWeight:
    case UndoLineColor:
    case UndoLineBegin:
    case UndoLineEnd:
    case UndoLineEndSize:
    case UndoShadowPattern:
    case UndoShadowColor:
    case UndoShadowPatColor:
    case UndoFillPatColor:
    case UndoFillPattern:
    case UndoFillForegnd:
      // The value is checked before anything is applied, so one that is out of range for its code
      // leaves the format unchanged.
      if (!IsFormatValueInRange(code, action->GetValue())) return 0;
      return ApplyFormatUndoAction(*action) ? 1 : 0;

    // ---- Links, information, layers, order, glue and the topic tree ----
    case UndoDblClickAction: {
      // Both old values are read before ApplyDblClickUndo overwrites them, because the reverse
      // recorded below is made from them.
      const int oldAction = object.m_DblClickAction;
      const int oldArgument = object.PeekExtras().m_DblClickArg;
      if (object.ApplyDblClickUndo(action) == 0) return 0;
      if (CUndoList* list = !notify ? RecordingList(object) : nullptr)
        list->RecordAction(
            std::make_unique<CUndoAction>(code, target, std::make_unique<CDblClickUndoRecord>(oldAction, oldArgument)));
      break;
    }
    case UndoRemoveHyperlink:
    case UndoEditHyperlink: {
      auto* record = RecordOf<CHyperlinkUndoRecord>(*action);
      if (record == nullptr) return 0;
      // previous takes over the present link before the member is overwritten. With notify it is
      // released to the reverse, and with a recording list it moves into a new record; in the
      // remaining case it is destroyed on leaving the block.
      std::unique_ptr<CHyperlink> previous(object.m_pHyperlink);
      // The link moves out of the record, which is empty afterwards, so this action can put it
      // back only once. The link may be null, which leaves the object without one.
      object.m_pHyperlink = record->m_Link.release();
      if (notify) {
        // The reverse built before holds the previous link.
        (void)previous.release();
      } else if (CUndoList* list = RecordingList(object)) {
        list->RecordAction(
            std::make_unique<CUndoAction>(code, target, std::make_unique<CHyperlinkUndoRecord>(std::move(previous))));
      }
      break;
    }
    case UndoInformation: {
      auto* record = RecordOf<CInformationUndoRecord>(*action);
      if (record == nullptr) return 0;
      // The reverse copies the current texts, so it must be recorded before the two SetExtra calls
      // replace them.
      if (CUndoList* list = !notify ? RecordingList(object) : nullptr)
        list->RecordAction(
            std::make_unique<CUndoAction>(code, target,
                                          std::make_unique<CInformationUndoRecord>(object.PeekExtras().m_DblClickText,
                                                                                   object.PeekExtras().m_Description)));
      object.SetExtra(&CMapObjectExtras::m_DblClickText, record->m_Name);
      object.SetExtra(&CMapObjectExtras::m_Description, record->m_Description);
      show = true;
      break;
    }
    case UndoSetLayer: {
      const int layer = action->GetValue();
      // Accepts -1 up to and including 8; -2 and 9 are refused before the object is touched.
      if (layer < -1 || layer > 8) return 0;
      object.SetLayer(layer, true, false);
      break;
    }
    case UndoIndexInGroup: {
      CMapObject* group = object.GetOwningGroup();
      const int index = action->GetValue();
      // Refused for an object outside any group and for a place the group does not have: with 4
      // members, 3 is the last valid index.
      if (group == nullptr || index < 0 || index >= group->GetMemberCount()) return 0;
      object.SetIndexInGroup(index);
      break;
    }
    case UndoGlueBegin:
    case UndoGlueEnd: {
      auto* record = RecordOf<CGlueUndoRecord>(*action);
      if (record == nullptr) return 0;
      // The counterpart of Unglue for a branch topic: its begin is tied by placing it under the
      // parent again, not through ApplyGlueUndoAction.
      if (code == UndoGlueBegin && object.IsBranchTopic()) {
        CMapObject* parent = record->GetTarget();
        if (parent == nullptr) return 0;
        // Every move in the group the step made has its own record; one
        // made here would be in neither direction's.
        object.GlueToConnectionPoint(parent, false, record->m_BranchPoint, true);
        // Must follow the glue, which writes the branch's end itself and would otherwise overwrite
        // the restored formulas and values.
        RestoreBranchEnd(object, *record);
        break;
      }
      if (!ApplyGlueUndoAction(*action)) return 0;
      break;
    }
    case UndoUnglueBegin: Unglue(object, 0); break;
    case UndoUnglueEnd: Unglue(object, 1); break;
    case UndoAttachToTopic: {
      auto* record = RecordOf<CTopicUndoRecord>(*action);
      CMapObject* topic = record != nullptr ? record->GetTopic() : nullptr;
      if (topic == nullptr) return 0;
      object.SetAttachedTo(topic, false);
      show = true;
      break;
    }
    case UndoDetachFromTopic:
      object.SetAttachedTo(nullptr, false);
      show = true;
      break;
    case UndoBecomeCentralTheme:
      object.SetElementType(action->GetValue());
      show = true;
      break;

    // ---- Text ----
    case UndoTextAngle: {
      auto* record = RecordOf<CPointAngleUndoRecord>(*action);
      if (record == nullptr) return 0;
      // With no text block there is no angle to restore, and the step goes on as applied. A record
      // of the wrong type is refused instead.
      if (block == nullptr) return 1;
      // The record holds the angle the text had, not a turn.
      object.ClearCellFormula(&block->TextAngle, 1);
      if (!topic_formulas::IsGuarded(block->TextAngle)) block->TextAngle.SetDouble(record->angle);
      if (object.GetPageContext() != nullptr) object.GetPageContext()->CellChanged(&block->TextAngle, &object);
      block->OnCellChanged(&block->TextAngle);
      show = true;
      break;
    }
    case UndoTextOrigin: {
      auto* record = RecordOf<CPointAngleUndoRecord>(*action);
      if (record == nullptr) return 0;
      if (block == nullptr) return 1;
      block->Move(record->point);
      show = true;
      break;
    }
    case UndoTextBox: {
      auto* record = RecordOf<CTextBoxUndoRecord>(*action);
      if (record == nullptr) return 0;
      if (block == nullptr) return 1;
      block->SetBox(record->originX, record->originY, record->width, record->height, record->offset);
      show = true;
      break;
    }
    case UndoTextCharFormat: {
      auto* record = RecordOf<CCharFormatUndoRecord>(*action);
      if (record == nullptr || block == nullptr) return 1;
      CTextFormatChange change;
      change.value = record->oldValue;
      change.mask = record->mask;
      change.start = record->start;
      change.end = record->end;
      change.context = record->context;
      block->SetCharFormat(change, 1, 1);
      FollowTextEditor(*action);
      show = true;
      break;
    }
    case UndoTextRemoveCharRun: {
      auto* record = RecordOf<CCharRunUndoRecord>(*action);
      if (record == nullptr || block == nullptr || record->run == nullptr) return 0;
      // As with rows, the index may equal the count, which puts the run at the end. The run moves
      // out of the record, and the block's own result is returned without a repaint from here.
      if (record->index < 0 || record->index > block->GetCharRunCount()) return 0;
      return block->InsertCharRun(std::move(record->run), record->index, record->previousEnd, 1);
    }
    case UndoTextRemoveParaRun: {
      auto* record = RecordOf<CParaRunUndoRecord>(*action);
      if (record == nullptr || block == nullptr || record->run == nullptr) return 0;
      if (record->index < 0 || record->index > block->GetParaRunCount()) return 0;
      return block->InsertParagraphRun(std::move(record->run), record->index, record->previousEnd, 1);
    }
    case UndoTextInsertCharRun:
    case UndoTextInsertParaRun: {
      const int index = action->GetValue();
      if (block == nullptr) return 0;
      const int count = code == UndoTextInsertCharRun ? block->GetCharRunCount() : block->GetParaRunCount();
      // Here the run must exist, so the index has to be below the count.
      if (index < 0 || index >= count) return 0;
      // The Take calls return the run as an owner. Releasing it leaves it alive for the reverse;
      // letting that owner go out of scope would free a run the reverse still names.
      if (notify) {
        // The reverse built before holds the run.
        if (code == UndoTextInsertCharRun)
          (void)block->TakeCharRun(index, nullptr).release();
        else
          (void)block->TakeParagraphRun(index, nullptr).release();
        return 1;
      }
      return code == UndoTextInsertCharRun ? block->RemoveCharRun(index) : block->RemoveParagraphRun(index);
    }
    case UndoTextCharRunEnd: {
      auto* record = RecordOf<CRunEndUndoRecord>(*action);
      if (record == nullptr || block == nullptr) return 0;
      return block->SetCharRunEnd(record->index, record->end);
    }
    case UndoFreezeEditor:
    case UndoRestoreEditor:
      // The check is needed because FollowTextEditor uses this record untested for
      // UndoRestoreEditor. These two codes touch only the editor, not the document's text.
      if (RecordOf<CEditorRangeUndoRecord>(*action) == nullptr) return 0;
      FollowTextEditor(*action);
      break;
    case UndoTextReplace: {
      auto* record = RecordOf<CTextRangeUndoRecord>(*action);
      if (record == nullptr || block == nullptr) return 1;
      // The block is changed first and the editor follows only if that worked; otherwise the
      // editor would show a replacement the document does not have.
      if (block->ReplaceRange(&record->edit, 1) == 0) return 0;
      FollowTextEditor(*action);
      show = true;
      break;
    }
    default:
      // The paragraph properties are recognised as an unbroken range of codes, both ends included,
      // and the code itself tells SetParagraphFormat which one is meant. A new code placed inside
      // the range is treated as a paragraph property unless it has its own case above.
      if (code >= TextPropHAlign && code <= TextPropHeightValue3) {
        auto* record = RecordOf<CParaFormatUndoRecord>(*action);
        if (record == nullptr || block == nullptr) return 1;
        CParaFormatChange change;
        change.value = record->oldValue;
        change.start = record->start;
        change.end = record->end;
        change.context = record->context;
        block->SetParagraphFormat(code, change, 1, 1);
        FollowTextEditor(*action);
        show = true;
        break;
      }
      // The block properties form a second range of the same sort. They apply to the whole block,
      // so the change has no start or end.
      if (code >= TextPropVerticalAlign && code <= TextPropBackground) {
        auto* record = RecordOf<CBlockPropertyUndoRecord>(*action);
        if (record == nullptr || block == nullptr) return 1;
        CBlockPropertyChange change;
        change.value = record->oldValue;
        change.context = record->context;
        block->SetBlockProperty(code, change);
        FollowTextEditor(*action);
        show = true;
        break;
      }
      // No operation records any other code.
      return 0;
  }

  // points is set only by UndoEditFigure and null otherwise. Without notify nothing is shown from
  // here, and the repaint is up to the caller.
  if (notify && show) ShowChangedObject(target, points);
  return result;
}
