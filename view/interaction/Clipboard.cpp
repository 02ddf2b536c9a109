// The map view's clipboard commands: Copy, Cut, the Paste commands and
// Duplicate, and the workers that turn clipboard data into map objects.
// Clipboard data can come from any program: a paste reads the whole native
// stream before it changes anything, and a stream that cannot be read
// leaves the document and the selection as they were.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaCntrItem.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/Exceptions.h"
#include "platform/base/CFile.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/ole/COleClientItem.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/interaction/NativePasteStream.h"
#include "view/interaction/PastedObjects.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideType = 4;
// These two codes equal kUndoBeginGlued and kUndoEndGlued in CreationDrags.cpp, which record the
// same action for a freshly drawn line. A change to one pair has to be made in the other.
constexpr int kUnglueBegin = 115;
constexpr int kUnglueEnd = 116;
constexpr UINT kCommandFailed = 61705;

bool HasNativeData(COleDataObject& data) {
  return data.IsDataAvailable(NativeDrawingFormat()) || data.IsDataAvailable(NativeLibraryFormat());
}

// A missing editor counts as no selection, and so does a bare caret. A selection made up of a
// single embedded object sets neither of the two bits tested, so it does not count either.
bool EditorHasSelection(CRichEditEx* editor) {
  return editor != nullptr && (editor->GetSelectionType() & (SEL_TEXT | SEL_MULTICHAR)) != 0;
}

// An exception without a text of its own still gets a message, the general kCommandFailed string.
void ReportFailure(const CString& text) {
  ShowPrompt(text.IsEmpty() ? LoadText(kCommandFailed) : text, LoadText(AFX_IDS_APP_TITLE),
             MB_OK | MB_ICONEXCLAMATION);
}

void ReportOutOfMemory() {
  ShowOutOfMemoryMessage();
}

// The result can be multiplied in without further checks: a missing context, drawing or scale
// cell, a zero or negative scale, and an infinite or NaN value all give 1.0.
double DrawingScale(CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  const double scale = drawing != nullptr && drawing->GetScaleCell() != nullptr ? drawing->GetScaleCell()->GetValue()
                                                                                 : 1.0;
  return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

// The protection bits are cleared for the length of the move, so that a lock on the object does
// not hold it back while the rest of the set moves, and are put back afterwards. The whole set
// goes along to MoveWithSet because its members move together.
void MoveUnprotected(CMapObject* object, const CDoublePoint& offset, const CMapObjectArray& moved) {
  const int protection = object->m_Protection;
  object->m_Protection = 0;
  object->MoveWithSet(offset, &moved);
  object->m_Protection = protection;
}

// Objects with two ends get one action for each end that is glued at the time of the call, so call
// this after the glue has been restored. Two-dimensional objects are passed over.
void RecordGlueActions(CPlexarDoc* document, CMapObject* object) {
  if (object->Is2D()) return;
  if (object->m_pGluedBegin != nullptr) document->AddUndoAction(std::make_unique<CUndoAction>(kUnglueBegin, object));
  if (object->m_pGluedEnd != nullptr) document->AddUndoAction(std::make_unique<CUndoAction>(kUnglueEnd, object));
}

// The clipboard's data object attached to data; a clipboard that cannot be
// opened throws the OLE exception with its status.
void AttachClipboardOrThrow(COleDataObject& data) {
  COleDataSource* clipboard = nullptr;
  const HRESULT result = OleGetClipboard(&clipboard);
  if (FAILED(result)) AfxThrowOleException(result);
  data.Attach(clipboard, TRUE);
  clipboard->InternalRelease();
}

// Takes the native carrier's objects, brought to the drawing, onto the
// page's root group, in their order, with new ids on the current layer;
// they are listed in pasted.
void MoveCarriedToPage(CPlexarView& view, CGroupObject& carrier, bool library, CMapObjectArray& pasted) {
  // The carrier is fitted while it still holds its objects. Both callers read its width and height
  // after this function returns, to centre what was pasted, so it has to outlive the transfer.
  // They also open the batch edit and the copy table before calling.
  FitCarrierToDrawing(view, carrier, library);
  CGroupObject* root = view.m_pRootGroup;
  TakeCarriedObjects(carrier, *root, view.GetPageContext(), view.GetDocument()->m_Drawing.GetCurrentLayer(), pasted);
  for (int i = 0; i < pasted.GetSize(); ++i) root->AddChild(pasted[i]);
}

}  // namespace

