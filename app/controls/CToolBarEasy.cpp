/*
 * Handles a tool bar button's press from mouse down to release and keeps embedded controls in step
 * with their slots. The pressed index, the two open flags and the mouse capture together tell the
 * stage of a press: a plain press is followed while the capture is held, and without it the next
 * mouse move lets the button up. A press on the arrow part opens the image column, moves change
 * the button's command, and the release sets its face and sends the command to the frame or owner.
 * Create has to run first, because images, fonts and controls are attached to the live window.
 */
#include "app/controls/CToolBarEasy.h"

#include <algorithm>
#include <cstring>

#include "app/controls/PopupMessages.h"
#include "app/controls/ToolBarSlotControl.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/CButton.h"
#include "platform/ui/controls/CComboBox.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"

IMPLEMENT_DYNAMIC(CToolBarEasy, CToolBar)

BEGIN_MESSAGE_MAP(CToolBarEasy, CToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CANCELMODE, OnCancelMode)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kTransparentGrey = RGB(192, 192, 192);
constexpr int kDropDownImageHeight = 15;
// The highest a control stands in its slot; a combo box's rectangle is
// higher because it includes the list.
constexpr int kMaxPlacingHeight = 18;
// Edit fields are at least as high as a separator is wide.
constexpr int kSeparatorWidth = 8;

// The start of the character before position in an edit's text, stepping
// over a double-byte character whole.
int PreviousCharacter(const CString& text, int position) {
  // The walk starts at the front because a trail byte seen alone cannot be told from a lead byte
  // or a single character. For a one-byte character followed by a double-byte one and position 3,
  // at goes 0, 1, 3 and previous ends at 1; position 0 gives 0.
  int at = 0;
  int previous = 0;
  while (at < position && at < text.GetLength()) {
    previous = at;
    at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.GetLength() ? 2 : 1;
  }
  return previous;
}

}  // namespace

CToolBarEasy::CToolBarEasy() = default;

CToolBarEasy::~CToolBarEasy() {
  // The window goes while this is still the easy tool bar, so that its
  // image popup goes with it, before the controls and images it shows.
  if (m_hWnd) DestroyWindow();
}

BOOL CToolBarEasy::Create(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  if (!CreateEx(parent, ctrlStyle, style, borders, id)) return FALSE;
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  m_controlFont.CreatePointFont(80, "MS Sans Serif");
  // The window only borrows the font handle, so the font is a member that lives as long as the
  // bar; InsertControl gives the same handle to the controls.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_controlFont.GetSafeHandle()), FALSE);
  // The popup stays hidden until its first drop-down: a shown window of no
  // size would still be a speck on this platform's screens.
  m_imagePopup.Create(this);
  return TRUE;
}

// The new list replaces m_buttonImages only after the bar has been given it, so the old list is
// freed when the bar no longer uses it. A failure on the way leaves the old images in place.
BOOL CToolBarEasy::LoadImages(UINT bitmapId) {
  CBitmap strip;
  if (!strip.LoadBitmap(bitmapId)) return FALSE;
  auto images = std::make_unique<CImageList>();
  if (!images->Create(16, 16, ILC_MASK | ILC_COLOR8, 0, 10)) return FALSE;
  images->Add(&strip, kTransparentGrey);
  SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.get()));
  m_buttonImages = std::move(images);
  return TRUE;
}

void CToolBarEasy::AddDropDown(int button, UINT bitmapId, int imageWidth) {
  if (button < 0 || button >= GetCount()) return;
  const UINT style = GetButtonStyle(button);
  if (style & TBBS_DROPDOWN) return;
  SetButtonStyle(button, style | TBBS_DROPDOWN);
  CDropDownInfo info;
  info.button = button;
  info.images = std::make_unique<CImageList>();
  if (info.images->Create(imageWidth, kDropDownImageHeight, ILC_MASK | ILC_COLOR8, 0, 10)) {
    CBitmap strip;
    if (strip.LoadBitmap(bitmapId)) info.images->Add(&strip, kTransparentGrey);
  }
  m_dropDowns.push_back(std::move(info));
  CRect rect;
  GetItemRect(button, &rect);
  InvalidateRect(&rect);
}

