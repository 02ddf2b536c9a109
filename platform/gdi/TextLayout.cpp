// DrawText's layout of text in a rectangle.
#include "platform/gdi/TextLayout.h"

#include <algorithm>

namespace {

// One displayed character: its bytes, where they came from, and whether a
// prefix marks it for underlining.
struct Cell {
  // One character in the font's code page, so a double-byte character holds two bytes here. Break
  // and Ellipsize compare the whole string with a space or a slash, so a trail byte equal to one
  // of them does not match.
  std::string bytes;
  int source = -1;  // byte index in the text; -1 for an added ellipsis dot
  // Two for "&&", which shows a single '&' but covers both source bytes.
  int sourceLength = 0;
  bool underline = false;
  bool tab = false;
};
using Cells = std::vector<Cell>;

class Layout {
 public:
  Layout(UINT format, const TextLayoutFont& font, const TextMeasureFn& measure)
      : m_format(format), m_font(font), m_measure(measure) {
    int stopChars = 8;
    // With DT_TABSTOP and a count of 4 in bits 8-15, an average character width of 7 gives stops
    // 28 units apart. A count of zero falls back to 8.
    if (format & DT_TABSTOP) {
      stopChars = static_cast<int>((format >> 8) & 0xFF);
      // The tab count takes bits 8-15, so those flags are not set.
      m_format &= ~0xFF00u;
      if (stopChars == 0) stopChars = 8;
    }
    // Width and Place divide by the tab width, so it must not drop to zero for a font whose
    // average width is zero.
    m_tabWidth = std::max(1, stopChars * font.averageCharWidth);
  }

  // The flags without the tab count. LayoutText must go on with this value and not its own
  // argument: a tab count of 1 sets the same bit as DT_NOCLIP and would turn clipping off.
  UINT Format() const { return m_format; }

  // Splits a paragraph into cells, resolving prefix characters.
  Cells ToCells(std::string_view text, int offset) const {
    Cells cells;
    const bool prefixes = !(m_format & DT_NOPREFIX);
    const bool hidden = (m_format & DT_HIDEPREFIX) != 0;
    const bool tabs = (m_format & DT_EXPANDTABS) != 0;
    bool underlineNext = false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
      // A length of at least one keeps the loop moving whatever the code page reports.
      const int length = std::max(1, CodePageCharLength(m_font.codePage, p, end));
      const int at = offset + static_cast<int>(p - begin);
      // "&Open" yields four cells, the first underlined with source 1; the '&' itself gets none.
      // An '&' at the very end of the paragraph disappears, as no character follows to carry the
      // underline.
      if (prefixes && *p == '&' && !underlineNext) {
        p += 1;
        if (p < end && *p == '&') {
          cells.push_back(Cell{"&", at, 2, false, false});
          p += 1;
        } else {
          underlineNext = !hidden;
        }
        continue;
      }
      cells.push_back(Cell{std::string(p, static_cast<size_t>(length)), at, length, underlineNext,
                           tabs && *p == '\t'});
      underlineNext = false;
      p += length;
    }
    return cells;
  }

  // Width of cells[first, last) drawn from the start of a line.
  int Width(const Cells& cells, size_t first, size_t last) const {
    // Text between tabs is measured as one string. A tab moves past the current position even when
    // that is a stop: with stops every 56, both 56 and 60 go on to 112.
    int x = 0;
    std::string segment;
    for (size_t i = first; i < last; ++i) {
      if (cells[i].tab) {
        x += segment.empty() ? 0 : m_measure(segment);
        segment.clear();
        x = (x / m_tabWidth + 1) * m_tabWidth;
      } else {
        segment += cells[i].bytes;
      }
    }
    return x + (segment.empty() ? 0 : m_measure(segment));
  }

  int Width(const Cells& cells) const { return Width(cells, 0, cells.size()); }