// True means that stream is complete. On failure the user has already been told and stream is
// emptied again, so that no half-read carrier or fonts remain; the callers then just return. The
// memory handlers stand before the one for CException because CMemoryException derives from it and
// would otherwise be reported with the general text.
bool ReadNativePasteReported(CFile* file, CPlexarDoc* document, NativePasteTail tail, NativePasteStream& stream) {
  try {
    ReadNativePasteStream(file, document, tail, stream);
    return true;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  } catch (const CMemoryException&) {
    ReportOutOfMemory();
  } catch (const CException& error) {
    ReportFailure(error.GetErrorMessageText());
  }
  stream = NativePasteStream();
  return false;
}

// ---- Copy and Cut ----

void CPlexarView::CopyToClipboard(int copy) {
  if (m_pEditedShape != nullptr) {
    if (!EditorHasSelection(m_pTextEditor)) return;
    m_pTextEditor->Copy();
    if (copy == 0) m_pTextEditor->Clear();
    return;
  }
  CopySelectionAsOle(copy);
}

void CPlexarView::OnEditCopy() { CopyToClipboard(1); }

void CPlexarView::OnEditCut() {
  // The return keeps a cut inside the text editor from going on to DeleteSelection, which would
  // take out the selected map objects as well as the text.
  if (m_pEditedShape != nullptr) {
    CopyToClipboard(0);
    return;
  }
  CopyToClipboard(0);
  if (DeleteSelection(1, 1) != 0) GetDocument()->RedrawAllViews(0, 1);
}

void CPlexarView::OnUpdateEditCopy(CCmdUI* cmdUI) {
  if (m_pEditedShape != nullptr)
    cmdUI->Enable(EditorHasSelection(m_pTextEditor));
  else
    cmdUI->Enable(CountSelectedNonGuides(nullptr) > 0);
}

void CPlexarView::OnUpdateEditCut(CCmdUI* cmdUI) {
  if (m_pEditedShape != nullptr) {
    cmdUI->Enable(EditorHasSelection(m_pTextEditor));
    return;
  }
  // One suitable entry is enough, and the loop stops at it. Guides do not count, nor do entries
  // whose focus is another object than the entry's own. A selection of one guide and one such
  // entry therefore leaves Cut disabled.
  BOOL enable = FALSE;
  for (int i = 0; i < m_selection.GetSize() && !enable; ++i) {
    const CSelectionEntry* entry = m_selection[i];
    enable = entry->m_pObject->GetType() != kGuideType &&
             (entry->m_pFocus == nullptr || entry->m_pFocus == entry->m_pObject);
  }
  cmdUI->Enable(enable);
}

// ---- Paste ----

void CPlexarView::OnUpdateEditPaste(CCmdUI* cmdUI) {
  if (m_pEditedShape != nullptr) {
    cmdUI->Enable(IsClipboardFormatAvailable(CF_TEXT));
    return;
  }
  // The tests cover the formats that PasteAt goes through, so a format added there needs its test
  // here too. A clipboard that cannot be attached leaves the command disabled.
  COleDataObject data;
  BOOL enable = FALSE;
  if (data.AttachClipboard())
    enable = data.IsDataAvailable(NativeDrawingFormat()) || COleClientItem::CanCreateFromData(&data) ||
             OffersPastedPicture(data) || data.IsDataAvailable(CF_TEXT) || data.IsDataAvailable(NativeLibraryFormat());
  cmdUI->Enable(enable);
}

void CPlexarView::OnEditPaste() {
  CRect client;
  GetClientRect(&client);
  // The paste goes to the middle of the window. The device point has to be taken before
  // DeviceToPagePoint overwrites point with page coordinates. A client area 801 pixels wide gives
  // 400.5 for the page conversion and 400 for the device point.
  CDoublePoint point(client.Width() * 0.5, client.Height() * 0.5);
  const CPoint device(static_cast<int>(point.x), static_cast<int>(point.y));
  m_pPageContext->DeviceToPagePoint(point);
  // The commands report what a paste throws, as nothing above them would.
  try {
    PasteAt(point, device, false);
  } catch (const CException& error) {
    ReportFailure(error.GetErrorMessageText());
  }
}

