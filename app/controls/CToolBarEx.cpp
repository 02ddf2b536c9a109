/*
 * Draws and runs a tool bar of its own window class: a button is a record of id, style, flags and
 * image, and item rectangles are worked out from the records' widths when needed. Mouse down, move
 * and release share the pressed and hot indexes, the open flags and the capture, and a completed
 * press sends a command to the owner or parent. Button state comes back through the command-update
 * pass, which writes the style bits and so repaints the button. A click on the gripper rolls the
 * bar up, hiding buttons and controls, and makes the frame lay out again.
 */
#include "app/controls/CToolBarEx.h"

#include <algorithm>
#include <cstring>

#include "app/controls/PopupMessages.h"
#include "app/controls/ToolBarSlotControl.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/CButton.h"
#include "platform/ui/controls/CComboBox.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CToolBarEx, CControlBar)

BEGIN_MESSAGE_MAP(CToolBarEx, CControlBar)
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CANCELMODE, OnCancelMode)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kToolBarExTransparentGrey = RGB(192, 192, 192);
// The highest a control stands in its slot; a combo box's rectangle is
// higher because it includes the list.
constexpr int kToolBarExMaxPlacingHeight = 18;
// The widest separator that draws a line; wider ones are control slots.
constexpr int kLineSeparatorWidth = 8;
// One cell of the arrow bitmap, which holds two side by side: the mask at x 0 and the picture at x
// 9.
constexpr int kArrowCellWidth = 9;
constexpr int kArrowCellHeight = 15;

}  // namespace

void CToolExCmdUI::Enable(BOOL on) {
  CWnd* other = m_pOther;
  m_pOther = nullptr;  // the bar itself stays enabled
  CCmdUI::Enable(on);
  // Put back because OnUpdateCmdUI uses one object for the buttons in turn.
  m_pOther = other;
  const int index = static_cast<int>(m_nIndex);
  const UINT style = m_bar->GetButtonStyle(index);
  m_bar->SetButtonStyle(index, on ? (style & ~CToolBarEx::kStyleDisabled) : (style | CToolBarEx::kStyleDisabled));
}

void CToolExCmdUI::SetCheck(int check) {
  CCmdUI::SetCheck(check);
  const int index = static_cast<int>(m_nIndex);
  UINT style = m_bar->GetButtonStyle(index) & ~CToolBarEx::kStyleChecked;
  // Only 1 counts as checked, so the undetermined state 2 is shown as unchecked. The check-box bit
  // is added in either case.
  if (check == 1) style |= CToolBarEx::kStyleChecked;
  m_bar->SetButtonStyle(index, style | CToolBarEx::kStyleCheckBox);
}

void CToolExCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

CToolBarEx::CToolBarEx()
    : m_clrShadow(::GetSysColor(COLOR_BTNSHADOW)),
      m_clrLight(::GetSysColor(COLOR_3DLIGHT)),
      m_clrFace(::GetSysColor(COLOR_BTNFACE)),
      m_clrHighlight(::GetSysColor(COLOR_BTNHIGHLIGHT)) {
  m_cyTopBorder = 3;
  m_cyBottomBorder = 3;
}

CToolBarEx::~CToolBarEx() {
  // The window goes while this is still the bar, so that its image popup
  // and controls go before the objects they use.
  if (m_hWnd) DestroyWindow();
}

CWnd* CToolBarEx::GetBarOwner() const { return m_pOwner ? m_pOwner : GetParent(); }

BOOL CToolBarEx::Create(CWnd* parent, DWORD style, UINT id) {
  DWORD barStyle = style & CBRS_ALL;
  if (id == AFX_IDW_TOOLBAR) barStyle |= CBRS_HIDE_INPLACE;
  WNDCLASS windowClass{};
  // Without CS_DBLCLKS the second press of a double click would come as another button down; with
  // it, OnLButtonDblClk takes that press and does nothing.
  windowClass.style = CS_DBLCLKS;
  windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = "TessivoToolBarEx";
  ::RegisterClass(&windowClass);
  // The result of the registration is not needed: for a second bar the class exists already, and
  // if the class were really missing CreateBar could not make the window.
  if (!CreateBar(windowClass.lpszClassName, style & ~CBRS_ALL, barStyle, parent, id)) return FALSE;
  // The popup stays hidden until its first drop-down: a shown window of no
  // size would still be a speck on this platform's screens.
  m_imagePopup.Create(this);
  m_arrow.LoadBitmap(IDB_TOOLBAR_ARROW);
  m_controlFont.CreatePointFont(80, "MS Sans Serif");
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_controlFont.GetSafeHandle()), FALSE);
  return TRUE;
}

