// The drawing's settings record in both archive forms: fonts, page setup,
// scale, properties, layers, palette and the formats new objects take.
#include <cmath>

#include "core/CArchiveStream.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "core/RecordFields.h"
#include "platform/base/CArchive.h"

using namespace record_fields;

namespace {

constexpr int LastLinePattern = 16;
constexpr int DefaultLinePattern = 1;

// The default fill and line. Only native files before version 20 hold the
// fill colour as a bare value.
template <class Archive>
void SerializeDefaultFill(Archive& ar, CFillFormat& fill, CLineFormat& line, int version) {
  if (ar.IsStoring()) {
    ar << fill.m_FillPatColor;
    fill.FillForegnd.Serialize(ar);
    ar << fill.m_FillPattern << fill.m_ShadowPatColor << fill.m_ShadowColor << fill.m_ShadowPattern;
    ar << line.LinePattern << line.LineWeight << line.LineColor << line.LineBegin << line.LineEnd << line.LineEndSize;
    return;
  }
  ar >> fill.m_FillPatColor;
  if (version < 20)
    ReadBareValue(ar, fill.FillForegnd);
  else
    fill.FillForegnd.Serialize(ar);
  ar >> fill.m_FillPattern >> fill.m_ShadowPatColor >> fill.m_ShadowColor >> fill.m_ShadowPattern;
  ar >> line.LinePattern >> line.LineWeight >> line.LineColor >> line.LineBegin >> line.LineEnd >> line.LineEndSize;
  if (line.LinePattern < 0 || line.LinePattern > LastLinePattern) {
    line.LinePattern = DefaultLinePattern;
    NoteDamage(ar);
  }
}

void SerializeDefaultCharFormat(CArchiveStream& ar, CCharRun& run, int version) {
  if (ar.IsStoring()) {
    run.Font.Serialize(ar);
    run.Color.Serialize(ar);
    // The style stands in for the two spare records as well.
    for (int copy = 0; copy < 3; ++copy) run.Style.Serialize(ar);
    run.Size.Serialize(ar);
    return;
  }
  ReadRunFormat(ar, run, version);
  // Files before version 29 keep no default size.
  if (version >= 29) run.Size.Serialize(ar);
}

void SerializeDefaultTextBox(CArchiveStream& ar, CTextBlockCells& cells) {
  cells.VAlign.Serialize(ar);
  cells.TopMargin.Serialize(ar);
  cells.BottomMargin.Serialize(ar);
  cells.LeftMargin.Serialize(ar);
  cells.RightMargin.Serialize(ar);
  cells.TextBkgnd.Serialize(ar);
}

// The font table that leads the record: without a table an empty one is
// written and a read one dropped.
template <class Archive>
void SerializeFontTable(Archive& ar, CFontMap* fonts) {
  CFontMap scratch;
  (fonts != nullptr ? fonts : &scratch)->Serialize(ar);
}

// A value that is not a number keeps what the drawing held.
template <class Archive>
void ReadFinite(Archive& ar, double& target) {
  const double value = Read<double>(ar);
  if (std::isfinite(value))
    target = value;
  else
    NoteDamage(ar);
}

// A page side past the longest the program takes is brought back to it.
template <class Archive>
void ReadPageLength(Archive& ar, double& target) {
  ReadFinite(ar, target);
  if (std::fabs(target) > CDrawing::kMaxPageLength) {
    NoteDamage(ar);
    target = std::copysign(CDrawing::kMaxPageLength, target);
  }
}

// A depth outside 1..1000 is no depth a user could set: it is brought into
// range, and a native stream learns that it read damage.
template <class Archive>
void ReadUndoDepth(Archive& ar, CUndoList& list) {
  const int depth = Read<int>(ar);
  if (depth < MinUndoDepth || depth > MaxUndoDepth) NoteDamage(ar);
  list.SetUndoDepth(depth);
}

// The number of rows of the paper table a page-size type selects; 0 for a
// custom size, which any index suits.
int PaperRowCount(int pageSizeType) {
  if (pageSizeType == 1) return PaperSizeInchCount;
  if (pageSizeType == 2) return PaperSizeMillimetreCount;
  return 0;
}

// The list of files before the font table: faces and charsets without
// ids, in the order of the drawing's list.
void ReadOldFontList(CArchiveStream& ar, CFontTable& fonts) {
  // Each entry holds at least its name length and charset.
  for (int i = ReadCount(ar, 4 + 1); i > 0; --i) {
    CFontEntry entry;
    SerializeFontEntry(ar, entry);
    fonts.Add(entry);
  }
}

}  // namespace

template <class Archive>
void CDrawing::StorePageSetup(Archive& ar) {
  ar << PageOrientation << ShadowOffsetY << ShadowOffsetX << m_RatioRight << m_RatioLeft << GetScale();
  ar << SnapSettings << Author << m_PresetIndex << m_PageSizeIndex << Company << Desc << Subject << Title;
  ar << PageSizeType << m_ScaleIsPreset << PageWidth << PageHeight << m_CurrentLayer;
  for (CLayer& layer : m_Layers)
    ar << layer.Visible << layer.Locked << layer.LayerName << layer.Colored << static_cast<int>(layer.Color);
}

