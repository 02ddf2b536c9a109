// The font of the outline view's note and link cells.
#pragma once

class CFont;
class CGdiOutputDevice;

// 12-point "Times New Roman" for the device's vertical resolution, made
// into font (which must hold none yet); the device's text colour becomes
// black.
void CreateOutlineFont(CFont& font, CGdiOutputDevice* device);