BOOL CToolBarEx::LoadImages(UINT bitmapId) {
  CBitmap strip;
  if (!strip.LoadBitmap(bitmapId)) return FALSE;
  BITMAP info{};
  strip.GetBitmap(&info);
  // The old list goes only once the new bitmap is loaded, so a bad id keeps the old images. Each
  // cell is m_nImageWidth wide and as high as the strip: a strip 160 wide cut at 16 gives images 0
  // to 9.
  m_images.DeleteImageList();
  if (!m_images.Create(m_nImageWidth, info.bmHeight, ILC_MASK | ILC_COLOR8, 0, 1)) return FALSE;
  m_images.Add(&strip, kToolBarExTransparentGrey);
  return TRUE;
}

// Replaces all records, so indexes into the old array are reset as well. Separators use up no
// image: ids 100, 0, 101 give image 0, a gap of the default width and image 1. With a null array
// the records keep their default values for the caller to fill.
BOOL CToolBarEx::SetButtons(const UINT* ids, int count) {
  if (count < 0) return FALSE;
  m_buttons.assign(static_cast<size_t>(count), CToolExButton{});
  m_toolsStale = true;
  m_iPressed = -1;
  m_iHot = -1;
  if (!ids) return TRUE;
  int image = 0;
  for (int i = 0; i < count; ++i) {
    CToolExButton& button = m_buttons[static_cast<size_t>(i)];
    button.nID = ids[i];
    if (ids[i] != 0) {
      button.nStyle = kStyleButton;
      button.iImage = image++;
    } else {
      button.nStyle = kStyleSeparator;
      // In a separator iImage holds the width in pixels, not an image; ElementWidth reads it that
      // way.
      button.iImage = m_nDefaultGap;
    }
  }
  if (m_hWnd) Invalidate();
  return TRUE;
}

int CToolBarEx::CommandToIndex(UINT command) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_buttons[static_cast<size_t>(i)].nID == command) return i;
  }
  return -1;
}

UINT CToolBarEx::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)].nID : 0;
}

UINT CToolBarEx::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)].nStyle : 0;
}

void CToolBarEx::SetButtonInfo(int index, UINT command, UINT style, int image) {
  if (index < 0 || index >= GetCount()) return;
  CToolExButton& button = m_buttons[static_cast<size_t>(index)];
  button.nID = command;
  button.nStyle = style;
  button.iImage = image;
  m_toolsStale = true;
  InvalidateButton(index);
}

void CToolBarEx::SetButtonStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  CToolExButton& button = m_buttons[static_cast<size_t>(index)];
  if (button.nStyle == style) return;
  // A button that is down and stays down keeps its style untouched, so a new disabled, checked or
  // hot bit is dropped until the pressed bit goes. Code that must get past this writes nStyle
  // directly or asks for the command state again after the release.
  if ((button.nStyle & kStylePressed) && (style & kStylePressed)) return;
  button.nStyle = style;
  InvalidateButton(index);
}

void CToolBarEx::AddDropDown(int button, UINT bitmapId, int imageWidth) {
  if (button < 0 || button >= GetCount()) return;
  CToolExButton& record = m_buttons[static_cast<size_t>(button)];
  if (record.nFlags & kFlagDropDown) return;
  // The command-update pass and SetButtonInfo do not touch nFlags, so the mark outlasts changes of
  // style.
  record.nFlags |= kFlagDropDown;
  m_toolsStale = true;
  CDropDownInfo info;
  info.button = button;
  info.images = std::make_unique<CImageList>();
  CBitmap strip;
  if (strip.LoadBitmap(bitmapId)) {
    BITMAP bitmap{};
    strip.GetBitmap(&bitmap);
    if (info.images->Create(imageWidth, bitmap.bmHeight, ILC_MASK | ILC_COLOR8, 0, 1)) {
      info.images->Add(&strip, kToolBarExTransparentGrey);
    }
  }
  m_dropDowns.push_back(std::move(info));
  InvalidateButton(button);
}

