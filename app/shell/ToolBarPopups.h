// What a tool bar's drop-down button opens, the same in the main frame and
// in the in-place frame: an owner-drawn line or fill menu, or a colour
// popup. Where it opens is each frame's own.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"

class CDocument;
class COwnerDrawMenu;
class CPopupWnd;
class CWnd;

// The owner-drawn menu of the button, filled from its menu resource; null
// for another button or when the resource cannot be loaded.
std::unique_ptr<COwnerDrawMenu> LoadButtonMenu(UINT button);

// The button's colour popup, opened for owner with its bottom-left corner
// at (x, y), showing the document's custom colours (the popup's own when
// there is no map document). Null for another button or when it cannot
// open; the popup frees itself when it closes.
CPopupWnd* OpenColorPopup(UINT button, CWnd* owner, int x, int y, CDocument* document);