void CToolBarEasy::SetDropDownCommands(int button, const UINT* commands, int count) {
  for (CDropDownInfo& info : m_dropDowns) {
    if (info.button != button) continue;
    if (commands && count > 0) {
      info.commands.assign(commands, commands + count);
    } else {
      info.commands.clear();
    }
  }
}

void CToolBarEasy::SetButtonPopup(UINT command) {
  const int index = CommandToIndex(command);
  if (index < 0) return;
  const UINT style = GetButtonStyle(index);
  if (style & kPopupButtonStyle) return;
  SetButtonStyle(index, style | kPopupButtonStyle);
  CRect rect;
  GetItemRect(index, &rect);
  InvalidateRect(&rect);
}

void CToolBarEasy::AddPlainCommand(UINT command) { m_plainCommands.push_back(command); }

// The slot is turned into a separator with the control's id and width before the control is made,
// because the id is what later ties the two together in LayoutItemSize and OnItemsMoved, and the
// position is read from the slot after the change. If creation fails the separator stays and null
// is returned.
CWnd* CToolBarEasy::InsertControl(const CRuntimeClass* runtimeClass, LPCTSTR title, const RECT& rect, int button,
                                  UINT id, DWORD style) {
  style |= WS_CHILD | WS_VISIBLE;
  const int placingHeight = std::min(static_cast<int>(rect.bottom - rect.top), kMaxPlacingHeight);
  SetButtonInfo(button, id, TBBS_SEPARATOR, rect.right - rect.left);

  std::unique_ptr<CWnd> control = CreateSlotControl(runtimeClass, title, style, rect, this, id);
  if (!control) return nullptr;

  CRect slot;
  GetItemRect(button, &slot);
  // Centring uses the capped height: a combo box 120 high counts as 18, so in a slot 22 high it
  // starts 2 below the top. The two zeros are ignored because of SWP_NOSIZE.
  control->SetWindowPos(nullptr, slot.left, slot.top + (slot.Height() - placingHeight) / 2, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_controlFont.GetSafeHandle()), FALSE);
  control->ShowWindow(SW_SHOW);
  m_controls.push_back(std::move(control));
  return m_controls.back().get();
}

// The result points into m_dropDowns, so it must not be kept across AddDropDown, which may move
// the records.
const CDropDownInfo* CToolBarEasy::FindDropDown(int button) const {
  for (const CDropDownInfo& info : m_dropDowns) {
    if (info.button == button) return &info;
  }
  return nullptr;
}

void CToolBarEasy::SetChoice(const CDropDownInfo& info, UINT command, int image, bool newFace) {
  UINT id = 0;
  UINT style = 0;
  int face = 0;
  GetButtonInfo(info.button, id, style, face);
  // The button keeps its face index; the picture at that index in the bar's own list is
  // overwritten by the choice's image. While a drop-down is being tracked newFace is false, so
  // only the command changes.
  if (newFace && m_buttonImages && m_buttonImages->ReplaceWithImage(face, *info.images, image)) {
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_buttonImages.get()));
  }
  CRect rect;
  GetItemRect(info.button, &rect);
  InvalidateRect(&rect);
  SetButtonInfo(info.button, command, style, face);
}

void CToolBarEasy::SetDropDownImage(UINT command, int button, int image) {
  if (m_dropDownOpen || m_pressedButton >= 0) return;
  const CDropDownInfo* info = FindDropDown(button);
  if (info && GetItemID(button) != command) SetChoice(*info, command, image, true);
}