void CToolBarEx::SetDropDownCommands(int button, const UINT* commands, int count) {
  for (CDropDownInfo& info : m_dropDowns) {
    if (info.button != button) continue;
    if (commands && count > 0) {
      info.commands.assign(commands, commands + count);
    } else {
      info.commands.clear();
    }
  }
}

void CToolBarEx::SetButtonPopup(UINT command) {
  const int index = CommandToIndex(command);
  if (index < 0) return;
  CToolExButton& button = m_buttons[static_cast<size_t>(index)];
  if (button.nFlags & kFlagPopup) return;
  button.nFlags |= kFlagPopup;
  InvalidateButton(index);
}

CWnd* CToolBarEx::InsertControl(const CRuntimeClass* runtimeClass, LPCTSTR title, const RECT& rect, int button,
                                UINT id, DWORD style) {
  if (button < 0 || button >= GetCount()) return nullptr;
  style |= WS_CHILD | WS_VISIBLE;
  // On a rolled-up bar the control is made hidden; SetRolled shows it when the bar opens.
  if (m_bRolled) style &= ~WS_VISIBLE;
  const int placingHeight = std::min(static_cast<int>(rect.bottom - rect.top), kToolBarExMaxPlacingHeight);
  // The slot takes the control's id and width, which moves the items after it; it stays so when
  // the creation fails.
  SetButtonInfo(button, id, kStyleSeparator, rect.right - rect.left);

  std::unique_ptr<CWnd> control = CreateSlotControl(runtimeClass, title, style, rect, this, id);
  if (!control) return nullptr;

  CRect slot;
  GetItemRect(button, &slot);
  control->SetWindowPos(nullptr, slot.left, slot.top + (slot.Height() - placingHeight) / 2, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_controlFont.GetSafeHandle()), FALSE);
  m_controls.push_back(std::move(control));
  return m_controls.back().get();
}

const CDropDownInfo* CToolBarEx::FindDropDown(int button) const {
  for (const CDropDownInfo& info : m_dropDowns) {
    if (info.button == button) return &info;
  }
  return nullptr;
}

void CToolBarEx::ResetPopupButton() {
  // The frame may call this with no press left, or after the buttons were replaced; then only the
  // flag is cleared.
  if (!m_bPopupToolBarOpen || m_iPressed < 0 || m_iPressed >= GetCount()) {
    m_bPopupToolBarOpen = FALSE;
    return;
  }
  const int index = m_iPressed;
  UpdateButtonCmdUI(index);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetButtonStyle(index, GetButtonStyle(index) & ~(kStylePressed | kStyleHot));
  if (m_iHot == index) m_iHot = -1;
  m_bPopupToolBarOpen = FALSE;
  m_iPressed = -1;
  // Asked again with the pressed bit gone, because SetButtonStyle ignored any new state while the
  // button was down.
  UpdateButtonCmdUI(index);
  UpdateWindow();
}

void CToolBarEx::SetRolled(BOOL rolled) {
  rolled = rolled ? TRUE : FALSE;
  if (rolled == m_bRolled) return;
  m_bRolled = rolled;
  m_toolsStale = true;
  // The gripper is also the click area in OnLButtonDown. Three times the width divided by 3 is
  // exact, so 8 becomes 24 and then 8 again, provided each step really changes the state, which
  // the test above ensures.
  m_nGripperWidth = rolled ? m_nGripperWidth * 3 : m_nGripperWidth / 3;
  for (const auto& control : m_controls) {
    if (control->GetSafeHwnd()) control->ShowWindow(rolled ? SW_HIDE : SW_SHOWNA);
  }
  Invalidate(TRUE);
  CWnd* owner = GetBarOwner();
  auto* frame = dynamic_cast<CFrameWnd*>(owner);
  if (!frame) frame = AfxGetParentFrame(this);
  // CalcFixedLayout now reports another height, and the frame has to make room for it or take it
  // back.
  if (frame) frame->RecalcLayout();
}

CRect CToolBarEx::InsideRect() const {
  CRect rect;
  GetClientRect(&rect);
  rect.left += m_cxLeftBorder;
  rect.right -= m_cxRightBorder;
  // One pixel of each horizontal border counts as inside: with borders of 3 the area starts 2
  // below the top edge and ends 2 above the bottom.
  rect.top += m_cyTopBorder - 1;
  rect.bottom -= m_cyBottomBorder - 1;
  return rect;
}

