// The library bar in drag and drop: dragging an item out, taking drawings
// and items in with a drag image of its own, and the two drag timers that
// switch libraries and scroll while something rests over the bar.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "document/LibraryItemRecord.h"
#include "export/page/ObjectIcon.h"
#include "export/raster/DibUtils.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "librarybar/LibraryObjectData.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/Timers.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDropSource.h"
#include "document/CMapDropSource.h"
#include "document/CVexaSrvrItem.h"
#include "document/DocumentServices.h"
#include "core/CPageContext.h"
#include "core/NumericHelpers.h"
#include "view/mapview/CPlexarView.h"
#include "resources/resource.h"

namespace {

// The record form the carried group is written in.
constexpr int kLibraryDragSchema = 37;

// The timers run on the user-interface thread from the message loop; a bar
// kills its timers before it goes, so the one named here is alive.
void DragHoverTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  if (auto* bar = reinterpret_cast<CLibraryBar*>(user)) bar->OnDragHoverTimer();
}

void DragScrollTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  if (auto* bar = reinterpret_cast<CLibraryBar*>(user)) bar->OnDragScrollTimer();
}

// The bytes of the format's block; empty when there is none.
std::vector<BYTE> LibraryBarDropBytes(COleDataObject* data, CLIPFORMAT format) {
  std::vector<BYTE> bytes;
  HGLOBAL block = data->GetGlobalData(format);
  if (block == nullptr) return bytes;
  if (const auto* memory = static_cast<const BYTE*>(GlobalLock(block))) {
    bytes.assign(memory, memory + GlobalSize(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return bytes;
}

// A new bitmap of the picture, which the caller owns.
HBITMAP LibraryBarCopyBitmap(CWnd* window, CBitmap& source, CSize size) {
  CClientDC screen(window);
  CDC from;
  CDC to;
  from.CreateCompatibleDC(&screen);
  to.CreateCompatibleDC(&screen);
  CBitmap copy;
  // A side of 0 is raised to 1, because GDI answers a zero size with a monochrome bitmap of one
  // pixel and not with one that matches the screen.
  if (!copy.CreateCompatibleBitmap(&screen, std::max(1, static_cast<int>(size.cx)), std::max(1, static_cast<int>(size.cy))))
    return nullptr;
  CBitmap* oldFrom = from.SelectObject(&source);
  CBitmap* oldTo = to.SelectObject(&copy);
  to.BitBlt(0, 0, size.cx, size.cy, &from, 0, 0, SRCCOPY);
  // Both bitmaps leave their device contexts before the copy is detached, so the caller gets a
  // handle that can be selected or deleted at once.
  from.SelectObject(oldFrom);
  to.SelectObject(oldTo);
  return static_cast<HBITMAP>(copy.Detach());
}

}  // namespace

// ---- what is dragged over the bar ----

BOOL CLibraryBar::CanAcceptData(COleDataObject* data) {
  m_AcceptedKind = 0;
  if (data == nullptr) return FALSE;
  if (data->IsDataAvailable(LibraryObjectFormat())) {
    m_AcceptedKind = 5;
  } else if (const CLIPFORMAT drawing = DrawingFormat(); drawing != 0 && data->IsDataAvailable(drawing)) {
    m_AcceptedKind = 1;
  }
  return m_AcceptedKind != 0;
}

// Ctrl matters only for a library object, where it turns the move into a copy. A drawing shows the
// move cursor whatever the keys are, but reports kEffectDrawing, so StartItemDrag does not take it
// for a move that removes an item.
DROPEFFECT CLibraryBar::GetDropEffect(DWORD keyState) {
  if (m_AcceptedKind == 0) return DROPEFFECT_NONE;
  if (m_AcceptedKind == 5 && (keyState & MK_CONTROL) != 0) {
    SetBarCursor(IDC_MAP_COPY);
    return kEffectCopy;
  }
  SetBarCursor(IDC_MAP_MOVE);
  return m_AcceptedKind == 5 ? kEffectMove : kEffectDrawing;
}

DROPEFFECT CLibraryBar::OnDragScroll(DWORD keyState, CPoint) { return GetDropEffect(keyState); }

// Null means there is nothing to use; embedded tells the one case apart in which the data holds an
// embedded object, so that AcceptDroppedData can give a message for it. The drawing format is read
// first when it is there, independently of the kind CanAcceptData has set.
std::unique_ptr<CPasteItemData> CLibraryBar::ReadDroppedData(COleDataObject* data, bool& embedded) {
  embedded = false;
  if (data == nullptr) return nullptr;
  const CLIPFORMAT drawing = DrawingFormat();
  const CLIPFORMAT format =
      drawing != 0 && data->IsDataAvailable(drawing) ? drawing : LibraryObjectFormat();
  const std::vector<BYTE> bytes = LibraryBarDropBytes(data, format);
  if (bytes.empty()) return nullptr;
  auto read = std::make_unique<CPasteItemData>();
  switch (ReadPasteItemData(bytes.data(), bytes.size(), *read)) {
    case PasteItemRead::EmbeddedObject: embedded = true; return nullptr;
    case PasteItemRead::Nothing: return nullptr;
    case PasteItemRead::Read: break;
  }
  return read;
}

// The picture follows the display mode: an icon in icon mode, the item's name in text mode. The
// old m_DragImage is replaced only once the new picture exists, so a FALSE result leaves it
// untouched.
BOOL CLibraryBar::MakeDragImage(COleDataObject* data) {
  bool embedded = false;
  std::unique_ptr<CPasteItemData> read = ReadDroppedData(data, embedded);
  if (read == nullptr) return FALSE;
  HBITMAP image = nullptr;
  if (m_TextMode == 0) {
    // The icon sent with the data is used as it is; the object is drawn only when no icon came
    // with it.
    image = read->iconDib.empty() ? DrawObjectIcon(*read->object, read->wholeGroup) : DibBytesToBitmap(read->iconDib);
  } else {
    // The name on the highlight colour.
    CClientDC screen(this);
    CFont* old = screen.SelectObject(&m_BarFont);
    const CString name = read->hasRecord ? read->name : CString();
    CSize extent = screen.GetTextExtent(name);
    // Two more pixels each way leave a border of one pixel around the text, which DeflateRect
    // below takes off again. A name of 50 x 13 gives a bitmap of 52 x 15 with the text in the
    // rectangle from (1, 1) to (51, 14).
    extent.cx += 2;
    extent.cy += 2;
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, std::max(1, static_cast<int>(extent.cx)),
                                  std::max(1, static_cast<int>(extent.cy)));
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    CFont* oldMemoryFont = memory.SelectObject(&m_BarFont);
    CRect rect(0, 0, extent.cx, extent.cy);
    memory.FillSolidRect(&rect, ::GetSysColor(COLOR_HIGHLIGHT));
    memory.SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    memory.SetBkColor(::GetSysColor(COLOR_HIGHLIGHT));
    rect.DeflateRect(1, 1);
    memory.DrawText(name, &rect, 0);
    // The bitmap has to leave the memory context before Detach hands its handle to m_DragImage,
    // which is later selected into other contexts.
    memory.SelectObject(oldMemoryFont);
    memory.SelectObject(oldBitmap);
    screen.SelectObject(old);
    image = static_cast<HBITMAP>(bitmap.Detach());
  }
  if (image == nullptr) return FALSE;
  m_DragImage.DeleteObject();
  m_DragImage.Attach(image);
  return TRUE;
}

void CLibraryBar::DeleteDragBitmaps() {
  m_DragImage.DeleteObject();
  m_Background.DeleteObject();
}

// Mode 1 saves the client area in m_Background and shows the image, mode 0 puts the saved area
// back, and any other mode moves the image from m_LastDragPoint to point. A caller must therefore
// make both bitmaps first, and change m_LastDragPoint only after a move has been drawn.
void CLibraryBar::DrawDragImage(CPoint point, int mode) {
  if (m_hWnd == nullptr || m_DragImage.GetSafeHandle() == nullptr) return;
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  const CRect image(CPoint(point.x - m_ImageHotspot.cx, point.y - m_ImageHotspot.cy), m_ImageSize);
  if (mode == 1) {
    if (m_Background.GetSafeHandle() == nullptr) return;
    CBitmap* old = memory.SelectObject(&m_Background);
    // The client area is saved before the image goes on the screen; otherwise the image would be
    // part of the background and each later erase would bring it back.
    memory.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    memory.SelectObject(&m_DragImage);
    CRect shown;
    shown.IntersectRect(&image, &client);
    // Only the part inside the client area is drawn, and the source is shifted to match. With a 40
    // x 30 image, hotspot (20, 15) and the pointer at (10, 10), the image starts at (-10, -5), so
    // drawing begins at (0, 0) with the image's pixel (10, 5).
    dc.BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), &memory, shown.left - image.left,
              shown.top - image.top, SRCCOPY);
    memory.SelectObject(old);
    return;
  }
  if (m_Background.GetSafeHandle() == nullptr) return;
  if (mode == 0) {
    CRect erased;
    erased.IntersectRect(&image, &client);
    CBitmap* old = memory.SelectObject(&m_Background);
    dc.BitBlt(erased.left, erased.top, erased.Width(), erased.Height(), &memory, erased.left, erased.top, SRCCOPY);
    memory.SelectObject(old);
    return;
  }
  // A move: the union of the old and the new place, put together off the
  // screen and shown in one step.
  const CRect previous(CPoint(m_LastDragPoint.x - m_ImageHotspot.cx, m_LastDragPoint.y - m_ImageHotspot.cy),
                       m_ImageSize);
  CRect both;
  // With a 40 x 30 image, hotspot (20, 15) and a move from (50, 50) to (60, 50), the old place is
  // (30, 35) to (70, 65) and the new one (40, 35) to (80, 65). The union is 50 x 30; the
  // background fills it and the image goes in at x = 10, so the strip of 10 pixels on the left is
  // restored.
  both.UnionRect(&previous, &image);
  both.IntersectRect(&both, &client);
  if (both.IsRectEmpty()) return;
  CDC composed;
  composed.CreateCompatibleDC(&dc);
  CBitmap scratch;
  scratch.CreateCompatibleBitmap(&dc, both.Width(), both.Height());
  CBitmap* oldScratch = composed.SelectObject(&scratch);
  CBitmap* old = memory.SelectObject(&m_Background);
  composed.BitBlt(0, 0, both.Width(), both.Height(), &memory, both.left, both.top, SRCCOPY);
  memory.SelectObject(&m_DragImage);
  composed.BitBlt(image.left - both.left, image.top - both.top, image.Width(), image.Height(), &memory, 0, 0, SRCCOPY);
  dc.BitBlt(both.left, both.top, both.Width(), both.Height(), &composed, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  composed.SelectObject(oldScratch);
}