BOOL CToolBarEasy::SelectDropDownCommand(UINT command) {
  for (const CDropDownInfo& info : m_dropDowns) {
    const auto found = std::find(info.commands.begin(), info.commands.end(), command);
    if (found == info.commands.end()) continue;
    if (GetItemID(info.button) != command) {
      // Commands and images are parallel, so the position found is the image index: with commands
      // 10, 20, 30 the command 20 takes image 1.
      SetChoice(info, command, static_cast<int>(found - info.commands.begin()), true);
    }
    return TRUE;
  }
  return FALSE;
}

void CToolBarEasy::ResetPopupButton() {
  // m_pressedButton stays set here; the next OnMouseMove finds no capture, clears it and puts the
  // idle message back.
  if (!m_popupToolBarOpen || m_pressedButton < 0) return;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetPressed(m_pressedButton, false);
  m_popupToolBarOpen = FALSE;
  UpdateWindow();
}

int CToolBarEasy::HitTest(int x, int y) const {
  const CPoint point(x, y);
  for (int i = 0; i < GetCount(); ++i) {
    if (GetButtonStyle(i) & TBBS_SEPARATOR) continue;
    CRect rect;
    GetItemRect(i, &rect);
    if (rect.PtInRect(point)) return i;
  }
  return -1;
}

bool CToolBarEasy::IsPlainCommand(UINT command) const {
  return std::find(m_plainCommands.begin(), m_plainCommands.end(), command) != m_plainCommands.end();
}

bool CToolBarEasy::IsControlSlot(int index) const {
  return (GetButtonStyle(index) & TBBS_SEPARATOR) && GetItemID(index) != 0;
}

CWnd* CToolBarEasy::FindControl(UINT id) const {
  for (const auto& control : m_controls) {
    if (control->GetSafeHwnd() && static_cast<UINT>(control->GetDlgCtrlID()) == id) return control.get();
  }
  return nullptr;
}

CWnd* CToolBarEasy::MessageTarget() const {
  if (CFrameWnd* frame = GetDockingFrame()) return frame;
  return GetOwner();
}

void CToolBarEasy::SetPressed(int index, bool pressed) {
  const UINT style = GetButtonStyle(index);
  SetButtonStyle(index, pressed ? (style | TBBS_PRESSED) : (style & ~TBBS_PRESSED));
}

void CToolBarEasy::SendPopupToolbar(int index) {
  CRect screen;
  GetItemRect(index, &screen);
  ClientToScreen(&screen);
  if (CWnd* target = MessageTarget()) {
    // SendMessage returns only after the target has handled it, so the address of the local
    // rectangle is valid for the handler but must not be kept.
    target->SendMessage(PopupToolbarMessage(), GetItemID(index), reinterpret_cast<LPARAM>(&screen));
  }
}

void CToolBarEasy::ClosePopup() {
  m_dropDownOpen = FALSE;
  m_imagePopup.Hide();
}

void CToolBarEasy::OnLButtonDown(UINT flags, CPoint point) {
  if (m_popupToolBarOpen) return;
  const int index = HitTest(point.x, point.y);
  if (index < 0 || IsPlainCommand(GetItemID(index))) {
    // The framework's own press, from down to up.
    m_pressedButton = -1;
    CToolBar::OnLButtonDown(flags, point);
    return;
  }
  const UINT style = GetButtonStyle(index);
  if (style & TBBS_DISABLED) {
    m_pressedButton = -1;
    return;
  }
  m_pressedButton = index;
  SetPressed(index, true);
  CRect rect;
  GetItemRect(index, &rect);
  if (style & TBBS_DROPDOWN) {
    const CDropDownInfo* info = FindDropDown(index);
    const CSize button = GetButtonSize();
    // Past one button width from the left edge is the arrow part: with the edge at 40 and a width
    // of 24, x of 65 or more opens the column, while 64 is a plain press.
    if (info && point.x > rect.left + button.cx) {
      CRect screen = rect;
      ClientToScreen(&screen);
      const int height = button.cx * info->images->GetImageCount() + 2;
      int top = screen.bottom;
      // A column that would pass the bottom of the screen opens upward instead: 122 high under a
      // button from 1000 to 1022 on a screen 1080 high, it starts at 878.
      if (top + height > GetSystemMetrics(SM_CYSCREEN)) top = screen.top - height;
      m_imagePopup.SetImageList(info->images.get());
      m_imagePopup.Show(screen.left - 1, top, button.cx, button.cy);
      m_dropDownOpen = TRUE;
    }
    InvalidateRect(&rect);
    UpdateWindow();
  }
  const UINT command = GetItemID(index);
  // The open flag is raised before the message goes out, because the frame may call
  // ResetPopupButton while handling it, and that does nothing without the flag.
  if (command && (style & kPopupButtonStyle)) {
    // The button stays down, without the capture, until the frame resets it.
    m_popupToolBarOpen = TRUE;
    SendPopupToolbar(index);
    return;
  }
  if (CWnd* target = MessageTarget()) target->SendMessage(WM_SETMESSAGESTRING, command, 0);
  // The capture brings the release here even when the pointer has left the bar, and OnMouseMove
  // takes it as the sign that the press still stands.
  SetCapture();
}