int CToolBarEx::ElementWidth(const CToolExButton& button) const {
  if (button.nStyle & kStyleSeparator) return button.iImage;
  return m_nButtonWidth + ((button.nFlags & kFlagDropDown) ? kArrowWidth : 0);
}

// Adds up the widths before the item on each call, so no stored position can go out of date. With
// the inside at 0, a gripper of 10, a button of 23 and a gap of 8, item 2 starts at 41. An index
// past the end gives a rectangle of no width behind the last item.
void CToolBarEx::GetItemRect(int index, LPRECT rect) const {
  const CRect inside = InsideRect();
  int x = inside.left + m_nGripperWidth;
  for (int i = 0; i < index && i < GetCount(); ++i) {
    const CToolExButton& button = m_buttons[static_cast<size_t>(i)];
    x += ElementWidth(button) + button.nExtraWidth;
  }
  const int width = index >= 0 && index < GetCount() ? ElementWidth(m_buttons[static_cast<size_t>(index)]) : 0;
  *rect = CRect(x, inside.top, x + width, inside.top + m_nButtonHeight);
}

// Follows the same sum as GetItemRect, so the two must change together. Extra width after a button
// is skipped and belongs to no button.
int CToolBarEx::HitTest(int x, int y) const {
  const CRect inside = InsideRect();
  if (y < inside.top || y >= inside.top + m_nButtonHeight) return -1;
  int left = inside.left + m_nGripperWidth;
  for (int i = 0; i < GetCount(); ++i) {
    const CToolExButton& button = m_buttons[static_cast<size_t>(i)];
    const int width = ElementWidth(button);
    if (!(button.nStyle & kStyleSeparator) && x >= left && x < left + width) return i;
    left += width + button.nExtraWidth;
  }
  return -1;
}

INT_PTR CToolBarEx::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  // A child control under the point is its own tool.
  for (const auto& control : m_controls) {
    if (!control->GetSafeHwnd() || !control->IsWindowVisible()) continue;
    CRect rect;
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
    if (!rect.PtInRect(point)) continue;
    if (info) {
      info->hwnd = m_hWnd;
      info->uFlags = TTF_IDISHWND;
      // With TTF_IDISHWND the id field holds the window handle, and the tip covers the whole
      // control without a rectangle.
      info->uId = reinterpret_cast<UINT_PTR>(control->GetSafeHwnd());
      info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return control->GetDlgCtrlID();
  }
  const int index = HitTest(point.x, point.y);
  if (index < 0) return -1;
  const UINT command = GetItemID(index);
  if (info) {
    CRect rect;
    GetItemRect(index, &rect);
    info->rect = rect;
    info->hwnd = m_hWnd;
    info->uId = command;
    info->lpszText = LPSTR_TEXTCALLBACK;
  }
  return static_cast<INT_PTR>(command);
}

CSize CToolBarEx::CalcFixedLayout(BOOL, BOOL) { return CSize(kFixedWidth, m_bRolled ? kRolledHeight : kHeight); }

void CToolBarEx::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolExCmdUI state(this);
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    const CToolExButton& button = m_buttons[static_cast<size_t>(i)];
    if (button.nStyle & kStyleSeparator) continue;
    // The index has to be set before DoUpdate, since Enable and SetCheck of CToolExCmdUI find the
    // button by it.
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = button.nID;
    state.DoUpdate(target, disableIfNoHandler);
  }
  // The embedded controls follow their commands' state as dialog controls
  // do; only push buttons are disabled for want of a handler.
  for (const auto& control : m_controls) {
    if (!control->GetSafeHwnd()) continue;
    CCmdUI controlState;
    controlState.m_pOther = control.get();
    controlState.m_nID = static_cast<UINT>(control->GetDlgCtrlID());
    const bool pushButton = control->IsKindOf(RUNTIME_CLASS(CButton));
    controlState.DoUpdate(target, disableIfNoHandler && pushButton);
  }
}

LRESULT CToolBarEx::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!IsVisible()) return 0;
  // The owner answers for the buttons: the bar may sit in a frame that
  // knows none of its commands.
  auto* frame = dynamic_cast<CFrameWnd*>(GetBarOwner());
  if (!frame) frame = GetDockingFrame();
  if (frame) OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
  return 0;
}

