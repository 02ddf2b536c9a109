// Lays the rich-edit control's text out and paints it through a toolkit text document.
#include "platform/ui/richedit/RichEditLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiFunctions.h"

namespace ui::richedit {

namespace {

// Build copies the rich-edit document into a QTextDocument, one block per paragraph, with twips
// turned into pixels, then records the size and the visual lines. The position, hit-test and paint
// methods work from that copy. Positions need no translation between the two, since both count
// UTF-16 units and one position per paragraph mark. Nothing here watches the source, so Build must
// run again after a change to text, formats or wrap width. Before the first Build the queries
// return zeros and Paint only fills the background.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

int TwipsToPixels(LONG twips) {
  // An inch is 1440 twips, so at 96 dpi 720 twips make 48 pixels. Rounding is to the nearest
  // pixel, for negative offsets too.
  return static_cast<int>(std::lround(static_cast<double>(twips) * ScreenDpi() / 1440.0));
}

QString ToQString(std::u16string_view text) {
  QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  // A line break inside a paragraph takes one position in both forms.
  s.replace(QChar(0x000B), QChar(0x2028));
  return s;
}

QTextCharFormat CharFormat(const RichCharFormat& f) {
  QTextCharFormat q;
  QFont font(QString::fromUtf8(ResolveFontFamily(f.face.c_str()).c_str()));
  // Qt rejects a pixel size of zero or less, hence the minimum. A height of 200 twips at 96 dpi
  // gives 13 pixels.
  font.setPixelSize(std::max(1, TwipsToPixels(f.height)));
  font.setBold(f.Has(CFE_BOLD));
  font.setItalic(f.Has(CFE_ITALIC));
  font.setUnderline(f.Has(CFE_UNDERLINE));
  font.setStrikeOut(f.Has(CFE_STRIKEOUT));
  font.setKerning(false);
  q.setFont(font);
  // System colours are resolved while building, so a later change of them shows only after another
  // Build.
  q.setForeground(ToQColor(f.Has(CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color));
  if (!f.Has(CFE_AUTOBACKCOLOR)) q.setBackground(ToQColor(f.backColor));
  if (f.Has(CFE_SUPERSCRIPT)) q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.Has(CFE_SUBSCRIPT)) q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  // Qt takes the offset as a percentage of the font height, so the twips cancel out: 60 over 240
  // raises the text by 25 percent. The height test also prevents a division by zero.
  if (f.offset != 0 && f.height > 0) q.setBaselineOffset(100.0 * f.offset / f.height);
  return q;
}

QTextBlockFormat BlockFormat(const RichParaFormat& p) {
  QTextBlockFormat q;
  switch (p.alignment) {
    case PFA_RIGHT: q.setAlignment(Qt::AlignRight); break;
    case PFA_CENTER: q.setAlignment(Qt::AlignHCenter); break;
    case PFA_JUSTIFY: q.setAlignment(Qt::AlignJustify); break;
    default: q.setAlignment(Qt::AlignLeft); break;
  }
  // The start indent is the first line's; the offset moves the lines after it.
  q.setLeftMargin(std::max(0, TwipsToPixels(p.startIndent + p.offset)));
  // The negative indent brings the first line back to the start indent. With a start indent and
  // offset of 360 twips each at 96 dpi, the margin is 48 pixels, the indent -24, and the first
  // line starts at 24.
  q.setTextIndent(TwipsToPixels(-p.offset));
  q.setRightMargin(std::max(0, TwipsToPixels(p.rightIndent)));
  q.setTopMargin(std::max(0, TwipsToPixels(p.spaceBefore)));
  q.setBottomMargin(std::max(0, TwipsToPixels(p.spaceAfter)));
  QList<QTextOption::Tab> tabs;
  for (LONG t : p.tabs) tabs.append(QTextOption::Tab(TwipsToPixels(t), QTextOption::LeftTab));
  q.setTabPositions(tabs);
  return q;
}

}  // namespace

void CRichEditLayout::Build(const CRtfDocument& document, const RichCharFormat& emptyFormat, int wrapWidth) {
  m_document = std::make_unique<QTextDocument>();
  m_document->setUndoRedoEnabled(false);
  // Qt's default margin would shift every coordinate away from the text's own origin.
  m_document->setDocumentMargin(0);
  QTextOption option = m_document->defaultTextOption();
  // Wrapping prefers word boundaries but splits a word wider than the line. A width of 0 still
  // wraps, at one pixel, because only negative widths turn wrapping off.
  option.setWrapMode(wrapWidth < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(TwipsToPixels(720));  // the classic half-inch default stops
  m_document->setDefaultTextOption(option);
  m_document->setTextWidth(wrapWidth < 0 ? -1 : std::max(1, wrapWidth));

  QTextCursor cursor(m_document.get());
  // Carries the latest run's format forward for empty paragraphs; emptyFormat serves those that
  // come before any run.
  RichCharFormat last = emptyFormat;
  const auto& paragraphs = document.Paragraphs();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const RichTextParagraph& paragraph = paragraphs[i];
    // A new QTextDocument already holds one empty block, which the first paragraph takes over.
    // Inserting a block for it too would push every position up by one.
    if (i > 0) cursor.insertBlock(BlockFormat(paragraph.format));
    else cursor.setBlockFormat(BlockFormat(paragraph.format));
    // An empty paragraph is as high as the text before it.
    cursor.setBlockCharFormat(CharFormat(paragraph.runs.empty() ? last : paragraph.runs.front().format));
    for (const RichTextRun& run : paragraph.runs) {
      cursor.insertText(ToQString(run.text), CharFormat(run.format));
      last = run.format;
    }
  }

  // Asking for the size completes the layout, so the line data read below is final.
  const QSizeF size = m_document->documentLayout()->documentSize();
  m_height = static_cast<int>(std::ceil(size.height()));
  m_width = static_cast<int>(std::ceil(size.width()));
  m_lines.clear();
  for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const double blockTop = layout->position().y();
    for (int l = 0; l < layout->lineCount(); ++l) {
      const QTextLine line = layout->lineAt(l);
      const int lineStart = block.position() + line.textStart();
      // A block's length includes its separator, hence the - 1: "Hello" has a block length of 6
      // and a line length of 5.
      const int length = std::min(line.textLength(), block.length() - 1 - line.textStart());
      m_lines.push_back(LineInfo{lineStart, std::max(0, length), static_cast<int>(std::floor(blockTop + line.y())),
                                 static_cast<int>(std::ceil(line.height()))});
    }
    // A block without lines still gets an entry of zero height, so that its position can be found
    // in m_lines.
    if (layout->lineCount() == 0) {
      m_lines.push_back(LineInfo{block.position(), 0, static_cast<int>(blockTop), 0});
    }
  }
}

