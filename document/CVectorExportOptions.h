// What the EPS and PDF export commands hand to the document's vector
// export drivers after their option dialogs.
#pragma once
#include <cstdint>

#include "platform/base/WinTypes.h"

struct CVectorExportOptions {
  // 0 the whole page, 1 every object of the pages, 2 the active map view's
  // selection.
  int32_t mode = 0;
  COLORREF background = 0xFFFFFF;
  // Positions in the document's page list; not owned.
  const int32_t* pageIndexes = nullptr;
  int32_t pageCount = 0;
  // EPS: one EPS file of the active view's current page (1) or a PostScript
  // document of the listed pages (0). PDF: embed each font's file.
  BYTE option1 = 0;
  // EPS only: hatches as lines instead of pattern dictionaries.
  BYTE option2 = 0;
  // EPS only: gradients as bands instead of shading patterns.
  BYTE option3 = 0;
  // EPS only: Type 3 fonts built from the glyph outlines.
  BYTE option4 = 0;
  int32_t reserved = 0;
};
