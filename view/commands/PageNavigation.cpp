// The map view's page commands: deleting the shown page, switching pages
// by command, key and the page combo box, scrolling to the page's corners,
// stepping the selection with Tab, centring the selection along one axis,
// clearing links to a page that goes, and finding the central theme that
// an outline view opens on.
#include <cmath>
#include <memory>

#include "app/controls/CChildFrame.h"
#include "app/controls/CComboEx.h"
#include "app/controls/CRulerBar.h"
#include "app/controls/MapFrameView.h"
#include "app/controls/PlexarApplication.h"
#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "document/SelectionUndoRecords.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TextFitting.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "resources/resource.h"
#include "view/commands/OutlineViewOpener.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kCentralTheme = 1;
constexpr int kLinkToPage = 4;
constexpr int kFollowHyperlink = 5;
constexpr int kGoToPage = 9;
// Scroll codes as ScrollByCode takes them: the horizontal byte low.
constexpr UINT kNoScrollCode = 0xFF;

IOutlineViewOpener* g_outlineOpener = nullptr;

// Records action 68 and puts the object's double-click action back to its
// kind's default.
void ResetDoubleClickAction(CPlexarDoc& document, CMapObject& object) {
  const int action = object.m_DblClickAction;
  object.InitDblClickAction();
  const int reset = object.m_DblClickAction;
  object.m_DblClickAction = action;
  CUndoAction change(UndoDblClickAction, &object, std::make_unique<CDblClickUndoRecord>(reset, -1));
  document.ApplyUndoAction(&change, FALSE);
}

int IndexInGroup(CMapObject* group, CMapObject* member) {
  for (int i = 0; group != nullptr && i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == member) return i;
  return -1;
}

bool IsUsableLayer(const CDrawing& drawing, int layer) {
  return drawing.IsLayerVisible(layer) != 0 && drawing.IsLayerLocked(layer) == 0;
}

CComboEx* PageComboOfApplication() {
  IPlexarApplication* application = GetPlexarApplication();
  CComboEx* combo = application != nullptr ? application->GetPageCombo() : nullptr;
  return combo != nullptr && combo->GetSafeHwnd() != nullptr ? combo : nullptr;
}

void RedrawRulers(CWnd* frameWindow) {
  auto* frame = dynamic_cast<CChildFrame*>(frameWindow);
  if (frame == nullptr) return;
  for (CRulerBar* ruler : {frame->GetHorzRuler(), frame->GetVertRuler()})
    if (ruler != nullptr && ruler->GetSafeHwnd() != nullptr)
      ruler->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

IOutlineViewOpener* SetOutlineViewOpener(IOutlineViewOpener* opener) {
  IOutlineViewOpener* previous = g_outlineOpener;
  g_outlineOpener = opener;
  return previous;
}

IOutlineViewOpener* GetOutlineViewOpener() { return g_outlineOpener; }

// ---- Delete the shown page ----

void CPlexarView::OnDeleteCurrentPage() {
  CPlexarDoc* document = GetDocument();
  if (document->m_Drawing.GetPageCount() < 2 || m_pEditedShape != nullptr) return;
  DeletePage(m_nCurPage, 1);
  UpdatePageCombo();
  document->RedrawAllViews(0, 0);
}

void CPlexarView::ClearLinksToPage(int pageId, CMapObjectArray& objects) {
  CPlexarDoc& document = *GetDocument();
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object == nullptr) continue;
    const CHyperlink* link = object->m_pHyperlink;
    if (link != nullptr && link->m_Kind == kLinkToPage && link->m_PageId == pageId) {
      CMapObject* owner = object->GetOwningGroup();
      if (owner != nullptr && owner->IsBranchTopic()) ResetDoubleClickAction(document, *owner);
      // The text stays; only what it led to goes.
      auto cleared = std::make_unique<CHyperlink>();
      cleared->m_Kind = -1;
      cleared->SetTarget(link->m_Target);
      cleared->m_LinkFlag = link->m_LinkFlag;
      cleared->m_PageId = -1;
      CUndoAction replace(UndoEditHyperlink, object, std::make_unique<CHyperlinkUndoRecord>(std::move(cleared)));
      document.ApplyUndoAction(&replace, FALSE);
      if (object->m_DblClickAction == kFollowHyperlink) ResetDoubleClickAction(document, *object);
    }
    if (object->m_DblClickAction == kGoToPage && object->GetActionTarget() == pageId)
      ResetDoubleClickAction(document, *object);
  }
}

// ---- Tab and Shift+Tab ----

