// C++ output of the resource compiler: sorted tables behind TessivoResourceTables().
#include "tools/rc/SourceEmitter.h"

std::string CppStringBody(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += ch;
        } else {
          // Always three octal digits, so a following digit never joins the escape.
          out += '\\';
          out += static_cast<char>('0' + (c >> 6));
          out += static_cast<char>('0' + ((c >> 3) & 7));
          out += static_cast<char>('0' + (c & 7));
        }
    }
  }
  return out;
}

std::string EmitResourceSource(const ResourceScript& script, const std::string& scriptName) {
  std::string out;
  out += "// Compiled by tessivo-rc from " + scriptName + "; edit the script, not this file.\n";
  out += "#include \"platform/shell/Resources.h\"\n\nnamespace {\n\n";
  if (script.strings.empty()) {
    out += "const ResourceTables kTables = {nullptr, 0};\n";
  } else {
    out += "const ResourceString kStrings[] = {\n";
    for (const StringResource& s : script.strings)
      out += "    {" + std::to_string(s.id) + ", \"" + CppStringBody(s.text) + "\"},\n";
    out += "};\n\nconst ResourceTables kTables = {kStrings, " + std::to_string(script.strings.size()) + "};\n";
  }
  out += "\n}  // namespace\n\nconst ResourceTables& TessivoResourceTables() { return kTables; }\n";
  return out;
}
