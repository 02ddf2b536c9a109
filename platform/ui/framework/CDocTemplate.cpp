// Document templates: creating documents with their frames and views, and
// the single- and multi-document ways of opening files.
#include "platform/ui/framework/CDocTemplate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkLiveness.h"
#include "platform/ui/framework/FrameworkStrings.h"
#include "platform/ui/menus/MenuApi.h"
#include "platform/ui/Accelerators.h"

// Ties a document class, a frame class and a view class together and opens files with them.
// OpenDocumentFile creates or reuses a document, builds its frame, fills the document from a path
// or as new, and lastly runs the frame's first update. The single-document template keeps one
// document and reuses it, while the multi-document template makes another on each call. Shared
// code in the base class walks documents only through GetFirstDocPosition and GetNextDoc, so it
// works with either kind of storage. Links between template and document are kept by AddDocument
// and RemoveDocument.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {
// A position is the index plus one, because null marks the end of a walk and index 0 must differ
// from it.
POSITION IndexPosition(std::size_t index) { return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1)); }

// The first frame that shows the document.
CFrameWnd* FrameOf(CDocument* document) {
  POSITION pos = document->GetFirstViewPosition();
  CView* view = pos ? document->GetNextView(pos) : nullptr;
  return view ? view->GetParentFrame() : nullptr;
}
}  // namespace

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  if (const char* text = AfxFindResourceString(resourceId)) m_strDocStrings = text;
}

CDocTemplate::~CDocTemplate() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  if (m_hMenuShared) DestroyMenu(m_hMenuShared);
}

// Fields are separated by newlines. In "A\nB\nC" the field with index 1 starts at 2 and ends
// before the newline at 3, giving "B". A missing field and an empty one both return FALSE.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  text.Empty();
  int start = 0;
  for (int field = 0; field < static_cast<int>(index); ++field) {
    const int newline = m_strDocStrings.Find('\n', start);
    if (newline < 0) return FALSE;
    start = newline + 1;
  }
  if (start > m_strDocStrings.GetLength()) return FALSE;
  const int end = m_strDocStrings.Find('\n', start);
  text = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return !text.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* document) { document->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* document) {
  if (document->m_pDocTemplate == this) document->m_pDocTemplate = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR pathName, CDocument*& match) {
  match = nullptr;
  if (!pathName) return noAttempt;
  // Open documents are checked before the extension, so a file that is already open is reported as
  // such even if its extension is foreign.
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* document = GetNextDoc(pos);
    if (PathEqualNoCase(document->GetPathName(), pathName)) {
      match = document;
      return yesAlreadyOpen;
    }
  }
  CString extensions;
  if (GetDocString(extensions, filterExt)) {
    const CString fileExtension = PathExtension(pathName);
    int start = 0;
    // For ".txt;.log" the first pass takes positions 0 to 4 and the second starts at 5. No further
    // semicolon is found, so the end becomes 9, and the next start of 10 ends the loop.
    while (start <= extensions.GetLength()) {
      int end = extensions.Find(';', start);
      if (end < 0) end = extensions.GetLength();
      CString one = extensions.Mid(start, end - start);
      one.Trim();
      if (!one.IsEmpty() && one.CompareNoCase(fileExtension) == 0) return yesAttemptNative;
      start = end + 1;
    }
  }
  return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* object = m_pDocClass->CreateObject();
  auto* document = dynamic_cast<CDocument*>(object);
  if (!document) {
    // An object of the wrong class is freed here, since no caller would ever see it. Deleting null
    // is harmless when creation itself failed.
    delete object;
    return nullptr;
  }
  // The call is virtual, so the derived template also records the document in its own storage.
  AddDocument(document);
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  CCreateContext context;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pCurrentDoc = document;
  context.m_pNewDocTemplate = this;
  context.m_pCurrentFrame = other;
  CObject* object = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // A frame whose window came and went has deleted itself; one that
    // never got a window is ours to free.
    if (AfxIsWindowObjectAlive(frame)) {
      if (::IsWindow(frame->GetSafeHwnd())) {
        frame->DestroyWindow();
      } else {
        delete frame;
      }
    }
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
  if (frame) frame->InitialUpdateFrame(document, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    // The first refusal stops the walk. Documents handled before it are not rolled back.
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing deletes the document and unlinks it from the list.
  while (POSITION pos = GetFirstDocPosition()) {
    CDocument* document = GetNextDoc(pos);
    document->OnCloseDocument();
    POSITION again = GetFirstDocPosition();
    // The old pointer is only compared until the document proves to be still listed. Unlinking a
    // survivor is what lets the loop end; otherwise it would come up first again forever.
    if (again && GetNextDoc(again) == document) RemoveDocument(document);  // a document that stays alive
  }
}

// Single document

CSingleDocTemplate::~CSingleDocTemplate() {
  // The document is not deleted, only cut loose, so it does not keep a pointer to a template that
  // is gone.
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? IndexPosition(0) : nullptr; }

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& position) const {
  // The walk has at most one step: the position is cleared at once, and a null position gives
  // null.
  CDocument* document = position ? m_pOnlyDoc : nullptr;
  position = nullptr;
  return document;
}

