// Adding topics: a clone of the branch master the map style names, put
// beside or under a topic, styled, given its parent's formats, glued to the
// parent's branch connection point by formulas and placed among its
// siblings, as one undoable step.
#include <memory>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "resources/resource.h"

namespace {

int IndexInGroup(CMapObject* group, CMapObject* object) {
  // A member knows its place: a scan of the page's list costs a read of
  // every topic's entry at each add on a large map.
  if (object->GetOwningGroup() == group) return object->GetIndexInGroup();
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return i;
  return -1;
}

CMapObject* CloneOrNull(const CMapObject* master) {
  try {
    return master->Clone();
  } catch (CException&) {
    return nullptr;
  }
}

// The fill and shadow of the parent's format shape; under a sub-branch
// also its line (but not the line colour) and its text formats.
void TakeParentFormats(CMapObject* topic, CMapObject* parent) {
  // The object that carries the parent's formats: a shape itself, a
  // group's last member that has one.
  CMapObject* format = parent->GetTextOwner();
  if (format == nullptr) return;
  topic->SetFillForegnd(static_cast<BYTE>(format->FillForegnd.GetValue()));
  topic->SetFillPatColor(format->m_FillPatColor);
  topic->SetShadowColor(format->m_ShadowColor);
  topic->SetShadowPatColor(format->m_ShadowPatColor);
  topic->SetFillPattern(format->m_FillPattern);
  topic->SetShadowPattern(format->m_ShadowPattern);
  if (!element_type::IsSubBranchTopic(parent->GetElementType())) return;
  topic->SetLinePattern(format->m_LinePattern);
  topic->SetLineWeight(format->m_LineWeight);
  topic->SetLineBegin(format->m_LineBegin);
  topic->SetLineEnd(format->m_LineEnd);
  topic->SetLineEndSize(format->m_LineEndSize);

  IFormulaTextBlock* from = parent->GetTextBlock(0);
  if (from == nullptr || topic->GetTextBlock(0) == nullptr) return;
  if (from->GetCharRunCount() > 0) {
    const struct {
      CharRunCell cell;
      uint32_t mask;
    } charFormats[] = {{CharRunCell::Font, CharFormatFace},
                       {CharRunCell::Size, CharFormatSize},
                       {CharRunCell::Style, CharFormatAllStyles},
                       {CharRunCell::Color, CharFormatColor}};
    for (const auto& each : charFormats) {
      CCell* cell = from->GetCharRunCell(0, each.cell);
      if (cell == nullptr) continue;
      CTextFormatChange change;
      change.value = static_cast<int32_t>(cell->GetDouble());
      change.mask = each.mask;
      topic->ApplyCharFormat(change);
    }
  }
  if (from->GetParaRunCount() > 0) {
    const struct {
      ParaRunCell cell;
      int code;
    } paraFormats[] = {{ParaRunCell::HAlign, TextPropHAlign},
                       {ParaRunCell::FirstInd, TextPropFirstInd},
                       {ParaRunCell::LeftInd, TextPropLeftInd},
                       {ParaRunCell::RightInd, TextPropRightInd}};
    for (const auto& each : paraFormats) {
      if (CCell* cell = from->GetParaRunCell(0, each.cell)) {
        CParaFormatChange change;
        change.value = cell->GetDouble();
        topic->ApplyParagraphFormat(each.code, change);
      }
    }
  }
  const struct {
    TextBlockCell cell;
    int id;
  } blockValues[] = {{TextBlockCell::VerticalAlign, TextPropVerticalAlign},
                     {TextBlockCell::TopMargin, TextPropTopMargin},
                     {TextBlockCell::BottomMargin, TextPropBottomMargin},
                     {TextBlockCell::LeftMargin, TextPropLeftMargin},
                     {TextBlockCell::RightMargin, TextPropRightMargin}};
  for (const auto& each : blockValues)
    if (CCell* cell = from->GetFormulaCell(each.cell)) topic->ApplyTextBlockProperty(each.id, cell->GetDouble());
}

}  // namespace

CMapObject* CMapOperations::AddTopic(CMapObject* target, BYTE asChild) {
  CMapObject* list[] = {target};
  if (target == nullptr || !BeginOperation(list, 1, true)) return nullptr;

  CMapObject* parent = nullptr;
  if (asChild == 0 && target->IsBranchTopic()) parent = target->GetParent();
  if (parent == nullptr) parent = target;

  const CMapStyle& style = m_pDocument->m_Drawing.GetMapStyle();
  const int type = parent->IsBranchTopic() ? style.GetSubTopicMaster() : style.GetTopicMaster();
  const char* name = element_type::BranchMasterName(type);
  CMapObject* master = name != nullptr ? FindBranchTemplate(name) : nullptr;
  CMapObject* topic = master != nullptr ? CloneOrNull(master) : nullptr;
  if (topic == nullptr) {
    EndOperation(0, 0, 1);
    return nullptr;
  }
  topic->SetElementType(type);
  InsertTopic(topic, GetBranchesLibraryFonts(), parent, parent->GetOwningGroup(), target != parent ? target : nullptr);
  EndOperation(1, 0, 1);
  return topic;
}

