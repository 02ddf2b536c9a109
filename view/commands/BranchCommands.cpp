// The map view's branch commands: freeing a topic from its parent, moving
// the branches under a topic onto a page of their own, stripping symbols
// off topics and freeing objects attached to topics; with the services
// they share: the copy of a topic in another branch form and a new named
// page.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/BatchEditScope.h"
#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/StructureSupport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/commands/SymbolRows.h"
#include "view/mapview/CPlexarView.h"

using namespace topic_formulas;

namespace {

constexpr int kSpecialSymbol = 22;
constexpr int kFollowHyperlink = 5;
// How far Detach Branch moves a topic, right and down, at drawing scale 1.
constexpr double kDetachOffset = 33.0;
// Below the program's folder: the central theme a new page takes when the
// document has none.
constexpr char kThemeLibrary[] = "\\ZuduDaze\\0.pxl";

bool IsSymbolType(int type) { return type == kSpecialSymbol || element_type::IsSymbol(type); }

// The members Send to new page carries over to a main branch's copy.
bool IsCarriedMark(int type) { return IsSymbolType(type) || type == element_type::NumberMark; }

void ShowOutOfMemory() { AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION); }

CMapObject* CloneOrNull(const CMapObject* source) {
  if (source == nullptr) return nullptr;
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

bool IsMemberOf(const CMapObject* group, const CMapObject* object) {
  if (group == nullptr) return false;
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return true;
  return false;
}

// Whether the object lies in a page's tree: a member of its owning group.
bool IsPlaced(const CMapObject* object) { return IsMemberOf(object->GetOwningGroup(), object); }

// The group whose members Remove Symbols strips: a topic's body, which
// carries its symbols, or a plain group itself.
CMapObject* SymbolGroupOf(CMapObject* object) {
  if (object == nullptr) return nullptr;
  if (object->IsBranchTopic()) return object->GetTopicBody();
  return object->GetType() == 1 ? object : nullptr;
}

CString ThemeLibraryPath() {
  CString folder = PathFromNative(AfxGetModuleFolder().c_str());
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  return folder + kThemeLibrary;
}

// The page name a topic's text gives: every line break one blank, the
// ends trimmed.
CString PageNameFromText(CString text) {
  text.Replace("\r\n", " ");
  text.Replace("\r", " ");
  text.Replace("\n", " ");
  text.Trim();
  return text;
}

void ReportMissingMaster(int elementType) {
  const char* name = element_type::BranchMasterName(elementType);
  CString text = LoadText(IDS_SEND_TO_PAGE_MASTER_MISSING);
  text.Replace("%1", name != nullptr ? name : "?");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool HasMaster(int elementType) {
  const char* name = element_type::BranchMasterName(elementType);
  return name != nullptr && FindBranchTemplate(name) != nullptr;
}

// A new hyperlink to a page of the document.
std::unique_ptr<CHyperlink> PageLink(int pageId) {
  auto link = std::make_unique<CHyperlink>();
  link->m_Kind = kLinkKindPage;
  link->m_PageId = pageId;
  return link;
}

// One symbol of a first-level branch, remembered to be made again on its
// copy: its number and its name.
struct CarriedSymbol {
  int number;
  CString name;
};

// What Send to new page prepares before it changes anything: the new
// central theme, the tree of copies and the topics they stand for. Until
// the map builder has put them on the new page the copies are this
// record's; whatever is still on no page when it goes is freed with it.
struct BranchMove {
  BranchMove() = default;
  BranchMove(const BranchMove&) = delete;
  BranchMove& operator=(const BranchMove&) = delete;
  ~BranchMove() { Settle(); }

  // The copies on a page are the page's from now on; the others are freed.
  // Called before anything could free the page they went to.
  void Settle() {
    tree.reset();
    Settle(theme);
    for (CMapObject*& copy : topicCopies) Settle(copy);
  }

  CMapObject* theme = nullptr;
  std::unique_ptr<CTopicTree> tree;
  // Parallel lists: each copy and the topic it was made from, in tree order.
  std::vector<CMapObject*> topicCopies;
  std::vector<CMapObject*> sources;
  // The first-level copies and the symbols each is to carry.
  std::vector<std::pair<CMapObject*, std::vector<CarriedSymbol>>> firstLevel;
  bool failed = false;

 private:
  static void Settle(CMapObject*& copy) {
    if (copy == nullptr) return;
    if (!IsPlaced(copy)) {
      // The attached copies go first: each takes itself out of the list.
      while (copy->m_pAttachedObjects != nullptr && copy->m_pAttachedObjects->GetSize() > 0) {
        CMapObject* attached = (*copy->m_pAttachedObjects)[copy->m_pAttachedObjects->GetSize() - 1];
        if (IsPlaced(attached)) {
          copy->RemoveAttached(attached);
          attached->m_pAttachedTo = nullptr;
        } else {
          delete attached;
        }
      }
      delete copy;
    }
    copy = nullptr;
  }
};

}  // namespace

// ---- Detach Branch ----

void CPlexarView::OnDetachBranch() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  if (m_selection.GetSize() == 0) return;
  CMapObject* topic = m_selection[0]->m_pObject;
  if (topic == nullptr || topic->GetParent() == nullptr || topic->GetControlRowCount() < 2) return;
  CPlexarDoc* document = GetDocument();
  const double offset = kDetachOffset * document->m_Drawing.GetScale();

  BeginWaitCursor();
  document->BeginUndoStep();
  m_pPageContext->BeginBatchEdit(nullptr);
  CDoublePoint moved[2];
  for (int r = 0; r < 2; ++r) {
    const CControlRow* row = topic->GetControlRow(r);
    CDoublePoint page;
    topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    page.x += offset;
    page.y += offset;
    topic->WorldToLocal(&moved[r], page);
  }
  // Each cell's whole state goes into the step first: clearing the glued
  // first point rewrites the second, and a plain cell records nothing of
  // its own when cleared.
  CCell* cells[4] = {&topic->GetControlRow(0)->X, &topic->GetControlRow(0)->Y, &topic->GetControlRow(1)->X,
                     &topic->GetControlRow(1)->Y};
  for (CCell* cell : cells) topic->RecordCellUndo(cell);
  for (CCell* cell : cells) topic->ClearCellFormula(cell, 0);
  for (int r = 0; r < 2; ++r) {
    CControlRow* row = topic->GetControlRow(r);
    SetUnlessGuarded(row->X, moved[r].x);
    SetUnlessGuarded(row->Y, moved[r].y);
    m_pPageContext->CellChanged(&row->X, topic);
    m_pPageContext->CellChanged(&row->Y, topic);
  }
  m_pPageContext->EndBatchEdit();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_DETACH_BRANCH));
  document->EndUndoStep();

  m_pPageContext->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(FALSE, TRUE);
  EndWaitCursor();
}

