// The map view as a drop target: data dragged over it from another map
// view, from the library bar or from another program becomes temporary
// drop objects that follow the pointer as outlines, show a rendered
// picture when the pointer rests and are placed on the page in one undo
// step at the drop. Both drop timers run on the user-interface thread, so
// a timer step never overlaps a drag step; one that finds a step of the
// view under way (a prompt's message loop inside it) simply skips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/ClipboardText.h"
#include "core/NumericHelpers.h"
#include "core/RecordFields.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaSrvrItem.h"
#include "document/DocumentServices.h"
#include "document/DragScrollTarget.h"
#include "document/LibraryItemRecord.h"
#include "export/page/CExportPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/ole/COleClientItem.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "view/interaction/DragDrawing.h"
#include "view/interaction/MapViewDragScroll.h"
#include "view/interaction/NativePasteStream.h"
#include "view/interaction/PastedObjects.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/DragPictureCanvas.h"

namespace {

using drag_drawing::WindowDcBinding;

// The kind of data the drop objects were built from, kept in m_nDropState from entry until the
// leave or the drop sets it back to kKindNone. It decides which effect is reported to the source
// and whether placing treats the objects as native ones or gives them a new id and layer.
constexpr int kKindNone = 0;
constexpr int kKindDrawing = 1;
constexpr int kKindText = 2;
constexpr int kKindBitmap = 3;
constexpr int kKindOle = 4;
constexpr int kKindLibrary = 5;
constexpr int kKindMetafile = 6;

// The effects for the program's own data use bits above DROPEFFECT_COPY, DROPEFFECT_MOVE and
// DROPEFFECT_LINK (1, 2 and 4), so a value kept in m_nDropFlags cannot be mistaken for one of
// those.
constexpr DROPEFFECT kCopyObjects = 16;
constexpr DROPEFFECT kMoveObjects = 32;
constexpr DROPEFFECT kLibraryItem = 64;

// Up to 12 objects are outlined one by one; from 13 on a single rectangle, m_rcDragBounds, stands
// for them all. Every place that draws or erases outlines must make the same choice, or it would
// invert lines that are not on the screen.
constexpr int kDropTargetMostOutlines = 12;
// Margin in device pixels, the two periods and the delay in milliseconds.
constexpr int kEdgeMargin = 10;
constexpr UINT kScrollPeriod = 150;
constexpr UINT kScrollResolution = 5;
constexpr UINT kPictureDelay = 250;
// Fills one byte of the code given to ScrollByCode and means no scrolling in that direction; 0
// cannot serve, since SB_LINEUP is 0.
constexpr UINT kNoScroll = 255;
constexpr int kDropAlways = 2;
constexpr int kGuideLine = 4;
constexpr int kAttachedObject = 24;
// The drag part of a drop object whose outline follows the pointer. An idle object has -1, which
// also tells that no outline of it is on the screen yet.
constexpr int kMoveFeedback = 3;
// Destination XNOR source: the same picture copied twice restores the
// screen.
constexpr DWORD kPictureRop = 0x990066;
// The largest dragged size or pick offset taken from "Object Descriptor",
// in device pixels; anything beyond is not a size a window shows.
constexpr LONG kMostDescriptorPixels = 32767;
// The fixed part of "Object Descriptor": its size, class, aspect, sizel,
// pointl, status and the two name offsets.
constexpr SIZE_T kDescriptorSize = 52;

// Can be null, and callers must then go on without the record of which view a drag started in or
// hovers over.
CMapDragState* DragState() {
  IDocumentApplication* application = GetDocumentApplication();
  return application != nullptr ? application->GetMapDragState() : nullptr;
}

bool IsTopicType(int type) { return type >= 2 && type <= 17; }

bool IsNativeKind(int kind) { return kind == kKindDrawing || kind == kKindLibrary; }

// The drop busy flag for the length of a step.
class BusyScope {
 public:
  // A plain flag and not a counter: the destructor writes 0 whatever stood there before. A scope
  // opened inside another would therefore end the outer one's protection early, so the flag has to
  // be tested, or lowered on purpose, before a nested step.
  explicit BusyScope(int& flag) : m_flag(flag) { m_flag = 1; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  ~BusyScope() { m_flag = 0; }

 private:
  int& m_flag;
};

// The document's drawing guard, taken when it is free; a step that does
// not get it skips its drawing.
class DrawingGuard {
 public:
  explicit DrawingGuard(CPlexarDoc* document) : m_document(document) {
    // A missing document counts as not taken. Since the destructor frees only what this guard
    // took, a guard that came second leaves the first one's hold in place.
    if (m_document != nullptr && m_document->m_Painting == 0) {
      m_document->m_Painting = 1;
      m_taken = true;
    }
  }
  DrawingGuard(const DrawingGuard&) = delete;
  DrawingGuard& operator=(const DrawingGuard&) = delete;
  ~DrawingGuard() {
    if (m_taken) m_document->m_Painting = 0;
  }
  bool Taken() const { return m_taken; }

