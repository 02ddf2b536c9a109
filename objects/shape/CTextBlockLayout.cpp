// Laying a text block's text out into lines: pieces, line breaks, the size
// queries built on them, fonts for a run and the caret position.
#include "objects/shape/CTextBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/shape/TextMeasure.h"
#include "platform/gdi/CDC.h"

using namespace textmeasure;

namespace {

// Width, height and ascent gathered from pieces not yet on a line.
struct Pending {
  double width = 0.0;
  double height = 0.0;
  double ascent = 0.0;
  // Tells a gathered piece of zero width from nothing gathered at all, which the sums alone can't
  // show.
  bool any = false;

  // Pieces on one line sit side by side, so widths add up while height and ascent take the
  // largest: 40 by 12 and 25 by 16 give 65 by 16.
  void Add(double w, double h, double a) {
    width += w;
    height = std::max(height, h);
    ascent = std::max(ascent, a);
    any = true;
  }
  void Clear() { *this = Pending(); }
};

// The position is the exclusive end of the piece's text; its start is the position of the piece
// before it in the list. A head covers no text, or just the newline it stands for.
CTextPiece* NewPiece(int position, double width, double height, double ascent, WORD flags) {
  auto* piece = new CTextPiece;
  piece->position = position;
  piece->width = width;
  piece->height = height;
  piece->ascent = ascent;
  piece->flags = flags;
  return piece;
}

// A room in pixels as GetTextExtentExPoint takes it.
int PixelRoom(double pixels) {
  // The negated test sends NaN to 0 as well. The cap below keeps the cast to int defined for very
  // wide boxes.
  if (!(pixels > 0.0)) return 0;
  return static_cast<int>(std::min(pixels, static_cast<double>(INT_MAX / 2)));
}

}  // namespace

void ZeroLogFont(LOGFONT* logFont) {
  if (logFont != nullptr) std::memset(logFont, 0, sizeof(LOGFONT));
}

// Pixels per millimetre are rounded to a whole number before the division: 96 dpi gives 3.78, then
// 4, then 0.4. Below 12.7 dpi the result is 0.
double PixelsPerTenthMillimeter(double dpi) { return std::floor(dpi / 25.4 + 0.5) / 10.0; }

// Leaves lfHeight alone, since it depends on the resolution; the layout code sets it right after
// this call. Fields not set here keep their values, so the structure must be zeroed beforehand.
void CTextBlock::MakeLogFont(LOGFONT* logFont, const CCharRun& run) const {
  const BYTE style = run.Style.GetValue();
  logFont->lfWeight = (style & TextStyleBold) != 0 ? 700 : 400;
  logFont->lfItalic = (style & TextStyleItalic) != 0 ? 1 : 0;
  logFont->lfUnderline = (style & TextStyleUnderline) != 0 ? 1 : 0;
  logFont->lfStrikeOut = (style & TextStyleStrikeOut) != 0 ? 1 : 0;
  const CDrawing* drawing = GetDrawing();
  const CFontEntry& entry = drawing != nullptr ? drawing->GetUsableFont(run.Font.GetValue()) : CFontEntry::Default();
  // The name is copied by length and at most one byte short of the array, so a zero byte ends it
  // even when the face name is too long.
  std::memset(logFont->lfFaceName, 0, sizeof(logFont->lfFaceName));
  const int length = std::min<int>(entry.GetFaceNameLength(), sizeof(logFont->lfFaceName) - 1);
  std::memcpy(logFont->lfFaceName, entry.m_FaceName, static_cast<std::size_t>(length));
  logFont->lfCharSet = entry.m_Charset;
}

// The charset's code page is worked out where lead bytes are tested
// (CodePageOfCharset), per call: no process-wide locale is changed.
CFont* CTextBlock::SelectFontForCharset(COutputDevice* device, CFont* font, CFont* previous, LOGFONT* logFont) {
  if (device == nullptr || font == nullptr || logFont == nullptr) return nullptr;
  // GDI doesn't delete a font that is selected into a DC, so the earlier font goes back in before
  // the reused CFont drops its handle and takes a new one.
  if (previous != nullptr) device->SelectFont(previous);
  font->DeleteObject();
  font->CreateFontIndirect(logFont);
  return device->SelectFont(font);
}

