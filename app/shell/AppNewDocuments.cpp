// Making new documents: File New with brainstorming or the assistant, the
// start template, Browse Templates and Import Graphic File.
#include <memory>
#include <vector>

#include "app/controls/CFileDialogWithPreview.h"
#include "app/controls/MapBuilderView.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/OpenerSupport.h"
#include "dialogs/CMindWizard.h"
#include "document/LoadText.h"
#include "libraries/COpenFileDialog.h"
#include "mapstructure/CTopicTree.h"
#include "platform/base/CFile.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "resources/resource.h"

// Makes the document first, since both follow-ups work on it: brainstorming opens an outline view
// on its central theme, and the assistant receives the document itself. If both options are set,
// brainstorming wins and the assistant does not run. With neither, the new document is returned as
// it is.
CDocument* CPlexarApp::OnFileNew() {
  if (CheckSystemResources()) return nullptr;
  CDocument* document = NewFromStartTemplate();
  if (document == nullptr || (!m_BrainstormOnNew && !m_AssistantOnNew)) return document;

  auto* map = dynamic_cast<CPlexarDoc*>(document);
  IMapBuilderView* view = opener::MapViewOf(map);
  std::unique_ptr<CTopicTree> tree;
  if (m_BrainstormOnNew) {
    // The flag stands only while the theme is found or made and its outline view is opened.
    m_BrainstormingRunning = 1;
    if (view != nullptr) {
      if (CMapObject* theme = view->FindOrMakeCentralTheme(TRUE)) {
        if (auto* pageView = dynamic_cast<IDocMapView*>(view)) pageView->OpenOutlineView(theme);
      }
    }
    m_BrainstormingRunning = 0;
  } else {
    CMindWizard assistant(GetMainWnd(), 0, document);
    if (assistant.DoModal() != CMindWizard::kFinished) {
      // Leaving the assistant early discards the document made for it, so File New then yields
      // nothing.
      document->OnCloseDocument();
      return nullptr;
    }
    // The tree now belongs to this function and is freed when it returns, after the map has been
    // generated from it.
    tree.reset(assistant.TakeTopicTree());
  }
  if (tree != nullptr && view != nullptr) {
    // What the start template put on the page is removed first, so the generated map does not land
    // on top of it.
    view->ClearPage();
    view->GenerateMap(tree.get(), 1);
  }
  return document;
}

// Tests the template by opening it, and sets path only on success. It leaves the current folder at
// the template folder, so the caller has to restore it.
BOOL CPlexarApp::FindStartTemplate(CString& path) {
  const CAppOptions& options = AfxGetAppOptions();
  // A relative name is the template folder's.
  SetCurrentDirectory(options.m_TemplateFolder);
  CFile file;
  if (!file.Open(options.m_StartTemplateFile, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  // The full path is taken from the open file, so it still holds after the current folder changes
  // back.
  path = file.GetFilePath();
  return TRUE;
}

// Any option value other than 1 means an empty document, made through the null path of
// OpenDocumentFile. Otherwise the template is looked for, and if it is missing the user gets one
// chance to set it in the preferences; if that fails too, an empty document is made after all.
CDocument* CPlexarApp::NewFromStartTemplate() {
  if (AfxGetAppOptions().m_StartUsingTemplate != 1) return OpenDocumentFile(nullptr);
  // Must be read before FindStartTemplate, which moves the current folder.
  const CString remembered = opener::CurrentFolder();
  CString path;
  BOOL found = FindStartTemplate(path);
  if (!found) {
    ShowPrompt(LoadText(IDS_SET_TEMPLATE_PATH), LoadText(IDS_OPEN_TEMPLATE), MB_OK | MB_ICONEXCLAMATION);
    ShowPreferences(0);
    found = FindStartTemplate(path);
  }
  CDocument* document = nullptr;
  if (found) {
    m_Flags.templateOpening = 1;
    document = OpenTemplateAsNew(path);
    m_Flags.templateOpening = 0;
  } else {
    document = OpenDocumentFile(nullptr);
  }
  SetCurrentDirectory(remembered);
  return document;
}

CDocument* CPlexarApp::OnBrowseTemplates() {
  if (CheckSystemResources()) return nullptr;
  m_Flags.templateOpening = 0;
  const CString filter = LoadText(IDS_FILTER_TEMPLATES) + "|*.pxt||";
  COpenFileDialog dialog(TRUE, "pxt", "*.pxt", OFN_HIDEREADONLY, filter, GetMainWnd());
  SetCurrentDirectory(m_ProgramFolder);
  dialog.m_ofn.lpstrInitialDir = m_TemplateFolder;
  CDocument* document = nullptr;
  if (dialog.DoModal() == IDOK) {
    const CString path = dialog.GetPathName();
    // The filter does not keep the user from typing another name, so the extension is checked
    // again.
    if (opener::UpperExtension(path) != "PXT") {
      ShowPrompt(LoadText(IDS_NOT_A_TEMPLATE), LoadText(IDS_OPEN_TEMPLATE), MB_OK | MB_ICONEXCLAMATION);
    } else {
      m_Flags.templateOpening = 1;
      document = OpenTemplateAsNew(path);
      m_Flags.templateOpening = 0;
    }
  }
  SetCurrentDirectory(m_DrawingFolder);
  // Remembered after a cancel as well, so the next browse starts where the user left off.
  if (!dialog.m_LastFolder.IsEmpty()) m_TemplateFolder = dialog.m_LastFolder;
  return document;
}

void CPlexarApp::NewDocumentWithPicture(LPCTSTR path, int kind) {
  auto* document = dynamic_cast<CPlexarDoc*>(NewFromStartTemplate());
  // Without a map view the document stays open, but no picture is placed.
  if (IMapBuilderView* view = opener::MapViewOf(document)) view->PlacePictureFile(path, kind);
}

void CPlexarApp::OnImportGraphicFile() {
  if (CheckSystemResources()) return;
  CString filter = LoadText(IDS_FILTER_ALL_SUPPORTED) + "|*.bmp;*.jpg;*.gif;*.wmf;*.emf;*.pct;*.png" + ";*.tif;*.tiff;*.tga" + "|";
  // The helper's pairs already end in a bar, so this one closes the list.
  filter += opener::AllPictureFilterPairs() + "|";
  CFileDialogWithPreview dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST,
                                filter, GetMainWnd());
  // Every kind the pane can show, not only the dialog's usual six.
  dialog.m_mask |= 0x20 | 0x40 | 0x80;
  dialog.SetTemplate(CFileDialogWithPreview::kTemplateId, CFileDialogWithPreview::kTemplateId);
  const CString title = AfxFrameworkString(AFX_IDS_OPENFILE);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir = m_ImagesFolder;
  dialog.m_folder = m_ImagesFolder;
  SetCurrentDirectory(m_ProgramFolder);
  if (dialog.DoModal() == IDOK) {
    std::vector<CString> paths;
    for (POSITION position = dialog.GetStartPosition(); position != nullptr;)
      paths.push_back(dialog.GetNextPathName(position));
    for (const CString& path : paths) {
      // Each picture gets a new document of its own, and a file of kind 0 is passed over in
      // silence: two pictures and a text file give two documents.
      if (const int kind = opener::PictureKind(opener::UpperExtension(path), true); kind != 0)
        NewDocumentWithPicture(path, kind);
    }
  }
  // Done after a cancel too: the folder last shown becomes both the current folder and the start
  // of the next import.
  if (!dialog.m_folder.IsEmpty()) {
    SetCurrentDirectory(dialog.m_folder);
    m_ImagesFolder = dialog.m_folder;
  }
}
