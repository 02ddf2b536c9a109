// The page context: mapping between page and device, batch edits over one
// or several pages, and the routing of registry calls to an object's page.
#include "core/CPageContext.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <unordered_set>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/GeometryHelpers.h"
#include "core/IAppOptions.h"
#include "core/PageUpdateFlag.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HandleMarks.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Maps between page and device coordinates, brackets edits into batches over one or several pages,
// and forwards registry calls to the page an object belongs to. The mapping methods all work from
// factors that InitResolution and UpdateScale derive from resolution, zoom and drawing scale, so
// these must be recomputed when an input changes. BeginBatchEdit pushes a frame with its pages and
// EndBatchEdit pops it, so the two must be paired and nested. Registry calls go through PageOf,
// which in all-pages mode looks up the object's page and otherwise takes the current one. The
// current context and the update flag are shared by the whole process.
CPageContext* g_currentPageContext = nullptr;
int g_updateFlag = 1;

constexpr int ClipLimit = 16000;
constexpr double DefaultBranchDistance = 65.0;
// Action kinds that RecordDrawingSetting stores together with the old value.
constexpr int UndoArrangeMode = 130;
constexpr int UndoMainTopicOrder = 137;

// One bit per side the point lies beyond: 8 left, 4 right, 2 smaller y, 1 larger y. A coordinate
// of exactly 16000 or -16000 counts as inside, so an end moved onto an edge loses that edge's bit.
// For example (-20000, 17000) gives 8 + 1 = 9.
int OutCode(const POINT& p) {
  int code = 0;
  if (p.x < -ClipLimit) code |= 8;
  if (p.x > ClipLimit) code |= 4;
  if (p.y < -ClipLimit) code |= 2;
  if (p.y > ClipLimit) code |= 1;
  return code;
}

// Moves p onto the edge its outcode names, along the segment towards other.
// The arithmetic is wide: far-away points must not overflow.
void ClipToEdge(POINT& p, const POINT& other, int code) {
  // Neither divisor can be zero as long as the two ends share no outcode bit, which
  // DrawClippedLine tests before each call: if p is beyond a vertical edge and other is not, their
  // x values differ. Without that test a vertical line left of the limit would divide by zero.
  const double dx = static_cast<double>(other.x) - p.x;
  const double dy = static_cast<double>(other.y) - p.y;
  // One edge is handled per call, x before y, so a corner point with code 9 needs a second call.
  // From (-20000, 0) towards (20000, 10000), y becomes 0 + 10000 * 4000 / 40000 = 1000 and the
  // point lands on (-16000, 1000).
  if (code & 8) {
    p.y = static_cast<LONG>(std::trunc(p.y + dy * (-ClipLimit - static_cast<double>(p.x)) / dx));
    p.x = -ClipLimit;
  } else if (code & 4) {
    p.y = static_cast<LONG>(std::trunc(p.y + dy * (ClipLimit - static_cast<double>(p.x)) / dx));
    p.x = ClipLimit;
  } else if (code & 2) {
    p.x = static_cast<LONG>(std::trunc(p.x + dx * (-ClipLimit - static_cast<double>(p.y)) / dy));
    p.y = -ClipLimit;
  } else {
    p.x = static_cast<LONG>(std::trunc(p.x + dx * (ClipLimit - static_cast<double>(p.y)) / dy));
    p.y = ClipLimit;
  }
}

}  // namespace

namespace {
// Contexts alive now. Never destroyed: objects deleted during exit may
// still ask.
std::unordered_set<const CPageContext*>& LiveContexts() {
  static auto* live = new std::unordered_set<const CPageContext*>;
  return *live;
}
}  // namespace

// A new context has usable factors at once, with no drawing needed: InitResolution assumes a scale
// of 1. Once a drawing with another scale is attached, UpdateScale has to run.
CPageContext::CPageContext() : m_pOutputDevice(std::make_unique<CGdiOutputDevice>()) {
  InitResolution();
  LiveContexts().insert(this);
}

