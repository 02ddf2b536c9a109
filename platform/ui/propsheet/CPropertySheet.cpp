// The property sheet's window, built from a template made in code around
// its pages, and its page changes, apply and wizard navigation.
#include "platform/ui/propsheet/CPropertySheet.h"

#include <algorithm>

#include "platform/gdi/FontTypes.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/ControlKinds.h"

// Runs a property sheet or wizard as one dialog whose pages are child dialogs. DoModal and Create
// call BuildTemplate, and OnInitDialog then adds the tabs, calls LayOut and shows the first page.
// Tab clicks, keys, wizard buttons and sheet messages that change the page ask the active page for
// leave with PSN_KILLACTIVE before ShowPage creates or reveals the next one. OK and Apply pass
// through that same check before ApplyPages. m_active is the index of the shown page, or -1 for
// none, m_changed holds the window handles behind the Apply button, and m_pageRect is where LayOut
// wants the pages.
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
  ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
  ON_COMMAND(ID_WIZBACK, OnWizardBack)
  ON_COMMAND(ID_WIZNEXT, OnWizardNext)
  ON_COMMAND(ID_WIZFINISH, OnWizardFinish)
  ON_COMMAND(IDHELP, OnHelp)
END_MESSAGE_MAP()

namespace {

// Layout in dialog units, as the standard sheet spaces its parts.
constexpr int kMargin = 7;
constexpr int kButtonGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kEmptyPageWidth = 212;
constexpr int kEmptyPageHeight = 114;

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Describes a button at position 0,0, since LayOut places the real window later. The type bits are
// cleared before the wanted type is set, so a default button does not mix two types.
ResourceDialogControl Button(int id, const char* text, bool isDefault = false) {
  return ResourceDialogControl{"Button",
                               text,
                               0,
                               false,
                               id,
                               (kButtonStyle & ~BS_TYPEMASK) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                               0,
                               0,
                               0,
                               kButtonWidth,
                               kButtonHeight,
                               0};
}

// Tells whether the focused control keeps Enter for itself. No focus counts as not wanting it, so
// Enter can still go to the sheet's default button.
bool WantsAllKeys(HWND window) {
  return window && (ui::ctl::DialogCode(window) & DLGC_WANTALLKEYS) != 0;
}

}  // namespace

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) {
  Construct(captionId, parent, selectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage) {
  Construct(caption, parent, selectPage);
}

CPropertySheet::~CPropertySheet() {
  // Once this destructor is done, m_pages is gone and virtual calls no longer reach this class, so
  // messages sent during destruction have to be handled before that.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CPropertySheet::Construct(UINT captionId, CWnd* parent, UINT selectPage) {
  CString caption;
  caption.LoadString(captionId);
  Construct(caption.c_str(), parent, selectPage);
}

void CPropertySheet::Construct(LPCTSTR caption, CWnd* parent, UINT selectPage) {
  m_caption = caption ? caption : "";
  // The header points into the buffer of m_caption, so it must be set again whenever m_caption
  // changes, as SetTitle does.
  m_psh.pszCaption = m_caption.c_str();
  m_psh.nStartPage = selectPage;
  m_pParentWnd = parent;
  m_psh.hwndParent = parent ? parent->m_hWnd : nullptr;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  // Index -1 gives null. Callers rely on this when they pass on an unset m_active or a failed
  // search from GetPageIndex or IndexOfTemplate.
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  const auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  // Before the window exists the active page is the one that would be shown first.
  return ::IsWindow(m_hWnd) ? GetPage(m_active) : GetPage(static_cast<int>(m_psh.nStartPage));
}

int CPropertySheet::GetActiveIndex() const {
  return ::IsWindow(m_hWnd) ? m_active : static_cast<int>(m_psh.nStartPage);
}

HWND CPropertySheet::TabControl() const { return ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL); }

