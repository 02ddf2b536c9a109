// The presentation export's texts and links: the client text box of a
// shape, the click actions of hyperlinks with their external-object
// records, and the "_PID_HLINKS" value of the summary set.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CParaRun.h"
#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CodePage.h"

namespace {

// Writes the eight bytes that head a record. The version takes the low four bits and the instance
// the twelve above, so version 0xF with instance 1 gives 0x001F. The length counts the body alone
// and must be known beforehand.
void PptTextHeader(CBinaryStream& stream, std::uint16_t version, std::uint16_t instance, std::uint16_t type,
                   std::uint32_t length) {
  stream.WriteUInt16(static_cast<std::uint16_t>(instance << 4 | (version & 0xF)));
  stream.WriteUInt16(type);
  stream.WriteUInt32(length);
}

// The ANSI-page text as UTF-16, and for every byte position (and the end)
// the UTF-16 position of the character it belongs to, so that run ends
// stored in bytes count characters.
struct CPptUnits {
  std::u16string text;
  std::vector<std::uint32_t> at;
};

// Walks the bytes character by character. One single-byte letter followed by one two-byte
// character that becomes a single unit gives the positions 0, 1, 1, 2; the last is the end.
CPptUnits ConvertToUnits(const std::string& bytes) {
  CPptUnits units;
  const UINT page = GetACP();
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  units.at.reserve(bytes.size() + 1);
  while (p < end) {
    // At least one byte is consumed, so the loop ends even if no length is reported.
    const int length = std::max(1, CodePageCharLength(page, p, end));
    const std::u16string one = CodePageToUtf16(std::string_view(p, static_cast<std::size_t>(length)), page);
    for (int i = 0; i < length; ++i) units.at.push_back(static_cast<std::uint32_t>(units.text.size()));
    // A character that converts to nothing still takes up one unit, so that the positions after it
    // stay distinct.
    units.text += one.empty() ? std::u16string(1, u'?') : one;
    p += length;
  }
  units.at.push_back(static_cast<std::uint32_t>(units.text.size()));
  return units;
}

std::uint32_t UnitsAt(const CPptUnits& units, int byteEnd) {
  if (byteEnd <= 0) return 0;
  const auto index = static_cast<std::size_t>(byteEnd);
  // Past the end, each further byte counts as one unit. The result can exceed the text length, and
  // WriteTextBox has to limit it.
  return index < units.at.size() ? units.at[index] : units.at.back() + static_cast<std::uint32_t>(index - (units.at.size() - 1));
}

// Whether an address names its scheme ("https://", "mailto:", "ftp://"):
// only one without gets "http://" put in front.
bool HasUrlScheme(const CString& address) {
  const std::string text(address.c_str());
  const std::size_t colon = text.find(':');
  // A single letter before the colon is a drive, as in "c:\docs", and not a scheme.
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  if (text.compare(colon + 1, 2, "//") == 0) return true;
  // Schemes written without slashes; "www.x.org:8080" has none.
  std::string scheme = text.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"mailto", "news", "tel", "urn", "callto", "sip"})
    if (scheme == known) return true;
  return false;
}

// The stored length counts characters including the closing zero. An odd count is padded to a
// multiple of four bytes: "ab" counts 3 and gets a padding unit, "abc" counts 4 and gets none.
void WriteBlobString(CBinaryStream& stream, const std::u16string& text) {
  stream.WriteUInt32(31);
  stream.WriteUInt32(static_cast<std::uint32_t>(text.size() + 1));
  for (char16_t c : text) stream.WriteUInt16(static_cast<std::uint16_t>(c));
  stream.WriteUInt16(0);
  if ((text.size() + 1) % 2 != 0) stream.WriteUInt16(0);
}

}  // namespace

// Returns the font's position in m_FontList, adding it on first use. Positions already written to
// the file depend on the list's order, so entries must not be moved or removed. An unlisted index
// of 0 or below refers to entry 0.
std::uint16_t CPowerPointExporter::FontReference(int fontIndex) {
  const auto found = std::find(m_FontList.begin(), m_FontList.end(), fontIndex);
  if (found != m_FontList.end()) return static_cast<std::uint16_t>(found - m_FontList.begin());
  if (fontIndex <= 0) return 0;
  m_FontList.push_back(fontIndex);
  return static_cast<std::uint16_t>(m_FontList.size() - 1);
}

