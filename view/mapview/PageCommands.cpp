// The Page menu of the map view: add, delete, reorder, rename and go to
// pages, keeping the page list, every map view's page tabs and the page
// combo box in step.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/BatchEditScope.h"
#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "dialogs/CDeletePageDialog.h"
#include "dialogs/CGoToPageDialog.h"
#include "dialogs/CPagePropDialog.h"
#include "dialogs/CReorderPagesDialog.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/TextFitting.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// RelayoutAllPages in PageBinding.cpp compares GetElementType with the same number, written out
// there, so the two must change together.
constexpr int kCentralTheme = 1;
// Below the program's folder.
constexpr char kThemeLibrary[] = "\\ZuduDaze\\0.pxl";

void PageCommandsShowOutOfMemory() { ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_ICONEXCLAMATION); }

// Every map view of the document, the calling one included.
std::vector<CPlexarView*> MapViewsOf(CPlexarDoc* document) {
  // Views are gathered before anyone acts on them, so callers loop over a fixed list. The cast
  // drops views of other kinds.
  std::vector<CPlexarView*> views;
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    if (auto* view = dynamic_cast<CPlexarView*>(document->GetNextView(position))) views.push_back(view);
  }
  return views;
}

// Names are appended, so the array must come in empty for entry i to be the name of page i.
void FillPageNames(CPlexarDoc* document, CStringArray& names) {
  for (int i = 0; i < document->m_Drawing.GetPageCount(); ++i) names.Add(document->GetPageName(i));
}

// Empties the list from its end, then adds the pages in the given order. The caller must have
// collected the page pointers beforehand, because for a moment the drawing lists no page at all.
void SetPageList(CDrawing& drawing, const std::vector<CMapPage*>& pages) {
  while (drawing.GetPageCount() > 0) drawing.RemovePage(drawing.GetPage(drawing.GetPageCount() - 1));
  for (CMapPage* page : pages) drawing.AddPage(page);
}

CString ThemeLibraryPath() {
  CString folder = PathFromNative(AfxGetModuleFolder().c_str());
  // The library constant starts with its own separator, so trailing ones are cut first: a folder
  // ending in "app//" loses both. A folder that is a lone separator stays as it is, because the
  // loop stops at length 1.
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  return folder + kThemeLibrary;
}

// Formulas of a copy belong to no page yet: members are readied first, so
// that the object's own formulas find theirs compiled.
void BindMembersFirst(CMapObject* object, CPageContext* context) {
  for (int i = 0; i < object->GetMemberCount(); ++i) BindMembersFirst(object->GetMember(i), context);
  object->BindToPage(context, nullptr);
}

// Turns a failed copy into null, so that OnPageAdd can still finish with a page that has no theme.
// Exceptions other than these two kinds pass through to the caller.
CMapObject* CloneOrNull(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

}  // namespace

// ---- Add ----