namespace {

// What every pass of one layout measures with. None of it changes while
// the text is laid out, so it is worked out once per layout: the device's
// measuring DC (null for none), the resolution and the runs' spans.
struct Measuring {
  COutputDevice* device;
  CDC* dc;
  Resolution resolution;
  // Held by reference, so the spans must outlive the pass; the callers keep them in a local or in
  // a temporary that lives until the call returns.
  const TextSpans& spans;
};

// Cuts the text into pieces in text order and leaves the wrapping to BreakPieces. A newline piece
// doubles as the head of the line after it: "ab\ncd" gives a head at 0, text to 2, a newline head
// at 3 and text to 5. On return logFont holds the font of the last run.
void SplitPieces(CTextBlock& block, CTextLineArray& list, const CString& text, const Measuring& measuring,
                 LOGFONT* logFont) {
  LOGFONT local{};
  if (logFont == nullptr) logFont = &local;
  COutputDevice* device = measuring.device;
  const int length = text.GetLength();
  CTextPiece* first = NewPiece(0, 0.0, 0.0, 0.0, TextPieceFlag::ParagraphHead);
  list.Add(first);
  const Resolution resolution = measuring.resolution;
  const double perX = resolution.PixelsPerUnitX();
  const double perY = resolution.PixelsPerUnitY();
  const std::vector<ParaSpan>& paragraphs = measuring.spans.paragraphs;
  std::size_t paragraph = 0;
  int position = 0;
  CDC* dc = measuring.dc;
  CRunFontScope fonts(block, device);
  for (const CharSpan& span : measuring.spans.runs) {
    block.MakeLogFont(logFont, *span.run);
    logFont->lfHeight = FontHeightFor(span.run->Size.GetValue(), resolution.y);
    fonts.Select(logFont);
    // The metrics belong to the font selected at the moment, so they are read after Select. GDI
    // adds tmOverhang to a string's extent for some synthesized fonts, and it is taken off again
    // when a width is worked out.
    const TEXTMETRIC metrics = MetricsOf(device);
    const double leading = metrics.tmExternalLeading / perY;
    const double ascent = metrics.tmAscent / perY;
    const double overhang = metrics.tmOverhang;
    auto heightOf = [&](CSize extent) { return extent.cy / perY + leading; };
    // The run's text is measured once: its cumulative extents give every
    // piece's width, since each measure realizes the font again.
    position = std::max(position, span.start);
    // A two-byte character begun in the run before may already have taken this run's first byte;
    // from then lies past span.start.
    const int from = position;
    const int to = std::min(length, span.end + 1);  // a pair may cross the end
    std::vector<int> cumulative(static_cast<std::size_t>(std::max(to - from, 0)));
    CSize lineExtent(0, 0);
    if (dc != nullptr && to > from) {
      SIZE size{};
      int fit = 0;
      dc->GetTextExtentExPoint(text.c_str() + from, to - from, 0, &fit, cumulative.data(), &size);
      lineExtent = CSize(size);
    } else {
      // With no DC or no text to measure, a newline supplies the line height.
      lineExtent = ExtentOf(device, CString('\n'), 0, 1);
    }
    // Takes a range's width as the difference of two cumulative extents: with from at 10, the
    // range 12 to 15 is cumulative[4] less cumulative[1]. The range must not be empty. With a DC,
    // the height is that of the whole run.
    auto extentOf = [&](int start, int end) {
      if (dc == nullptr) return ExtentOf(device, text, start, end - start);
      const int before = start > from ? cumulative[static_cast<std::size_t>(start - from - 1)] : 0;
      return CSize(cumulative[static_cast<std::size_t>(end - from - 1)] - before, lineExtent.cy);
    };
    // Gives an empty text one line as high as its font. If the line has pieces, BreakPieces resets
    // this height when it meets the first of them.
    first->width = 0.0;
    first->height = heightOf(lineExtent);
    first->ascent = ascent;
    if (length == 0) break;

    WORD runFlag = TextPieceFlag::RunStart;
    const UINT codePage = CodePageOfCharset(logFont->lfCharSet);
    // Only the run's first piece carries RunStart, which tells BreakPieces to look up the run
    // again.
    auto add = [&](int end, double width, double height, WORD flags) {
      list.Add(NewPiece(end, width, height, ascent, static_cast<WORD>(flags | runFlag)));
      runFlag = 0;
    };
    int pending = position;
    auto flushText = [&](int end) {
      if (end <= pending) return;
      const CSize extent = extentOf(pending, end);
      add(end, (extent.cx - overhang) / perX, heightOf(extent), TextPieceFlag::Text);
    };
    while (position < span.end) {
      const int bytes = CharBytes(codePage, text, position, length);
      WORD kind = 0;
      // Only single-byte characters are compared with the separators, so the second byte of a pair
      // can't be taken for one.
      if (bytes == 1) {
        switch (text[position]) {
          case '\t': kind = TextPieceFlag::Tab; break;
          case '\n': kind = TextPieceFlag::LineBreak; break;
          case ' ': kind = TextPieceFlag::Spaces; break;
          case '-': kind = TextPieceFlag::Hyphen; break;
          default: break;
        }
      }
      if (kind == 0) {
        // The character joins the text open since pending. The max keeps the loop moving if
        // CharBytes gives 0.
        position += std::max(bytes, 1);
        continue;
      }
      // Text before the separator must be added first, because a piece's start is read from the
      // piece before it.
      flushText(position);
      const int next = position + 1;
      const CSize extent = extentOf(position, next);
      if (kind == TextPieceFlag::LineBreak) {
        WORD flags = TextPieceFlag::LineBreak | TextPieceFlag::LineHead;
        // A newline that reaches the end of the paragraph's span opens the next paragraph, whose
        // first-line indent then applies. Within the last paragraph newlines give plain line
        // heads.
        if (paragraph + 1 < paragraphs.size() && next >= paragraphs[paragraph].end) {
          flags = TextPieceFlag::LineBreak | TextPieceFlag::ParagraphHead;
          ++paragraph;
        }
        add(next, 0.0, heightOf(extent), flags);
      } else {
        const double width = (extent.cx - overhang) / perX;
        CTextPiece* last = list[list.GetSize() - 1];
        // Spaces of one run in a row make one piece; a new run keeps its
        // own piece so that its font is selected where it starts.
        if (kind == TextPieceFlag::Spaces && runFlag == 0 && (last->flags & TextPieceFlag::Spaces) != 0 &&
            last->position == position) {
          last->width += width;
          last->position = next;
        } else {
          // A hyphen also counts as text, so it wraps like a word, while its own flag allows a
          // break after it.
          add(next, width, heightOf(extent),
              kind == TextPieceFlag::Hyphen ? static_cast<WORD>(TextPieceFlag::Hyphen | TextPieceFlag::Text) : kind);
        }
      }
      position = next;
      pending = next;
    }
    // Text still open is closed here, because the next run is measured with another font.
    flushText(position);
  }
}

// Gathers spaces and words until one is complete, when commit adds it to the head of its line. If
// a piece overruns the room, a LineHead is inserted and the walk goes on from there, so later
// pieces are measured against the new line. With wrap 0 no head is inserted; just line sizes and
// tab widths are worked out. On return a head's width and height are those of its line.
void BreakPieces(CTextBlock& block, CTextLineArray& list, const CString& text, double width,
                 const Measuring& measuring, int wrap) {
  LOGFONT logFont;
  ZeroLogFont(&logFont);
  SplitPieces(block, list, text, measuring, &logFont);
  // An empty text has just its head, which keeps the height SplitPieces gave it.
  if (list.GetSize() <= 1) return;

  COutputDevice* device = measuring.device;
  const Resolution resolution = measuring.resolution;
  const double perX = resolution.PixelsPerUnitX();
  const double scale = resolution.scale;
  const std::vector<CharSpan>& runs = measuring.spans.runs;
  const std::vector<ParaSpan>& paragraphs = measuring.spans.paragraphs;
  CDC* dc = measuring.dc;
  CRunFontScope fonts(block, device);

  int head = 0;
  // Index of the last piece after which this line may break. 0 means none, as index 0 is the first
  // head.
  int breakAt = 0;
  int paragraph = -1;
  // Fonts are selected only when a piece has to be cut, and -1 makes the first cut select one.
  int selectedRun = -1;
  int currentRun = 0;
  UINT codePage = CodePageOfCharset(logFont.lfCharSet);
  double overhang = 0.0;
  Pending spaces;
  Pending word;
  double indent = 0.0;
  double available = std::max(width, 0.0);
  const double step = 127.0 * scale;

  // Compares the line's first piece with available, so it must run before available is worked out
  // for the next line.
  auto isLoneWideTab = [&] {
    return head + 1 < list.GetSize() && (list[head + 1]->flags & TextPieceFlag::Tab) != 0 &&
           list[head + 1]->width > available;
  };
  // Moves the finished word and the spaces before it onto the line. Spaces with no word after them
  // stay pending and are dropped at the next head, so trailing spaces add no width; on a line with
  // nothing else they do count. The last flag marks the call after the loop, where no head follows
  // to zero a lone wide tab.
  auto commit = [&](bool last) {
    CTextPiece* line = list[head];
    if (spaces.any && (word.any || line->width == 0.0)) {
      word.Add(spaces.width, spaces.height, spaces.ascent);
      spaces.Clear();
    }
    if (!word.any) return;
    if (!(last && line->width == 0.0 && isLoneWideTab())) line->width += word.width;
    line->height = std::max(line->height, word.height);
    line->ascent = std::max(line->ascent, word.ascent);
    word.Clear();
  };

  for (int i = 0; i < list.GetSize(); ++i) {
    CTextPiece* piece = list[i];
    const bool afterHyphen = i > 0 && (list[i - 1]->flags & TextPieceFlag::Hyphen) != 0;
    // A word is complete before a head, before spaces and after a hyphen. It must be on the line
    // before the room is tested for this piece.
    if (piece->IsLineHead() || (piece->flags & TextPieceFlag::Spaces) != 0 || afterHyphen) commit(false);
    // Positions are exclusive ends, so position - 1 is the piece's last character. Inserted heads
    // lack RunStart and leave the run as it is.
    if ((piece->flags & TextPieceFlag::RunStart) != 0) currentRun = SpanAt(runs, piece->position - 1);

    if (piece->IsLineHead()) {
      CTextPiece* line = list[head];
      // A tab wider than the room and alone on its line counts as no width, so it can't widen the
      // measured text.
      if (i > 0 && isLoneWideTab() && line->width == list[head + 1]->width) line->width = 0.0;
      if ((piece->flags & TextPieceFlag::ParagraphHead) != 0 && paragraph + 1 < static_cast<int>(paragraphs.size()))
        ++paragraph;
      const CParaRun& format = *paragraphs[static_cast<std::size_t>(std::max(paragraph, 0))].run;
      indent = format.LeftInd.GetValue();
      if ((piece->flags & TextPieceFlag::ParagraphHead) != 0) indent += format.FirstInd.GetValue();
      // The first-line indent narrows just the paragraph's first line: width 1000, left 100, first
      // 50, right 100 and scale 1 leave 750, then 800 on the lines after it.
      available = std::max(width - (indent + format.RightInd.GetValue()) * scale, 0.0);
      if (!std::isfinite(available)) available = 0.0;
      head = i;
      breakAt = 0;
      spaces.Clear();
      continue;
    }
    // A newline head brings a height for the case of an empty line. Once a piece follows, the
    // line's size comes from its pieces instead.
    if (i == head + 1) {
      list[head]->width = 0.0;
      list[head]->height = 0.0;
    }
    if ((piece->flags & TextPieceFlag::Spaces) != 0) {
      // Spaces that open a line are no break point, as nothing has been put on the line yet.
      if (list[head]->width > 0.0) breakAt = i;
      spaces.Add(piece->width, piece->height, piece->ascent);
      continue;
    }

    const double x = spaces.width + list[head]->width + word.width;
    const bool tab = (piece->flags & TextPieceFlag::Tab) != 0;
    if (tab) {
      // Tab stops lie 127 * scale apart, counted from the unindented edge. With scale 1 and s at
      // 300 the next stop is 381, so the tab is 81 wide; exactly on a stop, at 254, it takes a
      // full 127. The width depends on x and is worked out again if the tab moves to another line.
      const double s = indent * scale + x;
      piece->width = std::floor(s / step) * step + step - s;
    }
    // Overruns up to a thousandth of the room are let through, 0.8 in a room of 800, so that small
    // rounding differences don't force a break.
    if (wrap != 0 && x + piece->width - available > 0.001 * available) {
      if ((piece->flags & (TextPieceFlag::Text | TextPieceFlag::Tab)) != 0 && breakAt > 0) {
        // What is pending lies at or after breakAt, and the words in it are walked again from the
        // new head; keeping them would count them on both lines.
        spaces.Clear();
        word.Clear();
        list.InsertAt(breakAt + 1, NewPiece(list[breakAt]->position, 0.0, 0.0, 0.0, TextPieceFlag::LineHead));
        i = breakAt;
        continue;
      }
      // The line offers no earlier break, so the piece itself is cut, moved to a new line or left
      // to stick out.
      const int start = list[i - 1]->position;
      int fitEnd = piece->position;
      bool nothingFits = false;
      bool allFit = true;
      if (tab) {
        // A tab can't be cut. It moves to a new line unless it already opens one, where moving it
        // again would never end.
        nothingFits = x > 0.0;
        allFit = !nothingFits;
      } else {
        const int count = piece->position - start;
        if (count <= 0) continue;
        int fit = count;
        double forcedWidth = -1.0;
        if (dc != nullptr) {
          if (selectedRun != currentRun) {
            const CCharRun& run = *runs[static_cast<std::size_t>(currentRun)].run;
            block.MakeLogFont(&logFont, run);
            logFont.lfHeight = FontHeightFor(run.Size.GetValue(), resolution.y);
            fonts.Select(&logFont);
            codePage = CodePageOfCharset(logFont.lfCharSet);
            overhang = MetricsOf(device).tmOverhang;
            selectedRun = currentRun;
          }
          std::vector<int> extents(static_cast<std::size_t>(count));
          SIZE size{};
          fit = 0;
          dc->GetTextExtentExPoint(text.c_str() + start, count, PixelRoom((available - x) * perX), &fit,
                                   extents.data(), &size);
          fit = std::clamp(fit, 0, count);
          // At the start of a line one whole character is placed even if it is wider than the
          // room. Otherwise the piece would be moved to a new line again and again.
          if (fit == 0 && x <= 0.0) {
            fit = std::clamp(CharBytes(codePage, text, start, piece->position), 1, count);
            forcedWidth = (extents[static_cast<std::size_t>(fit - 1)] - overhang) / perX;
          }
          if (fit > 0 && fit < count) {
            const double partWidth =
                forcedWidth >= 0.0 ? forcedWidth : extents[static_cast<std::size_t>(fit - 1)] / perX;
            // The front part takes over the flags, RunStart included, and the rest keeps its old
            // end. A piece from 10 to 18 of which 5 bytes fit becomes a part ending at 15 and a
            // rest ending at 18; the head inserted below, also at 15, comes between them.
            CTextPiece* part = NewPiece(start + fit, partWidth, piece->height, piece->ascent, piece->flags);
            piece->flags = static_cast<WORD>(piece->flags & ~TextPieceFlag::RunStart);
            piece->width -= partWidth;
            list.InsertAt(i, part);
            piece = part;
            fitEnd = start + fit;
          }
        }
        nothingFits = fit == 0;
        allFit = fit >= count;
      }
      // A piece that fits whole and ends its line or the text needs no
      // head of its own after it: that would only add an empty line.
      const bool lineEndsNext = i + 1 >= list.GetSize() || list[i + 1]->IsLineHead() ||
                                (list[i + 1]->flags & TextPieceFlag::Spaces) != 0;
      if (!(allFit && lineEndsNext)) {
        if (nothingFits) {
          // The new head goes in front of the piece and the walk steps back onto it. On the fresh
          // line x is 0, so the next try places something.
          list.InsertAt(i, NewPiece(start, 0.0, 0.0, 0.0, TextPieceFlag::LineHead));
          --i;
          continue;
        }
        list.InsertAt(i + 1, NewPiece(fitEnd, 0.0, 0.0, 0.0, TextPieceFlag::LineHead));
      }
    }
    // Set after the fit test, so that a hyphen that overruns isn't taken as its own break point.
    if ((piece->flags & TextPieceFlag::Hyphen) != 0) breakAt = i;
    word.Add(piece->width, piece->height, piece->ascent);
  }
  // No head follows the last line to trigger its commit.
  commit(true);
}

}  // namespace