void CPlexarView::OnUpdateDetachBranch(CCmdUI* cmdUI) {
  const CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  cmdUI->Enable(first != nullptr && first->GetParent() != nullptr);
}

// ---- Remove Symbols ----

void CPlexarView::OnRemoveSymbols() {
  if (m_selection.GetSize() == 0) return;
  CPlexarDoc* document = GetDocument();
  const double gap = 10 * document->m_Drawing.GetScale();
  BeginWaitCursor();
  document->BeginUndoStep();
  int removedAll = 0;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* group = SymbolGroupOf(m_selection[i]->m_pObject);
    if (group == nullptr) continue;
    double widths = 0;
    int count = 0;
    for (int m = group->GetMemberCount() - 1; m >= 0; --m) {
      CMapObject* member = group->GetMember(m);
      if (member == nullptr || !IsSymbolType(member->GetElementType())) continue;
      const double width = member->GetTransformCells()->Width.GetValue();
      if (DeleteObject(member, 1) != 0) continue;
      widths += width;
      ++count;
    }
    if (count == 0) continue;
    removedAll += count;
    NarrowSymbolHolder(m_pPageContext, group, widths + count * gap);
  }
  // Topics without symbols leave no step that would undo nothing.
  if (removedAll == 0) {
    document->CancelUndoStep();
  } else {
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_REMOVE_SYMBOLS));
    document->EndUndoStep();
  }
  EndWaitCursor();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateRemoveSymbols(CCmdUI* cmdUI) {
  BOOL enable = FALSE;
  for (int i = 0; i < m_selection.GetSize() && enable == FALSE; ++i) {
    const CMapObject* object = m_selection[i]->m_pObject;
    enable = object != nullptr && object->GetType() == 1 && object->GetMemberCount() > 1;
  }
  cmdUI->Enable(enable);
}

