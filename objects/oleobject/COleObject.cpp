// The OLE object on a page: drawing its item's presentation with shadow and
// outline, sizing from the item's extent, its unturned frame, hit tests,
// copies through the framework archive, the memory image that carries its
// item across a storage reset, and the picture copy of its presentation.
#include "objects/oleobject/COleObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/CPointTransform.h"
#include "core/IArchiveDocument.h"
#include "core/IDrawingOwner.h"
#include "core/PatternBrushes.h"
#include "objects/oleobject/IEmbeddedItem.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/picture/PictureFrame.h"
#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CMetaFileDC.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

// The in-memory round trips store and load with this one number: Clone writes and reads with it,
// and an image from SaveOleItemToMemory is read back by LoadOleItemFromMemory under it, so both
// directions must keep agreeing.
constexpr int kCurrentVersion = 37;
constexpr int kOutputPrinter = 2;
constexpr int kBackgroundTransparent = 1;
constexpr int kResizeHit = 6;
constexpr double kHandleReach = 5.0;
// An extent is outside input; one beyond 100 m (in HIMETRIC) is taken for
// damage rather than sized, so that no cell becomes huge or non-finite.
constexpr LONG kMaxExtent = 10000000;
// What a missing dimension of an extent counts as.
constexpr double kFallbackExtent = 10.0;

using topic_formulas::IsGuarded;

// Zero stands for "unusable" from here on: -5, 0 and 10000001 all give 0, while 10000000 still
// passes.
LONG UsableDimension(LONG value) { return value > 0 && value <= kMaxExtent ? value : 0; }

// The index is narrowed to a byte, so 256 would select entry 0. Without a drawing the colour is
// black.
COLORREF PaletteColour(const CDrawing* drawing, int index) {
  return drawing != nullptr ? drawing->GetPaletteColor(static_cast<BYTE>(index)) : RGB(0, 0, 0);
}

// The framework document of the drawing's owner; null when the drawing has
// no owner or the owner reads no framework archives.
CDocument* OwningDocument(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  auto* owner = drawing != nullptr ? dynamic_cast<IArchiveDocument*>(drawing->GetOwner()) : nullptr;
  return owner != nullptr ? owner->GetFrameworkDocument() : nullptr;
}

}  // namespace

COleObject::~COleObject() {
  DeletePictureCopy();
  if (m_hMemoryImage != nullptr) GlobalFree(m_hMemoryImage);
}

// Clearing the pointer lets this run repeatedly: MakePictureCopy, Clear and the destructor may
// each follow one another without a second delete.
void COleObject::DeletePictureCopy() {
  delete m_pPictureCopy;
  m_pPictureCopy = nullptr;
}