 private:
  CPlexarDoc* m_document;
  bool m_taken = false;
};

// Moves a drop object by a page step whatever its protection says.
void ShiftUnprotected(CMapObject* object, const CDoublePoint& step) {
  // The protection value is set to 0 for the move alone, so that it cannot hold the object back,
  // and the old value is put back afterwards for the placed object to keep.
  const int protection = object->m_Protection;
  object->m_Protection = 0;
  object->MoveByOffset(step.x, step.y);
  object->m_Protection = protection;
}

void ShiftBand(CDoubleRect& band, const CDoublePoint& step) {
  band.left += step.x;
  band.right += step.x;
  band.top += step.y;
  band.bottom += step.y;
}

void RefreshObject(CMapObject* object) {
  // The geometry is brought up to date first and a group then passes it on to its children; shadow
  // rectangle and handles follow once the frame is settled.
  object->UpdateGeometry();
  if (auto* group = dynamic_cast<CGroupObject*>(object)) group->UpdateChildrenGeometry();
  object->ComputeShadowRect();
  object->UpdateHandleState();
}

// The page box of an object: a smart connector's cached bounds, otherwise
// its frame corners taken to the page.
void PageBox(CMapObject* object, CDoublePoint& lowest, CDoublePoint& highest) {
  object->GetBounds(lowest, highest);
  // The two corners may come in either order. Corners (5,2) and (1,8) leave here as (1,2) and
  // (5,8), so callers can take the first as the lowest and the second as the highest.
  if (lowest.x > highest.x) std::swap(lowest.x, highest.x);
  if (lowest.y > highest.y) std::swap(lowest.y, highest.y);
}

// The view a drop timer serves: the window that armed it, while it lives
// and, with a main window, is the drop target recorded there.
CPlexarView* TimerView(DWORD_PTR user) {
  const HWND window = reinterpret_cast<HWND>(user);
  // The timer carries a window handle and not a view pointer, because a step can arrive after the
  // window is gone. The handle is tested first, and FromHandlePermanent gives null for a window
  // that has no lasting CWnd object.
  if (window == nullptr || !::IsWindow(window)) return nullptr;
  auto* view = dynamic_cast<CPlexarView*>(CWnd::FromHandlePermanent(window));
  if (view == nullptr) return nullptr;
  if (const CMapDragState* drag = DragState())
    if (drag->hoverView != view) return nullptr;
  return view;
}

void OnDropScrollTick(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  CPlexarView* view = TimerView(user);
  // A periodic timer that no longer matches the id in the view has been replaced or given up. It
  // ends itself here, as it would go on ticking otherwise. The picture timer needs no such step,
  // since it fires once.
  if (view == nullptr || view->m_nDropScrollTimer != timerId) {
    timeKillEvent(timerId);
    return;
  }
  view->OnDropScrollTimer();
}

void OnDropPictureDue(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  CPlexarView* view = TimerView(user);
  if (view == nullptr || view->m_nDropPreviewTimer != timerId) return;
  // The one-shot timer is spent, so its id is forgotten before the picture is shown;
  // KillDropTimers would otherwise end a timer by an id that is no longer its own.
  view->m_nDropPreviewTimer = 0;
  view->ShowDropPreview(1);
}

}  // namespace

// ---- the timers ----

namespace {

// What the application's timers step on a map view.
class MapViewDragScroll : public IDragScrollTarget {
 public:
  void OnDragScrollTick() override {
    // No timer id reaches this step, so a nonzero m_nDropScrollTimer is the sign that the view
    // still wants scrolling.
    if (m_view != nullptr && m_view->m_nDropScrollTimer != 0) m_view->OnDropScrollTimer();
  }
  void OnDragScrollDelay(int flag) override {
    // Only the picture timer still armed by the last drag step is due.
    if (m_view == nullptr || m_view->m_nDropPreviewTimer == 0) return;
    m_view->m_nDropPreviewTimer = 0;
    m_view->ShowDropPreview(flag);
  }
  CPlexarView* m_view = nullptr;
};

}  // namespace

// Gives null for a view that is not a map view. The object returned is shared and not the caller's
// to delete, and the next call points it at another view, so it should be used at once and not
// kept.
IDragScrollTarget* MapViewDragScrollTarget(CView* view) {
  auto* map = dynamic_cast<CPlexarView*>(view);
  if (map == nullptr) return nullptr;
  // The timers run on the user-interface thread one at a time: one stepper
  // serves whichever view a step is for.
  static MapViewDragScroll stepper;
  stepper.m_view = map;
  return &stepper;
}

// Besides ending the timers this zeroes both ids. A step already on its way then fails the id
// tests in the timer functions and does nothing to objects that may have moved or gone.
void CPlexarView::KillDropTimers() {
  if (m_nDropScrollTimer != 0) timeKillEvent(m_nDropScrollTimer);
  if (m_nDropPreviewTimer != 0) timeKillEvent(m_nDropPreviewTimer);
  m_nDropScrollTimer = 0;
  m_nDropPreviewTimer = 0;
}

// ---- entering ----

DROPEFFECT CPlexarView::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  // Entering during another step is refused, because the drop objects that step works on would be
  // freed below.
  if (m_bInDragOver != 0 || m_pPageContext == nullptr) return DROPEFFECT_NONE;
  KillDropTimers();
  BusyScope busy(m_bInDragOver);
  FreeDropObjects();
  m_nDragCount = 0;
  m_nDropState = kKindNone;

  m_pPageContext->m_DragList.RemoveAll();
  // A selection entry whose focus lies on some other object than the selected one puts that focus
  // object in the drag list; an entry focused on itself adds nothing.
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const CSelectionEntry* entry = m_selection[i];
    if (entry->m_pFocus != nullptr && entry->m_pFocus != entry->m_pObject) m_pPageContext->m_DragList.Add(entry->m_pFocus);
  }

  CMapPage* page = m_pPageContext->GetCurrentPage();
  if (CMapDragState* drag = DragState()) {
    drag->hoverView = this;
    drag->hoverPage = page;
    // The selection dragged within the view it came from is the ordinary
    // mouse drag's business.
    if (drag->startView == this && drag->startPage == page) return DROPEFFECT_NONE;
  }

  if (data == nullptr || BuildDropObjects(data, point) == kKindNone) return DROPEFFECT_NONE;
  ReadObjectDescriptor(data);
  // No object server runs here, so foreign data waits for the next
  // drag-over for its effect; the program's own data is placed as it is.
  if (!IsNativeKind(m_nDropState) && !COleClientItem::CanCreateFromData(data)) return DROPEFFECT_NONE;
  return ChooseDropEffect(keyState);
}