void CSingleDocTemplate::AddDocument(CDocument* document) {
  // A second document is ignored and gets no link to this template. The current one must be
  // removed first.
  if (m_pOnlyDoc && m_pOnlyDoc != document) return;
  CDocTemplate::AddDocument(document);
  m_pOnlyDoc = document;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document) {
  if (m_pOnlyDoc != document) return;
  CDocTemplate::RemoveDocument(document);
  m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* document) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = AfxFrameworkString(AFX_IDS_UNTITLED);
  document->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible) {
  CDocument* document = nullptr;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (m_pOnlyDoc) {
    document = m_pOnlyDoc;
    // If saving is refused, the call ends before the open document or its frame has been touched.
    if (!document->SaveModified()) return nullptr;
    frame = FrameOf(document);
  } else {
    document = CreateNewDocument();
    created = true;
  }
  if (!document) {
    AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_ICONEXCLAMATION);
    return nullptr;
  }
  bool frameCreated = false;
  if (!frame) {
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;  // no view yet must not close it
    frame = CreateNewFrame(document, nullptr);
    // The flag is put back before the result is checked, so both the success and the failure path
    // leave it as it was.
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
      AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_ICONEXCLAMATION);
      // Only a document made by this call is deleted. A reused one was there before and stays with
      // the template.
      if (created) delete document;
      return nullptr;
    }
    frameCreated = true;
  }
  if (!pathName) {
    SetDefaultTitle(document);
    if (!document->OnNewDocument()) {
      if (created) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    // OnOpenDocument may change the modified flag even when it fails, so the earlier value is kept
    // for the failure path.
    const BOOL wasModified = document->IsModified();
    CWaitCursor wait;
    if (!document->OnOpenDocument(pathName)) {
      if (created) {
        frame->DestroyWindow();
      } else if (!document->IsModified()) {
        document->SetModifiedFlag(wasModified);
      } else {
        // The old contents are gone: what is left is a new document.
        SetDefaultTitle(document);
        document->OnNewDocument();
      }
      return nullptr;
    }
    // The path is set only after a successful load, so a reused document keeps its old path when
    // loading fails.
    document->SetPathName(pathName);
  }
  CWinApp* app = AfxGetApp();
  // A main window that is already set is left alone. This comes before the first update, so code
  // run by the update can already find the main window.
  if (frameCreated && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}

// Multiple documents

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                                     const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass) {
  // Both handles are loaded once per template, and the base destructor frees them.
  m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
  m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
}

CMultiDocTemplate::~CMultiDocTemplate() {
  // The documents outlive the template, so their back pointers are cleared rather than left
  // dangling.
  for (CDocument* document : m_docList) document->m_pDocTemplate = nullptr;
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.empty() ? nullptr : IndexPosition(0); }

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  // The position is one-based. With three documents, position 1 returns entry 0 and moves on to 2,
  // while position 3 returns entry 2 and becomes null. A position beyond the list, as can remain
  // after a removal, ends the walk.
  if (index == 0 || index > m_docList.size()) {
    position = nullptr;
    return nullptr;
  }
  position = index < m_docList.size() ? IndexPosition(index) : nullptr;
  return m_docList[index - 1];
}

void CMultiDocTemplate::AddDocument(CDocument* document) {
  // Adding a document twice has no effect, so a walk meets each document once.
  if (std::find(m_docList.begin(), m_docList.end(), document) != m_docList.end()) return;
  CDocTemplate::AddDocument(document);
  m_docList.push_back(document);
}

void CMultiDocTemplate::RemoveDocument(CDocument* document) {
  auto it = std::find(m_docList.begin(), m_docList.end(), document);
  if (it == m_docList.end()) return;
  CDocTemplate::RemoveDocument(document);
  // Erasing moves later documents down by one, so a position taken earlier may now skip a
  // document.
  m_docList.erase(it);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* document) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = AfxFrameworkString(AFX_IDS_UNTITLED);
  char number[16];
  // The number is one more than the count of new documents made so far. The count rises only after
  // OnNewDocument succeeds, so a failed attempt does not use up a number.
  std::snprintf(number, sizeof number, "%u", m_nUntitledCount + 1);
  document->SetTitle(title + number);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible) {
  CDocument* document = CreateNewDocument();
  if (!document) {
    AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_ICONEXCLAMATION);
    return nullptr;
  }
  const BOOL autoDelete = document->m_bAutoDelete;
  // Until the frame has built its view the document has none, and automatic deletion must not
  // remove it in that time.
  document->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  document->m_bAutoDelete = autoDelete;
  if (!frame) {
    AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_ICONEXCLAMATION);
    // With no frame there is no view whose closing could take the document along, so it is deleted
    // directly.
    delete document;
    return nullptr;
  }
  if (!pathName) {
    SetDefaultTitle(document);
    if (!document->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }
    ++m_nUntitledCount;
  } else {
    CWaitCursor wait;
    if (!document->OnOpenDocument(pathName)) {
      frame->DestroyWindow();  // takes the document with its last view
      return nullptr;
    }
    document->SetPathName(pathName);
  }
  // The first update comes last, so the views meet a document that already has its contents and
  // title.
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}
