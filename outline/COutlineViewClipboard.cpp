// The outline's Copy, Cut and Paste. While a cell is edited they act on the
// editor's text; otherwise Copy serves the selected topics as map objects,
// rich text and tab-indented text, and Paste adds topics from the map's own
// data or makes them from lines of text. Clipboard data can come from any
// program: "Plexar Drawing" is read whole through the document's checked
// readers before anything changes, and data that cannot be read pastes
// nothing and leaves an open edit as it was.
#include <memory>
#include <new>
#include <vector>

#include "core/CDoubleRect.h"
#include "core/ModelUtilities.h"
#include "document/CPlexarDoc.h"
#include "document/OutOfMemoryMessage.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "outline/COutlineTextEditor.h"
#include "outline/COutlineView.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "platform/base/CFile.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/interaction/ClipboardCopy.h"
#include "view/interaction/NativePasteStream.h"
#include "view/interaction/PastedObjects.h"

namespace {

constexpr WORD kOutlineClipboardTextSelection = SEL_TEXT | SEL_MULTICHAR;

bool OutlineClipboardEditorHasSelection(COutlineTextEditor* editor) {
  CRichEditEx* control = editor != nullptr ? editor->GetRichEdit() : nullptr;
  return control != nullptr && (control->GetSelectionType() & kOutlineClipboardTextSelection) != 0;
}

// Tabs before a line, one for each level above the smallest.
CString OutlineClipboardIndent(int levels) {
  CString tabs;
  for (int i = 0; i < levels; ++i) tabs += '\t';
  return tabs;
}

}  // namespace

// ---- Copy and Cut ----

void COutlineView::OnUpdateEditCopy(CCmdUI* cmdUI) {
  if (IsEditing()) {
    cmdUI->Enable(OutlineClipboardEditorHasSelection(m_pTextEditor.get()) ? TRUE : FALSE);
    return;
  }
  CGridCross* grid = GetGrid();
  cmdUI->Enable(grid != nullptr && grid->GetSelection()->GetCount() > 0 ? TRUE : FALSE);
}

void COutlineView::OnEditCopy() {
  if (IsEditing()) {
    if (CRichEditEx* control = m_pTextEditor->GetRichEdit()) control->Copy();
    return;
  }
  CopyTopics();
}

void COutlineView::OnEditCut() {
  if (IsEditing()) {
    // Cutting while a text is edited only ever cuts text: with nothing
    // selected in it there is nothing to cut, least of all the topics.
    if (!OutlineClipboardEditorHasSelection(m_pTextEditor.get())) return;
    CRichEditEx* control = m_pTextEditor->GetRichEdit();
    control->Copy();
    control->Clear();
    return;
  }
  CGridCross* grid = GetGrid();
  if (grid == nullptr || grid->GetSelection()->GetCount() == 0) return;
  // Topics whose copy failed stay where they are.
  if (CopyTopicsToClipboard()) grid->DeleteSelectedTopics();
}

CGroupObject* COutlineView::CollectSelectedTopics(CDoubleRect* bounds, CPageContext** pageContext) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  std::vector<int> rows;
  if (!grid->GetSelection()->GetSelectedRows(rows, true) || rows.empty()) return nullptr;
  std::unique_ptr<CGroupObject> group(new (std::nothrow) CGroupObject);
  if (group == nullptr) return nullptr;
  CPageContext* context = nullptr;
  // A copy that cannot be made takes the group and every copy so far.
  auto addClone = [&group](const CMapObject* topic) {
    CMapObject* clone = topic->Clone();
    if (clone == nullptr) return false;
    clone->m_TreeLevel = topic->m_TreeLevel;
    clone->SetGroup(group.get());
    group->AddChild(clone);
    return true;
  };
  for (int index : rows) {
    CGridCrossRow* row = grid->GetRow(index);
    CMapObject* topic = row != nullptr ? row->m_pData : nullptr;
    if (topic == nullptr) continue;
    if (!addClone(topic)) return nullptr;
    if (row->m_HasChildren && !row->m_Expanded) {
      CMapObjectArray descendants;
      topic->CollectDescendants(descendants);
      for (int i = 0; i < descendants.GetSize(); ++i)
        if (!addClone(descendants[i])) return nullptr;
    }
    context = topic->GetPageContext();
  }
  if (group->GetMemberCount() == 0) return nullptr;
  group->FitToChildren(context, nullptr);
  if (bounds != nullptr) {
    const CDoublePoint low = *group->GetBoundsCorner1();
    const CDoublePoint high = *group->GetBoundsCorner2();
    *bounds = CDoubleRect::FromLeftTopRightBottom(low.x, low.y, high.x, high.y);
  }
  if (pageContext != nullptr) *pageContext = context;
  return group.release();
}