void CPlexarView::ReadObjectDescriptor(COleDataObject* data) {
  // Both sizes are cleared first, so every early return below leaves zeros, which stand for no
  // usable descriptor.
  m_sizeDropObject = CSize(0, 0);
  m_sizeDropOffset = CSize(0, 0);
  if (data == nullptr) return;
  HGLOBAL block = data->GetGlobalData(ObjectDescriptorClipboardFormat());
  if (block == nullptr) return;
  LONG fields[5] = {0, 0, 0, 0, 0};
  const SIZE_T size = GlobalSize(block);
  bool usable = false;
  if (size >= kDescriptorSize) {
    if (const auto* bytes = static_cast<const BYTE*>(GlobalLock(block))) {
      DWORD declared = 0;
      std::memcpy(&declared, bytes, sizeof declared);
      // The size takes 4 bytes, the class 16 and the aspect 4, so the extent starts at byte 24.
      // Four LONGs are copied, 16 bytes: width, height and the two pick offsets. The fifth element
      // of the array stays 0.
      std::memcpy(fields, bytes + 24, sizeof fields - sizeof(LONG));
      GlobalUnlock(block);
      // The size the descriptor claims must cover the fixed part and fit the block. It need not
      // equal the block size, because GlobalSize can report more than was asked for.
      usable = declared >= kDescriptorSize && declared <= size;
    }
  }
  // The block from GetGlobalData belongs to the caller and is freed on the good path and the bad
  // one alike; the fields needed are already copied.
  GlobalFree(block);
  if (!usable) return;
  SIZE extent{fields[0], fields[1]};
  SIZE pick{fields[2], fields[3]};
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  // HIMETRIC counts hundredths of a millimetre, so 2540 units are one inch, or 96 pixels on a 96
  // dpi screen.
  dc->HIMETRICtoDP(&extent);
  dc->HIMETRICtoDP(&pick);
  ReleaseDC(dc);
  // A descriptor from another program is outside input: a size no window
  // could show is not taken.
  auto within = [](LONG value, bool signedValue) {
    // An extent must lie between 0 and 32767, while a pick offset may be negative down to -32767.
    // A width of -1 is refused, a pick offset of -1 is taken.
    return value <= kMostDescriptorPixels && value >= (signedValue ? -kMostDescriptorPixels : 0);
  };
  // One value out of range discards all four, so a size is never kept with an offset that does not
  // belong to it.
  if (!within(extent.cx, false) || !within(extent.cy, false) || !within(pick.cx, true) || !within(pick.cy, true))
    return;
  m_sizeDropObject = CSize(extent.cx, extent.cy);
  m_sizeDropOffset = CSize(pick.cx, pick.cy);
}

int CPlexarView::BuildDropObjects(COleDataObject* data, CPoint point) {
  int kind = kKindNone;
  m_nDragCount = 0;
  try {
    // The first format on offer decides, with the program's own formats ahead of pictures and
    // pictures ahead of text. A source that offers both a native drawing and a bitmap is read as a
    // drawing. Text is tried just when none of the other formats is on offer: a bitmap that cannot
    // be read does not fall back to it.
    if (data->IsDataAvailable(NativeDrawingFormat())) {
      kind = BuildNativeDropObjects(data, point, false);
    } else if (data->IsDataAvailable(NativeLibraryFormat())) {
      kind = BuildNativeDropObjects(data, point, true);
    } else if (data->IsDataAvailable(CF_BITMAP)) {
      kind = BuildBitmapDropObject(data, point);
      if (kind == kKindNone) kind = BuildOleDropObject(data, point);
    } else if (data->IsDataAvailable(CF_METAFILEPICT) || data->IsDataAvailable(CF_ENHMETAFILE)) {
      kind = BuildMetafileDropObject(data, point);
      if (kind == kKindNone) kind = BuildOleDropObject(data, point);
    } else {
      kind = BuildOleDropObject(data, point);
      if (kind == kKindNone) kind = BuildTextDropObject(data, point);
    }
  } catch (...) {
    // Whatever was built stays with the kind reached so far.
  }
  // A kind without objects would make the later steps work on nothing, so an empty list always
  // ends as kKindNone.
  if (m_dropObjects.GetSize() == 0) kind = kKindNone;
  m_nDropState = kind;
  if (kind == kKindNone) return kind;

  for (int i = 0; i < m_dropObjects.GetSize(); ++i) m_dropObjects[i]->ComputeShadowRect();
  CDoublePoint page(point.x, point.y);
  m_pPageContext->DeviceToPagePoint(page);
  m_devPoints[0] = point;
  // Current, previous and start point begin at the same place, so the next drag-over measures its
  // step from the point of entry.
  m_ptDragCur = m_ptDragPrev = m_ptDragStart = m_ptPointer = page;
  m_pHitObject = nullptr;
  // Every drop object is still idle (feedback -1): the first drag-over
  // draws the outlines rather than erase them.
  m_bDropOutlinesDrawn = 1;
  // With m_Moved at 0 the first drag-over draws even if the pointer has not moved and does not
  // take the short way out for an unchanged point.
  m_Moved = 0;
  m_bHoverFlag1 = 0;
  m_nDragSubMode = kDropAlways;
  m_DropTarget = nullptr;
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  return kind;
}

int CPlexarView::BuildNativeDropObjects(COleDataObject* data, CPoint point, bool library) {
  if (m_pRootGroup == nullptr) return kKindNone;
  // GetFileData hands over a new file object; the unique_ptr closes and deletes it on every way
  // out.
  std::unique_ptr<CFile> file(data->GetFileData(library ? NativeLibraryFormat() : NativeDrawingFormat()));
  if (file == nullptr) return kKindNone;
  CPlexarDoc* document = GetDocument();
  NativePasteStream stream;
  // The whole stream is read, and every count in it checked, before
  // anything of it reaches the page; data that cannot be read is no drop.
  try {
    ReadNativePasteStream(file.get(), document, NativePasteTail::None, stream);
  } catch (...) {
    return kKindNone;
  }
  file.reset();
  CGroupObject* carrier = stream.carrier.get();
  if (carrier == nullptr || carrier->GetMemberCount() == 0) return kKindNone;

  CPageContext* context = m_pPageContext;
  carrier->SetPageContext(context);
  FitCarrierToDrawing(*this, *carrier, library);

  context->BeginCopyTable();
  TakeCarriedObjects(*carrier, *m_pRootGroup, context, document->m_Drawing.GetCurrentLayer(), m_dropObjects);
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) m_dropObjects[i]->SetTextSizeFormulas();
  PlacedPointLocator::BindEach(m_dropObjects, context);
  // InstantiateLibraryItem puts a single clone into the group it makes, and here the first object
  // alone is scaled. The carrier was found to have members above, before index 0 is used.
  if (library) ScaleLibraryItemToDrawing(context, m_dropObjects[0]);
  context->EndCopyTable();
  document->MergeFonts(m_dropObjects, stream.fonts.get());

  CDoublePoint page(point.x, point.y);
  context->DeviceToPagePoint(page);
  CDoublePoint corner;
  // Half the carrier's width and height is its centre, which is taken through the root group to
  // page coordinates. The offset brings that centre to the pointer: with the pointer at (10,8) and
  // the centre at (4,3), every object moves by (6,5).
  m_pRootGroup->LocalToWorld(&corner, CDoublePoint(carrier->m_Cells.Width.GetDouble() / 2,
                                                   carrier->m_Cells.Height.GetDouble() / 2));
  const CDoublePoint offset(page.x - corner.x, page.y - corner.y);

  m_nDragCount = m_dropObjects.GetSize();
  const bool framed = m_nDragCount > kDropTargetMostOutlines;
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    RefreshObject(object);
    // With more than 12 objects their common box is gathered here, before any of them has moved.
    // ShiftBand moves it afterwards by the same offset, so box and objects stay together.
    if (!framed) continue;
    CDoublePoint lowest;
    CDoublePoint highest;
    PageBox(object, lowest, highest);
    drag_drawing::WidenBox(m_rcDragBounds, i == 0, lowest, highest);
  }
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    // A formula left in a position cell would still tie the object to what it refers to, against
    // the move that follows. A two-dimensional object loses the formulas of its origin, a line
    // those of its four end coordinates. Objects of type kAttachedObject keep theirs but are
    // shifted like the rest.
    if (object->GetElementType() != kAttachedObject) {
      if (object->Is2D() != 0) {
        object->m_Cells.OriginX.ClearFormula();
        object->m_Cells.OriginY.ClearFormula();
      } else {
        for (CCell* cell :
             {static_cast<CCell*>(&object->LineEnds().BeginX), static_cast<CCell*>(&object->LineEnds().BeginY),
              static_cast<CCell*>(&object->LineEnds().EndX), static_cast<CCell*>(&object->LineEnds().EndY)})
          cell->ClearFormula();
      }
    }
    ShiftUnprotected(object, offset);
  }
  if (framed) ShiftBand(m_rcDragBounds, offset);
  return library ? kKindLibrary : kKindDrawing;
}

