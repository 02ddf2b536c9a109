// The reverse of an undo action, built from the model's present state
// before the action is applied, so that Undo and Redo can swap a step's
// actions for the actions that take them back.
#include <algorithm>
#include <memory>
#include <utility>

#include "core/CCell.h"
#include "core/CCharRun.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "document/SelectionUndoRecords.h"
#include "geometry/CGeometrySection.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/group/MemberSearch.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "objects/shape/TextBlockUndo.h"

namespace {

using Action = std::unique_ptr<CUndoAction>;

// These codes come back from the helpers and from MakeReverseAction like the shared Undo codes.
// 115 and 116 pair with UndoGlueBegin and UndoGlueEnd: gluing reverses to a bare unglue action,
// and ungluing reverses to a glue action carrying a record from CaptureGlue.
constexpr int DocumentUndoReverseUndoMakeDirect = 45;
constexpr int DocumentUndoReverseUndoRouteStyle = 46;
constexpr int DocumentUndoReverseUndoUnglueBegin = 115;
constexpr int DocumentUndoReverseUndoUnglueEnd = 116;
constexpr int UndoBecomeElement = 134;
constexpr int DocumentUndoReverseUndoSetLayer = 120;

// Null both when the action carries no record and when its record is of another type, so one test
// at the call site covers a bare action and a mismatched one.
template <class Record>
Record* DocumentUndoReverseRecordOf(const CUndoAction& action) {
  return dynamic_cast<Record*>(action.GetRecord());
}

// The action takes ownership of the record, so anything a caller still needs from the record has
// to be read or linked before this call. The target is null for document-wide codes.
Action Make(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record) {
  return std::make_unique<CUndoAction>(code, target, std::move(record));
}

// For reverses whose record points at pages, objects, rows, sections, runs or links that the model
// still holds at this moment, because the action being reversed has not been applied yet. Reverses
// that hold only numbers, handles or fresh copies go out unmarked.
Action Captured(Action action) {
  action->MarkCaptured();
  return action;
}

// A null group or object gives -1. Callers that collect several positions test for at >= 0 and
// leave out objects that are not in the group.
int IndexOfMember(const CMapObject* group, const CMapObject* object) {
  if (group == nullptr || object == nullptr) return -1;
  return FindMemberIndex(group, object);
}

// The text block the target owns; text actions target its owner.
CTextBlock* DocumentUndoReverseTextBlockOf(CMapObject* object) { return dynamic_cast<CTextBlock*>(object->GetTextBlock(0)); }

// The run at index, or null outside the runs (the block's own lookup
// answers the first run for any index).
CCharRun* CharRunAt(const CTextBlock* block, int index) {
  // The lower bound matters as much as the upper: callers ask for index - 1 to find the preceding
  // run, and for the first run that is -1, which has to give null here.
  return block != nullptr && index >= 0 && index < block->GetCharRunCount() ? block->GetCharRun(index) : nullptr;
}

// The paragraph counterpart of CharRunAt, with the same bounds, so a null block, a failed search
// or the place before the first run all give null.
CParaRun* ParaRunAt(const CTextBlock* block, int index) {
  return block != nullptr && index >= 0 && index < block->GetParaRunCount() ? block->GetParagraphRun(index) : nullptr;
}

// Point records for connection points, the pin and control handles hold page coordinates, while
// the cells hold local ones, so positions pass through here before they are recorded.
CDoublePoint PageOf(const CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

// The one attribute a character-format reverse puts back, in the order the
// mask is read: the four style bits, the other style flag, size, colour,
// face; 0 when the mask names none.
UINT NarrowCharMask(UINT mask) {
  // The first match wins, so a mask naming both a style bit and the size gives only
  // TextMaskStyleBits, and the size is not part of the reverse. All four style bits come back even
  // when the mask named just one of them.
  if ((mask & TextMaskStyleBits) != 0) return TextMaskStyleBits;
  for (UINT bit : {CharFormatAllStyles, CharFormatSize, CharFormatColor, CharFormatFace})
    if ((mask & bit) != 0) return bit;
  // This further bit also selects the face when no earlier attribute was named.
  if ((mask & 0x08000000u) != 0) return CharFormatFace;
  return 0;
}

// Expects a mask already reduced by NarrowCharMask. The default branch stands for the face, so a
// mask of 0 must be turned away by the caller first, or it would read the font.
int CharAttribute(const CCharRun& run, UINT narrowed) {
  switch (narrowed) {
    case TextMaskStyleBits: return run.Style.GetValue() & TextMaskStyleBits;
    case CharFormatAllStyles: return run.Style.GetValue();
    case CharFormatSize: return run.Size.GetValue();
    case CharFormatColor: return run.Color.GetValue();
    default: return run.Font.GetValue();
  }
}


// Gives the cell rather than its value, so the caller can read every property the same way, as a
// double.
const CCell* BlockAttribute(const CTextBlock& block, int code) {
  switch (code) {
    case TextPropVerticalAlign: return &block.VerticalAlign;
    case TextPropTopMargin: return &block.TopMargin;
    case TextPropBottomMargin: return &block.BottomMargin;
    case TextPropLeftMargin: return &block.LeftMargin;
    case TextPropRightMargin: return &block.RightMargin;
    case TextPropBackground: return &block.TextBkgnd;
    default: return nullptr;
  }
}

// The object's current value of a line or fill property (codes 69 to 80).
int FormatValue(CMapObject& object, int code) {
  // Eleven codes are named and the default answers the twelfth, UndoFillForegnd. That holds only
  // because the caller checks the code range first; any other code would also get the fill
  // foreground, cut down to a byte.
  switch (code) {
    case UndoLinePattern: return object.m_LinePattern;
    case UndoLineWeight: return object.m_LineWeight;
    case UndoLineColor: return object.m_LineColor;
    case UndoLineBegin: return object.m_LineBegin;
    case UndoLineEnd: return object.m_LineEnd;
    case UndoLineEndSize: return object.m_LineEndSize;
    case UndoShadowPattern: return object.m_ShadowPattern;
    case UndoShadowColor: return object.m_ShadowColor;
    case UndoShadowPatColor: return object.m_ShadowPatColor;
    case UndoFillPatColor: return object.m_FillPatColor;
    case UndoFillPattern: return object.m_FillPattern;
    default: return static_cast<BYTE>(object.FillForegnd.GetValue());
  }
}

// What the begin (end 0) or the end is glued to, as 113 and 114 put it
// back; a branch topic's begin is its parent topic.
std::unique_ptr<CGlueUndoRecord> CaptureGlue(CMapObject& object, int end) {
  // Objects are stored as handles rather than pointers, with 0 standing for an end that is glued
  // to nothing.
  auto record = std::make_unique<CGlueUndoRecord>();
  record->m_LineHandle = object.GetHandle();
  CMapObject* target = end == 0 ? object.m_pGluedBegin : object.m_pGluedEnd;
  // A branch topic's begin ignores m_pGluedBegin altogether; the parent is looked up in the object
  // tree instead.
  if (object.IsBranchTopic() && end == 0) target = object.GetParent();
  record->m_TargetHandle = target != nullptr ? target->GetHandle() : 0;
  record->m_ConnectionXHandle =
      end == 0 ? object.PeekLineEnds().ConnectBegin.GetValue() : object.PeekLineEnds().ConnectEnd.GetValue();
  record->m_ConnectionYHandle =
      end == 0 ? object.PeekLineEnds().ConnectBeginY.GetValue() : object.PeekLineEnds().ConnectEndY.GetValue();
  record->m_GlueType = end == 0 ? object.m_ConnectTypeBegin : object.m_ConnectTypeEnd;
  // The begin of a branch topic needs more than the target: the point on the parent where the
  // branch leaves, and the branch's far end, held in control row 1. Both formulas and values of
  // that row are kept, and without such a row the end fields stay as the record was constructed.
  if (object.IsBranchTopic() && end == 0) {
    record->m_BranchPoint = object.GetBranchGluePoint(target);
    if (const CControlRow* row = object.GetControlRow(1)) {
      record->m_BranchEndX = row->X.GetFormula();
      record->m_BranchEndY = row->Y.GetFormula();
      record->m_BranchEnd = CDoublePoint(row->X.GetValue(), row->Y.GetValue());
    }
  }
  return record;
}

// The shape's size, pin and origin at capture time, as the section and row
// records keep them.
template <class Record>
void CapturePlacement(CMapObject& object, Record& record) {
  // A template because SectionRecord and RowDeletionRecord use the same field names. It has to run
  // before the deletion is applied, since it reads the live cells.
  const CShapeCellBlock& cells = *object.GetTransformCells();
  record.width = cells.Width.GetValue();
  record.height = cells.Height.GetValue();
  record.pin = CDoublePoint(cells.OriginX.GetValue(), cells.OriginY.GetValue());
  record.originOffset = object.m_LocalOffset;
  // With an identity transform as the outer one, the local point (0, 0) is carried out of the
  // object's own coordinates, which gives the origin's position in its parent.
  const CPointTransform identity;
  object.LocalToOuter(&record.originInParent, &identity, 0.0, 0.0);
}

// Takes one of the four remove codes and answers the matching insert action. The record's
// unique_ptr receives the very row the object still lists, not a copy, together with the index it
// goes back to. The index is not checked here; the caller must have compared it with the row count
// for that code.
Action ReverseOfRowInsert(CMapObject& object, int code, int index) {
  switch (code) {
    case UndoRemoveConnectionPoint:
      return Make(UndoInsertConnectionPoint, &object,
                  std::make_unique<CRowUndo<CConnectionPointRow>>(
                      std::unique_ptr<CConnectionPointRow>(object.GetConnectionPoint(index)), index));
    case UndoRemoveControlRow:
      return Make(UndoInsertControlRow, &object,
                  std::make_unique<CRowUndo<CControlRow>>(std::unique_ptr<CControlRow>(object.GetControlRow(index)),
                                                          index));
    case UndoRemoveVariableRow:
      return Make(UndoInsertVariableRow, &object,
                  std::make_unique<CRowUndo<CVariableRow>>(std::unique_ptr<CVariableRow>(object.GetVariable(index)),
                                                           index));
    default:
      return Make(UndoInsertActionRow, &object,
                  std::make_unique<CRowUndo<CActionRow>>(std::unique_ptr<CActionRow>(object.GetAction(index)), index));
  }
}

}  // namespace

// Codes are tried in stages: selection edits, document-wide codes, then codes that need a target.
// Each reverse takes its values from the model as it stands or by inverting the action's own
// record, so the call must come before the action is applied. Null means no reverse can be built,
// because the record is missing or of the wrong type, an index is out of range, or the code is not
// handled. The caller owns the result.
std::unique_ptr<CUndoAction> CPlexarDoc::MakeReverseAction(CUndoAction* action) {
  if (action == nullptr) return nullptr;
  const int code = action->GetCode();
  CMapObject* target = action->GetTarget();
  CDrawing& drawing = m_Drawing;
  // Selection edits are recognised by their record type, whatever their code, so this test has to
  // come before the switches on the code.
  if (DocumentUndoReverseRecordOf<CSelectionEditUndoRecord>(*action) != nullptr) return MakeSelectionEditReverse(*action);

  // ---- Document-wide codes ----
  switch (code) {
    // The page is fetched by index while it is still in the drawing, and the reverse carries it
    // with the index. The renumber setting is reduced to 0 or 1.
    case UndoRemovePage: {
      auto* record = DocumentUndoReverseRecordOf<CPageIndexUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      return Captured(Make(UndoInsertPage, nullptr,
                           std::make_unique<CPageUndoRecord>(drawing.GetPage(record->m_Index), record->m_Index,
                                                             static_cast<BYTE>(record->m_Renumber != 0))));
    }
    // The page itself is not needed here: taking it out again requires only its index and the
    // renumber setting.
    case UndoInsertPage: {
      auto* record = DocumentUndoReverseRecordOf<CPageUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      return Make(UndoRemovePage, nullptr, std::make_unique<CPageIndexUndoRecord>(record->m_Index, record->m_Renumber));
    }
    // The wanted order in the action's record is not looked at; the reverse lists the pages and
    // their numbers as they stand now. A null page is listed with number 0, so the two lists stay
    // the same length and entry i of one belongs to entry i of the other.
    case UndoPageOrder: {
      auto order = std::make_unique<CPageOrderUndoRecord>();
      for (int i = 0; i < drawing.GetPageCount(); ++i) {
        CMapPage* page = drawing.GetPage(i);
        order->m_Pages.push_back(page);
        order->m_Numbers.push_back(page != nullptr ? page->GetPageValue() : 0);
      }
      return Make(UndoPageOrder, nullptr, std::move(order));
    }
    // The value is passed on unchanged, since it comes from the action and not from the drawing.
    case UndoKindStepName: return std::make_unique<CUndoAction>(code, nullptr, action->GetValue());
    case UndoArrangement: return std::make_unique<CUndoAction>(code, nullptr, drawing.GetArrangementMode());
    case UndoBranchOrdering: return std::make_unique<CUndoAction>(code, nullptr, drawing.GetMainTopicOrder());
    // The record owns a new CMapStyle built from the drawing's present style.
    case UndoMapStyle:
      return Make(code, nullptr, std::make_unique<CMapStyleUndoRecord>(std::make_unique<CMapStyle>(drawing.GetMapStyle())));
    // The two auto-number codes are each other's reverse and need neither a value nor a record.
    case UndoInsertAutoNumbers: return std::make_unique<CUndoAction>(UndoRemoveAutoNumbers, nullptr);
    case UndoRemoveAutoNumbers: return std::make_unique<CUndoAction>(UndoInsertAutoNumbers, nullptr);
    // The objects are still separate members of the parent, so their places are looked up now,
    // before grouping them shifts the members. Objects found at places 1 and 4 give the positions
    // 1 and 4; an object that is not a member of the parent is left out.
    case UndoRegroup: {
      auto* record = DocumentUndoReverseRecordOf<CRegroupUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto ungroup = std::make_unique<CUngroupUndoRecord>();
      CMapObject* parent = record->GetParent();
      ungroup->m_ParentHandle = record->m_ParentHandle;
      ungroup->m_Index = record->m_Index;
      for (int i = 0; i < record->m_Objects.GetSize(); ++i) {
        const int at = IndexOfMember(parent, record->m_Objects.GetAt(i));
        if (at >= 0) ungroup->m_Positions.push_back(at);
      }
      return Make(UndoUngroupAt, nullptr, std::move(ungroup));
    }
    // The mirror of UndoRegroup: the group still exists, so its members can be listed before it is
    // broken up.
    case UndoUngroupAt: {
      auto* record = DocumentUndoReverseRecordOf<CUngroupUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      CMapObject* parent = record->GetParent();
      // A missing parent or an index outside its members leaves the group null. The reverse is
      // then still returned, but with no objects and a null target.
      CMapObject* group =
          parent != nullptr && record->m_Index >= 0 && record->m_Index < parent->GetMemberCount()
              ? parent->GetMember(record->m_Index)
              : nullptr;
      auto regroup = std::make_unique<CRegroupUndoRecord>();
      regroup->m_ParentHandle = record->m_ParentHandle;
      regroup->m_Index = record->m_Index;
      if (group != nullptr) {
        // Members are added in their present order, and the group's layer goes with them, because
        // both belong to the group and not to the ungroup record.
        for (int i = 0; i < group->GetMemberCount(); ++i) regroup->m_Objects.Add(group->GetMember(i));
        regroup->m_Layer = group->m_LayerIndex;
      }
      return Captured(Make(UndoRegroup, group, std::move(regroup)));
    }
    default: break;
  }

  // Everything below reads from the target. The check stands after the document-wide switch
  // because those codes work without a target.
  if (target == nullptr) return nullptr;
  CMapObject& object = *target;
  CShapeCellBlock& cells = *object.GetTransformCells();
  // Null for objects that are not shapes; the geometry cases that need sections test it before
  // use.
  auto* shape = dynamic_cast<CShapeObject*>(target);

  // ---- Objects in groups ----
  switch (code) {
    // Reinserting reverses to a removal, which needs only the group's handle and whether ids are
    // kept; the index is looked up again when that removal is reversed in turn.
    case UndoReinsertObject: {
      auto* record = DocumentUndoReverseRecordOf<CReinsertUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto group = std::make_unique<CGroupUndoRecord>();
      group->m_GroupHandle = record->m_GroupHandle;
      group->m_KeepsIds = record->m_KeepsIds;
      return Make(UndoRemoveObject, target, std::move(group));
    }
    case UndoRemoveObject: {
      auto* record = DocumentUndoReverseRecordOf<CGroupUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto reinsert = std::make_unique<CReinsertUndoRecord>();
      reinsert->m_GroupHandle = record->m_GroupHandle;
      // Read while the object is still in its group, because after the removal it has no place to
      // ask for. The glue is captured at the same moment.
      reinsert->m_Index = IndexOfMember(record->GetGroup(), target);
      reinsert->m_KeepsIds = record->m_KeepsIds;
      reinsert->m_Glue.Capture(target);
      return Captured(Make(UndoReinsertObject, target, std::move(reinsert)));
    }
    // Only the objects are carried over from the pairs. Their indexes are worked out afresh by the
    // UndoRemoveObjects case.
    case UndoReinsertObjects: {
      auto* record = DocumentUndoReverseRecordOf<CReinsertObjectsUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto set = std::make_unique<CObjectSetUndoRecord>();
      for (const auto& pair : record->GetPairs()) set->m_Objects.Add(pair.object);
      return Make(UndoRemoveObjects, target, std::move(set));
    }
    // Here the target is the group, and the record lists the members to take out.
    case UndoRemoveObjects: {
      auto* record = DocumentUndoReverseRecordOf<CObjectSetUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto pairs = std::make_unique<CReinsertObjectsUndoRecord>();
      pairs->m_GroupHandle = object.GetHandle();
      for (int i = 0; i < record->m_Objects.GetSize(); ++i) {
        CMapObject* member = record->m_Objects.GetAt(i);
        // Every index is counted in the full group, before any member leaves. Taking B and D out
        // of A, B, C, D records 1 and 3, not 1 and 2, so whoever puts them back must work with
        // places in the complete list. Objects that are not members are skipped.
        const int at = IndexOfMember(target, member);
        if (at >= 0) {
          pairs->InsertPair(member, at);
          pairs->m_Glue.Capture(member);
        }
      }
      return Captured(Make(UndoReinsertObjects, target, std::move(pairs)));
    }
    case UndoIndexInGroup: return std::make_unique<CUndoAction>(code, target, object.GetIndexInGroup());
    case UndoChildOrder: return MakeChildOrderAction(target);
    default: break;
  }
  // An answer of -1 means the code is not one of the object's flags, and the search goes on below.
  // Any other answer is the flag's present value and becomes the value of the reverse.
  if (const int flag = object.GetFlagUndoValue(code); flag != -1) return std::make_unique<CUndoAction>(code, target, flag);

  // ---- Placement and size ----
  switch (code) {
    // The turn is negated, so a turn of 30 gives -30, while the pin is read from the cells as it
    // stands before the rotation.
    case UndoRotateBy: {
      auto* record = DocumentUndoReverseRecordOf<CRotateUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto reverse = std::make_unique<CRotateUndoRecord>();
      reverse->m_ObjectHandle = record->m_ObjectHandle;
      reverse->m_OriginX = cells.OriginX.GetValue();
      reverse->m_OriginY = cells.OriginY.GetValue();
      reverse->m_Turn = -record->m_Turn;
      return Make(code, target, std::move(reverse));
    }
    case UndoTransformValues: {
      // An action without a record is answered by another without one; only an action that carries
      // a record gets a capture of the object's present size and placement.
      if (action->GetRecord() == nullptr) return std::make_unique<CUndoAction>(code, target);
      return Make(code, target, CaptureResize(&object));
    }
    // The offsets are negated, so a move by 5 and -2 gives -5 and 2. The present pin position is
    // stored as well, which gives the reverse an exact place besides the difference.
    case UndoMoveBy: {
      auto* record = DocumentUndoReverseRecordOf<CMoveUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto reverse = std::make_unique<CMoveUndoRecord>();
      reverse->m_ObjectHandle = record->m_ObjectHandle;
      reverse->m_Dx = -record->m_Dx;
      reverse->m_Dy = -record->m_Dy;
      reverse->SetPlace(cells.OriginX.GetValue(), cells.OriginY.GetValue());
      return Make(code, target, std::move(reverse));
    }
    // The end being moved is chosen by m_End, with 0 for the begin and any other value for the
    // end. Its present coordinates are recorded, and CaptureEndState adds the rest of that end's
    // state.
    case UndoEndPoint: {
      auto* record = DocumentUndoReverseRecordOf<CEndPointUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto reverse = std::make_unique<CEndPointUndoRecord>();
      reverse->m_ObjectHandle = object.GetHandle();
      reverse->m_End = record->m_End;
      reverse->m_X =
          record->m_End == 0 ? object.PeekLineEnds().BeginX.GetValue() : object.PeekLineEnds().EndX.GetValue();
      reverse->m_Y =
          record->m_End == 0 ? object.PeekLineEnds().BeginY.GetValue() : object.PeekLineEnds().EndY.GetValue();
      reverse->CaptureEndState(&object);
      return Make(code, target, std::move(reverse));
    }
    // The row is looked up only when the record has the right type, so one null test covers a
    // wrong record and a missing row.
    case UndoMoveConnectionPoint: {
      auto* record = DocumentUndoReverseRecordOf<CPointUndoRecord>(*action);
      CConnectionPointRow* row = record != nullptr ? object.GetConnectionPoint(record->m_Index) : nullptr;
      if (row == nullptr) return nullptr;
      const CDoublePoint page = PageOf(&object, row->X.GetValue(), row->Y.GetValue());
      return Make(code, target, std::make_unique<CPointUndoRecord>(page.x, page.y, record->m_Index));
    }
    // The action's own record is not needed, as the present pin is all that has to come back. The
    // pin has no row, so the index is passed as 0.
    case UndoSetPin: {
      const CDoublePoint page = PageOf(&object, object.GetLocPinX(), object.GetLocPinY());
      return Make(code, target, std::make_unique<CPointUndoRecord>(page.x, page.y, 0));
    }
    // A second flip about the same line undoes the first, so the line is copied and the code stays
    // the same.
    case UndoFlipHorizontal:
    case UndoFlipVertical: {
      auto* record = DocumentUndoReverseRecordOf<CFlipUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      return Make(code, target, std::make_unique<CFlipUndoRecord>(record->m_Line));
    }
    // Only the index is used from the action's record; the handle's present position comes from
    // the control row and is turned into page coordinates.
    case UndoMoveControlHandle: {
      auto* record = DocumentUndoReverseRecordOf<CControlPointUndo>(*action);
      CControlRow* row = record != nullptr ? object.GetControlRow(record->index) : nullptr;
      if (row == nullptr) return nullptr;
      return Make(code, target,
                  object.ControlPointUndoOf(PageOf(&object, row->X.GetValue(), row->Y.GetValue()), record->index));
    }
    case UndoSetIs2D: return std::make_unique<CUndoAction>(code, target, object.Is2D());
    // The value is repeated from the action rather than read from the object.
    case UndoToggleConnectType: return std::make_unique<CUndoAction>(code, target, action->GetValue());
    case UndoActionRun: return std::make_unique<CUndoAction>(code, target);
    // The reverse is the opposite of the action's own value, not the object's present state: 0
    // gives 1, and anything else gives 0.
    case DocumentUndoReverseUndoMakeDirect: return std::make_unique<CUndoAction>(code, target, action->GetValue() == 0 ? 1 : 0);
    case DocumentUndoReverseUndoRouteStyle: return std::make_unique<CUndoAction>(code, target, object.GetRouteStyleCode());
    // Swapping the ends twice restores them, so the same code without a value is its own reverse.
    case UndoSwapEnds: return std::make_unique<CUndoAction>(code, target);
    default: break;
  }

  // ---- Shape geometry ----
  switch (code) {
    // The same points are moved by the negated offsets.
    case UndoEditFigure: {
      auto* record = DocumentUndoReverseRecordOf<CFigureEditUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto reverse = std::make_unique<CFigureEditUndoRecord>();
      reverse->m_Dx = -record->m_Dx;
      reverse->m_Dy = -record->m_Dy;
      reverse->m_Points = record->m_Points;
      // The closed flag of each section is stored at that section's index. A null section still
      // adds a 0, because leaving it out would shift the flags of the sections after it. An object
      // that is not a shape gets an empty list.
      for (int s = 0; shape != nullptr && s < shape->GetGeometrySectionCount(); ++s) {
        const CGeometrySection* section = shape->GetSection(s);
        reverse->m_Closed.push_back(section != nullptr ? section->m_Closed : 0);
      }
      return Make(code, target, std::move(reverse));
    }
    // The row is named by section and row as before, but the type is the one it has now, not the
    // one the action is about to set.
    case UndoRowType: {
      auto* record = DocumentUndoReverseRecordOf<RowTypeRecord>(*action);
      if (record == nullptr) return nullptr;
      return Make(code, target,
                  std::make_unique<RowTypeRecord>(record->section, record->row,
                                                  object.GetGeometryRowType(record->section, record->row)));
    }
    // Only the offset changes sign, so moving a control by 3 and 4 reverses to -3 and -4 on the
    // same row.
    case UndoRowControl: {
      auto* record = DocumentUndoReverseRecordOf<RowControlRecord>(*action);
      if (record == nullptr) return nullptr;
      return Make(code, target,
                  std::make_unique<RowControlRecord>(record->section, record->row, -record->dx, -record->dy));
    }
    case UndoDeleteVertex: {
      // The rows the deletion will take out, with the shape's placement;
      // the deletion itself fills in what it overwrites.
      auto* record = DocumentUndoReverseRecordOf<RowReference>(*action);
      CGeometryRow* row = record != nullptr ? object.GetGeometryRow(record->section, record->row) : nullptr;
      if (row == nullptr) return nullptr;
      // The shape decides whether losing this vertex takes the whole section with it. The two
      // outcomes need different reverses, so the question has to be settled before anything is
      // removed.
      if (shape != nullptr && shape->VertexDeletionTakesSection(row)) {
        // The section goes whole: the reverse puts it back.
        auto reverse = std::make_unique<SectionRecord>();
        reverse->section = shape->GetSection(record->section);
        reverse->index = record->section;
        CapturePlacement(object, *reverse);
        // The deletion's record gets a raw pointer to the reverse's record so that it can write
        // into it. The pointer stays valid when the unique_ptr is moved, as only ownership changes
        // hands, but the reverse action must still exist when the deletion is applied.
        record->LinkReverse(reverse.get());
        return Captured(Make(UndoReinsertSection, target, std::move(reverse)));
      }
      auto reverse = std::make_unique<RowDeletionRecord>();
      reverse->row = row;
      reverse->rowIndex = record->row;
      CapturePlacement(object, *reverse);
      // The closed flag belongs to the section and not to the row, so it is kept beside the row.
      if (const CGeometrySection* section = shape != nullptr ? shape->GetSection(record->section) : nullptr)
        reverse->closed = section->m_Closed;
      // Linked for the same reason as in the whole-section branch, and likewise before the record
      // is moved into its action.
      record->LinkReverse(reverse.get());
      return Captured(Make(UndoReinsertRow, target, std::move(reverse)));
    }
    // The row itself supplies its section's index, while its place within the section comes from
    // the record.
    case UndoReinsertRow: {
      auto* record = DocumentUndoReverseRecordOf<RowDeletionRecord>(*action);
      if (record == nullptr || record->row == nullptr) return nullptr;
      return Make(UndoDeleteVertex, target, std::make_unique<RowReference>(record->row->GetSectionIndex(),
                                                                          record->rowIndex));
    }
    // The first record speaks for the whole list: its row names the section and its neighbour
    // tells which side was cut. A neighbourRow of 0 gives side 1, anything else side 2. The row
    // count is read now, before the rows return, so it is the length of the shortened section.
    case UndoReinsertRows: {
      auto* record = DocumentUndoReverseRecordOf<RowDeletionList>(*action);
      if (record == nullptr || record->records.empty() || record->records.front()->row == nullptr) return nullptr;
      const RowDeletionRecord& first = *record->records.front();
      const int section = first.row->GetSectionIndex();
      const int side = first.neighbourRow == 0 ? 1 : 2;
      return Make(UndoTruncateSection, target,
                  std::make_unique<EndTrimRecord>(section, side, object.GetGeometryRowCount(section)));
    }
    case UndoTruncateSection: {
      auto* record = DocumentUndoReverseRecordOf<EndTrimRecord>(*action);
      if (record == nullptr || shape == nullptr) return nullptr;
      // The cut keeps the beginning for every side but 1; a view's row-add
      // record names the new row's index as its side.
      const EndTrimRecord cut(record->section, record->side == 1 ? 1 : 2, record->count);
      // The cut is only described to the shape here, which lists the rows that would go without
      // the section being trimmed. A side of 1 stays 1, while 0, 2 or 7 all become 2.
      CPtrArray out;
      shape->RecordRowRemovals(&out, &cut);
      auto list = std::make_unique<RowDeletionList>();
      // The pointer array holds untyped pointers and does not delete them, so each record is
      // handed to the list, which owns it from here on.
      for (INT_PTR i = 0; i < out.GetSize(); ++i) list->records.emplace_back(static_cast<RowDeletionRecord*>(out[i]));
      return Captured(Make(UndoReinsertRows, target, std::move(list)));
    }
    // The section's index is enough to take it out again, so it travels as the action's plain
    // value and no record is needed. The UndoRemoveSection case reads it back from there.
    case UndoReinsertSection: {
      auto* record = DocumentUndoReverseRecordOf<SectionRecord>(*action);
      if (record == nullptr) return nullptr;
      return std::make_unique<CUndoAction>(UndoRemoveSection, target, record->index);
    }
    // The reverse points at the section still in the shape and stores the placement, as in the
    // whole-section branch of UndoDeleteVertex, but without a link back to the action.
    case UndoRemoveSection: {
      CGeometrySection* section = shape != nullptr ? shape->GetSection(action->GetValue()) : nullptr;
      if (section == nullptr) return nullptr;
      auto reverse = std::make_unique<SectionRecord>();
      reverse->section = section;
      reverse->index = action->GetValue();
      CapturePlacement(object, *reverse);
      return Captured(Make(UndoReinsertSection, target, std::move(reverse)));
    }
    default: break;
  }

  // ---- Rows of the shape sheet and formulas ----
  switch (code) {
    case UndoInsertConnectionPoint:
    case UndoInsertControlRow:
    case UndoInsertVariableRow:
    case UndoInsertActionRow: {
      // The record's row type decides which of the four casts succeeds. If none does, the index
      // stays at -1 and there is no reverse.
      int index = -1;
      if (auto* r = DocumentUndoReverseRecordOf<CRowUndo<CConnectionPointRow>>(*action)) index = r->index;
      if (auto* r = DocumentUndoReverseRecordOf<CRowUndo<CControlRow>>(*action)) index = r->index;
      if (auto* r = DocumentUndoReverseRecordOf<CRowUndo<CVariableRow>>(*action)) index = r->index;
      if (auto* r = DocumentUndoReverseRecordOf<CRowUndo<CActionRow>>(*action)) index = r->index;
      if (index < 0) return nullptr;
      // Relies on each remove code being one above its insert code, so the numbering of these
      // eight codes must not be changed apart from this line.
      return std::make_unique<CUndoAction>(code + 1, target, index);
    }
    case UndoRemoveConnectionPoint:
    case UndoRemoveControlRow:
    case UndoRemoveVariableRow:
    case UndoRemoveActionRow: {
      const int index = action->GetValue();
      // The count has to belong to the same kind of row as the code, because ReverseOfRowInsert
      // fetches the row without checking the index. With 3 rows, indexes 0 to 2 pass and 3 gives
      // null.
      const int count = code == UndoRemoveConnectionPoint ? object.GetConnectionPointCount()
                        : code == UndoRemoveControlRow    ? object.GetControlRowCount()
                        : code == UndoRemoveVariableRow   ? object.GetVariableCount()
                                                          : object.GetActionCount();
      if (index < 0 || index >= count) return nullptr;
      return Captured(ReverseOfRowInsert(object, code, index));
    }
    // The cell is found through the record and captured as it is now. The proportional base cannot
    // be read from the cell, so it is carried over from the action's record.
    case UndoCellFormula: {
      auto* record = DocumentUndoReverseRecordOf<CCellUndoRecord>(*action);
      CCell* cell = record != nullptr ? record->GetCell() : nullptr;
      if (cell == nullptr) return nullptr;
      std::unique_ptr<CCellUndoRecord> reverse = CCellUndoRecord::Capture(record->GetObject(), *cell);
      reverse->m_ProportionalBase = record->m_ProportionalBase;
      return Make(code, target, std::move(reverse));
    }
    // Both codes share a record type that does not say which axis is meant; the code alone picks
    // the X or the Y cell.
    case UndoControlXBehaviour:
    case UndoControlYBehaviour: {
      auto* record = DocumentUndoReverseRecordOf<CControlBehaviourUndo>(*action);
      CControlRow* row = record != nullptr ? object.GetControlRow(record->index) : nullptr;
      if (row == nullptr) return nullptr;
      const CByteCell& cell = code == UndoControlXBehaviour ? row->XBehaviour : row->YBehaviour;
      return Make(code, target, std::make_unique<CControlBehaviourUndo>(record->index, cell.GetValue()));
    }
    default: break;
  }

  // ---- Line, fill, links, layers, glue and the topic tree ----
  if (code >= UndoLinePattern && code <= UndoFillForegnd)
    return std::make_unique<CUndoAction>(code, target, FormatValue(object, code));
  switch (code) {
    // Both the double-click action and its argument are recorded, since they are set together by
    // one action.
    case UndoDblClickAction:
      return Make(code, target,
                  std::make_unique<CDblClickUndoRecord>(object.m_DblClickAction, object.PeekExtras().m_DblClickArg));
    // Removing and editing share a code with their reverse: each puts back the link the object has
    // now. An object without a link gives a record holding null.
    case UndoRemoveHyperlink:
    case UndoEditHyperlink:
      // The object's own link leaves it when the action is applied.
      return Captured(
          Make(code, target, std::make_unique<CHyperlinkUndoRecord>(std::unique_ptr<CHyperlink>(object.m_pHyperlink))));
    case UndoInformation:
      return Make(code, target,
                  std::make_unique<CInformationUndoRecord>(object.PeekExtras().m_DblClickText,
                                                           object.PeekExtras().m_Description));
    case DocumentUndoReverseUndoSetLayer: return std::make_unique<CUndoAction>(code, target, object.m_LayerIndex);
    // Ungluing needs no details, so these reverses carry nothing. The details are gathered when
    // the unglue action is itself reversed, by the two cases that follow.
    case UndoGlueBegin: return std::make_unique<CUndoAction>(DocumentUndoReverseUndoUnglueBegin, target);
    case UndoGlueEnd: return std::make_unique<CUndoAction>(DocumentUndoReverseUndoUnglueEnd, target);
    // The glue has to be captured before the end is released, because the target and the
    // connection cells are read from the object itself.
    case DocumentUndoReverseUndoUnglueBegin: return Make(UndoGlueBegin, target, CaptureGlue(object, 0));
    case DocumentUndoReverseUndoUnglueEnd: return Make(UndoGlueEnd, target, CaptureGlue(object, 1));
    case UndoAttachToTopic: return std::make_unique<CUndoAction>(UndoDetachFromTopic, target);
    // The topic is stored by handle, with 0 when the object is attached to nothing.
    case UndoDetachFromTopic: {
      auto topic = std::make_unique<CTopicUndoRecord>();
      topic->m_TopicHandle = object.m_pAttachedTo != nullptr ? object.m_pAttachedTo->GetHandle() : 0;
      return Make(UndoAttachToTopic, target, std::move(topic));
    }
    case UndoBecomeElement: return std::make_unique<CUndoAction>(code, target, object.GetElementType());
    default: break;
  }

  // ---- Text ----
  CTextBlock* block = DocumentUndoReverseTextBlockOf(target);
  // The block is null for a target without a text block. Depending on the code, that gives either
  // no reverse or a bare action with the same code, which keeps the step's place but restores
  // nothing.
  switch (code) {
    case UndoTextAngle: {
      auto* record = DocumentUndoReverseRecordOf<CPointAngleUndoRecord>(*action);
      if (record == nullptr || block == nullptr) return nullptr;
      auto reverse = std::make_unique<CPointAngleUndoRecord>();
      // The point is carried over from the action's record; only the angle is read from the block.
      reverse->point = record->point;
      reverse->angle = block->TextAngle.GetValue();
      return Make(code, target, std::move(reverse));
    }
    // The point is an offset and is negated, so the block is not consulted and the angle is left
    // as constructed.
    case UndoTextOrigin: {
      auto* record = DocumentUndoReverseRecordOf<CPointAngleUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      auto reverse = std::make_unique<CPointAngleUndoRecord>();
      reverse->point = CDoublePoint(-record->point.x, -record->point.y);
      return Make(code, target, std::move(reverse));
    }
    // The whole box is recorded from the block, whichever part of it the action changes, and the
    // action's record is not read.
    case UndoTextBox: {
      if (block == nullptr) return nullptr;
      auto reverse = std::make_unique<CTextBoxUndoRecord>();
      reverse->originX = block->TextOriginX.GetValue();
      reverse->originY = block->TextOriginY.GetValue();
      reverse->width = block->TextWidth.GetValue();
      reverse->height = block->TextHeight.GetValue();
      reverse->offset = block->m_Offset;
      return Make(code, target, std::move(reverse));
    }
    case UndoTextCharFormat: {
      auto* record = DocumentUndoReverseRecordOf<CCharFormatUndoRecord>(*action);
      if (record == nullptr || block == nullptr) return std::make_unique<CUndoAction>(code, target);
      // The search gives the first run that the range touches, and the reverse takes its old value
      // from that run alone. A failed search leads to a null run through CharRunAt.
      const int first = block->FindCharRunRange(record->start, record->end, nullptr);
      const CCharRun* run = CharRunAt(block, first);
      const UINT narrowed = NarrowCharMask(record->mask);
      if (run == nullptr || narrowed == 0) return std::make_unique<CUndoAction>(code, target);
      // Copied from the action's record so that the range stays the same; only the mask and the
      // old value are then replaced, and they must agree, since the value is read through the
      // narrowed mask.
      auto reverse = std::make_unique<CCharFormatUndoRecord>(*record);
      reverse->mask = narrowed;
      reverse->oldValue = CharAttribute(*run, narrowed);
      return Make(code, target, std::move(reverse));
    }
    // These codes carry a run in their record, while the insert codes below carry only an index,
    // so the reverse keeps the index and drops the rest.
    case UndoTextRemoveCharRun:
    case UndoTextRemoveParaRun: {
      int index = -1;
      if (auto* r = DocumentUndoReverseRecordOf<CCharRunUndoRecord>(*action)) index = r->index;
      if (auto* r = DocumentUndoReverseRecordOf<CParaRunUndoRecord>(*action)) index = r->index;
      if (index < 0) return nullptr;
      // Relies on the insert codes lying two above the remove codes, in the same order for
      // characters and paragraphs.
      return std::make_unique<CUndoAction>(code + 2, target, index);
    }
    case UndoTextInsertCharRun: {
      const int index = action->GetValue();
      CCharRun* run = CharRunAt(block, index);
      if (run == nullptr) return nullptr;
      auto reverse = std::make_unique<CCharRunUndoRecord>();
      // The record is given the run the block still lists, not a copy, which is why the reverse is
      // marked as captured.
      reverse->run.reset(run);
      reverse->index = index;
      const CCharRun* before = CharRunAt(block, index - 1);
      // Where the run before ends is also where this run starts. With runs ending at 5 and 12,
      // index 1 records 5, and index 0 has no run before it and records 0.
      reverse->previousEnd = before != nullptr ? before->m_EndPosition : 0;
      return Captured(Make(UndoTextRemoveCharRun, target, std::move(reverse)));
    }
    // Works like the character case, with the paragraph runs and their own record type.
    case UndoTextInsertParaRun: {
      const int index = action->GetValue();
      CParaRun* run = ParaRunAt(block, index);
      if (run == nullptr) return nullptr;
      auto reverse = std::make_unique<CParaRunUndoRecord>();
      reverse->run.reset(run);
      reverse->index = index;
      const CParaRun* before = ParaRunAt(block, index - 1);
      reverse->previousEnd = before != nullptr ? before->m_EndPosition : 0;
      return Captured(Make(UndoTextRemoveParaRun, target, std::move(reverse)));
    }
    // The index comes from the action and the end position from the run as it is now.
    case UndoTextCharRunEnd: {
      auto* record = DocumentUndoReverseRecordOf<CRunEndUndoRecord>(*action);
      const CCharRun* run = record != nullptr ? CharRunAt(block, record->index) : nullptr;
      if (run == nullptr) return nullptr;
      auto reverse = std::make_unique<CRunEndUndoRecord>();
      reverse->index = record->index;
      reverse->end = run->m_EndPosition;
      return Make(code, target, std::move(reverse));
    }
    // Freezing and restoring reverse each other over the same editor range, so the record is
    // copied and only the code is exchanged.
    case UndoFreezeEditor:
    case UndoRestoreEditor: {
      auto* record = DocumentUndoReverseRecordOf<CEditorRangeUndoRecord>(*action);
      if (record == nullptr) return nullptr;
      return Make(code == UndoFreezeEditor ? UndoRestoreEditor : UndoFreezeEditor, target,
                  std::make_unique<CEditorRangeUndoRecord>(*record));
    }
    case UndoTextReplace: {
      auto* record = DocumentUndoReverseRecordOf<CTextRangeUndoRecord>(*action);
      if (record == nullptr || block == nullptr) return std::make_unique<CUndoAction>(code, target);
      const CString text = block->GetText();
      const int length = text.GetLength();
      // The range is fitted to the present text. The end is clamped from the start upwards, so it
      // cannot fall before it: in a text of 10 characters, 4 to 20 becomes 4 to 10, and 15 to 20
      // becomes the empty range 10 to 10.
      const int start = std::clamp(record->edit.start, 0, length);
      const int end = std::clamp(record->edit.end, start, length);
      auto reverse = std::make_unique<CTextRangeUndoRecord>();
      // The text about to be overwritten is saved, and the range is set to what the replacement
      // will cover afterwards. Replacing 6 to 11 of "Hello world" with "all" saves "world" with
      // the range 6 to 9.
      reverse->edit.text = text.Mid(start, end - start);
      reverse->edit.start = start;
      reverse->edit.end = start + record->edit.text.GetLength();
      reverse->edit.viewHandle = record->edit.viewHandle;
      // The runs' present ends, so that applying the reverse leaves them as
      // they are now rather than re-adjusting them.
      reverse->edit.restoresRunEnds = true;
      for (int i = 0; i < block->GetCharRunCount(); ++i) reverse->edit.charEnds.push_back(block->GetCharRunEnd(i));
      for (int i = 0; i < block->GetParaRunCount(); ++i) {
        const CParaRun* run = ParaRunAt(block, i);
        // A missing run still adds an entry, so that the ends stay in step with the run indexes.
        reverse->edit.paraEnds.push_back(run != nullptr ? run->m_EndPosition : 0);
      }
      return Make(code, target, std::move(reverse));
    }
    default: break;
  }
  // A range of codes is handled together because the paragraph properties differ only in the cell
  // that is read.
  if (code >= TextPropHAlign && code <= TextPropHeightValue3) {
    auto* record = DocumentUndoReverseRecordOf<CParaFormatUndoRecord>(*action);
    if (record == nullptr || block == nullptr) return std::make_unique<CUndoAction>(code, target);
    // As with character formats, the first paragraph in the range supplies the old value for the
    // whole range.
    const int first = block->FindParagraphRange(record->start, record->end, nullptr);
    const CParaRun* run = ParaRunAt(block, first);
    if (run == nullptr) return std::make_unique<CUndoAction>(code, target);
    auto reverse = std::make_unique<CParaFormatUndoRecord>(*record);
    // Reading every cell as a double lets one field hold any of the paragraph properties.
    reverse->oldValue = ParagraphCell(*run, code)->GetDouble();
    return Make(code, target, std::move(reverse));
  }
  // Block properties apply to the whole text, so there is no range to search; BlockAttribute picks
  // the cell by code.
  if (code >= TextPropVerticalAlign && code <= TextPropBackground) {
    auto* record = DocumentUndoReverseRecordOf<CBlockPropertyUndoRecord>(*action);
    if (record == nullptr || block == nullptr) return std::make_unique<CUndoAction>(code, target);
    auto reverse = std::make_unique<CBlockPropertyUndoRecord>(*record);
    reverse->oldValue = BlockAttribute(*block, code)->GetDouble();
    return Make(code, target, std::move(reverse));
  }
  // Reached when no stage recognised the code, which tells the caller that there is no reverse.
  return nullptr;
}
