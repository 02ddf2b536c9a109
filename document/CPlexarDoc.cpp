#include "document/CPlexarDoc.h"

#include "document/CPendingViewState.h"
#include "document/DocumentServices.h"
#include "platform/ui/framework/CView.h"

IMPLEMENT_DYNCREATE(CPlexarDoc, COleServerDoc)

BEGIN_MESSAGE_MAP(CPlexarDoc, COleServerDoc)
  ON_COMMAND(32922, OnViewGrid)
END_MESSAGE_MAP()

namespace {
IDocumentApplication* g_application = nullptr;
UINT g_loadFailureReason = 0;
CString g_lastDocumentFolder;
}  // namespace

IDocumentApplication* SetDocumentApplication(IDocumentApplication* application) {
  IDocumentApplication* previous = g_application;
  g_application = application;
  return previous;
}

IDocumentApplication* GetDocumentApplication() { return g_application; }

void SetLoadFailureReason(UINT id) { g_loadFailureReason = id; }
UINT GetLoadFailureReason() { return g_loadFailureReason; }

CPlexarDoc::CPlexarDoc() {
  EnableCompoundFile(TRUE);
  InitMembers();
}

CPlexarDoc::~CPlexarDoc() {
  delete m_pPendingViewState;
  m_pPendingViewState = nullptr;
}

void CPlexarDoc::InitMembers() {
  m_GridShown = TRUE;
  m_PageBreaksShown = m_Drawing.PrintSize == 0;
  m_Drawing.SetOwner(this);
}

void CPlexarDoc::SetTitle(LPCTSTR title) { COleServerDoc::SetTitle(CString(title)); }

BOOL CPlexarDoc::OnNewDocument() {
  if (!COleServerDoc::OnNewDocument()) return FALSE;
  CreateDefaultPage();
  return TRUE;
}

BOOL CPlexarDoc::OnOpenDocument(LPCTSTR pathName) { return FALSE; }

BOOL CPlexarDoc::OnSaveDocument(LPCTSTR pathName) { return FALSE; }

void CPlexarDoc::PreparePages() {}

void CPlexarDoc::CreateDefaultPage() {}

void CPlexarDoc::OnDocumentLoaded(BOOL opened) {}

CString CPlexarDoc::GetPageName(int index) const { return m_Drawing.GetPageName(index); }

ILayerBar* CPlexarDoc::GetLayerBar(IDocMapView* view) { return view != nullptr ? view->GetLayerBar() : nullptr; }

void CPlexarDoc::CommitTextEdit() {}

void CPlexarDoc::RememberDocumentFolder() {}

const CString& CPlexarDoc::GetLastDocumentFolder() { return g_lastDocumentFolder; }

IDocMapView* CPlexarDoc::AsMapView(CView* view) { return dynamic_cast<IDocMapView*>(view); }

IDocOutlineView* CPlexarDoc::AsOutlineView(CView* view) { return dynamic_cast<IDocOutlineView*>(view); }

IDocMapView* CPlexarDoc::GetFirstMapView() const {
  for (CView* view : m_viewList) {
    if (IDocMapView* map = AsMapView(view)) return map;
  }
  return nullptr;
}

void CPlexarDoc::OnViewGrid() {
  m_GridShown = !m_GridShown;
  UpdateAllViews(nullptr);
}

void CPlexarDoc::RedrawAllViews(BOOL refit, BOOL renumber) {}

void CPlexarDoc::UpdateAllScrollBars() {}

void CPlexarDoc::UpdateViewSelections(CMapObject* object) {}
