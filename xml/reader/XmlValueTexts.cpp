// The conversions of element texts that every handler uses.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CrtCompat.h"
#include "xml/reader/XmlReaderFrame.h"
#include "xml/writer/XmlCodePage.h"

// Converts element and attribute texts into names, formulas, numbers, bytes and colours. The
// functions keep no state between calls apart from the rename list, which is sorted once on first
// use. Refusal is reported in the result: ReadBoolText answers -1, while DecodeBase64Text and
// ParseColorText answer false. Formula conversion is a single pass over the text, which copies
// quoted strings untouched and swaps whole cell names outside them.
std::string TrimText(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  // A text of blanks alone must leave here, since substr would throw for a start of npos.
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

CString ConvertNameText(const std::string& text) {
  if (text.empty()) return CString();
  return XmlTextToAnsi(TrimText(text).c_str());
}

namespace {

struct CXmlFormulaRename {
  const char* from;
  const char* to;
};

// The file's cell names and the program's. Matched as whole names, the
// longest first, so that "LineEndsSize" is never read as "LineEnd".
const CXmlFormulaRename kXmlFormulaRenames[] = {
    {"GPinX", "OriginX"},
    {"GPinY", "OriginY"},
    {"TextGPinX", "TextOriginX"},
    {"TextGPinY", "TextOriginY"},
    {"VerticalAlign", "VAlign"},
    {"LinePattern", "LineStyle"},
    {"LineWeight", "LineWidth"},
    {"LineBegin", "BeginArrow"},
    {"LineEnd", "EndArrow"},
    {"LineEndsSize", "ArrowSize"},
    {"FillPatColor", "FillForegnd"},
    {"FillColor", "FillBackgnd"},
    {"ShadowPatColor", "ShadowForegnd"},
    {"ShadowColor", "ShadowBackgnd"},
    {"ShowObjHandles", "ObjHandles"},
    {"ShowCtrlHandles", "CtrlHandles"},
    {"ShowAlignBox", "AlignBox"},
    {"DocTitle", "_TITLE()"},
    {"DocAuthor", "_AUTHORNAME()"},
    {"DocCompany", "_COMPANYNAME()"},
    {"PageName", "_PAGENAME()"},
    {"ShapeID", "ObjID"},
    {"ServiceID", "ObjID"},
    {"DocPageSizeY*DocScale", "_PAGEHEIGHT()"},
    {"DocPageSizeX*DocScale", "_PAGEWIDTH()"},
};

// Digits count as name characters, so "FillColor2" is one name. The cast is needed because isalnum
// is undefined for negative char values.
bool IsFormulaNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The pointers stay valid because the table has static storage. The stable sort keeps the table's
// order among names of equal length.
const std::vector<const CXmlFormulaRename*>& RenamesLongestFirst() {
  static const std::vector<const CXmlFormulaRename*> sorted = [] {
    std::vector<const CXmlFormulaRename*> list;
    for (const CXmlFormulaRename& rename : kXmlFormulaRenames) list.push_back(&rename);
    std::stable_sort(list.begin(), list.end(), [](const CXmlFormulaRename* a, const CXmlFormulaRename* b) {
      return std::strlen(a->from) > std::strlen(b->from);
    });
    return list;
  }();
  return sorted;
}

}  // namespace

// Outside quotes a comma becomes a semicolon and known names are replaced: GPinX*2,"GPinX" becomes
// OriginX*2;"GPinX". A null text gives an empty string.
CString ConvertFormulaText(const char* text) {
  if (text == nullptr) return CString();
  const std::string source = text;
  // Five is the length of the shortest names in the table, GPinX and GPinY; a shorter entry would
  // need a lower limit here.
  const bool renames = source.size() >= 5;
  std::string result;
  result.reserve(source.size());
  bool inString = false;
  for (std::size_t at = 0; at < source.size();) {
    const char c = source[at];
    if (c == '"') {
      // A doubled quote inside a string flips the state twice, so the string goes on as before.
      inString = !inString;
      result += c;
      ++at;
      continue;
    }
    if (inString) {
      result += c;
      ++at;
      continue;
    }
    if (c == ',') {
      result += ';';
      ++at;
      continue;
    }
    if (!IsFormulaNameChar(c)) {
      result += c;
      ++at;
      continue;
    }
    // A name starts here: a rename of the whole name, or the name as it
    // stands.
    bool renamed = false;
    if (renames) {
      for (const CXmlFormulaRename* rename : RenamesLongestFirst()) {
        const std::size_t length = std::strlen(rename->from);
        if (source.compare(at, length, rename->from) != 0) continue;
        // The match must end where the name ends. Its beginning needs no test, because names
        // without a rename are consumed whole and the scan never resumes in the middle of one.
        if (at + length < source.size() && IsFormulaNameChar(source[at + length])) continue;
        // The replacement goes straight to the result and is not scanned again, so a new name
        // cannot be renamed a second time.
        result += rename->to;
        at += length;
        renamed = true;
        break;
      }
    }
    if (renamed) continue;
    while (at < source.size() && IsFormulaNameChar(source[at])) result += source[at++];
  }
  return CString(result.c_str());
}

// Answers 1, 0, or -1 for a text that is null, blank or neither value. The digits must be the
// whole rest of the text, so "10" gives -1.
int ReadBoolText(const char* text) {
  if (text == nullptr) return -1;
  while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
  if (*text == '\0') return -1;
  if (std::strcmp(text, "1") == 0) return 1;
  if (std::strcmp(text, "0") == 0) return 0;
  // Four letters are compared in any case and what follows them is ignored; "False" matches
  // through "FALS".
  if (strncasecmp(text, "TRUE", 4) == 0) return 1;
  if (strncasecmp(text, "FALS", 4) == 0) return 0;
  return -1;
}

int ReadIntText(const std::string& text) { return CrtAtoi(text.c_str()); }

double ReadRealText(const std::string& text) { return CrtAtof(text.c_str()); }

namespace {
const char kXmlReaderBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

// Collects digits in groups of four and empties a group when it is full, at a pad, or at the end.
// "TWE=" holds the digits 19, 22 and 4, which make 0x4D6100, and its three digits yield two bytes,
// 0x4D and 0x61.
bool DecodeBase64Text(const std::string& text, std::vector<unsigned char>& bytes) {
  bytes.clear();
  if (text.size() < 2) return false;
  unsigned int group[4] = {};
  int held = 0;
  auto flush = [&bytes, &group, &held] {
    const unsigned int bits = (group[0] << 18) | (group[1] << 12) | (group[2] << 6) | group[3];
    // A group of n digits holds n - 1 whole bytes.
    for (int k = 0; k + 1 < held; ++k) {
      bytes.push_back(static_cast<unsigned char>((bits >> (16 - 8 * k)) & 0xFF));
    }
    group[0] = group[1] = group[2] = group[3] = 0;
    held = 0;
  };
  for (const char c : text) {
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') {
      // A second pad finds no digits held and adds nothing.
      flush();
      continue;
    }
    // strchr would find the terminator for a null character and take it for a digit, hence the
    // test.
    const char* digit = c != '\0' ? std::strchr(kXmlReaderBase64Digits, c) : nullptr;
    if (digit == nullptr) {
      // Bytes already decoded are dropped, so a refused text leaves the output empty.
      bytes.clear();
      return false;
    }
    group[held++] = static_cast<unsigned int>(digit - kXmlReaderBase64Digits);
    if (held == 4) flush();
  }
  // A last group without its pads is decoded too.
  flush();
  return true;
}

// Reads a palette number, RGB(...) or CMYK(...), with an A after the keyword for a further
// transparency number. RGB(255, 128, 0) gives 0x0080FF, red in the low byte. The output is written
// only on success.
bool ParseColorText(const char* text, unsigned int& colour) {
  if (text == nullptr || *text == '\0') return false;
  enum { FormPalette, FormRgb, FormCmyk } form = FormPalette;
  bool transparent = false;
  std::string letters;
  std::string digits;
  std::vector<unsigned int> numbers;
  for (const char* at = text; *at != '\0'; ++at) {
    const char c = *at;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      // Five letters are enough for the longest keyword, CMYKA.
      if (letters.size() == 5) return false;
      letters += c;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // The limit of four digits also keeps stoul from running out of range.
      if (digits.size() == 4) return false;
      digits += c;
    } else if (c == '(') {
      // Keywords are written in capitals only.
      if (letters.compare(0, 4, "CMYK") == 0) {
        form = FormCmyk;
        transparent = letters.size() > 4 && letters[4] == 'A';
      } else if (letters.compare(0, 3, "RGB") == 0) {
        form = FormRgb;
        transparent = letters.size() > 3 && letters[3] == 'A';
      } else if (letters.empty() || (letters[0] != 'R' && letters[0] != 'C')) {
        return false;
      }
      letters.clear();
    } else if (c == ')' || c == ',') {
      if (digits.empty()) return false;
      numbers.push_back(static_cast<unsigned int>(std::stoul(digits)));
      digits.clear();
    } else if (c != ' ') {
      return false;
    }
    // Letters and digits may not be pending together, which refuses "RGB5" and "5A".
    if (!letters.empty() && !digits.empty()) return false;
  }
  if (!letters.empty()) return false;
  // A number with no closing mark after it, such as the palette form "5" or the 1 of "0, 1", is
  // still waiting here.
  if (!digits.empty()) numbers.push_back(static_cast<unsigned int>(std::stoul(digits)));
  const std::size_t count = numbers.size();
  unsigned int value = 0;
  // Index 0 always holds a colour number, so 0 can stand for "no mark".
  std::size_t markAt = 0;
  switch (form) {
    case FormPalette:
      if (count != 1 && count != 2) return false;
      // The bit 0x20000000 tells a palette number from an RGB value: "5" gives 0x20000005.
      value = numbers[0] | 0x20000000u;
      markAt = count == 2 ? 1 : 0;
      break;
    case FormRgb:
      if (count != 3 && count != 4) return false;
      if (transparent && count != 4) return false;
      value = (numbers[0] & 0xFF) | ((numbers[1] & 0xFF) << 8) | ((numbers[2] & 0xFF) << 16);
      markAt = transparent ? 3 : 0;
      break;
    case FormCmyk: {
      if (count != 4 && count != 5) return false;
      if (transparent && count != 5) return false;
      // Percentages of ink: the colour they leave on white paper.
      const auto channel = [&numbers](std::size_t index) {
        // Ink is masked to seven bits and then capped at 100. CMYK(0, 50, 100, 0) gives the
        // channels 255, 128 and 0, as 127.5 rounds up.
        const double ink = std::min(numbers[index] & 0x7F, 100u) / 100.0;
        const double black = std::min(numbers[3] & 0x7F, 100u) / 100.0;
        return static_cast<unsigned int>(std::lround(255.0 * (1.0 - ink) * (1.0 - black)));
      };
      value = channel(0) | (channel(1) << 8) | (channel(2) << 16);
      markAt = transparent ? 4 : 0;
      break;
    }
  }
  if (markAt != 0) {
    if (numbers[markAt] > 1) return false;
    value |= 0x40000000u;
  }
  colour = value;
  return true;
}
