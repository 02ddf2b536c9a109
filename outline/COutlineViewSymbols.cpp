// The outline's symbols: adding one to the selected topics, taking one or
// all of them off again with the row closed up, and counting which the
// selected topics carry for the symbols bar.
#include <memory>
#include <new>
#include <vector>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CellStates.h"
#include "core/CUndoAction.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "outline/COutlineView.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/commands/SymbolRows.h"

namespace {

// Adds and removes symbols on the topics of the selected grid rows, and counts the ones they
// carry. The editing commands share one pattern: collect the topics, open one map operation on the
// root topic, change the group that holds each topic's text and symbols, and close with
// EndOperation. Topics without such a group are passed over. Counting hands its limit to a plain
// callback through a file-level variable, so GetSymbolState sets that before it counts.
constexpr int kOutlineSymbolsMarker = 22;

// Type 22 is accepted beside those element_type::IsSymbol knows, so OnRemoveSymbols detaches
// members of that type too.
bool OutlineSymbolsIsSymbol(int type) { return type == kOutlineSymbolsMarker || element_type::IsSymbol(type); }

// The group of a branch topic that holds its text and its symbols.
CMapObject* OutlineSymbolsGroupOf(CMapObject* topic) {
  return topic != nullptr && topic->IsBranchTopic() ? topic->GetTopicBody() : nullptr;
}

// Searches from the highest index down, so of several members with the same type the last is
// returned, and RemoveSymbol takes off one per topic and call.
CMapObject* OutlineSymbolsLastOfType(CMapObject* group, int type) {
  for (int i = group->GetMemberCount() - 1; i >= 0; --i)
    if (CMapObject* member = group->GetMember(i); member != nullptr && member->GetElementType() == type) return member;
  return nullptr;
}

// Turns a failed copy into null, whether it fails with a CException or std::bad_alloc, so that
// AddSymbol can go on and still reach EndOperation.
CMapObject* OutlineSymbolsClone(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// Codes items beyond the counters (a damaged document) are not counted.
int g_outlineSymbolClasses = 0;
// With 40 counters, items 0 to 39 come back unchanged, while 40 or a negative item gives -1.
int OutlineSymbolsClassOf(int elementType) {
  const int item = GetSymbolItemIndex(elementType);
  return item >= 0 && item < g_outlineSymbolClasses ? item : -1;
}

}  // namespace

std::vector<CMapObject*> COutlineView::SelectedTopicList() {
  std::vector<CMapObject*> topics;
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return topics;
  std::vector<int> rows;
  grid->GetSelection()->GetSelectedRows(rows, true);
  for (int index : rows) {
    CGridCrossRow* row = grid->GetRow(index);
    if (row != nullptr && row->m_pData != nullptr) topics.push_back(row->m_pData);
  }
  return topics;
}

// A topic that already carries the symbol is skipped, so repeating the command does not add a
// second one.
void COutlineView::AddSymbol(int symbolNumber) {
  CMapOperations* operations = GetMapOperations();
  CMapObject* symbolTemplate = GetSymbolTemplate(symbolNumber);
  if (GetGrid() == nullptr || operations == nullptr || symbolTemplate == nullptr || m_pRootTopic == nullptr) return;
  const std::vector<CMapObject*> topics = SelectedTopicList();
  CMapObject* root = m_pRootTopic;
  if (!operations->BeginOperation(&root, 1, true)) return;
  for (CMapObject* topic : topics) {
    CMapObject* group = OutlineSymbolsGroupOf(topic);
    if (group == nullptr || OutlineSymbolsLastOfType(group, symbolNumber) != nullptr) continue;
    CMapObject* symbol = OutlineSymbolsClone(symbolTemplate);
    if (symbol == nullptr) {
      AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION);
      // A failed copy costs this topic alone; returning here would leave the operation open.
      continue;
    }
    // The duplicate test above and RemoveSymbol both search by this type, so the copy must carry
    // the number it was asked for.
    symbol->SetElementType(symbolNumber);
    symbol->SetExtra(&CMapObjectExtras::m_DblClickText, QuickSymbolTextOf(symbolNumber));
    operations->AddSymbol(symbol, group, 1);
    // A group that could not take it leaves the symbol with no owner.
    if (symbol->GetOwningGroup() != group) delete symbol;
  }
  operations->EndOperation(1, 0, 0);
}

