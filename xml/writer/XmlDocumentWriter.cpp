// The document level of the XML format: the prolog, the root, the document
// properties and defaults, layers, pages and the tables gathered on the
// way (colours, fonts, hyperlinks, pictures).
#include <memory>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "export/raster/DibUtils.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/EnhMetaFile.h"
#include "xml/writer/XmlSession.h"
#include "xml/writer/XmlWriterForms.h"

using namespace xmlforms;

namespace {

// The unit number is the index, so 7 gives "Cm" and 13 gives "Radian". Changing the order would
// change the unit written for existing documents.
const char* const kUnitNames[] = {"Yard", "Foot",  "FootInch", "FootFractInch", "Inch",  "FractInch", "Meter",
                                  "Cm",   "Mm",    "Km",       "Mile",          "Degree", "Point",    "Radian"};

std::string Rgb(COLORREF colour) {
  // A COLORREF keeps red in its lowest byte, so 0x000000FF becomes "RGB(255,0,0)".
  return CrtFormat("RGB(%d,%d,%d)", static_cast<int>(GetRValue(colour)), static_cast<int>(GetGValue(colour)),
                   static_cast<int>(GetBValue(colour)));
}

}  // namespace

// The order of the parts matters. Defaults and pages mark the colours and gather the fonts,
// hyperlinks and pictures they refer to by number, and WriteTables and WriteResources then write
// what was gathered. Moved forward, those two would miss entries.
void CXMLArch::WriteXmlDocument(CPlexarDoc* document) {
  CSession& s = *m_pSession;
  s.output->WriteText("<?xml version='").WriteText("1.0").WriteText("' encoding='").WriteText("utf-8");
  s.output->WriteText("' ?>").WriteText("\n").WriteText("\n");
  Open("PlexarDocument", Attr("Version", "101"));
  s.document = document;
  m_pDocument = document;
  // The lists are emptied here as well as at the end, because an exception from one of the parts
  // skips the clearing below.
  s.fontNames.clear();
  s.hyperlinks.clear();
  s.resources.clear();

  WriteDocumentProperties();
  WriteLayers();
  WritePages();
  WriteTables();
  WriteResources();

  s.resources.clear();
  s.hyperlinks.clear();
  s.fontNames.clear();
  s.document = nullptr;
  Close("PlexarDocument");
}

void CXMLArch::WriteDocumentProperties() {
  CSession& s = *m_pSession;
  // This is the first part that leads to Mark, through WriteDefaultSettings, so the marks must be
  // cleared here and not later.
  for (bool& mark : s.colourMarks) mark = false;
  const CDrawing& drawing = m_pDocument->m_Drawing;
  Open("DocumentProperties");
  const struct {
    const char* name;
    CString text;
  } texts[] = {{"Title", drawing.GetTitle()},
               {"Subject", drawing.GetSubject()},
               {"Author", drawing.GetAuthor()},
               {"Company", drawing.GetCompany()},
               {"Desc", drawing.GetDescription()}};
  for (const auto& text : texts)
    if (!text.text.IsEmpty()) Leaf(text.name, Text(text.text));

  Open("PageSettings");
  Leaf("PageSizeType", Int(drawing.PageSizeType));
  Leaf("PageWidth", StreamDouble(drawing.PageWidth));
  Leaf("PageHeight", StreamDouble(drawing.PageHeight));
  Leaf("PageOrientation", Bool(drawing.PageOrientation != 0));
  Close("PageSettings");

  Open("DocumentSettings");
  const int unit = drawing.GetMeasureUnit();
  // A unit outside the table gives an empty value instead of reading past the array.
  Leaf("Units", unit >= 0 && unit < static_cast<int>(std::size(kUnitNames)) ? kUnitNames[unit] : "");
  if (drawing.IsScalePreset()) {
    Leaf("Scale", StreamDouble(drawing.GetScale()), Attr("Type", "Metric"));
  } else {
    // The right part comes first: a right part of "1" and a left part of "50" give "1:50".
    const std::string custom =
        Text(drawing.GetRatioRight() + ":" + drawing.GetRatioLeft());
    Leaf("Scale", StreamDouble(drawing.GetScale()), Attr("Type", "Custom") + Attr("Custom", custom));
  }
  Leaf("UndoDepth", Int(drawing.GetUndoList()->GetUndoDepth()));
  Leaf("SnapSettings", Int(CrtDoubleToInt(drawing.SnapSettings)));
  Empty("ShadowOffset", Attr("X", StreamDouble(drawing.ShadowOffsetX)) + Attr("Y", StreamDouble(drawing.ShadowOffsetY)));
  Close("DocumentSettings");

  WriteDefaultSettings();
  Close("DocumentProperties");
}