void CToolBarEx::UpdateButtonCmdUI(int index) {
  if (index < 0 || index >= GetCount()) return;
  auto* frame = dynamic_cast<CFrameWnd*>(GetBarOwner());
  if (!frame) frame = AfxGetParentFrame(this);
  if (!frame) return;
  CToolExCmdUI state(this);
  state.m_pOther = this;
  state.m_nIndex = static_cast<UINT>(index);
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  state.m_nID = GetItemID(index);
  state.DoUpdate(frame, frame->m_bAutoMenuEnable);
}

void CToolBarEx::InvalidateButton(int index) {
  if (!m_hWnd) return;
  CRect rect;
  GetItemRect(index, &rect);
  InvalidateRect(&rect);
}

void CToolBarEx::SendToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd* owner = GetBarOwner()) owner->SendMessage(message, wParam, lParam);
}

void CToolBarEx::SendPopupToolbar(int index) {
  CRect screen;
  GetItemRect(index, &screen);
  ClientToScreen(&screen);
  SendToOwner(PopupToolbarMessage(), GetItemID(index), reinterpret_cast<LPARAM>(&screen));
}

void CToolBarEx::SetHot(int index) {
  if (index == m_iHot) return;
  if (m_iHot >= 0 && m_iHot < GetCount()) SetButtonStyle(m_iHot, GetButtonStyle(m_iHot) & ~kStyleHot);
  m_iHot = -1;
  // A disabled button does not turn hot; m_iHot then stays -1, and the next move over it tries
  // again, so it lights up once enabled.
  if (index >= 0 && !(GetButtonStyle(index) & kStyleDisabled)) {
    m_iHot = index;
    SetButtonStyle(index, GetButtonStyle(index) | kStyleHot);
  }
}

LRESULT CToolBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((m_dwStyle & CBRS_TOOLTIPS) && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    // The tip window is made at the first mouse message, and its tools are brought up to date
    // before that message is relayed, so it judges the pointer by current rectangles.
    if (!m_toolTip.GetSafeHwnd() && m_toolTip.Create(this)) m_toolsStale = true;
    if (m_toolTip.GetSafeHwnd()) {
      if (m_toolsStale) RefreshTools();
      MSG msg{};
      msg.hwnd = m_hWnd;
      msg.message = message;
      msg.wParam = wParam;
      msg.lParam = lParam;
      m_toolTip.RelayEvent(&msg);
    }
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

void CToolBarEx::RefreshTools() {
  m_toolsStale = false;
  // The old tools are removed by the ids noted when they were added, because the records may carry
  // other commands by now.
  for (UINT id : m_toolIds) m_toolTip.DelTool(this, id);
  m_toolIds.clear();
  // Rolled up, the bar shows no buttons to explain.
  if (m_bRolled) return;
  for (int i = 0; i < GetCount(); ++i) {
    TOOLINFO info{};
    CRect rect;
    GetItemRect(i, &rect);
    // Each item's top left corner is put to OnToolHitTest: separators answer -1, and a corner
    // covered by an embedded control is passed over.
    if (OnToolHitTest(rect.TopLeft(), &info) < 0 || (info.uFlags & TTF_IDISHWND)) continue;
    if (m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &info.rect, info.uId)) {
      m_toolIds.push_back(static_cast<UINT>(info.uId));
    }
  }
}

