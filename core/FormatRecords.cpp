// Whole-record copies of the format records and the rich-edit mappings.
#include "core/FormatRecords.h"

#include "objects/mapobject/CMapObject.h"

// The copy constructor runs through here too. The cell goes through CopyFrom so that its formula
// text and flags travel with the value; the rest are plain values. The list is kept by hand, so a
// new field is copied only once it is added here.
CFillFormat& CFillFormat::operator=(const CFillFormat& other) {
  if (this == &other) return *this;
  FillForegnd.CopyFrom(other.FillForegnd);
  m_FillPatColor = other.m_FillPatColor;
  m_ShadowColor = other.m_ShadowColor;
  m_ShadowPatColor = other.m_ShadowPatColor;
  m_FillPattern = other.m_FillPattern;
  m_ShadowPattern = other.m_ShadowPattern;
  return *this;
}

CTextBlockCells& CTextBlockCells::operator=(const CTextBlockCells& other) {
  if (this == &other) return *this;
  VAlign.CopyFrom(other.VAlign);
  TopMargin.CopyFrom(other.TopMargin);
  BottomMargin.CopyFrom(other.BottomMargin);
  LeftMargin.CopyFrom(other.LeftMargin);
  RightMargin.CopyFrom(other.RightMargin);
  TextBkgnd.CopyFrom(other.TextBkgnd);
  return *this;
}

CTextTransformCells& CTextTransformCells::operator=(const CTextTransformCells& other) {
  if (this == &other) return *this;
  TextWidth.CopyFrom(other.TextWidth);
  TextHeight.CopyFrom(other.TextHeight);
  TextAngle.CopyFrom(other.TextAngle);
  TextPinX.CopyFrom(other.TextPinX);
  TextPinY.CopyFrom(other.TextPinY);
  TextLocPinX.CopyFrom(other.TextLocPinX);
  TextLocPinY.CopyFrom(other.TextLocPinY);
  return *this;
}

// Only these nine cells change; whatever else the target's cell block holds stays the target's
// own.
void CopyTransformCells(CMapObject& target, const CMapObject& source) {
  if (&target == &source) return;
  CShapeCellBlock& to = target.m_Cells;
  const CShapeCellBlock& from = source.m_Cells;
  to.Width.CopyFrom(from.Width);
  to.Height.CopyFrom(from.Height);
  to.Angle.CopyFrom(from.Angle);
  to.FlipX.CopyFrom(from.FlipX);
  to.FlipY.CopyFrom(from.FlipY);
  to.LocPinX.CopyFrom(from.LocPinX);
  to.LocPinY.CopyFrom(from.LocPinY);
  to.OriginX.CopyFrom(from.OriginX);
  to.OriginY.CopyFrom(from.OriginY);
}

void CopyLineFormat(CMapObject& target, const CMapObject& source) {
  target.m_LinePattern = source.m_LinePattern;
  target.m_LineWeight = source.m_LineWeight;
  target.m_LineColor = source.m_LineColor;
  target.m_LineBegin = source.m_LineBegin;
  target.m_LineEnd = source.m_LineEnd;
  target.m_LineEndSize = source.m_LineEndSize;
}

// The same six fields as in CFillFormat's assignment, but held directly by the objects, so the two
// lists have to be kept in step.
void CopyFillFormat(CMapObject& target, const CMapObject& source) {
  if (&target == &source) return;
  target.FillForegnd.CopyFrom(source.FillForegnd);
  target.m_FillPatColor = source.m_FillPatColor;
  target.m_ShadowColor = source.m_ShadowColor;
  target.m_ShadowPatColor = source.m_ShadowPatColor;
  target.m_FillPattern = source.m_FillPattern;
  target.m_ShadowPattern = source.m_ShadowPattern;
}

void CopyTextBlockCells(CTextBlockCells& target, const CTextBlockCells& source) { target = source; }

void CopyTextTransformCells(CTextTransformCells& target, const CTextTransformCells& source) { target = source; }

// Only the low byte is translated: 0x103 (centre with a higher bit set) becomes 0x101. Left and
// unknown values both give 0.
int RichEditAlignToTextAlign(int alignment) {
  int textAlign = 0;
  switch (alignment & 0xFF) {
    case 2:
      textAlign = 2;
      break;
    case 3:
      textAlign = 1;
      break;
    default:
      break;
  }
  return (alignment & ~0xFF) | textAlign;
}

// Reverses the mapping for the low byte, but drops the higher bits instead of carrying them over:
// 0x101 gives plain 3.
int TextAlignToRichEditAlign(int textAlign) {
  switch (textAlign & 0xFF) {
    case 1:
      return 3;
    case 2:
      return 2;
    default:
      return 1;
  }
}

// Bold, italic, underline and strikeout are bits 1, 2, 4 and 8 on both sides, so masking is the
// whole conversion.
DWORD TextStyleToCharEffects(int style) { return static_cast<DWORD>(style) & 0xFu; }

// With effects 5 and mask 1 the result is 1: bit 4 is set but the mask does not vouch for it.
int CharEffectsToTextStyle(DWORD effects, DWORD mask) { return static_cast<int>(effects & mask & 0xFu); }