void CXMLArch::WriteDefaultSettings() {
  CSession& s = *m_pSession;
  CDrawing& drawing = m_pDocument->m_Drawing;
  Open("DefaultSettings");
  const CLineFormat& line = drawing.m_DefaultLine;
  Open("LinePen");
  Leaf("LinePattern", Unsigned(line.LinePattern));
  Leaf("LineWeight", Unsigned(line.LineWeight));
  Leaf("LineColor", Unsigned(line.LineColor));
  // The element holds only a palette index. The mark makes WriteTables add the matching
  // ColorEntry.
  Mark(line.LineColor);
  Close("LinePen");
  Leaf("LineBegin", Unsigned(line.LineBegin));
  Leaf("LineEnd", Unsigned(line.LineEnd));
  Leaf("LineEndSize", Unsigned(line.LineEndSize));

  // Color is the fill colour and PatColor the pattern colour, in the
  // defaults as in every object; the reader keeps this meaning.
  const CFillFormat& fill = drawing.m_DefaultFill;
  Open("Fill");
  Leaf("PatColor", Unsigned(fill.m_FillPatColor));
  Leaf("Pattern", Unsigned(fill.m_FillPattern));
  Leaf("Color", Unsigned(fill.FillForegnd.GetValue()));
  Close("Fill");
  Open("Shadow");
  Leaf("PatColor", Unsigned(fill.m_ShadowPatColor));
  Leaf("Pattern", Unsigned(fill.m_ShadowPattern));
  Leaf("Color", Unsigned(fill.m_ShadowColor));
  Close("Shadow");
  Mark(fill.FillForegnd.GetValue());
  Mark(fill.m_FillPatColor);
  // The mask keeps the index within the 256 marks: a pattern of 0x0102 marks entry 2.
  Mark(fill.m_FillPattern & 0xFF);
  Mark(fill.m_ShadowPatColor);
  Mark(fill.m_ShadowPattern & 0xFF);
  Mark(fill.m_ShadowColor);

  const CParaRun& para = drawing.m_DefaultParaRun;
  Open("Paragraph");
  Leaf("HAlign", Unsigned(para.HAlign.GetValue()));
  Leaf("LeftInd", StreamDouble(para.LeftInd.GetValue()));
  Leaf("RightInd", StreamDouble(para.RightInd.GetValue()));
  Leaf("FirstInd", StreamDouble(para.FirstInd.GetValue()));
  Close("Paragraph");

  const CCharRun& run = drawing.m_DefaultCharRun;
  const CFontEntry& font = drawing.GetFont(run.Font.GetValue());
  // WriteXmlDocument has just emptied the list, so the default font takes its first place and gets
  // IX 1 in the font table.
  s.fontNames.emplace_back(font.m_FaceName);
  Open("Character");
  Leaf("Size", Unsigned(run.Size.GetValue()));
  Leaf("Color", Unsigned(run.Color.GetValue()));
  Mark(run.Color.GetValue());
  Leaf("CharStyle", Unsigned(run.Style.GetValue()));
  // The fixed number is the place the default font was given above; adding another name before it
  // would make this refer to the wrong font.
  Leaf("Font", "1");
  Leaf("Language", Unsigned(font.m_Charset));
  Close("Character");

  const CTextBlockCells& block = drawing.m_DefaultTextBlock;
  Open("TextBlock");
  Leaf("VAlign", Unsigned(block.VAlign.GetValue()));
  Leaf("TopMargin", StreamDouble(block.TopMargin.GetValue()));
  Leaf("BottomMargin", StreamDouble(block.BottomMargin.GetValue()));
  WriteBackground(block.TextBkgnd);
  Leaf("LeftMargin", StreamDouble(block.LeftMargin.GetValue()));
  Leaf("RightMargin", StreamDouble(block.RightMargin.GetValue()));
  Close("TextBlock");
  Close("DefaultSettings");
}