void CPropertySheet::AddPage(CPropertyPage* page) {
  // Null and pages already in the sheet are ignored, so a page has one index and GetPageIndex is
  // unambiguous.
  if (!page || GetPageIndex(page) >= 0) return;
  m_pages.push_back(page);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  if (!::IsWindow(m_hWnd)) return;
  // With a live window the new page needs its tab, and a larger template may make the whole sheet
  // grow. In a sheet that had no active page, the new page is shown at once.
  InsertTab(GetPageCount() - 1);
  LayOut();
  if (m_active < 0) ShowPage(GetPageCount() - 1);
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return;
  if (!::IsWindow(m_hWnd)) {
    m_pages.erase(m_pages.begin() + index);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    return;
  }
  const bool wasActive = index == m_active;
  // The entry in m_changed is found by window handle, so it has to go before DestroyWindow ends
  // that handle. A page without a window has no entry.
  std::erase(m_changed, page->m_hWnd);
  if (::IsWindow(page->m_hWnd)) page->DestroyWindow();
  if (HWND tab = TabControl()) ::SendMessage(tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
  m_pages.erase(m_pages.begin() + index);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  UpdateApplyButton();
  if (wasActive) {
    // Cleared first so that ShowPage does not fall back to the index of the removed page. The page
    // that moves into the gap is shown, or the last one: removing active page 2 of three gives
    // min(2, 1) = 1. The removed page is not asked with PSN_KILLACTIVE.
    m_active = -1;
    if (!m_pages.empty()) ShowPage(std::min(index, GetPageCount() - 1));
  } else if (index < m_active) {
    // The same page stays active under a lower index: with page 2 active, removing page 0 makes it
    // page 1.
    --m_active;
    if (HWND tab = TabControl()) ::SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(m_active), 0);
  }
}