  // Breaks a paragraph's cells into lines no wider than width where spaces
  // allow; spaces at a break are dropped.
  std::vector<Cells> Break(const Cells& cells, int width) const {
    std::vector<Cells> lines;
    if (!(m_format & DT_WORDBREAK) || (m_format & DT_SINGLELINE)) {
      lines.push_back(cells);
      return lines;
    }
    if (cells.empty()) {
      lines.emplace_back();
      return lines;
    }
    // True where a word ends just before cell k. It reads cell k - 1, so k must be at least 1.
    auto wordEnd = [&cells](size_t k) { return (k == cells.size() || cells[k].bytes == " ") && cells[k - 1].bytes != " "; };
    size_t start = 0;
    // Takes the last word end that still fits. For "aa bb cc" with room for five characters the
    // ends are 2, 5 and 8: the line is cells 0 to 5, the space is skipped and the next line starts
    // at 6.
    while (start < cells.size()) {
      size_t end = start;
      size_t firstWordEnd = cells.size();
      for (size_t k = start + 1; k <= cells.size(); ++k) {
        if (!wordEnd(k)) continue;
        if (firstWordEnd == cells.size()) firstWordEnd = k;
        if (Width(cells, start, k) > width) break;
        end = k;
      }
      // Not even the first word fits. In a paragraph of spaces there is no word end, and
      // firstWordEnd still stands at the end of the cells.
      if (end == start) end = WordOverflow(cells, start, firstWordEnd, width);
      lines.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(start),
                         cells.begin() + static_cast<std::ptrdiff_t>(end));
      start = end;
      while (start < cells.size() && cells[start].bytes == " ") ++start;
    }
    return lines;
  }

  // Where a line whose first word alone is too wide ends: inside the word
  // with DT_EDITCONTROL, otherwise after it.
  size_t WordOverflow(const Cells& cells, size_t start, size_t wordEnd, int width) const {
    if (!(m_format & DT_EDITCONTROL)) return wordEnd;
    // One cell is taken however narrow the width, or Break would loop without moving on.
    size_t end = start + 1;
    while (end < wordEnd && Width(cells, start, end + 1) <= width) ++end;
    return end;
  }

  // Truncates a line that does not fit with the ellipsis style asked for.
  void Ellipsize(Cells& line, int width) const {
    const UINT styles = DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS;
    if (!(m_format & styles) || Width(line) <= width) return;
    Cells dots(3, Cell{".", -1, 0, false, false});
    if (m_format & DT_PATH_ELLIPSIS) {
      size_t separator = line.size();
      for (size_t i = line.size(); i-- > 0;) {
        if (line[i].bytes == "\\" || line[i].bytes == "/") {
          separator = i;
          break;
        }
      }
      // The separator goes with the tail, so "C:\dir\name.txt" can become "C:\...\name.txt". When
      // separator equals the line's size there was none, and the line is cut at its end.
      if (separator < line.size()) {
        const Cells head(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(separator));
        Cells tail = dots;
        tail.insert(tail.end(), line.begin() + static_cast<std::ptrdiff_t>(separator), line.end());
        if (Width(tail) <= width) {
          line = Joined(head, LongestPrefix(head, tail, width), tail);
          return;
        }
        // Too long a last component keeps its start, truncated at the end.
        line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(separator));
      }
    }
    // If even the dots are too wide, the prefix is empty and the line is the three dots alone.
    line = Joined(line, LongestPrefix(line, dots, width), dots);
  }

  static Cells Joined(const Cells& head, size_t count, const Cells& tail) {
    Cells joined(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(count));
    joined.insert(joined.end(), tail.begin(), tail.end());
    return joined;
  }

  // The most leading cells of head that fit before tail; widths only grow
  // with more cells, so a binary search finds it.
  size_t LongestPrefix(const Cells& head, const Cells& tail, int width) const {
    size_t low = 0, high = head.size();
    while (low < high) {
      // Rounds up so that low = mid makes progress: with low 3 and high 4, rounding down would
      // give 3 again without end.
      const size_t mid = (low + high + 1) / 2;
      if (Width(Joined(head, mid, tail)) <= width) low = mid;
      else high = mid - 1;
    }
    return low;
  }

  // Runs and underlines of a line that starts at x.
  void Place(const Cells& line, int x, TextLayoutLine& out) const {
    TextLayoutRun run{std::string(), x};
    // The pen counts from the start of the line, so tab stops agree with Width whatever x the
    // alignment chose. It moves at tabs only; text since the last tab is in run.
    int pen = 0;
    for (const Cell& cell : line) {
      if (cell.tab) {
        if (!run.text.empty()) {
          pen += m_measure(run.text);
          out.runs.push_back(run);
        }
        pen = (pen / m_tabWidth + 1) * m_tabWidth;
        run = TextLayoutRun{std::string(), x + pen};
        continue;
      }
      if (cell.underline) {
        const int before = run.text.empty() ? 0 : m_measure(run.text);
        out.underlines.push_back(TextLayoutUnderline{run.x + before, m_measure(cell.bytes)});
      }
      run.text += cell.bytes;
    }
    if (!run.text.empty()) out.runs.push_back(run);
  }

 private:
  UINT m_format;
  TextLayoutFont m_font;
  const TextMeasureFn& m_measure;
  int m_tabWidth = 64;
};

}  // namespace

