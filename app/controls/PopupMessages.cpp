/*
 * Registers each window message once, on first call, and returns the same number afterwards.
 */
#include "app/controls/PopupMessages.h"

#include "platform/ui/MessageLoop.h"

UINT PopupToolbarMessage() {
  static const UINT message = RegisterWindowMessage("Popup toolbar");
  return message;
}

UINT ClosePopupMessage() {
  static const UINT message = RegisterWindowMessage("Close popup");
  return message;
}