DROPEFFECT CLibraryBar::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  m_BackgroundStale = FALSE;
  // A refusal leaves m_AcceptedKind at 0, and OnDragOver, OnDragLeave and both timer handlers then
  // draw nothing.
  if (!CanAcceptData(data)) return DROPEFFECT_NONE;
  DeleteDragBitmaps();
  if (!MakeDragImage(data)) {
    m_AcceptedKind = 0;
    DeleteDragBitmaps();
    return DROPEFFECT_NONE;
  }
  BITMAP info{};
  m_DragImage.GetBitmap(&info);
  m_ImageSize = CSize(info.bmWidth, info.bmHeight);
  // The hotspot is the middle of the image, so the image stays centred on the pointer.
  m_ImageHotspot = CSize(info.bmWidth / 2, info.bmHeight / 2);
  {
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    // m_Background must exist before the call with mode 1, which fills it and gives up without it.
    m_Background.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
  }
  m_LastDragPoint = point;
  DrawDragImage(point, 1);
  return GetDropEffect(keyState);
}

DROPEFFECT CLibraryBar::OnDragOver(COleDataObject*, DWORD keyState, CPoint point) {
  if (m_AcceptedKind == 0) return DROPEFFECT_NONE;
  // A timer has redrawn the bar since the last call, so the saved background no longer matches. It
  // is made again in the present client size and filled from the screen before the image is drawn
  // on top. This runs even when the pointer has not moved, so that the image appears again.
  if (m_BackgroundStale) {
    m_BackgroundStale = FALSE;
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    m_Background.DeleteObject();
    m_Background.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&m_Background);
    memory.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    memory.SelectObject(old);
  } else if (point.x == m_LastDragPoint.x && point.y == m_LastDragPoint.y) {
    // A resting pointer leaves the timers running. Were they killed and set again on every call,
    // the hover delay would start over each time and might not run out.
    return GetDropEffect(keyState);
  }
  KillDragTimers();
  // The move needs the old place, so m_LastDragPoint is updated only after it. The timer handlers
  // work from that point as well.
  DrawDragImage(point, 2);
  m_LastDragPoint = point;
  const int caption = HitTestCaption(point);
  if (caption >= 0 && caption != m_CurrentLibrary) {
    // Resting on the caption of another library starts a single shot that will switch to it.
    // Scrolling is considered only when this does not apply, so at most one of the two timers
    // runs.
    m_HoverTimer = timeSetEvent(kHoverDelay, 0, DragHoverTimerProc, reinterpret_cast<DWORD_PTR>(this), TIME_ONESHOT);
  } else if (IsInScrollZone(point)) {
    m_ScrollTimer =
        timeSetEvent(kScrollPeriod, 5, DragScrollTimerProc, reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
  }
  return GetDropEffect(keyState);
}