void CToolBarEx::DoPaint(CDC* dc) {
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap gripper;
  if (gripper.LoadBitmap(m_bRolled ? IDB_GRIPPER_ROLLED : IDB_GRIPPER)) {
    BITMAP info{};
    gripper.GetBitmap(&info);
    CBitmap* old = memory.SelectObject(&gripper);
    dc->BitBlt(4, m_bRolled ? 3 : 4, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap is deselected before it is destroyed, as GDI does not delete one that is selected
    // into a device context.
    memory.SelectObject(old);
  }
  if (m_bRolled) return;
  for (int i = 0; i < GetCount(); ++i) {
    const CToolExButton& button = m_buttons[static_cast<size_t>(i)];
    CRect rect;
    GetItemRect(i, &rect);
    if (button.nStyle & kStyleSeparator) {
      if (button.iImage <= kLineSeparatorWidth) {
        // The line is two pixels wide and centred: a gap of 8 puts it at 3 and 4 from the left, a
        // dark and a light column that look like a groove.
        const int x = rect.left + button.iImage / 2 - 1;
        dc->Draw3dRect(x, rect.top + 2, 2, rect.Height() - 4, m_clrShadow, m_clrHighlight);
      }
      continue;
    }
    DrawButton(dc, rect.left, rect.top, button.iImage, button.nStyle, button.nFlags);
  }
}

// Works in layers: face, image, greying of what is already painted, arrow, edges. DrawDisabled
// reads the painted pixels back, so it has to follow the image, and the edges come last so that it
// does not turn them grey.
void CToolBarEx::DrawButton(CDC* dc, int x, int y, int image, UINT style, UINT flags) {
  const bool arrow = (flags & kFlagDropDown) != 0;
  const int width = m_nButtonWidth + (arrow ? kArrowWidth : 0);
  dc->FillSolidRect(x, y, width, m_nButtonHeight, m_clrFace);
  const int imageTop = y + (m_nButtonHeight - m_nImageHeight) / 2;
  if (image >= 0 && image < m_images.GetImageCount()) {
    m_images.Draw(dc, image, CPoint(x + 3, imageTop), ILD_TRANSPARENT);
  }
  const bool disabled = (style & kStyleDisabled) != 0;
  if (disabled) DrawDisabled(dc, x + 3, imageTop, m_nImageWidth, m_nImageHeight);
  if (arrow) {
    const int arrowX = x + 3 + m_nButtonWidth;
    if (m_arrow.GetSafeHandle()) {
      CDC memory;
      memory.CreateCompatibleDC(dc);
      CBitmap* old = memory.SelectObject(&m_arrow);
      // The usual pair for a transparent picture: SRCAND with the mask cell blacks out the shape,
      // SRCPAINT lays the picture cell into it.
      dc->BitBlt(arrowX, y, kArrowCellWidth, kArrowCellHeight, &memory, 0, 0, SRCAND);
      dc->BitBlt(arrowX, y, kArrowCellWidth, kArrowCellHeight, &memory, kArrowCellWidth, 0, SRCPAINT);
      memory.SelectObject(old);
    }
    // The button's position and width cancel out, since arrowX is x + 3 plus the button width: 11
    // less 3 leaves a greyed strip 8 wide.
    if (disabled) DrawDisabled(dc, arrowX, y, x + m_nButtonWidth + 11 - arrowX, kArrowCellHeight);
  }
  const bool pressed = (style & (kStylePressed | kStyleChecked)) != 0;
  if (pressed && arrow && m_bDropDownOpen && (style & kStylePressed)) {
    // Shadow first makes a sunken edge, highlight first a raised one: with the column open the
    // arrow part is down and the main part up.
    dc->Draw3dRect(x + m_nButtonWidth, y, kArrowWidth, m_nButtonHeight, m_clrShadow, m_clrHighlight);
    dc->Draw3dRect(x, y, m_nButtonWidth, m_nButtonHeight, m_clrHighlight, m_clrShadow);
  } else if (pressed) {
    dc->Draw3dRect(x, y, m_nButtonWidth, m_nButtonHeight, m_clrShadow, m_clrHighlight);
  } else if (style & kStyleHot) {
    dc->Draw3dRect(x, y, width, m_nButtonHeight, m_clrHighlight, m_clrShadow);
    if (arrow) dc->Draw3dRect(x + m_nButtonWidth - 1, y, 2, m_nButtonHeight, m_clrShadow, m_clrHighlight);
  }
}

void CToolBarEx::DrawDisabled(CDC* dc, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  CDC mono;
  if (!mono.CreateCompatibleDC(dc)) return;
  CBitmap mask;
  if (!mask.CreateBitmap(width, height, 1, 1, nullptr)) return;
  CBitmap* oldMask = mono.SelectObject(&mask);
  // White where the area shows the face or the highlight colour, black
  // where the image's shape is.
  const COLORREF oldBk = dc->SetBkColor(m_clrFace);
  // Copying colour to monochrome turns pixels of the background colour white and others black; the
  // second copy, with SRCPAINT, adds the highlight-coloured pixels to the white.
  mono.BitBlt(0, 0, width, height, dc, x, y, SRCCOPY);
  dc->SetBkColor(m_clrHighlight);
  mono.BitBlt(0, 0, width, height, dc, x, y, SRCPAINT);

  dc->FillSolidRect(x, y, width, height, m_clrFace);
  // The mask's black turns into set bits of the source, so the pattern
  // lands on the shape and the face stays elsewhere.
  dc->SetBkColor(RGB(0, 0, 0));
  const COLORREF oldText = dc->SetTextColor(RGB(255, 255, 255));
  CBrush highlight(m_clrHighlight);
  CBrush shadow(m_clrShadow);
  CBrush* oldBrush = dc->SelectObject(&highlight);
  // The highlight copy goes one pixel right and down, and the shadow copy is drawn over it
  // afterwards, which gives the engraved look; the other order would hide part of the shadow.
  dc->BitBlt(x + 1, y + 1, width - 1, height - 1, &mono, 0, 0, kRopDSPDxax);
  dc->SelectObject(&shadow);
  dc->BitBlt(x, y, width, height, &mono, 0, 0, kRopDSPDxax);
  // Brushes and bitmap are local, so the old objects are selected back before these are destroyed.
  dc->SelectObject(oldBrush);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  mono.SelectObject(oldMask);
}

void CToolBarEx::OnMouseLeave() {
  // The system's leave notice is good for one time, so the cleared flag makes the next OnMouseMove
  // ask for it again.
  m_bLeaveTracking = FALSE;
  if (m_iHot >= 0 && m_iHot < GetCount()) SetButtonStyle(m_iHot, GetButtonStyle(m_iHot) & ~kStyleHot);
  m_iHot = -1;
}

// A double click is neither a float nor a dock: the bar stays where the
// container put it.
void CToolBarEx::OnLButtonDblClk(UINT, CPoint) {}

void CToolBarEx::OnLButtonDown(UINT flags, CPoint point) {
  // The gripper comes before the rolled-up test, as it is the way to open the bar again.
  if (point.x < m_nGripperWidth) {
    SetRolled(!m_bRolled);
    return;
  }
  if (m_bRolled || m_bPopupToolBarOpen) return;
  m_iPressed = HitTest(point.x, point.y);
  if (m_iPressed < 0) {
    CControlBar::OnLButtonDown(flags, point);
    return;
  }
  const int index = m_iPressed;
  // The state is refreshed before the press, since the idle pass may not have run since it
  // changed; a disabled button then ends the press here.
  UpdateButtonCmdUI(index);
  if (GetButtonStyle(index) & kStyleDisabled) {
    m_iPressed = -1;
    return;
  }
  SetButtonStyle(index, GetButtonStyle(index) | kStylePressed);
  CRect rect;
  GetItemRect(index, &rect);
  const CToolExButton& button = m_buttons[static_cast<size_t>(index)];
  // Past one button width lies the arrow: with left 33 and width 23, x of 57 or more opens the
  // column.
  if ((button.nFlags & kFlagDropDown) && point.x > rect.left + m_nButtonWidth) {
    if (const CDropDownInfo* info = FindDropDown(index)) {
      CRect screen = rect;
      ClientToScreen(&screen);
      m_imagePopup.SetImageList(info->images.get());
      m_imagePopup.Show(screen.left - 1, screen.bottom, m_nButtonWidth, m_nButtonHeight);
      m_bDropDownOpen = TRUE;
    }
  }
  InvalidateRect(&rect);
  UpdateWindow();
  const UINT command = button.nID;
  // The flag is set before the owner is told, since ResetPopupButton, called from its handler,
  // clears the press only when the flag is up.
  if (command && (button.nFlags & kFlagPopup)) {
    // The button stays down, without the capture, until the frame resets it.
    m_bPopupToolBarOpen = TRUE;
    SendPopupToolbar(index);
    return;
  }
  SendToOwner(WM_SETMESSAGESTRING, command, 0);
  SetCapture();
}

void CToolBarEx::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bLeaveTracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    m_bLeaveTracking = ::TrackMouseEvent(&track);
  }
  if (m_bRolled || m_bPopupToolBarOpen) return;
  if (m_iPressed < 0) {
    if (IsDragging()) {
      CControlBar::OnMouseMove(flags, point);
      return;
    }
    SetHot(HitTest(point.x, point.y));
    UpdateWindow();
    return;
  }
  if (m_iPressed >= GetCount()) {
    m_iPressed = -1;
    return;
  }
  if (m_bDropDownOpen) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_imagePopup.TrackPoint(screen);
    const int choice = m_imagePopup.GetSelection();
    const CDropDownInfo* info = FindDropDown(m_iPressed);
    // Choices without a command (none set yet) change nothing.
    if (choice == -1 || !info || choice >= static_cast<int>(info->commands.size())) return;
    const UINT command = info->commands[static_cast<size_t>(choice)];
    // The command changes with each choice passed over, the face only at the release.
    m_buttons[static_cast<size_t>(m_iPressed)].nID = command;
    m_toolsStale = true;
    InvalidateButton(m_iPressed);
    if (command != 0) SendToOwner(WM_SETMESSAGESTRING, command, 0);
    return;
  }
  const UINT style = GetButtonStyle(m_iPressed);
  if (::GetCapture() == m_hWnd) {
    const bool over = HitTest(point.x, point.y) == m_iPressed;
    // Written directly: the pressed bit comes and goes with the pointer.
    m_buttons[static_cast<size_t>(m_iPressed)].nStyle = over ? (style | kStylePressed) : (style & ~kStylePressed);
    if (m_buttons[static_cast<size_t>(m_iPressed)].nStyle != style) InvalidateButton(m_iPressed);
  } else {
    // The press was lost, or ended without a choice: the button comes up.
    SetButtonStyle(m_iPressed, style & ~kStylePressed);
    m_iPressed = -1;
    SendToOwner(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
  }
  UpdateWindow();
}

