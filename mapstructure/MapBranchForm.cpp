// Changing a topic's branch form: a fresh copy of another master takes the
// old topic's place, position, formats, text, symbols, attachments,
// sub-topics and connectors, and the old topic stays in the undo step. Also
// the form a topic needs when it changes level, and the undo records that
// put attached objects back.
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CHandleTable.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CTextBlock.h"

using namespace topic_formulas;

namespace {

constexpr int UndoUnglueBegin = 115;
constexpr int UndoUnglueEnd = 116;
constexpr UINT OriginFromLocalPin = 0x100;

// The branch-style commands of the map view and the form each asks for.
struct BranchFormCommand {
  UINT command;
  int elementType;
};
constexpr BranchFormCommand kBranchFormCommands[] = {
    {35147, 2},  {35148, 3},  {35149, 5},  {35150, 6},  {35151, 7},  {35152, 8},  {35153, 9},  {35154, 10},
    {35155, 11}, {35156, 12}, {35157, 13}, {35158, 14}, {35159, 15}, {35160, 16}, {35161, 17},
};

int IndexInGroup(const CMapObject* group, const CMapObject* object) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return i;
  return -1;
}

void Report(CPageContext* context, CCell& cell, CMapObject* object) {
  if (context != nullptr) context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}

// A fresh copy from a library brought to the drawing's scale, in a batch of
// its own: a symbol's plain sizes are multiplied by the scale; a new topic
// only has its size handed to the batch again, since it has just taken the
// old topic's size, which is already at the drawing's scale.
enum class Sizes { Scale, Keep };
void SpreadByScale(CPageContext* context, CDrawing& drawing, CMapObject* object, Sizes sizes) {
  if (drawing.GetScale() == 1.0) return;
  BatchEdit edit(context);
  if (sizes == Sizes::Scale) {
    object->ApplyDrawingScale();
  } else {
    CShapeCellBlock& cells = *object->GetTransformCells();
    Report(context, cells.Width, object);
    Report(context, cells.Height, object);
  }
  if (context != nullptr) context->CellChanged(drawing.GetScaleCell(), object);
}

// One connector end that was glued to the old topic.
// The connector is kept by handle: a line among the old topic's own parts
// goes with it when it is taken off the page.
struct GlueRecord {
  int connector;
  bool begin;
  int kind;
  int point;
};

// The saved placement of the old topic.
struct Placement {
  double pinX, pinY, locPinX, locPinY, width, height, angle, flipX, flipY;
};

Placement SavePlacement(CMapObject& topic) {
  const CShapeCellBlock& c = *topic.GetTransformCells();
  return {c.OriginX.GetValue(), c.OriginY.GetValue(), c.LocPinX.GetValue(), c.LocPinY.GetValue(), c.Width.GetValue(),
          c.Height.GetValue(),  c.Angle.GetValue(),   c.FlipX.GetDouble(),  c.FlipY.GetDouble()};
}

// One symbol of the old topic: its number and its Name.
// A symbol of the old topic. The copy stands in for the library's master
// when there is none for the number (a Codes library shorter than the
// document's symbols), so that no symbol is lost with the old form.
struct SavedSymbol {
  int number;
  CString name;
  // A copy of the member when the libraries have no template for its
  // number (a short Codes library, a newer document): it is carried over
  // as it is rather than lost.
  std::unique_ptr<CMapObject> carried;
};

}  // namespace

int CMapOperations::BranchFormOfCommand(UINT command) {
  for (const BranchFormCommand& entry : kBranchFormCommands)
    if (entry.command == command) return entry.elementType;
  return -1;
}