void CPlexarView::OnSelectNextObject() { StepSelection(true); }

void CPlexarView::OnSelectPrevObject() { StepSelection(false); }

void CPlexarView::StepSelection(bool forward) {
  if (m_pPageContext->GetDragMode() != 0 || m_pRootGroup == nullptr) return;
  const int count = m_pRootGroup->GetMemberCount();
  if (count == 0) return;
  CMapObject* found = nullptr;
  if (m_selection.GetSize() == 0) {
    // A start outside the list makes the search a whole round, from the
    // first object forwards or from the last backwards.
    found = forward ? m_pRootGroup->FindNextSelectable(count) : m_pRootGroup->FindPrevSelectable(-1);
    if (found == nullptr) return;
    AddToSelection(found, 1, 1);
  } else {
    CSelectionEntry* entry = m_selection[0];
    CMapObject* focus = entry->m_pFocus;
    const bool inGroup = focus != nullptr && focus != entry->m_pObject;
    CMapObject* from = inGroup ? focus : entry->m_pObject;
    auto* group = dynamic_cast<CGroupObject*>(inGroup ? from->GetOwningGroup() : m_pRootGroup);
    const int index = IndexInGroup(group, from);
    if (group == nullptr || index < 0) return;
    found = forward ? group->FindNextSelectable(index) : group->FindPrevSelectable(index);
    // The search answers its start when nothing else can be selected.
    if (found == nullptr || found == from) return;
    if (inGroup) {
      InvalidateHandles(from);
      InvalidateHandles(found);
      SetSelectionFocus(entry->m_pObject, found);
    } else {
      ClearSelection(-1);
      AddToSelection(found, 1, 1);
    }
  }
  ScrollIntoView(found);
  InvalidateView();
}

// ---- Switching pages ----

void CPlexarView::OnSetActivePage() {
  const int index = ActivePageOfCommand(GetCurrentMessage()->wParam);
  EndTextEdit(TRUE, TRUE);
  GoToPage(index);
  UpdatePageCombo();
  InvalidateView();
}

void CPlexarView::ChangePage(int target, bool fromCombo) {
  GoToPage(target);
  if (fromCombo) SetFocus();
  if (ILayerBar* bar = GetLayerBar()) bar->SelectTab(m_nCurPage);
  if (!fromCombo) UpdatePageCombo();
  InvalidateView();
}

void CPlexarView::OnFirstPage() { ChangePage(0, false); }

void CPlexarView::OnLastPage() { ChangePage(GetDocument()->m_Drawing.GetPageCount() - 1, false); }

void CPlexarView::OnNextPage() {
  // The last page stays: no wrap.
  if (m_nCurPage + 1 >= GetDocument()->m_Drawing.GetPageCount()) return;
  ChangePage(m_nCurPage + 1, false);
}

void CPlexarView::OnPrevPage() {
  if (m_nCurPage <= 0) return;
  ChangePage(m_nCurPage - 1, false);
}

void CPlexarView::OnUpdateFirstPage(CCmdUI* cmdUI) { cmdUI->Enable(m_nCurPage > 0); }

void CPlexarView::OnUpdateLastPage(CCmdUI* cmdUI) {
  cmdUI->Enable(m_nCurPage < GetDocument()->m_Drawing.GetPageCount() - 1);
}

void CPlexarView::OnPageComboDropDown() { UpdatePageCombo(); }

void CPlexarView::OnPageComboCloseUp() {
  CComboEx* combo = PageComboOfApplication();
  if (combo == nullptr) return;
  // Closed without a choice: -1, which names no page.
  const int chosen = combo->GetCurSel();
  if (chosen < 0 || chosen >= GetDocument()->m_Drawing.GetPageCount()) return;
  ChangePage(chosen, true);
}

void CPlexarView::UpdatePageCombo() {
  CComboEx* combo = PageComboOfApplication();
  if (combo == nullptr) return;
  CPlexarDoc* document = GetDocument();
  combo->ResetContent();
  for (int i = 0; i < document->m_Drawing.GetPageCount(); ++i) {
    const int item = combo->AddString(document->GetPageName(i));
    combo->SetItemData(item, 1);
  }
  combo->SetCurSel(m_nCurPage);
}

void CPlexarView::OnPageShown() {}

// ---- Scrolling with keys ----

