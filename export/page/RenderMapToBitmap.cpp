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
#include "platform/gdi/PictureLimits.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

constexpr int kGuideType = 4;

// Requests alive on the interface thread, the only one that exports.
std::unordered_set<const void*>& LiveRequests() {
  // The set is created on first use, so a request can register itself however early it is
  // constructed. It has no lock and relies on single-thread use.
  static std::unordered_set<const void*> requests;
  return requests;
}

// Binds an object to a context for one drawing pass.
class ContextLoan {
 public:
  // The object's own context is read in the initializer list, before the body replaces it. The
  // object must outlive the loan, because the destructor writes to it.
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

// The answer comes from the set alone, so a stale or made-up address is harmless to pass. A new
// request placed at an old address counts as live.
bool IsLiveExportRequest(const void* address) {
  return address != nullptr && LiveRequests().count(address) != 0;
}

std::vector<CMapObject*> ExportedObjects(const CPictureExportRequest& request, CMapObject* const* selected,
                                         int count) {
  std::vector<CMapObject*> drawn;
  CMapObject* root = request.m_pPage != nullptr ? request.m_pPage->GetRootGroup() : nullptr;
  if (root == nullptr) return drawn;
  // A negative count is treated as an empty selection, which keeps the end pointer from lying
  // before the start.
  CMapObject* const* selectedEnd = selected != nullptr ? selected + std::max(count, 0) : nullptr;
  // The loop follows the page rather than the selection. An object listed twice in selected is
  // therefore drawn once, and a selected object nested inside a group is not found, as only direct
  // members of the root are compared.
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* object = root->GetMember(i);
    if (object == nullptr || object->GetType() == kGuideType) continue;
    if (request.m_Mode == 2 && (selected == nullptr || std::find(selected, selectedEnd, object) == selectedEnd))
      continue;
    drawn.push_back(object);
  }
  return drawn;
}

// Leaves the context with page, drawing, origin, zoom and resolution set, but without output
// targets or device. The caller sets those once it has accepted the size. The origin is written to
// the request even if the size is refused later.
CExportExtent PrepareExportContext(CExportPageContext& context, CDrawing* drawing, CPictureExportRequest& request,
                                   const std::vector<CMapObject*>& drawn) {
  context.SetCurrentPage(request.m_pPage);
  context.SetDrawing(drawing);
  const double scale = drawing->GetScale();
  CDoublePoint origin(0.0, 0.0);
  CDoublePoint extent(drawing->GetPageWidth() * scale, drawing->GetPageHeight() * scale);
  if (request.m_Mode != 0) {
    // Hidden and NonPrinting objects add nothing; the first that counts
    // starts the box, and none leaves it at zero.
    bool first = true;
    CDoublePoint low(0.0, 0.0);
    CDoublePoint high(0.0, 0.0);
    // Each call widens low and high and clears first once an object has counted, so the same three
    // variables are carried through the whole loop.
    for (CMapObject* object : drawn) object->UnionPrintableBounds(low, high, first);
    if (first) low = high = CDoublePoint(0.0, 0.0);
    origin = low;
    extent = CDoublePoint(high.x - low.x, high.y - low.y);
  }
  context.SetDeviceOrigin(origin);
  context.SetPageWidth(extent.x);
  context.SetPageHeight(extent.y);
  request.m_OriginX = origin.x;
  request.m_OriginY = origin.y;

  double width = 0.0;
  double height = 0.0;
  if (request.m_OriginalSize != 0) {
    context.SetZoom(request.m_Zoom);
    context.UpdateScale();
    CDoublePoint size = extent;
    context.PageToDeviceSize(size);
    // Rounds to the nearest pixel and adds one: 99.6 becomes 100 and then 101. An empty extent
    // still gives a picture one pixel wide.
    width = std::trunc(size.x + 0.5) + 1.0;
    height = std::trunc(size.y + 0.5) + 1.0;
  } else {
    context.SetZoom(1.0);
    context.UpdateScale();
    // The wanted pixel size is turned into page units at zoom 1. If it comes to 400 units and the
    // extent is 200, the resolution doubles, so that the extent fills the requested pixels.
    CPoint wanted(request.m_Width, request.m_Height);
    context.DeviceToPageSize(wanted);
    // The two axes are stretched apart so that the picture fills the size;
    // the floor keeps an empty extent from dividing by zero.
    context.SetResolution(context.GetResolutionX() * wanted.x / std::max(extent.x, 0.1),
                          context.GetResolutionY() * wanted.y / std::max(extent.y, 0.1));
    context.UpdateScale();
    width = request.m_Width;
    height = request.m_Height;
  }
  // Anything past the limits is refused later; a value that does not fit
  // 64 bits is kept just past them.
  const auto clampSide = [](double side) -> std::int64_t {
    // The test comes before the cast, because converting a double that is out of range or no
    // number to an integer is undefined. Every side above the limit becomes the same value, so the
    // real size is lost but the refusal is certain.
    if (!std::isfinite(side) || side > static_cast<double>(kMaxPictureSide)) return kMaxPictureSide + 1;
    return static_cast<std::int64_t>(side);
  };
  return CExportExtent{clampSide(width), clampSide(height)};
}

