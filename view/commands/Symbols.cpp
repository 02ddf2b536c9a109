// The map view's symbol services for the symbols bar: adding a symbol to
// the selected topics, taking it off them again with the row of symbols
// closed up, and counting which symbols the selected topics carry.
#include <memory>
#include <new>
#include <vector>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/commands/SymbolRows.h"
#include "view/mapview/CPlexarView.h"

using namespace topic_formulas;

namespace {

constexpr int kSpecialSymbol = 22;

bool IsSymbolType(int type) { return type == kSpecialSymbol || element_type::IsSymbol(type); }

// The member of a selected topic that carries its text and its symbols;
// null for anything that is not a branch topic.
CMapObject* SymbolHolderOf(CMapObject* object) {
  if (object == nullptr || !object->IsBranchTopic()) return nullptr;
  return object->GetTopicBody();
}

CMapObject* FindMemberOfType(CMapObject* holder, int type) {
  for (int i = 0; i < holder->GetMemberCount(); ++i)
    if (CMapObject* member = holder->GetMember(i); member != nullptr && member->GetElementType() == type) return member;
  return nullptr;
}

CMapObject* CloneOrNull(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// The tip a new symbol shows: the user's quick-symbol text, else the name
// of its Codes item; symbols below the Codes range have none.
CString QuickSymbolText(int number) {
  if (number < element_type::FirstSymbol) return CString();
  const int item = GetSymbolItemIndex(number);
  return item >= 0 ? GetQuickSymbolText(item) : CString();
}

// The counters are as many as the Codes library has items: a class from
// the table beyond them (a damaged document) is not counted.
int g_symbolClassCount = 0;
int ClassOfSymbol(int elementType) {
  const int item = GetSymbolItemIndex(elementType);
  return item >= 0 && item < g_symbolClassCount ? item : -1;
}

}  // namespace

void CloseSymbolRow(CPageContext* context, CMapObject* holder, double x, double closed) {
  if (context == nullptr || holder == nullptr) return;
  context->BeginBatchEdit(nullptr);
  for (int m = 0; m < holder->GetMemberCount(); ++m) {
    CMapObject* other = holder->GetMember(m);
    if (other == nullptr || !IsSymbolType(other->GetElementType())) continue;
    CDoubleCell& pinX = other->GetTransformCells()->OriginX;
    if (pinX.GetValue() <= x) continue;
    other->RecordCellUndo(&pinX);
    WriteFormula(other, pinX, FormatNumber("=", pinX.GetValue() - closed));
    pinX.ForceEvaluate();
    context->CellChanged(&pinX, other);
  }
  NarrowSymbolHolder(context, holder, closed);
  context->EndBatchEdit();
}

void NarrowSymbolHolder(CPageContext* context, CMapObject* holder, double closed) {
  if (holder == nullptr) return;
  CDoubleCell& width = holder->GetTransformCells()->Width;
  holder->RecordCellUndo(&width);
  if (!IsGuarded(width)) {
    if (context != nullptr) context->UnregisterReferencesOf(&width, holder);
    width.ClearFormula();
    width.SetDouble(width.GetValue() - closed);
  }
  if (context != nullptr) {
    context->BeginBatchEdit(nullptr);
    context->CellChanged(&width, holder);
    holder->MarkCellChanged(&width);
    context->EndBatchEdit();
  }
  // The narrowed width takes the form an open of the saved map gives it,
  // as a symbol's add leaves it, so the map reopens as it was saved.
  holder->MakeSizeRelativeToGroup();
}

CString QuickSymbolTextOf(int number) { return QuickSymbolText(number); }

void CPlexarView::AddSymbol(int number) {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CMapObject* symbolTemplate = GetSymbolTemplate(number);
  if (symbolTemplate == nullptr || m_pMapOperations == nullptr || m_pRootGroup == nullptr) return;
  CMapObject* root = m_pRootGroup;
  m_pMapOperations->SetPageContext(m_pPageContext);
  if (!m_pMapOperations->BeginOperation(&root, 1, true)) return;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* holder = SymbolHolderOf(m_selection[i]->m_pObject);
    if (holder == nullptr || FindMemberOfType(holder, number) != nullptr) continue;
    CMapObject* symbol = CloneOrNull(symbolTemplate);
    if (symbol == nullptr) {
      AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION);
      break;
    }
    symbol->SetElementType(number);
    symbol->SetExtra(&CMapObjectExtras::m_DblClickText, QuickSymbolText(number));
    m_pMapOperations->AddSymbol(symbol, holder, 1);
    // A holder that could not take it leaves the symbol with no owner.
    if (symbol->GetOwningGroup() != holder) delete symbol;
  }
  m_pMapOperations->EndOperation(1, 0, 0);
}

void CPlexarView::RemoveSymbol(int number) {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  // A topic that does not carry the symbol has nothing to take back: with
  // none carrying it, no step is left behind.
  bool carried = false;
  for (int i = 0; i < m_selection.GetSize() && !carried; ++i) {
    CMapObject* holder = SymbolHolderOf(m_selection[i]->m_pObject);
    carried = holder != nullptr && FindMemberOfType(holder, number) != nullptr;
  }
  if (!carried) return;

  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  const double gap = 10 * drawing.GetScale();
  BeginWaitCursor();
  document->BeginUndoStep();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* holder = SymbolHolderOf(m_selection[i]->m_pObject);
    if (holder == nullptr) continue;
    CMapObject* symbol = FindMemberOfType(holder, number);
    if (symbol == nullptr) continue;
    const double x = symbol->GetTransformCells()->OriginX.GetValue();
    const double w = symbol->GetTransformCells()->Width.GetValue();
    if (DeleteObject(symbol, 1) != 0) continue;
    CloseSymbolRow(m_pPageContext, holder, x, w + gap);
  }
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_REMOVE_SYMBOL));
  document->EndUndoStep();
  EndWaitCursor();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::GetSymbolState(BOOL& noTopic, int& topicCount, std::vector<int>& counters) {
  CShapeLibrary* codes = GetCodesLibrary();
  counters.assign(codes != nullptr ? static_cast<size_t>(codes->GetItemCount()) : 0, 0);
  topicCount = 0;
  noTopic = TRUE;
  g_symbolClassCount = static_cast<int>(counters.size());
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object == nullptr || !object->IsBranchTopic()) continue;
    noTopic = FALSE;
    ++topicCount;
    if (counters.empty()) continue;
    CGroupObject::CountElementTypes(dynamic_cast<CGroupObject*>(SymbolHolderOf(object)), counters.data(),
                                    &ClassOfSymbol);
  }
}