CMapObject* CMapOperations::ChangeBranchForm(CMapObject* topic, int elementType) {
  if (topic == nullptr) return nullptr;
  CDrawing& drawing = m_pDocument->m_Drawing;
  CUndoList* undo = drawing.GetUndoList();
  const bool recording = undo->IsRecording() != FALSE;
  if (topic->GetElementType() == elementType) return topic;
  // A topic always lies in a group; one that does not has no place to give.
  CMapObject* group = topic->GetOwningGroup();
  if (group == nullptr) return topic;
  const char* masterName = element_type::BranchMasterName(elementType);
  CMapObject* master = masterName != nullptr ? FindBranchTemplate(masterName) : nullptr;
  if (master == nullptr) return topic;
  CMapObject* created = master->Clone();
  if (created == nullptr) return topic;

  CMapObject* old = topic;
  CMapObject* fresh = created;
  CPageContext* context = m_pPageContext != nullptr ? m_pPageContext : old->GetPageContext();
  const double s = drawing.GetScale();

  const Placement placement = SavePlacement(*old);
  CMapObjectArray children;
  children.Copy(old->m_Children);
  const CString description = old->PeekExtras().m_Description;
  CMapObjectArray attached;
  if (old->m_pAttachedObjects != nullptr) attached.Copy(*old->m_pAttachedObjects);

  fresh->SetGroup(group);
  fresh->SetPageContext(context);
  fresh->SetLayer(old->m_LayerIndex, false, true);
  fresh->SetWorldTransform(&old->m_WorldTransform);
  fresh->SetElementType(elementType);
  fresh->CopyHyperlinkFrom(*old);

  // The double-click action, the Name and the protection come along with
  // every form: they are the user's, not the master's.
  {
    CUndoAction action(
        UndoDblClickAction, fresh,
        std::make_unique<CDblClickUndoRecord>(old->GetDblClickAction(), old->PeekExtras().m_DblClickArg));
    m_pDocument->ApplyUndoAction(&action, TRUE);
  }

  {
    RecordingPause pause(undo);
    CopyTopicLook(old, fresh, elementType);
    fresh->m_TreeLevel = old->m_TreeLevel;
    fresh->SetExtra(&CMapObjectExtras::m_DblClickText, old->PeekExtras().m_DblClickText);
    fresh->m_Protection = old->m_Protection;
  }

  std::vector<SavedSymbol> symbols;
  if (CMapObject* body = old->GetTopicBody()) {
    for (int i = 0; i < body->GetMemberCount(); ++i) {
      CMapObject* member = body->GetMember(i);
      const int type = member != nullptr ? member->GetElementType() : 0;
      if (type != 22 && type < element_type::FirstSymbol) continue;
      std::unique_ptr<CMapObject> carried;
      if (GetSymbolTemplate(type) == nullptr) {
        carried.reset(member->Clone());
        if (carried != nullptr) carried->DetachAsTemplate();
      }
      symbols.push_back({type, member->PeekExtras().m_DblClickText, std::move(carried)});
    }
  }

  std::vector<GlueRecord> glue;
  if (context != nullptr) {
    CMapObjectArray connectors;
    context->GetConnectorsOf(old, connectors);
    for (int i = 0; i < connectors.GetSize(); ++i) {
      CMapObject* line = connectors[i];
      if (line == nullptr) continue;
      const bool begin = line->m_pGluedBegin == old;
      if (!begin && line->m_pGluedEnd != old) continue;
      const CLinkCell& x = begin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd;
      const CLinkCell& y = begin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY;
      int point = -1;
      if (x.GetLinkedCell() != nullptr && y.GetLinkedCell() != nullptr)
        point = old->FindConnectionPoint(x.GetLinkedCell(), y.GetLinkedCell());
      glue.push_back({line->GetHandle(), begin, begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd, point});
    }
  }

  CMapObject* parent = old->GetParent();
  const CDoublePoint branchStart = ControlPointOnPage(old, 0);
  const CDoublePoint branchEnd = ControlPointOnPage(old, 1);
  // The sibling the new topic follows, so that it takes the old one's place
  // among its parent's children rather than going last.
  CMapObject* follows = nullptr;
  if (parent != nullptr) {
    follows = parent;
    for (int i = 0; i < parent->m_Children.GetSize() && parent->m_Children[i] != old; ++i)
      follows = parent->m_Children[i];
  }

  if (recording) {
    // Undo hangs the old topic on its parent again after the others; this,
    // applied last, gives it its place among them back.
    if (parent != nullptr) m_pDocument->AddUndoAction(MakeChildOrderAction(parent));
    for (int i = 0; i < children.GetSize(); ++i) {
      // Undo glues the sub-topic to the old topic again, which ties its
      // branch end from the values it then finds; the end's own formula and
      // value come back after that, so that the branch keeps its length.
      if (CControlRow* end = children[i]->GetControlRow(1)) {
        children[i]->RecordCellUndo(&end->X);
        children[i]->RecordCellUndo(&end->Y);
      }
      auto record = std::make_unique<CGlueUndoRecord>();
      record->m_TargetHandle = old->GetHandle();
      record->m_BranchPoint = children[i]->GetBranchGluePoint(old);
      m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoGlueBegin, children[i], std::move(record)));
    }
  }

  m_pDocument->ReplaceSelectedObject(old, fresh);
  const int index = IndexInGroup(group, old);
  if (parent != nullptr) {
    // Handed over whether or not a step is open: without one the list only
    // drops it.
    auto record = std::make_unique<CGlueUndoRecord>();
    record->m_TargetHandle = parent->GetHandle();
    record->m_BranchPoint = old->GetBranchGluePoint(parent);
    undo->RecordAction(std::make_unique<CUndoAction>(UndoGlueBegin, old, std::move(record)));
  }
  DetachTopic(old, 1);
  old = nullptr;

  if (index >= 0 && index <= group->GetMemberCount()) {
    group->InsertMember(index, fresh);
  } else if (auto* receiving = dynamic_cast<CGroupObject*>(group)) {
    receiving->AddChild(fresh);
  } else {
    group->InsertMember(group->GetMemberCount(), fresh);
  }
  fresh->AssignObjectId();
  {
    // The clone's formulas are compiled for the master: they are bound to
    // this page (and their sources registered) before anything reads them.
    CMapObjectArray parts;
    parts.Add(fresh);
    fresh->BindToPage(context, &parts);
  }
  if (recording) {
    auto record = std::make_unique<CGroupUndoRecord>();
    record->m_GroupHandle = group->GetHandle();
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, fresh, std::move(record)));
  }

  fresh->SetPageContext(context);
  fresh->FitSizeToText(0);

  {
    BatchEdit edit(context);
    CShapeCellBlock& cells = *fresh->GetTransformCells();
    SetUnlessGuarded(cells.OriginX, placement.pinX);
    SetUnlessGuarded(cells.OriginY, placement.pinY);
    SetUnlessGuarded(cells.LocPinX, placement.locPinX);
    SetUnlessGuarded(cells.LocPinY, placement.locPinY);
    SetUnlessGuarded(cells.Width, placement.width);
    SetUnlessGuarded(cells.Height, placement.height);
    SetUnlessGuarded(cells.Angle, placement.angle);
    SetUnlessGuarded(cells.FlipX, placement.flipX);
    SetUnlessGuarded(cells.FlipY, placement.flipY);
    fresh->SetChildOffset(-cells.LocPinX.GetValue(), -cells.LocPinY.GetValue());
    for (CCell* cell : {static_cast<CCell*>(&cells.OriginX), static_cast<CCell*>(&cells.OriginY),
                        static_cast<CCell*>(&cells.LocPinX), static_cast<CCell*>(&cells.LocPinY),
                        static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                        static_cast<CCell*>(&cells.Angle), static_cast<CCell*>(&cells.FlipX),
                        static_cast<CCell*>(&cells.FlipY)})
      Report(context, *cell, fresh);
    fresh->UpdateHandlePoints();
    fresh->m_StateFlags |= PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;
    if (IFormulaTextBlock* text = fresh->GetTextBlock(0)) {
      CMapObject* owner = fresh->GetTextFigure() != nullptr ? fresh->GetTextFigure() : fresh;
      if (CCell* theText = text->GetFormulaCell(TextBlockCell::TheText)) Report(context, *theText, owner);
    }
  }

  SpreadByScale(context, drawing, fresh, Sizes::Keep);

  fresh->SetExtra(&CMapObjectExtras::m_Description, description);
  if (parent != nullptr) {
    fresh->GlueToConnectionPoint(parent, true);
    parent->AddChild(fresh, false, follows);
  }

  {
    BatchEdit edit(context);
    if (parent == nullptr) fresh->MoveControlPointTo(branchStart, 0, false);
    fresh->MoveControlPointTo(branchEnd, 1, false);
  }

  // The sub-topics hang on the new topic, each keeping the horizontal
  // length of its branch toward the side the new form runs to.
  const int point = fresh->GetBranchConnectionPoint();
  const int id = fresh->GetObjectId();
  const CControlRow* freshStart = fresh->GetControlRow(0);
  const CControlRow* freshEnd = fresh->GetControlRow(1);
  const bool runsRight =
      freshStart != nullptr && freshEnd != nullptr && freshEnd->X.GetValue() > freshStart->X.GetValue();
  for (int i = 0; i < children.GetSize(); ++i) {
    CMapObject* child = children[i];
    if (recording) m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoUnglueBegin, child, 0));
    CControlRow* start = child->GetControlRow(0);
    CControlRow* end = child->GetControlRow(1);
    if (start != nullptr && point >= 0) {
      WriteGlueFormula(child, start->X, ConnectionGlueFormula(true, id, point + 1));
      WriteGlueFormula(child, start->Y, ConnectionGlueFormula(false, id, point + 1));
      if (IsPlain(start->X)) child->MakeControlFormulas(0, 1);
      if (IsPlain(start->Y)) child->MakeControlFormulas(0, 0);
    }
    if (start != nullptr && end != nullptr) {
      const double length =
          runsRight ? end->X.GetValue() - start->X.GetValue() : start->X.GetValue() - end->X.GetValue();
      WriteFormula(child, end->X, SideFollowingFormula(id, length));
    }
    fresh->AddChildNoUndo(child, false);
    if (start != nullptr) {
      BatchEdit edit(context);
      start->X.ForceEvaluate();
      start->Y.ForceEvaluate();
      if (context != nullptr) {
        context->CellChanged(&start->X, child);
        context->CellChanged(&start->Y, child);
      }
    }
  }

  if (CMapObject* body = fresh->GetTopicBody()) {
    for (SavedSymbol& saved : symbols) {
      CMapObject* symbolMaster = GetSymbolTemplate(saved.number);
      // A carried member is at the drawing's scale already; a master is
      // at scale 1.
      const bool carried = symbolMaster == nullptr;
      CMapObject* symbol = !carried ? symbolMaster->Clone() : saved.carried.release();
      if (symbol == nullptr) continue;
      symbol->SetElementType(saved.number);
      symbol->SetExtra(&CMapObjectExtras::m_DblClickText, saved.name);
      if (!body->InsertMember(body->GetMemberCount(), symbol)) {
        delete symbol;
        continue;
      }
      AdoptSymbol(symbol, body, context);
      if (!carried) SpreadByScale(context, drawing, symbol, Sizes::Scale);
      CShapeCellBlock& cells = *symbol->GetTransformCells();
      CShapeCellBlock& bodyCells = *body->GetTransformCells();
      const double width = cells.Width.GetValue();
      // A gap after the body's end, as AddSymbol places a symbol.
      WriteFormula(symbol, cells.OriginX, FormatNumber("=", bodyCells.Width.GetValue() + 10 * s + width * 0.5));
      cells.OriginX.ForceEvaluate();
      cells.OriginY.SetFormula("Parent.Height");
      cells.OriginY.AddKindMarks(CellAutoScaleMark);
      cells.OriginY.CompileFormula(symbol);
      cells.OriginY.ForceEvaluate();
      WriteFormula(symbol, cells.Width, FormatNumber("=", width));
      // Its height keeps its size too: a plain one would be written on the
      // body's height by the next open.
      WriteFormula(symbol, cells.Height, FormatNumber("=", cells.Height.GetValue()));
      // The body's width is the master's guarded formula on the text: it
      // is cleared before the body grows, as AddSymbol does, or every
      // carried symbol would stand on the one before it.
      {
        if (context != nullptr) context->UnregisterReferencesOf(&bodyCells.Width, body);
        bodyCells.Width.ClearFormula();
        bodyCells.Width.SetDouble(10 * s + bodyCells.Width.GetValue() + width);
        BatchEdit edit(context);
        Report(context, bodyCells.Width, body);
      }
      BindSymbolAsOpened(symbol, body, context);
    }
  }

  // Attached objects hang on the new topic in every case, so that none is
  // left detached when no step is open.
  for (int i = 0; i < attached.GetSize(); ++i) {
    CMapObject* object = attached[i];
    if (object == nullptr) continue;
    object->SetAttachedTo(fresh, false);
    if (recording) m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoDetachFromTopic, object));
    object->FollowAttachTarget();
  }

  {
    BatchEdit edit(context);
    std::vector<CMapObject*> reglued;
    for (const GlueRecord& record : glue) {
      auto* line = static_cast<CMapObject*>(ObjectHandleTable().Resolve(record.connector));
      if (line == nullptr) continue;
      CMapObject*& target = record.begin ? line->m_pGluedBegin : line->m_pGluedEnd;
      int& kind = record.begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd;
      CLinkCell& linkX = record.begin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd;
      CLinkCell& linkY = record.begin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY;
      CDoubleCell& x = record.begin ? line->LineEnds().BeginX : line->LineEnds().EndX;
      CDoubleCell& y = record.begin ? line->LineEnds().BeginY : line->LineEnds().EndY;
      if (record.kind == 0) {
        CConnectionPointRow* row = record.point >= 0 ? fresh->GetConnectionPoint(record.point) : nullptr;
        if (row == nullptr) {
          // The new form has no such point: the end lets go where it is,
          // rather than naming a target the page does not know it is
          // glued to.
          target = nullptr;
          kind = 0;
          linkX.SetLinkedCell(nullptr);
          linkY.SetLinkedCell(nullptr);
          line->ClearCellFormula(&x, 1);
          line->ClearCellFormula(&y, 1);
          continue;
        }
        if (recording) {
          // Undo lets the end go from the new topic and glues it to the old
          // one again; this puts it back where it was on the old one.
          auto point = std::make_unique<CEndPointUndoRecord>();
          point->m_ObjectHandle = line->GetHandle();
          point->m_X = x.GetValue();
          point->m_Y = y.GetValue();
          point->m_End = record.begin ? 0 : 1;
          m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoEndPoint, line, std::move(point)));
        }
        linkX.SetLinkedCell(&row->X);
        linkY.SetLinkedCell(&row->Y);
        CDoublePoint local = PageOf(fresh, row->X.GetValue(), row->Y.GetValue());
        if (const CMapObject* lineGroup = line->GetOwningGroup()) lineGroup->WorldToLocal(&local, local);
        SetUnlessGuarded(x, local.x);
        SetUnlessGuarded(y, local.y);
      }
      target = fresh;
      kind = record.kind;
      if (context != nullptr) context->AddConnection(line, fresh);
      if (recording)
        m_pDocument->AddUndoAction(
            std::make_unique<CUndoAction>(record.begin ? UndoUnglueBegin : UndoUnglueEnd, line, 0));
      Report(context, x, line);
      Report(context, y, line);
      line->m_StateFlags &= ~(record.begin ? PendingUpdate::UpdateBeginGlue : PendingUpdate::UpdateEndGlue);
      line->m_StateFlags |= OriginFromLocalPin;
      reglued.push_back(line);
    }
    for (CMapObject* line : reglued) line->PlaceGluedEnds();
  }
  return fresh;
}

