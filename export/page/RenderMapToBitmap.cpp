// A picture export request's page, all its objects or the selected ones
// drawn through an export page context into a new bitmap.
#include "export/page/RenderMapToBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "export/page/CExportPageContext.h"
#include "export/raster/PictureLimits.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

constexpr int kGuideType = 4;

// Requests alive on the interface thread, the only one that exports.
std::unordered_set<const void*>& LiveRequests() {
  static std::unordered_set<const void*> requests;
  return requests;
}

// The page's top-level objects that the mode draws, in page order.
std::vector<CMapObject*> DrawnObjects(CMapObject* root, int mode, CMapObject* const* selected, int count) {
  std::vector<CMapObject*> drawn;
  if (root == nullptr) return drawn;
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* object = root->GetMember(i);
    if (object == nullptr || object->GetType() == kGuideType) continue;
    if (mode == 2 && (selected == nullptr || std::find(selected, selected + std::max(count, 0), object) ==
                                                 selected + std::max(count, 0)))
      continue;
    drawn.push_back(object);
  }
  return drawn;
}

// Binds an object to a context for one drawing pass.
class ContextLoan {
 public:
  ContextLoan(CMapObject* object, CPageContext* context) : m_object(object), m_own(object->GetPageContext()) {
    m_object->SetPageContext(context);
  }
  ContextLoan(const ContextLoan&) = delete;
  ContextLoan& operator=(const ContextLoan&) = delete;
  ~ContextLoan() { m_object->SetPageContext(m_own); }

 private:
  CMapObject* m_object;
  CPageContext* m_own;
};

// Drawing makes the export context the current one; the one before comes
// back when the pass ends.
class CurrentContextScope {
 public:
  CurrentContextScope() : m_previous(CPageContext::GetCurrent()) {}
  CurrentContextScope(const CurrentContextScope&) = delete;
  CurrentContextScope& operator=(const CurrentContextScope&) = delete;
  ~CurrentContextScope() { CPageContext::SetCurrent(m_previous); }

 private:
  CPageContext* m_previous;
};

}  // namespace

CPictureExportRequest::CPictureExportRequest() { LiveRequests().insert(this); }

CPictureExportRequest::~CPictureExportRequest() { LiveRequests().erase(this); }

bool IsLiveExportRequest(const void* address) {
  return address != nullptr && LiveRequests().count(address) != 0;
}

CBitmap* RenderMapToBitmap(CDrawing* drawing, CPictureExportRequest* request, CMapObject* const* selected,
                           int count) {
  if (drawing == nullptr || request == nullptr) return nullptr;
  auto bitmap = std::unique_ptr<CBitmap>(new (std::nothrow) CBitmap);
  if (bitmap == nullptr) return nullptr;
  CMapPage* page = request->m_pPage;
  const int mode = request->m_Mode;
  if (page == nullptr || mode < 0 || mode > 2) return bitmap.release();
  CMapObject* root = page->GetRootGroup();
  const std::vector<CMapObject*> drawn = DrawnObjects(root, mode, selected, count);

  const CurrentContextScope keepCurrent;
  CExportPageContext context;
  context.SetCurrentPage(page);
  context.SetDrawing(drawing);
  const double scale = drawing->GetScale();
  CDoublePoint origin(0.0, 0.0);
  CDoublePoint extent(drawing->GetPageWidth() * scale, drawing->GetPageHeight() * scale);
  if (mode != 0) {
    bool first = true;
    CDoublePoint low(0.0, 0.0);
    CDoublePoint high(0.0, 0.0);
    for (CMapObject* object : drawn) {
      if (object->IsHidden(1) != 0) continue;
      const CDoublePoint a = *object->GetBoundsCorner1();
      const CDoublePoint b = *object->GetBoundsCorner2();
      const CDoublePoint objectLow(std::min(a.x, b.x), std::min(a.y, b.y));
      const CDoublePoint objectHigh(std::max(a.x, b.x), std::max(a.y, b.y));
      low = first ? objectLow : CDoublePoint(std::min(low.x, objectLow.x), std::min(low.y, objectLow.y));
      high = first ? objectHigh : CDoublePoint(std::max(high.x, objectHigh.x), std::max(high.y, objectHigh.y));
      first = false;
    }
    origin = low;
    extent = CDoublePoint(high.x - low.x, high.y - low.y);
  }
  context.SetDeviceOrigin(origin);
  request->m_OriginX = origin.x;
  request->m_OriginY = origin.y;

  double width = 0.0;
  double height = 0.0;
  if (request->m_OriginalSize != 0) {
    context.SetZoom(request->m_Zoom);
    context.UpdateScale();
    CDoublePoint size = extent;
    context.PageToDeviceSize(size);
    width = std::trunc(size.x + 0.5) + 1.0;
    height = std::trunc(size.y + 0.5) + 1.0;
  } else {
    context.SetZoom(1.0);
    context.UpdateScale();
    CPoint wanted(request->m_Width, request->m_Height);
    context.DeviceToPageSize(wanted);
    // The two axes are stretched apart so that the picture fills the size;
    // the floor keeps an empty extent from dividing by zero.
    context.SetResolution(context.GetResolutionX() * wanted.x / std::max(extent.x, 0.1),
                          context.GetResolutionY() * wanted.y / std::max(extent.y, 0.1));
    context.UpdateScale();
    width = request->m_Width;
    height = request->m_Height;
  }
  if (!std::isfinite(width) || !std::isfinite(height) || width > static_cast<double>(kMaxPictureSide) ||
      height > static_cast<double>(kMaxPictureSide))
    return bitmap.release();
  const auto w = static_cast<std::int64_t>(width);
  const auto h = static_cast<std::int64_t>(height);
  if (!IsPictureSizeAllowed(w, h)) return bitmap.release();

  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return bitmap.release();
  CDC memory;
  const bool made = memory.CreateCompatibleDC(CDC::FromHandle(screen)) &&
                    bitmap->CreateCompatibleBitmap(CDC::FromHandle(screen), static_cast<int>(w), static_cast<int>(h));
  ReleaseDC(nullptr, screen);
  if (!made) return bitmap.release();

  CBitmap* previous = memory.SelectObject(bitmap.get());
  memory.FillSolidRect(0, 0, static_cast<int>(w), static_cast<int>(h), request->m_Background);
  context.SetOutputTargets(context.DeviceToPageRect(RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)}));
  context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&memory));
  context.SetOutputMode(1);
  if (mode == 0 && root != nullptr) {
    ContextLoan loan(root, &context);
    for (CMapObject* object : drawn) object->IsVisibleInView();
  } else {
    for (CMapObject* object : drawn) {
      ContextLoan loan(object, &context);
      object->IsVisibleInView();
    }
  }
  memory.SelectObject(previous);
  request->m_ScaleX = context.GetPixelsPerUnitX();
  request->m_ScaleY = context.GetPixelsPerUnitY();
  return bitmap.release();
}
