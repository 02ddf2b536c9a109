// Paste Special, which pastes the clipboard in the format the user picks,
// and Insert Object, which embeds a new object. Both put the result at the
// middle of the window. Neither stays silent when nothing could be made:
// the user hears why, as from the other paste and object paths.
#include <memory>
#include <new>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaCntrItem.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/oleobject/COleObject.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/framework/ole/COleClientItem.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "platform/ui/framework/ole/OleDialogs.h"
#include "resources/resource.h"
#include "view/interaction/PastedObjects.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr UINT kCommandFailed = 61705;

UINT DrawingFormat() { return CPlexarDoc::GetDrawingClipboardFormat(); }

UINT LibraryFormat() {
  static const UINT format = RegisterClipboardFormat("Plexar Library Object");
  return format;
}

bool IsPictureFormat(UINT format) {
  return format == CF_METAFILEPICT || format == CF_ENHMETAFILE || format == CF_BITMAP || format == CF_DIB;
}

void Warn(const CString& text) {
  ShowPrompt(text.IsEmpty() ? LoadText(kCommandFailed) : text, LoadText(AFX_IDS_APP_TITLE),
             MB_OK | MB_ICONEXCLAMATION);
}

void WarnNotCreated() { Warn(LoadText(IDS_FAILED_TO_CREATE_OBJECT)); }

void WarnOutOfMemory() { Warn(LoadText(IDS_OUT_OF_MEMORY)); }

// Runs work, turning what it throws into the warning the user sees.
template <typename Work>
void Reported(Work work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    WarnOutOfMemory();
  } catch (const CMemoryException&) {
    WarnOutOfMemory();
  } catch (const CException& error) {
    Warn(error.GetErrorMessageText());
  }
}

// Lets the dialog make its object in a new item of the document; the item
// goes again, with a warning, when nothing was made.
template <typename Dialog>
CVexaCntrItem* CreateItemOrWarn(CPlexarDoc* document, Dialog& dialog) {
  auto* item = new CVexaCntrItem(document);
  BOOL created = FALSE;
  try {
    created = dialog.CreateItem(item);
  } catch (...) {
    item->Delete(TRUE);
    throw;
  }
  if (created) return item;
  item->Delete(TRUE);
  WarnNotCreated();
  return nullptr;
}

// Puts a new OLE map object holding item at the middle of the view's
// client area, the only selected object, as one undo step.
void PlaceNewOleItem(CPlexarView* view, CVexaCntrItem* item, bool showServer) {
  CPageContext* context = view->m_pPageContext;
  CGroupObject* root = view->m_pRootGroup;
  CPlexarDoc* document = view->GetDocument();
  CRect client;
  view->GetClientRect(&client);
  CDoublePoint centre((client.left + client.right) * 0.5, (client.top + client.bottom) * 0.5);
  context->DeviceToPagePoint(centre);
  CDoublePoint pin;
  root->WorldToLocal(&pin, centre);

  auto* object = new COleObject;
  object->SetPageContext(context);
  object->SetGroup(root);
  object->SetWorldTransform(nullptr);
  object->SetItem(item);
  object->m_Protection |= LockRotate | LockFlipX | LockFlipY;
  object->FitFrameToContent();
  object->m_Cells.OriginX.SetDouble(pin.x);
  object->m_Cells.OriginY.SetDouble(pin.y);
  object->ComputeShadowRect();
  object->UpdateHandlePoints();
  object->AssignObjectId();
  object->SetLayer(document->m_Drawing.GetCurrentLayer(), false, true);
  object->SetLinePattern(0);
  object->SetShadowPattern(0);
  root->AddChild(object);
  context->SetPendingLayout(root);

  view->ClearSelection(-1);
  view->AddToSelection(object, 1, 1);
  document->BeginUndoStep();
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = root->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record)));
  document->EndUndoStep();
  if (showServer) item->DoVerb(OLEIVERB_SHOW, view);
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 0);
}

