// Moving objects between the map and the library bar's shape libraries: Get
// Object From Library places the selected item, Put Into Library and
// Replace Library Object turn the selection into an item's template, and
// Copy Library Item puts the selected item on the clipboard. A template
// belongs to no page: its pin lies at the origin and its sizes are those of
// drawing scale 1, so that it can be placed on a page of any scale.
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/CUndoAction.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaSrvrItem.h"
#include "export/raster/DibUtils.h"
#include "document/LoadText.h"
#include "libraries/CLibraryItem.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/CBitmap.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "view/commands/LibraryItemSource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The icon as the packed DIB a library item's record carries; empty when it
// cannot be made.
std::vector<BYTE> LibraryObjectsDibBytes(HBITMAP icon) {
  std::vector<BYTE> bytes;
  // BitmapToDib hands over a global memory block that this function must free. A null block, or
  // one that cannot be locked, gives an empty result.
  HGLOBAL block = BitmapToDib(icon, nullptr);
  if (block == nullptr) return bytes;
  if (const void* data = GlobalLock(block)) {
    // GlobalSize may report more than was asked for when the block was allocated, so the bytes can
    // end in some padding after the picture.
    bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + GlobalSize(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return bytes;
}

// These three values are compared with what CMapObject::GetType() returns.
constexpr int kLibraryObjectsGuideKind = 4;
constexpr int kConnectorKind = 5;
constexpr int kOleObjectKind = 6;
// Undo action kinds, recorded by InsertLibraryItemAt for a line whose begin or end is glued.
constexpr int kGlueBeginAction = 115;
constexpr int kGlueEndAction = 116;

// Set and Get share this one variable through the returned reference. It starts out null, and the
// source is not owned: replacing it deletes nothing.
ILibraryItemSource*& InstalledSource() {
  static ILibraryItemSource* source = nullptr;
  return source;
}

void LibraryObjectsShowOutOfMemory() { AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION); }

// Both the standard and the framework's out-of-memory exceptions become null, so callers need one
// test only; other exceptions pass through. The caller owns the clone.
CMapObject* LibraryObjectsCloneOrNull(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const CMemoryException&) {
    return nullptr;
  }
}

// Gives a scale that can be divided by. Without a context or drawing, and for a zero, negative,
// infinite or NaN scale, the answer is 1; NaN already fails the comparison with 0.
double DrawingScaleOf(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  const double scale = drawing != nullptr ? drawing->GetScale() : 1.0;
  return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

void ClearFormulaKeepValue(CMapObject& object, CCell& cell) {
  if (!cell.GetFormula().IsEmpty()) object.ClearCellFormula(&cell, 0);
}

// With a scale of 50 a plain width of 200 becomes 4. A cell that is not of the plain-value kind is
// left as it is, since SetDouble would overwrite it.
void DivideIfPlain(CCell& cell, double scale) {
  if (cell.HasKind(CellPlainValue)) cell.SetDouble(cell.GetDouble() / scale);
}

void LibraryObjectsSetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

// A free-standing copy: its place and size are plain values, so that
// nothing in it refers to the page it came from.
void FreeSizeAndPlace(CMapObject& object) {
  // The casts give the list elements one common type, without which the loop's braced list could
  // not be deduced. The line ends below need none.
  CShapeCellBlock& cells = object.m_Cells;
  for (CCell* cell : {static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                      static_cast<CCell*>(&cells.OriginX), static_cast<CCell*>(&cells.OriginY)})
    ClearFormulaKeepValue(object, *cell);
  if (object.Is2D() == 0)
    for (CCell* cell :
         {&object.LineEnds().BeginX, &object.LineEnds().BeginY, &object.LineEnds().EndX, &object.LineEnds().EndY})
      ClearFormulaKeepValue(object, *cell);
}

// Whether an embedded object is the template or lies in it at any depth;
// a library cannot keep one.
bool HoldsOleObject(const CMapObject& object) {
  return object.GetType() == kOleObjectKind || CPlexarDoc::ContainsEmbeddedObject(&object);
}

// Brings the derived geometry in line with the cells, so it must run after the last cell is
// written. The world transform goes first, as a template has no page placement, and the shadow and
// handles come after the outlines of the object and its children.
void RefreshTemplateGeometry(CMapObject& object) {
  object.SetWorldTransform(nullptr);
  object.UpdateGeometry();
  if (auto* group = dynamic_cast<CGroupObject*>(&object)) group->UpdateChildrenGeometry();
  object.ComputeShadowRect();
  object.UpdateHandleState();
}

// The selected item of the bar's current library, or null.
CLibraryItem* SelectedItemOf(ILibraryItemSource* library) {
  // A non-null answer also proves that library itself is not null. InsertLibraryItemAt and
  // OnCopyLibraryItem rely on this when they go on to use library without testing it again.
  return library != nullptr && library->HasCurrentLibrary(TRUE) ? library->GetSelectedItem() : nullptr;
}

}  // namespace

