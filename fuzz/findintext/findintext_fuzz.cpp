// Fuzz target: matching a search text in an object's text. The first byte
// chooses the code page and the options, the second the start; the rest is
// split at the first zero byte into the text and the pattern. Nothing may
// crash, and a match must lie inside the text, start and end on character
// boundaries, and equal the pattern (exactly with Match Case).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dialogs/CMapFindReplaceDialog.h"
#include "platform/base/CString.h"
#include "platform/base/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr UINT kPages[] = {1252, 1251, 932, 936, 949, 950};
  const std::uint8_t options = data[0];
  const UINT codePage = kPages[(options & 0x7) % 6];
  const BOOL matchCase = (options >> 3) & 1;
  const BOOL wholeWord = (options >> 4) & 1;
  const BOOL backwards = (options >> 5) & 1;
  const int start = static_cast<int>(static_cast<std::int8_t>(data[1]));
  const char* rest = reinterpret_cast<const char*>(data + 2);
  const std::size_t restSize = size - 2;
  const void* zero = std::memchr(rest, 0, restSize);
  const std::size_t textSize = zero != nullptr ? static_cast<const char*>(zero) - rest : restSize;
  const CString text(rest, static_cast<int>(textSize));
  const CString pattern = zero != nullptr ? CString(rest + textSize + 1, static_cast<int>(restSize - textSize - 1))
                                          : CString();
  const int found =
      CMapFindReplaceDialog::FindInText(text, pattern, start, matchCase, wholeWord, backwards, codePage);
  if (found < 0) return 0;
  const int m = pattern.GetLength();
  if (m == 0 || found + m > text.GetLength()) std::abort();
  // Character starts walked from the beginning of the text.
  const char* bytes = static_cast<const char*>(text);
  const char* end = bytes + text.GetLength();
  bool startsAtBoundary = false;
  bool endsAtBoundary = found + m == text.GetLength();
  for (int at = 0; at < text.GetLength();) {
    if (at == found) startsAtBoundary = true;
    if (at == found + m) endsAtBoundary = true;
    const int step = CodePageCharLength(codePage, bytes + at, end);
    at += step > 0 ? step : 1;
  }
  if (!startsAtBoundary || !endsAtBoundary) std::abort();
  if (matchCase && std::memcmp(bytes + found, static_cast<const char*>(pattern), static_cast<std::size_t>(m)) != 0)
    std::abort();
  return 0;
}
