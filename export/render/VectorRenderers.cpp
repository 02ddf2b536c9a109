// The vector page renderers: the walk over a page's objects, shapes in
// seven steps, pictures and rendered objects, the PDF resource pass, the
// font test of the drivers and the bitmap helpers.
#include "export/render/VectorRenderers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "export/page/CExportPageContext.h"
#include "export/raster/DibUtils.h"
#include "platform/gdi/PictureLimits.h"
#include "export/render/ExportTextSinks.h"
#include "export/vector/ExportFrontEnd.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CLineEndRecord.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Walks an object tree and sends shapes, pictures and rendered objects to the PostScript or PDF
// front end through one shared RenderObject. PostScript gets its pixels while drawing; for PDF,
// CollectPdfResources adds images, patterns, shadings and links, and drawing refers to an image by
// the id both passes compute. Paths are built anew for each paint, because the front end changes
// them. Objects without a form of their own in the languages are drawn into a bitmap by
// RenderObjectToBitmap, and DibToRgbRows turns DIBs into the plain RGB rows both exports take.
constexpr int kRenderGroup = 1;
constexpr int kRenderShape = 2;
constexpr int kRenderRasterPicture = 3;
constexpr int kRenderConnector = 5;
constexpr int kRenderOleObject = 6;
constexpr int kRenderVectorPicture = 7;
constexpr int kRenderFirstGradient = 50;
constexpr int kRenderGoToPageAction = 9;
constexpr double kRenderTwoPi = 6.283185307;
constexpr int kLineEndPointCapacity = 32;

enum class VectorLanguage { kPostScript, kPdf };

// What neither export shows: NonPrinting objects, and those the map's
// level filter hides or an invisible layer holds.
bool IsLeftOutOfExport(CMapObject* object) {
  return (object->m_TypeWord & NonPrinting) != 0 || object->IsHidden(1) != 0;
}

bool IsShapeKind(int type) { return type == kRenderShape || type == kRenderConnector; }

// The fill colour goes into color and the pattern's second colour into patternColor; RegisterFill
// must be given the same pair for the PDF shading to match.
CExportPaintRecord ObjectPaint(const CMapObject& object) {
  CExportPaintRecord paint;
  paint.linePattern = object.m_LinePattern;
  paint.lineColor = object.m_LineColor;
  paint.patternColor = object.m_FillPatColor;
  paint.color = static_cast<int>(object.FillForegnd.GetValue());
  paint.lineWeight = object.m_LineWeight;
  paint.pattern = object.m_FillPattern;
  return paint;
}

// A gradient shadow runs between the object's own two fill colours, as
// the view fills it.
CExportPaintRecord ShadowPaint(const CMapObject& object) {
  CExportPaintRecord paint;
  paint.linePattern = object.m_LinePattern;
  paint.lineColor = object.m_ShadowColor;
  paint.patternColor = object.m_ShadowPatColor;
  paint.color = object.m_ShadowColor;
  paint.lineWeight = object.m_LineWeight;
  paint.pattern = object.m_ShadowPattern;
  if (paint.pattern >= kRenderFirstGradient) {
    paint.patternColor = object.m_FillPatColor;
    paint.color = static_cast<int>(object.FillForegnd.GetValue());
  }
  return paint;
}

// A fresh path for one paint: the front end turns the frame corners into
// points in place.
CExportPath FreshPath(CMapObject& object) {
  CExportPath path;
  CDoublePoint corner1;
  CDoublePoint corner2;
  object.GetBounds(corner1, corner2);
  path.frameStart.x = corner1.x;
  path.frameStart.y = corner1.y;
  path.frameEnd.x = corner2.x;
  path.frameEnd.y = corner2.y;
  return path;
}

// The path is passed by reference and may come back changed, so a caller builds a new one for the
// next paint.
void FillWith(VectorLanguage language, CExportPath& path, CExportPaintRecord paint) {
  if (language == VectorLanguage::kPostScript)
    PsExportFillPath(path, paint);
  else
    PdfExportFillPath(path, paint);
}

void StrokeWith(VectorLanguage language, CExportPath& path, CExportPaintRecord paint) {
  if (language == VectorLanguage::kPostScript)
    PsExportStrokePath(path, paint);
  else
    PdfExportStrokePath(path, paint);
}

void LineEndWith(VectorLanguage language, const std::vector<CExportPathPoint>& points, int code, int color,
                 int weight) {
  if (language == VectorLanguage::kPostScript)
    PsExportLineEnd(points, code, color, weight);
  else
    PdfExportLineEnd(points, code, color, weight);
}

