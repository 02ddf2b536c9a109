// The XML import from the chosen file to the finished, named document.
#include "xml/reader/XmlImportDriver.h"

#include <string>

#include "app/controls/PlexarApplication.h"
#include "document/CPlexarDoc.h"
#include "platform/base/Paths.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "view/mapview/CPlexarView.h"
#include "xml/reader/CXmlImportBuilder.h"
#include "xml/reader/XmlParserBinding.h"
#include "xml/writer/CXMLArch.h"
#include "xml/writer/CXmlOutputStream.h"

namespace {

// A document the import made and cannot finish: nothing of it is kept, and
// no question about saving it is asked.
void DiscardImportDocument(CXmlImportState& state) {
  CPlexarDoc* document = state.document;
  state.document = nullptr;
  if (document == nullptr) return;
  document->SetModifiedFlag(FALSE);
  document->OnCloseDocument();
}

// The steps that need the whole document, after the parse.
void FinishImport(CXmlImportState& state, IPlexarApplication& application) {
  CPlexarDoc* document = state.document;
  document->SetModifiedFlag(TRUE);
  document->RenumberPages();
  document->SetTitle(PathFileTitle(state.importPath.c_str()));
  application.AddRecentFile(state.importPath.c_str());
  document->OnDocumentLoaded(FALSE);
  // Loading marks the document saved; an imported one is not.
  document->SetModifiedFlag(TRUE);
  state.statistics.succeeded = true;
  application.CopyPendingFtpOrigin(document);
  if (auto* view = dynamic_cast<CPlexarView*>(document->GetFirstMapView())) view->OnViewWholeMap();
  document->RedrawAllViews(FALSE, FALSE);
}

}  // namespace

CPlexarDoc* ImportXmlDocument(CXMLArch& /*scope*/, IPlexarApplication& application, const char* path,
                              CXmlImportStatistics* statistics) {
  char chosen[512] = {};
  if (path == nullptr || *path == '\0') {
    if (CXMLArch::ShowXmlOpenDialog(chosen) != XmlDialogOk) return nullptr;
    path = chosen;
  }
  CWaitCursor wait;
  CXmlImportState state;
  state.application = &application;
  state.importPath = path;
  CXmlImportBuilder builder(state);
  CXmlReaderFrame frame(builder, state.statistics);
  builder.SetFrame(&frame);
  InitXmlSaxTable();

  CPlexarDoc* result = nullptr;
  if (!ParseXmlFile(frame, path)) {
    state.statistics.succeeded = false;
    DiscardImportDocument(state);
  } else {
    try {
      FinishImport(state, application);
      result = state.document;
    } catch (...) {
      ReportXmlFailure(frame.CurrentLine());
      state.statistics.succeeded = false;
      DiscardImportDocument(state);
    }
  }
  if (XmlParseLog().IsOpen()) XmlParseLog().CloseLog();
  if (statistics != nullptr) *statistics = state.statistics;
  return result;
}