int CPlexarView::BuildBitmapDropObject(COleDataObject* data, CPoint point) {
  if (m_pRootGroup == nullptr) return kKindNone;
  STGMEDIUM medium;
  if (!GetBitmapMedium(*data, medium)) return kKindNone;
  BITMAP header{};
  // GetObject returns the number of bytes it filled in, so anything but the full size means that
  // the handle is not a bitmap. An empty picture is turned away here too, before a page object is
  // made for it.
  if (::GetObject(medium.hBitmap, sizeof header, &header) != sizeof header || header.bmWidth <= 0 ||
      header.bmHeight <= 0) {
    ReleaseStgMedium(&medium);
    return kKindNone;
  }
  const CDoublePoint at = PastePointInRoot(point.x, point.y);
  auto picture = NewPagePicture<CRasterPictureObject>(m_pPageContext, m_pRootGroup);
  if (picture == nullptr) {
    ReleaseStgMedium(&medium);
    return kKindNone;
  }
  try {
    // Until SetBitmap returns, the medium owns the bitmap and a failure releases it there. After
    // success the handle is taken out of the medium, since ReleaseStgMedium would otherwise delete
    // the bitmap the picture is using.
    picture->SetBitmap(medium.hBitmap, nullptr, at.x, at.y, TRUE);
    medium.hBitmap = nullptr;  // the picture owns it now
  } catch (...) {
    ReleaseStgMedium(&medium);
    return kKindNone;
  }
  ReleaseStgMedium(&medium);
  m_dropObjects.Add(picture.release());
  return kKindBitmap;
}

int CPlexarView::BuildMetafileDropObject(COleDataObject* data, CPoint point) {
  if (m_pRootGroup == nullptr) return kKindNone;
  STGMEDIUM medium;
  if (!GetMetafileMedium(*data, medium)) return kKindNone;
  const CDoublePoint at = PastePointInRoot(point.x, point.y);
  auto picture = NewPagePicture<CVectorPictureObject>(m_pPageContext, m_pRootGroup);
  if (picture == nullptr) {
    ReleaseStgMedium(&medium);
    return kKindNone;
  }
  HENHMETAFILE metafile = medium.hEnhMetaFile;
  medium.hEnhMetaFile = nullptr;  // the picture takes it over
  try {
    // A result of 0 is a failure reported without an exception. As in the catch below, the
    // half-made picture goes with its unique_ptr and no drop object is added.
    if (picture->SetMetafile(metafile) == 0) return kKindNone;
    picture->SetPosition(at.x, at.y);
  } catch (...) {
    return kKindNone;
  }
  m_dropObjects.Add(picture.release());
  return kKindMetafile;
}

// Builds nothing and reports kKindNone, so callers go on to the next format they know or end
// without a drop.
int CPlexarView::BuildOleDropObject(COleDataObject*, CPoint) { return kKindNone; }

int CPlexarView::BuildTextDropObject(COleDataObject* data, CPoint point) {
  if (m_pRootGroup == nullptr || !data->IsDataAvailable(CF_TEXT)) return kKindNone;
  CString text;
  BYTE charset = 0;
  // Empty text would make a text box with nothing in it, so it counts as no drop.
  if (!ReadClipboardText(*data, text, charset) || text.IsEmpty()) return kKindNone;
  CDoublePoint page(point.x, point.y);
  m_pPageContext->DeviceToPagePoint(page);
  CShapeObject* box = CreatePastedTextBox(page, text, nullptr, charset);
  if (box == nullptr) return kKindNone;
  m_dropObjects.Add(box);
  return kKindText;
}

