// Formatted text layout (DrawText): breaks, aligns, truncates and places
// byte-string text in a rectangle over a caller-supplied measure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

// What the layout needs to know of the selected font.
struct TextLayoutFont {
  int lineHeight = 0;         // tmHeight
  int externalLeading = 0;    // tmExternalLeading, added per line with DT_EXTERNALLEADING
  int averageCharWidth = 0;   // tmAveCharWidth, the unit of tab stops
  UINT codePage = CP_ACP;     // the font's page, so double-byte characters are never split
};

// Width in logical units of bytes drawn in the selected font (no tabs, no
// prefix characters, no line breaks).
using TextMeasureFn = std::function<int(std::string_view)>;

// A piece of a line drawn at x (logical units) on the line's y.
struct TextLayoutRun {
  std::string text;
  int x = 0;
};

// An underlined character (the one after a prefix '&'): from x, width wide.
struct TextLayoutUnderline {
  int x = 0;
  int width = 0;
};

struct TextLayoutLine {
  int first = 0;   // byte range of the source text the line came from
  int length = 0;
  int y = 0;       // top of the line
  int width = 0;   // drawn width
  std::vector<TextLayoutRun> runs;
  std::vector<TextLayoutUnderline> underlines;
};

struct TextLayoutResult {
  std::vector<TextLayoutLine> lines;
  int height = 0;       // lines times line height
  int returnValue = 0;  // DrawText's answer: the height, or with DT_VCENTER or
                        // DT_BOTTOM the offset from the rectangle's top to
                        // the bottom of the text
  RECT calcRect{};      // with DT_CALCRECT: the rectangle the text needs
  bool clip = false;    // true unless DT_NOCLIP: draw clipped to the rectangle
};

// Lays text out in rect with DrawText format flags.
//
// Lines end at CR LF, LF or CR (not with DT_SINGLELINE); a break that ends
// the text starts no further line, and empty text has no lines.
// DT_WORDBREAK breaks at spaces, dropping the spaces at the break; a word
// wider than the rectangle stays whole and overhangs, unless
// DT_EDITCONTROL breaks it by character or DT_WORD_ELLIPSIS truncates it.
// DT_END_ELLIPSIS truncates each line that does not fit with "...";
// DT_PATH_ELLIPSIS keeps the last path component and replaces what comes
// before it with "..."; DT_MODIFYSTRING is not supported (the caller's text
// is never written). Without DT_NOPREFIX '&' underlines the next character
// and "&&" is one '&' (DT_HIDEPREFIX: removed but not underlined).
// DT_EXPANDTABS expands tabs to stops of 8 average character widths (the
// count in bits 8-15 with DT_TABSTOP). DT_VCENTER and DT_BOTTOM apply with
// DT_SINGLELINE only. DT_CALCRECT keeps left and top and sets right and
// bottom to fit the widest line and every line.
TextLayoutResult LayoutText(std::string_view text, const RECT& rect, UINT format, const TextLayoutFont& font,
                            const TextMeasureFn& measure);
