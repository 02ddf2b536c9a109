// Adding a symbol to a topic: the symbol joins the topic's members at its
// right end, keeps its size by formulas, and the topic grows by its width.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "resources/resource.h"

using namespace topic_formulas;

namespace {

void MapSymbolsUpdateFigureRows(CMapObject* object) {
  object->UpdateRowSegments();
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) MapSymbolsUpdateFigureRows(member);
}

}  // namespace

void CMapOperations::AdoptSymbol(CMapObject* symbol, CMapObject* group, CPageContext* context) {
  CDrawing& drawing = m_pDocument->m_Drawing;
  symbol->SetGroup(group);
  symbol->SetPageContext(context);
  symbol->AssignObjectId();
  symbol->SetLayer(drawing.GetCurrentLayer(), false, true);
  CMapObjectArray one;
  one.Add(symbol);
  m_pDocument->MergeFonts(one, GetCodesLibraryFonts());
  // The symbol's coordinates are the group's local ones.
  const CPointTransform frame = group->GetLocalFrame();
  symbol->SetWorldTransform(&frame);
  symbol->FitSizeToText(0);
  // A clone's arcs are worked out from their points only when something
  // changes the figure or a map is read; until then a face or a circle
  // would be drawn as its flat chords.
  MapSymbolsUpdateFigureRows(symbol);
}

// The symbol and the widened body take the form an open of the saved map
// gives them (the symbol's cells bound to the page, positions and sizes in
// a group relative to it), so that the map saves the same bytes before and
// after it is reopened.
void CMapOperations::BindSymbolAsOpened(CMapObject* symbol, CMapObject* body, CPageContext* context) {
  if (context == nullptr) return;
  CMapObjectArray parts;
  parts.Add(symbol);
  symbol->BindToPage(context, &parts);
  body->MakeSizeRelativeToGroup();
}

void CMapOperations::AddSymbol(CMapObject* symbol, CMapObject* topic, BYTE recordUndo) {
  if (symbol == nullptr || topic == nullptr) return;
  if (!topic->InsertMember(topic->GetMemberCount(), symbol)) return;
  CDrawing& drawing = m_pDocument->m_Drawing;
  CPageContext* context = m_pPageContext;
  const double s = drawing.GetScale();

  AdoptSymbol(symbol, topic, context);
  if (s != 1.0 && context != nullptr) {
    context->BeginBatchEdit(nullptr);
    symbol->ApplyDrawingScale();
    context->CellChanged(drawing.GetScaleCell(), symbol);
    context->EndBatchEdit();
  }

  CShapeCellBlock& cells = *symbol->GetTransformCells();
  CDoubleCell& topicWidth = topic->GetTransformCells()->Width;
  const double width = cells.Width.GetValue();
  // The body ends where its text (or its last symbol) ends: the symbol
  // stands a gap after that end, inside the width the body grows by, so
  // that it never covers the last letter.
  WriteFormula(symbol, cells.OriginX, FormatNumber("=", topicWidth.GetValue() + 10 * s + width * 0.5));
  cells.OriginX.ForceEvaluate();
  cells.OriginY.SetFormula("Parent.Height");
  cells.OriginY.AddKindMarks(CellAutoScaleMark);
  cells.OriginY.CompileFormula(symbol);
  cells.OriginY.ForceEvaluate();
  WriteFormula(symbol, cells.Width, FormatNumber("=", width));
  WriteFormula(symbol, cells.Height, FormatNumber("=", cells.Height.GetValue()));

  if (recordUndo != 0) topic->RecordCellUndo(&topicWidth);
  if (context != nullptr) context->UnregisterReferencesOf(&topicWidth, topic);
  topicWidth.ClearFormula();
  topicWidth.SetDouble(10 * s + width + topicWidth.GetValue());
  if (context != nullptr) {
    context->BeginBatchEdit(nullptr);
    context->CellChanged(&topicWidth, topic);
    topic->MarkCellChanged(&topicWidth);
    context->EndBatchEdit();
  }
  BindSymbolAsOpened(symbol, topic, context);

  if (recordUndo == 0) return;
  CUndoList* undo = drawing.GetUndoList();
  if (!undo->IsRecording()) return;
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = topic->GetHandle();
  m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, symbol, std::move(record)));
  m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_ADD_SYMBOL));
}