DROPEFFECT CPlexarView::ChooseDropEffect(DWORD keyState) {
  // The keys are read anew at each call, so pressing Ctrl over a resting drawing turns a move into
  // a copy. For foreign data Ctrl with Shift links, Shift alone moves and anything else copies; a
  // library item ignores both keys.
  const bool ctrl = (keyState & MK_CONTROL) != 0;
  const bool shift = (keyState & MK_SHIFT) != 0;
  DROPEFFECT effect = DROPEFFECT_NONE;
  UINT cursor = 0;
  switch (m_nDropState) {
    case kKindNone: return DROPEFFECT_NONE;
    case kKindDrawing:
      effect = ctrl ? kCopyObjects : kMoveObjects;
      cursor = ctrl ? IDC_MAP_COPY : IDC_MAP_MOVE;
      break;
    case kKindLibrary:
      effect = kLibraryItem;
      cursor = IDC_MAP_MOVE;
      break;
    default: effect = ctrl && shift ? DROPEFFECT_LINK : shift ? DROPEFFECT_MOVE : DROPEFFECT_COPY; break;
  }
  // Foreign data leaves the cursor id at 0 and the cursor as it is. For native data the class
  // cursor is set too, because Windows goes back to it at the next mouse message and SetCursor
  // alone would not last.
  if (cursor != 0) {
    m_nCursorId = cursor;
    m_hCursor = AfxLoadCursor(cursor);
    if (m_hCursor != nullptr && GetSafeHwnd() != nullptr) {
      ::SetClassLongPtr(GetSafeHwnd(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(m_hCursor));
      ::SetCursor(m_hCursor);
    }
  }
  m_nDropFlags = static_cast<int>(effect);
  return effect;
}

// ---- moving over the view ----

DROPEFFECT CPlexarView::OnDragOver(COleDataObject*, DWORD keyState, CPoint point) {
  if (m_bInDragOver != 0 || m_dropObjects.GetSize() == 0 || m_pPageContext == nullptr) return DROPEFFECT_NONE;
  // OLE calls this again and again while the pointer rests. Returning before KillDropTimers leaves
  // the armed timer running; arming it afresh each time would keep the 250 ms for the picture from
  // ever running out. The effect is still chosen anew, as a key may have changed.
  if (point.x == m_devPoints[0].x && point.y == m_devPoints[0].y && m_Moved != 0) return ChooseDropEffect(keyState);
  {
    BusyScope busy(m_bInDragOver);
    if (m_bHoverFlag1 != 0) {
      // ShowDropPreview does nothing while the busy flag is up, so the flag is lowered for the
      // call. Its own scope leaves the flag at 0, hence the 1 afterwards. The picture has to go
      // before the objects move on beneath it.
      m_bInDragOver = 0;
      ShowDropPreview(0);
      m_bInDragOver = 1;
    }
    KillDropTimers();

    m_ptDragPrev = m_ptDragCur;
    m_devPoints[1] = m_devPoints[0];
    m_devPoints[0] = point;
    CDoublePoint page(point.x, point.y);
    m_pPageContext->DeviceToPagePoint(page);
    m_ptDragCur = page;
    m_ptPointer = page;

    // The objects move by the step returned here and not by the raw pointer movement. The current
    // and previous points are set above so that the step is taken for this position.
    const CDoublePoint step = SnapDraggedBounds();
    DrawingGuard guard(GetDocument());
    if ((step.x != 0.0 || step.y != 0.0 || m_Moved == 0) && guard.Taken()) {
      WindowDcBinding binding(*this);
      const bool framed = m_nDragCount > kDropTargetMostOutlines;
      {
        CXorFeedbackPen pen(m_pPageContext);
        for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
          CMapObject* object = m_dropObjects[i];
          // Drawing an outline twice removes it, so each object is drawn at its old place, shifted
          // and drawn at its new one. An idle object has no outline to remove: on the first pass
          // its part goes from -1 to 3 and it is drawn once.
          if (object->m_DragPart == -1)
            object->SetDragPart(kMoveFeedback);
          else if (m_bDropOutlinesDrawn != 0 && !framed)
            object->DrawDragPartFeedback();
          ShiftUnprotected(object, step);
          if (!framed) object->DrawDragPartFeedback();
        }
        if (framed) {
          // The common rectangle is first drawn in the first step, so before that there is none to
          // erase even though m_bDropOutlinesDrawn is already 1.
          if (m_bDropOutlinesDrawn != 0 && m_Moved != 0) DrawRubberBand();
          ShiftBand(m_rcDragBounds, step);
          DrawRubberBand();
        }
      }
      // The topic under the pointer is framed as the drop target.
      if (m_nDragSubMode == kDropAlways) {
        m_DropTarget = nullptr;
        // The members are searched from the last to the first, and the first one hit ends the
        // search whatever its type. An object that lies over a topic therefore hides it as a drop
        // target.
        for (int i = (m_pRootGroup != nullptr ? m_pRootGroup->GetMemberCount() : 0) - 1; i >= 0; --i) {
          CMapObject* object = m_pRootGroup->GetMember(i);
          if (object == nullptr || object->HitTestBounds(&m_ptPointer, 3) == nullptr) continue;
          if (IsTopicType(object->GetElementType())) m_DropTarget = object;
          break;
        }
        if (m_DropTarget != nullptr) {
          RECT bounds;
          m_DropTarget->GetDeviceBounds(&bounds);
          m_rcTargetFrame = CRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
        } else {
          m_rcTargetFrame.SetRectEmpty();
        }
        // Called with an empty rectangle as well, so that a frame drawn for the topic just left is
        // taken off.
        DrawDropTargetFrame(binding.GetDC());
      }
      m_bDropOutlinesDrawn = 1;
    }

    CRect client;
    GetClientRect(&client);
    // In a client area 400 pixels wide the edge strips are x below 10 and x from 390 on; points
    // outside the window count as near the edge too.
    const bool nearEdge = point.x < client.left + kEdgeMargin || point.x >= client.right - kEdgeMargin ||
                          point.y < client.top + kEdgeMargin || point.y >= client.bottom - kEdgeMargin;
    const auto user = reinterpret_cast<DWORD_PTR>(GetSafeHwnd());
    // One timer is armed and not both: scrolling would pull the page away from under a resting
    // picture. Near the edge of a view without scroll bars the picture timer is used as elsewhere.
    if (nearEdge && HasScrollBarCtrl()) {
      m_nAutoScrollX = point.x;
      m_nAutoScrollY = point.y;
      // The application's timer steps the drop target view it records.
      const LPTIMECALLBACK tick = GetDragScrollCallbacks().viewTick;
      m_nDropScrollTimer = timeSetEvent(kScrollPeriod, kScrollResolution, tick != nullptr ? tick : OnDropScrollTick,
                                        user, TIME_PERIODIC);
    } else if (m_nDropState != kKindOle) {
      const LPTIMECALLBACK delay = GetDragScrollCallbacks().viewDelay;
      m_nDropPreviewTimer =
          timeSetEvent(kPictureDelay, 0, delay != nullptr ? delay : OnDropPictureDue, user, TIME_ONESHOT);
    }
  }
  m_Moved = 1;
  return ChooseDropEffect(keyState);
}