BOOL CPropertySheet::SetActivePage(int index) {
  // This also answers FALSE for a page that is not in the sheet, because GetPageIndex gives -1 for
  // it.
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (!::IsWindow(m_hWnd)) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  return ChangePage(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(LPCTSTR text, UINT style) {
  m_caption = text ? text : "";
  // The prefix becomes part of m_caption. A later call replaces the whole text, so prefixes do not
  // pile up.
  if (style & PSH_PROPTITLE) m_caption = "Properties for " + m_caption;
  m_psh.pszCaption = m_caption.c_str();
  if (::IsWindow(m_hWnd)) ::SetWindowText(m_hWnd, m_caption.c_str());
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  // Kept even without a window, as OnInitDialog applies the stored flags when the wizard is
  // created.
  m_wizardButtons = flags;
  if (::IsWindow(m_hWnd)) UpdateWizardButtons();
}

void CPropertySheet::SetFinishText(LPCTSTR text) {
  m_finishText = text ? text : "";
  if (::IsWindow(m_hWnd)) UpdateWizardButtons();
}

void CPropertySheet::PressButton(int button) {
  // The position in this table is the PSBTN_ number, so the order must match those constants:
  // PSBTN_APPLYNOW is 4 and picks ID_APPLY_NOW.
  static const int kIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
  if (button < 0 || button >= static_cast<int>(sizeof kIds / sizeof kIds[0]) || !::IsWindow(m_hWnd)) return;
  const int id = kIds[button];
  HWND control = ::GetDlgItem(m_hWnd, id);
  // A button the user could not press now is not pressed for them either.
  if (control && (!::IsWindowEnabled(control) || !::IsWindowVisible(control))) return;
  // OK and Cancel are commands that work without a button. A wizard has no IDOK control, yet
  // PSBTN_OK still reaches OnOK, which finishes the wizard.
  if (!control && id != IDOK && id != IDCANCEL) return;
  ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Fills m_template and m_controls for CreateIndirect. The size is only a first estimate in dialog
// units, and LayOut sets the final one once the window and its font exist.
void CPropertySheet::BuildTemplate(DWORD style, DWORD exStyle) {
  // The sheet takes the font of its first page, so dialog units measure
  // the same on the sheet and on the pages.
  const ResourceDialog* font = nullptr;
  int width = 0;
  int height = 0;
  for (CPropertyPage* page : m_pages) {
    const ResourceDialog* t = page->GetPageTemplate();
    if (!t) continue;
    if (!font && (t->style & DS_SETFONT) && t->pointSize) font = t;
    // Width and height are maximized separately, so the page area fits the widest and the tallest
    // page even when these are different pages.
    width = std::max(width, static_cast<int>(t->cx));
    height = std::max(height, static_cast<int>(t->cy));
  }
  if (!width || !height) {
    width = kEmptyPageWidth;
    height = kEmptyPageHeight;
  }

  m_controls.clear();
  if (IsWizard()) {
    // All three navigation buttons are created even when Finish starts hidden, because
    // UpdateWizardButtons does nothing unless it finds each of them.
    m_controls.push_back(Button(ID_WIZBACK, "< &Back"));
    m_controls.push_back(Button(ID_WIZNEXT, "&Next >", true));
    m_controls.push_back(Button(ID_WIZFINISH, "Finish"));
    m_controls.push_back(Button(IDCANCEL, "Cancel"));
  } else {
    m_controls.push_back(ResourceDialogControl{WC_TABCONTROL, "", 0, false, AFX_IDC_TAB_CONTROL,
                                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0,
                                               static_cast<short>(width), static_cast<short>(height), 0});
    m_controls.push_back(Button(IDOK, "OK", true));
    m_controls.push_back(Button(IDCANCEL, "Cancel"));
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) m_controls.push_back(Button(ID_APPLY_NOW, "&Apply"));
  }
  bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
  // One page that has help is enough to give the sheet a Help button.
  for (CPropertyPage* page : m_pages) help = help || (page->m_psp.dwFlags & PSP_HASHELP);
  if (help) m_controls.push_back(Button(IDHELP, "Help"));

  m_template = ResourceDialog{};
  // DS_SETFONT follows the font found above and not the caller's style, as the font fields are
  // filled only when a page supplied one.
  m_template.style = (style & ~DS_SETFONT) | (font ? DS_SETFONT : 0) | DS_CENTER;
  // WS_EX_CONTROLPARENT lets Tab navigation move between the sheet's own buttons and the controls
  // inside the page.
  m_template.exStyle = exStyle | WS_EX_CONTROLPARENT;
  // The sizes are capped to what a short can hold. The default area of 212 by 114 gives 212 + 28 =
  // 240 wide and 114 + 35 + 14 = 163 high.
  m_template.cx = static_cast<short>(std::min(width + 4 * kMargin, 0x7FFF));
  m_template.cy = static_cast<short>(std::min(height + 5 * kMargin + kButtonHeight, 0x7FFF));
  m_template.caption = m_caption.c_str();
  m_template.className = "";
  if (font) {
    m_template.pointSize = font->pointSize;
    m_template.weight = font->weight;
    m_template.italic = font->italic;
    m_template.charSet = font->charSet;
    m_template.faceName = font->faceName;
  } else {
    m_template.faceName = "";
  }
  // The template borrows the array of m_controls and the text of m_caption. Neither may change
  // between here and the creation of the window.
  m_template.controls = m_controls.data();
  m_template.controlCount = m_controls.size();
}

void CPropertySheet::InsertTab(int index) {
  HWND tab = TabControl();
  CPropertyPage* page = GetPage(index);
  if (!tab || !page) return;
  // The local copy keeps the text alive while the tab control handles the message. In a wizard
  // there is no tab control and the method has already returned.
  const CString caption = page->GetCaption();
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  ::SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// Places the tab control, the page area and the buttons in pixels, then sizes the sheet around
// them. It needs the window and its tabs, and it can run again when a page is added.
void CPropertySheet::LayOut() {
  int width = 0;
  int height = 0;
  for (CPropertyPage* page : m_pages) {
    if (const ResourceDialog* t = page->GetPageTemplate()) {
      width = std::max(width, static_cast<int>(t->cx));
      height = std::max(height, static_cast<int>(t->cy));
    }
  }
  if (!width || !height) {
    width = kEmptyPageWidth;
    height = kEmptyPageHeight;
  }
  RECT page{0, 0, width, height};
  MapDialogRect(&page);
  // One rectangle converts two lengths: right is the margin in horizontal units and bottom the gap
  // in vertical units. With base units of 8 by 16 pixels, 7 becomes 14 and 4 becomes 8.
  RECT units{0, 0, kMargin, kButtonGap};
  MapDialogRect(&units);
  const int margin = units.right;
  const int gap = units.bottom;
  RECT buttonSize{0, 0, kButtonWidth, kButtonHeight};
  MapDialogRect(&buttonSize);
  const int bw = buttonSize.right;
  const int bh = buttonSize.bottom;

  RECT content = page;
  if (HWND tab = TabControl()) {
    // The tab control wraps the page area with its tabs and border.
    RECT around = page;
    ::SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&around));
    // The adjusted rectangle starts left of and above the page, so both are shifted until the tab
    // control sits at the margin. With margin 14 and around.left -4, dx is 18: the tab control
    // starts at 14 and the page at 18.
    const int dx = margin - around.left;
    const int dy = margin - around.top;
    ::OffsetRect(&around, dx, dy);
    ::OffsetRect(&page, dx, dy);
    ::MoveWindow(tab, around.left, around.top, around.right - around.left, around.bottom - around.top, FALSE);
    content = around;
  } else {
    ::OffsetRect(&page, margin, margin);
    content = page;
  }
  // ShowPage uses this rectangle for pages whose windows are created later.
  m_pageRect = page;

  // Buttons from the right edge leftwards; Back sits against Next, and a
  // Finish that replaces Next takes Next's place.
  std::vector<int> row;
  if (IsWizard()) {
    row = {ID_WIZBACK, ID_WIZNEXT};
    if (m_psh.dwFlags & PSH_WIZARDHASFINISH) row.push_back(ID_WIZFINISH);
    row.push_back(IDCANCEL);
  } else {
    row = {IDOK, IDCANCEL};
    if (::GetDlgItem(m_hWnd, ID_APPLY_NOW)) row.push_back(ID_APPLY_NOW);
  }
  if (::GetDlgItem(m_hWnd, IDHELP)) row.push_back(IDHELP);
  const int rowWidth = static_cast<int>(row.size()) * bw + static_cast<int>(row.size() - 1) * gap;
  // The sheet is as wide as the page area or the button row needs, whichever is more, so a small
  // page does not push buttons off the left edge.
  const int clientWidth = std::max(static_cast<int>(content.right) + margin, rowWidth + 2 * margin);
  const int top = content.bottom + margin;
  const int clientHeight = top + bh + margin;
  // x is the right edge of the next button. With a client width of 400, margin 14, buttons of 100
  // and gap 8, Cancel starts at 286, Next at 178 and Back at 78, with no gap between the last two.
  int x = clientWidth - margin;
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    x -= bw;
    ::MoveWindow(::GetDlgItem(m_hWnd, *it), x, top, bw, bh, FALSE);
    if (*it == ID_WIZNEXT && !(m_psh.dwFlags & PSH_WIZARDHASFINISH)) {
      ::MoveWindow(::GetDlgItem(m_hWnd, ID_WIZFINISH), x, top, bw, bh, FALSE);
    }
    x -= *it == ID_WIZNEXT ? 0 : gap;
  }

  RECT window{};
  RECT client{};
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  // SetWindowPos takes the outer size, so the thickness of frame and caption is measured and added
  // to the wanted client size.
  const int frameX = (window.right - window.left) - (client.right - client.left);
  const int frameY = (window.bottom - window.top) - (client.bottom - client.top);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, clientWidth + frameX, clientHeight + frameY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (CPropertyPage* p : m_pages) {
    if (::IsWindow(p->m_hWnd)) {
      ::MoveWindow(p->m_hWnd, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
    }
  }
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  // State from an earlier showing is dropped, since its window handles and active index mean
  // nothing for the new window.
  m_active = -1;
  m_changed.clear();
  m_closed = false;
  for (int i = 0; i < GetPageCount(); ++i) InsertTab(i);
  // Comes after the tabs, whose height counts in TCM_ADJUSTRECT, and before ShowPage, which needs
  // m_pageRect.
  LayOut();
  UpdateApplyButton();
  if (IsWizard()) UpdateWizardButtons();
  if (!m_pages.empty()) {
    // A start page the sheet does not have falls back to the first: nStartPage 5 with three pages
    // gives 0. In a wizard, direction 1 then lets a first page that refuses activation be passed
    // over.
    const int start = static_cast<int>(m_psh.nStartPage) < GetPageCount() ? static_cast<int>(m_psh.nStartPage) : 0;
    ShowPage(start, IsWizard() ? 1 : 0);
  }
  return FALSE;  // the active page has put the focus on its first control
}

// Sends a notification and waits for the page's answer. A null page or one without a window yields
// 0, which callers read as consent, so pages that were never shown do not block closing.
LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code, LPARAM lParam) {
  if (!page || !::IsWindow(page->m_hWnd)) return 0;
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = m_hWnd;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lParam = lParam;
  return ::SendMessage(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

bool CPropertySheet::LeaveActivePage() {
  CPropertyPage* page = GetPage(m_active);
  // Zero means the page agrees. Without an active page there is nobody to object.
  return !page || NotifyPage(page, PSN_KILLACTIVE) == 0;
}

// Does not ask the old page, so callers do that first where it is needed. Page windows are created
// on first showing, and the old page is hidden only after a new one is accepted.
bool CPropertySheet::ShowPage(int index, int direction) {
  const int previous = m_active;
  // Each page can be passed over at most once on the way.
  for (int tries = 0; tries < GetPageCount(); ++tries) {
    CPropertyPage* page = GetPage(index);
    if (!page) break;
    if (!::IsWindow(page->m_hWnd)) {
      if (!page->CreatePage(this)) break;
      ::MoveWindow(page->m_hWnd, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                   m_pageRect.bottom - m_pageRect.top, FALSE);
      // A page marked changed before its window existed reports it now.
      if (page->m_modified) m_changed.push_back(page->m_hWnd);
      UpdateApplyButton();
    }
    // Set before PSN_SETACTIVE, so that a page calling back into the sheet from its handler
    // already finds itself active.
    m_active = index;
    if (HWND tab = TabControl()) ::SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    const LRESULT answer = NotifyPage(page, PSN_SETACTIVE);
    if (answer != 0 && IsWizard() && direction != 0) {
      // A refusal of -1 moves one further: going Next to page 1, the search goes on at page 2.
      // Another nonzero answer names a template id; an unknown one becomes index -1, which ends
      // the loop at the null page.
      index = answer == -1 ? index + direction : IndexOfTemplate(answer);
      continue;
    }
    for (CPropertyPage* other : m_pages) {
      if (other != page && ::IsWindow(other->m_hWnd)) ::ShowWindow(other->m_hWnd, SW_HIDE);
    }
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    // WM_NEXTDLGCTL moves the focus the way a dialog does, rather than by a bare SetFocus. A page
    // without a tab stop gets no focus here.
    if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE)) {
      ::SendMessage(page->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
    return true;
  }
  // No page could be shown, so the index and the tab selection go back to where they were.
  m_active = previous;
  if (HWND tab = TabControl()) ::SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(previous), 0);
  return false;
}

bool CPropertySheet::ChangePage(int index, int direction) {
  // The target is checked before the active page is asked, so an impossible target does not
  // trigger the page's validation. Changing to the page already shown succeeds without any
  // notification.
  if (!GetPage(index)) return false;
  if (index == m_active) return true;
  return LeaveActivePage() && ShowPage(index, direction);
}

// Expects the active page to have passed LeaveActivePage. Pages are asked in sheet order and the
// first refusal stops the loop, so earlier pages may already have applied their data.
bool CPropertySheet::ApplyPages(bool okPressed) {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[static_cast<size_t>(i)];
    if (!::IsWindow(page->m_hWnd)) continue;  // never shown: nothing to apply
    const LRESULT answer = NotifyPage(page, PSN_APPLY, okPressed ? TRUE : FALSE);
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) {
      if (i != m_active) ShowPage(i);
      return false;
    }
    if (answer == PSNRET_INVALID) return false;
  }
  // Reached only when no page refused. After a refusal the marks stay, and Apply stays enabled for
  // another try.
  m_changed.clear();
  UpdateApplyButton();
  return true;
}

