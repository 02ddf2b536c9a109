// Drawing a map page, all its objects or some of them into a new bitmap for
// a picture export request, and the register of the requests that live in
// this process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/CBitmap.h"

class CDrawing;
class CExportPageContext;
class CMapObject;
class CMapPage;

// What a picture export asks for. Each request registers itself while it
// lives, so that a request address received from a window message can be
// checked before it is read (IsLiveExportRequest).
class CPictureExportRequest {
 public:
  CPictureExportRequest();
  ~CPictureExportRequest();
  CPictureExportRequest(const CPictureExportRequest&) = delete;
  CPictureExportRequest& operator=(const CPictureExportRequest&) = delete;

  // The page to draw.
  CMapPage* m_pPage = nullptr;
  // 0 the whole page, 1 all objects of the page, 2 the selected objects.
  int m_Mode = 0;
  // 1: the picture's size follows m_Zoom; 0: it is fitted to m_Width by
  // m_Height pixels.
  int m_OriginalSize = 1;
  // Colour depth in bits per pixel (0: the bitmap's own).
  WORD m_BitCount = 24;
  int m_Width = 0;
  int m_Height = 0;
  double m_Zoom = 1.0;
  COLORREF m_Background = RGB(255, 255, 255);
  // Filled by the rendering: the page point at pixel (0, 0) and the pixels
  // per page unit of the result.
  double m_OriginX = 0.0;
  double m_OriginY = 0.0;
  double m_ScaleX = 0.0;
  double m_ScaleY = 0.0;
};

// What a rendering with a bits record gives back: the pixels of the 32-bit
// bottom-up DIB section the bitmap holds (owned by the bitmap), and its size.
struct CRenderedBits {
  void* m_pBits = nullptr;
  int m_Width = 0;
  int m_Height = 0;
};

// Whether address is a request alive in this process; the address is only
// compared, never read.
bool IsLiveExportRequest(const void* address);

// The picture's size and the export context's mapping for a request, as
// every raster and metafile export decides them: the extent by the mode
// (objects that are hidden, NonPrinting or guides count for nothing), the
// device origin at its top-left (also written to the request), and the
// pixel size by zoom or by the requested width and height. Sizes are 64-bit
// so that a huge request is seen as such.
struct CExportExtent {
  std::int64_t width = 0;
  std::int64_t height = 0;
};
CExportExtent PrepareExportContext(CExportPageContext& context, CDrawing* drawing, CPictureExportRequest& request,
                                   const std::vector<CMapObject*>& drawn);

// The page's top-level objects that the request's mode draws, in page
// order and without guides: in mode 2 only those among selected.
std::vector<CMapObject*> ExportedObjects(const CPictureExportRequest& request, CMapObject* const* selected,
                                         int count);

// Draws the request's objects through context (output mode 1); each object
// drawn has its own context again afterwards.
void DrawExportedObjects(CExportPageContext& context, const CPictureExportRequest& request,
                         const std::vector<CMapObject*>& drawn);

// A new bitmap object, owned by the caller, holding the request's picture
// drawn on its background colour: at the screen's depth, or with bits as a
// 32-bit bottom-up DIB section whose pixels the record names. In mode 2
// only the page's top-level objects among selected (count of them) are
// drawn. The object has no handle when the picture cannot be made (no
// page, a mode other than 0, 1 and 2, or a size outside the picture
// limits); null only for a null request or drawing.
CBitmap* RenderMapToBitmap(CDrawing* drawing, CPictureExportRequest* request, CMapObject* const* selected,
                           int count, CRenderedBits* bits = nullptr);
