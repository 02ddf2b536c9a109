// Reading and writing the shell's execute commands.
#include "platform/ui/shell/DdeCommand.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// Turns a shell command text into a DdeCommand and back under one grammar. ParseDdeCommand moves a
// Reader over the text from left to right, and the first mismatch ends the parse with no result.
// The Reader only views the caller's text, so that text must outlive it. FormatDdeCommand goes the
// other way through Quote, which doubles the quotes that Reader::Quoted folds back into one.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  void SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
  }
  bool Take(char c) {
    SkipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
  }
  // Stops at the first non-letter. With no letter at the cursor the word is empty, which matches
  // no verb.
  std::string Word() {
    SkipBlanks();
    std::string word;
    while (m_pos < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_pos])))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[m_pos++])));
    return word;
  }
  std::optional<std::string> Quoted() {
    if (!Take('"')) return std::nullopt;
    std::string value;
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos++];
      if (c != '"') {
        value += c;
        continue;
      }
      // Two quotes in a row are one quote of text and a lone one closes the argument: "a""b"
      // yields a"b.
      if (m_pos < m_text.size() && m_text[m_pos] == '"') {
        value += '"';
        ++m_pos;
        continue;
      }
      return value;
    }
    return std::nullopt;
  }
  bool AtEnd() {
    SkipBlanks();
    return m_pos == m_text.size();
  }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

CString Quote(const CString& value) {
  std::string out = "\"";
  for (int i = 0; i < value.GetLength(); ++i) {
    char c = value[i];
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return CString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace

std::optional<DdeCommand> ParseDdeCommand(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Reader reader(text);
  if (!reader.Take('[')) return std::nullopt;
  DdeCommand command;
  size_t expected = 0;
  std::string verb = reader.Word();
  if (verb == "open") {
    command.verb = DdeVerb::Open;
    expected = 1;
  } else if (verb == "print") {
    command.verb = DdeVerb::Print;
    expected = 1;
  } else if (verb == "printto") {
    command.verb = DdeVerb::PrintTo;
    expected = 4;
  } else {
    return std::nullopt;
  }
  if (!reader.Take('(')) return std::nullopt;
  std::vector<std::string> args;
  // The body runs before the comma test, so an empty argument list is refused. Checking the count
  // inside the loop stops a long list at one argument too many.
  do {
    std::optional<std::string> arg = reader.Quoted();
    if (!arg) return std::nullopt;
    args.push_back(std::move(*arg));
    if (args.size() > expected) return std::nullopt;
  } while (reader.Take(','));
  if (args.size() != expected || !reader.Take(')') || !reader.Take(']') || !reader.AtEnd()) return std::nullopt;
  // Only the file name must hold text; printer, driver and port may be empty.
  if (args[0].empty()) return std::nullopt;
  auto toCString = [](const std::string& s) { return CString(s.c_str(), static_cast<int>(s.size())); };
  command.file = toCString(args[0]);
  if (command.verb == DdeVerb::PrintTo) {
    command.printer = toCString(args[1]);
    command.driver = toCString(args[2]);
    command.port = toCString(args[3]);
  }
  return command;
}

CString FormatDdeCommand(const DdeCommand& command) {
  switch (command.verb) {
    case DdeVerb::Open:
      return "[open(" + Quote(command.file) + ")]";
    case DdeVerb::Print:
      return "[print(" + Quote(command.file) + ")]";
    case DdeVerb::PrintTo:
      return "[printto(" + Quote(command.file) + "," + Quote(command.printer) + "," + Quote(command.driver) + "," +
             Quote(command.port) + ")]";
  }
  // Reached only when verb holds a value outside the enumerators.
  return CString();
}