bool CMapOperations::RecordAttachmentMoves(double dx, double dy, const CMapObjectArray& objects) {
  if (objects.GetSize() == 0) return false;
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object == nullptr) continue;
    const bool glueBegin = object->m_pGluedBegin != nullptr;
    const bool glueEnd = object->m_pGluedEnd != nullptr;
    if (object->Is2D() != 0 || glueBegin == glueEnd) {
      auto record = std::make_unique<CMoveUndoRecord>();
      record->m_ObjectHandle = object->GetHandle();
      record->m_Dx = -dx;
      record->m_Dy = -dy;
      m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoMoveBy, object, std::move(record)));
      continue;
    }
    auto record = std::make_unique<CEndPointUndoRecord>();
    record->m_ObjectHandle = object->GetHandle();
    record->m_End = glueBegin ? 1 : 0;
    record->m_X = (glueBegin ? object->LineEnds().EndX : object->LineEnds().BeginX).GetValue() - dx;
    record->m_Y = (glueBegin ? object->LineEnds().EndY : object->LineEnds().BeginY).GetValue() - dy;
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoEndPoint, object, std::move(record)));
  }
  return true;
}

namespace {
// Where an attached object stands, to measure how far a form change moved
// it: a box's pin; a line's free end when only its begin is glued, else
// its begin.
CDoublePoint AttachmentPlace(CMapObject* object) {
  if (object->Is2D() != 0) {
    const CShapeCellBlock& cells = *object->GetTransformCells();
    return CDoublePoint(cells.OriginX.GetValue(), cells.OriginY.GetValue());
  }
  if (object->m_pGluedBegin != nullptr && object->m_pGluedEnd == nullptr)
    return CDoublePoint(object->PeekLineEnds().EndX.GetValue(), object->PeekLineEnds().EndY.GetValue());
  return CDoublePoint(object->PeekLineEnds().BeginX.GetValue(), object->PeekLineEnds().BeginY.GetValue());
}
}  // namespace

