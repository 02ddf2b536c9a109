// Painting through the back buffer and repainting only what changed.
#include <algorithm>

#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/group/CPaintReadAhead.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Region.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The editor's state bit: hidden by a zoom, to be shown again by the next
// paint.
constexpr WORD kEditorHiddenByZoom = 4;

CGdiOutputDevice* ContextDevice(CPageContext* context) {
  return dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
}

void SetContextDC(CPageContext* context, CDC* dc) {
  if (CGdiOutputDevice* device = ContextDevice(context)) device->SetDC(dc);
}

bool IsDegenerate(const CDoubleRect& rect) { return rect.left == rect.right || rect.top == rect.bottom; }

// The page in device pixels at the present zoom and scroll; every value
// truncated toward zero, as the frame and the strips must agree on it.
CRect PageDeviceRect(CPlexarView* view, const CPageContext* context) {
  const int width = static_cast<int>(view->GetPageWidth() * context->GetZoom() * context->GetResolutionX());
  const int height = static_cast<int>(view->GetPageHeight() * context->GetZoom() * context->GetResolutionY());
  const CDoublePoint origin = context->GetPageOrigin();
  CRect page(static_cast<int>(origin.x), static_cast<int>(origin.y), static_cast<int>(width + origin.x),
             static_cast<int>(height + origin.y));
  const CDoublePoint scroll = context->GetWindowOrigin();
  page.OffsetRect(static_cast<int>(scroll.x), static_cast<int>(scroll.y));
  return page;
}

// Touching edges count as meeting.
bool Meets(const CRect& rect, const CRect& page) {
  return !(rect.bottom < page.top || page.bottom < rect.top || rect.right < page.left || page.right < rect.left);
}

// The workspace colour around the page and the page's background inside
// it, over rect; answers whether rect meets the page, and then the part of
// rect on the page in onPage.
bool PaintBackground(CDC* buffer, const CRect& rect, const CRect& page, COLORREF background, CRect* onPage) {
  const COLORREF outside = CPlexarView::GetAppColor();
  if (!Meets(rect, page)) {
    buffer->FillSolidRect(&rect, outside);
    return false;
  }
  const CRect inner(std::max(rect.left, page.left), std::max(rect.top, page.top), std::min(rect.right, page.right),
                    std::min(rect.bottom, page.bottom));
  buffer->FillSolidRect(&inner, background);
  if (rect.left < inner.left) buffer->FillSolidRect(CRect(rect.left, rect.top, inner.left, rect.bottom), outside);
  if (inner.right < rect.right) buffer->FillSolidRect(CRect(inner.right, rect.top, rect.right, rect.bottom), outside);
  if (rect.top < inner.top) buffer->FillSolidRect(CRect(rect.left, rect.top, rect.right, inner.top), outside);
  if (inner.bottom < rect.bottom)
    buffer->FillSolidRect(CRect(rect.left, inner.bottom, rect.right, rect.bottom), outside);
  *onPage = inner;
  return true;
}

// The page's frame in a 1-pixel black pen, each edge cut to rect so that
// an edge lying on rect's edge is drawn.
void DrawPageFrame(CDC* buffer, const CRect& rect, const CRect& page) {
  CPen framePen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = buffer->SelectObject(&framePen);
  const int left = std::max(rect.left, page.left);
  const int right = std::min(page.right, rect.right);
  const int top = std::max(rect.top, page.top);
  const int bottom = std::min(page.bottom, rect.bottom);
  buffer->MoveTo(left, page.top);
  buffer->LineTo(right, page.top);
  buffer->MoveTo(left, page.bottom);
  buffer->LineTo(right, page.bottom);
  buffer->MoveTo(page.left, top);
  buffer->LineTo(page.left, bottom);
  buffer->MoveTo(page.right, top);
  buffer->LineTo(page.right, bottom);
  buffer->SelectObject(oldPen);
}

void InvalidateSkippedViews(CPlexarDoc* document) {
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    auto* view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
    if (view == nullptr || view->m_bPaintSkipped == 0) continue;
    view->m_bPaintSkipped = 0;
    view->Invalidate(FALSE);
  }
}