int CRichEditLayout::LineFromPosition(int position) const {
  int result = 0;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].start <= position) result = static_cast<int>(i);
    else break;
  }
  return result;
}

POINT CRichEditLayout::PointFromPosition(int position, int* lineHeight) const {
  if (lineHeight) *lineHeight = 0;
  if (!m_document) return POINT{0, 0};
  // The count includes the final block separator, so the last valid position is count - 1, just
  // after the last character.
  const int count = m_document->characterCount();
  position = std::clamp(position, 0, std::max(0, count - 1));
  const QTextBlock block = m_document->findBlock(position);
  if (!block.isValid()) return POINT{0, 0};
  const QTextLayout* layout = block.layout();
  const int inBlock = position - block.position();
  const QTextLine line = layout->lineForTextPosition(inBlock);
  if (!line.isValid()) return POINT{static_cast<int>(layout->position().x()), static_cast<int>(layout->position().y())};
  if (lineHeight) *lineHeight = static_cast<int>(std::ceil(line.height()));
  // Line coordinates are relative to the block, so the block's place is added. The result is in
  // layout coordinates, without any scrolling.
  return POINT{static_cast<int>(std::floor(layout->position().x() + line.cursorToX(inBlock))),
               static_cast<int>(std::floor(layout->position().y() + line.y()))};
}

int CRichEditLayout::PositionFromPoint(POINT point) const {
  if (!m_document) return 0;
  const int position = m_document->documentLayout()->hitTest(QPointF(point.x, point.y), Qt::FuzzyHit);
  if (position >= 0) return position;
  // Below the last line or beyond a line's end the fuzzy hit finds nothing:
  // take the nearest line and the nearest place on it.
  if (m_lines.empty()) return 0;
  // A point above every line keeps index 0; otherwise the last line whose top is not below the
  // point wins.
  std::size_t index = 0;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].top <= point.y) index = i;
  }
  const LineInfo& info = m_lines[index];
  const QTextBlock block = m_document->findBlock(info.start);
  const QTextLine line = block.layout()->lineForTextPosition(info.start - block.position());
  if (!line.isValid()) return info.start;
  // xToCursor takes x relative to the block's layout and returns a position within the block.
  const int x = line.xToCursor(point.x - block.layout()->position().x());
  // Keeps the result on the chosen line and before its paragraph mark.
  return std::clamp(block.position() + x, info.start, info.start + info.length);
}

void CRichEditLayout::Paint(QImage& image, const RECT& clip, POINT origin, int selStart, int selEnd,
                            COLORREF background) const {
  QPainter painter(&image);
  const QRect clipRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  // The clip is in image coordinates, so clipping and filling must come before the painter is
  // translated.
  painter.setClipRect(clipRect);
  painter.fillRect(clipRect, ToQColor(background));
  if (!m_document) return;
  painter.translate(origin.x, origin.y);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
  // Drawing happens in layout coordinates, so the clip is moved back by the origin: with an origin
  // y of -40, a clip top of 0 becomes 40.
  context.clip = QRectF(clipRect.translated(-origin.x, -origin.y));
  if (selStart < selEnd) {
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(m_document.get());
    selection.cursor.setPosition(selStart);
    // KeepAnchor leaves the anchor at selStart, which makes the cursor span the selection.
    selection.cursor.setPosition(selEnd, QTextCursor::KeepAnchor);
    selection.format.setBackground(ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    selection.format.setForeground(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    context.selections.append(selection);
  }
  m_document->documentLayout()->draw(&painter, context);
}

}  // namespace ui::richedit
