// The page renderers of the EPS and PDF exports: they walk a page's
// objects and hand each one to the vector front end as paths, paints,
// line ends, font text and images, in page units.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class CBitmap;
class CDrawing;
class CGeometrySection;
class CMapObject;
struct CExportPath;

// Draws object (a group with everything in it) through the program-wide
// PostScript writer; dx, dy is the drawing's shadow offset.
void RenderObjectToPostScript(CMapObject* object, double dx, double dy, CDrawing* drawing, int pageIndex);
// The same through the running PDF export; images are those that
// CollectPdfResources registered for the page.
void RenderObjectToPdf(CMapObject* object, int pageIndex, double dx, double dy);

// Registers with the running PDF export the gradients, hatch patterns,
// images and link annotations of the objects RenderObjectToPdf draws for
// the page, and answers the number of links. exportedPages lists the
// exported pages' positions in the drawing's page list: a link to a page
// names the page's index among them, and a page not exported gets no link.
int CollectPdfResources(CMapObject* object, CDrawing* drawing, int pageIndex,
                        const std::vector<int>& exportedPages);

// Whether a character run on the listed pages uses the font with exactly
// the bold and italic bits of style (0 to 3).
bool PagesUseFont(CDrawing* drawing, int pageCount, const int* pageIndexes, int fontIndex, int style);
bool ObjectUsesFont(CMapObject* object, int fontIndex, int style);

// Appends the section's drawn outline, cut back for its line ends, to the
// path's point list (page units).
void AppendSectionPath(const CGeometrySection& section, CExportPath& path);

// A new bitmap of the object drawn at zoom 1 on 0xFAFAFA, or null when it
// has no printable extent or the size is refused.
CBitmap* RenderObjectToBitmap(CMapObject* object, CDrawing* drawing, int pageIndex);
// The rows of a 24-bit packed DIB, top row first, as red, green, blue;
// frees the DIB. Empty, with zero sizes, when it is not a 24-bit DIB of an
// allowed size or memory runs out.
std::vector<unsigned char> DibToRgbRows(HGLOBAL dib, int* width, int* height);