void CTextBlock::SplitIntoPieces(CTextLineArray& list, const CString& text, COutputDevice* device, LOGFONT* logFont) {
  const TextSpans spans(*this, text.GetLength());
  SplitPieces(*this, list, text, Measuring{device, MeasuringDC(device), ResolutionOf(*this), spans}, logFont);
}

void CTextBlock::BreakLines(CTextLineArray& list, const CString& text, double width, COutputDevice* device,
                            int wrap) {
  const TextSpans spans(*this, text.GetLength());
  BreakPieces(*this, list, text, width, Measuring{device, MeasuringDC(device), ResolutionOf(*this), spans}, wrap);
}

void CTextBlock::Layout(const CString& text, double boxWidth, COutputDevice* device, CDoublePoint* topLeft,
                        CDoublePoint* bottomRight, int wrap) {
  LayoutOver(TextSpans(*this, text.GetLength()), text, boxWidth, device, topLeft, bottomRight, wrap);
}

void CTextBlock::LayoutOver(const TextSpans& spans, const CString& text, double boxWidth, COutputDevice* device,
                            CDoublePoint* topLeft, CDoublePoint* bottomRight, int wrap) {
  const Resolution pageResolution = ResolutionOf(*this);
  const double scale = pageResolution.scale;
  const double leftMargin = LeftMargin.GetValue() * scale;
  double available = boxWidth - leftMargin - RightMargin.GetValue() * scale;
  if (!(available > 0.0) || !std::isfinite(available)) available = 0.0;
  // BreakPieces appends to the list, so the lines of an earlier layout must go first.
  DeleteLines();
  CDC* dc = MeasuringDC(device);
  if (dc == nullptr) {
    m_ScreenLayout = 1;
    CScreenDC screen;
    CGdiOutputDevice screenDevice(screen.Get());
    CResolutionScope resolutions(GetPageContext(), ScreenResolutionX(), ScreenResolutionY());
    // The screen's resolutions stand in for the page's from here on.
    BreakPieces(*this, m_Lines, text, available,
                Measuring{&screenDevice, MeasuringDC(&screenDevice), ResolutionOf(*this), spans}, wrap);
  } else {
    m_ScreenLayout = 0;
    BreakPieces(*this, m_Lines, text, available, Measuring{device, dc, pageResolution, spans}, wrap);
  }

  const std::vector<ParaSpan>& paragraphs = spans.paragraphs;
  int paragraph = -1;
  double total = 0.0;
  double left = 0.0;
  double right = 0.0;
  bool firstLine = true;
  for (int i = 0; i < m_Lines.GetSize(); ++i) {
    CTextPiece* line = m_Lines[i];
    if (!line->IsLineHead()) continue;
    total += line->height;
    const bool starts = (line->flags & TextPieceFlag::ParagraphHead) != 0;
    if (starts && paragraph + 1 < static_cast<int>(paragraphs.size())) ++paragraph;
    const CParaRun& format = *paragraphs[static_cast<std::size_t>(std::max(paragraph, 0))].run;
    const double leftIndent = format.LeftInd.GetValue();
    const double firstIndent = format.FirstInd.GetValue();
    const double rightIndent = format.RightInd.GetValue();
    double w = line->width;
    const double indent = (starts ? leftIndent + firstIndent : leftIndent) * scale;
    const double room = std::max(available - (rightIndent * scale + indent), 0.0);
    double x = leftMargin + indent;
    // Without wrapping a line isn't aligned; its extent takes in the indents, so the size queries
    // return a width with space for them.
    if (wrap == 0) {
      w += (leftIndent + firstIndent + rightIndent) * scale;
    } else if (format.HAlign.GetValue() == TextAlignCenter) {
      // With a room of 800 a line of 600 moves by 100, while one of 900 stays at its left edge.
      x += std::max(room - w, 0.0) / 2.0;
    } else if (format.HAlign.GetValue() == TextAlignRight) {
      x += std::max(room - w, 0.0);
    }
    line->width = x;
    // The first line sets both bounds outright; starting from 0 would stretch the box to the
    // origin.
    if (firstLine || x < left) left = x;
    if (firstLine || x + w > right) right = x + w;
    firstLine = false;
  }
  if (topLeft == nullptr || bottomRight == nullptr) return;
  const double boxHeight = TextHeight.GetValue();
  const double topMargin = TopMargin.GetValue() * scale;
  const double bottomMargin = BottomMargin.GetValue() * scale;
  // With a box height of 500, a total of 200, margins of 20 and 40 and scale 1, the top is 20, or
  // 140 when centred, or 260 at the bottom.
  double top = topMargin;
  if (VerticalAlign.GetValue() == 1) {
    top = (topMargin - bottomMargin + (boxHeight - total)) / 2.0;
  } else if (VerticalAlign.GetValue() == 2) {
    top = (boxHeight - total) - bottomMargin;
  }
  *topLeft = CDoublePoint(left, top);
  *bottomRight = CDoublePoint(right, top + total + 0.075 * total);
}

