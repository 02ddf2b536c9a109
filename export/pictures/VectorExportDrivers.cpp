// The EPS and PDF export drivers.
#include "export/pictures/VectorExportDrivers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/CVectorExportOptions.h"
#include "document/LoadText.h"
#include "export/render/VectorRenderers.h"
#include "export/vector/ExportFrontEnd.h"
#include "export/vector/GlyphOutline.h"
#include "export/vector/TrueTypeName.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CodePage.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

namespace {

// Style is two bits: bit 0 bold, bit 1 italic. So 0 is plain, 1 bold, 2 italic and 3 both.
constexpr int kVectorFontStyles = 4;
// Narrows the advance widths of EPS glyphs and of PDF fonts alike, and the result is cut to a
// whole number: 556 gives 528.2, stored as 528.
constexpr double kVectorWidthFactor = 0.95;

// Used once a plan exists. When PlanVectorExport answers false, both drivers return without a
// message.
void ReportVectorFailure(const CString& path) {
  ShowPrompt(LoadText(IDS_CANNOT_OPEN_FILE) + " " + path + ".", CString(), MB_OK | MB_ICONEXCLAMATION);
}

// A screen context with one style's font at a 1000-unit em selected; the
// font goes when the context does.
class VectorFontContext {
 public:
  // A failure at any step leaves m_ready false, so Get answers null and the destructor undoes only
  // what was done.
  explicit VectorFontContext(const LOGFONT& logFont) : m_screen(GetDC(nullptr)) {
    if (m_screen == nullptr) return;
    m_dc = CDC::FromHandle(m_screen);
    if (m_dc == nullptr || !m_font.CreateFontIndirect(&logFont)) return;
    m_previous = m_dc->SelectObject(&m_font);
    m_ready = true;
  }
  VectorFontContext(const VectorFontContext&) = delete;
  VectorFontContext& operator=(const VectorFontContext&) = delete;
  ~VectorFontContext() {
    // The old font must go back first: GDI does not delete a font that is still selected, and
    // m_font is destroyed only after this body has run.
    if (m_ready) m_dc->SelectObject(m_previous);
    if (m_screen != nullptr) ReleaseDC(nullptr, m_screen);
  }
  // Null means the font could not be set up; both drivers then skip that style and carry on with
  // the export.
  CDC* Get() const { return m_ready ? m_dc : nullptr; }

 private:
  HDC m_screen = nullptr;
  CDC* m_dc = nullptr;
  CFont m_font;
  CFont* m_previous = nullptr;
  bool m_ready = false;
};

// Table 0 at offset 0 stands for the font's whole data. The first call asks only for the size, the
// second reads; an error or a short read gives an empty vector, never a partial file.
std::vector<unsigned char> WholeFontFile(CDC& dc) {
  const DWORD size = dc.GetFontData(0, 0, nullptr, 0);
  if (size == static_cast<DWORD>(GDI_ERROR) || size == 0) return {};
  std::vector<unsigned char> data(size);
  if (dc.GetFontData(0, 0, data.data(), size) != size) return {};
  return data;
}

bool ReadAdvanceWidths(CDC& dc, int widths[256]) {
  // Cleared first because the callers ignore the result: if the call fails, they still work with
  // defined values.
  std::fill(widths, widths + 256, 0);
  return dc.GetCharWidth(0, 255, widths) != 0;
}

// The glyph of one code from its native outline, or false when the font
// gives none.
bool ReadGlyph(CDC& dc, int code, int advance, ExportGlyph& glyph) {
  // GetGlyphOutline requires a matrix. The value-initialised one has zero fractions, so setting
  // the two diagonal values to 1 leaves the outline unscaled and unrotated.
  MAT2 identity{};
  identity.eM11.value = 1;
  identity.eM22.value = 1;
  GLYPHMETRICS metrics{};
  // Without a buffer the call answers the bytes needed. Zero is no error: a blank such as the
  // space has no outline but still needs its advance.
  const DWORD size = dc.GetGlyphOutline(static_cast<UINT>(code), GGO_NATIVE, &metrics, 0, nullptr, &identity);
  if (size == static_cast<DWORD>(GDI_ERROR)) return false;
  std::vector<unsigned char> buffer(size);
  // The second call is left out for a blank glyph, which goes on with an empty buffer.
  if (size > 0 &&
      dc.GetGlyphOutline(static_cast<UINT>(code), GGO_NATIVE, &metrics, size, buffer.data(), &identity) ==
          static_cast<DWORD>(GDI_ERROR))
    return false;
  glyph = ExportGlyph();
  glyph.code = code;
  // The advance comes from the caller's width table, not from metrics, and is narrowed like the
  // PDF widths so that both formats space text alike.
  glyph.advance = static_cast<int>(advance * kVectorWidthFactor);
  AppendGlyphOutline(buffer.data(), buffer.size(), glyph);
  return true;
}

// The pages and objects of one export: the page's root group, or in mode
// 2 the selected objects of it. The selection is drawn and collected
// object by object, so nothing of the document is regrouped for it.
std::vector<CMapObject*> DrawnObjects(const CVectorExportPlan& plan, CMapPage* page) {
  // A page without a root group yields no objects, so it comes out empty instead of stopping the
  // export.
  if (page == nullptr || page->GetRootGroup() == nullptr) return {};
  if (plan.mode == 2) return plan.selection;
  return {page->GetRootGroup()};
}

// Empties the program-wide PostScript writer when an export stops short,
// so that the next one starts without its fonts and colours.
class PsWriterReset {
 public:
  PsWriterReset() = default;
  PsWriterReset(const PsWriterReset&) = delete;
  PsWriterReset& operator=(const PsWriterReset&) = delete;
  ~PsWriterReset() {
    if (!m_done) PsExportResetWriter();
  }
  // Called only once the document has ended successfully; until then every way out of the export,
  // an exception included, empties the writer.
  void Done() { m_done = true; }

