// The date-time picker: one day, shown in the locale's short or long date
// form with a drop button at the right. The arrow keys move the day, the
// page keys the month; each change tells the parent.
#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/commctrl/CommonControl.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/framework/COleDateTime.h"

namespace ui::commctrl {
namespace {

// Keeps a single date and turns messages into changes of it. Arrow and page keys go through
// KeyDown to MoveDays or MoveMonths, and both end in Change, which stores the date, repaints and
// notifies the parent. DTM_SETSYSTEMTIME stores its date directly, so a date set by the program
// sends no notification. Paint draws the whole client area, using the string that Text formats
// from the stored date.
class DateTimePicker : public Control {
 public:
  explicit DateTimePicker(HWND window) : Control(window) {
    const SYSTEMTIME now = AfxGetClock().LocalTime();
    m_date = COleDateTime(now.wYear, now.wMonth, now.wDay, 0, 0, 0);
  }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case DTM_GETSYSTEMTIME: {
        auto* time = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (time == nullptr || !m_date.GetAsSystemTime(*time)) {
          *result = static_cast<LRESULT>(GDT_ERROR);
          return true;
        }
        *result = static_cast<LRESULT>(GDT_VALID);
        return true;
      }
      case DTM_SETSYSTEMTIME: {
        const auto* time = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // A flag other than GDT_VALID is answered FALSE and the old date stays, so this message
        // cannot clear the control.
        if (wParam != GDT_VALID || time == nullptr) {
          *result = FALSE;
          return true;
        }
        const COleDateTime date(time->wYear, time->wMonth, time->wDay, time->wHour, time->wMinute, time->wSecond);
        *result = date.GetStatus() == COleDateTime::valid;
        if (*result) {
          m_date = date;
          Redraw();
        }
        return true;
      }
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
      case WM_LBUTTONDOWN: SetFocus(Hwnd()); return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: Redraw(); return true;
      // The text greys with the window.
      case WM_ENABLE: Redraw(); return false;
      case WM_KEYDOWN: *result = 0; return KeyDown(static_cast<UINT>(wParam));
      // Claims the erase without doing it: Paint fills the whole client area, and erasing first
      // would flicker.
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      default: return false;
    }
  }

 private:
  bool KeyDown(UINT key) {
    switch (key) {
      case VK_UP: case VK_RIGHT: MoveDays(1); return true;
      case VK_DOWN: case VK_LEFT: MoveDays(-1); return true;
      case VK_PRIOR: MoveMonths(1); return true;
      case VK_NEXT: MoveMonths(-1); return true;
      default: return false;
    }
  }

  void MoveDays(int days) { Change(COleDateTime(m_date.m_dt + days)); }

  void MoveMonths(int months) {
    // Months count from 0 here so that division and remainder work. December plus one gives 12, so
    // the year rises by 12 / 12 and the month becomes 1. January minus one gives -1, so the year
    // drops by one and the month becomes (-1 + 12) % 12 + 1 = 12.
    int month = m_date.GetMonth() - 1 + months;
    int year = m_date.GetYear() + (month < 0 ? -1 : month / 12);
    month = (month % 12 + 12) % 12 + 1;
    // The day stays, or becomes the month's last when the month is shorter.
    int day = m_date.GetDay();
    COleDateTime date;
    while (day > 27 && !date.SetDate(year, month, day)) --day;
    // Day 27 exists in every month, so the loop stops testing there and the date is set here.
    // Going from 31 January to February 2023, the loop fails on 31, 30 and 29 and succeeds on 28.
    if (day <= 27) date.SetDate(year, month, day);
    Change(date);
  }

  void Change(const COleDateTime& date) {
    if (date.GetStatus() != COleDateTime::valid || date == m_date) return;
    // Stored before Notify, so a handler that asks for the date gets the new one.
    m_date = date;
    Redraw();
    NMDATETIMECHANGE change{};
    change.dwFlags = static_cast<DWORD>(GDT_VALID);
    m_date.GetAsSystemTime(change.st);
    Notify(change.nmhdr, DTN_DATETIMECHANGE);
  }

  CString Text() const {
    SYSTEMTIME time{};
    if (!m_date.GetAsSystemTime(time)) return CString();
    char buffer[128] = {};
    const DWORD form = (Style() & DTS_LONGDATEFORMAT) ? DATE_LONGDATE : DATE_SHORTDATE;
    // GetDateFormat returns 0 on failure; the date's own formatting then takes over.
    if (GetDateFormat(LOCALE_USER_DEFAULT, form, &time, nullptr, buffer, sizeof buffer) > 0) return CString(buffer);
    return m_date.Format(VAR_DATEVALUEONLY);
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    const RECT client = Client();
    const bool enabled = IsWindowEnabled(Hwnd()) != FALSE;
    FillSolid(dc, client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge3d(dc, client, false);
    // Half the client width caps the button so that a narrow control keeps room for text. With a
    // client 100 wide and a scroll bar 17 wide, the button runs from 81 to 98.
    const int button = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), (client.right - client.left) / 2);
    const RECT drop{client.right - 2 - button, client.top + 2, client.right - 2, client.bottom - 2};
    FillSolid(dc, drop, GetSysColor(COLOR_BTNFACE));
    DrawEdge3d(dc, drop, true);
    // The drop button's arrow, a small filled triangle.
    const int cx = (drop.left + drop.right) / 2;
    const int cy = (drop.top + drop.bottom) / 2;
    const COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Each row loses a pixel at both ends, giving widths of 7, 5, 3 and 1.
    for (int row = 0; row < 4; ++row) FillSolid(dc, RECT{cx - 3 + row, cy - 2 + row, cx + 4 - row, cy - 1 + row}, arrow);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT text{client.left + 4, client.top, drop.left - 2, client.bottom};
    const CString shown = Text();
    if (GetFocus() == Hwnd()) {
      const SIZE extent = TextExtent(shown);
      // Centred by hand to lie behind the text, which DrawText centres through DT_VCENTER. The
      // fill's right edge stops at the text area, short of the button.
      const int top = (client.bottom - client.top - extent.cy) / 2;
      FillSolid(dc, RECT{text.left - 1, top, std::min<LONG>(text.left + extent.cx + 1, text.right), top + extent.cy},
                GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    DrawText(dc, shown, shown.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (old) SelectObject(dc, old);
    EndPaint(Hwnd(), &ps);
  }

  COleDateTime m_date;
};

}  // namespace

std::unique_ptr<Control> MakeDateTimePicker(HWND window) { return std::make_unique<DateTimePicker>(window); }

}  // namespace ui::commctrl