ILibraryItemSource* SetLibraryItemSource(ILibraryItemSource* source) {
  ILibraryItemSource* previous = InstalledSource();
  InstalledSource() = source;
  return previous;
}

ILibraryItemSource* GetLibraryItemSource() { return InstalledSource(); }

// ---- templates ----

CMapObject* CPlexarView::CopySelectionForLibrary(BOOL allSelected) {
  // Works in stages: clone the one object or gather several in a new group, move the pin to the
  // origin, divide out the drawing scale, then refresh the geometry. The caller owns the result.
  // Null means that nothing usable was selected or that no copy could be made.
  int first = -1;
  const int count = CountSelectedNonGuides(&first);
  if (count == 0 || m_pRootGroup == nullptr) return nullptr;
  std::unique_ptr<CMapObject> templ;
  if (count == 1) {
    const CSelectionEntry* entry = m_selection[first];
    // An entry can have a focus object besides its main object; when it is the only one selected,
    // the focus object alone becomes the template.
    const CMapObject* source = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    templ.reset(LibraryObjectsCloneOrNull(source));
    if (templ == nullptr) {
      LibraryObjectsShowOutOfMemory();
      return nullptr;
    }
    // The clone leaves its group before its cells are compiled again, so that they are compiled
    // for an object standing alone.
    templ->SetGroup(nullptr);
    templ->RecompileCells();
    FreeSizeAndPlace(*templ);
  } else {
    auto group = std::make_unique<CGroupObject>();
    bool failed = false;
    // Page order, so that the members stack as the originals do.
    for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
      CMapObject* member = m_pRootGroup->GetMember(i);
      // Guides never enter a template, even when they are selected along with other objects.
      if (member == nullptr || member->GetType() == kLibraryObjectsGuideKind) continue;
      const int index = FindInSelection(member);
      if (index < 0) continue;
      const CMapObject* focus = m_selection[index]->m_pFocus;
      // With allSelected FALSE, a member whose focus lies on another object is left out; with TRUE
      // the whole member is copied regardless of its focus.
      if (allSelected == FALSE && focus != nullptr && focus != member) continue;
      CMapObject* copy = LibraryObjectsCloneOrNull(member);
      if (copy == nullptr) {
        // A failed copy does not stop the loop: the message appears once after it, and the members
        // that were copied still form the template.
        failed = true;
        continue;
      }
      copy->SetGroup(group.get());
      group->AddChild(copy);
    }
    if (failed) LibraryObjectsShowOutOfMemory();
    if (group->GetMemberCount() == 0) return nullptr;
    // The group takes its size from its members, which are written
    // relative to it.
    group->FitToChildren(m_pPageContext, nullptr);
    group->RecompileCells();
    templ = std::move(group);
  }

  CMapObject& object = *templ;
  // A line's ends are kept relative to its pin, which goes to the origin.
  if (object.Is2D() == 0) {
    // The pin is read before it is set to 0 below; afterwards there would be nothing left to
    // subtract. For example, a line with its pin at (5, 3) running from (4, 3) to (6, 3) ends up
    // running from (-1, 0) to (1, 0).
    const double pinX = object.m_Cells.OriginX.GetValue();
    const double pinY = object.m_Cells.OriginY.GetValue();
    object.LineEnds().BeginX.SetDouble(object.PeekLineEnds().BeginX.GetDouble() - pinX);
    object.LineEnds().BeginY.SetDouble(object.PeekLineEnds().BeginY.GetDouble() - pinY);
    object.LineEnds().EndX.SetDouble(object.PeekLineEnds().EndX.GetDouble() - pinX);
    object.LineEnds().EndY.SetDouble(object.PeekLineEnds().EndY.GetDouble() - pinY);
  }
  // A pin cell in the CellUserFormula state keeps its formula and is not moved.
  LibraryObjectsSetUnlessGuarded(object.m_Cells.OriginX, 0.0);
  LibraryObjectsSetUnlessGuarded(object.m_Cells.OriginY, 0.0);

  const double scale = DrawingScaleOf(m_pPageContext);
  if (scale != 1.0) {
    // The template's own OriginX and OriginY are missing from this list because they were handled
    // just above. A member's are included further down, since they place it inside the group and
    // must shrink with it.
    CShapeCellBlock& cells = object.m_Cells;
    for (CCell* cell : {static_cast<CCell*>(&cells.Width), static_cast<CCell*>(&cells.Height),
                        static_cast<CCell*>(&cells.LocPinX), static_cast<CCell*>(&cells.LocPinY)})
      DivideIfPlain(*cell, scale);
    if (object.Is2D() == 0)
      for (CCell* cell :
           {&object.LineEnds().BeginX, &object.LineEnds().BeginY, &object.LineEnds().EndX, &object.LineEnds().EndY})
        DivideIfPlain(*cell, scale);
    for (int i = 0; i < object.GetMemberCount(); ++i) {
      CMapObject* member = object.GetMember(i);
      if (member == nullptr) continue;
      CShapeCellBlock& m = member->m_Cells;
      for (CCell* cell : {static_cast<CCell*>(&m.Width), static_cast<CCell*>(&m.Height),
                          static_cast<CCell*>(&m.LocPinX), static_cast<CCell*>(&m.LocPinY),
                          static_cast<CCell*>(&m.OriginX), static_cast<CCell*>(&m.OriginY)})
        DivideIfPlain(*cell, scale);
      if (member->Is2D() == 0)
        for (CCell* cell : {&member->LineEnds().BeginX, &member->LineEnds().BeginY, &member->LineEnds().EndX,
                            &member->LineEnds().EndY})
          DivideIfPlain(*cell, scale);
    }
  }
  RefreshTemplateGeometry(object);
  return templ.release();
}

