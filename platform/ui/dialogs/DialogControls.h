// How dialogs make the controls of their templates: by their window class,
// or as a plain window for a class nobody has registered.
#pragma once

#include "platform/shell/ResourceTypes.h"
#include "platform/ui/UiTypes.h"

class CWnd;

// Creates one control of a template in the dialog at the given pixel
// rectangle; null when the window cannot be made.
HWND AfxCreateDialogControl(const ResourceDialogControl& control, HWND dialog, const RECT& pixels);

// Makes `control` the object of the dialog's control window in place of
// the object made with it.
BOOL AfxBindDialogControl(CWnd& control, HWND window);