void CXMLArch::WriteBackground(const CCell& cell) {
  // The cell holds the palette index plus one, with 0 meaning no colour. A value of 8 marks entry
  // 7 and writes "7", while 0 marks nothing and writes "0, 1".
  const int background = static_cast<int>(cell.GetDouble()) & 0xFF;
  // The colour the index names is written with the palette, so that the
  // file carries every colour it refers to.
  if (background != 0) Mark(background - 1);
  Leaf("TextBkgnd", background == 0 ? std::string("0, 1") : Int(background - 1), FormulaAttr(cell, nullptr));
}

void CXMLArch::WriteLayers() {
  const CDrawing& drawing = m_pDocument->m_Drawing;
  Open("Layers");
  for (int i = 0; i < LayerCount; ++i) {
    // IX counts from 1, while the drawing's layer calls count from 0.
    Open("Layer", Attr("IX", Int(i + 1)) + Attr("Visible", Int(drawing.IsLayerVisible(i))) +
                      Attr("Locked", Int(drawing.IsLayerLocked(i))) + Attr("Colored", Int(drawing.LayerUsesColor(i))));
    Leaf("LayerName", Text(drawing.GetLayerName(i)));
    Leaf("Color", Rgb(drawing.GetLayerColor(i)));
    Close("Layer");
  }
  Close("Layers");
}

void CXMLArch::WritePages() {
  CDrawing& drawing = m_pDocument->m_Drawing;
  if (drawing.GetPageCount() == 0) return;
  IDocMapView* view = m_pDocument->GetFirstMapView();
  CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
  // Without a view (tests, the command line) a context of the writer's own
  // stands in while a page is written, as in the native save; each root
  // keeps the context it had.
  std::unique_ptr<CPageContext> standIn;
  if (context == nullptr) {
    standIn = std::make_unique<CPageContext>();
    standIn->SetDrawing(&drawing);
  }
  Open("Pages");
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    CMapPage* page = drawing.GetPage(i);
    CMapObject* root = page->GetRootGroup();
    CPageContext* previous = root != nullptr ? root->GetPageContext() : nullptr;
    if (context != nullptr)
      m_pDocument->PreparePage(page, context);
    else if (root != nullptr)
      root->SetPageContext(standIn.get());
    try {
      WritePage(page);
    } catch (...) {
      if (standIn != nullptr && root != nullptr) root->SetPageContext(previous);
      throw;
    }
    if (standIn != nullptr && root != nullptr) root->SetPageContext(previous);
  }
  Close("Pages");
}

