// Compiles and evaluates formula text as documents carry it, against a small
// page of objects, so that hostile formulas fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/CCell.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool resources = (AfxSetResourceTables(&TessivoResourceTables()), true);
  (void)resources;
  // A formula longer than any a document holds tells nothing new.
  if (size > 4096) return 0;
  KindsPage setup;
  TestShape* shape = setup.root.Add<TestShape>(1);
  TestGroup* group = setup.root.Add<TestGroup>(2);
  group->Add<TestShape>(3);
  setup.page.highestId = 3;

  const CString text(std::string_view(reinterpret_cast<const char*>(data), size));
  CDoubleCell number;
  number.SetFormula(text);
  if (number.CompileFormula(shape)) number.ForceEvaluate();
  CStringCell words;
  words.SetFormula(text);
  if (words.CompileFormula(shape)) words.ForceEvaluate();
  return 0;
}