// The visible sections, filled ones and open ones as asked, last section
// first.
CExportPath VisibleSectionsPath(CShapeObject& shape, bool filled, bool open) {
  CExportPath path = FreshPath(shape);
  // The order of the sections is the painting order of the subpaths, and a shape without sections
  // gives an empty path.
  for (int s = shape.m_Sections.GetSize() - 1; s >= 0; --s) {
    const CGeometrySection* section = shape.m_Sections[s];
    if (section == nullptr || section->Visible.GetValue() == 0) continue;
    // A filled section is taken when filled is set, an unfilled one when open is set. True and
    // false give the filled ones, false and true the open ones, true and true both.
    if (!(section->Filled.GetValue() != 0 ? filled : open)) continue;
    AppendSectionPath(*section, path);
  }
  // The path is marked as a fill only when it holds nothing but filled sections; an outline that
  // includes them is still a stroke.
  path.fill = filled && !open ? 1 : 0;
  return path;
}

CExportPath FilledPath(CShapeObject& shape) { return VisibleSectionsPath(shape, true, false); }

// The outline a shape is drawn with, as the view draws it: the open
// sections, and the filled ones unless told otherwise.
CExportPath OutlinePath(CShapeObject& shape, bool includeFilled) {
  return VisibleSectionsPath(shape, includeFilled, true);
}

// Line ends belong to visible, unfilled, unclosed sections with at least a start row and one more.
// Each end is drawn as its own outline, the shadow's copy first so that the real one lies over it.
void DrawSectionLineEnds(VectorLanguage language, CShapeObject& shape, double dx, double dy) {
  for (int s = shape.m_Sections.GetSize() - 1; s >= 0; --s) {
    const CGeometrySection* section = shape.m_Sections[s];
    if (section == nullptr || section->Visible.GetValue() == 0 || section->Filled.GetValue() != 0 ||
        section->GetRowCount() < 2 || section->m_Closed != 0)
      continue;
    for (const bool begin : {true, false}) {
      const CLineEndRecord* record = section->GetLineEnd(begin);
      // A type of 0 means that this end of the line is plain.
      const int type = begin ? shape.m_LineBegin : shape.m_LineEnd;
      if (record == nullptr || type == 0) continue;
      CDoublePoint outline[kLineEndPointCapacity];
      int code = 0;
      // The record writes into a fixed array and is told its capacity; the returned count sizes
      // the vector and bounds the loops below, and one point or none is no outline.
      const int count = record->GetExportOutline(outline, kLineEndPointCapacity, &code);
      if (count <= 1) continue;
      std::vector<CExportPathPoint> points(static_cast<std::size_t>(count));
      if (shape.m_ShadowPattern != 0) {
        for (int i = 0; i < count; ++i) {
          // Only the shadow copy is moved by dx and dy; the loop further down overwrites the
          // points with the unmoved outline.
          points[static_cast<std::size_t>(i)].x = outline[i].x + dx;
          points[static_cast<std::size_t>(i)].y = outline[i].y + dy;
        }
        LineEndWith(language, points, code, shape.m_ShadowColor, shape.m_LineWeight);
      }
      for (int i = 0; i < count; ++i) {
        points[static_cast<std::size_t>(i)].x = outline[i].x;
        points[static_cast<std::size_t>(i)].y = outline[i].y;
      }
      LineEndWith(language, points, code, shape.m_LineColor, shape.m_LineWeight);
    }
  }
}

// Both sinks are made and the language picks one. Shape text that is switched off, or a shape
// without a text block, writes nothing.
void WriteShapeText(VectorLanguage language, CShapeObject& shape, bool shadow, double dx, double dy) {
  if (shape.m_TextBlock == nullptr || shape.GetShowText() == 0) return;
  CPostScriptTextSink psSink;
  CPdfTextSink pdfSink;
  CExportTextSink& sink = language == VectorLanguage::kPostScript ? static_cast<CExportTextSink&>(psSink)
                                                                   : static_cast<CExportTextSink&>(pdfSink);
  if (shadow) {
    // The override makes the sink ignore the colours of the single runs, so the whole shadow text
    // is in the shadow colour.
    sink.m_Override = 1;
    sink.m_Color = shape.m_ShadowColor;
    sink.m_dx = dx;
    sink.m_dy = dy;
  }
  shape.m_TextBlock->ExportText(sink);
}