void CToolBarEx::OnLButtonUp(UINT flags, CPoint point) {
  if (m_bRolled) return;
  if (m_iPressed < 0 || m_iPressed >= GetCount()) {
    m_iPressed = -1;
    CControlBar::OnLButtonUp(flags, point);
    return;
  }
  if (m_bPopupToolBarOpen) return;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  const int index = m_iPressed;
  CToolExButton& button = m_buttons[static_cast<size_t>(index)];
  if (m_bDropDownOpen) {
    const int choice = m_imagePopup.GetSelection();
    m_bDropDownOpen = FALSE;
    m_imagePopup.Hide();
    // Without a choice the button stays down until the mouse next moves
    // over the bar.
    if (choice == -1) {
      InvalidateButton(index);
      return;
    }
    const CDropDownInfo* info = FindDropDown(index);
    if (info && choice < static_cast<int>(info->commands.size())) {
      button.nID = info->commands[static_cast<size_t>(choice)];
      m_toolsStale = true;
      // The picture at the button's image index is overwritten, so the button keeps its index and
      // shows the choice.
      m_images.ReplaceWithImage(button.iImage, *info->images, choice);
    }
    InvalidateButton(index);
    CRect rect;
    GetItemRect(index, &rect);
    point = CPoint(rect.left + 5, rect.top + 5);
  }
  if (HitTest(point.x, point.y) == index) {
    UpdateButtonCmdUI(index);
    SendToOwner(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    const UINT style = GetButtonStyle(index);
    if (!(style & kStyleDisabled)) {
      if (button.nFlags & kFlagPopup) {
        SendPopupToolbar(index);
      } else {
        SendToOwner(WM_COMMAND, button.nID, 0);
      }
    }
    // The command may have changed the bar's buttons.
    if (index < GetCount()) {
      // Reached by index again, because the reference button may point into an array that the
      // command has replaced.
      m_buttons[static_cast<size_t>(index)].nStyle &= ~(kStylePressed | kStyleHot);
      if (m_iHot == index) m_iHot = -1;
      InvalidateButton(index);
      // With the pressed bit gone, SetButtonStyle lets the command's new state through.
      UpdateButtonCmdUI(index);
    }
  } else if (index < GetCount()) {
    // A release away from the button leaves it up as well.
    m_buttons[static_cast<size_t>(index)].nStyle &= ~kStylePressed;
    InvalidateButton(index);
  }
  UpdateWindow();
  m_iPressed = -1;
}

LRESULT CToolBarEx::OnCancelMode(WPARAM, LPARAM) {
  Default();
  // A press cut short also closes its image column, so that the next press
  // does not track a column no longer shown.
  if (m_bDropDownOpen) {
    m_bDropDownOpen = FALSE;
    m_imagePopup.Hide();
  }
  // A cancelled press ends without a command; the index is checked because the buttons may have
  // been replaced meanwhile.
  if (m_iPressed >= 0 && m_iPressed < GetCount()) {
    m_buttons[static_cast<size_t>(m_iPressed)].nStyle &= ~kStylePressed;
    InvalidateButton(m_iPressed);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_iPressed = -1;
  return 0;
}

void CToolBarEx::OnDestroy() {
  if (m_imagePopup.GetSafeHwnd()) m_imagePopup.DestroyWindow();
  CControlBar::OnDestroy();
}