void CPlexarView::ScrollToCorner(int x, int y) {
  const bool editing = m_pEditedShape != nullptr && m_pTextEditor != nullptr && ::IsWindow(m_pTextEditor->GetSafeHwnd());
  if (editing) m_pTextEditor->ShowWindow(SW_HIDE);
  CScrollBar* horizontal = GetFrameScrollBar(SB_HORZ);
  CScrollBar* vertical = GetFrameScrollBar(SB_VERT);
  const int before[2] = {horizontal != nullptr ? horizontal->GetScrollPos() : 0,
                         vertical != nullptr ? vertical->GetScrollPos() : 0};
  // The range is what the page and its objects need, not stretched to
  // reach the corner.
  m_bGrowScrollRange = 0;
  ScrollTo(x, y, editing ? this : nullptr);
  const bool moved = (horizontal != nullptr && horizontal->GetScrollPos() != before[0]) ||
                     (vertical != nullptr && vertical->GetScrollPos() != before[1]);
  if (editing) {
    m_pTextEditor->ShowWindow(SW_SHOW);
    if (moved) {
      // The caret is drawn again where the text now is.
      CHARRANGE selection{};
      m_pTextEditor->GetSel(selection);
      m_pTextEditor->SetSel(selection);
    }
  }
  if (moved) {
    m_ptLastOrigin = m_pPageContext->GetWindowOrigin();
    Invalidate(TRUE);
    RedrawRulers(GetParentFrame());
  }
  m_bGrowScrollRange = 1;
  UpdateScrollBars();
}

void CPlexarView::OnScrollHome() { ScrollToCorner(0, 0); }

void CPlexarView::OnScrollEnd() {
  CRect client;
  GetClientRect(&client);
  const double pageBottom = GetPageHeight() * m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY();
  const double bottom = std::isfinite(pageBottom) ? std::round(pageBottom) + 1.0 - client.Height() : 0.0;
  ScrollToCorner(0, static_cast<int>(std::clamp(bottom, -1.0e9, 1.0e9)));
}

void CPlexarView::OnScrollPageUp() {
  ScrollByCode(kNoScrollCode | (SB_PAGEUP << 8), 0);
  UpdateScrollBars();
}

void CPlexarView::OnScrollPageDown() {
  ScrollByCode(kNoScrollCode | (SB_PAGEDOWN << 8), 0);
  UpdateScrollBars();
}

// ---- Centring along one axis ----

void CPlexarView::OnCentreHorizontally() { CentreSelectionAlong(true); }

void CPlexarView::OnCentreVertically() { CentreSelectionAlong(false); }

void CPlexarView::OnUpdateCentreAlong(CCmdUI* cmdUI) {
  cmdUI->Enable(m_pEditedShape == nullptr && m_selection.GetSize() > 0);
}

void CPlexarView::CentreSelectionAlong(bool horizontal) {
  if (m_selection.GetSize() == 0) return;
  CMapObjectArray all;
  for (int i = 0; i < m_selection.GetSize(); ++i) all.Add(m_selection[i]->m_pObject);
  // A line glued to objects of the list follows them instead.
  CMapObjectArray moved;
  for (int i = 0; i < all.GetSize(); ++i)
    if (all[i]->IsMovedIndependently(all) != 0) moved.Add(all[i]);
  CDoublePoint centre;
  if (moved.GetSize() == 0 || GetListBounds(moved, centre) == 0) return;

  CWaitCursor wait;
  CDoublePoint pageCentre;
  m_pPageContext->GetPageCentre(&pageCentre);
  const CDoublePoint offset = horizontal ? CDoublePoint(pageCentre.x - centre.x, 0.0)
                                         : CDoublePoint(0.0, pageCentre.y - centre.y);
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  {
    CBatchEditScope batch(m_pPageContext);
    for (int i = 0; i < moved.GetSize(); ++i) moved[i]->MoveWithSet(offset, &moved);
    batch.End();
  }
  for (int i = 0; i < moved.GetSize(); ++i) {
    auto record = std::make_unique<CSelectionEditUndoRecord>();
    record->m_Point = CDoublePoint(-offset.x, -offset.y);
    for (int j = 0; j < moved.GetSize(); ++j) record->m_Objects.Add(moved[j]);
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoMoveBy, moved[i], std::move(record)));
  }
  document->EndUndoStep();

  CPoint device = m_pPageContext->PageToDevicePoint(pageCentre);
  if (CalcScrollToShow(device, nullptr) != 0) ScrollTo(device.x, device.y, nullptr);
  UpdateScrollBars();
  document->RedrawAllViews(0, 0);
}

// ---- A new object on the page ----

