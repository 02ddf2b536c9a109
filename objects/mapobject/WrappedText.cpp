// Line breaking for the outline view's note and link cells.
#include "objects/mapobject/WrappedText.h"

#include "core/CGdiOutputDevice.h"

namespace {

CSize Measure(COutputDevice* device, const CString& text) {
  auto* gdi = dynamic_cast<CGdiOutputDevice*>(device);
  return gdi != nullptr ? gdi->GetTextExtent(text) : CSize(0, 0);
}

unsigned WidthOf(const CSize& size) { return size.cx > 0 ? static_cast<unsigned>(size.cx) : 0u; }

}  // namespace

CString NextTextLine(const CString& text, int& pos, COutputDevice* device, unsigned maxWidth, CSize& size) {
  size = CSize(0, 0);
  const int length = text.GetLength();
  if (length == 0 || pos < 0 || pos >= length) return CString();
  if (maxWidth < 1) maxWidth = 1;
  const int start = pos;
  int lastBreak = start;
  int i = start;
  int crlf = 0;
  bool endedByLineBreak = false;
  while (i < length && WidthOf(size) < maxWidth) {
    const char c = text[i];
    if (c == ' ' || c == '+') lastBreak = i + 1;
    ++i;
    size = Measure(device, text.Mid(start, i - start));
    if (c == '\r') {
      if (i < length && text[i] == '\n') crlf = 1;
      endedByLineBreak = true;
      break;
    }
    if (c == '\n') {
      endedByLineBreak = true;
      break;
    }
  }
  if (lastBreak != start && WidthOf(size) >= maxWidth) {
    pos = lastBreak;
    CString line = text.Mid(start, lastBreak - start);
    size = Measure(device, line);
    return line;
  }
  int kept = i - start;
  CString line = text.Mid(start, kept);
  // A word wider than the cell loses characters from its end until it
  // fits; its first character stays whatever its width, so that every
  // call moves on.
  while (kept > 1 && WidthOf(size) > maxWidth) {
    --kept;
    line = text.Mid(start, kept);
    size = Measure(device, line);
  }
  // The line feed of a CR LF pair is skipped only when the carriage return
  // stayed on the line.
  const bool keptLineEnd = endedByLineBreak && kept == i - start;
  pos = start + kept + (keptLineEnd ? crlf : 0);
  return line;
}

CSize DrawWrappedText(const CString& text, COutputDevice* device, CPoint origin, int maxWidth, bool measureOnly) {
  const unsigned width = maxWidth < 1 ? 1u : static_cast<unsigned>(maxWidth);
  int y = 0;
  int pos = 0;
  CSize size;
  const auto emit = [&](CString line) {
    if (!measureOnly && device != nullptr) {
      line.Replace('\r', ' ');
      line.Replace('\n', ' ');
      device->TextOut(origin.x, origin.y + y, line);
    }
    y += size.cy;
  };
  CString line = NextTextLine(text, pos, device, width, size);
  while (pos < text.GetLength()) {
    emit(line);
    line = NextTextLine(text, pos, device, width, size);
  }
  emit(line);
  return CSize(maxWidth, y);
}