void CLibraryBar::KillDragTimers() {
  if (m_HoverTimer != 0) timeKillEvent(m_HoverTimer);
  if (m_ScrollTimer != 0) timeKillEvent(m_ScrollTimer);
  // 0 stands for no timer, so a second call does nothing.
  m_HoverTimer = 0;
  m_ScrollTimer = 0;
}

void CLibraryBar::OnDragLeave() {
  m_BackgroundStale = FALSE;
  KillDragTimers();
  if (m_AcceptedKind != 0) {
    // Erasing needs the bitmaps and the kind that are dropped in the next two lines, so it comes
    // first.
    DrawDragImage(m_LastDragPoint, 0);
    DeleteDragBitmaps();
    m_AcceptedKind = 0;
  }
  SetBarCursor(IDC_RULER_PLAIN);
}

BOOL CLibraryBar::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point) {
  KillDragTimers();
  if (m_AcceptedKind != 0) DrawDragImage(m_LastDragPoint, 0);
  m_LastDragPoint = CPoint(0, 0);
  // The insert position becomes the selection before the data is taken in; -1 stands for no item
  // to insert before.
  SetSelectedItem(HitTestInsertPosition(point));
  // Only a drop that added an item is one: a source that moves its item
  // away must not lose it to a drop that took nothing.
  const BOOL added = AcceptDroppedData(data);
  // Only now may the bitmaps go: in icon mode AcceptDroppedData copies the new item's icon from
  // m_DragImage.
  DeleteDragBitmaps();
  m_AcceptedKind = 0;
  SetBarCursor(IDC_RULER_PLAIN);
  return added;
}

