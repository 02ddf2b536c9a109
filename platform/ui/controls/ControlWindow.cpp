// Registration of the standard control classes and the procedure shared by every control window.
#include "platform/ui/controls/ControlWindow.h"

#include <QWidget>
#include <map>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WndWidget.h"
#include "platform/ui/controls/ButtonControl.h"
#include "platform/ui/controls/CButton.h"
#include "platform/ui/controls/CComboBox.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/CListBox.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/controls/ComboBoxControl.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/controls/ListBoxControl.h"
#include "platform/ui/controls/ScrollBarControl.h"
#include "platform/ui/controls/StaticControl.h"

namespace {

// The map lives inside a function so that it is built on first use, whatever the order in which
// other static objects start. It is keyed by window handle rather than by CWnd, which is why a
// control's state survives a change of wrapper.
std::map<HWND, std::shared_ptr<CControlState>>& States() {
  static std::map<HWND, std::shared_ptr<CControlState>> states;
  return states;
}

template <class State>
QWidget* MakeControl(HWND window, QWidget* parent, Qt::WindowFlags flags) {
  // Windows whose last message never came through a control procedure
  // (a plain CWnd attached) leave their state behind; drop it here.
  for (auto it = States().begin(); it != States().end();) it = IsWindow(it->first) ? std::next(it) : States().erase(it);
  // Assignment through the index replaces whatever an earlier window with the same handle value
  // left behind. The state must be in the map before messages arrive, because AfxControlWindowProc
  // sends windows without a state to DefWindowProc.
  States()[window] = std::make_shared<State>(window);
  return new WndWidget(window, parent, flags);
}

// Marks window objects that belong to their window and die with it.
class CWindowOwned {
 public:
  virtual ~CWindowOwned() = default;
  // Set once creation finished; a window that fails on the way is freed
  // by its creator instead, which still holds the object.
  bool m_ready = false;
};

// Joins a wrapper class with the ownership marker. Code that holds a plain CWnd pointer can find
// out with a dynamic_cast to CWindowOwned whether the object belongs to its window.
template <class T>
class COwnedWindowObject : public T, public CWindowOwned {
 public:
  void PostNcDestroy() override {
    // The object must come from new and must not be touched after this call. While m_ready is
    // false the delete is left to CreateWindowEx, which prevents a double delete.
    if (m_ready) delete this;
  }
};

struct ControlClass {
  const char* name;
  UINT style;
  LPCSTR cursor;
  ui::WidgetFactory factory;
};

// "ListBox" and "ComboLBox" share one state class; the separate name lets a combo box's list be
// created as a class of its own. A class added here also needs a branch in NewWindowObject to get
// a matching wrapper.
const ControlClass kClasses[] = {
    {"Static", CS_DBLCLKS, IDC_ARROW, &MakeControl<CStaticControl>},
    {"Button", CS_DBLCLKS, IDC_ARROW, &MakeControl<CButtonControl>},
    {"Edit", CS_DBLCLKS, IDC_IBEAM, &MakeControl<CEditControl>},
    {"ListBox", CS_DBLCLKS, IDC_ARROW, &MakeControl<CListBoxControl>},
    {"ComboLBox", CS_DBLCLKS, IDC_ARROW, &MakeControl<CListBoxControl>},
    {"ComboBox", CS_DBLCLKS, IDC_ARROW, &MakeControl<CComboBoxControl>},
    {"ScrollBar", CS_DBLCLKS, IDC_ARROW, &MakeControl<CScrollBarControl>},
};

bool SameName(LPCSTR a, const char* b) {
  // A class name may be a small integer atom in place of a pointer, and reading through it would
  // crash.
  if (!a || IS_INTRESOURCE(a)) return false;
  for (; *a && *b; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  // The loop ends at the shorter name's terminator, so names match only if both end there: "EDIT"
  // equals "Edit", but "Editor" leaves 'o' against the terminator and fails.
  return *a == *b;
}

}  // namespace

void AfxRegisterControlClasses() {
  static bool registered = false;
  if (registered) return;
  // Set before the loop, so a nested call during registration returns at once.
  registered = true;
  for (const ControlClass& c : kClasses) {
    WNDCLASS wc{};
    wc.style = c.style;
    wc.lpfnWndProc = &AfxControlWindowProc;
    wc.hCursor = LoadCursor(nullptr, c.cursor);
    wc.lpszClassName = c.name;
    RegisterClass(&wc);
    ui::RegisterWidgetFactory(c.name, c.factory);
  }
}

std::shared_ptr<CControlState> AfxControlState(HWND window) {
  auto it = States().find(window);
  if (it == States().end()) return nullptr;
  // The handle is dead but its WM_NCDESTROY did not come through the control procedure, so the
  // stale entry is dropped here. The erase ends the map's ownership; callers that still hold the
  // shared pointer keep the object alive.
  if (!IsWindow(window)) {
    States().erase(it);
    return nullptr;
  }
  return it->second;
}

LRESULT AfxControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Held for the call: a notification may destroy the control under it.
  std::shared_ptr<CControlState> state = AfxControlState(window);
  if (!state) return DefWindowProc(window, message, wParam, lParam);
  const LRESULT result = state->Handle(message, wParam, lParam);
  // Last message of the window: the map lets go of the state, and the local pointer above frees it
  // on return unless someone else holds it. Erasing by key does no harm if the entry is already
  // gone.
  if (message == WM_NCDESTROY) States().erase(window);
  return result;
}