// ---- placing an item ----

int CPlexarView::InsertLibraryItemAt(const CDoublePoint& point) {
  // Clones the selected item's template, binds the clone to the page, scales it, centres it on
  // point, selects it and records how to undo it. Returns 1, or 0 when there is no template, no
  // root group or no memory for the clone. It adds undo actions without opening a step, so the
  // caller must have one open, as OnGetObjectFromLibrary does.
  ILibraryItemSource* library = GetLibraryItemSource();
  CLibraryItem* item = SelectedItemOf(library);
  const CMapObject* templ = item != nullptr ? item->GetObject() : nullptr;
  if (templ == nullptr || m_pRootGroup == nullptr) return 0;
  const CFontMap* fonts = library->GetCurrentLibraryFontMap();
  CPageContext* context = m_pPageContext;
  CPlexarDoc* document = GetDocument();

  // With a connector tool the item is joined to the first plain object
  // selected before it.
  CMapObject* connectFrom = nullptr;
  // Guides, connectors and branch topics are passed over. With a guide, a connector, shape A and
  // shape B selected in that order, A is the one joined.
  if (IsLineTool(context->m_Tool)) {
    for (int i = 0; i < m_selection.GetSize() && connectFrom == nullptr; ++i) {
      CMapObject* object = m_selection[i]->m_pObject;
      const int kind = object->GetType();
      if (kind != kLibraryObjectsGuideKind && kind != kConnectorKind && !object->IsBranchTopic()) connectFrom = object;
    }
  }
  // The object to connect from had to be found before this, because the search reads the
  // selection.
  ClearSelection(-1);
  CMapObject* clone = LibraryObjectsCloneOrNull(templ);
  if (clone == nullptr) return 0;

  CDrawing* drawing = context->GetDrawing();
  // The copy table stays open from the assignment of the new id until the clone is bound, so that
  // ids are resolved among the new objects. No path returns between here and EndCopyTable.
  context->BeginCopyTable();
  m_pRootGroup->AddChild(clone);
  clone->SetGroup(m_pRootGroup);
  clone->SetPageContext(context);
  clone->AssignObjectId();
  if (drawing != nullptr) clone->SetLayer(drawing->GetCurrentLayer(), false, true);
  const CPointTransform frame = m_pRootGroup->GetLocalFrame();
  clone->SetWorldTransform(&frame);
  CMapObjectArray placed;
  placed.Add(clone);
  clone->BindToPage(context, &placed);
  // The template is stored at scale 1, the counterpart of the division in CopySelectionForLibrary,
  // so the clone has to be brought to the drawing's scale. At scale 1 there is nothing to do.
  if (drawing != nullptr && DrawingScaleOf(context) != 1.0) {
    CBatchEditScope batch(context);
    clone->ApplyDrawingScale();
    context->CellChanged(drawing->GetScaleCell(), clone);
    batch.End();
  }
  context->EndCopyTable();

  {
    CBatchEditScope batch(context);
    // The geometry is computed again after scaling and before the bounds are read; otherwise the
    // clone would be centred by its old outline.
    clone->SetWorldTransform(&frame);
    clone->UpdateGeometry();
    if (auto* group = dynamic_cast<CGroupObject*>(clone)) group->UpdateChildrenGeometry();
    clone->ComputeShadowRect();
    const CDoublePoint* a = clone->GetBoundsCorner1();
    const CDoublePoint* b = clone->GetBoundsCorner2();
    CDoublePoint centre;
    CDoublePoint target;
    // Both points are converted into the root group's coordinates before they are subtracted. If
    // the bounds run from (0, 0) to (4, 2) and the target is (10, 5) there, the centre is (2, 1)
    // and the move is (8, 4).
    m_pRootGroup->WorldToLocal(&centre, CDoublePoint((a->x + b->x) / 2, (a->y + b->y) / 2));
    m_pRootGroup->WorldToLocal(&target, point);
    // Protection is lifted for this one move, as it would otherwise hold a protected item where it
    // was created, and is put back right after.
    const int protection = clone->m_Protection;
    clone->m_Protection = 0;
    clone->MoveWithSet(CDoublePoint(target.x - centre.x, target.y - centre.y), &placed);
    clone->m_Protection = protection;
    // The clone's texts still refer to the library's font table, so its fonts have to be merged
    // into the document's.
    document->MergeFonts(placed, fonts);
    clone->SetStateFlags(PendingUpdate::EndsFixed | PendingUpdate::UpdateSizeInGroup |
                         PendingUpdate::UpdatePinInGroup);
    batch.End();
  }

  AddToSelection(clone, 1, 1);
  // Undoing the placement removes the clone; the record names the group it was put into by handle.
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = m_pRootGroup->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, clone, std::move(record)));
  // A line may be glued at either end by now. Each glued end gets an action of its own, after the
  // one for the placement.
  if (clone->Is2D() == 0) {
    if (clone->m_pGluedBegin != nullptr)
      document->AddUndoAction(std::make_unique<CUndoAction>(kGlueBeginAction, clone));
    if (clone->m_pGluedEnd != nullptr) document->AddUndoAction(std::make_unique<CUndoAction>(kGlueEndAction, clone));
  }
  if (connectFrom != nullptr) {
    // The order matters: the object selected earlier comes first and the new item second.
    CMapObjectArray pair;
    pair.Add(connectFrom);
    pair.Add(clone);
    ConnectObjects(pair, context->m_Tool == ToolDirectConnector ? TRUE : FALSE, TRUE);
  }
  // The layout is marked as pending first, so that ApplyPendingUpdates takes it up together with
  // the flags set on the clone.
  context->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = context->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  return 1;
}