// Keeps the corners in m_TextMin and m_TextMax, which CharPositionAt and the pixel sizes read
// later. The lines are freed again once measured.
CDoublePoint* CTextBlock::GetLayoutSize(CDoublePoint* out, int wrap) {
  Layout(GetText(), TextWidth.GetValue(), nullptr, &m_TextMin, &m_TextMax, wrap);
  DeleteLines();
  const double scale = ResolutionOf(*this).scale;
  out->x = (m_TextMax.x - m_TextMin.x) + (LeftMargin.GetValue() + RightMargin.GetValue()) * scale;
  out->y = (m_TextMax.y - m_TextMin.y) + (TopMargin.GetValue() + BottomMargin.GetValue()) * scale;
  return out;
}

// Measures any text in the block's own formats, with wrapping on, and leaves m_TextMin and
// m_TextMax alone. Lines from an earlier layout are lost.
double CTextBlock::GetTextHeightFor(const CString& text, double width) {
  CDoublePoint topLeft;
  CDoublePoint bottomRight;
  Layout(text, width, nullptr, &topLeft, &bottomRight, 1);
  DeleteLines();
  const double scale = ResolutionOf(*this).scale;
  return (bottomRight.y - topLeft.y) + (TopMargin.GetValue() + BottomMargin.GetValue()) * scale;
}

