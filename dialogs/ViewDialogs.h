// The dialogs the map view's commands open, with the values the view fills
// in before the run and reads after it. Until the dialogs themselves are
// built, each runs as a stand-in: nothing is shown and Cancel is answered
// unless a test scripts the user (CStandInDialog).
#pragma once

#include "dialogs/StandInDialog.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CWnd;

// Line Properties. Values and changed switches in the order pattern,
// weight, colour, begin arrow, end arrow, arrow size.
class CLinePropDialog : public CStandInDialog<CLinePropDialog> {
 public:
  static constexpr UINT IDD = 179;
  int m_Values[6] = {};
  int m_Changed[6] = {};
  const COLORREF* m_pPalette = nullptr;
  int m_nPaletteSize = 0;
  int m_nOpenList = 0;  // 0 none, 1 line styles, 2 line widths, 4 begin arrows
};

// Fill and Shadow. Values and changed switches in the order fill colour,
// fill pattern colour, fill pattern, shadow colour, shadow pattern colour,
// shadow pattern.
class CFillShadowDialog : public CStandInDialog<CFillShadowDialog> {
 public:
  static constexpr UINT IDD = 201;
  int m_Values[6] = {};
  int m_Changed[6] = {};
  const COLORREF* m_pPalette = nullptr;
  int m_nPaletteSize = 0;
  const void* m_pPatternBitmaps = nullptr;  // the program's table of fill-pattern bitmaps
  int m_nPatternCount = 0;
  int m_nOpenList = 0;  // 0 none, 1 fill patterns, 2 shadow patterns
};
