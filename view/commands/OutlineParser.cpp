// Reading indented and numbered outline texts into a flat list of topics.
#include "view/commands/OutlineParser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/PathsAndLinks.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view line, const CString& prefix) {
  return !prefix.IsEmpty() && line.substr(0, prefix.View().size()) == prefix.View();
}

std::string_view SkipBlanks(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return line.substr(i);
}

enum class Section { Text, Note, Link };

// Collects the lines of one topic into its text, note and link, each line
// going to the section that the last marker line opened.
class CTopicLines {
 public:
  explicit CTopicLines(const COutlineMarkers& markers) : m_Markers(markers) {}

  void Reset() {
    m_Section = Section::Text;
    m_Text.clear();
    m_Note.clear();
    m_Link.clear();
    m_TextLines = m_NoteLines = m_LinkLines = 0;
  }

  // Marker lines open their section with what follows the marker; any
  // other line continues the section open now. Answers whether the line
  // was a marker line.
  bool AddLine(std::string_view line) {
    if (StartsWith(line, m_Markers.m_Note)) {
      m_Section = Section::Note;
      Append(line.substr(m_Markers.m_Note.View().size()));
      return true;
    }
    if (StartsWith(line, m_Markers.m_Link)) {
      m_Section = Section::Link;
      Append(line.substr(m_Markers.m_Link.View().size()));
      return true;
    }
    Append(line);
    return false;
  }

  bool HasNote() const { return m_NoteLines > 0; }
  bool HasLink() const { return m_LinkLines > 0; }
  bool IsEmpty() const { return m_TextLines == 0 && m_NoteLines == 0 && m_LinkLines == 0; }
  const std::string& Text() const { return m_Text; }
  const std::string& Note() const { return m_Note; }
  const std::string& Link() const { return m_Link; }

 private:
  void Append(std::string_view content) {
    // The note and the text show their lines as line breaks; the link is
    // kept as written.
    switch (m_Section) {
      case Section::Text:
        if (m_TextLines++ > 0) m_Text += '\n';
        m_Text.append(content);
        break;
      case Section::Note:
        if (m_NoteLines++ > 0) m_Note += '\n';
        m_Note.append(content);
        break;
      case Section::Link:
        if (m_LinkLines++ > 0) m_Link += '\r';
        m_Link.append(content);
        break;
    }
  }

  const COutlineMarkers& m_Markers;
  Section m_Section = Section::Text;
  std::string m_Text;
  std::string m_Note;
  std::string m_Link;
  int m_TextLines = 0;
  int m_NoteLines = 0;
  int m_LinkLines = 0;
};

// A note or link read after a topic was made goes to that topic: a second
// note adds to the first, a link replaces the one before. The note grows in
// openNote, the topic's note while more may attach, so that many note lines
// cost their length once rather than a copy of the whole note each.
void AttachLines(COutlineEntry& entry, std::string& openNote, bool& explicitLink, const CTopicLines& lines) {
  if (lines.HasNote()) {
    if (!openNote.empty()) openNote += '\n';
    openNote += lines.Note();
  }
  if (lines.HasLink()) {
    entry.m_Link = CString(std::string_view(lines.Link()));
    explicitLink = true;
  }
}

// A topic without a link line whose text starts with an Internet address
// links to that address.
void DetectLinks(std::vector<COutlineEntry>& entries, const std::vector<char>& explicitLink) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (explicitLink[i] != 0) continue;
    const CString word = entries[i].m_Text.SpanExcluding(" \t\n\r");
    CString address = word;
    if (!word.IsEmpty() && IsHyperlinkText(address) && address == word) entries[i].m_Link = word;
  }
}

// The topics of each level that later topics hang from: entry k of the
// path is the last topic of level k + 1.
class CTopicPath {
 public:
  // Appends a topic of that level (1 or more, at most one deeper than the
  // path) and answers its parent's index.
  int Push(int level, int index) {
    m_Path.resize(static_cast<size_t>(level - 1));
    const int parent = level == 1 ? 0 : m_Path.back();
    m_Path.push_back(index);
    return parent;
  }
  int Depth() const { return static_cast<int>(m_Path.size()); }

 private:
  std::vector<int> m_Path;
};

}  // namespace