// Writes the characters first and then one style atom with the paragraph runs followed by the
// character runs. Both kinds of run count UTF-16 units, not the bytes in which the document stores
// its run ends.
void CPowerPointExporter::WriteTextBox(CTextBlock& text) {
  COfficeDrawingWriter& w = *m_pWriter;
  CBinaryStream& s = m_Document;
  w.BeginContainer(0xF00D, 0);
  w.WriteAtomHeader(4, 0x0F9F, 0, 0);
  s.WriteUInt32(4);
  std::string bytes(text.GetText().c_str());
  // One byte replaces one byte, so the stored run ends still fit.
  std::replace(bytes.begin(), bytes.end(), '\n', '\r');
  // Sized and counted in UTF-16 units, which a multi-byte page has fewer of
  // than bytes.
  const CPptUnits units = ConvertToUnits(bytes);
  const auto n = static_cast<std::uint32_t>(units.text.size());
  w.WriteAtomHeader(2 * n, 0x0FA0, 0, 0);
  for (char16_t c : units.text) s.WriteUInt16(static_cast<std::uint16_t>(c));

  // The size of the styles is not known yet, hence the open atom, which EndAtom completes with its
  // type.
  w.BeginAtom();
  std::uint32_t prev = 0;
  std::uint32_t total = 0;
  const int paragraphs = text.m_Paragraf.GetSize();
  for (int i = 0; i < paragraphs; ++i) {
    const CParaRun* run = text.m_Paragraf[i];
    if (run == nullptr) continue;
    // Held between the previous end and the text length, so an end that runs backwards gives an
    // empty run instead of a wrapped unsigned count.
    auto endOf = [&](const CParaRun* r) { return std::clamp(UnitsAt(units, r->m_EndPosition), prev, n); };
    std::uint32_t end = endOf(run);
    std::uint32_t count = end - prev;
    prev = end;
    const int alignment = run->HAlign.GetValue();
    // Neighbouring paragraphs with the same alignment are merged into one run.
    while (i + 1 < paragraphs && text.m_Paragraf[i + 1] != nullptr && text.m_Paragraf[i + 1]->HAlign.GetValue() == alignment) {
      ++i;
      end = endOf(text.m_Paragraf[i]);
      count += end - prev;
      prev = end;
    }
    // The last run also covers the end mark after the text. With 10 units and runs ending at 4 and
    // 10, the counts are 4 and 7, together 11.
    if (i + 1 == paragraphs && count <= n - total) ++count;
    total += count;
    s.WriteUInt32(count);
    s.WriteUInt16(0);
    s.WriteUInt32(alignment != 0 ? 0x800 : 0);
    if (alignment != 0) s.WriteUInt16(static_cast<std::uint16_t>(alignment));
  }
  const COLORREF* palette = m_Doc.GetDrawing()->GetPalette();
  std::uint32_t charPrev = 0;
  const int runs = text.m_Character.GetSize();
  for (int i = 0; i < runs; ++i) {
    const CCharRun* run = text.m_Character[i];
    if (run == nullptr) continue;
    const std::uint32_t end = UnitsAt(units, run->m_EndPosition);
    // Signed and wider, so that an end before the previous one shows as a negative count and is
    // skipped below.
    std::int64_t count = std::int64_t{end} - charPrev + (i + 1 == runs ? 1 : 0);
    bool last = false;
    if (count > std::int64_t{n} + 1) {
      count = std::int64_t{n} + 1 - charPrev;
      last = true;
    }
    if (count <= 0) {
      if (last) break;
      continue;
    }
    const int style = run->Style.GetValue();
    // The mask announces which fields follow, and their order is fixed: style bits, font, size,
    // colour. The font is always present; size 24 and colour 0 are left out.
    std::uint32_t mask = 0x10000;
    if (style & TextStyleBold) mask |= 0x0001;
    if (style & TextStyleItalic) mask |= 0x0002;
    if (style & TextStyleUnderline) mask |= 0x0004;
    if (style & 0x20) mask |= 0x0010;
    if (style & TextStyleStrikeOut) mask |= 0x0100;
    const int size = run->Size.GetValue();
    const int colour = run->Color.GetValue();
    if (size != 24) mask |= 0x20000;
    if (colour != 0) mask |= 0x40000;
    s.WriteUInt32(static_cast<std::uint32_t>(count));
    s.WriteUInt32(mask);
    // 0x117 is the sum of the five style bits set above.
    if (mask & 0x117) s.WriteUInt16(static_cast<std::uint16_t>(mask & 0xFFFF));
    s.WriteUInt16(FontReference(run->Font.GetValue()));
    if (mask & 0x20000) s.WriteUInt16(static_cast<std::uint16_t>(std::clamp(size, 0, 0xFFFF)));
    // The high byte 0xFE marks a direct RGB value. The index is cut to 0..255 before the palette
    // is read.
    if (mask & 0x40000) s.WriteUInt32((palette[colour & 0xFF] & 0xFFFFFF) | 0xFE000000);
    charPrev = end;
    if (last) break;
  }
  w.EndAtom(0x0FA1, 0, 0);
  w.EndContainer();
}

