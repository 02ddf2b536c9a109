#include "dialogs/BrainstormOutline.h"

#include <string>

#include "core/OutlineLists.h"
#include "platform/base/CArray.h"

namespace {

bool BrainstormIsBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts the item text at the line feed before the first note or link label
// and makes the line feeds left blanks.
CString BrainstormCleanItem(std::string item, const std::string& note, const std::string& link) {
  while (!item.empty() && item.back() == '\n') item.pop_back();
  size_t cut = std::string::npos;
  for (const std::string* label : {&note, &link}) {
    if (label->empty()) continue;
    for (size_t at = item.find(*label); at != std::string::npos; at = item.find(*label, at + 1)) {
      if (at > 0 && item[at - 1] == '\n') {
        if (cut == std::string::npos || at - 1 < cut) cut = at - 1;
        break;
      }
    }
  }
  if (cut != std::string::npos) item.resize(cut);
  for (char& c : item)
    if (c == '\n') c = ' ';
  return CString(item.c_str());
}

}  // namespace

std::vector<CBrainstormOutlineItem> ParseBrainstormOutline(const CString& whole, const CString& newMap,
                                                           const CString& note, const CString& link) {
  // A carriage return before a line feed is the text mode's line end.
  std::string text;
  const char* bytes = static_cast<const char*>(whole);
  const int length = whole.GetLength();
  text.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  const std::string separator(static_cast<const char*>(newMap));
  if (!separator.empty()) {
    const size_t at = text.find(separator);
    if (at != std::string::npos) text.resize(at);
  }
  const std::string noteLabel(static_cast<const char*>(note));
  const std::string linkLabel(static_cast<const char*>(link));

  struct Span {
    size_t start;
    size_t end;
    int level;
  };
  std::vector<Span> spans;
  CArray<int, int> widths;
  size_t start = 0;
  int level = 0;
  size_t from = 0;
  while (from < text.size()) {
    const size_t lineFeed = text.find('\n', from);
    if (lineFeed == std::string::npos) break;
    size_t blanks = 0;
    while (lineFeed + 1 + blanks < text.size() && BrainstormIsBlank(text[lineFeed + 1 + blanks])) ++blanks;
    if (blanks > 0) {
      spans.push_back({start, lineFeed, level});
      start = lineFeed + 1 + blanks;
      level = FindSlotByOffset(widths, static_cast<int>(std::min<size_t>(blanks, 0x7FFFFFFF)));
    }
    // A line feed right after this one joins its empty line to the item.
    from = lineFeed + 2;
  }
  spans.push_back({start, text.size(), level});

  std::vector<CBrainstormOutlineItem> items;
  items.reserve(spans.size());
  // The chain of items from the root to the one inserted last.
  std::vector<int> chain;
  int parentDepth = -1;  // position in chain of the current parent
  for (const Span& span : spans) {
    CBrainstormOutlineItem item;
    item.text = BrainstormCleanItem(text.substr(span.start, span.end - span.start), noteLabel, linkLabel);
    item.level = span.level;
    const int index = static_cast<int>(items.size());
    if (index == 0) {
      chain.push_back(0);
      items.push_back(item);
      continue;
    }
    const int previous = items.back().level;
    if (item.level > previous) {
      parentDepth = static_cast<int>(chain.size()) - 1;  // under the item inserted last
    } else if (item.level < previous) {
      parentDepth = std::max(0, parentDepth - (previous - item.level));
    }
    parentDepth = std::max(0, parentDepth);
    item.parent = chain[static_cast<size_t>(parentDepth)];
    chain.resize(static_cast<size_t>(parentDepth) + 1);
    chain.push_back(index);
    items.push_back(item);
  }
  return items;
}
