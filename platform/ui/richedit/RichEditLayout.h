// The rich-edit control's layout and painting (private to the layer), one text block per paragraph.
#pragma once

#include <QTextDocument>
#include <memory>
#include <vector>

#include "platform/base/CRtfDocument.h"
#include "platform/ui/UiTypes.h"

class QImage;

namespace ui::richedit {

struct LineInfo {
  int start;  // position of the line's first character
  int length;  // characters on the line, without the paragraph mark
  int top;
  int height;
};

class CRichEditLayout {
 public:
  // wrapWidth in pixels; a negative width lays every paragraph out on as
  // few lines as its marks allow.
  void Build(const CRtfDocument& document, const RichCharFormat& emptyFormat, int wrapWidth);

  int Height() const { return m_height; }
  int Width() const { return m_width; }
  const std::vector<LineInfo>& Lines() const { return m_lines; }
  int LineFromPosition(int position) const;
  // The top-left corner of the character cell at position, and its line's height.
  POINT PointFromPosition(int position, int* lineHeight = nullptr) const;
  int PositionFromPoint(POINT point) const;

  // Paints into image with the layout's origin at origin; the selection is
  // drawn highlighted when not empty.
  void Paint(QImage& image, const RECT& clip, POINT origin, int selStart, int selEnd, COLORREF background) const;

 private:
  std::unique_ptr<QTextDocument> m_document;
  std::vector<LineInfo> m_lines;
  int m_height = 0;
  int m_width = 0;
};

}  // namespace ui::richedit
