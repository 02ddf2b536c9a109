// The map view's window: construction and destruction, the back buffer,
// resizing, focus, typing into a topic and the keys it takes before
// translation.
#include "view/mapview/CPlexarView.h"

#include <cstdlib>

#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/controls/ControlTypes.h"
#include "view/interaction/CRichEditEx.h"

IMPLEMENT_DYNCREATE(CPlexarView, CView)

BEGIN_MESSAGE_MAP(CPlexarView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_WM_CHAR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MBUTTONDOWN()
ON_COMMAND(ID_SET_ACTIVE_PAGE, OnSetActivePage)
ON_COMMAND(ID_VIEW_PREVIOUS_PAGE, OnViewPreviousPage)
ON_COMMAND(ID_VIEW_NEXT_PAGE, OnViewNextPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS_PAGE, OnUpdateViewPageSwitch)
ON_UPDATE_COMMAND_UI(ID_VIEW_NEXT_PAGE, OnUpdateViewPageSwitch)
// Zoom
ON_COMMAND(32799, OnViewZoomIn)
ON_UPDATE_COMMAND_UI(32799, OnUpdateViewZoomIn)
ON_COMMAND(32813, OnViewZoomOut)
ON_UPDATE_COMMAND_UI(32813, OnUpdateViewZoomOut)
ON_COMMAND(32815, OnViewZoomBox)
ON_UPDATE_COMMAND_UI(32815, OnUpdateViewZoomBox)
ON_COMMAND(32802, OnViewLastZoom)
ON_UPDATE_COMMAND_UI(32802, OnUpdateViewLastZoom)
ON_COMMAND(32803, OnViewActualSize)
ON_UPDATE_COMMAND_UI(32803, OnUpdateViewZoom100)
ON_COMMAND(32804, OnViewPageWidth)
ON_UPDATE_COMMAND_UI(32804, OnUpdateViewPageWidth)
ON_COMMAND(32805, OnViewWholePage)
ON_UPDATE_COMMAND_UI(32805, OnUpdateViewWholePage)
ON_COMMAND(33292, OnViewWholeMap)
ON_UPDATE_COMMAND_UI(33292, OnUpdateViewWholeMap)
ON_COMMAND(32809, OnViewZoom100)
ON_UPDATE_COMMAND_UI(32809, OnUpdateViewZoom100)
ON_COMMAND(33226, OnViewZoom125)
ON_UPDATE_COMMAND_UI(33226, OnUpdateViewZoom125)
ON_COMMAND(32808, OnViewZoom150)
ON_UPDATE_COMMAND_UI(32808, OnUpdateViewZoom150)
ON_COMMAND(32807, OnViewZoom200)
ON_UPDATE_COMMAND_UI(32807, OnUpdateViewZoom200)
ON_COMMAND(32806, OnViewZoom400)
ON_UPDATE_COMMAND_UI(32806, OnUpdateViewZoom400)
ON_COMMAND(32811, OnViewZoom50)
ON_UPDATE_COMMAND_UI(32811, OnUpdateViewZoom50)
ON_COMMAND(32810, OnViewZoom75)
ON_UPDATE_COMMAND_UI(32810, OnUpdateViewZoom75)
ON_COMMAND(32812, OnViewZoomCustom)
ON_CONTROL(CBN_DROPDOWN, 1171, OnZoomComboDropDown)
ON_CONTROL(CBN_CLOSEUP, 1171, OnZoomComboCloseUp)
ON_CONTROL(CBN_KILLFOCUS, 1171, OnZoomComboKillFocus)
END_MESSAGE_MAP()

namespace {

int g_textEditFlag = 0;

}  // namespace

CPlexarView::CPlexarView() {
  m_pPageContext = new CPageContext;
  m_pPolyPoints = new CDoublePoint[100]();
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  m_pTextEditor = new CRichEditEx;
}

CPlexarView::~CPlexarView() {
  if (m_hOldBackBitmap != nullptr) m_dcBack.SelectObject(m_hOldBackBitmap);
  delete m_pTextEditor;
  delete[] m_pPolyPoints;
  for (int i = 0; i < m_selection.GetSize(); ++i) delete m_selection[i];
  m_selection.RemoveAll();
  for (int i = 0; i < m_pageStates.GetSize(); ++i) delete m_pageStates[i];
  m_pageStates.RemoveAll();
  delete m_pPageContext;
}

CPlexarDoc* CPlexarView::GetDocument() const { return static_cast<CPlexarDoc*>(m_pDocument); }

double CPlexarView::GetPageWidth() { return m_pPageContext->GetPageWidth(); }
double CPlexarView::GetPageHeight() { return m_pPageContext->GetPageHeight(); }

CPoint CPlexarView::GetClientCenter() {
  CRect client;
  GetClientRect(&client);
  return CPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2);
}

int CPlexarView::GetTextEditFlag() { return g_textEditFlag; }
void CPlexarView::SetTextEditFlag(int value) { g_textEditFlag = value; }

UINT CPlexarView::GetImageExportPreviewMessage() {
  static const UINT message = ::RegisterWindowMessage("ImageExport Preview Notify");
  return message;
}

UINT CPlexarView::GetPopupToolbarMessage() {
  static const UINT message = ::RegisterWindowMessage("Popup toolbar");
  return message;
}

UINT CPlexarView::GetObjectDescriptorFormat() {
  static const UINT format = ::RegisterClipboardFormat("Object Descriptor");
  return format;
}

BOOL CPlexarView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id, CCreateContext* context) {
  m_pParentWnd = parent;
  return CView::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CPlexarView::PreTranslateMessage(MSG* msg) { return CView::PreTranslateMessage(msg); }

void CPlexarView::OnInitialUpdate() {
  SetUpPage(0);
  CView::OnInitialUpdate();
}

int CPlexarView::OnCreate(LPCREATESTRUCT createStruct) {
  if (CView::OnCreate(createStruct) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  m_dcBack.CreateCompatibleDC(nullptr);
  const int width = client.Width() == 0 ? 10 : std::abs(client.Width());
  const int height = client.Height() == 0 ? 10 : std::abs(client.Height());
  CDC* screen = GetDC();
  m_bmpBack.CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(screen);
  m_hOldBackBitmap = m_dcBack.SelectObject(static_cast<HGDIOBJ>(m_bmpBack.GetSafeHandle()));
  return 0;
}

void CPlexarView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  m_pPageContext->m_ClientRect = client;
  if (m_hOldBackBitmap != nullptr) m_dcBack.SelectObject(m_hOldBackBitmap);
  m_bmpBack.DeleteObject();
  CDC* screen = GetDC();
  m_bmpBack.CreateCompatibleBitmap(screen, client.Width() > 10 ? client.Width() : 10,
                                   client.Height() > 10 ? client.Height() : 10);
  ReleaseDC(screen);
  m_hOldBackBitmap = m_dcBack.SelectObject(static_cast<HGDIOBJ>(m_bmpBack.GetSafeHandle()));
}

BOOL CPlexarView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPlexarView::OnSetFocus(CWnd* oldWnd) { CView::OnSetFocus(oldWnd); }

void CPlexarView::OnDestroy() { CView::OnDestroy(); }

void CPlexarView::OnChar(UINT key, UINT repeat, UINT flags) { CView::OnChar(key, repeat, flags); }

bool IsAltKeyDown() { return (::GetKeyState(VK_MENU) & 0x8000) != 0; }