void CXMLArch::WriteTables() {
  CSession& s = *m_pSession;
  const CDrawing& drawing = m_pDocument->m_Drawing;
  Open("ColorPalette");
  // Only marked entries are written, each under its real palette index, so the IX values may have
  // gaps: marks 0 and 7 give two entries with IX 0 and 7.
  for (int i = 0; i < 256; ++i)
    if (s.colourMarks[i]) Leaf("ColorEntry", Rgb(drawing.GetPaletteColor(static_cast<BYTE>(i))), Attr("IX", Int(i)));
  Close("ColorPalette");

  Open("Fonts");
  // The number is the position in the list plus one, so names may only be appended while writing;
  // sorting or removing one would shift the numbers already written.
  for (std::size_t i = 0; i < s.fontNames.size(); ++i)
    Leaf("FontEntry", AnsiToXmlText(s.fontNames[i]), Attr("IX", Int(static_cast<int>(i) + 1)));
  Close("Fonts");

  Open("HyperLinks");
  for (std::size_t i = 0; i < s.hyperlinks.size(); ++i) {
    const CHyperlinkEntry& entry = s.hyperlinks[i];
    std::string attributes = Attr("IX", Int(static_cast<int>(i) + 1)) + Attr("LinkType", entry.linkType);
    // The view compares the characters; comparing the const char pointers would only compare
    // addresses.
    const bool pageLink = std::string_view(entry.linkType) == "LinkToPageObj";
    // Pages count from 0 in the entry and from 1 in the file: page 0 becomes PageID 1, and -1
    // leaves the attribute out.
    if ((pageLink || std::string_view(entry.linkType) == "LinkToFile") && entry.page >= 0)
      attributes += Attr("PageID", Int(entry.page + 1));
    // An entry without a target still gets its element, so its number has something to refer to.
    if (!entry.target.empty())
      MultiLine("HyperlinkEntry", AnsiToXmlText(entry.target), attributes);
    else
      Empty("HyperlinkEntry", attributes);
  }
  Close("HyperLinks");
}

void CXMLArch::WriteResources() {
  CSession& s = *m_pSession;
  if (s.resources.empty()) return;
  Open("Resources");
  for (std::size_t i = 0; i < s.resources.size(); ++i) {
    CMapObject* picture = s.resources[i];
    const std::string id = Attr("ID", Int(static_cast<int>(i) + 1));
    // Whatever is not type 3 is cast to a vector picture below without a further test, so only
    // these two kinds of object may be put into the resource list.
    if (picture->GetType() == 3) {
      Open("ResData", id + Attr("Type", "RasterPicture"));
      auto* raster = static_cast<CRasterPictureObject*>(picture);
      // The block returned here belongs to this method, which unlocks and frees it on both ways
      // out. A picture without a bitmap gives null and takes the branch with the empty Raster
      // element.
      HGLOBAL dib = raster->m_Bitmap != nullptr ? BitmapToDib(raster->m_Bitmap, raster->m_Palette) : nullptr;
      if (dib != nullptr) {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(dib));
        const SIZE_T size = GlobalSize(dib);
        try {
          Base64Lines("Raster", bytes, size, Attr("Format", "DIB"));
        } catch (...) {
          // A global memory handle has no destructor to release it, so this is done by hand before
          // the exception goes on.
          GlobalUnlock(dib);
          GlobalFree(dib);
          throw;
        }
        GlobalUnlock(dib);
        GlobalFree(dib);
      } else {
        // The empty pair keeps the picture's ID present in the file.
        Open("Raster", Attr("Format", "DIB"));
        Close("Raster");
      }
      Close("ResData");
    } else {
      Open("ResData", id + Attr("Type", "VectorPictureMF"));
      auto* vector = static_cast<CVectorPictureObject*>(picture);
      std::vector<BYTE> bits;
      // With no buffer the call only returns the size needed; the second call below copies the
      // bytes. Without a metafile the size is 0 and bits stays empty.
      const UINT size = vector->m_Metafile != nullptr ? GetEnhMetaFileBits(vector->m_Metafile, 0, nullptr) : 0;
      if (size > 0) {
        try {
          bits.resize(size);
        } catch (const std::bad_alloc&) {
          // Running out of memory is passed on as the module's own exception type.
          throw ErrMemAlloc();
        }
        GetEnhMetaFileBits(vector->m_Metafile, size, bits.data());
      }
      // Written even when bits is empty, so that the entry keeps its form.
      Base64Lines("EnhMetaFile", bits.data(), bits.size());
      Close("ResData");
    }
  }
  Close("Resources");
}