// Appends the click action and an empty second action to the stream. When it returns early nothing
// has been written or registered, and MakeInteractiveInfo then returns null.
void CPowerPointExporter::WriteInteractiveInfo(CMemoryStream& stream, const CHyperlink* link) {
  if (link == nullptr || link->m_Kind == -1) return;
  std::uint8_t action = 0;
  std::uint8_t type = 0;
  std::uint32_t id = 0;
  std::u16string program;
  auto addEntry = [&](const CString& text, std::uint32_t kind) {
    // The same number goes into the external-object record here and into the action below; it is
    // what ties the two together.
    id = ++m_HyperlinkCounter;
    m_Hyperlinks.push_back({text, kind});
    PptTextHeader(m_HyperlinkObjects, 0xF, 0, 0x0FD7, 12);
    PptTextHeader(m_HyperlinkObjects, 0, 0, 0x0FD3, 4);
    m_HyperlinkObjects.WriteUInt32(id);
  };
  switch (link->m_Kind) {
    case 3: {
      action = 4;
      type = 8;
      addEntry(HasUrlScheme(link->m_Target) ? link->m_Target : CString("http://") + link->m_Target, 2);
      break;
    }
    case 4: {
      // The link names a page by its id; the slide is its position among
      // the pages exported. A page that is gone gives no link.
      const int slide = FindSlideOfPage(link->m_PageId);
      if (slide < 0) return;
      action = 4;
      type = 7;
      CString text;
      // The third slide, position 2, gives "258,3,Slide 3" and the kind 0x80000201, whose low byte
      // 1 tells WriteHyperlinkBlob that this is a page link.
      text.Format("%d%s%d%s%d", slide + 256, ",", slide + 1, ",Slide ", slide + 1);
      addEntry(text, 0x80000000u + static_cast<std::uint32_t>(slide) * 256 + 1);
      break;
    }
    case 1:
    case 2: {
      action = 2;
      std::string target(link->m_Target.c_str());
      // Only a surrounding pair of quotes is removed; a lone quote stays.
      if (target.size() > 1 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
      program = CodePageToUtf16(target, CP_ACP);
      break;
    }
    default:
      break;
  }
  CMemoryStream info(512, 64);
  const auto m = static_cast<std::uint32_t>(program.size());
  // The inner atom takes 8 + 16 bytes; a program adds 8 for its header and two per character, so
  // "calc.exe" makes 48.
  PptTextHeader(info, 0xF, 0, 0x0FF2, action == 2 ? 2 * m + 32 : 24);
  PptTextHeader(info, 0, 0, 0x0FF3, 16);
  info.WriteUInt32(0);
  info.WriteUInt32(id);
  for (std::uint8_t b : {action, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}, type, std::uint8_t{0},
                         std::uint8_t{0}, std::uint8_t{0}})
    info.WriteUChar(b);
  if (action == 2) {
    PptTextHeader(info, 0, 2, 0x0FBA, 2 * m);
    for (char16_t c : program) info.WriteUInt16(static_cast<std::uint16_t>(c));
  }
  PptTextHeader(info, 0xF, 1, 0x0FF2, 24);
  PptTextHeader(info, 0, 0, 0x0FF3, 16);
  for (int i = 0; i < 4; ++i) info.WriteUInt32(0);
  info.Flush();
  stream.Write(info.GetBlock(), info.GetEndOfData());
}

// Lists the links in the order in which they were registered, so it must run after the shapes have
// been written.
bool CPowerPointExporter::WriteHyperlinkBlob(CBinaryStream& stream) {
  const std::uint32_t start = stream.Tell();
  stream.WriteUInt32(65);
  stream.WriteUInt32(0);
  stream.WriteUInt32(0);
  for (const CHyperlinkEntry& entry : m_Hyperlinks) {
    for (std::uint32_t value : {7u, 6u, 0u, 7u}) {
      stream.WriteUInt32(3);
      stream.WriteUInt32(value);
    }
    const std::u16string text = CodePageToUtf16(std::string_view(entry.m_Text.c_str()), CP_ACP);
    // A page link leaves the first string empty and fills the second; a web address does the
    // reverse.
    const bool page = (entry.m_Kind & 0xFF) == 1;
    WriteBlobString(stream, page ? std::u16string() : text);
    WriteBlobString(stream, page ? text : std::u16string());
  }
  const std::uint32_t end = stream.Tell();
  stream.Seek(start + 4);
  // The size leaves out the first two fields but includes the count, so an empty list stores 4.
  // The count is six values per link: four numbers and two strings.
  stream.WriteUInt32(end - start - 8);
  stream.WriteUInt32(static_cast<std::uint32_t>(6 * m_Hyperlinks.size()));
  stream.Seek(end);
  return true;
}