// Puts the page context back as every paint leaves it, however the paint
// ends: no device context, nothing to draw, and what the paint lent it
// taken back.
class PaintScope {
 public:
  explicit PaintScope(CPageContext* context) : m_context(context) {}
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() {
    SetContextDC(m_context, nullptr);
    if (m_resetDrawnArea) m_context->SetOutputTargets(CDoubleRect());
    if (m_clearClientRect) m_context->m_ClientRect = RECT{};
    if (m_document != nullptr) {
      m_document->m_Painting = 0;
      InvalidateSkippedViews(m_document);
    }
    if (m_window != nullptr && m_dc != nullptr) m_window->ReleaseDC(m_dc);
  }
  void KeepDrawnArea() { m_resetDrawnArea = false; }
  void ClearClientRectAtEnd() { m_clearClientRect = true; }
  // Clears the document's painting flag at the end and asks the views
  // that skipped their paint meanwhile to paint again.
  void EndPaintingAtEnd(CPlexarDoc* document) { m_document = document; }
  void ReleaseAtEnd(CWnd* window, CDC* dc) {
    m_window = window;
    m_dc = dc;
  }

 private:
  CPageContext* m_context;
  bool m_resetDrawnArea = true;
  bool m_clearClientRect = false;
  CPlexarDoc* m_document = nullptr;
  CWnd* m_window = nullptr;
  CDC* m_dc = nullptr;
};

// Whether the window's invalid area already takes in all of the client:
// the paint it waits for draws every pixel again from the page.
bool WholeClientAwaitsPaint(CWnd& window, const CRect& client) {
  if (client.IsRectEmpty()) return false;
  CRgn update;
  if (update.CreateRectRgn(0, 0, 0, 0) == FALSE) return false;
  if (::GetUpdateRgn(window.GetSafeHwnd(), static_cast<HRGN>(update.m_hObject), FALSE) != SIMPLEREGION) return false;
  CRect box;
  update.GetRgnBox(&box);
  return box.left <= client.left && box.top <= client.top && box.right >= client.right &&
         box.bottom >= client.bottom;
}

}  // namespace

void CPlexarView::OnDraw(CDC* dc) {
  CPlexarDoc* document = GetDocument();
  if (document != nullptr && document->m_Painting != 0) {
    // Another view of the document is painting; rather than keep stale
    // pixels, this one is painted again once that paint ends.
    if (!dc->IsPrinting()) m_bPaintSkipped = 1;
    return;
  }
  OnPrepareDC(dc);
  OnPrepareDC(&m_dcBack);
  m_bPaintPending = 0;

  if (dc->IsPrinting()) {
    // The printing code set the sheet's area to draw and keeps it.
    PaintScope scope(m_pPageContext);
    scope.KeepDrawnArea();
    CRect clip;
    dc->GetClipBox(&clip);
    SetContextDC(m_pPageContext, dc);
    COutputDevice* device = m_pPageContext->GetOutputDevice();
    if (document != nullptr && document->m_GridShown) DrawGrid(device, nullptr);
    DrawPageObjects();
    if (document != nullptr && document->m_PageBreaksShown) DrawPageBreaks(device);
    SetContextDC(m_pPageContext, nullptr);
    AfxEndWaitCursor();
    return;
  }

  PaintScope scope(m_pPageContext);

  CRect client;
  GetClientRect(&client);
  if (document != nullptr) {
    document->m_Painting = 1;
    scope.EndPaintingAtEnd(document);
  }
  const RECT& held = m_pPageContext->m_ClientRect;
  if (held.left == 0 && held.top == 0 && held.right == 0 && held.bottom == 0) {
    m_pPageContext->m_ClientRect = client;
    scope.ClearClientRectAtEnd();
  }
  m_pPageContext->SetOutputTargets(m_pPageContext->DeviceToPageRect(client));
  SetContextDC(m_pPageContext, &m_dcBack);
  PaintPage(dc, &m_dcBack, client, nullptr);
  m_rcPrevTargetFrame.SetRectEmpty();
  DrawTargetFrame(dc);
}

