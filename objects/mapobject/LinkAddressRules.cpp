// Address rules for hyperlinks in HTML output.
#include "objects/mapobject/LinkAddressRules.h"

#include <cctype>
#include <string>

CString TrimLinkBlanks(const CString& text) {
  const std::string& s = text.Str();
  // For "  a b ", first is 2 and last is 4, so three characters are kept. An empty or all-blank
  // text has no first character and leaves before npos could enter the subtraction.
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return CString();
  const std::size_t last = s.find_last_not_of(' ');
  return CString(std::string_view(s).substr(first, last - first + 1));
}

bool SplitCommandLineLink(const CString& text, CString& program, CString& argument) {
  // Both outputs are emptied before the text is read, so neither may be the same object as text.
  program.Empty();
  argument.Empty();
  const int open = text.Find('"');
  if (open < 0) {
    program = text;
    return true;
  }
  const int close = text.Find('"', open + 1);
  if (close < 0) return false;
  program = text.Mid(open + 1, close - open - 1);
  // Blanks after the closing quote stay: "a.exe" /x gives the argument with its leading blank.
  const CString rest = text.Mid(close + 1);
  const int argOpen = rest.Find('"');
  if (argOpen < 0) {
    argument = rest;
    return true;
  }
  const int argClose = rest.Find('"', argOpen + 1);
  if (argClose < 0) return false;
  argument = rest.Mid(argOpen + 1, argClose - argOpen - 1);
  return true;
}

CString WebAddressOf(const CString& target) {
  // The colon is tested first, so mailto:a@b does not get a second prefix.
  if (target.IsEmpty() || target.Find(':') >= 0) return target;
  if (target.Find('@') >= 0) return "mailto:" + target;
  const std::string& s = target.Str();
  if (s.rfind("/", 0) == 0 || s.rfind("./", 0) == 0 || s.rfind("../", 0) == 0) return target;
  return "http://" + target;
}

bool IsSafeLinkAddress(const CString& address) {
  const std::string& s = address.Str();
  // Read as unsigned, bytes from 0x80 up do not turn negative and count as control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  // A colon ahead of the first path, query or fragment character names a
  // scheme; without one the address is relative to the exported page.
  const std::size_t colon = s.find(':');
  const std::size_t pathStart = s.find_first_of("/?#\\");
  // In a/b:c the slash at 1 precedes the colon at 3, so the colon belongs to the path.
  if (colon == std::string::npos || (pathStart != std::string::npos && pathStart < colon)) return true;
  std::string scheme = s.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* allowed : {"http", "https", "ftp", "mailto", "file"})
    if (scheme == allowed) return true;
  return false;
}

CString EscapeHtmlAttribute(const CString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.GetLength()));
  // One pass escapes each source character once; the ampersands it writes are not escaped again.
  for (char c : text.Str()) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return CString(out);
}