 private:
  bool m_done = false;
};

// Closes the PDF writer on every exit.
class PdfWriterClose {
 public:
  PdfWriterClose() = default;
  PdfWriterClose(const PdfWriterClose&) = delete;
  PdfWriterClose& operator=(const PdfWriterClose&) = delete;
  ~PdfWriterClose() {
    if (m_open) PdfExportClose();
  }
  void Opened() { m_open = true; }
  int Close() {
    // Cleared before the call, so the destructor cannot close the writer a second time, even if
    // PdfExportClose throws.
    m_open = false;
    return PdfExportClose();
  }

 private:
  bool m_open = false;
};

}  // namespace

// Answers false only when no map view is active. A plan without pages or without selected objects
// still counts as a plan, so callers must cope with empty lists.
bool PlanVectorExport(CPlexarDoc& document, const CVectorExportOptions& options, bool epsCurrentPage,
                      CVectorExportPlan& plan) {
  IDocMapView* view = document.GetActiveMapView();
  if (view == nullptr) return false;
  CDrawing& drawing = document.m_Drawing;
  plan = CVectorExportPlan();
  // Modes out of range are pulled to the nearest valid one: -1 becomes 0 and 5 becomes 2.
  plan.mode = std::clamp(options.mode, 0, 2);
  const int current = view->GetPageIndex();
  // For a single EPS picture the view's current page is the only one, and the list in the options
  // is ignored.
  if (epsCurrentPage) {
    if (current >= 0 && current < drawing.GetPageCount()) plan.pages.push_back(current);
  } else if (options.pageIndexes != nullptr) {
    for (int i = 0; i < options.pageCount; ++i) {
      const int index = options.pageIndexes[i];
      // Indexes outside the drawing are dropped without a message, so the later GetPage calls get
      // only indexes that were in range. Order and repeats are kept as given.
      if (index >= 0 && index < drawing.GetPageCount()) plan.pages.push_back(index);
    }
  }
  if (plan.mode == 2) {
    CMapPage* page = current >= 0 && current < drawing.GetPageCount() ? drawing.GetPage(current) : nullptr;
    CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
    // Walking the root's members puts the selection in the group's own order, not the order in
    // which the user picked the objects. Only direct members are looked at.
    for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i) {
      CMapObject* member = root->GetMember(i);
      if (member != nullptr && view->FindInSelection(member) != -1) plan.selection.push_back(member);
    }
  }
  return true;
}

