// Making the control accessors a dialog needs when it opens.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/controls/ControlTypes.h"

class CDialog;
class CDlgControl;

// One accessor of the kind for each id, attached, into controls (which
// start null). When one
// cannot be made or its control is missing, the ones made are deleted (the
// slots left null), the user is told the program is out of memory and the
// dialog ends with Cancel: false, and OnInitDialog answers at once.
bool AttachDlgControlsOrEnd(CDialog& dialog, const int* ids, int count, int kind, CDlgControl** controls);
// As above with a kind for each id.
bool AttachDlgControlsOrEnd(CDialog& dialog, const int* ids, const int* kinds, int count, CDlgControl** controls);

// The number of palette colours a dialog may read: count clamped to 0..256,
// 0 without a palette.
int UsablePaletteColors(const COLORREF* palette, int count);
// A swatch of palette[index] on an owner-drawn button, or only the button
// face when the index lies outside the usable colours.
void DrawPaletteSwatch(const DRAWITEMSTRUCT* item, const COLORREF* palette, int colorCount, int index);
// The colour popup over the usable colours with index selected; true with
// chosen set when the user picked a colour.
bool ChoosePaletteColor(const COLORREF* palette, int colorCount, int index, int& chosen);
