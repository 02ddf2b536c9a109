// The stand-ins of the later layers' dialogs and importers.
#include "app/shell/CommandStandIns.h"

#include "platform/base/IPrompt.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"

namespace {

void TellNotAvailable(UINT textId) {
  CString text;
  text.LoadString(textId);
  CString caption;
  caption.LoadString(AFX_IDS_APP_TITLE);
  ShowPrompt(text, caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

CDocument* CSolutionAssistantSheet::s_pTargetDocument = nullptr;

CImportStandIns& GetImportStandIns() {
  static CImportStandIns standIns;
  return standIns;
}

void ImportXmlDocument(CXMLArch& /*scope*/, CPlexarApp& app, LPCTSTR path) {
  if (GetImportStandIns().importXml) {
    GetImportStandIns().importXml(app, path);
    return;
  }
  TellNotAvailable(IDS_XML_IMPORT_UNAVAILABLE);
}