// Values a file cannot mean keep what the drawing held (and mark a native
// stream damaged).
template <class Archive>
void CDrawing::LoadPageSetup(Archive& ar) {
  ar >> PageOrientation;
  ReadFinite(ar, ShadowOffsetY);
  ReadFinite(ar, ShadowOffsetX);
  ar >> m_RatioRight >> m_RatioLeft;
  const double scale = Read<double>(ar);
  if (!std::isfinite(scale))
    NoteDamage(ar);
  else if (!IsGuarded(m_ScaleCell))
    m_ScaleCell.SetDouble(scale);
  ar >> SnapSettings >> Author;
  const int preset = Read<int>(ar);
  if (preset >= 0 && preset < ScalePresetCount)
    m_PresetIndex = preset;
  else
    NoteDamage(ar);
  const int paperIndex = Read<int>(ar);
  ar >> Company >> Desc >> Subject >> Title >> PageSizeType >> m_ScaleIsPreset;
  const int paperRows = PaperRowCount(PageSizeType);
  if (paperRows == 0 || (paperIndex >= 0 && paperIndex < paperRows)) {
    m_PageSizeIndex = paperIndex;
  } else {
    NoteDamage(ar);
    if (m_PageSizeIndex < 0 || m_PageSizeIndex >= paperRows) m_PageSizeIndex = 1;
  }
  ReadPageLength(ar, PageWidth);
  ReadPageLength(ar, PageHeight);
  const int layer = Read<int>(ar);
  if (layer >= 0 && layer < LayerCount)
    m_CurrentLayer = layer;
  else
    NoteDamage(ar);
  for (CLayer& entry : m_Layers) {
    ar >> entry.Visible >> entry.Locked >> entry.LayerName >> entry.Colored;
    entry.Color = static_cast<COLORREF>(Read<int>(ar));
  }
}

void CDrawing::Serialize(CArchiveStream& ar, int version, CFontMap* fonts, int paletteForm) {
  if (ar.IsStoring()) {
    SerializeFontTable(ar, fonts);
    StorePageSetup(ar);
    for (COLORREF colour : m_Palette) ar << static_cast<int>(colour);
    SerializeDefaultFill(ar, m_DefaultFill, m_DefaultLine, version);
    SerializeDefaultCharFormat(ar, m_DefaultCharRun, version);
    ar << static_cast<BYTE>(m_ShowGuides) << static_cast<BYTE>(m_ShowConnectionPoints != 0 ? 1 : 0);
    ar << m_UndoList.GetUndoDepth();
    SerializeParagraphCells(ar, m_DefaultParaRun);
    SerializeDefaultTextBox(ar, m_DefaultTextBlock);
    return;
  }

  if (version >= 17) {
    SerializeFontTable(ar, fonts);
  } else {
    ReadOldFontList(ar, m_FontTable);
  }
  LoadPageSetup(ar);
  for (COLORREF& colour : m_Palette) {
    if (paletteForm != 0 && version >= 3) {
      const int red = Read<int>(ar);
      const int green = Read<int>(ar);
      const int blue = Read<int>(ar);
      colour = RGB(static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue));
    } else {
      colour = static_cast<COLORREF>(Read<int>(ar));
    }
  }

  if (version >= 9) SerializeDefaultFill(ar, m_DefaultFill, m_DefaultLine, version);
  if (version >= 10) SerializeDefaultCharFormat(ar, m_DefaultCharRun, version);
  if (version >= 13) {
    m_ShowGuides = Read<BYTE>(ar);
    m_ShowConnectionPoints = Read<BYTE>(ar) & 1;
    m_Command33231 = 0;
  }
  if (version >= 34) ReadUndoDepth(ar, m_UndoList);
  if (version >= 10) {
    SerializeParagraphCells(ar, m_DefaultParaRun);
    SerializeDefaultTextBox(ar, m_DefaultTextBlock);
    if (version < 23) {
      ConvertOldAlignment(m_DefaultParaRun.HAlign);
      ConvertOldAlignment(m_DefaultTextBlock.VAlign);
    }
  }
}

void CDrawing::Serialize(CArchive& ar, int version, CFontMap* fonts) {
  // The same fields as the native record in its current layout, but for the
  // int32 switches and the missing default text formats. There are no
  // older layouts: only UndoDepth follows the version.
  if (ar.IsStoring()) {
    SerializeFontTable(ar, fonts);
    StorePageSetup(ar);
    for (COLORREF colour : m_Palette) ar << static_cast<int>(colour);
    SerializeDefaultFill(ar, m_DefaultFill, m_DefaultLine, CArchiveStream::CurrentVersion);
    ar << m_ShowGuides << ((m_ShowConnectionPoints != 0 ? 1 : 0) | (m_Command33231 != 0 ? 2 : 0));
    if (version >= 34) ar << m_UndoList.GetUndoDepth();
    return;
  }

  SerializeFontTable(ar, fonts);
  LoadPageSetup(ar);
  for (COLORREF& colour : m_Palette) colour = static_cast<COLORREF>(Read<int>(ar));
  SerializeDefaultFill(ar, m_DefaultFill, m_DefaultLine, CArchiveStream::CurrentVersion);
  m_ShowGuides = Read<int>(ar);
  const int switches = Read<int>(ar);
  m_ShowConnectionPoints = switches & 1;
  m_Command33231 = (switches & 2) != 0 ? 1 : 0;
  if (version >= 34) ReadUndoDepth(ar, m_UndoList);
}
