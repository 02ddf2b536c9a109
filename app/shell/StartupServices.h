// What the application installs for the layers below it when it starts,
// with what was installed before, so that it can all be put back.
#pragma once

#include <memory>

#include "app/controls/CProgressDialog.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/FormatMapRunner.h"
#include "app/shell/GridPropertiesRunner.h"
#include "document/DragScrollTarget.h"
#include "exchange/outlook/CICalTaskSource.h"
#include "exchange/presentation/CPowerPointExporter.h"
#include "export/html/HtmlExport.h"
#include "libraries/CBuiltInLibraries.h"
#include "outline/COutlineViewOpener.h"
#include "platform/secrets/CLibSecretStore.h"
#include "platform/shell/RegistryStore.h"
#include "platform/ui/dialogs/CWindowPrompt.h"
#include "view/commands/CMapCommandHost.h"
#include "view/commands/OutlineExportHost.h"
#include "xml/writer/CXmlExportWriter.h"

struct CPlexarApp::CStartupServices {
  std::unique_ptr<CFileRegistryStore> registry;
  CRegistryStore* previousRegistry = nullptr;
  CWindowPrompt prompt;
  IPrompt* previousPrompt = nullptr;
  CProgressWindows progress;
  IProgressWindows* previousProgress = nullptr;
  std::unique_ptr<CBuiltInLibraries> libraries;
  IBuiltInLibraries* previousLibraries = nullptr;
  ISymbolTable* previousSymbolTable = nullptr;
  CPlexarDoc::MapOperationsFactory previousOperationsFactory = nullptr;
  CMapCommandHost commandHost;
  IMapCommandHost* previousCommandHost = nullptr;
  UINT previousCodePage = 1252;
  DragScrollCallbacks previousDragScroll;
  CXmlExportWriter xmlWriter;
  IXmlDocumentWriter* previousXmlWriter = nullptr;
  // The picture writers with the web-page export over them.
  CHtmlExportServices exportServices;
  IExportServices* previousExportServices = nullptr;
  // The outline writers of Save As and File > Export.
  COutlineExportWriter outlineWriter;
  IOutlineExportWriter* previousOutlineWriter = nullptr;
  CFormatMapRunner formatMapDialog;
  IFormatMapDialog* previousFormatMapDialog = nullptr;
  CGridPropertiesRunner gridDialog;
  CICalTaskSource taskSource;
  ITaskSource* previousTaskSource = nullptr;
  CPresentationExportWriter presentationWriter;
  IPresentationExportWriter* previousPresentationWriter = nullptr;
  // Opens outline windows once the outline template exists.
  COutlineViewOpener outlineOpener;
  IOutlineViewOpener* previousOutlineOpener = nullptr;
  // The desktop's keyring, where FTP bookmarks keep their passwords.
  CLibSecretStore secretStore;
  ISecretStore* previousSecretStore = nullptr;
};
