// The clipboard as the model's text copy and paste reach it; the shell layer
// implements it and registers it at start-up.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Locale.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // False when another owner holds it open.
  virtual bool Open(HWND owner) = 0;
  virtual void Close() = 0;
  virtual bool Empty() = 0;
  // Plain text: a shareable global block holding the bytes in the process
  // ANSI code page and a terminator. The clipboard owns the block when it
  // accepts it; the caller frees a block it refused.
  virtual bool SetTextBlock(HGLOBAL text) = 0;
  virtual bool SetLocale(LCID locale) = 0;
  virtual bool HasText() const = 0;
  virtual bool GetText(CString& text) const = 0;
  // False when the clipboard carries no locale data.
  virtual bool GetLocale(LCID& locale) const = 0;
};

// The clipboard in use; null while none is registered.
IClipboard* GetModelClipboard();
// Registers the clipboard and returns the previous one.
IClipboard* SetModelClipboard(IClipboard* clipboard);