void CPlexarView::PaintPage(CDC* screen, CDC* buffer, const CRect& rect, CRgn* clip) {
  if (m_pRootGroup == nullptr) return;
  CPlexarDoc* document = GetDocument();
  const CRect page = PageDeviceRect(this, m_pPageContext);
  CRgn ownClip;
  if (clip == nullptr) {
    ownClip.CreateRectRgnIndirect(&rect);
    clip = &ownClip;
  }
  buffer->SelectClipRgn(clip);
  CGdiOutputDevice bufferDevice(buffer);

  CRect onPage;
  const COLORREF background = document != nullptr ? document->m_BackgroundColor : RGB(255, 255, 255);
  if (PaintBackground(buffer, rect, page, background, &onPage)) {
    if (document != nullptr && document->m_GridShown) DrawGrid(&bufferDevice, nullptr);
    DrawPageFrame(buffer, rect, page);
  }

  DrawPageObjects();
  if (document != nullptr && document->m_PageBreaksShown) DrawPageBreaks(&bufferDevice);

  const bool editing = m_pEditedShape != nullptr && m_pTextEditor != nullptr;
  const bool reopen = editing && (m_pTextEditor->m_wState & kEditorHiddenByZoom) != 0;
  CRgn screenClip;
  if (editing && !reopen && m_pTextEditor->GetSafeHwnd() != nullptr) {
    CRect editor;
    m_pTextEditor->GetWindowRect(&editor);
    ScreenToClient(&editor);
    CRgn editorRegion;
    editorRegion.CreateRectRgnIndirect(&editor);
    screenClip.CreateRectRgn(0, 0, 0, 0);
    screenClip.CombineRgn(clip, &editorRegion, RGN_DIFF);
    screen->SelectClipRgn(&screenClip);
  } else {
    // The marks drawn over the copy stay inside the repainted area: those
    // outside it are on the screen already, and going over every one of
    // them would cost a blit per object of the page.
    screen->SelectClipRgn(clip);
  }
  screen->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), buffer, rect.left, rect.top, SRCCOPY);

  SetContextDC(m_pPageContext, screen);
  DrawSelection(screen, 0);

  if (reopen) {
    long start = 0;
    long end = 0;
    if (m_pTextEditor->GetSafeHwnd() != nullptr) m_pTextEditor->GetSel(start, end);
    // Cleared first: the editor's start may repaint, and a set flag would
    // reopen it again from that paint.
    m_pTextEditor->m_wState = static_cast<WORD>(m_pTextEditor->m_wState & ~kEditorHiddenByZoom);
    const CPoint range(static_cast<int>(start), static_cast<int>(end));
    BeginTextEdit(m_pEditedShape, &range, 0, 0);
  }
}

void CPlexarView::DrawPageObjects() {
  if (m_pPageContext == nullptr || m_pRootGroup == nullptr) return;
  BindPageObjects();
  const CMapObjectArray& members = m_pRootGroup->m_Members.Items();
  // Reading ahead pays where most members draw, a repaint of the whole
  // window; one of a small area passes most of them over by a bounds test.
  const CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
  CRect area = m_pPageContext->PageToDeviceRect(dirty.left, dirty.right, dirty.top, dirty.bottom);
  area.NormalizeRect();
  CRect client;
  GetClientRect(&client);
  const bool wholeWindow = !client.IsRectEmpty() && area.left <= client.left && area.top <= client.top &&
                           area.right >= client.right && area.bottom >= client.bottom;
  // A large page asks only the members the repainted area holds, in
  // member order, and reads ahead for them: most of those draw.
  CMapObjectArray nearMembers;
  if (m_pRootGroup->FindMembersMeeting(dirty, nearMembers)) {
    CPaintReadAhead nearAhead(nearMembers);
    for (int at = 0; at < nearMembers.GetSize(); ++at) {
      nearAhead.Before(at);
      nearMembers[at]->IsVisibleInView();
    }
    return;
  }
  CPaintReadAhead readAhead(members);
  for (int i = 0; i < members.GetSize(); ++i) {
    if (wholeWindow) readAhead.Before(i);
    members[i]->IsVisibleInView();
  }
}

void CPlexarView::BindPageObjects() {
  // Binding walks every object of the page; another view, an export or a
  // new member is what can have changed any of them since the last walk.
  if (m_pBoundRoot == m_pRootGroup && m_pRootGroup->GetPageContext() == m_pPageContext &&
      m_nBoundEpoch == CMapObject::PageBindingEpoch())
    return;
  m_pRootGroup->SetPageContext(m_pPageContext);
  m_pBoundRoot = m_pRootGroup;
  m_nBoundEpoch = CMapObject::PageBindingEpoch();
}

