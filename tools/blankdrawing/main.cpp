// tessivo-blank: writes the start template "Blank Drawing.pxt" at build
// time, a new blank document written through the application's template
// writer, so that File New finds it on a machine that has never run the
// program.
//   tessivo-blank OUTPUT
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/shell/CPlexarApp.h"
#include "document/CPlexarDoc.h"
#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tessivo-blank OUTPUT\n";
    return 2;
  }
  const std::filesystem::path output = std::filesystem::absolute(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(output.parent_path(), error);
  AfxSetResourceTables(&TessivoResourceTables());
  CPlexarApp app;
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  if (!document.OnNewDocument()) {
    std::cerr << "tessivo-blank: no new document\n";
    return 1;
  }
  // Written where no printer may be known, the template would keep the
  // portrait orientation a missing printer gives; its page is a whole
  // sheet, so it prints on one sheet turned as the page is.
  document.SetOrientation(document.m_Drawing.IsLandscape() ? 2 : 1);
  CString name = PathFromNative(output.string().c_str());
  if (!app.SaveTemplateFile(&document, name, 0)) {
    std::cerr << "tessivo-blank: could not write " << output << "\n";
    return 1;
  }
  return 0;
}