TextLayoutResult LayoutText(std::string_view text, const RECT& rect, UINT format, const TextLayoutFont& font,
                            const TextMeasureFn& measure) {
  TextLayoutResult result;
  const Layout layout(format, font, measure);
  format = layout.Format();
  result.clip = !(format & DT_NOCLIP);
  const bool single = (format & DT_SINGLELINE) != 0;
  const int width = rect.right - rect.left;
  const int lineHeight = font.lineHeight + ((format & DT_EXTERNALLEADING) ? font.externalLeading : 0);

  // Paragraphs: source ranges between line breaks.
  std::vector<std::pair<int, int>> paragraphs;
  const int size = static_cast<int>(text.size());
  if (single) {
    if (size > 0) paragraphs.emplace_back(0, size);
  } else {
    int start = 0;
    // "a\r\nb" gives the ranges (0, 1) and (3, 1). A lone line break gives one empty paragraph,
    // which still becomes a line.
    for (int i = 0; i < size; ++i) {
      if (text[i] != '\r' && text[i] != '\n') continue;
      paragraphs.emplace_back(start, i - start);
      if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    if (start < size) paragraphs.emplace_back(start, size - start);
  }

  int maxWidth = 0;
  for (const auto& [first, length] : paragraphs) {
    const Cells cells = layout.ToCells(text.substr(static_cast<size_t>(first), static_cast<size_t>(length)), first);
    for (Cells& line : layout.Break(cells, width)) {
      layout.Ellipsize(line, width);
      TextLayoutLine out;
      out.first = first;
      // Added dots have no source and are passed over. With an ellipsis in the middle the range
      // still runs from the first kept byte to the last, so it includes the bytes left out.
      for (const Cell& cell : line) {
        if (cell.source < 0) continue;
        if (out.length == 0) out.first = cell.source;
        out.length = cell.source + cell.sourceLength - out.first;
      }
      out.width = layout.Width(line);
      maxWidth = std::max(maxWidth, out.width);
      int x = rect.left;
      if (format & DT_CENTER) x = rect.left + (width - out.width) / 2;
      else if (format & DT_RIGHT) x = rect.right - out.width;
      layout.Place(line, x, out);
      result.lines.push_back(std::move(out));
    }
  }

  result.height = static_cast<int>(result.lines.size()) * lineHeight;
  int top = rect.top;
  if (single && (format & DT_VCENTER)) top = rect.top + (rect.bottom - rect.top - result.height) / 2;
  else if (single && (format & DT_BOTTOM)) top = rect.bottom - result.height;
  for (size_t i = 0; i < result.lines.size(); ++i) result.lines[i].y = top + static_cast<int>(i) * lineHeight;
  result.returnValue = single && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect.top + result.height : result.height;
  result.calcRect = RECT{rect.left, rect.top, rect.left + maxWidth, rect.top + result.height};
  return result;
}