// Gives the exported rectangle by its left edge, its top edge and its size; y is the top because
// it is taken from the page height or from the highest bound.
CVectorExportArea VectorExportArea(CPlexarDoc& document, const CVectorExportPlan& plan) {
  CDrawing& drawing = document.m_Drawing;
  CVectorExportArea area;
  // The whole page is taken as the drawing gives it; only object bounds are divided by the drawing
  // scale below.
  if (plan.mode == 0) {
    area.x = 0;
    area.y = drawing.GetPageHeight();
    area.width = drawing.GetPageWidth();
    area.height = drawing.GetPageHeight();
    return area;
  }
  CDoublePoint low(0, 0);
  CDoublePoint high(0, 0);
  // Tells UnionPrintableBounds that low and high hold nothing yet, so the zero starting points do
  // not count as part of the area.
  bool first = true;
  if (plan.mode == 2) {
    for (CMapObject* object : plan.selection) object->UnionPrintableBounds(low, high, first);
  } else {
    for (int index : plan.pages) {
      CMapPage* page = drawing.GetPage(index);
      CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
      if (root == nullptr) continue;
      for (int i = 0; i < root->GetMemberCount(); ++i) {
        if (CMapObject* member = root->GetMember(i)) member->UnionPrintableBounds(low, high, first);
      }
    }
  }
  // Still true when there was no object to measure, as with an empty selection; the area then
  // keeps its default values.
  if (first) return area;
  // A scale of 0 counts as 1 to avoid dividing by zero. With scale 2, bounds from (10, 20) to (50,
  // 100) give x 5, y 50, width 20 and height 40.
  const double scale = drawing.GetScale() != 0.0 ? 1.0 / drawing.GetScale() : 1.0;
  area.x = low.x * scale;
  area.y = high.y * scale;
  area.width = (high.x - low.x) * scale;
  area.height = (high.y - low.y) * scale;
  return area;
}

// Builds one entry for each font and style that the given pages really use, ordered by id and then
// by style. Both drivers register their fonts from this list.
std::vector<CVectorFontStyle> PrepareVectorFonts(CPlexarDoc& document, const std::vector<int>& pages) {
  CFontMap fonts;
  document.CollectUsedFonts(fonts);
  std::vector<CVectorFontStyle> styles;
  int highest = -1;
  // Ids need not be consecutive, so the highest is looked up first and gaps are skipped below.
  // With no fonts it stays -1 and the loop does not run.
  for (int i = 0; i < fonts.GetCount(); ++i) highest = std::max(highest, static_cast<int>(fonts.GetAt(i)->m_Id));
  for (int id = 0; id <= highest; ++id) {
    const CFontMapEntry* entry = fonts.FindById(static_cast<WORD>(id));
    if (entry == nullptr) continue;
    for (int style = 0; style < kVectorFontStyles; ++style) {
      if (!PagesUseFont(&document.m_Drawing, static_cast<int>(pages.size()), pages.data(), id, style)) continue;
      CVectorFontStyle font;
      font.id = id;
      font.style = style;
      // Packs id and style into one number, the key under which the writers register the font. The
      // id has to fit below the shifted style bits for keys to stay distinct.
      font.key = id + (style << kExportFontStyleShift);
      font.charset = entry->m_Font.m_Charset;
      LOGFONT& lf = font.logFont;
      // A negative height asks for the em height rather than the cell height. At 1000 units,
      // widths and metrics read from the font are thousandths of an em, the usual glyph unit of
      // PostScript and PDF.
      lf.lfHeight = -1000;
      lf.lfWeight = (style & 1) != 0 ? 700 : 400;
      lf.lfItalic = (style & 2) != 0 ? 1 : 0;
      lf.lfCharSet = entry->m_Font.m_Charset;
      lf.lfOutPrecision = OUT_CHARACTER_PRECIS;
      lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
      lf.lfQuality = PROOF_QUALITY;
      lf.lfPitchAndFamily = VARIABLE_PITCH;
      // The cap keeps a long face name out of the last byte, which is left for the terminating
      // zero.
      const int length = std::min<int>(entry->m_Font.GetFaceNameLength(), sizeof(lf.lfFaceName) - 1);
      std::memcpy(lf.lfFaceName, entry->m_Font.m_FaceName, static_cast<std::size_t>(length));
      styles.push_back(font);
    }
  }
  return styles;
}