void CPlexarView::OnPasteAtPointer() {
  // The pointer where the context menu was asked for.
  CPoint device = m_ptContextMenu;
  // m_ptContextMenu is in screen coordinates, while the page conversion and the paste workers
  // expect client coordinates.
  ScreenToClient(&device);
  CDoublePoint point(device.x, device.y);
  m_pPageContext->DeviceToPagePoint(point);
  try {
    PasteAt(point, device, true);
  } catch (const CException& error) {
    ReportFailure(error.GetErrorMessageText());
  }
}

// Chooses the paste worker by what the clipboard offers. The point is in page coordinates and
// device is the same place in client pixels, since some workers take one and some the other. The
// pointer flag changes the order of formats: without it an embedded object is tried before
// pictures, with it pictures come first.
void CPlexarView::PasteAt(const CDoublePoint& point, CPoint device, bool pointer) {
  CWaitCursor wait;
  // Text goes into the open editor and the edit continues. Any other content ends the edit first,
  // so that the objects are pasted onto the page.
  if (m_pEditedShape != nullptr && IsClipboardFormatAvailable(CF_TEXT)) {
    PasteTextIntoEditor(point);
    return;
  }
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  COleDataObject data;
  AttachClipboardOrThrow(data);
  // The native formats come first because the program's own copies are offered as pictures and
  // text too. With another order a copied topic could come back as a picture of itself.
  if (HasNativeData(data)) {
    PasteNative(&data, point);
  } else if (!pointer) {
    // Each worker reports failure by 0 or null, which hands the data to the next one: embedded
    // object, bitmap, metafile, then text. The chain stops at the first success, so one paste adds
    // one kind of content.
    if (PasteOleObject(&data, device.x, device.y) == 0 &&
        !(data.IsDataAvailable(CF_BITMAP) && PasteBitmap(&data, device.x, device.y) != nullptr) &&
        !((data.IsDataAvailable(CF_METAFILEPICT) || data.IsDataAvailable(CF_ENHMETAFILE)) &&
          PasteMetafile(&data, device.x, device.y) != nullptr))
      PasteText(&data, point);
  } else if (data.IsDataAvailable(CF_BITMAP)) {
    // The embedded object is the fallback when the offered picture cannot be made. Text is not
    // tried in this branch or the metafile branch; it has its turn when no picture format is on
    // offer.
    if (PasteBitmap(&data, device.x, device.y) == nullptr) PasteOleObject(&data, device.x, device.y);
  } else if (data.IsDataAvailable(CF_METAFILEPICT) || data.IsDataAvailable(CF_ENHMETAFILE)) {
    if (PasteMetafile(&data, device.x, device.y) == nullptr) PasteOleObject(&data, device.x, device.y);
  } else if (PasteOleObject(&data, device.x, device.y) == 0) {
    PasteText(&data, point);
  }
}

