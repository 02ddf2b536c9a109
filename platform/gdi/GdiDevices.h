// Devices that are not windows: raster surfaces, the call recorder, and
// saving a surface as a PNG file.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

// A DC drawing on its own width x height colour surface, filled with fill.
// Free it with DeleteDC.
HDC CreateRasterDC(int width, int height, COLORREF fill = 0xFFFFFF);
// A DC that draws nothing and logs every call, one line each, reading like
// the call: "Rectangle(0,0,10,10) pen(solid,1,#000000) brush(solid,#FFFFFF)".
// It reports the given size and resolution and measures text like a screen.
HDC CreateRecordingDC(int width, int height, int dpi = 96);
std::vector<std::string> GetRecordedCalls(HDC dc);
void ClearRecordedCalls(HDC dc);

// Writes the pixels a DC draws on (a raster DC, or a memory DC's bitmap).
bool SaveSurfaceAsPng(HDC dc, const std::string& path);
bool SaveBitmapAsPng(HBITMAP bitmap, const std::string& path);
