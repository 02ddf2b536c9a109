// The fill, line and text-block records that every object or text block
// carries and of which the drawing keeps defaults; their whole-record
// copies; and the mapping of alignment and style to the rich-edit control's.
#pragma once

#include "core/CCell.h"

class CMapObject;

struct CFillFormat {
  CFillFormat() = default;
  CFillFormat(const CFillFormat& other) { *this = other; }
  CFillFormat& operator=(const CFillFormat& other);

  CByteCell FillForegnd{15};
  BYTE m_FillPatColor = 0;
  BYTE m_ShadowColor = 0;
  BYTE m_ShadowPatColor = 15;
  int m_FillPattern = 1;
  int m_ShadowPattern = 0;
};

struct CLineFormat {
  int LinePattern = 1;
  int LineWeight = 1;
  BYTE LineColor = 0;
  int LineBegin = 0;
  int LineEnd = 0;
  int LineEndSize = 2;
};

struct CTextBlockCells {
  CTextBlockCells() = default;
  CTextBlockCells(const CTextBlockCells& other) { *this = other; }
  CTextBlockCells& operator=(const CTextBlockCells& other);

  CByteCell VAlign{1};
  CDoubleCell TopMargin;
  CDoubleCell BottomMargin;
  CDoubleCell LeftMargin;
  CDoubleCell RightMargin;
  // 0 no background, otherwise a palette index plus one.
  CByteCell TextBkgnd;
};

// Whole-block copies between map objects; each cell takes value, formula
// text and flags.
void CopyTransformCells(CMapObject& target, const CMapObject& source);
void CopyLineFormat(CMapObject& target, const CMapObject& source);
void CopyFillFormat(CMapObject& target, const CMapObject& source);
void CopyTextBlockCells(CTextBlockCells& target, const CTextBlockCells& source);

// The seven text transform cells of a text block, in this order.
struct CTextTransformCells {
  CTextTransformCells() = default;
  CTextTransformCells(const CTextTransformCells& other) { *this = other; }
  CTextTransformCells& operator=(const CTextTransformCells& other);

  CDoubleCell TextWidth;
  CDoubleCell TextHeight;
  CDoubleCell TextAngle;
  CDoubleCell TextPinX;
  CDoubleCell TextPinY;
  CDoubleCell TextLocPinX;
  CDoubleCell TextLocPinY;
};
void CopyTextTransformCells(CTextTransformCells& target, const CTextTransformCells& source);

// Rich-edit paragraph alignment (1 left, 2 right, 3 centre) to HAlign in the
// low byte; the bits above it are kept.
int RichEditAlignToTextAlign(int alignment);
// HAlign (low byte) to the rich-edit alignment.
int TextAlignToRichEditAlign(int textAlign);
// The four style bits as character effects; others dropped.
DWORD TextStyleToCharEffects(int style);
// Each of the four bits set only when both the effects and the mask have it.
int CharEffectsToTextStyle(DWORD effects, DWORD mask);