// Pastes the native stream with its centre at point, hangs pasted topics on a target topic, and
// leaves the pasted objects selected. Returns 0 when nothing could be read and 1 after a paste.
// The order is read, find the target, take over and bind the objects, move them, then record and
// attach them.
int CPlexarView::PasteNative(COleDataObject* data, const CDoublePoint& point) {
  if (data == nullptr || m_pPageContext == nullptr || m_pRootGroup == nullptr) return 0;
  // When both native formats are present the drawing is used. The choice also decides the later
  // handling, as library data is fitted and scaled differently.
  const bool drawing = data->IsDataAvailable(NativeDrawingFormat()) != FALSE;
  std::unique_ptr<CFile> file(data->GetFileData(drawing ? NativeDrawingFormat() : NativeLibraryFormat()));
  if (file == nullptr) return 0;
  CPlexarDoc* document = GetDocument();
  NativePasteStream stream;
  const bool read = ReadNativePasteReported(file.get(), document, NativePasteTail::None, stream);
  file->Close();
  file.reset();
  if (!read) return 0;

  CMapObject* target = nullptr;
  // The first selected object with an element type from 1 to 17 becomes the target, so a selection
  // of types 0, 3 and 5 gives the object of type 3. This has to happen before ClearSelection
  // empties the list. Without such an object the central topic is used, and that may be null.
  for (int i = 0; i < m_selection.GetSize() && target == nullptr; ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    const int type = object->GetElementType();
    if (type >= 1 && type <= 17) target = object;
  }
  if (target == nullptr) target = m_pRootGroup->FindCentralTopic();
  ClearSelection(-1);

  CGroupObject* carrier = stream.carrier.get();
  carrier->SetPageContext(m_pPageContext);
  CPageContext* context = m_pPageContext;
  context->BeginBatchEdit(nullptr);
  // The copy table stays open while the objects are taken over and bound, and is closed before
  // fonts and positions are dealt with. The batch edit around it lasts until the objects have been
  // moved.
  context->BeginCopyTable();
  CMapObjectArray pasted;
  MoveCarriedToPage(*this, *carrier, !drawing, pasted);
  PlacedPointLocator::BindEach(pasted, context, 0, [&](int i) { pasted[i]->RestoreParentFromGlue(); });
  if (!drawing && pasted.GetSize() > 0) ScaleLibraryItemToDrawing(context, pasted[0]);
  context->EndCopyTable();
  document->MergeFonts(pasted, stream.fonts.get());

  CDoublePoint local;
  // The same offset for each object keeps their arrangement. Half the carrier's size is taken off
  // so that its centre lands on the point: a local point of (10, 8) and a carrier of 4 by 2 give
  // an offset of (8, 7).
  m_pRootGroup->WorldToLocal(&local, point);
  const CDoublePoint offset(local.x - carrier->m_Cells.Width.GetDouble() / 2,
                            local.y - carrier->m_Cells.Height.GetDouble() / 2);
  for (int i = 0; i < pasted.GetSize(); ++i) {
    MoveUnprotected(pasted[i], offset, pasted);
    pasted[i]->SetStateFlags(kPastedStateBits);
  }
  context->EndBatchEdit();

  // The step is open before the topics are hung: the hanging changes the
  // target too (its branch point, a plain shape becoming the theme), and
  // Undo takes that back before it takes the pasted objects out.
  const bool ownStep = !DragSourceHoldsStep(document);
  // When DragSourceHoldsStep reports a step, the records join that one, and this method neither
  // opens nor ends a step. The begin and end calls must stay under the same flag.
  if (ownStep) document->BeginUndoStep();
  RecordAddedObjects(document, m_pRootGroup, pasted);
  bool attached = false;
  if (target != nullptr && m_pMapOperations != nullptr) {
    m_pMapOperations->SetPageContext(context);
    attached = m_pMapOperations->AdoptPastedTopics(target, pasted);
  }
  // Glue is recorded after the adoption, so the actions reflect the ends as they stand once the
  // topics are attached.
  for (int i = 0; i < pasted.GetSize(); ++i) {
    AddToSelection(pasted[i], 1, 1);
    RecordGlueActions(document, pasted[i]);
  }
  // Only the target's branches need a new layout, and only when something was hung on them. It
  // runs before the step is ended.
  if (attached) {
    CMapObjectArray relayout;
    relayout.Add(target);
    m_pMapOperations->RelayoutBranches(relayout);
  }
  if (ownStep) document->EndUndoStep();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 1);
  return 1;
}

