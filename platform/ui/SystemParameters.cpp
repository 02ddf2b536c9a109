// System-wide user-interface settings.
#include "platform/ui/SystemParameters.h"

#include <atomic>
#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/ui/SystemMetrics.h"

namespace {

// Answers requests for user-interface settings. Sizes and fonts are worked out afresh from
// GetSystemMetrics and the screen's resolution at each request, while the gradient and wheel
// settings live in two process-wide atomics that a set action writes and a later get action reads.
// The two values do not depend on each other, so no lock is needed.
std::atomic<bool> g_gradientCaptions{true};
std::atomic<UINT> g_wheelScrollLines{3};

LOGFONT UiFont(int points, LONG weight) {
  LOGFONT font{};
  // A negative height asks for the character height without internal leading. MulDiv rounds to the
  // nearest whole number: 8 points at 96 dpi give 768 / 72 = 10.67, so -11.
  font.lfHeight = -MulDiv(points, ScreenDpi(), 72);
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  // The structure starts zeroed, so stopping one byte short keeps the name terminated.
  std::strncpy(font.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
  return font;
}

}  // namespace

BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* metrics = static_cast<NONCLIENTMETRICS*>(pvParam);
      if (!metrics || uiParam != sizeof(NONCLIENTMETRICS) || metrics->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
      metrics->iBorderWidth = 1;
      metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      metrics->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
      metrics->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
      metrics->lfCaptionFont = UiFont(8, FW_BOLD);
      metrics->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
      metrics->iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
      metrics->lfSmCaptionFont = UiFont(8, FW_NORMAL);
      metrics->iMenuWidth = GetSystemMetrics(SM_CXSIZE);
      metrics->iMenuHeight = GetSystemMetrics(SM_CYMENU);
      metrics->lfMenuFont = UiFont(8, FW_NORMAL);
      metrics->lfStatusFont = UiFont(8, FW_NORMAL);
      metrics->lfMessageFont = UiFont(8, FW_NORMAL);
      return TRUE;
    }
    case SPI_GETGRADIENTCAPTIONS:
      if (!pvParam) return FALSE;
      *static_cast<BOOL*>(pvParam) = g_gradientCaptions.load() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETGRADIENTCAPTIONS:
      g_gradientCaptions.store(pvParam != nullptr);
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pvParam) return FALSE;
      *static_cast<UINT*>(pvParam) = g_wheelScrollLines.load();
      return TRUE;
    case SPI_SETWHEELSCROLLLINES:
      // Stored without a range check, so 0 and WHEEL_PAGESCROLL both read back unchanged.
      g_wheelScrollLines.store(uiParam);
      return TRUE;
    default: return FALSE;
  }
}