void CToolBarEasy::OnMouseMove(UINT flags, CPoint point) {
  CToolBar::OnMouseMove(flags, point);
  if (m_popupToolBarOpen || m_pressedButton < 0) return;
  if (m_dropDownOpen) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_imagePopup.TrackPoint(screen);
    const int choice = m_imagePopup.GetSelection();
    const CDropDownInfo* info = FindDropDown(m_pressedButton);
    // Choices without a command (none set yet) change nothing.
    if (choice == -1 || !info || choice >= static_cast<int>(info->commands.size())) return;
    const UINT command = info->commands[static_cast<size_t>(choice)];
    SetChoice(*info, command, choice, false);
    if (command != 0) {
      if (CWnd* target = MessageTarget()) target->SendMessage(WM_SETMESSAGESTRING, command, 0);
    }
    return;
  }
  if (::GetCapture() == m_hWnd) {
    SetPressed(m_pressedButton, HitTest(point.x, point.y) == m_pressedButton);
  } else {
    // The press was lost, or ended without a choice: the button comes up.
    SetPressed(m_pressedButton, false);
    m_pressedButton = -1;
    if (CWnd* target = MessageTarget()) target->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
  }
  UpdateWindow();
}

void CToolBarEasy::OnLButtonUp(UINT flags, CPoint point) {
  if (m_pressedButton < 0) {
    CToolBar::OnLButtonUp(flags, point);
    return;
  }
  if (m_popupToolBarOpen) return;
  // The capture is given up before the command goes out, so that a handler opening a dialog or
  // menu finds the mouse free.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_dropDownOpen) {
    const int choice = m_imagePopup.GetSelection();
    ClosePopup();
    // Without a choice the button stays down until the mouse next moves
    // over the bar.
    if (choice == -1) return;
    const CDropDownInfo* info = FindDropDown(m_pressedButton);
    if (info && choice < static_cast<int>(info->commands.size())) {
      SetChoice(*info, info->commands[static_cast<size_t>(choice)], choice, true);
    }
    // The pointer was over the column, so a point five pixels inside the button stands in for it
    // and lets the hit test below succeed.
    CRect rect;
    GetItemRect(m_pressedButton, &rect);
    point = CPoint(rect.left + 5, rect.top + 5);
  }
  const int index = m_pressedButton;
  if (HitTest(point.x, point.y) == index) {
    CWnd* target = MessageTarget();
    if (target) target->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    const UINT style = GetButtonStyle(index);
    if (!(style & TBBS_DISABLED)) {
      if (style & kPopupButtonStyle) {
        SendPopupToolbar(index);
      } else if (target) {
        // The id is read after SetChoice, so a drop-down sends the command just chosen.
        target->SendMessage(WM_COMMAND, GetItemID(index), 0);
      }
    }
  }
  // A release away from the button leaves it up as well.
  if (index < GetCount()) SetPressed(index, false);
  UpdateWindow();
  // Cleared last, so a SetDropDownImage call made by the command's handler is still ignored.
  m_pressedButton = -1;
}