// ---- commands ----

void CPlexarView::OnGetObjectFromLibrary() {
  ILibraryItemSource* library = GetLibraryItemSource();
  // Tested before the undo step is opened, so that without a selected item there is neither an
  // empty step nor a misleading message about memory.
  if (SelectedItemOf(library) == nullptr) return;
  CWaitCursor wait;
  CRect client;
  GetClientRect(&client);
  // The item goes to the middle of the visible area: a client area of 800 by 600 gives (400, 300),
  // which is then converted in place to a page point.
  CDoublePoint point(client.Width() * 0.5, client.Height() * 0.5);
  m_pPageContext->DeviceToPagePoint(point);
  CPlexarDoc* document = GetDocument();
  // One step encloses the placement, the glue actions and any connector, so that a single undo
  // takes them back together. It is closed even when nothing was placed.
  document->BeginUndoStep();
  const int placed = InsertLibraryItemAt(point);
  document->EndUndoStep();
  if (placed == 0) LibraryObjectsShowOutOfMemory();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateGetObjectFromLibrary(CCmdUI* cmdUI) {
  ILibraryItemSource* library = GetLibraryItemSource();
  cmdUI->Enable(SelectedItemOf(library) != nullptr);
}

namespace {

// The selection's template, or null after saying that an embedded object
// cannot go into a library.
std::unique_ptr<CMapObject> TakeLibraryTemplate(CPlexarView& view) {
  // TRUE takes selected members whole when there are several. Callers need only stop on null,
  // because any message has been shown by then.
  std::unique_ptr<CMapObject> templ(view.CopySelectionForLibrary(TRUE));
  if (templ != nullptr && HoldsOleObject(*templ)) {
    AfxMessageBox(IDS_OLE_NOT_IN_LIBRARY, MB_OK | MB_ICONEXCLAMATION);
    templ.reset();
  }
  return templ;
}

}  // namespace

void CPlexarView::OnPutIntoLibrary() {
  ILibraryItemSource* library = GetLibraryItemSource();
  // Adding needs a current library but no selected item in it, hence FALSE; replacing asks with
  // TRUE.
  if (library == nullptr || !library->HasCurrentLibrary(FALSE)) return;
  std::unique_ptr<CMapObject> templ = TakeLibraryTemplate(*this);
  if (templ == nullptr) return;
  CFontMap fonts;
  // The template's texts refer to the document's font table, so the fonts they use are gathered
  // into a table that the bar can work with on its own.
  templ->CollectRunFonts(fonts, GetDocument()->m_Drawing.GetFontTable());
  // The document draws the item's icon; the bar takes it.
  std::unique_ptr<CBitmap> icon(GetDocument()->MakeLibraryIcon(templ.get()));
  // The result can be ignored. On success the bar has emptied templ and the icon; on failure both
  // are still owned here and are freed on return.
  library->AddItemFromSelection(templ, fonts, icon.get());
  RefreshPageViews();
}

void CPlexarView::OnReplaceLibraryObject() {
  ILibraryItemSource* library = GetLibraryItemSource();
  if (library == nullptr || !library->HasCurrentLibrary(TRUE)) return;
  std::unique_ptr<CMapObject> templ = TakeLibraryTemplate(*this);
  if (templ == nullptr) return;
  CFontMap fonts;
  templ->CollectRunFonts(fonts, GetDocument()->m_Drawing.GetFontTable());
  // As when adding, templ is empty after a success and is otherwise freed here. The outcome is
  // kept because the user is told of it either way.
  const BOOL changed = library->ReplaceSelectedItem(templ, fonts);
  CWnd* main = AfxGetMainWnd();
  ::MessageBox(main != nullptr ? main->GetSafeHwnd() : nullptr,
               LoadText(changed ? IDS_LIBRARY_ITEM_CHANGED : IDS_LIBRARY_ITEM_NOT_CHANGED),
               LoadText(IDS_CHANGE_LIBRARY_ITEM), MB_OK | MB_ICONINFORMATION);
  RefreshPageViews();
}

void CPlexarView::OnUpdatePutIntoLibrary(CCmdUI* cmdUI) {
  ILibraryItemSource* library = GetLibraryItemSource();
  // Unavailable while a text is being edited. A selection of guides alone passes this test, but
  // CopySelectionForLibrary then returns null and the command ends without a message.
  cmdUI->Enable(m_pEditedShape == nullptr && m_selection.GetSize() > 0 && library != nullptr &&
                library->HasCurrentLibrary(FALSE));
}

void CPlexarView::OnUpdateReplaceLibraryObject(CCmdUI* cmdUI) {
  ILibraryItemSource* library = GetLibraryItemSource();
  cmdUI->Enable(m_pEditedShape == nullptr && m_selection.GetSize() > 0 && library != nullptr &&
                library->HasCurrentLibrary(TRUE));
}

// Serves the selected library item through a server item and an OLE data source. The page's
// selection plays no part and the library's template is only cloned, so neither the map nor the
// library changes.
void CPlexarView::OnCopyLibraryItem() {
  ILibraryItemSource* library = GetLibraryItemSource();
  CLibraryItem* selected = SelectedItemOf(library);
  const CMapObject* templ = selected != nullptr ? selected->GetObject() : nullptr;
  if (templ == nullptr) return;
  // What is served is a new group holding a copy of the template.
  auto group = std::make_unique<CGroupObject>();
  CMapObject* copy = LibraryObjectsCloneOrNull(templ);
  if (copy == nullptr) {
    LibraryObjectsShowOutOfMemory();
    return;
  }
  copy->SetGroup(group.get());
  group->AddChild(copy);
  group->FitToChildren(m_pPageContext, nullptr);

  // Declared outside the try block so that the handler can delete it. If the constructor throws,
  // it is still null, deleting it does nothing, and group still owns the copy.
  CVexaSrvrItem* item = nullptr;
  try {
    item = new CVexaSrvrItem(GetDocument(), group.get(), TRUE, CString(), CString());
    // Only once the server item exists does it own the group; releasing it earlier would leak the
    // group if the constructor threw.
    group.release();
    // Windows returns the same id for the same name in every process of the session, so whoever
    // pastes needs to know only this name.
    item->SetClipboardFormat(static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object")));
    auto served = std::make_unique<CServedLibraryItem>();
    served->name = selected->m_Name;
    served->secondText = selected->m_Text;
    // The bitmap belongs to this method, which deletes it once its bits have been copied into the
    // served item.
    if (HBITMAP icon = library->CopySelectedItemIcon()) {
      served->iconDib = LibraryObjectsDibBytes(icon);
      ::DeleteObject(icon);
    }
    item->SetLibraryItem(std::move(served));
    auto fonts = std::make_unique<CFontMap>();
    // The served item gets its own copy of the font table, so that it does not depend on the
    // library's.
    if (const CFontMap* libraryFonts = library->GetCurrentLibraryFontMap()) CopyFontMap(*libraryFonts, *fonts);
    item->SetFontTable(std::move(fonts));
    FORMATETC picture{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    // The picture is only promised here and is rendered when a program asks for it.
    item->DelayRenderFormat(CF_METAFILEPICT, &picture);
    COleDataSource* source = item->OnGetClipboardData(FALSE, nullptr, nullptr);
    source->SetClipboard();
    // Gives up the reference held here, after the data source has been put on the clipboard.
    source->InternalRelease();
  } catch (...) {
    // Nothing reaches the clipboard; the item takes its group with it.
    delete item;
  }
}

void CPlexarView::OnUpdateCopyLibraryItem(CCmdUI* cmdUI) {
  ILibraryItemSource* library = GetLibraryItemSource();
  // The same test that the command makes; no object on the page has to be selected.
  cmdUI->Enable(SelectedItemOf(library) != nullptr);
}
