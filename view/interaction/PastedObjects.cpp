// Clipboard and drag data made into map objects, for paste and drop alike.
#include "view/interaction/PastedObjects.h"

#include <algorithm>
#include <cstring>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "core/ClipboardText.h"
#include "core/RecordFields.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Locale.h"
#include "view/mapview/CPlexarView.h"

// Turns clipboard and drag data into text, picture media or page objects. For native data a
// carrier group is sized first, while it still holds its members; these then move into the root's
// frame, and a library item's first object can be scaled once it has its page context. The undo
// record is built from the array that the transfer filled. Picture media go to the caller, who
// must release them, while text blocks are copied and freed here.
CLIPFORMAT NativeDrawingFormat() { return static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()); }

CLIPFORMAT NativeLibraryFormat() {
  static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Plexar Library Object"));
  return format;
}

bool ReadClipboardText(COleDataObject& data, CString& text, BYTE& charset) {
  HGLOBAL block = data.GetGlobalData(CF_TEXT);
  if (block == nullptr) return false;
  const SIZE_T size = GlobalSize(block);
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  if (bytes != nullptr) {
    // The block may lack a terminator, so its size bounds the scan; the cap keeps the length
    // within int.
    text = CString(bytes, static_cast<int>(strnlen(bytes, std::min<SIZE_T>(size, 0x7FFFFFFF))));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  LCID locale = GetUserDefaultLCID();
  if (HGLOBAL localeBlock = data.GetGlobalData(CF_LOCALE)) {
    // Only the low word, the language identifier, is read: 0x00010407 becomes 0x0407. A shorter
    // block leaves the user's locale in force.
    if (GlobalSize(localeBlock) >= sizeof(WORD)) {
      WORD word = 0;
      if (const void* at = GlobalLock(localeBlock)) {
        std::memcpy(&word, at, sizeof word);
        GlobalUnlock(localeBlock);
        locale = word;
      }
    }
    GlobalFree(localeBlock);
  }
  charset = 0;
  GetLocaleCharset(locale, charset);
  // Empty text still counts as success; only a block that could not be locked fails here.
  return bytes != nullptr;
}

namespace {

// A medium of the wrong type or with a null handle is released here, so the caller owns one only
// when the result is true.
template <class Usable>
bool GetMedium(COleDataObject& data, CLIPFORMAT format, DWORD tymed, STGMEDIUM& medium, Usable usable) {
  FORMATETC request;
  request.cfFormat = format;
  request.tymed = tymed;
  if (!data.GetData(format, &medium, &request)) return false;
  if (medium.tymed == tymed && usable(medium)) return true;
  ReleaseStgMedium(&medium);
  return false;
}

}  // namespace

bool OffersPastedPicture(COleDataObject& data) {
  return data.IsDataAvailable(CF_BITMAP) || data.IsDataAvailable(CF_ENHMETAFILE) ||
         data.IsDataAvailable(CF_METAFILEPICT);
}

bool GetBitmapMedium(COleDataObject& data, STGMEDIUM& medium) {
  return GetMedium(data, CF_BITMAP, TYMED_GDI, medium, [](const STGMEDIUM& m) { return m.hBitmap != nullptr; });
}

bool GetMetafileMedium(COleDataObject& data, STGMEDIUM& medium) {
  return GetMedium(data, CF_ENHMETAFILE, TYMED_ENHMF, medium,
                   [](const STGMEDIUM& m) { return m.hEnhMetaFile != nullptr; });
}

void FitCarrierToDrawing(CPlexarView& view, CGroupObject& carrier, bool library) {
  if (!library) {
    view.ScaleToDrawing(&carrier);
    return;
  }
  if (carrier.GetMemberCount() == 0) return;
  CMapObject* first = carrier.GetMember(0);
  const double pinX = first->m_Cells.OriginX.GetValue() + first->m_Cells.LocPinX.GetValue();
  const double pinY = first->m_Cells.OriginY.GetValue() + first->m_Cells.LocPinY.GetValue();
  // With OriginX 3 and LocPinX 1 the pin is 4 and the width 8, whose middle is 4 again. A guarded
  // cell keeps its value, each axis being tested separately.
  if (!record_fields::IsGuarded(carrier.m_Cells.Width)) carrier.m_Cells.Width.SetDouble(2 * pinX);
  if (!record_fields::IsGuarded(carrier.m_Cells.Height)) carrier.m_Cells.Height.SetDouble(2 * pinY);
}

void ScaleLibraryItemToDrawing(CPageContext* context, CMapObject* first) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  if (first == nullptr || scale == nullptr || scale->GetValue() == 1.0) return;
  CBatchEditScope batch(context);
  first->ApplyDrawingScale();
  // The notification follows the object's own scaling and stays inside the batch, which ends only
  // after both.
  context->CellChanged(scale, first);
  batch.End();
}

void TakeCarriedObjects(CGroupObject& carrier, CGroupObject& root, CPageContext* context, int layer,
                        CMapObjectArray& objects) {
  const CPointTransform frame = root.GetLocalFrame();
  // Taking member 0 until none remain keeps the order and leaves the carrier empty, so it no
  // longer holds objects that now belong to root.
  while (carrier.GetMemberCount() > 0) {
    CMapObject* object = carrier.GetMember(0);
    carrier.RemoveMember(0);
    object->SetPageContext(context);
    object->AssignObjectId();
    object->SetLayer(layer, false, true);
    object->SetGroup(&root);
    object->SetWorldTransform(&frame);
    objects.Add(object);
  }
}

bool DragSourceHoldsStep(const CPlexarDoc* document) {
  IDocumentApplication* application = GetDocumentApplication();
  const CMapDragState* drag = application != nullptr ? application->GetMapDragState() : nullptr;
  // Documents are compared, not views, so a drag between two views of one document counts as well.
  return drag != nullptr && drag->startView != nullptr && drag->startView->GetDocument() == document;
}

// Adds a single action for the whole set and neither begins nor ends an undo step; that is left to
// the caller.
void RecordAddedObjects(CPlexarDoc* document, CMapObject* root, const CMapObjectArray& objects) {
  auto record = std::make_unique<CObjectSetUndoRecord>();
  for (int i = 0; i < objects.GetSize(); ++i) record->m_Objects.Add(objects[i]);
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObjects, root, std::move(record)));
}
