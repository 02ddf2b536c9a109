// CRtfWriter: the RTF form of a CRtfDocument.
#include "platform/base/CRtfWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using FontKey = std::tuple<std::string, BYTE, BYTE>;  // face, charset, pitch and family

// The fields that make up one font table entry. Size and effects are left out, so runs that differ
// only in those share a font.
FontKey KeyOf(const RichCharFormat& format) { return {format.face.Str(), format.charset, format.pitchAndFamily}; }

// Numbers items in the order first added.
template <typename T>
class Numbering {
 public:
  void Add(const T& item) {
    // A repeated item is refused by the map and keeps its first number; the size before the push
    // is the new item's index.
    if (m_index.emplace(item, static_cast<int>(m_items.size())).second) m_items.push_back(item);
  }
  // -1 for an item never added, which Tables::Color turns into the automatic entry 0.
  int IndexOf(const T& item) const {
    const auto it = m_index.find(item);
    return it == m_index.end() ? -1 : it->second;
  }
  const std::vector<T>& Items() const { return m_items; }
  bool Empty() const { return m_items.empty(); }

 private:
  std::map<T, int> m_index;
  std::vector<T> m_items;
};

// Adds no delimiter. The caller has to follow it with a space, a backslash or another character
// that cannot be read as part of the number.
void AppendWord(std::string& out, const char* word, long value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "\\%s%ld", word, value);
  out += buffer;
}

void AppendHexByte(std::string& out, BYTE byte) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\'";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

const char* FamilyWord(BYTE pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case 0x10: return "\\froman";
    case 0x20: return "\\fswiss";
    case 0x30: return "\\fmodern";
    case 0x40: return "\\fscript";
    case 0x50: return "\\fdecor";
    default: return "\\fnil";
  }
}

// Twips to the half-points of \fs, \up and \dn, to the nearest.
long HalfPoints(LONG twips) { return twips >= 0 ? (twips + 5) / 10 : -((-twips + 5) / 10); }

// The tables stand before the text in the output, so the constructor goes through every run first.
// Each font and explicit colour that WriteCharFormat later looks up is then present.
class Tables {
 public:
  explicit Tables(const CRtfDocument& document) {
    for (const RichTextParagraph& paragraph : document.Paragraphs())
      for (const RichTextRun& run : paragraph.runs) {
        m_fonts.Add(KeyOf(run.format));
        if (!run.format.Has(CFE_AUTOCOLOR)) m_colors.Add(run.format.color);
        if (!run.format.Has(CFE_AUTOBACKCOLOR)) m_colors.Add(run.format.backColor);
      }
    // A document without runs still gets one font, so that \deff0 names an entry.
    if (m_fonts.Empty()) m_fonts.Add(KeyOf(RichCharFormat{}));
  }

  int Font(const RichCharFormat& format) const { return m_fonts.IndexOf(KeyOf(format)); }
  // Entry 0 of the written table is the empty, automatic one.
  int Color(COLORREF color) const { return m_colors.IndexOf(color) + 1; }

  void Write(std::string& out) const {
    out += "{\\fonttbl";
    const auto& fonts = m_fonts.Items();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      const auto& [face, charset, pitchAndFamily] = fonts[i];
      out += '{';
      AppendWord(out, "f", static_cast<long>(i));
      out += FamilyWord(pitchAndFamily);
      if (pitchAndFamily & 0x3) AppendWord(out, "fprq", pitchAndFamily & 0x3);
      AppendWord(out, "fcharset", charset);
      out += ' ';
      // A ';' would end the name early; the face is written without it.
      for (char c : face) {
        const BYTE b = static_cast<BYTE>(c);
        // Written as hex before RtfEscapeByte can see it, since that would turn a line feed in a
        // face name into \par.
        if (b < 0x20)
          AppendHexByte(out, b);
        else if (c != ';')
          out += RtfEscapeByte(b).Str();
      }
      out += ";}";
    }
    out += "}\r\n";
    // With automatic colours only, no \cf or \highlight is written either, so the table is not
    // needed.
    if (m_colors.Empty()) return;
    // The ';' straight after the word is the empty entry 0; the first real colour is therefore
    // number 1.
    out += "{\\colortbl ;";
    for (COLORREF color : m_colors.Items()) {
      AppendWord(out, "red", GetRValue(color));
      AppendWord(out, "green", GetGValue(color));
      AppendWord(out, "blue", GetBValue(color));
      out += ';';
    }
    out += "}\r\n";
  }

 private:
  Numbering<FontKey> m_fonts;
  Numbering<COLORREF> m_colors;
};

void WriteParagraphFormat(std::string& out, const RichParaFormat& format) {
  // Starts from the defaults, so only values that differ from them need a word.
  out += "\\pard";
  switch (format.alignment) {
    case PFA_CENTER: out += "\\qc"; break;
    case PFA_RIGHT: out += "\\qr"; break;
    case PFA_JUSTIFY: out += "\\qj"; break;
    default: break;
  }
  // The record's start indent is the first line's; RTF's \li is that of the
  // other lines, and \fi the first line's relative to it.
  const long left = static_cast<long>(format.startIndent) + format.offset;
  // A start indent of 360 with an offset of 360 is written as \fi-360\li720, which CRtfReader
  // turns back into the same two values.
  if (format.offset != 0) AppendWord(out, "fi", -static_cast<long>(format.offset));
  if (left != 0) AppendWord(out, "li", left);
  if (format.rightIndent != 0) AppendWord(out, "ri", format.rightIndent);
  if (format.spaceBefore != 0) AppendWord(out, "sb", format.spaceBefore);
  if (format.spaceAfter != 0) AppendWord(out, "sa", format.spaceAfter);
  for (std::size_t i = 0; i < format.tabs.size() && i < MAX_TAB_STOPS; ++i) AppendWord(out, "tx", format.tabs[i]);
}