double COleObject::GetScaleValue() const {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  const CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// True means that the item answered, not that both dimensions are usable: either may still be 0.
// The extent is zeroed first, so a caller may ignore the result and test the dimensions alone, as
// FitFrameToContent does.
bool COleObject::GetUsableExtent(SIZE& extent) const {
  extent = SIZE{0, 0};
  if (m_pItem == nullptr) return false;
  SIZE answered{0, 0};
  const DWORD aspect = m_pItem->GetItemAspect();
  // Shown as an icon, the item is measured by its icon picture instead of by an extent for the
  // aspect.
  const BOOL got = aspect == AspectIcon ? m_pItem->GetIconExtent(&answered) : m_pItem->GetItemExtent(&answered, aspect);
  if (!got) return false;
  extent = SIZE{UsableDimension(answered.cx), UsableDimension(answered.cy)};
  return true;
}

// ---- Drawing ----

RECT COleObject::GetItemRect() const {
  POINT a;
  POINT b;
  LocalToDevice(&a, CDoublePoint(0, 0));
  LocalToDevice(&b, CDoublePoint(m_Cells.Width.GetValue(), m_Cells.Height.GetValue()));
  // The mapping may swap the corners, so they are sorted: device points (100, 300) and (250, 180)
  // give left 100, top 180, right 250, bottom 300.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

BOOL COleObject::DrawShadow() {
  // The base test is called by its qualified name because this class's own IsVisibleInView calls
  // DrawShadow; an unqualified call would recurse without end.
  if (!CMapObject::IsVisibleInView() || m_GeometryEditMode != -1) return FALSE;
  if (m_ShapePoints.GetSize() > 0) m_ShapePoints.ElementAt(0).Y = 0;
  // TRUE tells the caller to go on drawing; it does not say that a shadow was painted. An object
  // without a fill pattern casts none, whatever its shadow pattern.
  if (m_ShadowPattern == 0 || m_FillPattern == 0) return TRUE;
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  if (gdi == nullptr) return TRUE;
  const CDrawing* drawing = m_pPageContext->GetDrawing();
  const double sx = drawing != nullptr ? drawing->ShadowOffsetX : 0.0;
  const double sy = drawing != nullptr ? drawing->ShadowOffsetY : 0.0;
  POINT corners[4];
  LocalBoxToDevice(corners, sx, sy);
  gdi->FillPatternPolygon(corners, 4, m_ShadowPattern, PaletteColour(drawing, m_ShadowColor),
                          PaletteColour(drawing, m_ShadowPatColor));
  return TRUE;
}

void COleObject::DrawFrame() {
  COutputDevice* device = m_pPageContext->GetOutputDevice();
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  if (gdi == nullptr) return;
  const CDrawing* drawing = m_pPageContext->GetDrawing();
  // The background mode and line style belong to the shared device, so both are saved here and put
  // back at the end. A new early return below this point would leak them into whatever is drawn
  // next.
  const int oldMode = device->SetBkMode(kBackgroundTransparent);
  const int oldStyle = gdi->m_LineStyle;
  gdi->m_LineStyle = m_LinePattern;
  const double lineScale = m_pPageContext->GetPixelsPerTenthMmX();
  gdi->m_DashScale = lineScale;
  CPen pen;
  BOOL made = FALSE;
  if (m_LinePattern == 0) {
    // Pattern 0 still runs through the outline code below, but with a null pen, which leaves no
    // mark.
    made = pen.CreatePen(PS_NULL, 0, RGB(0, 0, 0));
  } else {
    // A hairline (weight 0) on the printer becomes a tenth of a millimetre, rounded up: at 2.36
    // pixels per tenth that is 3 pixels. Elsewhere it stays 0, which GDI draws one pixel wide.
    // Weight 3 at the same scale gives 7.08, so 8.
    double width = m_LineWeight == 0 && gdi->m_PrintingMark == kOutputPrinter ? std::ceil(lineScale)
                                                                             : std::ceil(m_LineWeight * lineScale);
    // Wider pens than the device's coordinate range draw nothing more.
    width = std::isfinite(width) ? std::clamp(width, 0.0, 32000.0) : 0.0;
    // A layer that imposes its colour wins over the object's own line colour.
    const COLORREF colour = drawing != nullptr && drawing->LayerUsesColor(m_LayerIndex)
                                ? drawing->GetLayerColor(m_LayerIndex)
                                : PaletteColour(drawing, m_LineColor);
    made = pen.CreatePen(PS_SOLID, static_cast<int>(width), colour);
  }
  if (made) {
    POINT corners[4];
    LocalBoxToDevice(corners);
    CGdiObject* oldPen = gdi->SelectPen(&pen);
    device->MoveTo(corners[0].x, corners[0].y);
    // The last step returns to corner 0 and closes the outline.
    for (int i : {1, 2, 3, 0}) device->LineTo(corners[i].x, corners[i].y);
    // The previous pen must be back in the device before the local pen is destroyed, since GDI
    // does not delete a pen that is still selected.
    if (oldPen != nullptr) device->SelectObject(oldPen);
  }
  device->SetBkMode(oldMode);
  gdi->m_LineStyle = oldStyle;
}

// The order is the stacking order: shadow lowest, then the presentation, then the outline over its
// edges. The item is given its rectangle before it draws, so it knows its place even when drawing
// fails.
BOOL COleObject::IsVisibleInView() {
  if (!DrawShadow()) return FALSE;
  if (m_pItem == nullptr) return FALSE;
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  CDC* dc = gdi != nullptr ? gdi->GetDC() : nullptr;
  if (dc == nullptr) return FALSE;
  const RECT rect = GetItemRect();
  m_pItem->SetItemRect(rect);
  if (!m_pItem->DrawItem(dc, rect, m_pItem->GetItemAspect())) return FALSE;
  DrawFrame();
  return TRUE;
}

BOOL COleObject::DrawVisible() {
  if (!DrawShadow()) return FALSE;
  DrawFrame();
  return TRUE;
}

// ---- Size, frame and mapping ----

void COleObject::FitFrameToContent() {
  if (m_pItem == nullptr) return;
  SIZE extent;
  // The result can be ignored because a failure leaves both dimensions 0, and each zero falls back
  // separately below.
  GetUsableExtent(extent);
  const double scale = GetScaleValue();
  // HIMETRIC is hundredths of a millimetre, so the factor 0.1 gives tenths: an extent of 2540
  // (25.4 mm) becomes 254 at scale 1, and a missing one becomes 1.
  const double width = (extent.cx != 0 ? extent.cx : kFallbackExtent) * 0.1 * scale;
  const double height = (extent.cy != 0 ? extent.cy : kFallbackExtent) * 0.1 * scale;
  if (!IsGuarded(m_Cells.Width) && std::isfinite(width)) m_Cells.Width.SetDouble(width);
  if (!IsGuarded(m_Cells.Height) && std::isfinite(height)) m_Cells.Height.SetDouble(height);
  m_Cells.LocPinX.SetScaledReference(&m_Cells.Width, 0.5);
  // The pin is taken from the cell and not from the width computed above, so a guarded Width that
  // kept its old value still has its pin in the middle.
  if (!IsGuarded(m_Cells.LocPinX)) m_Cells.LocPinX.SetDouble(m_Cells.Width.GetValue() * 0.5);
  m_Cells.LocPinY.SetScaledReference(&m_Cells.Height, 0.5);
  if (!IsGuarded(m_Cells.LocPinY)) m_Cells.LocPinY.SetDouble(m_Cells.Height.GetValue() * 0.5);
  SetChildOffset(-m_Cells.LocPinX.GetValue(), -m_Cells.LocPinY.GetValue());
}

void COleObject::ResetToItemSize() {
  SIZE extent;
  // Unlike FitFrameToContent, this gives up when either dimension is unusable, so an object in use
  // is never resized to the fallback.
  if (!GetUsableExtent(extent) || extent.cx == 0 || extent.cy == 0) return;
  const double scale = GetScaleValue();
  bool changed = false;
  auto reset = [&](CDoubleCell& cell, LONG dimension) {
    const double length = dimension * 0.1 * scale;
    // An equal length leaves the cell alone, so an unchanged item adds no undo step and no change
    // notice.
    if (!std::isfinite(length) || cell.GetValue() == length) return;
    // A formula is kept unless it carries the auto-scale mark; a guarded cell is kept in either
    // case.
    if (cell.HasKind(CellFormula) && !cell.HasKind(CellAutoScaleMark)) return;
    if (IsGuarded(cell)) return;
    // The undo record has to come before the new value is set, or it would hold the new length.
    RecordCellUndo(&cell);
    cell.SetDouble(length);
    changed = true;
  };
  reset(m_Cells.Width, extent.cx);
  reset(m_Cells.Height, extent.cy);
  if (!changed || m_pPageContext == nullptr) return;
  m_pPageContext->BeginBatchEdit(nullptr);
  // Both cells are announced even if one alone was reset, and this happens after both have their
  // final values, so nothing recalculates from a half-resized object.
  for (CCell* cell : {static_cast<CCell*>(&m_Cells.Width), static_cast<CCell*>(&m_Cells.Height)}) {
    MarkCellChanged(cell);
    m_pPageContext->CellChanged(cell, this);
  }
  SetStateFlags(PendingUpdate::UpdateSizeInGroup);
  m_pPageContext->MarkObjectChanged(this);
  m_pPageContext->EndBatchEdit();
}

// Offset and pin are added first and the sum then goes through the frame: local x 0 with offset
// -127 and pin 500 enters the frame as 373.
CDoublePoint* COleObject::LocalToOuter(CDoublePoint* out, const CPointTransform* frame, double x, double y) const {
  CPointTransform placed(x + m_LocalOffset.x + m_Cells.OriginX.GetValue(),
                         y + m_LocalOffset.y + m_Cells.OriginY.GetValue(), 0.0, 1, 1);
  placed.Apply(frame);
  *out = CDoublePoint(placed.m_offsetX, placed.m_offsetY);
  return out;
}

// Just the pin goes through the frame; the rest is subtraction. This undoes LocalToOuter for a
// frame that only shifts: with a shift of 100 the pin 500 becomes 600, and outer x 473 gives 473 -
// 600 + 127 = 0.
CDoublePoint* COleObject::OuterToLocal(CDoublePoint* out, const CPointTransform* frame, double x, double y) const {
  CPointTransform pin(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue(), 0.0, 1, 1);
  pin.Apply(frame);
  *out = CDoublePoint(x - pin.m_offsetX - m_LocalOffset.x, y - pin.m_offsetY - m_LocalOffset.y);
  return out;
}

int COleObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                               int boxes) {
  CDoublePoint far(m_Cells.Width.GetValue(), m_Cells.Height.GetValue());
  // The fifth outline point is the far corner when the outline has one; otherwise Width and Height
  // stand in.
  if (m_ShapePoints.GetSize() > 4) far = CDoublePoint(m_ShapePoints.GetAt(4).X, m_ShapePoints.GetAt(4).Y);
  CDoublePoint a;
  CDoublePoint b;
  LocalToOuter(&a, frame, 0, 0);
  LocalToOuter(&b, frame, far.x, far.y);
  *minCorner = CDoublePoint(std::min(a.x, b.x), std::min(a.y, b.y));
  *maxCorner = CDoublePoint(std::max(a.x, b.x), std::max(a.y, b.y));
  // The corners must be filled and sorted before this call, as the base works on the same two
  // points to add the shadow.
  return CMapObject::OffsetByShadow(frame, minCorner, maxCorner, boxes);
}

int COleObject::FinishDrag(void* reserved) {
  const int result = CMapObject::FinishDrag(reserved);
  // This follows the base call so that the rectangle is computed from the geometry the drag left
  // behind.
  if (m_pItem != nullptr) m_pItem->SetItemRect(GetItemRect());
  return result;
}

// ---- Hit tests ----

CMapObject* COleObject::HitTestBounds(const CDoublePoint* point, int mode) {
  // The picture kinds' test is this one: strict interior or an outline
  // edge, or overlap with the selection area; it maps through this
  // object's own unturned frame.
  return PictureFrame::HitTestBounds(*this, point, mode);
}

BOOL COleObject::HitTestHandles(const CDoublePoint& point, int hit[2], BOOL remember) {
  // The old hit index is dropped on every call, even when remember is not set or nothing is hit.
  m_HitIndex = -1;
  CDoublePoint local;
  WorldToLocal(&local, point);
  // Point and handles are compared in device units, so the reach stays the same at every zoom. A
  // handle centred at 100 takes 95 to 105, both ends included.
  POINT device;
  LocalToDevice(&device, local);
  const bool lockWidth = (m_Protection & LockWidth) != 0;
  const bool lockHeight = (m_Protection & LockHeight) != 0;
  for (int i = 0; i < m_ShapePoints.GetSize(); ++i) {
    const CShapePoint handle = m_ShapePoints.GetAt(i);
    // The first entry not in use ends the list; later ones are not looked at.
    if (handle.InUse == 0) break;
    POINT centre;
    LocalToDevice(&centre, CDoublePoint(handle.X, handle.Y));
    const double left = std::min(centre.x - kHandleReach, centre.x + kHandleReach);
    const double right = std::max(centre.x - kHandleReach, centre.x + kHandleReach);
    const double top = std::min(centre.y - kHandleReach, centre.y + kHandleReach);
    const double bottom = std::max(centre.y - kHandleReach, centre.y + kHandleReach);
    if (device.x < left || device.x > right || device.y < top || device.y > bottom) continue;
    // Handles 1 and 5 change the width, 3 and 7 the height; a locked
    // dimension keeps its handles and every corner from being taken.
    const bool taken = (!lockWidth && !lockHeight) || (lockWidth && !lockHeight && (i == 3 || i == 7)) ||
                       (lockHeight && !lockWidth && (i == 1 || i == 5));
    // A refused handle does not end the search, since another one within reach may still be
    // allowed. With both dimensions locked no handle is taken.
    if (!taken) continue;
    hit[0] = i;
    hit[1] = kResizeHit;
    if (remember) m_HitIndex = i;
    return TRUE;
  }
  return FALSE;
}

// ---- Copies and the item ----

IEmbeddedItem* COleObject::TakeItemFromRecord(CFile& file, CDocument* document, int version, bool whole) {
  COleObject scratch;
  CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
  // The document has to be set before reading, because Serialize asks it to create the container
  // item.
  ar.m_pDocument = document;
  if (!scratch.Serialize(ar, version)) return nullptr;
  // The rest is measured before the archive closes. It counts when whole is set: leftover bytes
  // then mean a record of another layout. A memory image is read without that test, as a global
  // memory block can be larger than what was written to it.
  const bool rest = ar.BytesLeft() != 0;
  ar.Close();
  IEmbeddedItem* item = scratch.m_pItem;
  scratch.m_pItem = nullptr;
  if (whole && rest && item != nullptr) {
    // The document already holds the new item, so a rejected one is deleted explicitly; the
    // scratch object's destructor would leave it there.
    item->DeleteItem();
    return nullptr;
  }
  return item;
}

CMapObject* COleObject::Clone() const {
  CDocument* document = OwningDocument(m_pPageContext);
  if (m_pPageContext == nullptr || document == nullptr) return nullptr;
  std::unique_ptr<COleObject> copy;
  try {
    CSharedFile file;
    {
      CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
      ar.m_pDocument = document;
      // Serialize serves both directions and so is not const; the cast is needed to store from a
      // const object.
      const_cast<COleObject*>(this)->Serialize(ar, kCurrentVersion);
      ar.Close();
    }
    // Writing left the file position at the end, so loading must start from a rewind.
    file.SeekToBegin();
    copy = std::make_unique<COleObject>();
    copy->AssignPageContext(m_pPageContext);
    copy->m_pGroup = m_pGroup;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = document;
    if (!copy->Serialize(ar, kCurrentVersion)) {
      // Destroying the copy does not delete its item, which belongs to the document. Each failing
      // path therefore deletes it first, or the document would keep an item that no object shows.
      if (copy->m_pItem != nullptr) copy->m_pItem->DeleteItem();
      return nullptr;
    }
    ar.Close();
  } catch (CException&) {
    if (copy != nullptr && copy->m_pItem != nullptr) copy->m_pItem->DeleteItem();
    return nullptr;
  } catch (std::bad_alloc&) {
    if (copy != nullptr && copy->m_pItem != nullptr) copy->m_pItem->DeleteItem();
    return nullptr;
  }
  // A nested record kept from a file goes with the copy, so that neither
  // writes less than was read.
  copy->m_NestedRecord = m_NestedRecord;
  copy->m_HasNestedRecord = m_HasNestedRecord;
  return copy.release();
}

void COleObject::SaveOleItemToMemory(void* document) {
  // An earlier image goes even when there is no item to replace it.
  if (m_hMemoryImage != nullptr) {
    GlobalFree(m_hMemoryImage);
    m_hMemoryImage = nullptr;
  }
  if (m_pItem == nullptr) return;
  CSharedFile file;
  {
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = static_cast<CDocument*>(document);
    Serialize(ar, kCurrentVersion);
    // Closing flushes the archive's buffer into the file; detaching the memory before that could
    // lose the tail of the record.
    ar.Close();
  }
  m_hMemoryImage = file.Detach();
  IEmbeddedItem* item = m_pItem;
  // The pointer is cleared before the item is deleted, so the object never refers to an item on
  // its way out.
  m_pItem = nullptr;
  item->DeleteItem();
}

void COleObject::LoadOleItemFromMemory(void* document) {
  if (m_hMemoryImage == nullptr) return;
  CSharedFile file;
  // The file owns the image from here and frees it when it closes, on
  // every way out.
  file.SetHandle(m_hMemoryImage, FALSE);
  // Ownership has moved to the file, so the handle is forgotten before reading; if reading throws,
  // the destructor does not free the block again.
  m_hMemoryImage = nullptr;
  // The image is this object's whole record. Reading its common block into
  // this live object again would append its rows a second time, so a
  // scratch object reads it and only the new item is taken over.
  IEmbeddedItem* item = TakeItemFromRecord(file, static_cast<CDocument*>(document), kCurrentVersion, false);
  if (item != nullptr) m_pItem = item;
}

CMapObject* COleObject::FindOleObject(const void* key) {
  // The null test matters: without it a null key would match every object that has no item.
  return key != nullptr && key == static_cast<const void*>(m_pItem) ? this : nullptr;
}

CMapObject* COleObject::MakePictureCopy() {
  DeletePictureCopy();
  if (m_pItem == nullptr) return nullptr;
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  // The enhanced metafile's frame is in hundredths of a millimetre, so a width of 254 tenths
  // becomes 2540.
  const double frameRight = w * 10;
  const double frameBottom = h * 10;
  // The limit lies just below the largest LONG (2147483647); converting a larger or non-finite
  // double would be undefined.
  if (!std::isfinite(frameRight) || !std::isfinite(frameBottom) || std::fabs(frameRight) > 2e9 ||
      std::fabs(frameBottom) > 2e9)
    return nullptr;
  const RECT frame{0, 0, static_cast<LONG>(frameRight), static_cast<LONG>(frameBottom)};
  CMetaFileDC recorder;
  if (!recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr)) return nullptr;
  const int sizeX = recorder.GetDeviceCaps(HORZSIZE);
  const int sizeY = recorder.GetDeviceCaps(VERTSIZE);
  // Pixels per tenth of a millimetre on the reference device: 1920 pixels over 480 mm give 0.4, so
  // a width of 254 is drawn 101 pixels wide, the fraction cut off. A device that reports no size
  // gives 0.
  const double perUnitX = sizeX > 0 ? recorder.GetDeviceCaps(HORZRES) / static_cast<double>(sizeX) / 10.0 : 0.0;
  const double perUnitY = sizeY > 0 ? recorder.GetDeviceCaps(VERTRES) / static_cast<double>(sizeY) / 10.0 : 0.0;
  const RECT drawn{0, 0, static_cast<LONG>(w * perUnitX), static_cast<LONG>(h * perUnitY)};
  // The answer is not checked: an item that draws nothing yields an empty picture, not a null
  // result.
  m_pItem->DrawItem(&recorder, drawn, m_pItem->GetItemAspect());
  HENHMETAFILE metafile = recorder.CloseEnhanced();
  if (metafile == nullptr) return nullptr;
  auto picture = std::make_unique<CVectorPictureObject>();
  picture->AttachMetafile(metafile);
  picture->CopyFrom(this);
  m_pPictureCopy = picture.release();
  // The caller borrows this pointer and must not delete it; the next call of this method destroys
  // the picture.
  return m_pPictureCopy;
}

// A memory image is left alone, so an item parked by SaveOleItemToMemory can still be loaded after
// a Clear.
void COleObject::Clear() {
  if (m_pItem != nullptr) {
    DeletePictureCopy();
    m_pItem = nullptr;
  }
  CMapObject::Clear();
}