// ---- Detach Object From Branch ----

void CPlexarView::DetachAttachedObjects(CMapObject* object) {
  if (object != nullptr && m_pMapOperations != nullptr) m_pMapOperations->DetachAttachments(object);
}

void CPlexarView::OnDetachObjectFromBranch() {
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object != nullptr && object->IsAttached()) DetachAttachedObjects(object);
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateDetachObjectFromBranch(CCmdUI* cmdUI) {
  BOOL enable = FALSE;
  for (int i = 0; i < m_selection.GetSize() && enable == FALSE; ++i) {
    const CMapObject* object = m_selection[i]->m_pObject;
    enable = object != nullptr && object->IsAttached();
  }
  cmdUI->Enable(enable);
}

// ---- A topic in another form ----

CMapObject* CPlexarView::CopyTopicAsForm(CMapObject* topic, int elementType) {
  if (topic == nullptr) return nullptr;
  CMapObject* copy = nullptr;
  if (elementType == topic->GetElementType()) {
    copy = CloneOrNull(topic);
    if (copy == nullptr) return nullptr;
  } else {
    const char* name = element_type::BranchMasterName(elementType);
    copy = CloneOrNull(name != nullptr ? FindBranchTemplate(name) : nullptr);
    if (copy == nullptr) return nullptr;
    copy->SetGroup(topic->GetOwningGroup());
    copy->SetPageContext(m_pPageContext);
    copy->SetLayer(topic->m_LayerIndex, false, true);
    copy->SetWorldTransform(&topic->m_WorldTransform);
    copy->SetObjectId(topic->GetObjectId());
    copy->SetElementType(elementType);
    {
      // The copy is on no page: none of this belongs in an undo step.
      RecordingPause pause(GetDocument()->m_Drawing.GetUndoList());
      CopyTopicLook(topic, copy, elementType);
    }
    copy->SetExtra(&CMapObjectExtras::m_Description, topic->PeekExtras().m_Description);
  }
  if (topic->m_pAttachedObjects != nullptr) {
    for (int i = 0; i < topic->m_pAttachedObjects->GetSize(); ++i) {
      CMapObject* attached = CloneOrNull((*topic->m_pAttachedObjects)[i]);
      if (attached == nullptr) continue;
      if (copy->AddAttached(attached))
        attached->m_pAttachedTo = copy;
      else
        delete attached;
    }
  }
  return copy;
}

// ---- Pages ----

CMapPage* CPlexarView::MakeNamedPage(LPCTSTR name) {
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  const int count = drawing.GetPageCount();
  std::unique_ptr<CMapPage> page;
  try {
    page = std::make_unique<CMapPage>();
    auto* root = new CGroupObject;
    page->SetRootGroup(root);
    root->SetPageContext(m_pPageContext);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  page->SetDocument(document);
  CString text = name != nullptr ? CString(name) : CString();
  if (text.IsEmpty()) text.Format("%s-%d", static_cast<const char*>(LoadText(IDS_PAGE)), count + 1);
  page->SetName(text);
  page->SetPageValue(count);
  page->SetPageId(drawing.TakeNextPageId());
  return page.release();
}

void CPlexarView::AppendAndShowPage(CMapPage* page) {
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  SavePageViewState(drawing.GetPage(m_nCurPage));
  drawing.AddPage(page);
  m_nCurPage = drawing.GetPageCount() - 1;
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    auto* view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
    ILayerBar* bar = view != nullptr ? view->GetLayerBar() : nullptr;
    if (bar == nullptr) continue;
    bar->AddTab(drawing.GetPageName(m_nCurPage), m_nCurPage, view == this ? TRUE : FALSE);
    if (view == this) bar->SelectTab(m_nCurPage);
  }
  GoToPage(m_nCurPage);
  UpdatePageCombo();
  UpdateScrollBars();
}