// Gives the index of the item to insert before, or -1 when the pointer is on no item or on the
// second half of the last one. Icons are split into left and right halves, text lines into upper
// and lower. With three items, the second half of item 1 gives 2 and that of item 2 gives -1.
int CLibraryBar::HitTestInsertPosition(CPoint point) const {
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  if (library == nullptr || m_Columns <= 0) return -1;
  const int count = library->GetItemCount();
  for (int i = 0; i < count; ++i) {
    const CRect rect = GetItemRect(i);
    if (!rect.PtInRect(point)) continue;
    const bool firstHalf =
        m_TextMode == 0 ? point.x < rect.left + rect.Width() / 2 : point.y < rect.top + rect.Height() / 2;
    if (firstHalf) return i;
    return i + 1 < count ? i + 1 : -1;
  }
  return -1;
}

// An index outside the current library turns into -1, so m_SelectedItem either names an existing
// item or none.
void CLibraryBar::SetSelectedItem(int index) {
  const CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  m_SelectedItem = library != nullptr && index >= 0 && index < library->GetItemCount() ? index : -1;
}

BOOL CLibraryBar::AcceptDroppedData(COleDataObject* data) {
  bool embedded = false;
  std::unique_ptr<CPasteItemData> read = ReadDroppedData(data, embedded);
  if (embedded) {
    AfxMessageBox(IDS_CANT_PUT_OLE_OBJECT, MB_OK);
    return FALSE;
  }
  if (read == nullptr || read->object == nullptr) return FALSE;
  HBITMAP icon = nullptr;
  if (m_DragImage.GetSafeHandle() != nullptr && m_TextMode == 0) {
    // A copy is taken because OnDrop deletes m_DragImage afterwards, while the new item's icon has
    // to last.
    icon = LibraryBarCopyBitmap(this, m_DragImage, m_ImageSize);
  } else if (!read->hasRecord || read->iconDib.empty()) {
    icon = DrawObjectIcon(*read->object, read->wholeGroup);
  } else {
    icon = DibBytesToBitmap(read->iconDib);
  }
  // The object's texts refer to the data's font table in every case, also
  // when the data brings its own icon.
  const int index = AddItemFromSelection(read->object, icon, read->fonts.get());
  if (index < 0) {
    // No item was added, so the icon is still owned here and has to be deleted.
    if (icon != nullptr) ::DeleteObject(icon);
    return FALSE;
  }
  if (read->hasRecord) SetItemTexts(index, read->name, read->secondText);
  const CShapeLibrary* current = GetLibrary(m_CurrentLibrary);
  // An item put in at or before the dragged one pushes that one back by a place. If item 3 is
  // dragged and dropped at index 1 of its own library, the original is now item 4, and
  // StartItemDrag, which removes m_DragSourceItem after a move, must find it there.
  if (m_DragSourceObject != nullptr && m_DragSourceObject == current && index <= m_DragSourceItem) {
    ++m_DragSourceItem;
  }
  return TRUE;
}

