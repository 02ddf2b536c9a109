// The Export XML command and the XML type of Save As: the file dialog,
// the page layout and the call of the XML writer.
#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "document/ProposedName.h"
#include "document/XmlExport.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

IXmlDocumentWriter* g_XmlDocumentWriter = nullptr;

}  // namespace

IXmlDocumentWriter* SetXmlDocumentWriter(IXmlDocumentWriter* writer) {
  IXmlDocumentWriter* previous = g_XmlDocumentWriter;
  g_XmlDocumentWriter = writer;
  return previous;
}

IXmlDocumentWriter* GetXmlDocumentWriter() { return g_XmlDocumentWriter; }


void CPlexarDoc::OnExportXml() { ExportXml(nullptr); }

BOOL CPlexarDoc::SaveAsXml(const CString& path) { return ExportXml(path); }

BOOL CPlexarDoc::ExportXml(LPCTSTR fileName) {
  CString path = fileName != nullptr ? CString(fileName) : CString();
  if (path.IsEmpty()) {
    CString proposed = ProposedName(GetTitle());
    for (;;) {
      const CString filter = LoadText(IDS_DESCRIPTION_XML) + "|*.pxx||";
      CFileDialog dialog(FALSE, "pxx", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter,
                         AfxGetMainWnd());
      const CString title = LoadText(61441);
      dialog.m_ofn.lpstrTitle = title;
      if (dialog.DoModal() != IDOK) return FALSE;
      path = dialog.GetPathName();
      if (!CSafeSaveFile::IsReadOnly(path)) break;
      ShowPrompt(LoadText(IDS_THE_FILE) + " " + path + " " + LoadText(IDS_IS_READ_ONLY), LoadText(IDS_SAVE_AS),
                 MB_ICONEXCLAMATION);
      proposed = PathFileName(path);
    }
  }
  CString extension = PathExtension(path);
  extension.MakeUpper();
  if (extension != ".PXX") path += ".pxx";

  // Pages are laid out for the view that shows them, as before any export.
  if (IDocMapView* view = GetFirstMapView()) {
    if (CPageContext* context = view->GetPageContext()) {
      for (int i = 0; i < m_Drawing.GetPageCount(); ++i) PreparePage(m_Drawing.GetPage(i), context);
    }
  }
  bool written = false;
  if (IXmlDocumentWriter* writer = GetXmlDocumentWriter()) {
    try {
      writer->WriteDocument(*this, path);
      written = true;
    } catch (...) {
      // Every failure of the writer, whatever it throws, ends here: the
      // file at the path is as it was.
    }
  }
  if (!written) ShowPrompt(LoadText(IDS_PROBLEM_IN_EXPORT), CString(), MB_ICONSTOP);
  return written ? TRUE : FALSE;
}