// Write puts each run in a group of its own, so effects are only switched on here and end at the
// closing brace.
void WriteCharFormat(std::string& out, const RichCharFormat& format, const Tables& tables) {
  AppendWord(out, "f", tables.Font(format));
  AppendWord(out, "fs", std::max(1L, HalfPoints(format.height)));  // readers ignore \fs0
  if (!format.Has(CFE_AUTOCOLOR)) AppendWord(out, "cf", tables.Color(format.color));
  if (!format.Has(CFE_AUTOBACKCOLOR)) AppendWord(out, "highlight", tables.Color(format.backColor));
  if (format.Has(CFE_BOLD)) out += "\\b";
  if (format.Has(CFE_ITALIC)) out += "\\i";
  if (format.Has(CFE_UNDERLINE)) out += "\\ul";
  if (format.Has(CFE_STRIKEOUT)) out += "\\strike";
  if (format.Has(CFE_PROTECTED)) out += "\\protect";
  if (format.Has(CFE_HIDDEN)) out += "\\v";
  // One word at most: if both bits are set, superscript wins.
  if (format.Has(CFE_SUPERSCRIPT))
    out += "\\super";
  else if (format.Has(CFE_SUBSCRIPT))
    out += "\\sub";
  if (format.offset > 0) AppendWord(out, "up", HalfPoints(format.offset));
  // \dn takes a positive number: an offset of -60 twips is written as \dn6.
  if (format.offset < 0) AppendWord(out, "dn", -HalfPoints(format.offset));
  // Ends the last control word; without it, text that begins with a letter or digit would be read
  // as part of that word.
  out += ' ';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The character's bytes in the page, when the page holds it exactly.
std::optional<std::string> EncodeExactly(std::u16string_view character, UINT codePage) {
  bool usedDefault = false;
  std::string bytes = Utf16ToCodePage(character, codePage, &usedDefault);
  // Converting back catches a page that puts a similar character in place of the real one without
  // reporting it.
  if (usedDefault || bytes.empty() || CodePageToUtf16(bytes, codePage) != character) return std::nullopt;
  return bytes;
}

}  // namespace

CString RtfEscapeByte(BYTE byte) {
  switch (byte) {
    case '\n': return "\\par";
    case '\\': return "\\\\";
    case '{': return "\\{";
    case '}': return "\\}";
    default: break;
  }
  if (byte >= 0x80) {
    std::string escaped;
    AppendHexByte(escaped, byte);
    return CString(std::string_view(escaped));
  }
  return CString(static_cast<char>(byte));
}

CRtfWriter::CRtfWriter(UINT ansiCodePage) : m_ansiCodePage(ansiCodePage == CP_ACP ? GetACP() : ansiCodePage) {}

void CRtfWriter::AppendEscapedText(std::string& out, std::u16string_view text, UINT codePage) {
  // A symbol font's bytes stand for U+F0xx, so its plain letters need \u.
  const bool asciiIsItself = codePage != CP_SYMBOL;
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    std::size_t units = 1;
    if (c == u'\t') {
      // The space belongs to the control word and is not text.
      out += "\\tab ";
    } else if (c == u'\v') {
      out += "\\line ";
    } else if (c == u'\r' || c == u'\n') {
      out += "\\par ";
    } else if (c < 0x20) {
      AppendHexByte(out, static_cast<BYTE>(c));
    } else if (c < 0x80 && asciiIsItself) {
      out += RtfEscapeByte(static_cast<BYTE>(c)).Str();
    } else {
      if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) units = 2;
      const std::u16string_view character = text.substr(i, units);
      if (auto bytes = units == 1 && c >= 0x80 ? EncodeExactly(character, codePage) : std::nullopt) {
        for (char b : *bytes) AppendHexByte(out, static_cast<BYTE>(b));
      } else {
        for (char16_t unit : character) {
          AppendWord(out, "u", static_cast<SHORT>(unit));
          out += '?';
        }
      }
    }
    i += units;
  }
}

CString CRtfWriter::Write(const CRtfDocument& document, RtfScope scope) const {
  const Tables tables(document);
  std::string out = "{\\rtf1\\ansi";
  AppendWord(out, "ansicpg", m_ansiCodePage);
  out += "\\deff0";
  tables.Write(out);
  out += "\\viewkind4\\uc1";
  const auto& paragraphs = document.Paragraphs();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    WriteParagraphFormat(out, paragraphs[i].format);
    out += ' ';
    for (const RichTextRun& run : paragraphs[i].runs) {
      if (run.text.empty()) continue;
      out += '{';
      WriteCharFormat(out, run.format, tables);
      // The page follows from the run's charset, the same way CRtfReader picks it when it reads
      // the bytes back.
      AppendEscapedText(out, run.text, RichCharsetCodePage(run.format.charset, m_ansiCodePage));
      out += '}';
    }
    // In a selection the last paragraph stays open. The line break after \par is only layout.
    if (i + 1 < paragraphs.size() || scope == RtfScope::WholeDocument) out += "\\par\r\n";
  }
  out += "}";
  return CString(std::string_view(out));
}
