// tessivo-blank: writes the start template "Blank Drawing.pxt" at build
// time, a new map written through the application's template writer, so
// that File New finds it on a machine that has never run the program. A new
// map holds its one page with the central theme "Main Idea" at the page's
// centre, made as the map view makes a missing central theme, so that the
// first Enter adds a main branch to it.
//   tessivo-blank OUTPUT
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/controls/CChildFrame.h"
#include "app/shell/CPlexarApp.h"
#include "document/CPlexarDoc.h"
#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

CPlexarView* FirstMapView(CDocument* document) {
  POSITION position = document->GetFirstViewPosition();
  while (position != nullptr) {
    if (auto* view = dynamic_cast<CPlexarView*>(document->GetNextView(position))) return view;
  }
  return nullptr;
}

}  // namespace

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
  // The map window the theme is made in: a main frame and the map template,
  // as the program has them, shown nowhere.
  auto* mapTemplate =
      new CMultiDocTemplate(IDR_MAPTYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CPlexarView));
  app.AddDocTemplate(mapTemplate);
  auto* main = new CMDIFrameWnd;
  if (!main->LoadFrame(IDR_MAINFRAME)) {
    std::cerr << "tessivo-blank: no main frame\n";
    return 1;
  }
  app.m_pMainWnd = main;
  // Shown (on the build's offscreen screen) so that the view measures the
  // theme's text at the screen's resolution, as the program would.
  main->MoveWindow(0, 0, 1200, 900);
  main->ShowWindow(SW_SHOW);
  auto* document = static_cast<CPlexarDoc*>(mapTemplate->OpenDocumentFile(nullptr));
  CPlexarView* view = document != nullptr ? FirstMapView(document) : nullptr;
  if (view == nullptr || view->FindOrMakeCentralTheme(TRUE) == nullptr) {
    std::cerr << "tessivo-blank: no new map with its central theme\n";
    return 1;
  }
  document->SetModifiedFlag(FALSE);
  // Written where no printer may be known, the template would keep the
  // portrait orientation a missing printer gives; its page is a whole
  // sheet, so it prints on one sheet turned as the page is.
  document->SetOrientation(document->m_Drawing.IsLandscape() ? 2 : 1);
  CString name = PathFromNative(output.string().c_str());
  const BOOL written = app.SaveTemplateFile(document, name, 0);
  app.CloseAllDocuments(FALSE);
  main->DestroyWindow();
  app.m_pMainWnd = nullptr;
  if (!written) {
    std::cerr << "tessivo-blank: could not write " << output << "\n";
    return 1;
  }
  return 0;
}