// Expects the font already selected in dc. The glyph list is filled only for type3; otherwise it
// stays as passed in.
ExportFont MakeEpsFontRecord(CDC& dc, const CVectorFontStyle& font, bool type3, std::vector<ExportGlyph>* glyphs) {
  ExportFont record;
  record.faceName = font.logFont.lfFaceName;
  // The face name is the fallback: it stays in place when the font file cannot be read.
  CString name(font.logFont.lfFaceName);
  const std::vector<unsigned char> data = WholeFontFile(dc);
  if (!data.empty()) ReadPostScriptName(name, data.data(), data.size());
  record.baseFontName = name.c_str();
  record.postScriptName = name.c_str();
  CHARSETINFO info{};
  // A charset that Windows cannot translate falls back to code page 1252, whereas the PDF record
  // marks that case with -1.
  record.codePage = TranslateCharsetInfo(font.charset, &info, TCI_SRCCHARSET) ? static_cast<int>(info.ciACP) : 1252;
  OUTLINETEXTMETRIC metrics{};
  if (dc.GetOutlineTextMetrics(sizeof(metrics), &metrics) != 0) {
    record.bboxLeft = metrics.otmrcFontBox.left;
    record.bboxBottom = metrics.otmrcFontBox.bottom;
    record.bboxRight = metrics.otmrcFontBox.right;
    record.bboxTop = metrics.otmrcFontBox.top;
    record.bboxWidth = metrics.otmrcFontBox.right - metrics.otmrcFontBox.left;
  }
  if (type3 && glyphs != nullptr) {
    int widths[256];
    ReadAdvanceWidths(dc, widths);
    for (int code = 0; code < 256; ++code) {
      ExportGlyph glyph;
      // Codes without a glyph are left out, so the list can be shorter than 256 and a glyph is
      // known by its code, not by its position.
      if (ReadGlyph(dc, code, widths[code], glyph)) glyphs->push_back(std::move(glyph));
    }
  }
  return record;
}

// Expects the font already selected in dc. Through addEncoding it tells the caller whether the
// code page should be registered as an encoding.
PdfFontRecord MakePdfFontRecord(CDC& dc, const CVectorFontStyle& font, bool* addEncoding) {
  PdfFontRecord record;
  CHARSETINFO info{};
  const bool known = TranslateCharsetInfo(font.charset, &info, TCI_SRCCHARSET) != 0;
  const bool symbol = font.charset == SYMBOL_CHARSET;
  record.codePage = known ? static_cast<int>(info.ciACP) : -1;
  // Symbol fonts keep their own encoding, and an unknown charset has no code page, so the -1 set
  // above never reaches PdfExportAddEncoding.
  if (addEncoding != nullptr) *addEncoding = known && !symbol;
  int widths[256];
  ReadAdvanceWidths(dc, widths);
  OUTLINETEXTMETRIC metrics{};
  const bool haveMetrics = dc.GetOutlineTextMetrics(sizeof(metrics), &metrics) != 0;
  record.key = font.key;
  std::strncpy(record.faceName, font.logFont.lfFaceName, sizeof(record.faceName) - 1);
  record.style = font.style;
  record.firstChar = 0;
  record.lastChar = 255;
  // Without the font's file in the PDF a viewer draws a face of its own
  // from these flags: a force-bold or serif flag on every font would turn
  // plain sans-serif text bold and serif there.
  record.flags = (symbol ? 4 : 0x20) | ((font.style & 1) != 0 ? 0x40000 : 0) | ((font.style & 2) != 0 ? 0x40 : 0);
  // Same narrowing as in ReadGlyph; the table covers codes 0 to 255, as firstChar and lastChar
  // announce.
  for (int i = 0; i < 256; ++i) record.widths[i] = static_cast<int>(widths[i] * kVectorWidthFactor);
  // Without outline metrics the fields below keep their defaults; the key, name, flags and widths
  // are still valid.
  if (haveMetrics) {
    record.ascent = metrics.otmMacAscent;
    record.capHeight = static_cast<int>(metrics.otmsCapEmHeight);
    record.descent = metrics.otmMacDescent;
    record.fontBBox[0] = metrics.otmrcFontBox.left;
    record.fontBBox[1] = metrics.otmrcFontBox.bottom;
    record.fontBBox[2] = metrics.otmrcFontBox.right;
    record.fontBBox[3] = metrics.otmrcFontBox.top;
    // The metrics count tenths of a degree; the font descriptor degrees.
    record.italicAngle = static_cast<int>(std::lround(metrics.otmItalicAngle / 10.0));
    record.stemV = metrics.otmMacAscent + metrics.otmMacDescent;
    // PANOSE serif styles 2 to 10 are the ones with serifs; 0 and 1 say nothing about them and 11
    // upwards are sans. Only the former get the serif flag.
    if (metrics.otmPanoseNumber.bSerifStyle >= 2 && metrics.otmPanoseNumber.bSerifStyle <= 10) record.flags |= 2;
    record.averageWidth = metrics.otmTextMetrics.tmAveCharWidth;
    record.leading = metrics.otmTextMetrics.tmInternalLeading + metrics.otmTextMetrics.tmExternalLeading;
    record.maximumWidth = metrics.otmTextMetrics.tmMaxCharWidth;
    record.averageWidth2 = metrics.otmTextMetrics.tmAveCharWidth;
    record.reserved = 0;
    record.xHeight = static_cast<int>(metrics.otmsXHeight);
  }
  return record;
}