void CPropertySheet::UpdateApplyButton() {
  // A wizard or a sheet with PSH_NOAPPLYNOW has no such button, and then nothing happens.
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, !m_changed.empty());
}

void CPropertySheet::UpdateWizardButtons() {
  HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK);
  HWND next = ::GetDlgItem(m_hWnd, ID_WIZNEXT);
  HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
  if (!back || !next || !finish) return;
  const DWORD flags = m_wizardButtons;
  const bool hasFinish = (m_psh.dwFlags & PSH_WIZARDHASFINISH) != 0;
  const bool finishEnabled = (flags & PSWIZB_DISABLEDFINISH) == 0;
  // A finish text overrides the flags: Finish stands alone, enabled and as the default button.
  if (!m_finishText.IsEmpty()) {
    ::SetWindowText(finish, m_finishText.c_str());
    ::ShowWindow(back, SW_HIDE);
    ::ShowWindow(next, SW_HIDE);
    ::ShowWindow(finish, SW_SHOW);
    ::EnableWindow(finish, TRUE);
    SetDefID(ID_WIZFINISH);
    return;
  }
  ::ShowWindow(back, SW_SHOW);
  ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
  // Without a permanent Finish button, either finish flag swaps Next for Finish. PSWIZB_BACK |
  // PSWIZB_FINISH shows an enabled Finish, while PSWIZB_DISABLEDFINISH shows it greyed.
  const bool finishInsteadOfNext = !hasFinish && (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
  ::ShowWindow(next, finishInsteadOfNext ? SW_HIDE : SW_SHOW);
  ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
  ::ShowWindow(finish, hasFinish || finishInsteadOfNext ? SW_SHOW : SW_HIDE);
  ::EnableWindow(finish, hasFinish ? finishEnabled : (flags & PSWIZB_FINISH) && finishEnabled);
  // With a permanent Finish button, Next is the default only while it is enabled. Flags of just
  // PSWIZB_BACK therefore make Finish the default.
  const bool nextIsDefault = !finishInsteadOfNext && (!hasFinish || (flags & PSWIZB_NEXT));
  SetDefID(nextIsDefault ? ID_WIZNEXT : ID_WIZFINISH);
}