// Takes the outlines off by drawing them once more where they stand, so it has to run before
// objects are moved or freed. If the drawing guard is not free, m_bDropOutlinesDrawn stays 1 and
// the outlines still count as being on the screen.
void CPlexarView::EraseDropOutlines(bool withTargetFrame) {
  if (m_bDropOutlinesDrawn == 0) return;
  DrawingGuard guard(GetDocument());
  if (!guard.Taken()) return;
  WindowDcBinding binding(*this);
  {
    CXorFeedbackPen pen(m_pPageContext);
    if (m_nDragCount > kDropTargetMostOutlines) {
      if (m_Moved != 0) DrawRubberBand();
    } else {
      for (int i = 0; i < m_dropObjects.GetSize(); ++i)
        if (m_dropObjects[i]->m_DragPart != -1) m_dropObjects[i]->DrawDragPartFeedback();
    }
  }
  if (withTargetFrame) {
    m_rcTargetFrame.SetRectEmpty();
    DrawDropTargetFrame(binding.GetDC());
    m_rcPrevTargetFrame.SetRectEmpty();
  }
  m_bDropOutlinesDrawn = 0;
}

void CPlexarView::OnDropScrollTimer() {
  if (m_bInDragOver != 0 || m_dropObjects.GetSize() == 0) return;
  BusyScope busy(m_bInDragOver);
  // The outlines go before the window contents shift, as scrolled copies of them could not be
  // erased by drawing again. The next drag-over finds the flag at 0 and draws without erasing
  // first.
  EraseDropOutlines(false);
  CRect client;
  GetClientRect(&client);
  UINT horizontal = kNoScroll;
  UINT vertical = kNoScroll;
  if (m_nAutoScrollX < client.left + kEdgeMargin)
    horizontal = SB_LINEUP;
  else if (m_nAutoScrollX >= client.right - kEdgeMargin)
    horizontal = SB_LINEDOWN;
  if (m_nAutoScrollY < client.top + kEdgeMargin)
    vertical = SB_LINEUP;
  else if (m_nAutoScrollY >= client.bottom - kEdgeMargin)
    vertical = SB_LINEDOWN;
  // The horizontal code fills the low byte and the vertical one the high byte. In the bottom right
  // corner that gives 1 + 256 = 257; at the left edge alone it gives 0 + 255 * 256 = 65280, which
  // leaves the vertical direction still.
  if (horizontal != kNoScroll || vertical != kNoScroll) ScrollByCode(horizontal | (vertical << 8), 0);
}

// ---- the resting picture ----

void CPlexarView::ShowDropPreview(int show) {
  // Showing and hiding are the same blit, so a second show would erase the picture and a hide
  // without a show would paint it. The tests on m_bHoverFlag1 keep the two strictly alternating.
  if (m_bPreviewAllowed == 0 || m_bInDragOver != 0) return;
  if (show != 0 && m_bHoverFlag1 != 0) return;
  if (show == 0 && m_bHoverFlag1 == 0) return;
  BusyScope busy(m_bInDragOver);
  // The picture is rendered at the first rest and reused for the later ones. If rendering fails,
  // m_bPreviewAllowed stops further tries until the leave or the drop sets it again.
  if (m_pDragPicture == nullptr && RenderDropPreview() == 0) {
    m_bPreviewAllowed = 0;
    return;
  }
  DrawingGuard guard(GetDocument());
  if (!guard.Taken()) return;
  WindowDcBinding binding(*this);
  CDC* dc = binding.GetDC();
  if (dc == nullptr) return;

  auto outlines = [&] {
    CXorFeedbackPen pen(m_pPageContext);
    if (m_nDragCount > kDropTargetMostOutlines) {
      DrawRubberBand();
    } else {
      for (int i = 0; i < m_dropObjects.GetSize(); ++i)
        if (m_dropObjects[i]->m_DragPart != -1) m_dropObjects[i]->DrawDragPartFeedback();
    }
  };
  if (show != 0) {
    if (m_bDropOutlinesDrawn != 0) outlines();
    // The top left corner is kept in members, because hiding has to blit at the very place where
    // the picture was shown, after the pointer may have moved.
    const POINT at = m_pPageContext->PageToDevicePoint(
        CDoublePoint(m_ptDragCur.x - m_ptDropPreviewOffset.x, m_ptDragCur.y - m_ptDropPreviewOffset.y));
    m_nDragPictureX = at.x;
    m_nDragPictureY = at.y;
    m_bHoverFlag1 = 1;
  }
  CDC memory;
  if (memory.CreateCompatibleDC(dc)) {
    CBitmap* oldBitmap = memory.SelectObject(m_pDragPicture);
    CRect client;
    GetClientRect(&client);
    const CRect picture(m_nDragPictureX, m_nDragPictureY, m_nDragPictureX + m_nDragPictureW,
                        m_nDragPictureY + m_nDragPictureH);
    CRect shown;
    // The blit is limited to the client area and the source origin follows the cut. With the
    // picture's left edge at -20 and the client's at 0, copying starts at x = 0 in the window and
    // x = 20 in the picture.
    if (shown.IntersectRect(&picture, &client))
      dc->BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), &memory, shown.left - picture.left,
                 shown.top - picture.top, kPictureRop);
    // The bitmap must leave the memory device context before that is destroyed, since it is kept
    // and selected again at the next show or hide.
    memory.SelectObject(oldBitmap);
  }
  if (show == 0) {
    if (m_bDropOutlinesDrawn != 0) outlines();
    m_bHoverFlag1 = 0;
  }
}