int CPlexarView::RepaintDirtyRect() {
  CDoubleRect dirty = m_pPageContext->m_DirtyRect;
  if (IsDegenerate(dirty)) return 0;
  if (!m_rcHandleArea.IsNull()) {
    dirty = CDoubleRect(std::min(dirty.left, m_rcHandleArea.left), std::max(dirty.right, m_rcHandleArea.right),
                        std::min(dirty.top, m_rcHandleArea.top), std::max(dirty.bottom, m_rcHandleArea.bottom));
    m_rcHandleArea = CDoubleRect();
  }
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    CMapObject* focus = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    if (focus != nullptr) focus->AddToolHandleArea(dirty, m_pPageContext->m_Tool);
  }
  m_pPageContext->SetOutputTargets(dirty);

  PaintScope scope(m_pPageContext);
  CDC* screen = GetSafeHwnd() != nullptr ? GetDC() : nullptr;
  if (screen == nullptr) return 0;
  scope.ReleaseAtEnd(this, screen);
  OnPrepareDC(screen);
  OnPrepareDC(&m_dcBack);
  SetContextDC(m_pPageContext, &m_dcBack);

  CRect client;
  GetClientRect(&client);
  CRect rect;
  if (m_bFullRepaint != 0) {
    rect = client;
    m_bFullRepaint = 0;
  } else {
    rect = m_pPageContext->PageToDeviceRect(dirty.left, dirty.right, dirty.top, dirty.bottom);
    rect.NormalizeRect();
    rect.InflateRect(9, 9);
    rect.IntersectRect(&rect, &client);
    m_pPageContext->m_ClientRect = client;
  }
  // An area wholly off the window has nothing to show, and one inside a
  // window already waiting to be painted whole is drawn by that paint.
  if (rect.IsRectEmpty() || WholeClientAwaitsPaint(*this, client)) return 0;
  m_pPageContext->SetOutputTargets(m_pPageContext->DeviceToPageRect(rect));
  PaintPage(screen, &m_dcBack, rect, nullptr);
  return 0;
}