// Pastes the clipboard as the dialog's chosen format at the page point
// (text, native data) or the device point (pictures).
void PasteChosenFormat(CPlexarView* view, COlePasteSpecialDialog& dialog, const CDoublePoint& point,
                       CPoint device) {
  COleDataObject* data = dialog.GetDataObject();
  const UINT format = dialog.GetSelectedFormat();
  const bool native = data->IsDataAvailable(static_cast<CLIPFORMAT>(DrawingFormat())) ||
                      data->IsDataAvailable(static_cast<CLIPFORMAT>(LibraryFormat()));
  // The map's own data is pasted as itself whatever else was chosen,
  // unless a picture of it was asked for. The native paste reports its
  // own failures.
  if (native && !IsPictureFormat(format)) {
    view->PasteNative(data, point);
    return;
  }
  bool pasted = false;
  if (format == CF_TEXT) {
    pasted = view->PasteText(data, point) != 0;
  } else if (format == CF_BITMAP || format == CF_DIB) {
    pasted = view->PasteBitmap(data, device.x, device.y) != nullptr;
  } else if (format == CF_METAFILEPICT || format == CF_ENHMETAFILE) {
    pasted = view->PasteMetafile(data, device.x, device.y) != nullptr;
  } else {
    if (CVexaCntrItem* item = CreateItemOrWarn(view->GetDocument(), dialog)) PlaceNewOleItem(view, item, false);
    return;
  }
  if (!pasted) WarnNotCreated();
}

}  // namespace

// ---- Paste Special ----

void CPlexarView::OnUpdateEditPasteSpecial(CCmdUI* cmdUI) {
  if (m_pEditedShape != nullptr) {
    cmdUI->Enable(FALSE);
    return;
  }
  COleDataObject data;
  BOOL enable = FALSE;
  if (data.AttachClipboard())
    enable = data.IsDataAvailable(static_cast<CLIPFORMAT>(DrawingFormat())) ||
             COleClientItem::CanCreateFromData(&data) || OffersPastedPicture(data) || data.IsDataAvailable(CF_TEXT) ||
             data.IsDataAvailable(static_cast<CLIPFORMAT>(LibraryFormat()));
  cmdUI->Enable(enable);
}

void CPlexarView::OnEditPasteSpecial() {
  if (m_pPageContext == nullptr || m_pRootGroup == nullptr) return;
  COlePasteSpecialDialog dialog(PSF_SELECTPASTE, this);
  dialog.AddFormat(DrawingFormat(), TYMED_HGLOBAL, IDS_PLEXAR_OBJECT_FORMAT, FALSE, FALSE);
  dialog.AddFormat(LibraryFormat(), TYMED_HGLOBAL, IDS_PLEXAR_OBJECT_FORMAT, FALSE, FALSE);
  dialog.AddStandardFormats(TRUE);
  dialog.AddFormat(CF_TEXT, TYMED_HGLOBAL, IDS_UNFORMATTED_TEXT, FALSE, FALSE);
  if (dialog.DoModal() != IDOK) return;

  AfxBeginWaitCursor();
  CRect client;
  GetClientRect(&client);
  CDoublePoint point(client.Width() * 0.5, client.Height() * 0.5);
  const CPoint device(static_cast<int>(point.x), static_cast<int>(point.y));
  m_pPageContext->DeviceToPagePoint(point);
  Reported([&] { PasteChosenFormat(this, dialog, point, device); });
  AfxEndWaitCursor();
}

// ---- Insert Object ----

void CPlexarView::OnInsertObject() {
  if (m_pPageContext == nullptr || m_pRootGroup == nullptr) return;
  COleInsertDialog dialog(IOF_SELECTCREATENEW, this);
  if (dialog.DoModal() != IDOK) return;
  AfxBeginWaitCursor();
  Reported([&] {
    if (CVexaCntrItem* item = CreateItemOrWarn(GetDocument(), dialog))
      PlaceNewOleItem(this, item, dialog.GetSelectionType() == COleInsertDialog::createNewItem);
  });
  AfxEndWaitCursor();
}

// ---- Copy Object ----

void CPlexarView::OnUpdateCopyObject(CCmdUI* cmdUI) {
  BOOL enable = FALSE;
  if (m_pEditedShape == nullptr)
    for (int i = 0; i < m_selection.GetSize() && !enable; ++i)
      enable = m_selection[i]->m_pFocus == m_selection[i]->m_pObject;
  cmdUI->Enable(enable);
}
