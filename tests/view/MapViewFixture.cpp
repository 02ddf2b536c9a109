/*
 * Puts a real MDI window around each map test and gives the tests shortcuts for opening documents,
 * finding and sizing views, and binding a page by hand. SetUp must have run before a document or
 * second view is opened, because both come from the template it creates. The helpers that work on
 * m_document or m_view need OpenMapView first, since it fills both. Teardown closes the documents
 * while the main frame still exists and drops the resource tables last.
 */
#include "tests/view/MapViewFixture.h"

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"

namespace {

constexpr UINT kMapTypeId = 111;

}  // namespace

void MapViewFixture::SetUp() {
  // Must precede LoadFrame, which looks up its resources by id.
  AfxSetResourceTables(&TessivoResourceTables());
  m_template = new CMultiDocTemplate(kMapTypeId, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame),
                                     RUNTIME_CLASS(CPlexarView));
  m_app.AddDocTemplate(m_template);
  m_main = new CMDIFrameWnd;
  ASSERT_TRUE(m_main->LoadFrame(kMapTypeId - 1));
  m_app.m_pMainWnd = m_main;
  m_main->MoveWindow(0, 0, 1200, 900);
  m_main->ShowWindow(SW_SHOW);
}

void MapViewFixture::TearDown() {
  m_app.CloseAllDocuments(FALSE);
  m_main->DestroyWindow();
  m_app.m_pMainWnd = nullptr;
  AfxSetResourceTables(nullptr);
}

CPlexarDoc* MapViewFixture::OpenMap() { return static_cast<CPlexarDoc*>(m_template->OpenDocumentFile(nullptr)); }

void MapViewFixture::OpenMapView() {
  m_document = OpenMap();
  ASSERT_NE(m_document, nullptr);
  m_view = ViewOf(m_document);
  ASSERT_NE(m_view, nullptr);
}

CPlexarView* MapViewFixture::ViewOf(CDocument* document, int index) {
  POSITION position = document->GetFirstViewPosition();
  CView* view = nullptr;
  // Stops at the last view when index is too large: with one view, index 1 still answers that
  // view. Null comes back only when there is no view or it is not a CPlexarView.
  for (int i = 0; i <= index && position != nullptr; ++i) view = document->GetNextView(position);
  return dynamic_cast<CPlexarView*>(view);
}

CPlexarView* MapViewFixture::SecondView() {
  CFrameWnd* frame = m_template->CreateNewFrame(m_document, nullptr);
  if (frame == nullptr) return nullptr;
  m_template->InitialUpdateFrame(frame, m_document);
  return ViewOf(m_document, 1);
}

CChildFrame* MapViewFixture::FrameOf(CView* view) { return dynamic_cast<CChildFrame*>(view->GetParentFrame()); }

void MapViewFixture::SetClientSize(CPlexarView* view, int cx, int cy) {
  CChildFrame* frame = FrameOf(view);
  ASSERT_NE(frame, nullptr);
  frame->ShowWindow(SW_SHOWNORMAL);
  // The frame's bars and borders take what the view does not; two rounds
  // settle a size whose bars depend on the size itself.
  for (int round = 0; round < 3; ++round) {
    CRect client;
    view->GetClientRect(&client);
    CRect outer;
    frame->GetWindowRect(&outer);
    // The frame grows by what the client area lacks: outer 420, client 390 and cx 400 give 430.
    const int width = outer.Width() + cx - client.Width();
    const int height = outer.Height() + cy - client.Height();
    frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
  }
}

CGroupObject* MapViewFixture::BindFirstPage(CPageContext*& context) {
  // Without a page the function returns here and leaves context as the caller had it.
  CMapPage* page = m_document->m_Drawing.GetPage(0);
  if (page == nullptr) return nullptr;
  context = m_view->GetPageContext();
  context->InitResolution();
  context->SetDrawing(&m_document->m_Drawing);
  context->UpdateScale();
  context->SetCurrentPage(page);
  auto* root = static_cast<CGroupObject*>(page->GetRootGroup());
  root->SetPageContext(context);
  m_view->m_pRootGroup = root;
  return root;
}

CMapOperations* MapViewFixture::InstallMapOperations() {
  auto* operations = new CMapOperations(m_document);
  m_document->SetMapOperations(operations);
  m_view->m_pMapOperations = operations;
  return operations;
}

void MapViewFixture::RemoveMapOperations(CMapOperations* operations) {
  // Both holders let go before the delete, so neither keeps a pointer to freed operations.
  m_view->m_pMapOperations = nullptr;
  m_document->SetMapOperations(nullptr);
  delete operations;
}