void CPlexarView::InvalidateView() {
  Invalidate(FALSE);
  UpdateStatusBar();
  if (m_pEditedShape != nullptr && m_pTextEditor != nullptr && m_pTextEditor->GetSafeHwnd() != nullptr &&
      (m_pTextEditor->m_wState & kEditorHiddenByZoom) == 0)
    m_pTextEditor->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

void CPlexarView::RefreshPageViews() {
  CPlexarDoc* document = GetDocument();
  CMapPage* page = m_pPageContext->GetCurrentPage();
  CMapObject* root = page != nullptr ? page->GetRootGroup() : m_pRootGroup;
  if (document != nullptr && root != nullptr)
    document->RepaintPageViews(root, m_pPageContext->m_DirtyRect);
  else
    RepaintDirtyRect();
  if (m_pRootGroup != nullptr) BindPageObjects();
  UpdateStatusBar();
  if (m_pEditedShape != nullptr && m_pTextEditor != nullptr && m_pTextEditor->GetSafeHwnd() != nullptr)
    m_pTextEditor->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

void CPlexarView::RecordHandleArea() {
  m_rcHandleArea = CDoubleRect();
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    CMapObject* focus = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    if (focus != nullptr) focus->AddToolHandleArea(m_rcHandleArea, m_pPageContext->m_Tool);
  }
}

void CPlexarView::UpdateFromBackBuffer(int mode, CDC* device) {
  if (mode != 0) {
    const CDoubleRect& dirty = m_pPageContext->m_DirtyRect;
    if (IsDegenerate(dirty)) return;
    OnPrepareDC(&m_dcBack);
    CRect rect = m_pPageContext->PageToDeviceRect(dirty.left, dirty.right, dirty.top, dirty.bottom);
    rect.NormalizeRect();
    rect.InflateRect(8, 8);
    CRect client;
    GetClientRect(&client);
    rect.IntersectRect(&rect, &client);
    m_pPageContext->SetOutputTargets(m_pPageContext->DeviceToPageRect(rect));
    if (device != nullptr)
      device->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &m_dcBack, rect.left, rect.top, SRCCOPY);
    return;
  }

  const CDoublePoint origin = m_pPageContext->GetWindowOrigin();
  const int dx = static_cast<int>(origin.x - m_ptLastOrigin.x);
  const int dy = static_cast<int>(origin.y - m_ptLastOrigin.y);
  if (dx == 0 && dy == 0) return;
  CDC* screen = GetSafeHwnd() != nullptr ? GetDC() : nullptr;
  if (screen == nullptr) return;
  PaintScope scope(m_pPageContext);
  scope.ReleaseAtEnd(this, screen);
  OnPrepareDC(screen);
  CRect update;
  screen->ScrollDC(dx, dy, nullptr, nullptr, nullptr, &update);
  update.InflateRect(8, 8);
  m_rcAutoScroll = update;

  m_dcBack.SelectClipRgn(nullptr);
  m_dcBack.ScrollDC(dx, dy, nullptr, nullptr, nullptr, nullptr);
  CRgn updateRegion;
  updateRegion.CreateRectRgnIndirect(&update);
  m_dcBack.SelectClipRgn(&updateRegion);

  CPlexarDoc* document = GetDocument();
  CGdiOutputDevice bufferDevice(&m_dcBack);
  const CRect page = PageDeviceRect(this, m_pPageContext);
  const COLORREF background = document != nullptr ? document->m_BackgroundColor : RGB(255, 255, 255);
  CRect onPage;
  if (PaintBackground(&m_dcBack, update, page, background, &onPage)) {
    if (document != nullptr && document->m_GridShown) DrawGrid(&bufferDevice, &onPage);
    // The frame with the same lines as a full paint, so that a scrolled
    // window shows exactly what a fresh paint at its position would; a
    // closed rectangle would add the page's bottom-right corner pixel.
    DrawPageFrame(&m_dcBack, update, page);
  }

  CDoubleRect dirty = m_pPageContext->DeviceToPageRect(update);
  if (IsDegenerate(dirty)) dirty = CDoubleRect(dirty.left - 1, dirty.right + 1, dirty.top - 1, dirty.bottom + 1);
  m_pPageContext->SetOutputTargets(dirty);
  {
    // Objects draw into a copy without the strip's clip, so that one that
    // sets a clip of its own cannot reach past the strip; only the strip
    // comes back.
    BITMAP size{};
    m_bmpBack.GetBitmap(&size);
    CDC objects;
    objects.CreateCompatibleDC(&m_dcBack);
    CBitmap objectsBitmap;
    objectsBitmap.CreateCompatibleBitmap(&m_dcBack, size.bmWidth, size.bmHeight);
    CBitmap* oldBitmap = objects.SelectObject(&objectsBitmap);
    objects.BitBlt(update.left, update.top, update.Width(), update.Height(), &m_dcBack, update.left, update.top,
                   SRCCOPY);
    SetContextDC(m_pPageContext, &objects);
    DrawPageObjects();
    SetContextDC(m_pPageContext, &m_dcBack);
    m_dcBack.BitBlt(update.left, update.top, update.Width(), update.Height(), &objects, update.left, update.top,
                    SRCCOPY);
    objects.SelectObject(oldBitmap);
  }
  m_pPageContext->SetOutputTargets(CDoubleRect());
  if (document != nullptr && document->m_PageBreaksShown) DrawPageBreaks(&bufferDevice);
  m_dcBack.SelectClipRgn(nullptr);

  // The scroll moved the marks with the picture; only the strip needs them.
  screen->SelectClipRgn(&updateRegion);
  screen->BitBlt(update.left, update.top, update.Width(), update.Height(), &m_dcBack, update.left, update.top, SRCCOPY);
  SetContextDC(m_pPageContext, screen);
  DrawSelection(screen, 0);
  m_ptLastOrigin = origin;
}

void CPlexarView::UpdatePageExtent() {
  m_sizePageDev = CDoublePoint(GetPageWidth() * m_pPageContext->GetZoom() * m_pPageContext->GetResolutionX(),
                               GetPageHeight() * m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY());
}

COLORREF CPlexarView::GetAppColor() {
  const COLORREF workspace = GetSysColor(COLOR_APPWORKSPACE);
  const IAppOptions* options = GetAppOptions();
  return options != nullptr ? static_cast<COLORREF>(options->GetInt("AppColor", static_cast<int>(workspace)))
                            : workspace;
}