// A window object for a class, owned by the window it is created for.
static CWnd* NewWindowObject(LPCSTR className) {
  // Registering here lets CreateWindowEx make standard controls without an earlier call to
  // AfxRegisterControlClasses.
  AfxRegisterControlClasses();
  if (SameName(className, "Static")) return new COwnedWindowObject<CStatic>;
  if (SameName(className, "Button")) return new COwnedWindowObject<CButton>;
  if (SameName(className, "Edit")) return new COwnedWindowObject<CEdit>;
  if (SameName(className, "ListBox") || SameName(className, "ComboLBox")) return new COwnedWindowObject<CListBox>;
  if (SameName(className, "ComboBox")) return new COwnedWindowObject<CComboBox>;
  if (SameName(className, "ScrollBar")) return new COwnedWindowObject<CScrollBar>;
  return new COwnedWindowObject<CWnd>;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, HINSTANCE, LPVOID param) {
  CWnd* object = NewWindowObject(className);
  if (!object->CreateEx(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu, param)) {
    delete object;
    return nullptr;
  }
  // Casts sideways from CWnd to the marker base, which succeeds because NewWindowObject returns a
  // COwnedWindowObject in every branch. From here on the window's destruction deletes the object.
  dynamic_cast<CWindowOwned*>(object)->m_ready = true;
  return object->m_hWnd;
}

BOOL AfxSubclassWindow(CWnd& wrapper, HWND window) {
  ui::WndRecord* r = ui::Find(window);
  // Refuses an unknown window, and a wrapper that is still attached to a living one.
  if (!r || ui::Find(wrapper.m_hWnd)) return FALSE;
  CWnd* previous = r->wnd;
  // The record points to the new wrapper before the old object is deleted, so the window is not
  // left referring to freed memory.
  r->wnd = &wrapper;
  wrapper.m_hWnd = window;
  if (previous && previous != &wrapper && dynamic_cast<CWindowOwned*>(previous)) {
    // Clearing the handle first keeps the old object's destructor from acting on the window, which
    // now belongs to the wrapper. Objects without the ownership marker are not deleted, since
    // someone else owns them.
    previous->m_hWnd = nullptr;
    delete previous;
  }
  return TRUE;
}

void AfxDrawControlIcon(HDC dc, int x, int y, HICON icon) {
  CursorImage image;
  if (!icon || !GetCursorImage(icon, &image)) return;
  // The pixel buffer must cover width times height before the loops index it; the factors are
  // widened first so that the product is not computed in int.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return;
  }
  CDC* cdc = CDC::FromHandle(dc);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const std::uint32_t argb = image.pixels[static_cast<size_t>(row) * static_cast<size_t>(image.width) + static_cast<size_t>(column)];
      // Icons here are drawn without blending: a pixel is either shown or not.
      if ((argb >> 24) < 0x80) continue;
      // Pixels are stored as ARGB, while RGB() puts red in the low byte: 0xFF102030 is drawn as
      // red 0x10, green 0x20, blue 0x30.
      cdc->SetPixelV(x + column, y + row, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    }
  }
}

SIZE AfxControlIconSize(HICON icon) {
  CursorImage image;
  if (!icon || !GetCursorImage(icon, &image)) return SIZE{0, 0};
  return SIZE{image.width, image.height};
}

// ---- CControlState

DWORD CControlState::Style() const { return static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE)); }
UINT CControlState::Id() const { return static_cast<UINT>(GetDlgCtrlID(m_hwnd)); }
HWND CControlState::Parent() const { return GetParent(m_hwnd); }
bool CControlState::Enabled() const { return IsWindowEnabled(m_hwnd) != FALSE; }
bool CControlState::Alive() const { return IsWindow(m_hwnd) != FALSE; }

RECT CControlState::Client() const {
  RECT rect{0, 0, 0, 0};
  GetClientRect(m_hwnd, &rect);
  return rect;
}

