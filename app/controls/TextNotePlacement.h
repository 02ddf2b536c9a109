// The text-note window's place as the registry keeps it between runs: the
// value "TEXTNOTEWINDOW", 28 bytes of seven little-endian 32-bit fields.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/bars/BarTypes.h"

struct CTextNotePlacement {
  static constexpr DWORD kSize = 28;
  static constexpr LONG kMinWidth = 70;
  static constexpr LONG kMinHeight = 20;
  // No bar is laid out longer than this, docked or floating.
  static constexpr LONG kMaxExtent = 32767;
  static constexpr char kKey[] = "Software\\Brightfold\\Plexar\\Tessivo";
  static constexpr char kValue[] = "TEXTNOTEWINDOW";

  LONG shown = 0;
  LONG docked = 1;
  // The whole bar style when last recorded docked; only its CBRS_ALIGN_*
  // bits are used.
  DWORD side = CBRS_ALIGN_BOTTOM;
  // Where the floating window's corner goes on the screen.
  LONG x = 0;
  LONG y = 0;
  // The vertical or floating width, and the client height when horizontal
  // or floating.
  LONG width = 200;
  LONG height = 100;

  // The stored record; the defaults when the value is missing, is not
  // REG_BINARY or is not exactly 28 bytes. A width or height outside its
  // range is brought to the nearest end of it.
  static CTextNotePlacement Load();
  // Writes the record, creating the key; false when it could not be written.
  bool Save() const;

  void ToBytes(BYTE (&bytes)[kSize]) const;
  static CTextNotePlacement FromBytes(const BYTE (&bytes)[kSize]);

  // The dock bar the side bits choose: left, right, top and bottom tested
  // in that order, bottom when none is set.
  UINT DockBarId() const;
  // The floating corner moved just far enough for a window of windowSize to
  // lie on the screen; a window larger than the screen starts at its left
  // or top edge.
  CPoint FloatingCorner(const RECT& screen, CSize windowSize) const;
};
