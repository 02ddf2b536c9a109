// Printer device contexts and print jobs: creation from printer settings,
// the document and page calls, escapes, the default printer, and the
// movable blocks that carry DEVMODE and DEVNAMES between dialogs and DCs.
#pragma once

#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrinterTypes.h"

// The device that prints to a PDF file, present on every machine; the
// file is named by the caller in DOCINFO::lpszOutput.
constexpr const char* kPdfPrinterName = "PDF File";
constexpr const char* kPdfPrinterDriver = "PDF";
constexpr int kPdfPrinterDpi = 600;

// A printer that writes PDF files like the PDF-file printer but has the
// resolution, paper and unprintable margins it is given, all in device
// pixels of portrait paper (margins in whole points, 25 pixels at 300 dpi
// or 600, stay exact, as PDF pages are measured in points); its device
// mode sets only the orientation, and landscape turns the sheet a quarter
// to the left, its top margin coming to the left.
// Print layout needs a printer with margins to be tried on, which the
// PDF-file printer, having none, cannot be.
struct CVirtualPrinter {
  CString name;
  int dpi = 600;
  SIZE paper{4961, 7016};
  RECT margins{0, 0, 0, 0};
};
// Adds the printer, or replaces the one of the same name.
void AddVirtualPrinter(const CVirtualPrinter& printer);
void RemoveVirtualPrinter(const CString& name);
// The virtual printer of that name (case ignored); false when none.
bool FindVirtualPrinter(const CString& name, CVirtualPrinter* printer);

// The printers the machine offers (CUPS), then the virtual printers, then
// the PDF-file printer.
std::vector<CString> GetPrinterNames();
// The default printer's name: the system's default, else the first
// printer, else the PDF-file printer.
CString GetDefaultPrinterName();

// "DISPLAY" as driver (or no driver and no device) gives a screen DC. A
// printer is found by device name; devMode, when given, overrides the
// printer's settings for the fields it marks. output names a file to print
// to, used when StartDoc names none. Null for an unknown device.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode);
// A DC that measures as the printer would, for layout; it never prints.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode);

// The print job. StartDoc answers a job number (> 0) or SP_ERROR; page
// calls answer > 0 or SP_ERROR. Drawing outside StartPage..EndPage is
// dropped. EndDoc finishes the output; AbortDoc discards it, and no file
// is left behind.
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
// Whether a job is open on the DC.
bool IsPrinterJobOpen(HDC dc);

// Printer escapes: QUERYESCSUPPORT (input an int escape), GETPHYSPAGESIZE,
// GETPRINTINGOFFSET, GETSCALINGFACTOR (output a POINT). Answers > 0 when
// done, 0 when not supported, SP_ERROR for a bad argument.
int Escape(HDC dc, int escape, int inBytes, LPCSTR in, LPVOID out);

// The settings a printer starts with: its default paper, portrait, one
// copy, 100 percent, at its resolution. False for an unknown printer.
bool GetPrinterDefaults(const CString& device, DEVMODE* devMode);

// Movable blocks as the print dialogs exchange them. Each answers a new
// block the caller frees with GlobalFree, or null.
HGLOBAL CreateDevModeHandle(const DEVMODE& devMode);
HGLOBAL CreateDevNamesHandle(const CString& driver, const CString& device, const CString& output, bool isDefault);
// The default printer's settings and names, as the framework fetches them.
bool GetDefaultPrinterHandles(HGLOBAL* devMode, HGLOBAL* devNames);

// Readers of blocks that may come from a stored file: every offset is
// checked against the block and names must end inside it.
bool ReadDevMode(HGLOBAL block, DEVMODE* devMode);
bool ReadDevNames(HGLOBAL block, CString* driver, CString* device, CString* output, bool* isDefault = nullptr);

// A printer DC from the two blocks (the device mode block may be null).
HDC CreatePrinterDCFromHandles(HGLOBAL devNames, HGLOBAL devMode);