// Later output covers earlier output, so the order matters: line ends, shadow fill, shadow
// outline, shadow text, then the object's fill, outline and text.
void RenderShape(VectorLanguage language, CShapeObject& shape, double dx, double dy) {
  const CExportPaintRecord objectPaint = ObjectPaint(shape);
  const CExportPaintRecord shadowPaint = ShadowPaint(shape);
  DrawSectionLineEnds(language, shape, dx, dy);
  // A shape without a fill casts no filled shadow; its shadow consists of outline and text.
  if (shape.m_ShadowPattern != 0 && shape.m_FillPattern != 0) {
    CExportPath path = FilledPath(shape);
    path.dx = dx;
    path.dy = dy;
    FillWith(language, path, shadowPaint);
  }
  if (shape.m_ShadowPattern != 0) {
    // Under a filled shape only the open sections' shadow shows.
    CExportPath path = OutlinePath(shape, shape.m_FillPattern == 0);
    path.dx = dx;
    path.dy = dy;
    StrokeWith(language, path, shadowPaint);
  }
  // Shadow text is written only for an unfilled shape; the fill of a filled one comes later and
  // would lie over it.
  if (shape.m_FillPattern == 0 && shape.m_ShadowPattern != 0) WriteShapeText(language, shape, true, dx, dy);
  {
    // The fill is sent even for pattern 0; the paint record carries the pattern to the front end.
    CExportPath path = FilledPath(shape);
    FillWith(language, path, objectPaint);
  }
  {
    // A filled section keeps its border on paper as on the screen.
    CExportPath path = OutlinePath(shape, true);
    StrokeWith(language, path, objectPaint);
  }
  WriteShapeText(language, shape, false, 0.0, 0.0);
}

// The object's box as one closed subpath of five points.
CExportPath BoxPath(CMapObject& object, bool closed) {
  CExportPath path = FreshPath(object);
  // The corners are taken in the object's own units and turned into page units one by one, so a
  // rotated or mirrored object gives its true box and not the upright bounds.
  const double w = object.GetTransformCells()->Width.GetValue();
  const double h = object.GetTransformCells()->Height.GetValue();
  const CDoublePoint local[5] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  path.subpathStarts.push_back(0);
  for (const CDoublePoint& corner : local) {
    CDoublePoint page;
    object.LocalToWorld(&page, corner);
    CExportPathPoint point;
    point.x = page.x;
    point.y = page.y;
    path.points.push_back(point);
  }
  // The list holds each start and, last, the number of points, so the single subpath here reads 0
  // and 5.
  path.subpathStarts.push_back(static_cast<int>(path.points.size()));
  path.closed = closed ? 1 : 0;
  return path;
}

// Where an image stands: the box's bottom-left corner (local (0, Height)),
// its size with the flips as signs, and the turn as both languages take it.
struct ImagePlacement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double angle = 0;
};

ImagePlacement PlaceImage(CMapObject& object) {
  ImagePlacement placement;
  CDoublePoint corner;
  object.LocalToWorld(&corner, CDoublePoint(0.0, object.GetTransformCells()->Height.GetValue()));
  placement.x = corner.x;
  placement.y = corner.y;
  // The object's own flip and the sign of its world transform multiply: a flipped object under an
  // m_signX of -1 comes out with a positive width again.
  placement.width = object.GetTransformCells()->Width.GetValue() * (object.GetTransformCells()->FlipX.GetValue() != 0 ? -1 : 1) *
                    object.m_WorldTransform.m_signX;
  placement.height = object.GetTransformCells()->Height.GetValue() * (object.GetTransformCells()->FlipY.GetValue() != 0 ? -1 : 1) *
                     object.m_WorldTransform.m_signY;
  // Page units run downwards and both languages' upwards: the view's turn
  // is the languages' turn the other way.
  const double a = object.GetTransformCells()->Angle.GetValue();
  // A quarter turn of 1.5708 becomes 4.7124. An angle that is not finite counts as no turn, so it
  // cannot reach the written file.
  placement.angle = std::isfinite(a) && a != 0.0 ? kRenderTwoPi - a : 0.0;
  return placement;
}

// The page index fills the high 16 bits and the object id the low 16: page 2 and object 5 give
// 0x20005. Ids on one page must therefore differ in their low 16 bits. The shift is done unsigned
// to keep it defined for large indexes.
int ExportImageId(int pageIndex, const CMapObject& object) {
  return static_cast<int>((static_cast<unsigned>(pageIndex) << 16) | (object.GetObjectId() & 0xFFFF));
}

