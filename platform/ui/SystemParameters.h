// System-wide user-interface settings asked for by SystemParametersInfo:
// the non-client metrics (caption, menu and message fonts and sizes),
// whether captions are drawn with a gradient, and the lines the mouse
// wheel scrolls per notch.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/FontTypes.h"

constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
// pvParam is a BOOL* that receives the setting.
constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
// pvParam itself is the new BOOL value, as the system takes it.
constexpr UINT SPI_SETGRADIENTCAPTIONS = 0x1009;
// pvParam is a UINT* that receives the lines per wheel notch (3 at start);
// WHEEL_PAGESCROLL means a page per notch.
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
// uiParam is the new number of lines, or WHEEL_PAGESCROLL.
constexpr UINT SPI_SETWHEELSCROLLLINES = 0x0069;
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFFu;

struct NONCLIENTMETRICS {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
};

// FALSE for an action it does not know, a null pvParam where one is read or
// written, and SPI_GETNONCLIENTMETRICS unless both uiParam and cbSize are
// sizeof(NONCLIENTMETRICS). Sizes follow the screen's resolution as
// GetSystemMetrics does; the gradient setting lasts for the process and is
// on at start. winIni is ignored: nothing is stored.
BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