// Without a native drawing on the clipboard this becomes an ordinary paste, and that includes a
// clipboard holding library data alone. Unlike PasteNative, it hangs the objects on no topic.
void CPlexarView::OnEditPasteInPlace() {
  COleDataObject data;
  if (!data.AttachClipboard() || !data.IsDataAvailable(NativeDrawingFormat())) {
    OnEditPaste();
    return;
  }
  std::unique_ptr<CFile> file(data.GetFileData(NativeDrawingFormat()));
  if (file == nullptr) return;
  CPlexarDoc* document = GetDocument();
  NativePasteStream stream;
  AfxBeginWaitCursor();
  const bool read = ReadNativePasteReported(file.get(), document, NativePasteTail::Position, stream);
  file->Close();
  file.reset();
  // From AfxBeginWaitCursor on, each way out has to call AfxEndWaitCursor, including this early
  // one.
  if (!read) {
    AfxEndWaitCursor();
    return;
  }
  ClearSelection(-1);
  CGroupObject* carrier = stream.carrier.get();
  carrier->SetPageContext(m_pPageContext);
  CPageContext* context = m_pPageContext;
  document->BeginUndoStep();
  context->BeginBatchEdit(nullptr);
  context->BeginCopyTable();
  CMapObjectArray pasted;
  MoveCarriedToPage(*this, *carrier, false, pasted);
  PlacedPointLocator::BindEach(pasted, context);
  context->EndCopyTable();
  const double scale = DrawingScale(context);

  CDoublePoint position;
  // The stored position is multiplied by this drawing's scale: (3, 2) at a scale of 2 becomes (6,
  // 4). A stream without a position is centred in the window, as an ordinary paste is.
  if (stream.hasPosition) {
    position = CDoublePoint(stream.position.x * scale, stream.position.y * scale);
  } else {
    CRect client;
    GetClientRect(&client);
    position = CDoublePoint(client.Width() * 0.5, client.Height() * 0.5);
    context->DeviceToPagePoint(position);
  }
  document->MergeFonts(pasted, stream.fonts.get());
  RecordAddedObjects(document, m_pRootGroup, pasted);
  CDoublePoint local;
  m_pRootGroup->WorldToLocal(&local, position);
  const CDoublePoint offset(local.x - carrier->m_Cells.Width.GetDouble() / 2,
                            local.y - carrier->m_Cells.Height.GetDouble() / 2);
  for (int i = 0; i < pasted.GetSize(); ++i) {
    MoveUnprotected(pasted[i], offset, pasted);
    AddToSelection(pasted[i], 1, 1);
    RecordGlueActions(document, pasted[i]);
    pasted[i]->SetStateFlags(kPastedStateBits);
    pasted[i]->RestoreParentFromGlue();
  }
  context->EndBatchEdit();
  document->EndUndoStep();
  document->UpdateAllScrollBars();
  // A stored position can lie outside the visible part of the page, so the view scrolls to the
  // first object. The fallback position is the middle of the window and needs no scrolling.
  if (stream.hasPosition && pasted.GetSize() > 0) ScrollIntoView(pasted[0]);
  document->RedrawAllViews(0, 1);
  AfxEndWaitCursor();
}

// The last steps of a picture or embedded object paste: the object joins
// the page's root group on the current layer and becomes the selection in
// one undo step of its own.
void CPlexarView::AddPastedPicture(CMapObject* object, bool layout) {
  // The callers have already created the object for this page context. It is added to the root
  // group before its position and size are made relative to that group. The layout flag asks for a
  // full layout of the root group; otherwise a view update is enough.
  CPlexarDoc* document = GetDocument();
  object->SetLayer(document->m_Drawing.GetCurrentLayer(), false, true);
  m_pRootGroup->AddChild(object);
  object->MakePositionRelativeToGroup();
  object->MakeSizeRelativeToGroup();
  document->BeginUndoStep();
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = m_pRootGroup->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, object, std::move(record)));
  ClearSelection(-1);
  AddToSelection(object, 1, 1);
  object->ComputeShadowRect();
  object->UpdateHandleState();
  document->EndUndoStep();
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) {
    if (layout)
      page->SetPendingLayout(m_pRootGroup);
    else
      page->SetPendingViewUpdate(1);
    page->ApplyPendingUpdates();
  }
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 0);
}

// Goes from client pixels to page coordinates and from there to the root group's own coordinates,
// in which the pasted objects' origins are set.
CDoublePoint CPlexarView::PastePointInRoot(int x, int y) {
  CDoublePoint page(x, y);
  m_pPageContext->DeviceToPagePoint(page);
  CDoublePoint local;
  m_pRootGroup->WorldToLocal(&local, page);
  return local;
}

int CPlexarView::PasteOleObject(COleDataObject* data, int x, int y) {
  if (data == nullptr || m_pPageContext == nullptr || m_pRootGroup == nullptr) return 0;
  CPlexarDoc* document = GetDocument();
  auto* item = new CVexaCntrItem(document);
  // No server runs on this platform, so creation fails and the caller
  // tries the next format; the rest places an item that could be made.
  if (!item->CreateFromData(data)) {
    item->Delete(TRUE);
    return 0;
  }
  const CDoublePoint at = PastePointInRoot(x, y);
  auto* object = new COleObject;
  object->SetPageContext(m_pPageContext);
  object->SetGroup(m_pRootGroup);
  object->AssignObjectId();
  object->m_Cells.OriginX.SetDouble(at.x);
  object->m_Cells.OriginY.SetDouble(at.y);
  object->SetItem(item);
  // Rotation and both flips are locked for embedded objects. The frame is fitted after SetItem,
  // because its size comes from the item's content.
  object->m_Protection |= LockRotate | LockFlipX | LockFlipY;
  object->FitFrameToContent();
  object->InitDblClickAction();
  object->ApplyLinePattern(0);
  object->ApplyShadow(0);
  AddPastedPicture(object, true);
  return 1;
}