// An empty result with width and height 0 stands for every failure, from a null bitmap to a
// refused size.
std::vector<unsigned char> BitmapRgbRows(HBITMAP bitmap, int* width, int* height) {
  *width = 0;
  *height = 0;
  if (bitmap == nullptr) return {};
  HGLOBAL dib = BitmapToDibEx(bitmap, 0, 24, nullptr);
  if (dib == nullptr) return {};
  // DibToRgbRows frees the DIB, so there is nothing to release here.
  return DibToRgbRows(dib, width, height);
}

// The pixels are only pointed to, so rgb has to stay alive until PsExportImage returns. No rows
// means that no image is written.
void PostScriptImage(CMapObject& object, const std::vector<unsigned char>& rgb, int width, int height) {
  if (rgb.empty()) return;
  const ImagePlacement placement = PlaceImage(object);
  CExportImage image;
  image.x = placement.x;
  image.y = placement.y;
  image.width = placement.width;
  image.height = placement.height;
  image.angle = placement.angle;
  image.pixels = rgb.data();
  image.pixelWidth = width;
  image.pixelHeight = height;
  // The rows are packed without the padding of a DIB: 5 pixels take 15 bytes, not 16.
  image.bytesPerRow = width * 3;
  image.bitsPerPixel = 24;
  image.bytesPerPixel = 3;
  PsExportImage(image);
}

// No pixels are passed: the id names the image that CollectPdfResources adds, so both have to be
// given the same page index.
void PdfImage(CMapObject& object, int pageIndex) {
  const ImagePlacement placement = PlaceImage(object);
  PdfExportDrawImage(ExportImageId(pageIndex, object), placement.x, placement.y, placement.width,
                     placement.height, placement.angle);
}

void RenderObject(VectorLanguage language, CMapObject* object, double dx, double dy, CDrawing* drawing,
                  int pageIndex) {
  // The test comes before the split by kind, so a group that is left out takes all its members
  // with it.
  if (object == nullptr || IsLeftOutOfExport(object)) return;
  const int type = object->GetType();
  if (type == kRenderGroup) {
    // Members get the same shadow offset as the group and are drawn in their stored order, later
    // ones on top.
    for (int i = 0; i < object->GetMemberCount(); ++i)
      RenderObject(language, object->GetMember(i), dx, dy, drawing, pageIndex);
    return;
  }
  if (IsShapeKind(type)) {
    if (auto* shape = dynamic_cast<CShapeObject*>(object)) RenderShape(language, *shape, dx, dy);
    return;
  }
  if (type == kRenderRasterPicture) {
    {
      // A picture is painted as shadow, image, then frame, each over the one before. The shadow is
      // the box moved by dx and dy.
      CExportPath path = BoxPath(*object, false);
      path.fill = 1;
      path.dx = dx;
      path.dy = dy;
      FillWith(language, path, ShadowPaint(*object));
    }
    if (language == VectorLanguage::kPostScript) {
      auto* picture = dynamic_cast<CRasterPictureObject*>(object);
      int width = 0;
      int height = 0;
      // A picture without a bitmap gives no rows; its image is then skipped, but shadow and frame
      // are still drawn.
      const std::vector<unsigned char> rgb =
          BitmapRgbRows(picture != nullptr ? picture->m_Bitmap : nullptr, &width, &height);
      PostScriptImage(*object, rgb, width, height);
    } else {
      PdfImage(*object, pageIndex);
    }
    CExportPath frame = BoxPath(*object, true);
    StrokeWith(language, frame, ObjectPaint(*object));
    return;
  }
  if (type == kRenderOleObject || type == kRenderVectorPicture) {
    if (language == VectorLanguage::kPostScript) {
      // The bitmap is owned here and must live until its pixels have been copied by BitmapRgbRows.
      std::unique_ptr<CBitmap> bitmap(RenderObjectToBitmap(object, drawing, pageIndex));
      int width = 0;
      int height = 0;
      const std::vector<unsigned char> rgb =
          BitmapRgbRows(bitmap != nullptr ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr, &width, &height);
      PostScriptImage(*object, rgb, width, height);
      return;
    }
    // In PDF an embedded object gets its shadow and frame as vectors around the image, while a
    // vector picture is the image alone. CollectPdfResources makes the same distinction when it
    // registers shadows.
    if (type == kRenderOleObject) {
      CExportPath path = BoxPath(*object, false);
      path.fill = 1;
      path.dx = dx;
      path.dy = dy;
      FillWith(language, path, ShadowPaint(*object));
    }
    PdfImage(*object, pageIndex);
    if (type == kRenderOleObject) {
      CExportPath frame = BoxPath(*object, true);
      StrokeWith(language, frame, ObjectPaint(*object));
    }
  }
}