CMapObject* CMapOperations::AdaptBranchFormToParent(CMapObject* topic, CMapObject* newParent) {
  if (topic == nullptr) return topic;
  const int type = topic->GetElementType();
  const bool underBranch = newParent != nullptr && element_type::IsBranchTopic(newParent->GetElementType());
  const CMapStyle& style = m_pDocument->m_Drawing.GetMapStyle();
  int form = -1;
  if (underBranch && element_type::IsMainBranchTopic(type))
    form = style.GetSubTopicMaster();
  else if (!underBranch && element_type::IsSubBranchTopic(type))
    form = style.GetTopicMaster();
  if (form < 0) return topic;

  CMapObjectArray attached;
  if (topic->m_pAttachedObjects != nullptr) {
    for (int i = 0; i < topic->m_pAttachedObjects->GetSize(); ++i) {
      CMapObject* object = (*topic->m_pAttachedObjects)[i];
      // A line glued at both ends moves with what it is glued to.
      if (object == nullptr) continue;
      if (object->Is2D() == 0 && object->m_pGluedBegin != nullptr && object->m_pGluedEnd != nullptr) continue;
      attached.Add(object);
    }
  }
  const CDoublePoint before = attached.GetSize() > 0 ? AttachmentPlace(attached[0]) : CDoublePoint();

  CMapObject* fresh = ChangeBranchForm(topic, form);
  // Without a master nothing changed, and the style is not forced on the
  // topic where undo could not take it back.
  if (fresh == topic) return topic;
  CUndoList* undo = m_pDocument->m_Drawing.GetUndoList();
  {
    RecordingPause pause(undo);
    ApplyMapStyleToTopic(fresh, TRUE, FALSE);
  }
  if (attached.GetSize() > 0 && undo->IsRecording()) {
    const CDoublePoint after = AttachmentPlace(attached[0]);
    RecordAttachmentMoves(after.x - before.x, after.y - before.y, attached);
  }
  return fresh;
}