// ---- the two drag timers ----

BOOL CLibraryBar::IsInScrollZone(CPoint point) const {
  CRect inner = m_ItemArea;
  inner.DeflateRect(1, 1);
  if (point.x <= inner.left || point.x >= inner.right || point.y <= inner.top || point.y >= inner.bottom) return FALSE;
  const int depth = m_TextMode == 0 ? GetCellHeight() / 2 : GetCellHeight();
  return point.y <= m_ItemArea.top + depth || point.y >= m_ItemArea.bottom - depth;
}

void CLibraryBar::OnDragHoverTimer() {
  // The timer fires once, so its number is forgotten and KillDragTimers will not kill a timer that
  // has run out.
  m_HoverTimer = 0;
  if (m_hWnd == nullptr || m_AcceptedKind == 0) return;
  const int caption = HitTestCaption(m_LastDragPoint);
  if (caption < 0 || caption == m_CurrentLibrary) return;
  m_CurrentLibrary = caption;
  m_SelectedItem = -1;
  UpdateLayout();
  CClientDC dc(this);
  // The bar is drawn at once and not left to a later paint message, because OnDragOver copies the
  // screen as the new background as soon as it sees m_BackgroundStale.
  DrawBar(&dc);
  m_BackgroundStale = TRUE;
}