// Only web and mail addresses become links that a reader opens.
bool IsOpenableWebAddress(const CString& address) {
  // The comparison ignores case by lowering a copy, so "MAILTO:" is accepted too. tolower needs
  // the unsigned char, since a negative char would be outside its range.
  std::string lower(address.c_str());
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"}) {
    // Searching backwards from position 0 can match only at the very start, so a scheme further
    // inside the address does not count.
    if (lower.rfind(scheme, 0) == 0) return true;
  }
  return false;
}

// Adds at most one annotation over the object's upright bounds and returns 1 if it did, else 0.
// target is a position among the exported pages, or the negated link kind when text holds the
// destination.
int RegisterLink(CMapObject& object, CDrawing* drawing, const std::vector<int>& exportedPages) {
  int target = 0;
  CString text;
  auto pageTarget = [&](int pageId) {
    if (drawing == nullptr || pageId < 0) return -1;
    const int position = drawing->FindPageIndex(pageId);
    const auto found = std::find(exportedPages.begin(), exportedPages.end(), position);
    // The result counts within the exported pages, not the drawing: with pages 4, 7 and 9
    // exported, a link to index 7 gives 1. A page that is unknown or not exported gives -1, and
    // the object gets no link.
    return position < 0 || found == exportedPages.end() ? -1 : static_cast<int>(found - exportedPages.begin());
  };
  // The go-to-page action comes before the hyperlink. If its page is not exported, the hyperlink
  // is not tried.
  if (object.GetDblClickAction() == kRenderGoToPageAction) {
    target = pageTarget(object.GetActionTarget());
    if (target < 0) return 0;
  } else {
    const CHyperlink* link = object.GetHyperlink();
    if (link == nullptr) return 0;
    switch (link->m_Kind) {
      case kLinkKindPage:
        target = pageTarget(link->m_PageId);
        if (target < 0) return 0;
        break;
      case kLinkKindDocument:
        text = TrimLinkBlanks(link->m_Target);
        if (text.IsEmpty()) return 0;
        target = -kLinkKindDocument;
        break;
      case kLinkKindInternet:
        text = object.GetHyperlinkAddress();
        if (!IsOpenableWebAddress(text)) return 0;
        target = -kLinkKindInternet;
        break;
      default:
        // Removed links and links that would start a program.
        return 0;
    }
  }
  CDoublePoint corner1;
  CDoublePoint corner2;
  object.GetBounds(corner1, corner2);
  PdfExportAddAnnotation(corner1.x, corner1.y, corner2.x, corner2.y, target, text.c_str());
  return 1;
}

// From 50 up the fill is a gradient and is registered with both colours; 2 to 49 is a pattern
// registered by number alone; 0 and 1 need no resource.
void RegisterFill(int pattern, int color, int patternColor) {
  if (pattern >= kRenderFirstGradient)
    PdfExportAddShading(pattern, color, patternColor);
  else if (pattern >= 2)
    PdfExportAddPattern(pattern);
}

// A block without text uses no font, even if runs are still stored in it. Only the two low style
// bits are compared, so a run of style 5 matches a style of 1.
bool CharRunsUseFont(const CTextBlock& block, int fontIndex, int style) {
  if (block.GetText().IsEmpty()) return false;
  for (int i = 0; i < block.m_Character.GetSize(); ++i) {
    const CCharRun* run = block.m_Character[i];
    if (run != nullptr && run->Font.GetValue() == fontIndex && (run->Style.GetValue() & 3) == (style & 3))
      return true;
  }
  return false;
}

// Lends an object a page context for one drawing and gives its own back.
class RenderContextLoan {
 public:
  // The object's own context and the current one are noted before the new one is set. Object and
  // lent context must outlive the loan.
  RenderContextLoan(CMapObject* object, CPageContext* context)
      : m_object(object), m_own(object->GetPageContext()), m_current(CPageContext::GetCurrent()) {
    m_object->SetPageContext(context);
  }
  RenderContextLoan(const RenderContextLoan&) = delete;
  RenderContextLoan& operator=(const RenderContextLoan&) = delete;
  // Both are put back by the destructor, so this also happens when the drawing throws.
  ~RenderContextLoan() {
    m_object->SetPageContext(m_own);
    CPageContext::SetCurrent(m_current);
  }