HFONT CControlState::Font() const {
  // The fallback is used for measuring and painting only; WM_GETFONT still answers null until a
  // font has been set.
  return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void CControlState::Notify(WORD code) const {
  const HWND parent = Parent();
  // Id in the low word, code in the high word: id 1001 with code 1 gives 0x000103E9. The send is
  // synchronous and the parent may destroy the control meanwhile, so check Alive() before using
  // the window afterwards.
  if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), code), reinterpret_cast<LPARAM>(m_hwnd));
}

HBRUSH CControlState::ColorBrush(UINT message, HDC dc, int defaultBackground) const {
  // The defaults go into the DC before the parent is asked, so colours the parent sets in its
  // handler win.
  SetTextColor(dc, GetSysColor(Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(defaultBackground));
  const HWND parent = Parent();
  LRESULT brush = 0;
  if (parent) brush = SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hwnd));
  // The brush belongs to the parent or to the system, so callers must not delete it.
  return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(defaultBackground);
}

namespace {
// The wrapper's own handler of an owner-draw message, as a parent that does
// not handle it passes it back to the control.
bool Reflect(HWND window, UINT message, LPARAM lParam, LRESULT* result) {
  CWnd* wnd = CWnd::FromHandle(window);
  return wnd && wnd->OnChildNotify(message, 0, lParam, result);
}
}  // namespace

bool CControlState::SendDrawItem(DRAWITEMSTRUCT& item) const {
  const HWND parent = GetParent(Identity());
  const LPARAM lParam = reinterpret_cast<LPARAM>(&item);
  if (parent && SendMessage(parent, WM_DRAWITEM, item.CtlID, lParam)) return true;
  LRESULT result = 0;
  return Reflect(Identity(), WM_DRAWITEM, lParam, &result);
}

void CControlState::SendMeasureItem(MEASUREITEMSTRUCT& item) const {
  const HWND parent = GetParent(Identity());
  const LPARAM lParam = reinterpret_cast<LPARAM>(&item);
  // The caller's values in the structure stand if neither the parent nor the wrapper changes them,
  // so sensible defaults belong there before the call.
  if (parent && SendMessage(parent, WM_MEASUREITEM, item.CtlID, lParam)) return;
  LRESULT result = 0;
  Reflect(Identity(), WM_MEASUREITEM, lParam, &result);
}

void CControlState::SendDeleteItem(DELETEITEMSTRUCT& item) const {
  const HWND parent = GetParent(Identity());
  const LPARAM lParam = reinterpret_cast<LPARAM>(&item);
  if (parent && SendMessage(parent, WM_DELETEITEM, item.CtlID, lParam)) return;
  LRESULT result = 0;
  Reflect(Identity(), WM_DELETEITEM, lParam, &result);
}

int CControlState::SendCompareItem(COMPAREITEMSTRUCT& item) const {
  const HWND parent = GetParent(Identity());
  const LPARAM lParam = reinterpret_cast<LPARAM>(&item);
  LRESULT result = 0;
  // The wrapper is asked before the parent, the reverse of the other owner-draw messages: a
  // parent's 0 means "equal" and could not be told from "not handled".
  if (Reflect(Identity(), WM_COMPAREITEM, lParam, &result)) return static_cast<int>(result);
  return parent ? static_cast<int>(SendMessage(parent, WM_COMPAREITEM, item.CtlID, lParam)) : 0;
}

SIZE CControlState::Measure(const char* text, int count) const {
  SIZE size{0, 0};
  HDC dc = GetDC(nullptr);
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, Font());
  if (count > 0) {
    GetTextExtentPoint32(dc, text, count, &size);
  } else {
    // Empty text still reports the height of a line, taken from a sample letter, with the width
    // set back to zero.
    GetTextExtentPoint32(dc, "X", 1, &size);
    size.cx = 0;
  }
  // The old font goes back before the DC is released, so the control's font does not stay selected
  // in it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

int CControlState::LineHeight() const {
  const SIZE size = Measure("X", 1);
  // The fixed height covers a failed measurement and keeps callers from getting a zero line
  // height.
  return size.cy > 0 ? size.cy : 13;
}

void CControlState::Redraw() const { InvalidateRect(m_hwnd, nullptr, TRUE); }

LRESULT CControlState::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      // Only the handle is kept, so the font must outlive its use here; a null handle returns the
      // control to the default font.
      m_font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<DWORD_PTR>(lParam))) Redraw();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_ERASEBKGND: return 1;  // the paint fills the whole control
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(m_hwnd, &ps);
      if (dc) Paint(dc);
      EndPaint(m_hwnd, &ps);
      return 0;
    }
    // ColorBrush picks grey or normal text from the enabled state, so a change of that state needs
    // a repaint.
    case WM_ENABLE: Redraw(); return 0;
    default: return DefWindowProc(m_hwnd, message, wParam, lParam);
  }
}