void CLibraryBar::OnDragScrollTimer() {
  if (m_hWnd == nullptr || m_AcceptedKind == 0 || !IsInScrollZone(m_LastDragPoint)) return;
  const int depth = m_TextMode == 0 ? GetCellHeight() / 2 : GetCellHeight();
  const int position = GetScrollPosition();
  int next = position;
  // The point is known to be in a zone, so lying below the upper one means the lower one, which
  // scrolls forward. If the area is so low that the zones overlap, the upper one wins.
  if (m_LastDragPoint.y > m_ItemArea.top + depth) {
    if (position < GetScrollLimit()) next = position + 1;
  } else if (position > 0) {
    next = position - 1;
  }
  // At either end of the range nothing is redrawn, and the background stays valid.
  if (next == position) return;
  ApplyScrollPosition(next, FALSE);
  Invalidate(FALSE);
  CClientDC dc(this);
  DrawBar(&dc);
  m_BackgroundStale = TRUE;
}

// ---- dragging an item out ----

CServedLibraryItem CLibraryBar::SelectedItemRecord() {
  std::unique_ptr<CLibraryItemInfo> info = MakeItemInfo();
  CServedLibraryItem record;
  record.name = info->m_Name;
  record.secondText = info->m_Prompt;
  // An item without an icon leaves iconDib empty, which the reading side takes as the sign to draw
  // the object itself.
  if (info->m_hIcon != nullptr) {
    if (HGLOBAL dib = BitmapToDib(info->m_hIcon, nullptr)) {
      if (const void* bytes = GlobalLock(dib)) {
        record.iconDib.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + GlobalSize(dib));
        GlobalUnlock(dib);
      }
      GlobalFree(dib);
    }
  }
  return record;
}

// Only the document at index 0 is searched. The first CPlexarView with a page context is taken; a
// null result makes StartItemDrag write the data itself.
CPlexarView* CLibraryBar::FindDragOutView() {
  IDocumentApplication* application = GetDocumentApplication();
  if (application == nullptr || application->GetDocumentCount() <= 0) return nullptr;
  CDocument* document = application->GetDocument(0);
  if (document == nullptr) return nullptr;
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    if (auto* view = dynamic_cast<CPlexarView*>(document->GetNextView(position)))
      if (view->GetPageContext() != nullptr) return view;
  }
  return nullptr;
}

DROPEFFECT CLibraryBar::DragThroughServerItem(CPlexarView* view) {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  CLibraryItem* item = library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
  if (item == nullptr || item->GetObject() == nullptr) return DROPEFFECT_NONE;
  CVexaSrvrItem* served = nullptr;
  CRect dragRect;
  try {
    served = view->ServeLibraryItem(item->GetObject(), SelectedItemRecord(), library->m_FontTable, dragRect);
  } catch (const std::bad_alloc&) {
  } catch (const CException&) {
  }
  if (served == nullptr) {
    AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
    return DROPEFFECT_NONE;
  }
  const CPoint offset(dragRect.Width() / 2, dragRect.Height() / 2);
  // The item may go with its data source inside: it is not touched after.
  try {
    return served->DoDrag(&dragRect, offset, FALSE, kOfferedEffects);
  } catch (const std::bad_alloc&) {
  } catch (const CException&) {
  }
  AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
  return DROPEFFECT_NONE;
}

