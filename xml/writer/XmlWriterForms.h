// The value and attribute forms the XML writer writes texts and numbers in.
#pragma once

#include <string>
#include <string_view>

#include "core/CCell.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/CString.h"
#include "xml/writer/CXmlOutputStream.h"

namespace xmlforms {

// name='value', the value already in its written form.
inline std::string Attr(std::string_view name, std::string_view value) {
  std::string text = " ";
  text.append(name).append("='").append(value).append("'");
  return text;
}
inline std::string Int(int value) { return CrtFormat("%d", value); }
inline std::string Unsigned(unsigned value) { return CrtFormat("%u", value); }
inline std::string Unsigned(int value) { return CrtFormat("%u", static_cast<unsigned>(value)); }
inline std::string StreamDouble(double value) { return CrtFormat("%g", value); }
inline std::string Bool(bool value) { return value ? "TRUE" : "FALSE"; }
inline std::string Text(const CString& text) {
  return AnsiToXmlText(std::string_view(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength())));
}

// The F attribute of a cell: its formula text, or for a formula kept only
// compiled its constant, after base and "*" when the element has a base.
// None for a plain value or an empty text.
inline std::string FormulaAttr(const CCell& cell, const char* base) {
  if (cell.HasKind(CellPlainValue)) return std::string();
  const CString prefix = base != nullptr ? CString(base) + "*" : CString();
  const CString formula = cell.GetFormulaText(prefix);
  if (formula.IsEmpty()) return std::string();
  return Attr("F", Text(formula));
}

inline std::string ErrAttr(const CCell& cell) {
  return cell.HasState(CellValid) ? std::string() : Attr("Err", "#ERROR!");
}

}  // namespace xmlforms