int CPlexarView::RenderDropPreview() {
  bool first = true;
  CDoubleRect box;
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    RefreshObject(object);
    // Guide lines do not widen the box, but the drawing loop below still draws them. With nothing
    // else among the objects, first stays true and there is no picture.
    if (object->GetType() == kGuideLine) continue;
    CDoublePoint low;
    CDoublePoint high;
    PageBox(object, low, high);
    drag_drawing::WidenBox(box, first, low, high);
    first = false;
  }
  if (first) return 0;
  const CDoublePoint lowest(box.left, box.top);
  const CDoublePoint highest(box.right, box.bottom);
  // The distance from the box's lowest corner to the pointer. With the corner at (7,6) and the
  // pointer at (10,8) it is (3,2); when the pointer later rests at (12,9), ShowDropPreview puts
  // the corner at (9,7).
  m_ptDropPreviewOffset = CDoublePoint(m_ptDragCur.x - lowest.x, m_ptDragCur.y - lowest.y);

  CDragPictureCanvas canvas;
  if (!canvas.Open(*this, *m_pPageContext, lowest, highest, true)) return 0;
  CExportPageContext& context = canvas.Context();
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    // For the picture the object borrows the canvas context and is made idle, so that it draws as
    // it will look on the page. Both have to be put back before the next object's turn, as later
    // outlines are drawn through the view's own context.
    const int mode = object->m_DragPart;
    object->SetPageContext(&context);
    object->SetDragPart(-1);
    object->DrawVisible();
    object->SetPageContext(m_pPageContext);
    object->SetDragPart(mode == -1 ? -1 : kMoveFeedback);
  }
  delete m_pDragPicture;
  m_pDragPicture = canvas.Close(&m_nDragPictureW, &m_nDragPictureH);
  return 1;
}

// ---- leaving and dropping ----

void CPlexarView::OnDragLeave() {
  KillDropTimers();
  // Hiding comes before the busy flag goes up, which would make it return at once, and before the
  // picture is deleted, since the same bitmap is needed to take it off the screen.
  if (m_bHoverFlag1 != 0) ShowDropPreview(0);
  BusyScope busy(m_bInDragOver);
  delete m_pDragPicture;
  m_pDragPicture = nullptr;
  m_bPreviewAllowed = 1;
  if (m_pPageContext != nullptr) m_pPageContext->EndCopyTable();
  m_nDropFlags = 0;
  EraseDropOutlines(true);
  m_nDragSubMode = 0;
  m_DropTarget = nullptr;
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    // Native objects already hold an id from being built, which is given back when they are not
    // placed. Foreign ones get theirs in PlaceDropObjects, so there is nothing to give back. The
    // kind is read here and therefore reset after the loop.
    if (IsNativeKind(m_nDropState)) object->ReleaseObjectId();
    object->DetachFromPage(false);
  }
  FreeDropObjects();
  m_nDropState = kKindNone;
  m_nDragCount = 0;
  if (m_pPageContext != nullptr) m_pPageContext->m_DragList.RemoveAll();
}

BOOL CPlexarView::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point) {
  KillDropTimers();
  // The picture is not blitted away: the redraw after the drop repaints
  // the window. The outlines went off when it was shown.
  if (m_bHoverFlag1 != 0) m_bDropOutlinesDrawn = 0;
  // Reset by hand, since ShowDropPreview is not called to hide the picture.
  m_bHoverFlag1 = 0;
  if (m_bInDragOver != 0) return FALSE;
  delete m_pDragPicture;
  m_pDragPicture = nullptr;
  m_bPreviewAllowed = 1;
  BOOL placed = FALSE;
  {
    BusyScope busy(m_bInDragOver);
    m_nDropFlags = 0;
    ReadObjectDescriptor(data);
    if (CFrameWnd* frame = GetParentFrame()) frame->BringWindowToTop();
    placed = PlaceDropObjects(point);
    if (m_pPageContext != nullptr) {
      m_pPageContext->m_DragList.RemoveAll();
      SetCursorForHit(0, m_ptDragCur, 0);
    }
  }
  return placed;
}

BOOL CPlexarView::PlaceDropObjects(CPoint point) {
  if (m_dropObjects.GetSize() == 0 || m_pPageContext == nullptr || m_pRootGroup == nullptr) return FALSE;
  CPlexarDoc* document = GetDocument();
  CPageContext* context = m_pPageContext;

  m_ptDragPrev = m_ptDragCur;
  m_devPoints[0] = point;
  CDoublePoint page(point.x, point.y);
  context->DeviceToPagePoint(page);
  m_ptDragCur = page;
  m_ptPointer = page;
  // The drop point can differ from that of the last drag-over, so one more snapped step brings the
  // objects to their final place.
  const CDoublePoint step = SnapDraggedBounds();
  const bool framed = m_nDragCount > kDropTargetMostOutlines;
  {
    DrawingGuard guard(document);
    std::unique_ptr<WindowDcBinding> binding;
    // The window's device context is bound just when drawing is allowed, so binding is null
    // otherwise and may be used only under guard.Taken().
    if (guard.Taken()) binding = std::make_unique<WindowDcBinding>(*this);
    CXorFeedbackPen pen(context);
    for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
      CMapObject* object = m_dropObjects[i];
      if (guard.Taken() && m_bDropOutlinesDrawn != 0 && !framed && object->m_DragPart != -1)
        object->DrawDragPartFeedback();
      // The move does not depend on the guard: even with drawing blocked the objects must end at
      // the drop point.
      if (step.x != 0.0 || step.y != 0.0) ShiftUnprotected(object, step);
    }
    if (guard.Taken() && framed && m_bDropOutlinesDrawn != 0 && m_Moved != 0) DrawRubberBand();
    if (guard.Taken()) {
      m_rcTargetFrame.SetRectEmpty();
      DrawDropTargetFrame(binding->GetDC());
      m_rcPrevTargetFrame.SetRectEmpty();
    }
    m_bDropOutlinesDrawn = 0;
  }

  // When the drag source already holds an undo step open, the drop joins it, so removing the
  // objects there and adding them here is undone together. BeginUndoStep and EndUndoStep both hang
  // on this one value to stay paired.
  const bool ownStep = !DragSourceHoldsStep(document);
  if (ownStep) document->BeginUndoStep();
  RecordAddedObjects(document, m_pRootGroup, m_dropObjects);

  const bool native = IsNativeKind(m_nDropState);
  const int layer = document->m_Drawing.GetCurrentLayer();
  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    object->SetDragPart(-1);
    m_pRootGroup->AddChild(object);
    // Native objects bring their ids with them and are just flagged as pasted. Foreign ones
    // receive an id and the current layer, and their position and size are made relative to the
    // group, which they have to have joined first.
    if (native) {
      object->SetStateFlags(kPastedStateBits);
    } else {
      object->AssignObjectId();
      object->SetLayer(layer, false, true);
      object->MakePositionRelativeToGroup();
      object->MakeSizeRelativeToGroup();
    }
  }

  // With a connector tool active the dropped objects are joined to the first suitable selected
  // object: no guide line, no smart connector and no element type from 1 to 17. It must be found
  // before ClearSelection empties the list.
  CMapObject* source = nullptr;
  const int tool = context->m_Tool;
  if (tool == ToolConnector || tool == ToolDirectConnector) {
    for (int i = 0; i < m_selection.GetSize() && source == nullptr; ++i) {
      CMapObject* object = m_selection[i]->m_pObject;
      const int type = object != nullptr ? object->GetElementType() : 0;
      if (object != nullptr && object->GetType() != kGuideLine && !object->IsSmartConnector() &&
          !(type >= 1 && type <= 17))
        source = object;
    }
  }
  ClearSelection(-1);
  CMapPage* page0 = context->GetCurrentPage();
  if (page0 != nullptr) page0->SetPendingLayout(m_pRootGroup);

  for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
    CMapObject* object = m_dropObjects[i];
    RefreshObject(object);
    AddToSelection(object, 1, 1);
    // This runs in a second loop, when all the drop objects are in the root group, so a parent
    // further down the list is there as well.
    if (native) object->RestoreParentFromGlue();
  }

  if (source != nullptr) {
    CMapObjectArray connected;
    // The source comes first in the list and the dropped objects follow, again without guide lines
    // and smart connectors.
    connected.Add(source);
    for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
      CMapObject* object = m_dropObjects[i];
      if (object->GetType() != kGuideLine && !object->IsSmartConnector()) connected.Add(object);
    }
    ConnectObjects(connected, tool == ToolDirectConnector ? TRUE : FALSE, TRUE);
  }

  CMapObjectArray dropped;
  dropped.Copy(m_dropObjects);
  // The root group holds the objects now. The list is emptied before the work goes on, so that a
  // later FreeDropObjects cannot delete objects on the page; the local copy serves the rest of the
  // drop.
  m_dropObjects.RemoveAll();
  DropOntoTopic(dropped);
  if (page0 != nullptr) page0->ApplyPendingUpdates();
  m_nDropState = kKindNone;
  m_nDragCount = 0;
  m_nDragSubMode = 0;
  m_DropTarget = nullptr;

  if (ownStep) document->EndUndoStep();
  if (page0 != nullptr) {
    page0->SetPendingViewUpdate(1);
    page0->ApplyPendingUpdates();
  }
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 1);
  return TRUE;
}

