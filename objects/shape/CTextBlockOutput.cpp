// A text block's text with its character formats as HTML and as an RTF
// group. User text is copied byte by byte, never used as a format.
#include "objects/shape/CTextBlock.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/NumericHelpers.h"
#include "core/PathsAndLinks.h"
#include "objects/shape/TextMeasure.h"

namespace {

// Goes through the input once, so an ampersand it writes itself is not escaped again.
void AppendHtmlEscaped(std::string& out, const char* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    switch (bytes[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "<BR>"; break;
      default: out += bytes[i]; break;
    }
  }
}

// The first entry of the list with the colour's red, green and blue; -1.
int FindColour(const CDWordArray* colours, COLORREF colour) {
  if (colours == nullptr) return -1;
  for (int i = 0; i < colours->GetSize(); ++i) {
    // The mask drops the top byte, which in a COLORREF isn't part of the colour: 0x020000FF
    // matches 0x000000FF.
    if (((*colours)[i] & 0xFFFFFF) == (colour & 0xFFFFFF)) return i;
  }
  return -1;
}

// Plain ranges don't depend on the locale, and bytes above 127 fall outside them.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

void WriteAll(FILE* file, const std::string& text) {
  // Writes by length, so a zero byte wouldn't end the output early.
  if (file != nullptr && !text.empty()) std::fwrite(text.data(), 1, text.size(), file);
}

}  // namespace

void CTextBlock::WriteHtml(FILE* file) {
  CString out;
  AppendHtml(out);
  WriteAll(file, out.Str());
}

// Gives each run a FONT element of its own with the style tags inside it. An empty text still adds
// the closing newline.
void CTextBlock::AppendHtml(CString& html) {
  const CString text = GetText();
  const int length = text.GetLength();
  const CDrawing* drawing = GetDrawing();
  std::string out;
  if (length > 0) {
    for (const textmeasure::CharSpan& span : textmeasure::CharSpans(*this, length)) {
      const CCharRun& run = *span.run;
      const CFontEntry& font = drawing != nullptr ? drawing->GetFont(run.Font.GetValue()) : CFontEntry::Default();
      const std::string face(font.m_FaceName, static_cast<std::size_t>(font.GetFaceNameLength()));
      // Fallback faces to follow the run's own, chosen so that it isn't named twice: Arial gives
      // Arial,Helvetica,Geneva.
      const char* others = ",Arial,Helvetica,Geneva";
      if (face == "Arial") {
        others = ",Helvetica,Geneva";
      } else if (face == "Helvetica") {
        others = ",Arial,Geneva";
      } else if (face == "Geneva") {
        others = ",Arial,Helvetica";
      }
      const COLORREF colour = drawing != nullptr ? drawing->GetPaletteColor(run.Color.GetValue()) : 0;
      out += "<FONT SIZE=" + std::to_string(HtmlFontSize(run.Size.GetValue())) + " FACE=\"";
      AppendHtmlEscaped(out, face.data(), static_cast<int>(face.size()));
      out += others;
      out += "\" COLOR=\"#" + ColorToHex(colour).Str() + "\">";
      const BYTE style = run.Style.GetValue();
      if ((style & TextStyleBold) != 0) out += "<B>";
      if ((style & TextStyleItalic) != 0) out += "<I>";
      if ((style & TextStyleUnderline) != 0) out += "<U>";
      if ((style & TextStyleStrikeOut) != 0) out += "<S>";
      AppendHtmlEscaped(out, text.c_str() + span.start, span.end - span.start);
      // Closed in the reverse of the order they were opened in, so that the elements nest.
      if ((style & TextStyleStrikeOut) != 0) out += "</S>";
      if ((style & TextStyleUnderline) != 0) out += "</U>";
      if ((style & TextStyleItalic) != 0) out += "</I>";
      if ((style & TextStyleBold) != 0) out += "</B>";
      out += "</FONT>";
    }
  }
  out += '\n';
  html += CString(out);
}