// Writes the item as flags, group, font table, a mark that a record follows, and the record. The
// order is part of the format and must change together with the code that reads it. The caller
// gets the memory block, or null on failure.
HGLOBAL CLibraryBar::RenderSelectedItem() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  CLibraryItem* item = library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
  if (item == nullptr || item->GetObject() == nullptr) return nullptr;
  // A clone is written because the object is put into a group first, which would otherwise alter
  // the item in the library.
  std::unique_ptr<CMapObject> copy(item->GetObject()->Clone());
  if (copy == nullptr) {
    AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
    return nullptr;
  }
  HGLOBAL block = nullptr;
  try {
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
    {
      CArchive ar(&file, CArchive::store, 4096);
      auto group = std::make_unique<CGroupObject>();
      copy->SetGroup(group.get());
      // The group takes the clone over; release() keeps it from being deleted a second time by the
      // unique_ptr.
      group->AddChild(copy.release());
      group->FitToChildren(nullptr, nullptr);
      group->SetPageContext(nullptr);
      const int flags = 0;
      ar << flags;
      group->Serialize(ar, kLibraryDragSchema);
      library->m_FontTable.Serialize(ar);
      const int hasRecord = 1;
      ar << hasRecord;
      const CServedLibraryItem record = SelectedItemRecord();
      WriteLibraryItemRecord(ar, record);
      ar.Flush();
    }
    // The archive has gone out of scope by now, so all its bytes are in the file. Detach takes the
    // memory from the CSharedFile, whose destructor would otherwise free it.
    block = file.Detach();
  } catch (const CException&) {
    AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK);
    return nullptr;
  }
  return block;
}

void CLibraryBar::StartItemDrag() {
  CShapeLibrary* library = GetLibrary(m_CurrentLibrary);
  CLibraryItem* item = library != nullptr ? library->GetItem(m_SelectedItem) : nullptr;
  if (item == nullptr || item->GetObject() == nullptr) return;
  // The source is noted before the drag starts, since a drop on this same bar happens inside the
  // drag call and AcceptDroppedData may shift m_DragSourceItem there.
  m_DragSourceLibrary = m_CurrentLibrary;
  m_DragSourceItem = m_SelectedItem;
  m_DragSourceObject = library;
  DROPEFFECT result = DROPEFFECT_NONE;
  // With a map open, its view makes the object and the document serves
  // it; otherwise, or when the first document shows no map, the bar
  // writes the data itself.
  if (CPlexarView* view = FindDragOutView()) {
    result = DragThroughServerItem(view);
  } else if (HGLOBAL block = RenderSelectedItem()) {
    m_DragDataSource.Empty();
    FORMATETC format{LibraryObjectFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    m_DragDataSource.CacheGlobalData(LibraryObjectFormat(), block, &format);
    CMapDropSource dropSource;
    const CRect start(0, 0, 33, 33);
    result = m_DragDataSource.DoDragDrop(kOfferedEffects, &start, &dropSource);
    m_DragDataSource.Empty();
  }
  // A move into a library bar takes the item from the library it came
  // from, whichever library the drop made current, while it is open.
  if (result == kEffectMove) {
    // The source is looked up by address among the open libraries and used only if found, since it
    // may have been closed during the drag.
    const auto open = std::find_if(m_Libraries.begin(), m_Libraries.end(),
                                   [&](const std::unique_ptr<CShapeLibrary>& l) { return l.get() == m_DragSourceObject; });
    if (open != m_Libraries.end() && (*open)->RemoveItem(m_DragSourceItem) != 0) {
      if (open->get() == GetLibrary(m_CurrentLibrary)) {
        // Removing an item moves those behind it up, so a selection behind it follows: with source
        // 1 and selection 4, the selection becomes 3. If the selection was the removed last item,
        // it steps back to the new last one. A selection of -1 passes both tests and stays.
        if (m_DragSourceItem < m_SelectedItem || m_SelectedItem >= (*open)->GetItemCount()) --m_SelectedItem;
      }
      UpdateLayout();
    }
  }
  m_DragSourceLibrary = -1;
  m_DragSourceItem = -1;
  // With no source noted, a later drop from elsewhere does not shift an index in
  // AcceptDroppedData.
  m_DragSourceObject = nullptr;
}