CString COutlineView::BuildClipboardText(CMapObject* group) {
  CString text;
  if (group == nullptr) return text;
  const int count = group->GetMemberCount();
  int lowest = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const CMapObject* child = group->GetMember(i);
    if (child == nullptr) continue;
    lowest = any ? std::min(lowest, child->m_TreeLevel) : child->m_TreeLevel;
    any = true;
  }
  bool first = true;
  for (int i = 0; i < count; ++i) {
    CMapObject* child = group->GetMember(i);
    // A child without a text adds no line, and no line break either.
    if (child == nullptr || child->GetTextBlock(0) == nullptr) continue;
    if (!first) text += '\n';
    first = false;
    text += OutlineClipboardIndent(child->m_TreeLevel - lowest);
    text += child->GetText();
  }
  return text;
}

void COutlineView::CopyTopics() { CopyTopicsToClipboard(); }

bool COutlineView::CopyTopicsToClipboard() {
  CDoubleRect bounds;
  CGroupObject* group = nullptr;
  try {
    group = CollectSelectedTopics(&bounds, nullptr);
  } catch (const std::bad_alloc&) {
    group = nullptr;
  } catch (const CMemoryException&) {
    group = nullptr;
  }
  if (group == nullptr) {
    ShowOutOfMemoryMessage();
    return false;
  }
  const CString text = BuildClipboardText(group);
  CString rtf;
  if (CMapOperations* operations = GetMapOperations()) {
    CMapObjectArray children;
    for (int i = 0; i < group->GetMemberCount(); ++i) children.Add(group->GetMember(i));
    operations->WriteTopicsRtf(rtf, children);
  }
  const RECT source{static_cast<LONG>(bounds.left), static_cast<LONG>(bounds.top), static_cast<LONG>(bounds.right),
                    static_cast<LONG>(bounds.bottom)};
  return PutGroupOnClipboard(GetDocument(), group, &source, text, rtf);
}

// ---- Paste ----

void COutlineView::OnUpdateEditPaste(CCmdUI* cmdUI) {
  if (IsEditing()) {
    cmdUI->Enable(IsClipboardFormatAvailable(CF_TEXT));
    return;
  }
  BOOL enable = IsClipboardFormatAvailable(CF_TEXT);
  if (!enable) {
    COleDataObject data;
    enable = data.AttachClipboard() && data.IsDataAvailable(NativeDrawingFormat());
  }
  cmdUI->Enable(enable);
}

void COutlineView::OnEditPaste() {
  COleDataObject data;
  if (!data.AttachClipboard()) return;
  if (data.IsDataAvailable(NativeDrawingFormat())) {
    std::unique_ptr<CFile> file(data.GetFileData(NativeDrawingFormat()));
    if (file != nullptr) PasteNativeFile(file.get());
    return;
  }
  if (!data.IsDataAvailable(CF_TEXT)) return;
  CString text;
  BYTE charset = DEFAULT_CHARSET;
  if (!ReadClipboardText(data, text, charset) || text.IsEmpty()) return;
  PasteText(text, charset);
}

bool COutlineView::PasteNativeBytes(const void* bytes, size_t size) {
  CMemFile file(static_cast<BYTE*>(const_cast<void*>(bytes)), static_cast<UINT>(size));
  return PasteNativeFile(&file);
}

