// The EPS and PDF export drivers behind CPlexarDoc::ExportEps and
// ExportPdfFile: the fonts the exported pages use, the palette, the
// exported area and the pages drawn through the page renderers. The
// pieces are declared for the tests.
#pragma once

#include <string>
#include <vector>

#include "export/vector/CExportDevice.h"
#include "export/vector/CPdfWriter.h"
#include "platform/base/CString.h"
#include "platform/gdi/FontTypes.h"

class CDC;
class CMapObject;
class CPlexarDoc;
struct CVectorExportOptions;

// Writes the EPS file (or PostScript document); true when the whole file
// was written. A failure is told once, naming the file, and leaves the
// program-wide writer empty.
bool WriteEpsExport(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options);
// Writes the PDF file; true when the whole file was written. A failure is
// told once, naming the file, and leaves no PDF writer alive.
bool WritePdfExport(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options);

// The exported area in page units: the x of its left side, the y of its
// bottom, its width and height.
struct CVectorExportArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// What one export draws: the pages (positions in the page list) and, in
// mode 2, the selected objects of the active map view's current page.
struct CVectorExportPlan {
  int mode = 0;
  std::vector<int> pages;
  std::vector<CMapObject*> selection;
};

// Null when the document has no active map view.
bool PlanVectorExport(CPlexarDoc& document, const CVectorExportOptions& options, bool epsCurrentPage,
                      CVectorExportPlan& plan);
CVectorExportArea VectorExportArea(CPlexarDoc& document, const CVectorExportPlan& plan);

// One font style that the exported pages use.
struct CVectorFontStyle {
  int id = 0;
  int style = 0;  // bit 0 bold, bit 1 italic
  int key = 0;    // id + style x 2^24
  LOGFONT logFont{};
  BYTE charset = 0;
};
std::vector<CVectorFontStyle> PrepareVectorFonts(CPlexarDoc& document, const std::vector<int>& pages);

// The EPS font record of a style selected into dc, and with type3 its
// glyphs from the outlines.
ExportFont MakeEpsFontRecord(CDC& dc, const CVectorFontStyle& font, bool type3, std::vector<ExportGlyph>* glyphs);
// The PDF font record of a style selected into dc; embedding asks for the
// font file, which is left empty when the face has no TrueType outlines
// of its own.
PdfFontRecord MakePdfFontRecord(CDC& dc, const CVectorFontStyle& font, bool* addEncoding);
// The whole font file of the font selected into dc when it is a TrueType
// font (glyf outlines); empty otherwise.
std::vector<unsigned char> EmbeddableFontFile(CDC& dc);
