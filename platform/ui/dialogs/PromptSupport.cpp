// Shared helpers of the prompts: whether anyone can answer, and text at the
// toolkit boundary.
#include "platform/ui/dialogs/PromptSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WndWidget.h"

namespace ui {

// Tells prompts whether anyone can answer them, converts text between the ANSI code page and Qt
// strings, and places modal windows. PlaceModal measures a window, gets its corner from
// CentredOnOwner, moves it and then ties it to its owner.
bool PromptsUnattended() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString ToQt(const char* ansiText) {
  const std::string_view bytes(ansiText ? ansiText : "");
  const std::u16string wide = CodePageToUtf16(bytes, CP_ACP);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

CString FromQt(const QString& text) {
  // QString::size counts UTF-16 units, not characters, so a surrogate pair is copied whole.
  const std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  return CString(std::string_view(Utf16ToCodePage(wide, CP_ACP)));
}

POINT CentredOnOwner(HWND owner, SIZE size) {
  RECT screen{0, 0, 1024, 768};
  RECT work = screen;
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect g = primary->geometry();
    const QRect a = primary->availableGeometry();
    // Right and bottom are computed from the width and height because QRect::right() is one less
    // than the exclusive edge a RECT holds.
    screen = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    work = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
  }
  RECT around = screen;
  HWND top = owner ? GetAncestorTopLevel(owner) : nullptr;
  if (top && IsWindowVisible(top) && !IsIconic(top)) GetWindowRect(top, &around);
  // An owner from 100 to 500 and a window 200 wide give 100 + (400 - 200) / 2 = 200.
  LONG x = around.left + ((around.right - around.left) - size.cx) / 2;
  LONG y = around.top + ((around.bottom - around.top) - size.cy) / 2;
  // The left and top limits are applied last, so they win for a window larger than the work area.
  // With a work area from 0 to 1024 and a width of 1200, the inner step gives at most -176 and the
  // outer one returns 0.
  x = std::max(work.left, std::min(x, work.right - size.cx));
  y = std::max(work.top, std::min(y, work.bottom - size.cy));
  return POINT{x, y};
}

void PlaceModal(HWND window, HWND owner) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return;
  const POINT at = CentredOnOwner(owner, SIZE{rect.right - rect.left, rect.bottom - rect.top});
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (WndRecord* r = Find(window)) MakeModalFor(r->widget, owner);
}

}  // namespace ui