// ---- library items and in-place items ----

CGroupObject* CPlexarView::InstantiateLibraryItem(CMapObject* templateObject) {
  if (templateObject == nullptr || m_pPageContext == nullptr) return nullptr;
  // The item is built at scale 1 whatever the drawing's scale; the scale
  // comes back however the building ends.
  CDrawing* drawing = m_pPageContext->GetDrawing();
  CDoubleCell* scaleCell = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  // If the drawing's scale is 4, the cell reads 1 while the clone is made and fitted and 4 again
  // on any return. A guarded cell is left alone, and changed stays false so that the destructor
  // does not write to it.
  struct ScaleAtOne {
    CDoubleCell* cell;
    double saved = 0.0;
    bool changed = false;
    explicit ScaleAtOne(CDoubleCell* c) : cell(c) {
      if (cell == nullptr || record_fields::IsGuarded(*cell)) return;
      saved = cell->GetValue();
      cell->SetDouble(1.0);
      changed = true;
    }
    ScaleAtOne(const ScaleAtOne&) = delete;
    ScaleAtOne& operator=(const ScaleAtOne&) = delete;
    ~ScaleAtOne() {
      if (changed) cell->SetDouble(saved);
    }
  } scale(scaleCell);

  std::unique_ptr<CGroupObject> group(new (std::nothrow) CGroupObject);
  if (group == nullptr) return nullptr;
  CMapObject* clone = templateObject->Clone();
  if (clone == nullptr) return nullptr;
  clone->SetGroup(group.get());
  group->AddChild(clone);
  group->FitToChildren(m_pPageContext, nullptr);
  // The page context was needed for fitting alone. The group leaves without it and belongs to the
  // caller, so it does not hold on to a view that may close first.
  group->SetPageContext(nullptr);
  return group.release();
}

CVexaSrvrItem* CPlexarView::ServeLibraryItem(CMapObject* templateObject, const CServedLibraryItem& record,
                                             const CFontMap& fonts, CRect& dragRect) {
  if (m_pPageContext == nullptr) return nullptr;
  std::unique_ptr<CGroupObject> group;
  CVexaSrvrItem* served = nullptr;
  try {
    group.reset(InstantiateLibraryItem(templateObject));
    if (group == nullptr) return nullptr;
    const CDoublePoint* a = group->GetBoundsCorner1();
    const CDoublePoint* b = group->GetBoundsCorner2();
    // The two corners may come in any order, so minimum and maximum are taken for each axis.
    RECT device = m_pPageContext->PageToDeviceRect(std::min(a->x, b->x), std::max(a->x, b->x), std::min(a->y, b->y),
                                                   std::max(a->y, b->y));
    ScaleRectSize(device, 1.0);
    dragRect = CRect(0, 0, std::abs(device.right - device.left), std::abs(device.bottom - device.top));
    served = new CVexaSrvrItem(GetDocument(), group.get(), TRUE, CString(), CString());
    // The group is let go only once the item has been constructed with it: if the constructor
    // throws, the unique_ptr still deletes the group, and afterwards the item answers for it.
    group.release();
    served->SetClipboardFormat(NativeLibraryFormat());
    served->SetLibraryItem(std::make_unique<CServedLibraryItem>(record));
    auto table = std::make_unique<CFontMap>();
    CopyFontMap(fonts, *table);
    served->SetFontTable(std::move(table));
    // Comes last, when the format, the library record and the font table are in place for data
    // that is produced on demand.
    served->DelayNativeData();
    return served;
  } catch (const std::bad_alloc&) {
  } catch (const CException&) {
  }
  // Reached after a failure caught above; served is still null if the item was not made yet, and
  // deleting null does nothing.
  delete served;
  return nullptr;
}

int CPlexarView::CloseInPlaceItem() {
  CPlexarDoc* document = GetDocument();
  COleClientItem* item = document != nullptr ? document->GetInPlaceActiveItem(this) : nullptr;
  // Returns 0 when no item is active for this view and 1 after one was told to close.
  if (item == nullptr) return 0;
  item->Close();
  return 1;
}
