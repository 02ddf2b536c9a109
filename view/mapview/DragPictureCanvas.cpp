/*
 * Prepares an off-screen bitmap for drawing a page area and hands it over when done. Open copies
 * the view's drawing, page and zoom into the export context, measures the area with it, and only
 * then creates the bitmap and points the context's output at it. Drawing goes through Context()
 * between Open and Close. Close gives the bitmap away; if it is never called, the destructor lets
 * the bitmap go.
 */
#include "view/mapview/DragPictureCanvas.h"

#include <cmath>
#include <new>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "platform/ui/CWnd.h"

namespace {
// A drag shows its objects as a picture no larger than this.
constexpr double kMaxDragPicturePixels = 2000000.0;
constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

CDragPictureCanvas::~CDragPictureCanvas() {
  // The bitmap must leave the device context before it is deleted, and m_picture is destroyed
  // before m_memory.
  if (m_oldBitmap != nullptr) m_memory.SelectObject(m_oldBitmap);
}

bool CDragPictureCanvas::Open(CWnd& window, CPageContext& view, const CDoublePoint& lowest,
                              const CDoublePoint& highest, bool roundSize) {
  m_context.SetDrawing(view.GetDrawing());
  m_context.SetCurrentPage(view.GetCurrentPage());
  m_context.SetDeviceOrigin(lowest);
  m_context.SetZoom(view.GetZoom());
  m_context.UpdateScale();
  CDoublePoint extent(highest.x - lowest.x, highest.y - lowest.y);
  m_context.PageToDeviceSize(extent);
  if (!std::isfinite(extent.x) || !std::isfinite(extent.y) || extent.x < 0.0 || extent.y < 0.0) return false;
  // An extent of 99.6 gives 101 pixels rounded and 100 cut; a zero extent still gives one.
  const double width = (roundSize ? std::round(extent.x) : std::trunc(extent.x)) + 1.0;
  const double height = (roundSize ? std::round(extent.y) : std::trunc(extent.y)) + 1.0;
  // Each side is bounded before the product, which is taken in 64 bits.
  if (width >= kMaxDragPicturePixels || height >= kMaxDragPicturePixels) return false;
  const auto w = static_cast<std::int64_t>(width);
  const auto h = static_cast<std::int64_t>(height);
  // The limit itself is refused: 2000 by 1000 fails, 1999 by 1000 passes.
  if (w * h >= static_cast<std::int64_t>(kMaxDragPicturePixels)) return false;

  CDC* screen = window.GetDC();
  if (screen == nullptr) return false;
  auto picture = std::unique_ptr<CBitmap>(new (std::nothrow) CBitmap);
  // The bitmap is made from the screen's context because a new memory context holds a monochrome
  // bitmap and would yield another one.
  const bool made = picture != nullptr && m_memory.CreateCompatibleDC(screen) &&
                    picture->CreateCompatibleBitmap(screen, static_cast<int>(w), static_cast<int>(h));
  window.ReleaseDC(screen);
  if (!made) return false;
  m_picture = std::move(picture);
  m_width = w;
  m_height = h;
  m_oldBitmap = m_memory.SelectObject(m_picture.get());
  // White is neutral under the XNOR copy of the drag picture: the screen shows through unchanged
  // there.
  m_memory.FillSolidRect(0, 0, static_cast<int>(w), static_cast<int>(h), kWhite);
  m_context.SetOutputTargets(m_context.DeviceToPageRect(RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)}));
  m_context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&m_memory));
  return true;
}

CBitmap* CDragPictureCanvas::Close(int* width, int* height) {
  if (m_oldBitmap != nullptr) m_memory.SelectObject(m_oldBitmap);
  m_oldBitmap = nullptr;
  *width = static_cast<int>(m_width);
  *height = static_cast<int>(m_height);
  return m_picture.release();
}