void CTextBlock::WriteRtf(FILE* file, int unused, const CDWordArray* colours) {
  CString out;
  AppendRtf(out, unused, colours);
  WriteAll(file, out.Str());
}

// Colours are written as indexes into the caller's list, so its order must match the colour table
// of the RTF document. An empty text adds nothing.
void CTextBlock::AppendRtf(CString& out, int /*unused*/, const CDWordArray* colours) {
  const CString text = GetText();
  const int length = text.GetLength();
  if (length == 0) return;
  const CDrawing* drawing = GetDrawing();
  auto paletteColour = [&](int index) { return drawing != nullptr ? drawing->GetPaletteColor(static_cast<BYTE>(index)) : 0; };
  std::string rtf = "{";
  // TextBkgnd is one more than the palette index, with 0 for no background: 3 looks up entry 2. A
  // colour missing from the list gets no highlight.
  if (TextBkgnd.GetValue() != 0) {
    const int found = FindColour(colours, paletteColour(TextBkgnd.GetValue() - 1));
    if (found >= 0) rtf += "\\highlight" + std::to_string(found);
  }
  int colourNumber = 1;
  bool paragraphSeen = false;
  // A control word the text walk wrote last: 'a' after "\par", '0' after
  // "\sb0". A character that would run on into it gets a space delimiter.
  char openWord = 0;
  for (const textmeasure::CharSpan& span : textmeasure::CharSpans(*this, length)) {
    const CCharRun& run = *span.run;
    const int found = FindColour(colours, paletteColour(run.Color.GetValue()));
    // A run whose colour isn't in the list keeps the number of the run before, or 1 if none was
    // found yet.
    if (found >= 0) colourNumber = found;
    const BYTE style = run.Style.GetValue();
    if ((style & TextStyleBold) != 0) rtf += "\\b";
    if ((style & TextStyleItalic) != 0) rtf += "\\i";
    if ((style & TextStyleUnderline) != 0) rtf += "\\ul";
    if ((style & TextStyleStrikeOut) != 0) rtf += "\\strike";
    // RTF counts font sizes in half points, so size 12 is written as 24. The closing space ends
    // the control word and isn't part of the text.
    rtf += "\\f" + std::to_string(run.Font.GetValue()) + "\\fs" +
           std::to_string(2LL * static_cast<long long>(run.Size.GetValue())) + "\\cf" + std::to_string(colourNumber) +
           " ";
    openWord = 0;
    for (int i = span.start; i < span.end; ++i) {
      const char c = text[i];
      if (openWord != 0) {
        // After \par a letter would lengthen the word, a digit or minus would be read as its
        // parameter and a space would be swallowed. After \sb0 only a digit or a space matters, so
        // a first newline followed by 5 becomes \par\sb0 5.
        const bool runsOn = IsAsciiDigit(c) || c == ' ' || (openWord == 'a' && (IsAsciiLetter(c) || c == '-'));
        if (runsOn) rtf += ' ';
        openWord = 0;
      }
      if (c == '\n') {
        rtf += "\\par";
        openWord = 'a';
        // Written with the first newline alone, since RTF carries paragraph settings over to the
        // paragraphs that follow.
        if (!paragraphSeen) {
          rtf += "\\sb0";
          openWord = '0';
          paragraphSeen = true;
        }
        continue;
      }
      // The cast keeps bytes above 127 from being passed on as negative values.
      rtf += RtfEscapeChar(static_cast<unsigned char>(c)).Str();
    }
    // The runs share one group, so a style would stay on for the next run if it weren't switched
    // off here.
    if ((style & TextStyleStrikeOut) != 0) rtf += "\\strike0";
    if ((style & TextStyleUnderline) != 0) rtf += "\\ul0";
    if ((style & TextStyleItalic) != 0) rtf += "\\i0";
    if ((style & TextStyleBold) != 0) rtf += "\\b0";
  }
  // Ends in a control word outside the group, so plain text appended next needs a delimiter if it
  // starts with a digit or a space.
  rtf += "}\\par\\sb0";
  out += CString(rtf);
}