bool COutlineView::PasteNativeFile(CFile* file) {
  NativePasteStream stream;
  // Read whole before anything changes: bad data ends no edit.
  if (!ReadNativePasteReported(file, GetDocument(), NativePasteTail::None, stream)) return false;
  if (stream.carrier == nullptr) return false;
  if (IsEditing()) GetGrid()->CancelEdit();
  // The group owns the fonts from here and frees them with itself.
  stream.carrier->SetExtra(&CMapObjectExtras::m_pFontMap, stream.fonts.release());
  PasteTopicGroup(stream.carrier.get());
  return true;
}

CMapObject* COutlineView::GetPasteTarget() {
  CGridCross* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  int row = grid->GetCurrentRow();
  if (row < grid->GetFixedRowCount()) row = grid->GetFixedRowCount();
  CGridCrossRow* target = row < grid->GetRowCount() ? grid->GetRow(row) : nullptr;
  return target != nullptr ? target->m_pData : nullptr;
}

void COutlineView::PasteTopicGroup(CGroupObject* group) {
  CMapObject* target = GetPasteTarget();
  CMapOperations* operations = GetMapOperations();
  if (group == nullptr || target == nullptr || operations == nullptr) return;
  CMapObjectArray pasted;
  if (operations->PasteTopicsIntoTopic(group, target, pasted) == 0 || pasted.GetSize() == 0) return;
  SelectPastedTopics(pasted);
}

void COutlineView::SelectPastedTopics(const CMapObjectArray& topics) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr || topics.GetSize() == 0) return;
  // The rows of topics the map just got.
  RefreshOutline(TRUE);
  std::vector<CMapObject*> objects;
  for (int i = 0; i < topics.GetSize(); ++i) objects.push_back(topics[i]);
  grid->SelectObjects(objects.data(), static_cast<int>(objects.size()), objects.front());
}

void COutlineView::PasteText(const CString& text, BYTE charset) {
  CString pasted = text;
  RemoveChar(pasted, '\r');
  if (IsEditing()) {
    CRichEditEx* control = m_pTextEditor->GetRichEdit();
    if (control == nullptr) return;
    // The text keeps the caret's format in the charset it came in.
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    control->GetSelectionCharFormat(format);
    format.dwMask |= CFM_CHARSET;
    format.bCharSet = charset;
    control->ReplaceSelByCharset(pasted, format);
    return;
  }
  CMapObject* target = GetPasteTarget();
  CMapOperations* operations = GetMapOperations();
  if (target == nullptr || operations == nullptr) return;

  // One topic a line, all of them one step. A line indented by more tabs
  // than the line before hangs under it, as Copy wrote the levels.
  CMapObjectArray added;
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  std::vector<std::pair<int, CMapObject*>> parents{{-1, target}};
  int start = 0;
  while (start <= pasted.GetLength()) {
    int end = pasted.Find('\n', start);
    if (end < 0) end = pasted.GetLength();
    CString line = pasted.Mid(start, end - start);
    start = end + 1;
    int depth = 0;
    while (depth < line.GetLength() && line[depth] == '\t') ++depth;
    line = line.Mid(depth);
    if (line.IsEmpty()) continue;
    while (parents.size() > 1 && parents.back().first >= depth) parents.pop_back();
    const int before = added.GetSize();
    if (!operations->AddTopicWithText(line, charset, parents.back().second, added) || added.GetSize() == before)
      continue;
    parents.emplace_back(depth, added[added.GetSize() - 1]);
  }
  document->EndUndoStep();
  if (added.GetSize() == 0) return;
  SelectPastedTopics(added);

  // A single new topic opens for typing over its text at once.
  if (added.GetSize() != 1) return;
  CGridCross* grid = GetGrid();
  const int row = grid->FindObjectRow(added[0]);
  if (row < 0) return;
  grid->BeginEdit(row, kTopicsColumn, 0);
  if (IsEditing()) {
    if (CRichEditEx* control = m_pTextEditor->GetRichEdit()) control->SetSel(0, -1);
  }
}
