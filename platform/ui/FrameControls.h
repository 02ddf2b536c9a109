// DrawFrameControl: the system's own small buttons drawn into a rectangle,
// for windows that paint a caption of their own.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

// Kinds
constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;

// Caption buttons
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_CAPTIONMIN = 0x0001;
constexpr UINT DFCS_CAPTIONMAX = 0x0002;
constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
constexpr UINT DFCS_CAPTIONHELP = 0x0004;

// States
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// Draws the caption close button: the button face with raised edges (sunken
// and its glyph one pixel down and right when DFCS_PUSHED), and the cross
// in the button-text colour (grey when DFCS_INACTIVE). FALSE, drawing
// nothing, for a null DC or rectangle, an empty rectangle, and every other
// kind and button, which nothing here draws.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state);