 private:
  CMapObject* m_object;
  CPageContext* m_own;
  CPageContext* m_current;
};

}  // namespace

void RenderObjectToPostScript(CMapObject* object, double dx, double dy, CDrawing* drawing, int pageIndex) {
  RenderObject(VectorLanguage::kPostScript, object, dx, dy, drawing, pageIndex);
}

// The drawing can be null here because only the PostScript branch renders objects to bitmaps while
// drawing; for PDF that is done in CollectPdfResources.
void RenderObjectToPdf(CMapObject* object, int pageIndex, double dx, double dy) {
  RenderObject(VectorLanguage::kPdf, object, dx, dy, nullptr, pageIndex);
}

// Mirrors the walk of RenderObject, with the same test for objects left out, so that what is drawn
// later finds its resources. Returns the number of links added.
int CollectPdfResources(CMapObject* object, CDrawing* drawing, int pageIndex,
                        const std::vector<int>& exportedPages) {
  if (object == nullptr || IsLeftOutOfExport(object)) return 0;
  const int type = object->GetType();
  if (type == kRenderGroup) {
    int links = 0;
    // For a group only the members are looked at, and their link counts are summed.
    for (int i = 0; i < object->GetMemberCount(); ++i)
      links += CollectPdfResources(object->GetMember(i), drawing, pageIndex, exportedPages);
    return links;
  }
  if (IsShapeKind(type)) {
    RegisterFill(object->m_FillPattern, static_cast<int>(object->FillForegnd.GetValue()), object->m_FillPatColor);
    // ShadowPaint swaps in the object's fill colours for a gradient, so the registered shading
    // matches the one RenderShape asks for.
    const CExportPaintRecord shadow = ShadowPaint(*object);
    RegisterFill(shadow.pattern, shadow.color, shadow.patternColor);
  } else if (type == kRenderRasterPicture || type == kRenderOleObject || type == kRenderVectorPicture) {
    // The shadow of a picture or an embedded object is filled too.
    if (type != kRenderVectorPicture) {
      const CExportPaintRecord shadow = ShadowPaint(*object);
      RegisterFill(shadow.pattern, shadow.color, shadow.patternColor);
    }
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    if (type == kRenderRasterPicture) {
      auto* picture = dynamic_cast<CRasterPictureObject*>(object);
      rgb = BitmapRgbRows(picture != nullptr ? picture->m_Bitmap : nullptr, &width, &height);
    } else {
      std::unique_ptr<CBitmap> bitmap(RenderObjectToBitmap(object, drawing, pageIndex));
      rgb = BitmapRgbRows(bitmap != nullptr ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr, &width,
                          &height);
    }
    // The rows are moved into the export rather than copied, so rgb must not be used after this.
    // Without pixels no image is registered, but the object can still get its link.
    if (!rgb.empty())
      PdfExportAddImage(std::move(rgb), width, height, ExportImageId(pageIndex, *object),
                        type == kRenderRasterPicture ? 0 : 1);
  }
  return RegisterLink(*object, drawing, exportedPages);
}

// Stops at the first page that uses the font. Null pages are passed over, and a null drawing or
// index list gives false.
bool PagesUseFont(CDrawing* drawing, int pageCount, const int* pageIndexes, int fontIndex, int style) {
  if (drawing == nullptr || pageIndexes == nullptr) return false;
  for (int i = 0; i < pageCount; ++i) {
    CMapPage* page = drawing->GetPage(pageIndexes[i]);
    if (page != nullptr && ObjectUsesFont(page->GetRootGroup(), fontIndex, style)) return true;
  }
  return false;
}

bool ObjectUsesFont(CMapObject* object, int fontIndex, int style) {
  if (object == nullptr) return false;
  const int type = object->GetType();
  if (type == kRenderGroup) {
    for (int i = 0; i < object->GetMemberCount(); ++i) {
      if (ObjectUsesFont(object->GetMember(i), fontIndex, style)) return true;
    }
    return false;
  }
  // Text is looked for only in shapes and connectors; fonts inside pictures and embedded objects
  // do not count, as those reach the export as pixels.
  if (!IsShapeKind(type)) return false;
  auto* shape = dynamic_cast<CShapeObject*>(object);
  return shape != nullptr && shape->m_TextBlock != nullptr && CharRunsUseFont(*shape->m_TextBlock, fontIndex, style);
}

