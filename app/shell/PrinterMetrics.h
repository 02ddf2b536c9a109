// The printer metrics from a printer's geometry in device pixels.
#pragma once

#include "document/DocumentServices.h"
#include "platform/base/WinTypes.h"

struct CPrinterGeometry {
  int dpiX = 0;
  int dpiY = 0;
  // The printing offset and the sheet's size (GETPRINTINGOFFSET,
  // GETPHYSPAGESIZE) and the printable size (HORZRES, VERTRES).
  POINT offset{0, 0};
  SIZE physical{0, 0};
  SIZE printable{0, 0};
};

// Margins, printable size and paper in tenths of a millimetre; orientation
// and scale are left at their defaults.
CPrinterMetrics ComputePrinterMetrics(const CPrinterGeometry& geometry);