void CPlexarView::OnPageAdd() {
  std::unique_ptr<CPagePropDialog> dialog = CreateDialogOnHeap<CPagePropDialog>();
  if (dialog == nullptr) {
    PageCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  const int count = drawing.GetPageCount();
  // Never the number of a page still there, even after deletions.
  int number = count;
  // Page values count from 0 and may have gaps. With three pages valued 0, 1 and 4, number starts
  // at 3 and ends at 5, and the proposed name ends in "-6".
  for (int i = 0; i < count; ++i) number = std::max(number, drawing.GetPage(i)->GetPageValue() + 1);
  CString defaultName;
  defaultName.Format("%s-%d", static_cast<const char*>(LoadText(IDS_PAGE)), number + 1);
  dialog->m_PageName = defaultName;
  if (dialog->DoModal() == IDOK) {
    auto page = std::make_unique<CMapPage>();
    auto* root = new CGroupObject;
    page->SetRootGroup(root);
    root->SetPageContext(m_pPageContext);
    page->SetDocument(document);
    // The proposed name is the page's number speaking: the page stays
    // unnamed, so that its name follows its position after renumbering.
    if (dialog->m_PageName != defaultName) page->SetName(dialog->m_PageName);
    page->SetPageValue(number);
    // The id, unlike the index, stays with the page when others are moved or deleted. Links to a
    // page and its remembered view state are found by it.
    page->SetPageId(drawing.TakeNextPageId());

    CMapObject* theme = nullptr;
    // The theme to copy is looked for on the page still shown, then in the whole document, and
    // only then in the library file. This has to happen before GoToPage below, which points
    // m_pRootGroup at the new, empty page.
    for (int i = 0; m_pRootGroup != nullptr && i < m_pRootGroup->GetMemberCount() && theme == nullptr; ++i) {
      CMapObject* member = m_pRootGroup->GetMember(i);
      if (member->GetElementType() == kCentralTheme) theme = member;
    }
    if (theme == nullptr) theme = document->FindCentralTheme();
    // Declared out here because theme may point to an object the library handed out, and the font
    // table is read again once the copy is placed.
    std::unique_ptr<CShapeLibrary> library;
    if (theme == nullptr) {
      library = std::make_unique<CShapeLibrary>();
      library->Init();
      const CString path = ThemeLibraryPath();
      // Stays 0 when opening the file throws, so the check for an empty library is skipped and the
      // user sees one message, not two.
      int loaded = 0;
      try {
        loaded = library->LoadFromFile(path);
      } catch (CFileException& e) {
        // A file that cannot be opened is reported as one that cannot be read.
        e.Delete();
        CString text = LoadText(IDS_CANT_LOAD_LIBRARY);
        text += " ";
        text += PathFileName(path);
        ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
      }
      if (loaded) {
        CLibraryItem* item = library->GetItem(0);
        theme = item != nullptr ? item->GetObject() : nullptr;
        // A library that holds no theme is reported like one that could not
        // be read; the page comes without a theme.
        if (theme == nullptr) {
          CString text = LoadText(IDS_CANT_LOAD_LIBRARY);
          text += " ";
          text += PathFileName(path);
          ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
        }
      }
    }

    document->BeginUndoStep();
    // The undo of adding a page is removing it. The index recorded is count, the place the new
    // page is about to take at the end of the list.
    document->AddUndoAction(
        std::make_unique<CUndoAction>(UndoRemovePage, nullptr, std::make_unique<CPageIndexUndoRecord>(count, 0)));
    document->EndUndoStep();

    SavePageViewState(drawing.GetPage(m_nCurPage));
    // From here the drawing's list holds the page. Until this point an early exit would have freed
    // it through the unique_ptr.
    CMapPage* added = page.release();
    drawing.AddPage(added);
    // Set before the loop, so that this view's bar selects the new tab while the bars of the other
    // views stay on the page they show.
    m_nCurPage = count;
    for (CPlexarView* view : MapViewsOf(document)) {
      ILayerBar* bar = view->GetLayerBar();
      if (bar == nullptr) continue;
      bar->AddTab(drawing.GetPageName(count), count, TRUE);
      bar->SelectTab(view->m_nCurPage);
    }
    GoToPage(m_nCurPage);

    // m_pRootGroup is now the new page's group, since GoToPage has switched it. Without a theme,
    // or when copying fails, the page simply stays empty.
    CMapObject* copy = theme != nullptr && m_pRootGroup != nullptr ? CloneOrNull(theme) : nullptr;
    if (copy != nullptr) {
      copy->SetGroup(m_pRootGroup);
      copy->SetPageContext(m_pPageContext);
      m_pRootGroup->AddChild(copy);
      copy->AssignObjectId();
      copy->SetLayer(drawing.GetCurrentLayer(), false, true);
      CShapeCellBlock& cells = *copy->GetTransformCells();
      // The copy brings along the position it had on its source page. Its origin formulas are
      // dropped and the origin is put at the page's centre: a page 2000 by 1000 gives 1000 and
      // 500. A cell that still has the CellUserFormula state keeps its value.
      cells.OriginX.ClearFormula();
      cells.OriginY.ClearFormula();
      copy->SetWorldTransform(nullptr);
      if (!cells.OriginX.HasState(CellUserFormula)) cells.OriginX.SetDouble(m_pPageContext->GetPageWidth() / 2);
      if (!cells.OriginY.HasState(CellUserFormula)) cells.OriginY.SetDouble(m_pPageContext->GetPageHeight() / 2);
      CMapObjectArray placed;
      placed.Add(copy);
      // Needed only for a theme from the library file, whose fonts are listed in the library's own
      // table. A theme copied within the document skips this.
      if (library != nullptr) document->MergeFonts(placed, &library->m_FontTable);
      BindMembersFirst(copy, m_pPageContext);
      {
        CBatchEditScope batch(m_pPageContext);
        text_fitting::FitThemeToText(*copy);
      }
      // Laid out now, as a redo of the page or an open lays out its text.
      copy->LayoutText();
      m_pRootGroup->UpdateChildrenGeometry();
      m_pRootGroup->ComputeChildrenBounds();
      copy->UpdateHandleState();
      AddToSelection(copy, 1, 1);
    }
    InvalidateView();
  }
  // Reached after Cancel as well. The dialog object is gone before the combo box and the views are
  // refreshed.
  dialog.reset();
  UpdatePageCombo();
  document->RedrawAllViews(0, 0);
}

void CPlexarView::OnUpdatePageAdd(CCmdUI* cmdUI) { cmdUI->Enable(m_pEditedShape == nullptr); }

// ---- Delete ----

void CPlexarView::OnPageDelete() {
  std::unique_ptr<CDeletePageDialog> dialog = CreateDialogOnHeap<CDeletePageDialog>();
  if (dialog == nullptr) {
    PageCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  CStringArray names;
  FillPageNames(document, names);
  dialog->m_PageCount = drawing.GetPageCount();
  // The dialog gets a pointer, not a copy, so names must live until DoModal has returned.
  dialog->m_pPageNames = &names;
  dialog->m_SelectedPage = m_nCurPage;
  dialog->m_UpdateNames = 1;
  // A document keeps at least one page, whatever the dialog answers.
  if (dialog->DoModal() == IDOK && dialog->m_SelectedPage >= 0 && dialog->m_SelectedPage < drawing.GetPageCount() &&
      drawing.GetPageCount() >= 2)
    DeletePage(dialog->m_SelectedPage, dialog->m_UpdateNames);
  dialog.reset();
  UpdatePageCombo();
  document->RedrawAllViews(0, 0);
}

// Expects a valid index and at least two pages. OnPageDelete checks both before calling, and
// nothing here checks them again.
void CPlexarView::DeletePage(int index, int renamePages) {
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  CMapPage* page = drawing.GetPage(index);
  const int pageId = page->GetPageId();
  CMapObjectArray links;
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    // Links on the deleted page itself are left out: they leave the document together with it.
    CMapObject* root = i != index ? drawing.GetPage(i)->GetRootGroup() : nullptr;
    if (root != nullptr) root->CollectPageReferences(pageId, links);
  }
  // Nothing has been changed so far, so any answer but Yes leaves the document and the selection
  // as they were.
  if (links.GetSize() > 0 && ShowPrompt(LoadText(IDS_PAGE_LINKS_CLEARED), CString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (m_nCurPage == index) ClearSelection(-1);

  document->BeginUndoStep();
  // The record takes the page only once the page leaves the list: until
  // then a record thrown away with its step must not free a page the
  // document still holds.
  CPageUndoRecord* record = nullptr;
  try {
    ClearLinksToPage(pageId, links);
    auto made = std::make_unique<CPageUndoRecord>(nullptr, index, static_cast<BYTE>(renamePages != 0));
    // The record moves into the undo action on the next line. This plain pointer is the only way
    // left to hand it the page afterwards.
    record = made.get();
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoInsertPage, nullptr, std::move(made)));
  } catch (...) {
    // The links cleared so far come back before the step goes; should
    // that fail too, the step still goes.
    try {
      document->RollBackOpenStep();
    } catch (...) {
    }
    document->CancelUndoStep();
    InvalidateView();
    PageCommandsShowOutOfMemory();
    return;
  }
  record->m_pPage = page;
  document->EndUndoStep();

  // Views opened on the page's objects are closed while the page is still in the list.
  if (CMapObject* root = page->GetRootGroup()) {
    for (int i = 0; i < root->GetMemberCount(); ++i) document->CloseViewsOfObject(root->GetMember(i));
    document->CloseCollectedViews();
  }
  // Takes the page out of the list without ending its life: the undo record refers to it now, and
  // the loop below still reads its id.
  drawing.RemovePage(page);

  for (CPlexarView* view : MapViewsOf(document)) {
    if (view->m_nCurPage == index) {
      // GoToPage saves nothing for a page that has left the list, so the state of the deleted page
      // is saved here explicitly.
      view->SavePageViewState(page);
      // The view moves to the page before. At index 0 it stays at 0 and shows the page that has
      // moved up into that place.
      if (view->m_nCurPage > 0) --view->m_nCurPage;
      view->GoToPage(view->m_nCurPage);
    } else if (view->m_nCurPage > index) {
      // The view keeps its page under a smaller index: with page 1 deleted, a view at 3 goes to 2.
      // Its state is saved first because GoToPage restores the remembered one, and an older entry
      // would make zoom and scroll position jump.
      --view->m_nCurPage;
      view->SavePageViewState(drawing.GetPage(view->m_nCurPage));
      view->GoToPage(view->m_nCurPage);
    }
    if (ILayerBar* bar = view->GetLayerBar()) bar->RemoveTab(index);
  }

  if (renamePages != 0) {
    // Values follow the positions again, so pages without a name of their own are numbered without
    // a gap. The tabs are renamed only after this, as they show the names that result.
    for (int i = 0; i < drawing.GetPageCount(); ++i) drawing.GetPage(i)->SetPageValue(i);
    for (CPlexarView* view : MapViewsOf(document))
      if (view->GetLayerBar() != nullptr) view->RefreshPageTabs();
  } else if (ILayerBar* bar = GetLayerBar()) {
    for (int i = index; i < drawing.GetPageCount(); ++i) bar->RenameTab(i, drawing.GetPageName(i));
    bar->SelectTab(m_nCurPage);
  }
  InvalidateView();
}

void CPlexarView::OnUpdatePageDelete(CCmdUI* cmdUI) {
  cmdUI->Enable(GetDocument()->m_Drawing.GetPageCount() >= 2 && m_pEditedShape == nullptr);
}

// ---- Reorder ----

void CPlexarView::OnPageReorder() {
  std::unique_ptr<CReorderPagesDialog> dialog = CreateDialogOnHeap<CReorderPagesDialog>();
  if (dialog == nullptr) {
    PageCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  const int count = drawing.GetPageCount();
  CStringArray names;
  FillPageNames(document, names);
  CArray<int, int> order;
  // Starts as the unchanged order. The dialog rearranges this array through the pointer, and after
  // Cancel it is dropped unused.
  for (int i = 0; i < count; ++i) order.Add(i);
  dialog->m_PageCount = count;
  dialog->m_pPageNames = &names;
  dialog->m_UpdateNames = 1;
  dialog->m_pPageOrder = &order;
  dialog->m_SelectedPage = m_nCurPage;
  if (dialog->DoModal() == IDOK) ReorderPages(order, dialog->m_UpdateNames);
  dialog.reset();
  UpdatePageCombo();
  document->RedrawAllViews(0, 0);
}

// Entry i of order is the old index of the page that comes to place i. For pages A, B, C the order
// 2, 0, 1 gives C, A, B.
void CPlexarView::ReorderPages(const CArray<int, int>& order, int renamePages) {
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  const int count = drawing.GetPageCount();
  // Only an arrangement of the pages there are is taken: anything else
  // would lose or double a page.
  if (order.GetSize() != count) return;
  // Checked completely before anything is touched. An order 0, 0, 2 is refused at its second
  // entry, because page 0 has been seen already.
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    const int j = order[i];
    if (j < 0 || j >= count || seen[static_cast<size_t>(j)]) return;
    seen[static_cast<size_t>(j)] = true;
  }

  auto record = std::make_unique<CPageOrderUndoRecord>();
  for (int i = 0; i < count; ++i) {
    // Old order and old values are both recorded, since renumbering below overwrites the values.
    record->m_Pages.push_back(drawing.GetPage(i));
    record->m_Numbers.push_back(drawing.GetPage(i)->GetPageValue());
  }
  // A copy, because the record itself is moved into the undo action and can no longer be read
  // here.
  const std::vector<CMapPage*> before = record->m_Pages;
  document->BeginUndoStep();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoPageOrder, nullptr, std::move(record)));
  document->EndUndoStep();

  std::vector<CMapPage*> after(before);
  for (int i = 0; i < count; ++i) after[static_cast<size_t>(i)] = before[static_cast<size_t>(order[i])];
  SetPageList(drawing, after);

  // Every map view goes on showing the page it showed, under its new index.
  const std::vector<CPlexarView*> views = MapViewsOf(document);
  for (CPlexarView* view : views) {
    const int shown = view->m_nCurPage;
    if (shown < 0 || shown >= count) continue;
    // Looked up by page, not computed from order. With the order 2, 0, 1 a view that showed B at
    // index 1 goes on at index 2.
    view->m_nCurPage = drawing.IndexOfPage(before[static_cast<size_t>(shown)]);
  }

  if (renamePages != 0) {
    for (int i = 0; i < count; ++i) drawing.GetPage(i)->SetPageValue(i);
    for (CPlexarView* view : views)
      if (view->GetLayerBar() != nullptr) view->RefreshPageTabs();
  } else {
    for (CPlexarView* view : views) {
      ILayerBar* bar = view->GetLayerBar();
      if (bar == nullptr) continue;
      // Page values stay, so only places that received another page need a new tab text.
      for (int i = 0; i < count; ++i)
        if (order[i] != i) bar->RenameTab(i, drawing.GetPageName(i));
      bar->SelectTab(view->m_nCurPage);
    }
  }
  ApplyScrollRanges();
  document->SetModifiedFlag();
  InvalidateView();
}