std::vector<COutlineEntry> ParseIndentedOutline(const CString& text, const COutlineMarkers& markers) {
  const std::string_view s = text.View();
  std::vector<COutlineEntry> entries;
  std::vector<char> explicitLink;
  // The running totals of the indentation steps: reaching total k at
  // position i means level i + 1.
  std::vector<long long> totals;
  CTopicPath path;
  CTopicLines lines(markers);
  std::string openNote;
  auto closeNote = [&]() {
    if (!entries.empty()) entries.back().m_Note = CString(std::string_view(openNote));
  };

  auto addItem = [&](std::string_view item, long long indentation) {
    lines.Reset();
    bool startsWithMarker = false;
    for (size_t start = 0, line = 0;; ++line) {
      const size_t end = std::min(item.find('\r', start), item.size());
      const bool marker = lines.AddLine(item.substr(start, end - start));
      if (line == 0) startsWithMarker = marker;
      if (end >= item.size()) break;
      start = end + 1;
    }
    if (lines.IsEmpty() || (lines.Text().empty() && !lines.HasNote() && !lines.HasLink())) return;
    if (startsWithMarker) {
      if (!entries.empty()) {
        bool explicitFlag = explicitLink.back() != 0;
        AttachLines(entries.back(), openNote, explicitFlag, lines);
        explicitLink.back() = explicitFlag ? 1 : 0;
      }
      return;
    }
    COutlineEntry entry;
    entry.m_Text = CString(std::string_view(lines.Text()));
    entry.m_Link = CString(std::string_view(lines.Link()));
    closeNote();
    openNote = lines.Note();
    const int index = static_cast<int>(entries.size());
    if (!entries.empty()) {
      const long long k = std::max(indentation, 1LL);
      if (totals.empty() || k > totals.back()) {
        totals.push_back(k);
      } else {
        const auto at = std::lower_bound(totals.begin(), totals.end(), k);
        *at = k;
        totals.erase(at + 1, totals.end());
      }
      entry.m_Level = static_cast<int>(totals.size());
      entry.m_Parent = path.Push(entry.m_Level, index);
    }
    entries.push_back(std::move(entry));
    explicitLink.push_back(lines.HasLink() ? 1 : 0);
  };

  size_t pos = 0;
  long long indentation = 0;
  while (true) {
    size_t end = pos;
    while (end < s.size() && !(s[end] == '\r' && end + 1 < s.size() && IsBlank(s[end + 1]))) ++end;
    std::string_view item = s.substr(pos, end - pos);
    while (!item.empty() && item.back() == '\r') item.remove_suffix(1);
    addItem(item, indentation);
    if (end >= s.size()) break;
    size_t next = end + 1;
    indentation = 0;
    while (next < s.size() && IsBlank(s[next])) {
      ++next;
      ++indentation;
    }
    pos = next;
  }
  closeNote();
  DetectLinks(entries, explicitLink);
  return entries;
}

bool ParseNumberedOutline(const CString& text, const COutlineMarkers& markers, std::vector<COutlineEntry>& entries) {
  entries.clear();
  const std::string_view s = text.View();
  if (s.empty() || !IsDigit(s[0])) return false;
  std::vector<char> explicitLink;
  CTopicPath path;
  CTopicLines lines(markers);
  int previousGroups = 0;

  // The lines read since the current topic's own line go to it when the
  // next topic starts or the text ends.
  auto finishTopic = [&]() {
    if (entries.empty()) return;
    COutlineEntry& entry = entries.back();
    entry.m_Text = CString(std::string_view(lines.Text()));
    entry.m_Note = CString(std::string_view(lines.Note()));
    entry.m_Link = CString(std::string_view(lines.Link()));
    explicitLink.back() = lines.HasLink() ? 1 : 0;
  };

  for (size_t start = 0;;) {
    const size_t end = std::min(s.find('\r', start), s.size());
    const std::string_view line = s.substr(start, end - start);
    if (!line.empty() && IsDigit(line[0])) {
      size_t i = 1;
      int groups = 1;
      while (i < line.size()) {
        if (IsDigit(line[i])) {
          ++i;
        } else if (line[i] == '.' && i + 1 < line.size() && IsDigit(line[i + 1])) {
          ++groups;
          i += 2;
        } else {
          break;
        }
      }
      finishTopic();
      COutlineEntry entry;
      const int index = static_cast<int>(entries.size());
      if (index > 0) {
        entry.m_Level = std::min({groups, previousGroups + 1, path.Depth() + 1});
        entry.m_Parent = path.Push(entry.m_Level, index);
        previousGroups = groups;
      }
      entries.push_back(std::move(entry));
      explicitLink.push_back(0);
      lines.Reset();
      lines.AddLine(SkipBlanks(line.substr(i)));
    } else if (const std::string_view content = SkipBlanks(line); !content.empty()) {
      lines.AddLine(content);
    }
    if (end >= s.size()) break;
    start = end + 1;
  }
  finishTopic();
  DetectLinks(entries, explicitLink);
  return true;
}