// Leaves the live set first, so that later IsLive calls answer false. The current pointer is
// cleared only if it points here; another context that is current stays so.
CPageContext::~CPageContext() {
  LiveContexts().erase(this);
  if (g_currentPageContext == this) g_currentPageContext = nullptr;
}

// Looks the address up without dereferencing it, so a pointer to a context already destroyed may
// be passed.
bool CPageContext::IsLive(const CPageContext* context) {
  return context != nullptr && LiveContexts().count(context) != 0;
}

// Stricter than RegistryOf, which checks the page only for null: the page must also pass
// CMapPage::IsLive before its registry is fetched. The caller has to expect null.
CReferenceRegistry* CPageContext::LiveRegistryOf(CMapObject* object) const {
  CMapPage* page = PageOf(object);
  return CMapPage::IsLive(page) ? page->GetRegistry() : nullptr;
}

// The strip's bitmap selected into a memory DC, and the device over it that
// the handle painters copy cells from.
struct CPageContext::HandleStrip {
  // Member order matters: destruction runs in reverse, so the device goes first, then the DC, then
  // the bitmap. GDI does not delete a bitmap that is still selected into a DC.
  CBitmap bitmap;
  CDC dc;
  CGdiOutputDevice device;
};

// Loads the strip on first use and keeps it for the life of the context. The returned device stays
// owned by the context; null means the strip could not be made this time.
CGdiOutputDevice* CPageContext::GetHandleStrip() {
  if (m_pHandleStrip) return &m_pHandleStrip->device;
  // A failed load is tried again on the next mark: the resources may not be
  // installed yet when the first page is drawn.
  HBITMAP loaded = LoadBitmap(nullptr, IDB_HANDLE_STRIP);
  if (loaded == nullptr) return nullptr;
  auto strip = std::make_unique<HandleStrip>();
  strip->bitmap.Attach(loaded);
  // The strip becomes a member only after every step has worked; a half-built one is dropped here
  // and the next call starts again from the load.
  if (!strip->dc.CreateCompatibleDC(nullptr) || strip->dc.SelectObject(&strip->bitmap) == nullptr) return nullptr;
  // The device keeps the address of the DC. Both live in the same heap object, so moving the
  // unique_ptr below does not change that address.
  strip->device.SetDC(&strip->dc);
  m_pHandleStrip = std::move(strip);
  return &m_pHandleStrip->device;
}

CPageContext* CPageContext::GetCurrent() { return g_currentPageContext; }
void CPageContext::SetCurrent(CPageContext* context) { g_currentPageContext = context; }
int GetPageUpdateFlag() { return g_updateFlag; }
void SetPageUpdateFlag(int flag) { g_updateFlag = flag; }

// ---- Life and scale ----

void CPageContext::InitResolution() {
  HDC screen = ::GetDC(nullptr);
  m_ScreenDpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
  m_ScreenDpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // A resolution of zero would make the factors below divide by zero, so 96 dpi stands in when the
  // device reports nothing usable.
  if (m_ScreenDpiX <= 0) m_ScreenDpiX = 96;
  if (m_ScreenDpiY <= 0) m_ScreenDpiY = 96;
  CPageEditStamp::Bump();
  // Resolution is in pixels per tenth of a millimetre, rounded to whole pixels per millimetre
  // first. At 96 dpi, 96 / 25.4 = 3.78 rounds to 4 and gives 0.4, not 0.378.
  m_ResolutionX = std::floor(m_ScreenDpiX / 25.4 + 0.5) / 10.0;
  m_ResolutionY = std::floor(m_ScreenDpiY / 25.4 + 0.5) / 10.0;
  // The base values keep the screen resolution. GetPatternMagnification and GetAverageCharWidth
  // compare against them to notice that another resolution is in force.
  m_BaseResolutionX = m_ResolutionX;
  m_BaseResolutionY = m_ResolutionY;
  m_Zoom = 1.0;
  m_ViewObjects.RemoveAll();
  m_DragMode = 0;
  m_DragRect = CDoubleRect();
  m_ModeValue = 0;
  m_DirtyRect = CDoubleRect();
  m_PageOrigin = CDoublePoint();
  SetScalePerZoom(1.0 / m_Zoom);
  m_UnitsPerPixelX = m_ScalePerZoom / m_ResolutionX;
  m_PixelsPerUnitX = m_ResolutionX / m_ScalePerZoom;
  m_UnitsPerPixelY = m_ScalePerZoom / m_ResolutionY;
  m_PixelsPerUnitY = m_ResolutionY / m_ScalePerZoom;
  m_PixelsPerTenthMmX = m_PixelsPerUnitX;
  m_PixelsPerTenthMmY = m_PixelsPerUnitY;
  m_PixelsPerTenthMmXCopy = m_PixelsPerTenthMmX;
  m_OutputMode = 0;
}