void DrawExportedObjects(CExportPageContext& context, const CPictureExportRequest& request,
                         const std::vector<CMapObject*>& drawn) {
  context.SetOutputMode(1);
  CMapObject* root = request.m_pPage != nullptr ? request.m_pPage->GetRootGroup() : nullptr;
  // For the whole page only the root group is lent to the context, and its members are drawn while
  // that loan lasts. In the other modes each object is lent by itself for its own drawing. Without
  // a root the list from ExportedObjects is empty and nothing is drawn.
  if (request.m_Mode == 0 && root != nullptr) {
    ContextLoan loan(root, &context);
    for (CMapObject* object : drawn) object->IsVisibleInView();
  } else {
    for (CMapObject* object : drawn) {
      ContextLoan loan(object, &context);
      object->IsVisibleInView();
    }
  }
}

// Past the first checks and the allocation, every failure returns a bitmap object without a
// handle, so callers must test the handle as well as the pointer.
CBitmap* RenderMapToBitmap(CDrawing* drawing, CPictureExportRequest* request, CMapObject* const* selected,
                           int count, CRenderedBits* bits) {
  if (drawing == nullptr || request == nullptr) return nullptr;
  if (bits != nullptr) *bits = CRenderedBits{};
  auto bitmap = std::unique_ptr<CBitmap>(new (std::nothrow) CBitmap);
  if (bitmap == nullptr) return nullptr;
  if (request->m_pPage == nullptr || request->m_Mode < 0 || request->m_Mode > 2) return bitmap.release();
  const std::vector<CMapObject*> drawn = ExportedObjects(*request, selected, count);

  // Declared before the context and so destroyed after it: the earlier current context comes back
  // once the export context is gone.
  const CurrentContextScope keepCurrent;
  CExportPageContext context;
  const CExportExtent size = PrepareExportContext(context, drawing, *request, drawn);
  if (!IsPictureSizeAllowed(size.width, size.height)) return bitmap.release();
  const int w = static_cast<int>(size.width);
  const int h = static_cast<int>(size.height);

  // The screen context serves as the model for the memory context and for the bitmap, and it is
  // released below whether or not they could be made.
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return bitmap.release();
  CDC memory;
  bool made = memory.CreateCompatibleDC(CDC::FromHandle(screen)) != 0;
  if (made && bits != nullptr) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height asks for bottom-up rows. At 32 bits a pixel the rows need no padding, so
    // each takes w x 4 bytes.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // The order of the tests matters: Attach runs only for a section with pixels. If it fails, the
    // section still belongs to this function and is deleted below.
    made = section != nullptr && pixels != nullptr && bitmap->Attach(section) != 0;
    if (made) *bits = CRenderedBits{pixels, w, h};
    else if (section != nullptr) DeleteObject(section);
  } else if (made) {
    // The bitmap is made compatible with the screen, not with the memory context, which starts out
    // holding a monochrome bitmap and would give a monochrome one.
    made = bitmap->CreateCompatibleBitmap(CDC::FromHandle(screen), w, h) != 0;
  }
  ReleaseDC(nullptr, screen);
  if (!made) {
    if (bits != nullptr) *bits = CRenderedBits{};
    return bitmap.release();
  }

  // The bitmap goes into the memory context before the fill, since the background and all objects
  // are painted through that context.
  CBitmap* previous = memory.SelectObject(bitmap.get());
  memory.FillSolidRect(0, 0, w, h, request->m_Background);
  context.SetOutputTargets(context.DeviceToPageRect(RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)}));
  context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&memory));
  DrawExportedObjects(context, *request, drawn);
  // The bitmap is taken out before it is returned, so that the caller can select it elsewhere and
  // the memory context dies without it.
  memory.SelectObject(previous);
  // The scales are written only after a completed drawing; on the earlier returns the request
  // keeps the values it had.
  request->m_ScaleX = context.GetPixelsPerUnitX();
  request->m_ScaleY = context.GetPixelsPerUnitY();
  return bitmap.release();
}
