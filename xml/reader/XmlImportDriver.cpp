// The XML import from the chosen file to the finished, named document.
#include "xml/reader/XmlImportDriver.h"

#include <string>

#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "platform/base/Paths.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "view/mapview/CPlexarView.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "xml/reader/CXMLStatusDlg.h"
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

// The status window goes when the parse ends; its time is the parse's.
void HideParseStatus(CXmlImportState& state) {
  if (state.status == nullptr) return;
  state.status->UpdateClock(false);
  state.statistics.hours = state.status->m_Hours;
  state.statistics.minutes = state.status->m_Minutes;
  state.statistics.seconds = state.status->m_Seconds;
  state.status.reset();
}

void ShowPostBuildStatus(CXmlImportState& state) {
  if (state.status == nullptr) return;
  CString caption, line;
  caption.LoadString(IDS_XML_POST_BUILD);
  line.LoadString(IDS_XML_FEW_SECONDS);
  state.status->SetCaption(caption);
  state.status->SetLine(line);
  state.status->Repaint();
}

// The statistics and warnings, when the parse warned of anything; the
// warnings are not shown again by the next import.
void ShowImportResult(CXmlImportState& state, CXmlReaderFrame& frame) {
  std::string warnings = frame.WarningsText();
  frame.ClearWarningsText();
  if (!CXMLResultDlg::ShouldShow(state.statistics.warningCount > 0)) return;
  CWinApp* app = AfxGetApp();
  CXMLResultDlg dialog(app != nullptr ? app->m_pMainWnd : nullptr, state.statistics, warnings);
  dialog.DoModal();
}

// The steps that need the whole document, after the parse.
void FinishImport(CXmlImportState& state, CXmlImportBuilder& builder, IPlexarApplication& application) {
  CPlexarDoc* document = state.document;
  builder.SaveConnectorControlPoints();
  builder.ProcessResources();
  document->SetModifiedFlag(TRUE);
  document->RenumberPages();
  builder.ApplyImportPageLinks();
  document->SetTitle(PathFileTitle(state.importPath.c_str()));
  application.AddRecentFile(state.importPath.c_str());
  builder.RenewGroupIds();
  builder.RestoreConnectorControlPoints();
  // The start template's page was bound to the view before the import
  // filled it: every page is bound again with what it now holds.
  for (int position = 0; position < document->m_Drawing.GetPageCount(); ++position)
    document->m_Drawing.GetPage(position)->SetPrepared(false);
  document->OnDocumentLoaded(FALSE);
  IDocMapView* view = document->GetFirstMapView();
  if (CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr) {
    for (int position = 0; position < document->m_Drawing.GetPageCount(); ++position)
      document->PreparePage(document->m_Drawing.GetPage(position), context);
  }
  ShowPostBuildStatus(state);
  builder.ApplyDeferredCellValues();
  // Loading marks the document saved; an imported one is not.
  document->SetModifiedFlag(TRUE);
  state.statistics.succeeded = true;
  builder.FreeImportLists();
  HideParseStatus(state);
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
    builder.FreeImportLists();
    HideParseStatus(state);
    DiscardImportDocument(state);
  } else {
    try {
      FinishImport(state, builder, application);
      result = state.document;
    } catch (...) {
      ReportXmlFailure(frame.CurrentLine());
      builder.FreeImportLists();
      state.statistics.succeeded = false;
      HideParseStatus(state);
      DiscardImportDocument(state);
    }
  }
  if (XmlParseLog().IsOpen()) XmlParseLog().CloseLog();
  ShowImportResult(state, frame);
  if (statistics != nullptr) *statistics = state.statistics;
  return result;
}