CMapObject* CPlexarView::PasteBitmap(COleDataObject* data, int x, int y) {
  if (data == nullptr || m_pPageContext == nullptr || m_pRootGroup == nullptr) return nullptr;
  STGMEDIUM medium;
  if (!GetBitmapMedium(*data, medium)) return nullptr;
  // This platform's bitmaps hold their colours: no palette goes with them.
  const CDoublePoint at = PastePointInRoot(x, y);
  auto picture = NewPagePicture<CRasterPictureObject>(m_pPageContext, m_pRootGroup);
  try {
    // Throwing here sends a missing picture through the same handler as a failed SetBitmap, so the
    // medium is released in one place.
    if (picture == nullptr) throw 0;
    picture->AssignObjectId();
    picture->SetBitmap(medium.hBitmap, nullptr, at.x, at.y, TRUE);
    // Clearing the handle keeps ReleaseStgMedium from deleting a bitmap that the picture now uses.
    // If SetBitmap throws, the handle is still in the medium and the handler frees it.
    medium.hBitmap = nullptr;  // the picture owns it now
  } catch (...) {
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  ReleaseStgMedium(&medium);
  AddPastedPicture(picture.get(), false);
  return picture.release();
}

CMapObject* CPlexarView::PasteMetafile(COleDataObject* data, int x, int y) {
  if (data == nullptr || m_pPageContext == nullptr || m_pRootGroup == nullptr) return nullptr;
  STGMEDIUM medium;
  if (!GetMetafileMedium(*data, medium)) return nullptr;
  const CDoublePoint at = PastePointInRoot(x, y);
  auto picture = NewPagePicture<CVectorPictureObject>(m_pPageContext, m_pRootGroup);
  try {
    if (picture == nullptr) throw 0;
    picture->AssignObjectId();
    HENHMETAFILE metafile = medium.hEnhMetaFile;
    // The handle is cleared before SetMetafile, not after it as for a bitmap, so a failure there
    // does not free the metafile a second time through the medium.
    medium.hEnhMetaFile = nullptr;  // the picture takes it over
    if (picture->SetMetafile(metafile) == 0) throw 0;
    picture->SetPosition(at.x, at.y);
  } catch (...) {
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  AddPastedPicture(picture.get(), true);
  return picture.release();
}

int CPlexarView::PasteText(COleDataObject* data, const CDoublePoint& point) {
  if (data == nullptr || !data->IsDataAvailable(CF_TEXT)) return 0;
  CString text;
  BYTE charset = 0;
  // Unreadable and empty text both count as nothing pasted, so an empty string does not replace
  // the editor's selection or create an object.
  if (!ReadClipboardText(*data, text, charset) || text.IsEmpty()) return 0;
  if (m_pEditedShape != nullptr) {
    // The text keeps the caret's format in the charset it came in.
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    m_pTextEditor->GetSelectionCharFormat(format);
    format.dwMask |= CFM_CHARSET;
    format.bCharSet = charset;
    m_pTextEditor->ReplaceSelByCharset(text, format);
    return 1;
  }
  return InsertPastedText(text, charset, point);
}

// PasteAt calls this during a text edit, so PasteText takes its editor branch and the point goes
// unused.
int CPlexarView::PasteTextIntoEditor(const CDoublePoint& point) {
  COleDataObject data;
  AttachClipboardOrThrow(data);
  return PasteText(&data, point);
}

// ---- Duplicate ----

void CPlexarView::OnUpdateEditDuplicate(CCmdUI* cmdUI) {
  cmdUI->Enable(m_pEditedShape == nullptr && m_selection.GetSize() > 0);
}

// Clones the selected direct members of the root group, shifts them by the same step right and
// down the axes, and selects the clones. The step grows with the drawing's scale: 33 at a scale of
// 1, 66 at 2.
void CPlexarView::OnEditDuplicate() {
  if (m_pEditedShape != nullptr || m_selection.GetSize() == 0 || m_pRootGroup == nullptr) return;
  AfxBeginWaitCursor();
  CPlexarDoc* document = GetDocument();
  CPageContext* context = m_pPageContext;
  const double step = 33 * DrawingScale(context);
  const int layer = document->m_Drawing.GetCurrentLayer();

  struct Clone {
    CMapObject* clone;
    CMapObject* source;
    int order;
  };
  std::vector<Clone> clones;
  context->BeginCopyTable();
  CMapObjectArray cloneList;
  // The count is fixed before the first AddChild, so the loop is bounded by the original members.
  // Walking the group, not the selection, creates the clones in the group's order.
  const int count = m_pRootGroup->GetMemberCount();
  for (int i = 0; i < count; ++i) {
    CMapObject* source = m_pRootGroup->GetMember(i);
    // The place in the selection is kept for later. With members A, B, C and a selection of C then
    // A, the clones are made as A, C with orders 1 and 0, and are selected again as C, A.
    int order = -1;
    for (int s = 0; s < m_selection.GetSize() && order < 0; ++s)
      if (m_selection[s]->m_pObject == source) order = s;
    if (order < 0) continue;
    CMapObject* clone = source->Clone();
    if (clone == nullptr) continue;
    clone->SetPageContext(context);
    clone->AssignObjectId();
    clone->SetLayer(layer, false, true);
    cloneList.Add(clone);
    m_pRootGroup->AddChild(clone);
    clone->SetGroup(m_pRootGroup);
    // The clones vector and cloneList grow together, so an index means the same clone in both. The
    // control points recorded below rely on this when MoveConnectorPoints looks them up in
    // cloneList.
    clones.push_back({clone, source, order});
  }
  ClearSelection(-1);
  document->BeginUndoStep();
  context->BeginBatchEdit(nullptr);
  PlacedPointLocator::BindEach(cloneList, context);
  context->EndCopyTable();
  RecordAddedObjects(document, m_pRootGroup, cloneList);
  // Where each clone's control points stand after the move: the lines'
  // controls go there again once the glue has placed their ends.
  CPointMoveArray controls;
  for (int i = 0; i < static_cast<int>(clones.size()); ++i) {
    CMapObject* clone = clones[i].clone;
    // The parent is restored from the glue before the move and before the check further down,
    // which hangs a topic on the source's parent only when its clone has none.
    clone->RestoreParentFromGlue();
    MoveUnprotected(clone, CDoublePoint(step, step), cloneList);
    for (int row = 0; row < clone->GetControlRowCount(); ++row) {
      const CControlRow* control = clone->GetControlRow(row);
      controls.Add(CPointMove{i, row, control->X.GetValue(), control->Y.GetValue()});
    }
    RecordGlueActions(document, clone);
    if (!clone->Is2D()) clone->SetStateFlags(PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup);
  }
  std::vector<Clone> ordered = clones;
  std::stable_sort(ordered.begin(), ordered.end(), [](const Clone& a, const Clone& b) { return a.order < b.order; });
  for (const Clone& each : ordered) AddToSelection(each.clone, 1, 1);
  context->EndBatchEdit();
  // This follows EndBatchEdit so that the recorded control positions are applied after the batch
  // has settled the line ends.
  MoveConnectorPoints(controls, cloneList);
  // A duplicated branch topic that has no parent among the clones becomes a sibling of its source.
  // Topics copied together with their parent already have one and are skipped. Each is adopted
  // singly, since the parents can differ.
  for (const Clone& each : clones) {
    CMapObject* parent = each.source->GetParent();
    if (element_type::IsBranchTopic(each.clone->GetElementType()) && each.clone->GetParent() == nullptr &&
        parent != nullptr && m_pMapOperations != nullptr) {
      CMapObjectArray one;
      one.Add(each.clone);
      m_pMapOperations->SetPageContext(context);
      m_pMapOperations->AdoptPastedTopics(parent, one);
    }
  }
  document->EndUndoStep();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 1);
  AfxEndWaitCursor();
}