LRESULT CToolBarEasy::OnCancelMode(WPARAM, LPARAM) {
  Default();
  // A press cut short also closes its image column, so that the next press
  // does not track a column no longer shown.
  if (m_dropDownOpen) ClosePopup();
  if (m_pressedButton >= 0) SetPressed(m_pressedButton, false);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_pressedButton = -1;
  return 0;
}

void CToolBarEasy::OnDestroy() {
  if (m_imagePopup.GetSafeHwnd()) m_imagePopup.DestroyWindow();
  CToolBar::OnDestroy();
}

BOOL CToolBarEasy::PreTranslateMessage(MSG* msg) {
  CWnd* focus = CWnd::GetFocus();
  if (msg->message == WM_KEYDOWN && focus && focus->IsKindOf(RUNTIME_CLASS(CEdit)) && focus->GetParent() == this) {
    auto* edit = static_cast<CEdit*>(focus);
    switch (msg->wParam) {
      // Backspace is carried out as a Delete: with no selection the caret first moves before the
      // previous character, and a selection is removed as it stands. At the start of the text the
      // key is swallowed.
      case VK_BACK: {
        int start = 0;
        int end = 0;
        edit->GetSel(start, end);
        if (start == end) {
          if (start == 0) return TRUE;
          CString text;
          edit->GetWindowText(text);
          const int caret = PreviousCharacter(text, start);
          edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(caret), caret);
          edit->SendMessage(EM_SCROLLCARET);
        }
        edit->SendMessage(WM_KEYDOWN, VK_DELETE, msg->lParam);
        return TRUE;
      }
      case VK_TAB:
      case VK_RETURN:
        // Posted, not sent, so the main window acts only after this key message is finished; the
        // key itself goes no further.
        if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kEditDoneMessage);
        return TRUE;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
      case VK_DELETE: edit->SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam); return TRUE;
      default: break;
    }
  }
  return CToolBar::PreTranslateMessage(msg);
}

CSize CToolBarEasy::LayoutItemSize(int index) const {
  if (!IsControlSlot(index)) return CToolBar::LayoutItemSize(index);
  const CWnd* control = FindControl(GetItemID(index));
  // A slot whose control could not be made stays a separator of its width.
  if (!control) return CToolBar::LayoutItemSize(index);
  CRect rect;
  control->GetWindowRect(&rect);
  if (control->IsKindOf(RUNTIME_CLASS(CEdit))) {
    return CSize(rect.Width(), std::max(static_cast<int>(rect.Height()), kSeparatorWidth));
  }
  return CSize(rect.Width(), rect.Height());
}

// A line may not break at a control slot; it may at buttons and plain gaps.
BOOL CToolBarEasy::IsWrapPoint(int index) const { return IsControlSlot(index) ? FALSE : TRUE; }

void CToolBarEasy::OnItemsMoved(const std::vector<CRect>& before) {
  for (int i = 0; i < GetCount() && i < static_cast<int>(before.size()); ++i) {
    if (!IsControlSlot(i)) continue;
    CRect after;
    GetItemRect(i, &after);
    // The control is moved by the same amount as its slot, which keeps its centring: a slot going
    // from (100, 2) to (40, 26) takes a control at (100, 4) to (40, 28).
    const CPoint shift(after.left - before[static_cast<size_t>(i)].left, after.top - before[static_cast<size_t>(i)].top);
    CWnd* control = GetDlgItem(static_cast<int>(GetItemID(i)));
    if (!control || (shift.x == 0 && shift.y == 0)) continue;
    CRect place;
    control->GetWindowRect(&place);
    ScreenToClient(&place);
    control->SetWindowPos(nullptr, place.left + shift.x, place.top + shift.y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