// Falls back to 1 without a drawing or a scale cell, so callers can multiply by it
// unconditionally.
double CPageContext::ScaleValue() const {
  if (m_pDrawing == nullptr) return 1.0;
  CDoubleCell* scale = m_pDrawing->GetScaleCell();
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// Must run after any change of zoom, resolution or drawing scale, since the mapping methods read
// only the derived factors. Zoom, scale and resolution must be non-zero, as each ends up as a
// divisor. With scale 2, zoom 1 and resolution 0.4, a pixel covers 2 / 0.4 = 5 units and a unit
// 0.2 pixels.
void CPageContext::UpdateScale() {
  const double scale = ScaleValue();
  SetScalePerZoom(scale / m_Zoom);
  m_UnitsPerPixelX = m_ScalePerZoom / m_ResolutionX;
  m_PixelsPerUnitX = m_ResolutionX / m_ScalePerZoom;
  m_UnitsPerPixelY = m_ScalePerZoom / m_ResolutionY;
  m_PixelsPerUnitY = m_ResolutionY / m_ScalePerZoom;
  // The drawing scale cancels out here, leaving resolution times zoom: in the example above 2 *
  // 0.2 = 0.4. Sizes measured on paper thus do not shrink with the drawing scale.
  m_PixelsPerTenthMmX = scale * m_PixelsPerUnitX;
  m_PixelsPerTenthMmY = scale * m_PixelsPerUnitY;
  m_PixelsPerTenthMmXCopy = m_PixelsPerTenthMmX;
}

int CPageContext::GetPatternMagnification() const {
  // Bounded so that a nonsensical resolution cannot ask for a huge tile.
  const double ratio = m_ResolutionX / m_BaseResolutionX;
  // Written as a negated comparison so that a ratio that is not a number also gives 1. Ratios from
  // 1.5 up are rounded: 2.4 against a base of 0.4 gives 6.
  if (!(ratio >= 1.5)) return 1;
  return ratio >= 64.0 ? 64 : static_cast<int>(std::floor(ratio + 0.5));
}

// ---- Mapping ----

double CPageContext::MapLength(double length, double angle, double factorX, double factorY) {
  if (factorX == factorY) return length * factorX;
  const double c = std::cos(angle);
  if (std::fabs(c) <= 0.00001) return length * factorY;
  if (std::fabs(c - 1.0) <= 0.00001) return length * factorX;
  return std::hypot(length * factorX * c, length * factorY * std::sin(angle));
}

double CPageContext::DeviceToPageLength(double* length, double angle) const {
  return MapLength(*length, angle, m_UnitsPerPixelX, m_UnitsPerPixelY);
}

double CPageContext::PageToDeviceLength(double* length, double angle) const {
  return MapLength(*length, angle, m_PixelsPerUnitX, m_PixelsPerUnitY);
}

// CDoubleRect takes left, right, top, bottom, not the field order of RECT; PageToDeviceRect takes
// its arguments in the same order.
CDoubleRect CPageContext::DeviceToPageRect(RECT rect) const {
  return CDoubleRect((rect.left - OriginX()) * m_UnitsPerPixelX, (rect.right - OriginX()) * m_UnitsPerPixelX,
                     (rect.top - OriginY()) * m_UnitsPerPixelY, (rect.bottom - OriginY()) * m_UnitsPerPixelY);
}

// The size mappings leave out the origin, since a size has no position. They change the argument
// in place and return that same object.
CDoublePoint& CPageContext::DeviceToPageSize(CDoublePoint& size) const {
  size.x *= m_UnitsPerPixelX;
  size.y *= m_UnitsPerPixelY;
  return size;
}

CPoint& CPageContext::DeviceToPageSize(CPoint& size) const {
  size.x = RoundToInt(size.x * m_UnitsPerPixelX);
  size.y = RoundToInt(size.y * m_UnitsPerPixelY);
  return size;
}

CDoublePoint& CPageContext::DeviceToPagePoint(CDoublePoint& point) const {
  point.x = (point.x - OriginX()) * m_UnitsPerPixelX;
  point.y = (point.y - OriginY()) * m_UnitsPerPixelY;
  return point;
}

RECT CPageContext::PageToDeviceRect(double left, double right, double top, double bottom) const {
  RECT rect;
  rect.left = RoundToInt(left * m_PixelsPerUnitX + OriginX());
  rect.right = RoundToInt(right * m_PixelsPerUnitX + OriginX());
  rect.top = RoundToInt(top * m_PixelsPerUnitY + OriginY());
  rect.bottom = RoundToInt(bottom * m_PixelsPerUnitY + OriginY());
  return rect;
}

// Adds m_PageOffset in page units before scaling, which PageToDeviceRect and PageToDevicePointD do
// not. DeviceToPagePoint does not subtract it either, so a round trip through both differs by that
// offset.
POINT CPageContext::PageToDevicePoint(const CDoublePoint& point) const {
  POINT device;
  device.x = RoundToInt((point.x + m_PageOffset.x) * m_PixelsPerUnitX + OriginX());
  device.y = RoundToInt((point.y + m_PageOffset.y) * m_PixelsPerUnitY + OriginY());
  return device;
}

CDoublePoint& CPageContext::PageToDeviceSize(CDoublePoint& size) const {
  size.x *= m_PixelsPerUnitX;
  size.y *= m_PixelsPerUnitY;
  return size;
}

CPoint& CPageContext::PageToDeviceSize(CPoint& size) const {
  size.x = RoundToInt(size.x * m_PixelsPerUnitX);
  size.y = RoundToInt(size.y * m_PixelsPerUnitY);
  return size;
}

CDoublePoint CPageContext::PageToDevicePointD(double x, double y) const {
  return CDoublePoint(x * m_PixelsPerUnitX + OriginX(), y * m_PixelsPerUnitY + OriginY());
}

double CPageContext::GetPageWidth() const { return m_pDrawing != nullptr ? m_pDrawing->GetPageWidth() : 0.0; }

double CPageContext::GetPageHeight() const { return m_pDrawing != nullptr ? m_pDrawing->GetPageHeight() : 0.0; }

// Fills the caller's point and returns the same pointer. The page size is multiplied by the
// drawing scale to get page units: width 2970 at scale 2 gives x = 2970. Without a drawing the
// centre is (0, 0).
CDoublePoint* CPageContext::GetPageCentre(CDoublePoint* centre) const {
  const double scale = ScaleValue();
  centre->x = GetPageWidth() * scale * 0.5;
  centre->y = GetPageHeight() * scale * 0.5;
  return centre;
}

// Clips the segment to the square of 16000 device units around zero and returns 1 if some of it
// remains, drawing it when draw is set. Both points are changed in place, possibly even when the
// result is 0, so pass copies if the originals are still needed.
int CPageContext::DrawClippedLine(POINT& a, POINT& b, bool draw) {
  int codeA = OutCode(a);
  int codeB = OutCode(b);
  // Each pass puts one end on an edge for good; four per end suffice.
  for (int pass = 0; pass < 8; ++pass) {
    if (codeA == 0 && codeB == 0) {
      if (draw && m_pOutputDevice != nullptr) {
        m_pOutputDevice->MoveTo(a.x, a.y);
        m_pOutputDevice->LineTo(b.x, b.y);
      }
      return 1;
    }
    // Both ends lie beyond the same side, so nothing can be visible. Checked again on every pass,
    // because a diagonal passing a corner shows this only after an end has been moved.
    if ((codeA & codeB) != 0) return 0;
    if (codeA != 0) {
      ClipToEdge(a, b, codeA);
      codeA = OutCode(a);
    } else {
      ClipToEdge(b, a, codeB);
      codeB = OutCode(b);
    }
  }
  return 0;
}

// ---- Batch edit ----

std::vector<CMapPage*> CPageContext::BatchPages() const {
  std::vector<CMapPage*> pages;
  if (!m_AllPagesMode) {
    if (m_pCurrentPage != nullptr) pages.push_back(m_pCurrentPage);
    return pages;
  }
  if (m_pDrawing == nullptr) return pages;
  for (int i = 0; i < m_pDrawing->GetPageCount(); ++i) {
    CMapPage* page = m_pDrawing->GetPage(i);
    if (page != nullptr && page->IsBatchMember()) pages.push_back(page);
  }
  return pages;
}

// Opens a batch, making page current for its duration if it is neither null nor current already.
// Every call needs its own EndBatchEdit, which undoes the switch.
void CPageContext::BeginBatchEdit(CMapPage* page) {
  BatchFrame frame;
  if (page != nullptr && page != m_pCurrentPage) {
    frame.switchedPage = true;
    frame.returnPage = m_pCurrentPage;
    // The switch has to come before BatchPages is called, or the batch would open on the page
    // being left.
    m_pPreviousPage = m_pCurrentPage;
    m_pCurrentPage = page;
  }
  // A page whose batch is open already keeps what it collected: the page
  // counts nested begins and only the outermost one empties its lists.
  frame.pages = BatchPages();
  // The frame remembers these pages, so EndBatchEdit closes exactly the ones opened here even if
  // the mode or the current page changes in between. They must stay alive until then.
  for (CMapPage* member : frame.pages) member->BeginBatch();
  m_BatchFrames.push_back(std::move(frame));
}

void CPageContext::EndBatchEdit() {
  // Work triggered by closing the pages may ask for the current context and must find this one. It
  // stays current afterwards.
  SetCurrent(this);
  BatchFrame frame;
  if (m_BatchFrames.empty()) {
    // An end without a begin still drains what the pages hold.
    frame.pages = BatchPages();
  } else {
    // The frame is taken off before any page is closed, so a batch begun and ended during EndBatch
    // pushes and pops its own frame and not this one.
    frame = std::move(m_BatchFrames.back());
    m_BatchFrames.pop_back();
  }
  std::exception_ptr failure;
  for (CMapPage* member : frame.pages) {
    // An exception from one page must not leave the others open or the page switch in place. The
    // first one is kept and rethrown once everything is restored; later ones are dropped.
    try {
      member->EndBatch();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (frame.switchedPage) {
    m_pCurrentPage = frame.returnPage;
    m_pPreviousPage = nullptr;
    // Restores the previous page of the nearest enclosing switch. With A current, beginning B and
    // then C sets previous to B; ending C makes B current and finds A in the remaining frame, and
    // ending B finds none and leaves null.
    for (auto open = m_BatchFrames.rbegin(); open != m_BatchFrames.rend(); ++open) {
      if (open->switchedPage) {
        m_pPreviousPage = open->returnPage;
        break;
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// Reaches every batch page in all-pages mode, whereas GetPendingLayout reads the current page
// alone.
void CPageContext::SetPendingLayout(CMapObject* object) {
  if (m_AllPagesMode) {
    for (CMapPage* page : BatchPages()) page->SetPendingLayout(object);
  } else if (m_pCurrentPage != nullptr) {
    m_pCurrentPage->SetPendingLayout(object);
  }
}

CMapObject* CPageContext::GetPendingLayout() const {
  return m_pCurrentPage != nullptr ? m_pCurrentPage->GetPendingLayout() : nullptr;
}

void CPageContext::SetPendingViewUpdate(int pending) {
  if (m_pCurrentPage != nullptr) m_pCurrentPage->SetPendingViewUpdate(pending);
}

int CPageContext::GetPendingViewUpdate() const {
  return m_pCurrentPage != nullptr ? m_pCurrentPage->GetPendingViewUpdate() : 0;
}

void CPageContext::MarkObjectChanged(CMapObject* object) {
  if (CMapPage* page = PageOf(object)) page->AddChangedObject(object);
}

// ---- Routing ----

CMapPage* CPageContext::PageOf(CMapObject* object) const {
  if (m_AllPagesMode && m_pDrawing != nullptr && object != nullptr && object->GetOwningGroup() != nullptr) {
    if (CMapPage* page = m_pDrawing->FindPageOf(object->GetOwningGroup())) return page;
  }
  return GetCurrentPage();
}

int CPageContext::CellChanged(CCell* cell, CMapObject* object) {
  CMapPage* page = PageOf(object);
  return page != nullptr ? page->CellChanged(cell, object) : 0;
}

// Returns -1, not 0, when there is no page.
int CPageContext::AddFreeId(int id, CMapObject* object) {
  CMapPage* page = PageOf(object);
  return page != nullptr ? page->AddFreeId(id) : -1;
}

void CPageContext::RemoveFreeId(int id, CMapObject* object) {
  if (CMapPage* page = PageOf(object)) page->RemoveFreeId(id);
}

CReferenceRegistry* CPageContext::RegistryOf(CMapObject* object) const {
  CMapPage* page = PageOf(object);
  return page != nullptr ? page->GetRegistry() : nullptr;
}

void CPageContext::UnregisterReferencesOf(CCell* cell, CMapObject* object) {
  if (CReferenceRegistry* registry = RegistryOf(object)) registry->UnregisterReferencesOf(cell);
}

void CPageContext::InvalidateConnectors(CMapObject* target) {
  if (CReferenceRegistry* registry = RegistryOf(target)) registry->InvalidateConnectors(target);
}

void CPageContext::InvalidateConnectors(CMapObject* target, CMapObjectArray& connectors) {
  if (CReferenceRegistry* registry = RegistryOf(target)) registry->InvalidateConnectors(target, connectors);
}

// Routed by the connector's page, as is RemoveConnection; calls that take only a target go by the
// target's page.
void CPageContext::AddConnection(CMapObject* connector, CMapObject* target) {
  if (CReferenceRegistry* registry = RegistryOf(connector)) registry->AddConnection(connector, target);
}

void CPageContext::RemoveConnectionsTo(CMapObject* target) {
  if (CReferenceRegistry* registry = RegistryOf(target)) registry->RemoveConnectionsTo(target);
}

void CPageContext::PruneConnectors(CMapObject* target, int value) {
  if (CReferenceRegistry* registry = RegistryOf(target)) registry->PruneConnectors(target, value);
}

void CPageContext::RemoveConnection(CMapObject* connector, CMapObject* target, int ends) {
  if (CReferenceRegistry* registry = RegistryOf(connector)) registry->RemoveConnection(connector, target, ends);
}

void CPageContext::DetachConnectionPoint(CMapObject* target, int index) {
  if (CReferenceRegistry* registry = RegistryOf(target)) registry->DetachConnectionPoint(target, index);
}

// Without a registry nothing can have been recalculated, so the cell counts as untouched.
bool CPageContext::IsCellUntouched(CCell* cell, CMapObject* object) {
  CReferenceRegistry* registry = RegistryOf(object);
  return registry == nullptr || !registry->IsRecalculated(cell);
}

// The change is reported first and forgotten after; the other way round, the report would leave
// the cell marked and its next change could be taken for a repeat.
int CPageContext::FormulaCellChanged(CCell* cell, CMapObject* object) {
  const int reported = CellChanged(cell, object);
  // Within a drain a cell counts once per pass, which is what ends it.
  CReferenceRegistry* registry = RegistryOf(object);
  if (cell != nullptr && registry != nullptr && !registry->IsDraining()) registry->ForgetChangedCell(cell);
  return reported;
}

void CPageContext::ForgetChangedCell(CCell* cell, CMapObject* object) {
  if (CReferenceRegistry* registry = RegistryOf(object)) registry->ForgetChangedCell(cell);
}

void CPageContext::UnregisterCell(CCell* cell, CMapObject* object, bool invalidate) {
  if (CReferenceRegistry* registry = RegistryOf(object)) registry->UnregisterCell(cell, invalidate);
}

void CPageContext::UnregisterReferencesOfCells(const CCellVector& cells, CMapObject* object) {
  if (CReferenceRegistry* registry = RegistryOf(object)) registry->UnregisterReferencesOfCells(cells);
}

void CPageContext::UnregisterCells(const CCellVector& cells, CMapObject* object, bool invalidate) {
  CReferenceRegistry* registry = RegistryOf(object);
  if (registry == nullptr) return;
  for (CCell* cell : cells) registry->UnregisterCell(cell, invalidate);
}

void CPageContext::CopyDependents(CMapObject* object, const CCellVector& cells, CCell* source) {
  if (CReferenceRegistry* registry = RegistryOf(object)) registry->CopyDependents(object, cells, source);
}

// Only objectA decides the registry, and it serves both objects.
void CPageContext::CollectGluedNeighbours(CMapObject* objectA, CMapObjectArray& arrayA, CMapObject* objectB,
                                          CMapObjectArray& arrayB) {
  if (CReferenceRegistry* registry = RegistryOf(objectA)) registry->CollectConnectedObjects(objectA, arrayA, objectB, arrayB);
}

int CPageContext::GetConnectedObjects(CMapObject* object, CMapObjectArray& objects) {
  CReferenceRegistry* registry = RegistryOf(object);
  return registry != nullptr ? registry->GetConnectedObjects(object, objects) : 0;
}

void CPageContext::GetConnectorsOf(CMapObject* object, CMapObjectArray& connectors) {
  if (CReferenceRegistry* registry = RegistryOf(object)) registry->GetConnectorsOf(object, connectors);
}


// ---- Drawing-wide operations ----

void CPageContext::BeginCopyTable() { m_pCopyTable = std::make_unique<CObjectIdCopyTable>(); }

int CPageContext::GetNearestColorIndex(COLORREF colour) const {
  return m_pDrawing != nullptr ? m_pDrawing->GetNearestColorIndex(colour) : 0;
}

// Gives an index only while an output mode is set; in mode 0 the answer is -1 even for a page that
// exists.
int CPageContext::FindPageIndexForOutput(int pageId) const {
  if (m_OutputMode == 0 || m_pDrawing == nullptr) return -1;
  return m_pDrawing->FindPageIndex(pageId);
}

bool CPageContext::TestLayer(int layer, int test) const {
  if (m_pDrawing == nullptr) return false;
  switch (test) {
    case 1: return !m_pDrawing->IsLayerVisible(layer);
    case 2: return m_pDrawing->IsLayerLocked(layer) != 0;
    // Here 3 asks for visible and unlocked, the opposite of mode 3 in IsLayerBlocked, which asks
    // for hidden or locked.
    case 3: return m_pDrawing->IsLayerVisible(layer) && !m_pDrawing->IsLayerLocked(layer);
    default: return false;
  }
}

int CPageContext::IsLayerBlocked(int layer, int mode) const {
  // Layers run from 0 to 8; a number outside that range is never blocked.
  if (m_pDrawing == nullptr || layer < 0 || layer > 8) return 0;
  const bool hidden = !m_pDrawing->IsLayerVisible(layer);
  const bool locked = m_pDrawing->IsLayerLocked(layer) != 0;
  switch (mode) {
    case 1: return hidden ? 1 : 0;
    case 2: return locked ? 1 : 0;
    case 3: return hidden || locked ? 1 : 0;
    default: return 0;
  }
}

double CPageContext::GetBranchSpacing() const {
  const IAppOptions* options = GetAppOptions();
  const double distance =
      options != nullptr ? options->GetDouble("DistanceBetweenBranches", DefaultBranchDistance) : DefaultBranchDistance;
  return distance * ScaleValue();
}

// Needs a drawing, which both callers check first. They call it before storing the new value,
// since the action must carry the old one for undo.
void CPageContext::RecordDrawingSetting(int kind, int oldValue) {
  CUndoList* undo = m_pDrawing->GetUndoList();
  if (undo != nullptr && undo->IsRecording()) undo->RecordAction(std::make_unique<CUndoAction>(kind, nullptr, oldValue));
}

void CPageContext::SetArrangeMode(int mode) {
  if (m_pDrawing == nullptr) return;
  RecordDrawingSetting(UndoArrangeMode, m_pDrawing->GetArrangementMode());
  m_pDrawing->SetArrangementMode(mode);
}

void CPageContext::SetMainTopicOrder(int order) {
  if (m_pDrawing == nullptr) return;
  RecordDrawingSetting(UndoMainTopicOrder, m_pDrawing->GetMainTopicOrder());
  m_pDrawing->SetMainTopicOrder(order);
}

// Measures the run's font on the screen DC and returns the width in pixels of the resolution in
// force, or 4 without a run.
int CPageContext::GetAverageCharWidth(const CCharRun* run) const {
  if (run == nullptr) return 4;
  const int style = run->Style.GetValue();
  LOGFONT logFont{};
  logFont.lfWeight = (style & TextStyleBold) ? 700 : 400;
  logFont.lfItalic = (style & TextStyleItalic) ? 1 : 0;
  logFont.lfUnderline = (style & TextStyleUnderline) ? 1 : 0;
  logFont.lfStrikeOut = (style & TextStyleStrikeOut) ? 1 : 0;
  const CFontEntry& entry =
      m_pDrawing != nullptr ? m_pDrawing->GetUsableFont(run->Font.GetValue()) : CFontEntry::Default();
  // The face may fill all 32 bytes without a terminator.
  const int faceLength = std::min(entry.GetFaceNameLength(), LF_FACESIZE - 1);
  std::memcpy(logFont.lfFaceName, entry.m_FaceName, static_cast<std::size_t>(faceLength));
  logFont.lfFaceName[faceLength] = '\0';
  logFont.lfCharSet = entry.m_Charset;

  const bool printingResolution = m_ResolutionY != m_BaseResolutionY;
  // The factor is 254 / 72, tenths of a millimetre per point. Size 12 at resolution 0.4 and zoom 1
  // gives 16.9, so 17 pixels. At least 1, because GDI takes a height of 0 as a request for its
  // default size.
  const int height = std::max(1, RoundToInt(run->Size.GetValue() * 3.5277777777777777 * m_ResolutionY * m_Zoom));
  logFont.lfHeight =
      printingResolution ? -RoundToInt(height / m_ResolutionY * m_ScreenDpiY / 254.0) : -height;

  CDC screen;
  screen.Attach(::GetDC(nullptr));
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* previous = screen.SelectObject(&font);
  TEXTMETRIC metrics{};
  screen.GetTextMetrics(&metrics);
  // The old font goes back before font is destroyed, as GDI objects must not be deleted while
  // selected.
  screen.SelectObject(previous);

  // Reverses the height conversion: 7 screen pixels become 7 * 2.4 * 254 / 96 = 44.45, cut to 44.
  // The doubling below applies to screen resolution only, where a bold italic run gets four times
  // the measured width.
  if (printingResolution)
    return static_cast<int>(std::trunc(metrics.tmAveCharWidth * m_ResolutionY * 254.0 / m_ScreenDpiY));
  int width = metrics.tmAveCharWidth;
  if (logFont.lfItalic) width *= 2;
  if (logFont.lfWeight > 400) width *= 2;
  return width;
}