void CPlexarView::AddNamedPage(LPCTSTR name) {
  if (CMapPage* page = MakeNamedPage(name))
    AppendAndShowPage(page);
  else
    ShowOutOfMemory();
}

// ---- Send to new page ----

void CPlexarView::OnUpdateSendToNewPage(CCmdUI* cmdUI) {
  const CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  cmdUI->Enable(first != nullptr && first->IsBranchTopic());
}

void CPlexarView::OnSendToNewPage() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CMapObject* topic = nullptr;
  for (int i = 0; i < m_selection.GetSize() && topic == nullptr; ++i)
    if (CMapObject* object = m_selection[i]->m_pObject; object != nullptr && object->IsBranchTopic()) topic = object;
  if (topic == nullptr || m_pRootGroup == nullptr || m_pPageContext == nullptr) return;
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  CMapStyle& style = drawing.GetMapStyle();
  const int mainForm = style.GetTopicMaster();
  const int subForm = style.GetSubTopicMaster();
  // Nothing may change before every copy can be made.
  for (const int form : {mainForm, subForm}) {
    if (!HasMaster(form)) {
      ReportMissingMaster(form);
      return;
    }
  }

  // The new central theme: the page's own, the document's, else the first
  // item of the themes library.
  CMapObject* themeTemplate = nullptr;
  for (int i = 0; i < m_pRootGroup->GetMemberCount() && themeTemplate == nullptr; ++i)
    if (CMapObject* member = m_pRootGroup->GetMember(i); member->GetElementType() == element_type::CentralTheme)
      themeTemplate = member;
  if (themeTemplate == nullptr) themeTemplate = document->FindCentralTheme();
  CShapeLibrary scratch;
  scratch.Init();
  bool fromLibrary = false;
  if (themeTemplate == nullptr) {
    const CString path = ThemeLibraryPath();
    // A file that cannot be read is reported by the reader itself.
    int loaded = 0;
    try {
      loaded = scratch.LoadFromFile(path);
    } catch (CFileException& e) {
      // A file that cannot be opened is reported as one that cannot be read.
      e.Delete();
      CString text = LoadText(IDS_CANT_LOAD_LIBRARY);
      text += " ";
      text += PathFileName(path);
      ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
    }
    if (!loaded) return;
    const CLibraryItem* item = scratch.GetItem(0);
    themeTemplate = item != nullptr ? item->GetObject() : nullptr;
    if (themeTemplate == nullptr) {
      CString text = LoadText(IDS_CANT_LOAD_LIBRARY);
      text += " ";
      text += PathFileName(path);
      ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
      return;
    }
    fromLibrary = true;
  }

  CMapPage* currentPage = m_pPageContext->GetCurrentPage();
  BranchMove move;
  try {
    move.theme = themeTemplate->Clone();
    if (move.theme == nullptr) {
      ShowOutOfMemory();
      return;
    }
    CMapObject* theme = move.theme;
    theme->SetGroup(m_pRootGroup);
    CShapeCellBlock& cells = *theme->GetTransformCells();
    cells.OriginX.ClearFormula();
    cells.OriginY.ClearFormula();
    SetUnlessGuarded(cells.OriginX, 0);
    SetUnlessGuarded(cells.OriginY, 0);
    CTextBlock* themeText = TextBlockOf(theme);
    CTextBlock* topicText = TextBlockOf(topic);
    if (themeText != nullptr && topicText != nullptr) themeText->CopyFrom(*topicText, 1);
    delete theme->m_pHyperlink;
    theme->m_pHyperlink = PageLink(currentPage != nullptr ? currentPage->GetPageId() : -1).release();
    {
      CUndoAction follow(UndoDblClickAction, theme,
                         std::make_unique<CDblClickUndoRecord>(kFollowHyperlink, theme->PeekExtras().m_DblClickArg));
      document->ApplyUndoAction(&follow, TRUE);
    }
    theme->SetExtra(&CMapObjectExtras::m_Description, topic->PeekExtras().m_Description);
    if (fromLibrary) {
      CMapObjectArray placed;
      placed.Add(theme);
      document->MergeFonts(placed, &scratch.m_FontTable);
    }
    move.tree = std::make_unique<CTopicTree>(theme);

    // The first level as main branches; symbols are remembered only here.
    std::vector<std::pair<CTopicTreeNode*, CMapObject*>> level;
    CMapObjectArray& children = topic->ArrangeChildren(true);
    for (int i = 0; i < children.GetSize(); ++i) {
      CMapObject* child = children[i];
      if (child == nullptr) continue;
      CMapObject* copy = CopyTopicAsForm(child, mainForm);
      if (copy == nullptr) AfxThrowMemoryException();
      move.topicCopies.push_back(copy);
      move.sources.push_back(child);
      CTopicTreeNode* root = move.tree->GetRoot();
      root->AddChild(copy);
      level.emplace_back(root->GetChild(root->GetSize() - 1), child);
      std::vector<CarriedSymbol> symbols;
      if (CMapObject* body = child->GetTopicBody()) {
        for (int m = 0; m < body->GetMemberCount(); ++m) {
          const CMapObject* member = body->GetMember(m);
          if (member != nullptr && IsCarriedMark(member->GetElementType()))
            symbols.push_back({member->GetElementType(), member->PeekExtras().m_DblClickText});
        }
      }
      if (!symbols.empty()) move.firstLevel.emplace_back(copy, std::move(symbols));
    }
    // Then breadth first, level by level, as sub-branches; a list of our
    // own rather than recursion, for maps thousands of levels deep.
    while (!level.empty()) {
      std::vector<std::pair<CTopicTreeNode*, CMapObject*>> next;
      for (auto& [node, source] : level) {
        CMapObjectArray& below = source->ArrangeChildren(true);
        for (int i = 0; i < below.GetSize(); ++i) {
          CMapObject* child = below[i];
          if (child == nullptr) continue;
          CMapObject* copy = CopyTopicAsForm(child, subForm);
          if (copy == nullptr) AfxThrowMemoryException();
          move.topicCopies.push_back(copy);
          move.sources.push_back(child);
          node->AddChild(copy);
          next.emplace_back(node->GetChild(node->GetSize() - 1), child);
        }
      }
      level = std::move(next);
    }
  } catch (CException& e) {
    e.Delete();
    ShowOutOfMemory();
    return;
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return;
  }

  // The page is made before anything leaves the map: when it cannot be,
  // the map stays as it was.
  CString name = PageNameFromText(topic->GetText());
  std::unique_ptr<CMapPage> page(MakeNamedPage(name));
  if (page == nullptr) {
    ShowOutOfMemory();
    return;
  }
  const int pageId = page->GetPageId();
  const int pageCount = drawing.GetPageCount();

  BeginWaitCursor();
  document->BeginUndoStep();
  auto moveBranches = [&]() {
    {
      // The map left behind is laid out again, as Delete lays it out: its
      // root's bounds, which the file keeps, no longer reach the branches
      // that went.
      CBatchEditScope batch(m_pPageContext);
      // The deepest first: Undo brings each parent back before its
      // children, whose branch formulas find it there.
      for (auto at = move.sources.rbegin(); at != move.sources.rend(); ++at) {
        CMapObject* source = *at;
        if (source->m_pAttachedObjects != nullptr) {
          for (int i = source->m_pAttachedObjects->GetSize() - 1; i >= 0; --i) {
            if (i >= source->m_pAttachedObjects->GetSize()) continue;
            DeleteObject((*source->m_pAttachedObjects)[i], 1);
          }
        }
        DeleteObject(source, 1);
      }
      m_pPageContext->SetPendingLayout(m_pRootGroup);
      batch.End();
    }

    document->AddUndoAction(
        std::make_unique<CUndoAction>(UndoRemovePage, nullptr, std::make_unique<CPageIndexUndoRecord>(pageCount, 0)));
    if (topic->GetDblClickAction() != kFollowHyperlink) {
      document->AddUndoAction(std::make_unique<CUndoAction>(
          UndoDblClickAction, topic,
          std::make_unique<CDblClickUndoRecord>(topic->m_DblClickAction, topic->PeekExtras().m_DblClickArg)));
      CUndoAction follow(UndoDblClickAction, topic,
                         std::make_unique<CDblClickUndoRecord>(kFollowHyperlink, topic->PeekExtras().m_DblClickArg));
      document->ApplyUndoAction(&follow, TRUE);
    }
    // A topic keeps its link where every other link command puts it and
    // where a reopened map has it: on the object that holds its text, with
    // a copy on its body, and none on the topic group itself. The step
    // keeps the links all three had.
    CMapObject* figure = topic->GetTextFigure();
    if (figure == nullptr) figure = topic;
    CMapObject* body = topic->GetTopicBody();
    std::vector<std::pair<CMapObject*, bool>> linked{{figure, true}, {body, true}, {topic, false}};
    std::vector<CMapObject*> done;
    for (auto [object, links] : linked) {
      if (object == nullptr || std::find(done.begin(), done.end(), object) != done.end()) continue;
      done.push_back(object);
      std::unique_ptr<CHyperlink> previous(object->m_pHyperlink);
      object->m_pHyperlink = links ? PageLink(pageId).release() : nullptr;
      document->AddUndoAction(
          std::make_unique<CUndoAction>(UndoEditHyperlink, object, std::make_unique<CHyperlinkUndoRecord>(std::move(previous))));
    }

    AppendAndShowPage(page.release());

    // The main branches take these values of the style, their copies'
    // other formats staying as they were.
    for (CStyleValue* value : {&style.sub_line_color, &style.sub_line_width, &style.sub_line_style,
                               &style.topic_line_color, &style.topic_line_width, &style.topic_line_style,
                               &style.topic_fill_fore, &style.topic_fill_back, &style.topic_fill_pattern})
      value->MarkChanged();
    GenerateMap(move.tree.get(), 0);

    if (m_pMapOperations != nullptr) m_pMapOperations->SetPageContext(m_pPageContext);
    for (auto& [copy, symbols] : move.firstLevel) {
      CMapObject* body = IsPlaced(copy) ? copy->GetTopicBody() : nullptr;
      if (body == nullptr || m_pMapOperations == nullptr) continue;
      for (const CarriedSymbol& carried : symbols) {
        CMapObject* symbolTemplate = GetSymbolTemplate(carried.number);
        if (symbolTemplate == nullptr) continue;
        CMapObject* symbol = CloneOrNull(symbolTemplate);
        if (symbol == nullptr) {
          ShowOutOfMemory();
          break;
        }
        symbol->SetElementType(carried.number);
        symbol->SetExtra(&CMapObjectExtras::m_DblClickText, carried.name);
        m_pMapOperations->AddSymbol(symbol, body, 0);
        if (!IsMemberOf(body, symbol)) delete symbol;
      }
    }
  };
  try {
    moveBranches();
  } catch (CException& e) {
    e.Delete();
    move.failed = true;
  } catch (const std::bad_alloc&) {
    move.failed = true;
  }
  if (move.failed) {
    // Whatever went, comes back: the branches, the links and the page.
    move.Settle();
    document->RollBackOpenStep();
    document->CancelUndoStep();
    EndWaitCursor();
    ShowOutOfMemory();
    document->RedrawAllViews(FALSE, TRUE);
    return;
  }
  document->EndUndoStep();
  EndWaitCursor();
  document->RedrawAllViews(FALSE, TRUE);
}