int CPropertySheet::IndexOfTemplate(LRESULT templateId) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (static_cast<LRESULT>(m_pages[static_cast<size_t>(i)]->m_nIDTemplate) == templateId) return i;
  }
  return -1;
}

void CPropertySheet::OnOK() {
  if (IsWizard()) {
    OnWizardFinish();
    return;
  }
  // Leaving comes first because PSN_KILLACTIVE makes the active page validate its data before
  // PSN_APPLY reaches the pages. Either refusal keeps the sheet open.
  if (!LeaveActivePage() || !ApplyPages(true)) return;
  // From now on PSM_GETCURRENTPAGEHWND answers 0, the usual sign to the owner of a modeless sheet
  // that it has ended and can be destroyed.
  m_closed = true;
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  // Only the active page can veto the cancel. After that, each page that has a window is told to
  // reset.
  if (CPropertyPage* page = GetPage(m_active); page && NotifyPage(page, PSN_QUERYCANCEL) != 0) return;
  for (CPropertyPage* page : m_pages) NotifyPage(page, PSN_RESET);
  m_closed = true;
  EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
  if (LeaveActivePage()) ApplyPages(false);
}

void CPropertySheet::WizardStep(bool forward) {
  CPropertyPage* page = GetPage(m_active);
  if (!page) return;
  const LRESULT answer = NotifyPage(page, forward ? PSN_WIZNEXT : PSN_WIZBACK);
  if (answer == -1) return;
  // The page is asked about the step here, and ChangePage then asks it about being left. Next on
  // the last page gives an index equal to the page count, which ChangePage rejects, so the wizard
  // stays put.
  const int target = answer == 0 ? m_active + (forward ? 1 : -1) : IndexOfTemplate(answer);
  ChangePage(target, forward ? 1 : -1);
}