// Adds one section as a subpath, shortened where its line ends cut into it. With a cut, the stored
// cut point replaces the original end, and the row points lying before the begin cut or after the
// end cut are dropped.
void AppendSectionPath(const CGeometrySection& section, CExportPath& path) {
  const int rows = section.GetRowCount();
  if (rows == 0) return;
  auto add = [&](const CDoublePoint& p) {
    CExportPathPoint point;
    point.x = p.x;
    point.y = p.y;
    path.points.push_back(point);
  };
  // The list starts with 0 and then gains the running number of points after each section:
  // sections of 4 and 3 points give 0, 4, 7.
  if (path.subpathStarts.empty()) path.subpathStarts.push_back(0);
  // Cut rows are forced into the existing rows, so an outdated row number cannot read past the
  // section.
  const int firstRow = std::clamp(section.m_BeginCutRow, 0, rows - 1);
  const int lastRow = std::clamp(section.m_EndCutRow, 0, rows - 1);
  // A cut index of -1 means that this end is not cut.
  const bool beginTrim = section.m_BeginCutIndex != -1;
  const bool endTrim = section.m_EndCutIndex != -1;
  const std::size_t before = path.points.size();

  if (beginTrim) {
    add(section.m_BeginCut);
  } else {
    const CGeometryRow* start = section.GetRow(0);
    if (start != nullptr && start->GetPoints().GetSize() > 0) add(start->GetPoints()[0]);
  }
  // The start row's one point is the start written above.
  for (int r = std::max(firstRow, 1); r <= lastRow; ++r) {
    const CGeometryRow* row = section.GetRow(r);
    if (row == nullptr) continue;
    const CGeometryRowPoints& points = row->GetPoints();
    const int count = points.GetSize();
    // Points up to and including the begin index lie in the part cut away. With four points in row
    // 1, a begin index of 1 and an end index of 3, only points[2] is kept between the two cut
    // points.
    const int from = r == firstRow && beginTrim ? std::max(section.m_BeginCutIndex + 1, 0) : 0;
    // The end index itself is excluded, because the end cut point takes its place after the loop.
    const int to = r == lastRow && endTrim ? std::clamp(section.m_EndCutIndex, 0, count) : count;
    for (int i = from; i < to; ++i) add(points[i]);
    // A row cut at its start and not at its end still reaches its end.
    if (r == firstRow && beginTrim && !(r == lastRow && endTrim) && from >= count && count > 0)
      add(points[count - 1]);
  }
  if (endTrim) add(section.m_EndCut);
  // A section that added no points gets no entry, so no empty subpath arises.
  if (path.points.size() > before) path.subpathStarts.push_back(static_cast<int>(path.points.size()));
}