// An empty result is no failure of the export: the font is still added, only without its file.
std::vector<unsigned char> EmbeddableFontFile(CDC& dc) {
  std::vector<unsigned char> data = WholeFontFile(dc);
  // Only a font program with TrueType outlines of its own can be embedded
  // as one; a collection or a CFF face is named without it.
  if (data.size() < 12 || FindFontTable(data.data(), data.size(), "glyf") == nullptr) return {};
  // Font files are big-endian, so the four bytes are put together by hand, highest first.
  const uint32_t version = (static_cast<uint32_t>(data[0]) << 24) | (data[1] << 16) | (data[2] << 8) | data[3];
  // These two tags mark TrueType outlines. A CFF font starts with OTTO and is turned away here.
  if (version != 0x00010000u && version != TagValue("true")) return {};
  return data;
}

// Fills the program-wide PostScript writer with fonts, colours, options and geometry, then draws
// page by page. Here option1 chooses a single EPS picture of the current page over a document of
// the listed pages, and option4 adds the glyph outlines.
bool WriteEpsExport(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options) {
  CVectorExportPlan plan;
  if (!PlanVectorExport(document, options, options.option1 != 0, plan)) return false;
  IDocMapView* view = document.GetActiveMapView();
  CDrawing& drawing = document.m_Drawing;
  // Declared outside the try block, so it still stands guard after the catch and empties the
  // writer on any failed export.
  PsWriterReset reset;
  PsExportResetWriter();
  bool written = false;
  try {
    for (const CVectorFontStyle& font : PrepareVectorFonts(document, plan.pages)) {
      VectorFontContext context(font.logFont);
      // A style whose font cannot be created is left out; the rest of the export goes on.
      if (context.Get() == nullptr) continue;
      std::vector<ExportGlyph> glyphs;
      const ExportFont record = MakeEpsFontRecord(*context.Get(), font, options.option4 != 0, &glyphs);
      // The font is registered before its glyphs, which are added under the same key.
      PsExportSetFont(font.key, record);
      for (const ExportGlyph& glyph : glyphs) PsExportAddGlyph(font.key, glyph);
    }
    // All 256 palette entries are registered in index order, whether the pages use them or not.
    for (int i = 0; i < 256; ++i) {
      const COLORREF colour = drawing.GetPaletteColor(static_cast<BYTE>(i));
      PsExportAddColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
    if (options.option1 != 0)
      PsExportSelectEps();
    else
      PsExportSelectDocument();
    PsExportSetOptions(options.option2 != 0, options.option3 != 0, options.option4 != 0);
    PsExportSetFileName(path.c_str());
    const double scale = drawing.GetScale() != 0.0 ? 1.0 / drawing.GetScale() : 1.0;
    PsExportSetScale(scale);
    const CVectorExportArea area = VectorExportArea(document, plan);
    PsExportSetPageGeometry(area.x, area.y, area.width, area.height);
    // When the document cannot be begun, written stays false and the failure is reported below.
    if (PsExportBeginDocument() != -1) {
      for (int index : plan.pages) {
        CMapPage* page = drawing.GetPage(index);
        // Each page is laid out on the view's context right before it is drawn.
        document.PreparePage(page, view->GetPageContext());
        PsExportBeginPage();
        for (CMapObject* object : DrawnObjects(plan, page))
          RenderObjectToPostScript(object, drawing.ShadowOffsetX, drawing.ShadowOffsetY, &drawing, index);
        PsExportEndPage();
      }
      // Success is decided only here: the writer must also end the document with 0.
      written = PsExportEndDocument() == 0;
    }
  } catch (...) {
    // The platform throws its exceptions by value; whatever stopped the
    // export, the writers are cleaned up below and the file is reported.
    written = false;
  }
  if (written) reset.Done();
  if (!written) ReportVectorFailure(path);
  return written;
}

// Works in two passes over the pages: the first collects links and resources, the second draws.
// Fonts, colours and document details are handed over before both. Here option1 asks for embedded
// fonts.
bool WritePdfExport(CPlexarDoc& document, const CString& path, const CVectorExportOptions& options) {
  CVectorExportPlan plan;
  if (!PlanVectorExport(document, options, false, plan)) return false;
  IDocMapView* view = document.GetActiveMapView();
  CDrawing& drawing = document.m_Drawing;
  PdfWriterClose closer;
  // The writer takes the page count as a short, so it is capped at 32767 to keep the cast from
  // turning a larger count negative.
  const int opened = PdfExportOpen(path.c_str(), static_cast<short>(std::min<std::size_t>(plan.pages.size(), 32767)));
  if (opened != 1) {
    ReportVectorFailure(path);
    return false;
  }
  // Set only after a successful open, so a writer that never opened is not closed.
  closer.Opened();
  bool written = false;
  try {
    const CVectorExportArea area = VectorExportArea(document, plan);
    PdfExportSetOrigin(area.x, area.y);
    PdfExportSetPageSize(area.width, area.height);
    PdfExportSetScale(drawing.GetScale() != 0.0 ? 1.0 / drawing.GetScale() : 1.0);
    for (const CVectorFontStyle& font : PrepareVectorFonts(document, plan.pages)) {
      VectorFontContext context(font.logFont);
      if (context.Get() == nullptr) continue;
      bool encoding = false;
      const PdfFontRecord record = MakePdfFontRecord(*context.Get(), font, &encoding);
      // The encoding is registered before the font record that refers to its code page.
      if (encoding) PdfExportAddEncoding(record.codePage);
      if (options.option1 != 0) {
        // The file is handed over under the same face name and style as the record added after it.
        // An empty one is skipped and the font is only named.
        std::vector<unsigned char> file = EmbeddableFontFile(*context.Get());
        if (!file.empty()) PdfExportAddFontFile(std::move(file), record.faceName, font.style);
      }
      PdfExportAddFont(record);
    }
    for (int i = 0; i < 256; ++i) {
      const COLORREF colour = drawing.GetPaletteColor(static_cast<BYTE>(i));
      PdfExportAddColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
    PdfExportSetInfo(drawing.GetTitle().c_str(), drawing.GetSubject().c_str(), drawing.GetAuthor().c_str(),
                     "Plexar ver 1.x");
    // Running total of the links on the pages so far. Each page receives its range as start and
    // end: with 3 links on the first page and 2 on the second, they get 0 to 3 and 3 to 5.
    int links = 0;
    for (std::size_t i = 0; i < plan.pages.size(); ++i) {
      CMapPage* page = drawing.GetPage(plan.pages[i]);
      int count = 0;
      for (CMapObject* object : DrawnObjects(plan, page))
        count += CollectPdfResources(object, &drawing, plan.pages[i], plan.pages);
      // Pages are numbered here by their place in the export, not by their index in the drawing:
      // pages 4 and 7 become 0 and 1.
      PdfExportSetPageInfo(static_cast<int>(i), page != nullptr ? page->GetName().c_str() : "", links,
                           links + count);
      links += count;
    }
    // Ends the collecting pass; everything registered above has to be in place before the first
    // page is begun.
    PdfExportFinish();
    for (int index : plan.pages) {
      CMapPage* page = drawing.GetPage(index);
      document.PreparePage(page, view->GetPageContext());
      PdfExportBeginPage();
      // Only a background colour of the document's own is painted, and it goes first so that the
      // objects lie on top of it.
      if (!document.m_DefaultBackground) {
        const COLORREF colour = document.m_BackgroundColor;
        PdfExportFillBackground(GetRValue(colour), GetGValue(colour), GetBValue(colour));
      }
      // Takes the same objects as the collecting pass, so what is drawn matches the resources
      // counted for the page.
      for (CMapObject* object : DrawnObjects(plan, page))
        RenderObjectToPdf(object, index, drawing.ShadowOffsetX, drawing.ShadowOffsetY);
      PdfExportEndPage();
    }
    // Closed through the guard so that its result decides success. If an exception skips this
    // line, the guard's destructor closes the writer instead.
    written = closer.Close() == 0;
  } catch (...) {
    // The platform throws its exceptions by value; whatever stopped the
    // export, the writers are cleaned up below and the file is reported.
    written = false;
  }
  if (!written) ReportVectorFailure(path);
  return written;
}