void CPropertySheet::OnWizardBack() { WizardStep(false); }
void CPropertySheet::OnWizardNext() { WizardStep(true); }

void CPropertySheet::OnWizardFinish() {
  CPropertyPage* page = GetPage(m_active);
  // PSN_WIZFINISH goes to the active page alone, after its PSN_KILLACTIVE. No PSN_APPLY is sent,
  // so a wizard has to gather the data of its other pages itself.
  if (!LeaveActivePage() || (page && NotifyPage(page, PSN_WIZFINISH) != 0)) return;
  m_closed = true;
  EndDialog(ID_WIZFINISH);
}

void CPropertySheet::OnHelp() { NotifyPage(GetPage(m_active), PSN_HELP); }

void CPropertySheet::CycleTab(bool forward) {
  const int count = GetPageCount();
  if (count < 2 || m_active < 0) return;
  // Adding count - 1 steps back without going negative: with three pages, back from page 0 gives
  // (0 + 2) % 3 = 2.
  ChangePage((m_active + (forward ? 1 : count - 1)) % count);
}

void CPropertySheet::PressDefault() {
  const DWORD def = GetDefID();
  // The low word of the answer is a valid id only when the high word is DC_HASDEFID. Otherwise
  // Enter counts as OK.
  const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  HWND button = ::GetDlgItem(m_hWnd, id);
  if (button && (!::IsWindowEnabled(button) || !::IsWindowVisible(button))) return;
  ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  // Only key messages for the sheet or a window inside it are looked at, so a modeless sheet
  // leaves the keys of other windows alone.
  if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  const auto key = static_cast<UINT>(msg->wParam);
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  HWND focus = ::GetFocus();
  if (msg->message == WM_KEYDOWN) {
    if (control && !IsWizard() && (key == VK_TAB || key == VK_PRIOR || key == VK_NEXT)) {
      // Ctrl+Tab and Ctrl+Page Down go forward, Ctrl+Shift+Tab and Ctrl+Page Up go back. The key
      // is used up even when the active page refuses to be left.
      CycleTab(key == VK_TAB ? !shift : key == VK_NEXT);
      return TRUE;
    }
    if (key == VK_RETURN && !WantsAllKeys(focus)) {
      // Enter presses a focused push button that belongs directly to the sheet, such as Cancel.
      // With the focus elsewhere it goes to the default button.
      const bool ownButton = focus && ::GetParent(focus) == m_hWnd && ui::ctl::IsPushButton(focus);
      if (ownButton) {
        if (::IsWindowEnabled(focus)) {
          ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(focus)), BN_CLICKED),
                        reinterpret_cast<LPARAM>(focus));
        }
      } else {
        PressDefault();
      }
      return TRUE;
    }
    if (key == VK_ESCAPE) {
      ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
      return TRUE;
    }
  }
  // The characters of keys treated as commands above are swallowed too, so the focused control
  // does not also react to them.
  if (msg->message == WM_CHAR && (key == '\r' || key == 0x1B || (control && key == '\t')) && !WantsAllKeys(focus)) {
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->hwndFrom && header->hwndFrom == TabControl()) {
    // The tab control asks before it changes its selection, and TRUE forbids the change.
    if (header->code == TCN_SELCHANGING) {
      *result = LeaveActivePage() ? FALSE : TRUE;
      return TRUE;
    }
    if (header->code == TCN_SELCHANGE) {
      const int selected = static_cast<int>(::SendMessage(header->hwndFrom, TCM_GETCURSEL, 0, 0));
      // ShowPage is called directly because the old page already agreed during TCN_SELCHANGING.
      // ChangePage would ask it a second time.
      if (!ShowPage(selected)) ::SendMessage(header->hwndFrom, TCM_SETCURSEL, static_cast<WPARAM>(m_active), 0);
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      const auto page = reinterpret_cast<HWND>(wParam);
      // Removing the handle first keeps a page that reports several changes in the list once, so a
      // single PSM_UNCHANGED is enough to clear it.
      std::erase(m_changed, page);
      // Handles that belong to no page of this sheet are not recorded, as nothing would take them
      // out again when a page is removed.
      const bool ours = std::any_of(m_pages.begin(), m_pages.end(), [page](CPropertyPage* p) { return p->m_hWnd == page; });
      if (message == PSM_CHANGED && page && ours) m_changed.push_back(page);
      UpdateApplyButton();
      *result = 0;
      return TRUE;
    }
    case PSM_CANCELTOCLOSE:
      ::SetDlgItemText(m_hWnd, IDOK, "Close");
      if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
      *result = 0;
      return TRUE;
    case PSM_QUERYSIBLINGS:
      *result = 0;
      for (CPropertyPage* page : m_pages) {
        if (!::IsWindow(page->m_hWnd)) continue;
        if ((*result = ::SendMessage(page->m_hWnd, PSM_QUERYSIBLINGS, wParam, lParam)) != 0) break;
      }
      return TRUE;
    case PSM_SETCURSEL:
      *result = SetActivePage(static_cast<int>(wParam));
      return TRUE;
    case PSM_SETWIZBUTTONS:
      SetWizardButtons(static_cast<DWORD>(lParam));
      *result = 0;
      return TRUE;
    case PSM_PRESSBUTTON:
      PressButton(static_cast<int>(wParam));
      *result = 0;
      return TRUE;
    case PSM_SETFINISHTEXT:
      SetFinishText(reinterpret_cast<LPCSTR>(lParam));
      *result = 0;
      return TRUE;
    case PSM_SETTITLE:
      SetTitle(reinterpret_cast<LPCSTR>(lParam), static_cast<UINT>(wParam));
      *result = 0;
      return TRUE;
    case PSM_GETTABCONTROL:
      *result = reinterpret_cast<LRESULT>(TabControl());
      return TRUE;
    case PSM_GETCURRENTPAGEHWND: {
      CPropertyPage* page = m_closed ? nullptr : GetPage(m_active);
      *result = page ? reinterpret_cast<LRESULT>(page->m_hWnd) : 0;
      return TRUE;
    }
    default:
      return CDialog::OnWndMsg(message, wParam, lParam, result);
  }
}

INT_PTR CPropertySheet::DoModal() {
  if (::IsWindow(m_hWnd)) return -1;
  // The same object may have been shown modeless earlier, and Create leaves this flag set.
  m_psh.dwFlags &= ~PSH_MODELESS;
  HWND owner = PreModal();
  // Remembers whether this call disables the owner, so an owner that was already disabled for
  // another reason is not enabled at the end.
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  BuildTemplate(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  int result = -1;
  m_modalCreation = true;
  const BOOL made = CreateIndirect(&m_template, nullptr);
  m_modalCreation = false;
  if (made) {
    result = RunModalLoop();
    if (::IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
  }
  // The owner is enabled while the sheet still exists. If the sheet were destroyed first, the
  // system could not activate a disabled owner and might bring another application's window
  // forward.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
  if (::IsWindow(m_hWnd)) DestroyWindow();
  return result;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
  if (::IsWindow(m_hWnd)) return FALSE;
  // -1 stands for the standard style, so any other value, 0 included, is used as given.
  if (style == static_cast<DWORD>(-1)) style = WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
  m_psh.dwFlags |= PSH_MODELESS;
  BuildTemplate(style, exStyle);
  return CreateIndirect(&m_template, parent);
}