// Draws the object alone into a new bitmap at zoom 1 and gives the bitmap to the caller, who must
// delete it. Null when there is nothing to draw, the size is not allowed or a GDI object cannot be
// made.
CBitmap* RenderObjectToBitmap(CMapObject* object, CDrawing* drawing, int pageIndex) {
  if (object == nullptr || drawing == nullptr) return nullptr;
  CDoublePoint low;
  CDoublePoint high;
  bool first = true;
  // If first is still true afterwards, no bounds were joined and low and high hold nothing usable.
  if (object->UnionPrintableBounds(low, high, first) == 0 || first) return nullptr;
  CExportPageContext context;
  context.SetCurrentPage(drawing->GetPage(pageIndex));
  context.SetDrawing(drawing);
  context.SetZoom(1.0);
  // Page, drawing and zoom are set before the scale is updated, and the size is converted only
  // after that. The origin at low puts the object's corner at pixel 0.
  context.UpdateScale();
  context.SetDeviceOrigin(low);
  CDoublePoint size(high.x - low.x, high.y - low.y);
  context.PageToDeviceSize(size);
  // Checked before the rounding, because llround has no defined result for values that are not
  // finite or too large. The bound also keeps the sizes within an int.
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || std::fabs(size.x) > 1e9 || std::fabs(size.y) > 1e9)
    return nullptr;
  // The extra pixel keeps the far edge inside the bitmap: a size of 99.6 rounds to 100 and gives
  // 101 pixels.
  const std::int64_t width = static_cast<std::int64_t>(std::llround(std::fabs(size.x))) + 1;
  const std::int64_t height = static_cast<std::int64_t>(std::llround(std::fabs(size.y))) + 1;
  if (!IsPictureSizeAllowed(width, height)) return nullptr;
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);

  auto bitmap = std::unique_ptr<CBitmap>(new (std::nothrow) CBitmap);
  if (bitmap == nullptr) return nullptr;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  CDC memory;
  // The bitmap is made to match the screen, not the new memory context, which starts with a
  // monochrome bitmap and would give a monochrome one.
  const bool made = memory.CreateCompatibleDC(CDC::FromHandle(screen)) != 0 &&
                    bitmap->CreateCompatibleBitmap(CDC::FromHandle(screen), w, h) != 0;
  // Released before the result is tested, so the failing path gives the screen context back as
  // well.
  ReleaseDC(nullptr, screen);
  if (!made) return nullptr;
  CBitmap* previous = memory.SelectObject(bitmap.get());
  // A new bitmap has no defined contents, so the parts the object does not cover need a colour of
  // their own.
  memory.FillSolidRect(0, 0, w, h, RGB(0xFA, 0xFA, 0xFA));
  context.SetOutputTargets(context.DeviceToPageRect(RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)}));
  context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&memory));
  context.SetOutputMode(1);
  {
    // The inner block ends the loan before the output device is taken away, so the object never
    // keeps a context without a device.
    RenderContextLoan loan(object, &context);
    // Called for its effect, not its result: this is the one call that lets the object draw
    // through the lent context.
    object->IsVisibleInView();
  }
  // The device points to memory, which is destroyed before context because it was declared later,
  // so the device has to go first.
  context.SetOutputDevice(nullptr);
  // The bitmap must be out of the context before the caller gets it, since GDI neither deletes a
  // selected bitmap nor selects it into a second context.
  memory.SelectObject(previous);
  return bitmap.release();
}

// Takes over the DIB and frees it on success and failure alike. The result is packed RGB, top row
// first; on failure it is empty and both sizes are 0.
std::vector<unsigned char> DibToRgbRows(HGLOBAL dib, int* width, int* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (dib == nullptr) return {};
  // Set up before the first check, so each return below unlocks and frees the block.
  struct DibRelease {
    HGLOBAL dib;
    ~DibRelease() {
      GlobalUnlock(dib);
      GlobalFree(dib);
    }
  } release{dib};
  const auto* base = static_cast<const unsigned char*>(GlobalLock(dib));
  const std::size_t total = GlobalSize(dib);
  if (base == nullptr || total < sizeof(BITMAPINFOHEADER)) return {};
  BITMAPINFOHEADER header;
  std::memcpy(&header, base, sizeof(header));
  // Only uncompressed 24-bit data is read. A negative height is valid and means that the rows are
  // stored from the top down.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 24 || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biCompression != BI_RGB)
    return {};
  const std::int64_t w = header.biWidth;
  const bool bottomUp = header.biHeight > 0;
  // Widened before the sign is changed, because the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const std::int64_t h = bottomUp ? header.biHeight : -static_cast<std::int64_t>(header.biHeight);
  if (!IsPictureSizeAllowed(w, h)) return {};
  // DIB rows are padded to four bytes: 5 pixels are 15 bytes of colour and 16 in the file.
  const std::int64_t pitch = (w * 3 + 3) / 4 * 4;
  // A 24-bit DIB may still carry a colour table, which lies between header and pixels and has to
  // be skipped.
  const std::int64_t offset = header.biSize + static_cast<std::int64_t>(header.biClrUsed) * 4;
  // The offset is compared first, so the subtraction cannot go below zero, and the pixels must fit
  // into what remains of the block.
  if (offset > static_cast<std::int64_t>(total) || pitch * h > static_cast<std::int64_t>(total) - offset) return {};
  std::vector<unsigned char> rgb;
  try {
    rgb.resize(static_cast<std::size_t>(w * h * 3));
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (std::int64_t row = 0; row < h; ++row) {
    // Bottom-up data is read from its last row: with three rows, output row 0 comes from stored
    // row 2.
    const std::int64_t source = bottomUp ? h - 1 - row : row;
    const unsigned char* in = base + offset + source * pitch;
    unsigned char* out = rgb.data() + row * w * 3;
    for (std::int64_t x = 0; x < w; ++x) {
      // A DIB stores blue, green, red; the first and third bytes change places.
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  // The sizes are set only now, so a failed call never reports a size without rows.
  if (width != nullptr) *width = static_cast<int>(w);
  if (height != nullptr) *height = static_cast<int>(h);
  return rgb;
}