void CPlexarView::OnUpdatePageReorder(CCmdUI* cmdUI) {
  cmdUI->Enable(GetDocument()->m_Drawing.GetPageCount() >= 2 && m_pEditedShape == nullptr);
}

// ---- Properties ----

void CPlexarView::OnPageProperties() {
  std::unique_ptr<CPagePropDialog> dialog = CreateDialogOnHeap<CPagePropDialog>();
  if (dialog == nullptr) {
    PageCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  dialog->m_PageName = drawing.GetPageName(m_nCurPage);
  if (dialog->DoModal() == IDOK) {
    if (CMapPage* page = drawing.GetPage(m_nCurPage)) {
      // Renaming is not undoable: no action is recorded.
      page->SetName(dialog->m_PageName);
      // The tabs of every map view carry this page's name at the same index, so all of them are
      // renamed, not just this view's.
      for (CPlexarView* view : MapViewsOf(document))
        if (ILayerBar* bar = view->GetLayerBar()) bar->RenameTab(m_nCurPage, drawing.GetPageName(m_nCurPage));
      // The text goes back in unchanged: the call is made for what SetTitle sets off, not for a
      // new title.
      document->SetTitle(document->GetTitle());
      document->SetModifiedFlag();
      document->RedrawAllViews(0, 0);
      ApplyScrollRanges();
    }
    document->RedrawAllViews(0, 0);
  }
  dialog.reset();
  document->RedrawAllViews(0, 0);
  UpdatePageCombo();
}

void CPlexarView::OnUpdatePageProperties(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

// ---- Go To ----

void CPlexarView::OnPageGoTo() {
  std::unique_ptr<CGoToPageDialog> dialog = CreateDialogOnHeap<CGoToPageDialog>();
  if (dialog == nullptr) {
    PageCommandsShowOutOfMemory();
    return;
  }
  CPlexarDoc* document = GetDocument();
  CStringArray names;
  FillPageNames(document, names);
  dialog->m_PageCount = document->m_Drawing.GetPageCount();
  dialog->m_CurrentPage = m_nCurPage;
  dialog->m_pPageNames = &names;
  // Cancel becomes -1, which the range check below rejects. Choosing the page already shown does
  // nothing either.
  const int chosen = dialog->DoModal() == IDOK ? dialog->m_SelectedPage : -1;
  if (chosen >= 0 && chosen < document->m_Drawing.GetPageCount() && chosen != m_nCurPage) {
    GoToPage(chosen);
    // GoToPage does not touch the tab bar, so the tab is selected here, once m_nCurPage has its
    // new value.
    if (ILayerBar* bar = GetLayerBar()) bar->SelectTab(m_nCurPage);
    InvalidateView();
  }
  dialog.reset();
  UpdatePageCombo();
  document->RedrawAllViews(0, 0);
}

void CPlexarView::OnUpdatePageGoTo(CCmdUI* cmdUI) { cmdUI->Enable(m_pEditedShape == nullptr); }

// ---- Tabs ----

void CPlexarView::RefreshPageTabs() {
  CPlexarDoc* document = GetDocument();
  ILayerBar* bar = GetLayerBar();
  if (bar == nullptr) return;
  CDrawing& drawing = document->m_Drawing;
  // Only renames tabs, never adds or removes one. The bar must already have one tab for each page,
  // which is why DeletePage calls this after RemoveTab.
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    bar->RenameTab(i, drawing.GetPageName(i));
    if (i == m_nCurPage) bar->SelectTab(i);
  }
  document->SetTitle(document->GetTitle());
}