// The width passed in includes the margins: LayoutOver takes them off and they are added back to
// the result.
double CTextBlock::GetTextWidthFor(const CString& text, double width, int wrap) {
  CDoublePoint topLeft;
  CDoublePoint bottomRight;
  Layout(text, width, nullptr, &topLeft, &bottomRight, wrap);
  DeleteLines();
  const double scale = ResolutionOf(*this).scale;
  return (bottomRight.x - topLeft.x) + (LeftMargin.GetValue() + RightMargin.GetValue()) * scale;
}

double CTextBlock::MeasureTextWidth(const CString& text, double layoutWidth, bool breakLines) {
  return GetTextWidthFor(text, layoutWidth, breakLines ? 1 : 0);
}

double CTextBlock::MeasureTextHeight(const CString& text, double width) { return GetTextHeightFor(text, width); }

// Finds the line by height, the piece by its right edge, then the character by walking back from
// that edge. The result is a byte index from 0 to the text's length. m_TextMin and m_TextMax must
// be filled beforehand, as GetLayoutSize does.
int CTextBlock::CharPositionAt(CDoublePoint point) {
  const CString text = GetText();
  const int length = text.GetLength();
  if (length == 0 || point.y < m_TextMin.y) return 0;
  if (point.y > m_TextMax.y) return length;

  CScreenDC screen;
  CGdiOutputDevice device(screen.Get());
  Layout(text, TextWidth.GetValue(), &device, nullptr, nullptr, 1);
  const int count = m_Lines.GetSize();
  int line = -1;
  double y = m_TextMin.y;
  // Stops at the first line whose bottom lies below the point; if none does, the last line is
  // taken.
  for (int i = 0; i < count; ++i) {
    if (!m_Lines[i]->IsLineHead()) continue;
    line = i;
    y += m_Lines[i]->height;
    if (y > point.y) break;
  }
  if (line < 0) {
    DeleteLines();
    return 0;
  }
  int answer = m_Lines[line]->position;
  // For a head this is the line's left edge, set by the layout. A point to the left of it gets the
  // start of the line.
  double x = m_Lines[line]->width;
  int hit = -1;
  if (point.x >= x) {
    for (int i = line + 1; i < count && !m_Lines[i]->IsLineHead(); ++i) {
      x += m_Lines[i]->width;
      if (point.x >= x) {
        // Each piece passed moves the answer to its end, so a point beyond the last piece gets the
        // end of the line.
        answer = m_Lines[i]->position;
      } else {
        hit = i;
        break;
      }
    }
  }
  if (hit >= 0) {
    const CTextPiece* piece = m_Lines[hit];
    const int start = m_Lines[hit - 1]->position;
    const int end = std::clamp(piece->position, 0, length);
    const Resolution resolution = ResolutionOf(*this);
    double lastWidth = 0.0;
    int after = end;
    if ((piece->flags & TextPieceFlag::Tab) != 0) {
      x -= piece->width;
      answer = std::max(start, end - 1);
      lastWidth = piece->width;
    } else if (start < end) {
      const std::vector<CharSpan> runs = CharSpans(*this, length);
      // A piece belongs to one run, so the font of its last character serves for the whole piece.
      const CCharRun& run = *runs[static_cast<std::size_t>(SpanAt(runs, end - 1))].run;
      LOGFONT logFont;
      ZeroLogFont(&logFont);
      MakeLogFont(&logFont, run);
      logFont.lfHeight = FontHeightFor(run.Size.GetValue(), resolution.y);
      CRunFontScope fonts(*this, &device);
      fonts.Select(&logFont);
      const UINT codePage = CodePageOfCharset(logFont.lfCharSet);
      const double overhang = MetricsOf(&device).tmOverhang;
      // Character starts, so that the caret steps back by whole characters.
      std::vector<int> starts;
      for (int p = start; p < end;) {
        starts.push_back(p);
        p += std::max(1, CharBytes(codePage, text, p, end));
      }
      // x starts at the piece's right edge and drops by one character's width a turn, until the
      // point is no longer left of it.
      for (std::size_t c = starts.size(); c-- > 0;) {
        after = c + 1 < starts.size() ? starts[c + 1] : end;
        const CSize extent = ExtentOf(&device, text, starts[c], after - starts[c]);
        lastWidth = (extent.cx - overhang) / resolution.PixelsPerUnitX();
        x -= lastWidth;
        answer = starts[c];
        if (point.x >= x) break;
      }
    }
    // The caret goes to the nearer side: for a character from 100 to 120, a point at 109 gives its
    // start and 110 its end.
    if (point.x >= x + lastWidth / 2.0) answer = after;
  }
  DeleteLines();
  return answer;
}

