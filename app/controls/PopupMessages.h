// The registered messages the frames, their tool bars and the popups
// exchange: a drop-down button asks its frame for a popup ("Popup
// toolbar"), and a popup tells its owner it has gone ("Close popup").
// Every source that sends or handles them keeps these numbers.
#pragma once

#include "platform/base/WinTypes.h"

UINT PopupToolbarMessage();
UINT ClosePopupMessage();