void COutlineView::RemoveSymbol(int symbolNumber) {
  CMapOperations* operations = GetMapOperations();
  CPlexarDoc* document = GetDocument();
  if (GetGrid() == nullptr || operations == nullptr || document == nullptr || m_pRootTopic == nullptr) return;
  const std::vector<CMapObject*> topics = SelectedTopicList();
  // Nobody carrying it leaves no step behind.
  bool carried = false;
  for (CMapObject* topic : topics) {
    CMapObject* group = OutlineSymbolsGroupOf(topic);
    carried = carried || (group != nullptr && OutlineSymbolsLastOfType(group, symbolNumber) != nullptr);
  }
  if (!carried) return;
  // The space that goes with each symbol, 10 units at the drawing's scale: at scale 2 it is 20,
  // and removing a symbol 30 wide closes the row by 50.
  const double gap = 10 * document->m_Drawing.GetScale();
  CMapObject* root = m_pRootTopic;
  if (!operations->BeginOperation(&root, 1, true)) return;
  for (CMapObject* topic : topics) {
    CMapObject* group = OutlineSymbolsGroupOf(topic);
    CMapObject* symbol = group != nullptr ? OutlineSymbolsLastOfType(group, symbolNumber) : nullptr;
    if (symbol == nullptr) continue;
    // Place and width are read while the symbol is still in its group, because CloseSymbolRow
    // needs them after the detach.
    const double x = symbol->GetTransformCells()->OriginX.GetValue();
    const double width = symbol->GetTransformCells()->Width.GetValue();
    operations->DetachTopic(symbol, 1);
    // As the map view leaves the row: closed up, the group narrowed.
    CloseSymbolRow(group->GetPageContext(), group, x, width + gap);
  }
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_REMOVE_SYMBOL));
  operations->EndOperation(1, 0, 0);
}

// Unlike RemoveSymbol, this adds up the widths of a group's symbols and narrows the group once,
// instead of closing the row after each symbol.
void COutlineView::OnRemoveSymbols() {
  CMapOperations* operations = GetMapOperations();
  CPlexarDoc* document = GetDocument();
  if (GetGrid() == nullptr || operations == nullptr || document == nullptr || m_pRootTopic == nullptr) return;
  const std::vector<CMapObject*> topics = SelectedTopicList();
  if (topics.empty()) return;
  const double gap = 10 * document->m_Drawing.GetScale();
  CMapObject* root = m_pRootTopic;
  if (!operations->BeginOperation(&root, 1, true)) return;
  int detached = 0;
  for (CMapObject* topic : topics) {
    CMapObject* group = OutlineSymbolsGroupOf(topic);
    if (group == nullptr) continue;
    double widths = 0;
    int count = 0;
    // Runs backwards so that taking a member out does not shift the ones still to be visited.
    for (int m = group->GetMemberCount() - 1; m >= 0; --m) {
      CMapObject* member = group->GetMember(m);
      if (member == nullptr || !OutlineSymbolsIsSymbol(member->GetElementType())) continue;
      widths += member->GetTransformCells()->Width.GetValue();
      ++count;
      operations->DetachTopic(member, 1);
    }
    if (count == 0) continue;
    detached += count;
    // Each symbol frees its own width and one gap: three symbols 20 wide with a gap of 10 narrow
    // the group by 60 + 30 = 90.
    NarrowSymbolHolder(group->GetPageContext(), group, widths + count * gap);
  }
  // Topics without symbols give no step that would undo nothing.
  if (detached > 0)
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_REMOVE_SYMBOLS));
  operations->EndOperation(1, 0, 0);
}

// Looks only at whether a group has more than one member, not at the members' types;
// OnRemoveSymbols tests those itself.
void COutlineView::OnUpdateRemoveSymbols(CCmdUI* cmdUI) {
  bool enable = false;
  for (CMapObject* topic : SelectedTopicList()) {
    CMapObject* group = OutlineSymbolsGroupOf(topic);
    enable = enable || (group != nullptr && group->GetMemberCount() > 1);
  }
  cmdUI->Enable(enable);
}

// Leaves disabled TRUE and topicCount 0 unless a selected topic has an element type from 2 to 17.
// The counts get one entry for each item of the codes library, and none without the library.
void COutlineView::GetSymbolState(BOOL& disabled, int& topicCount, std::vector<int>& counts) {
  CShapeLibrary* codes = GetCodesLibrary();
  counts.assign(codes != nullptr ? static_cast<size_t>(codes->GetItemCount()) : 0, 0);
  topicCount = 0;
  disabled = TRUE;
  if (GetGrid() == nullptr) return;
  // Has to equal the size of counts before CountElementTypes runs, since OutlineSymbolsClassOf
  // keeps the indices inside the array by it.
  g_outlineSymbolClasses = static_cast<int>(counts.size());
  for (CMapObject* topic : SelectedTopicList()) {
    const int type = topic->GetElementType();
    if (type < 2 || type > 17) continue;
    disabled = FALSE;
    ++topicCount;
    // Without counters the topic still adds to topicCount, but there is no array to count into.
    if (counts.empty()) continue;
    CGroupObject::CountElementTypes(dynamic_cast<CGroupObject*>(OutlineSymbolsGroupOf(topic)), counts.data(),
                                    &OutlineSymbolsClassOf);
  }
}
