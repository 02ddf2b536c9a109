// The white picture of a page area at a view's zoom that follows a resting
// drag, drawn through an export page context on a memory device context.
// Pictures of 2,000,000 pixels or more are not made: the drag keeps its
// outlines instead.
#pragma once

#include <cstdint>
#include <memory>

#include "core/CDoublePoint.h"
#include "export/page/CExportPageContext.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"

class CPageContext;
class CWnd;

class CDragPictureCanvas {
 public:
  CDragPictureCanvas() = default;
  CDragPictureCanvas(const CDragPictureCanvas&) = delete;
  CDragPictureCanvas& operator=(const CDragPictureCanvas&) = delete;
  ~CDragPictureCanvas();

  // Makes the picture of the page area from lowest to highest, as view
  // shows it, compatible with window's screen; roundSize takes the device
  // size to the nearest pixel, otherwise it is cut. False, with nothing
  // made, for an empty, unbounded or too large area or a failed bitmap.
  bool Open(CWnd& window, CPageContext& view, const CDoublePoint& lowest, const CDoublePoint& highest, bool roundSize);
  // Draws into the picture while it is open.
  CExportPageContext& Context() { return m_context; }
  // The picture drawn, now the caller's, and its size in pixels.
  CBitmap* Close(int* width, int* height);

 private:
  CExportPageContext m_context;
  CDC m_memory;
  std::unique_ptr<CBitmap> m_picture;
  CBitmap* m_oldBitmap = nullptr;
  std::int64_t m_width = 0;
  std::int64_t m_height = 0;
};