namespace {

// A measure in whole pixels; a text or margin that is not a number (a
// damaged cell) measures nothing rather than an undefined int.
int TextBlockWholePixels(double pixels) {
  if (std::isnan(pixels)) return 0;
  // The cast drops the fraction, so callers that want rounding add 0.5 first. The clamp keeps
  // infinite values within int.
  return static_cast<int>(std::clamp(pixels, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

// Uses the corners last stored in the block. At 96 dpi a text 1000 wide with margins of 20 and 20
// gives 1040 * 0.4 + 0.5, cut to 416.
int CTextBlock::GetWidthInPixels(double dpi) {
  return TextBlockWholePixels(((m_TextMax.x - m_TextMin.x) + LeftMargin.GetValue() + RightMargin.GetValue()) *
                                  PixelsPerTenthMillimeter(dpi) +
                              0.5);
}

int CTextBlock::GetHeightInPixels(double dpi) {
  return TextBlockWholePixels(((m_TextMax.y - m_TextMin.y) + TopMargin.GetValue() + BottomMargin.GetValue()) *
                                  PixelsPerTenthMillimeter(dpi) +
                              0.5);
}

// Edges are cut to whole pixels, not rounded: at 96 dpi a margin of 21 is 8.4 pixels and takes top
// from 10 to 18 and bottom from 100 to 91. A margin of zero or less leaves its edge alone.
void CTextBlock::DeflateByMargins(RECT* rect, double dpi) const {
  const double k = PixelsPerTenthMillimeter(dpi);
  auto whole = [](double v) { return static_cast<LONG>(TextBlockWholePixels(v)); };
  if (TopMargin.GetValue() > 0.0) rect->top = whole(rect->top + TopMargin.GetValue() * k);
  if (LeftMargin.GetValue() > 0.0) rect->left = whole(rect->left + LeftMargin.GetValue() * k);
  if (BottomMargin.GetValue() > 0.0) rect->bottom = whole(rect->bottom - BottomMargin.GetValue() * k);
  if (RightMargin.GetValue() > 0.0) rect->right = whole(rect->right - RightMargin.GetValue() * k);
}
