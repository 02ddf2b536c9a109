// The font sample popup of the font-name combo.
#include "app/controls/CFontSampleWnd.h"

#include <cstring>

#include "app/controls/CFontCombo.h"
#include "platform/base/ResourceException.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"

namespace {

constexpr char kClassName[] = "PlexarFontSample";

// Each constructor calls this, but only the first registers; later ones find the class. A failed
// registration leaves the constructor as an exception.
void RegisterSampleClass() {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, kClassName, &existing)) return;
  // No cursor, brush or icon of its own: the window paints all of itself.
  WNDCLASS sampleClass{};
  sampleClass.lpfnWndProc = DefWindowProc;
  sampleClass.lpszClassName = kClassName;
  if (!RegisterClass(&sampleClass)) AfxThrowResourceException();
}

}  // namespace

BEGIN_MESSAGE_MAP(CFontSampleWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFontSampleWnd::CFontSampleWnd() { RegisterSampleClass(); }

CFontSampleWnd::~CFontSampleWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFontSampleWnd::Create(CWnd* owner) {
  return CreateEx(0, kClassName, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}

void CFontSampleWnd::ShowSample(int x, int y, const CString& face, const CFontItem* item) {
  // Without a record the sample stays as it was, shown or hidden.
  if (!item || !m_hWnd) return;
  if (item->m_flags & CFontItem::kNotInstalled) {
    m_font.DeleteObject();
    m_font.CreatePointFont(80, "MS Sans Serif");
    m_sampleText.LoadString(IDS_FONT_NOT_INSTALLED);
    m_showsMissing = true;
  } else if (m_showsMissing || item->m_charSet != m_charSet || face != m_faceName) {
    // Coming back from a missing face rebuilds the sample even for the face
    // kept before it, which would otherwise keep the "not installed" text.
    m_showsMissing = false;
    m_faceName = face;
    m_charSet = item->m_charSet;
    LOGFONT logFont{};
    // A negative height asks for a character height of 12 units, not a cell height.
    logFont.lfHeight = -12;
    // The structure starts zeroed, so copying at most LF_FACESIZE - 1 bytes keeps a terminator
    // behind a long name.
    std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    logFont.lfCharSet = m_charSet;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&logFont);
    // The two bytes above 0x7F are read through the font's character set, so entries of one face
    // can show different letters.
    m_sampleText = face + " <Aa\xC0\xE0>";
  }

  CSize extent(0, 0);
  {
    // Runs for an unchanged sample too, since the highlighted row may have moved. The text must be
    // measured in the font that OnPaint uses.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    extent = dc.GetTextExtent(m_sampleText);
    if (old) dc.SelectObject(old);
  }
  // Text of 90 by 16 gives a window of 98 by 24, border included. SWP_NOACTIVATE leaves the
  // activation where it is while the list is open.
  SetWindowPos(nullptr, x, y, extent.cx + 8, extent.cy + 8, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // An unchanged position and size cause no repaint of their own, so new text needs this.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CFontSampleWnd::OnPaint() {
  CPaintDC dc(this);
  CBrush background(::GetSysColor(COLOR_INFOBK));
  CGdiObject* oldPen = dc.SelectStockObject(BLACK_PEN);
  CBrush* oldBrush = dc.SelectObject(&background);
  dc.Rectangle(&dc.m_ps.rcPaint);
  // The brush is destroyed before dc, so it must be deselected first.
  dc.SelectObject(oldBrush);
  if (oldPen) dc.SelectObject(oldPen);

  CRect client;
  GetClientRect(&client);
  CFont* oldFont = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(m_sampleText, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (oldFont) dc.SelectObject(oldFont);
}
