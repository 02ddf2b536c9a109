// The layout a text block last drew with, and everything that layout was
// made from: the drawing lays the text out again only when one of them
// differs.
#pragma once

#include <vector>

#include "core/CDoublePoint.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextMeasure.h"
#include "platform/base/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/FontTypes.h"

// Each input of a layout on a measuring DC, as the layout reads it. Numbers
// compare bit for bit, so that no two inputs that could lay out apart (a
// negative zero, say) count as one.
struct CTextLayoutInputs {
  struct Run {
    int start = 0;
    int end = 0;
    int size = 0;
    LOGFONT font{};  // the run's font as the layout makes it, before its height
  };
  struct Paragraph {
    int start = 0;
    int end = 0;
    double leftIndent = 0.0;
    double firstIndent = 0.0;
    double rightIndent = 0.0;
    int align = 0;
  };
  CString text;
  // Width, height and the left, right, top and bottom margins of the box.
  double box[6] = {};
  int verticalAlign = 0;
  textmeasure::Resolution resolution{};
  CDC::TextMeasureKey measuring;
  std::vector<Run> runs;
  std::vector<Paragraph> paragraphs;

  // Reads them afresh, keeping the lists' room.
  void Gather(const CTextBlock& block, const textmeasure::TextSpans& spans, const CString& text,
              const CDC::TextMeasureKey& dc);
  bool operator==(const CTextLayoutInputs& other) const;
};

struct CKeptTextLayout {
  CTextLayoutInputs inputs;
  std::vector<CTextPiece> pieces;
  CDoublePoint textMin;
  CDoublePoint textMax;
};