void CMapOperations::InsertTopic(CMapObject* topic, const CFontMap* libraryFonts, CMapObject* parent,
                                 CMapObject* group, CMapObject* sibling) {
  CDrawing& drawing = m_pDocument->m_Drawing;
  CUndoList* undo = drawing.GetUndoList();
  CPageContext* context = m_pPageContext;
  if (topic == nullptr || group == nullptr || context == nullptr) return;

  if (parent != nullptr && !parent->IsBranchTopic() && !element_type::IsRelationship(parent->GetElementType()))
    parent = MakeCentralTheme(parent);
  // The branch-start formulas name the parent by its id.
  if (parent != nullptr && parent->GetObjectId() == 0) parent->AssignObjectId();

  CDoublePoint centre;
  context->GetPageCentre(&centre);

  // Beneath the parent when both share the group, so the parent draws on top.
  const int parentIndex = parent != nullptr ? IndexInGroup(group, parent) : -1;
  if (parentIndex >= 0)
    group->InsertMember(parentIndex, topic);
  else
    static_cast<CGroupObject*>(group)->AddChild(topic);
  topic->SetGroup(group);
  topic->SetPageContext(context);
  topic->AssignObjectId();
  topic->SetLayer(drawing.GetCurrentLayer(), false, true);
  const CPointTransform frame = group->GetLocalFrame();
  topic->SetWorldTransform(&frame);
  // A group readies its members before itself. The topic's parts come onto
  // the page together: its branch line's ends are looked for among them,
  // not all over the page.
  CMapObjectArray parts;
  parts.Add(topic);
  topic->BindToPage(context, &parts);
  topic->FitSizeToText(1);

  if (drawing.GetScale() != 1.0) {
    BatchEdit edit(context);
    topic->ApplyDrawingScale();
    context->CellChanged(drawing.GetScaleCell(), topic);
  }

  {
    BatchEdit edit(context);
    topic->UpdateHandlePoints();
    CDoublePoint low;
    CDoublePoint high;
    topic->GetBounds(low, high);
    topic->MoveByUndoable(centre.x - (low.x + high.x) / 2, centre.y - (low.y + high.y) / 2);
    CMapObjectArray merged;
    merged.Add(topic);
    m_pDocument->MergeFonts(merged, libraryFonts);
    topic->SetStateFlags(PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup);
    topic->RefreshTextFormula();
    if (IFormulaTextBlock* text = topic->GetTextBlock(0)) {
      CCell* theText = text->GetFormulaCell(TextBlockCell::TheText);
      CMapObject* owner = text->GetOwnerShape();
      if (theText != nullptr && owner != nullptr) {
        context->CellChanged(theText, owner);
        owner->MarkCellChanged(theText);
      }
    }
  }

  // The parts' paths are kept in page units and still stand where the
  // master stood; the bounds the style pass works out read them.
  if (auto* parts = dynamic_cast<CGroupObject*>(topic))
    parts->UpdateChildrenGeometry();
  else
    topic->UpdateGeometry();

  {
    RecordingPause suspended(undo);
    ApplyMapStyleToTopic(topic, TRUE, TRUE);
  }

  if (parent != nullptr) {
    if (parent->IsBranchTopic()) {
      BatchEdit edit(context);
      RecordingPause suspended(undo);
      TakeParentFormats(topic, parent);
    }

    const int point = parent->GetBranchConnectionPoint();
    if (point >= 0 && topic->GetControlRowCount() >= 1) {
      BatchEdit edit(context);
      const CConnectionPointRow* connection = parent->GetConnectionPoint(point);
      CDoublePoint a;
      parent->LocalToWorld(&a, CDoublePoint(connection->X.GetValue(), connection->Y.GetValue()));
      CControlRow* start = topic->GetControlRow(0);
      CDoublePoint b;
      topic->LocalToWorld(&b, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
      topic->MoveByUndoable(a.x - b.x, a.y - b.y);

      const int id = parent->GetObjectId();
      topic_formulas::WriteGlueFormula(topic, start->X, topic_formulas::ConnectionGlueFormula(true, id, point + 1));
      start->X.ForceEvaluate();
      topic_formulas::WriteGlueFormula(topic, start->Y, topic_formulas::ConnectionGlueFormula(false, id, point + 1));
      start->Y.ForceEvaluate();
      if (topic_formulas::IsPlain(start->X) || topic_formulas::IsPlain(start->Y)) topic->MakeControlFormulas(0, 0);
      for (CCell* cell : {static_cast<CCell*>(&start->X), static_cast<CCell*>(&start->Y)}) {
        context->CellChanged(cell, topic);
        topic->MarkCellChanged(cell);
      }
      topic->SetStateFlags(PendingUpdate::UpdateControls);
    }

    {
      BatchEdit edit(context);
      PlaceNewTopic(topic, parent, sibling);
      parent->AddChild(topic, false, sibling);
    }
    topic->UpdateLevels();
    // The new topic's neighbours and its ancestors' neighbours in other
    // sub-trees keep their distance from it.
    MakeRoomAround(topic);
    CMapPage* page = context->GetCurrentPage();
    if (page != nullptr && page->GetTopicLevelLimit() != -1 && topic->m_TreeLevel > page->GetTopicLevelLimit())
      page->SetTopicLevelLimit(topic->m_TreeLevel);
  }

  if (undo->IsRecording()) {
    auto record = std::make_unique<CGroupUndoRecord>();
    record->m_GroupHandle = group->GetHandle();
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, topic, std::move(record)));
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_ADD_BRANCH));
  }

  context->SetPendingLayout(topic);
  if (CMapPage* page = context->GetCurrentPage()) page->ApplyPendingUpdates();
  m_pDocument->UpdateAllScrollBars();
}