void CPlexarView::AddObjectToPage(CMapObject* object, BOOL recordUndo) {
  if (object == nullptr || m_pRootGroup == nullptr) return;
  CPlexarDoc* document = GetDocument();
  ClearSelection(-1);
  m_pRootGroup->AddChild(object);
  // The new object, and a topic taking it, are one step; without undo of
  // its own the caller's step holds them.
  if (recordUndo) {
    document->BeginUndoStep();
    auto record = std::make_unique<CGroupUndoRecord>();
    record->m_GroupHandle = m_pRootGroup->GetHandle();
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record)));
  }
  AddToSelection(object, 1, 1);

  // The topmost topic under the object's pin takes it.
  const CDoublePoint pin(object->m_Cells.OriginX.GetValue(), object->m_Cells.OriginY.GetValue());
  CMapObject* topic = nullptr;
  for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0 && topic == nullptr; --i) {
    CMapObject* member = m_pRootGroup->GetMember(i);
    if (member == object || !(member->IsBranchTopic() || member->GetElementType() == kCentralTheme)) continue;
    if (member->HitTestBounds(&pin, 3) != nullptr) topic = member;
  }
  if (topic != nullptr) {
    CMapObjectArray dropped;
    dropped.Add(object);
    CMapObject* const saved = m_DropTarget;
    m_DropTarget = topic;
    DropOntoTopic(dropped);
    m_DropTarget = saved;
  }
  if (recordUndo) document->EndUndoStep();
  RefreshAfterPageChange();
}

void CPlexarView::RefreshAfterPageChange() {
  m_pPageContext->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  CPlexarDoc* document = GetDocument();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 0);
}

// ---- The central theme and the outline view ----

CMapObject* CPlexarView::FindOrMakeCentralTheme(BOOL create) {
  for (int i = 0; i < m_selection.GetSize(); ++i)
    if (m_selection[i]->m_pObject->GetElementType() == kCentralTheme) return m_selection[i]->m_pObject;
  if (m_pRootGroup == nullptr) return nullptr;
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0; --i) {
    CMapObject* member = m_pRootGroup->GetMember(i);
    if (member->GetElementType() == kCentralTheme && IsUsableLayer(drawing, member->m_LayerIndex)) return member;
  }
  if (!create) return nullptr;

  CDoublePoint centre;
  m_pPageContext->GetPageCentre(&centre);
  CShapeObject* box = CreateTextBoxForText(centre, LoadText(IDS_MAIN_IDEA), nullptr, 0, nullptr);
  if (box == nullptr) return nullptr;
  box->AssignObjectId();
  box->SetLayer(drawing.GetCurrentLayer(), false, true);
  m_pRootGroup->AddChild(box);
  {
    // The theme is the page's starting point, not an edit of the user's:
    // nothing of its making goes into the undo list, even while a step is
    // open, so that no Undo takes it from under the outline shown on it.
    CUndoList* list = drawing.GetUndoList();
    const BOOL recording = list->IsRecording();
    list->SetRecording(FALSE);
    box->SetLinePattern(1);
    box->SetFillPattern(1);
    box->SetFillForegnd(2);
    box->SetLineColor(0);
    box->SetLineWeight(4);
    CBatchEditScope batch(m_pPageContext);
    // Twice the size of its text about the same centre, the text in the
    // middle of it; its rows, its pin and the branches' connection point
    // at its centre follow the new size.
    text_fitting::CentreTextInBox(*box);
    box->ResizeBy(box->m_Cells.Width.GetValue(), box->m_Cells.Height.GetValue(), 0, 0);
    batch.End();
    box->SetElementType(kCentralTheme);
    list->SetRecording(recording);
  }
  return box;
}

IDocOutlineView* CPlexarView::OpenOutlineView(CMapObject* theme) {
  if (theme == nullptr) theme = FindOrMakeCentralTheme(FALSE);
  if (theme == nullptr) {
    ShowPrompt(LoadText(IDS_NO_THEME_FOR_OUTLINE), CString(), MB_ICONEXCLAMATION);
    return nullptr;
  }
  CPlexarDoc* document = GetDocument();
  IOutlineViewOpener* opener = GetOutlineViewOpener();
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    IDocOutlineView* outline = CPlexarDoc::AsOutlineView(document->GetNextView(position));
    if (outline == nullptr || outline->GetCurrentObject() != theme) continue;
    outline->RefreshOutline(TRUE);
    if (opener != nullptr) opener->ActivateOutlineFrame(outline);
    return outline;
  }
  return opener != nullptr ? opener->OpenOutlineFrame(document, theme) : nullptr;
}

void CPlexarView::OnUpdateOutline(CCmdUI* cmdUI) { cmdUI->Enable(GetOutlineViewOpener() != nullptr); }
