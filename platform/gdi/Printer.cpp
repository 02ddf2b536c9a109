// Printer DCs, print jobs, escapes and the printer-settings blocks.
#include "platform/gdi/Printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrinterBackend.h"
#include "platform/gdi/QtApp.h"

namespace {

// Finds the printer backend behind a handle, or null when the handle is unknown or its DC draws to
// something else, which the dynamic_cast detects. The result is a plain pointer into the DC, so
// the caller must hold keep for as long as it uses the pointer.
PrinterBackend* PrinterOf(HDC dc, std::shared_ptr<GdiDc>* keep) {
  *keep = gdi::FindDc(dc);
  return *keep ? dynamic_cast<PrinterBackend*>(&(*keep)->Backend()) : nullptr;
}

// A null name matches nothing, so callers may pass optional arguments straight through.
bool IsNamed(LPCSTR name, const char* what) {
  return name && QString::fromLocal8Bit(name).compare(QString::fromLatin1(what), Qt::CaseInsensitive) == 0;
}

// Shared by CreateDC and CreateIC, which differ only in infoOnly. The screen is chosen first, then
// a device name is required, and the backend is created before the DC so that a refused printer
// leaves no handle behind.
HDC MakePrinterDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode, bool infoOnly) {
  if ((!driver && !device) || IsNamed(driver, "DISPLAY") || IsNamed(device, "DISPLAY")) {
    return gdi::InsertDc(std::make_shared<GdiDc>(MakeScreenBackend()));
  }
  // A driver name alone is not enough for a printer: only the device name selects one.
  if (!device || !*device) return nullptr;
  auto backend = PrinterBackend::Create(QString::fromLocal8Bit(device).toStdString(), devMode, infoOnly);
  if (!backend) return nullptr;
  // The emptiness test must come before the index, since the last character of an empty string
  // would be read at -1. "FILE:", which GetDefaultPrinterHandles stores for the PDF printer, ends
  // in a colon and so sets no output file.
  if (output && *output && output[std::strlen(output) - 1] != ':') {
    // A port such as "LPT1:" is where the device is; anything else is a file.
    backend->SetDefaultOutput(output);
  }
  return gdi::InsertDc(std::make_shared<GdiDc>(std::move(backend)));
}

// Copies at most size - 1 bytes and always terminates the result, so a 32-byte field keeps 31
// bytes of a longer name. The size must be at least 1, or size - 1 would wrap.
void CopyName(char* to, std::size_t size, const QString& name) {
  const QByteArray bytes = name.toLocal8Bit();
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), size - 1);
  std::memcpy(to, bytes.constData(), n);
  to[n] = '\0';
}

// Gives 0 for a page size without a code in this list; GetPrinterDefaults also stores the measured
// width and length, so such a size is still described.
SHORT PaperCode(const QPageSize& size) {
  switch (size.id()) {
    case QPageSize::Letter: return DMPAPER_LETTER;
    case QPageSize::Tabloid: return DMPAPER_TABLOID;
    case QPageSize::Ledger: return DMPAPER_LEDGER;
    case QPageSize::Legal: return DMPAPER_LEGAL;
    case QPageSize::Executive: return DMPAPER_EXECUTIVE;
    case QPageSize::A3: return DMPAPER_A3;
    case QPageSize::A4: return DMPAPER_A4;
    case QPageSize::A5: return DMPAPER_A5;
    case QPageSize::B4: return DMPAPER_B4;
    case QPageSize::B5: return DMPAPER_B5;
    case QPageSize::Comm10E: return DMPAPER_ENV_10;
    case QPageSize::DLE: return DMPAPER_ENV_DL;
    case QPageSize::C5E: return DMPAPER_ENV_C5;
    default: return 0;
  }
}

// Reads a NUL-terminated name starting at a character offset of the block.
bool NameAt(const char* base, std::size_t size, WORD offset, CString* out) {
  // An offset inside the header would read the offsets themselves as text, and one at or past the
  // end would make size - offset below wrap or be zero.
  if (offset < sizeof(DEVNAMES) || offset >= size) return false;
  // The search stops at the end of the block, so a name without a terminator is refused instead of
  // being read past the memory.
  const void* end = std::memchr(base + offset, '\0', size - offset);
  if (!end) return false;
  if (out) *out = CString(base + offset, static_cast<int>(static_cast<const char*>(end) - (base + offset)));
  return true;
}

}  // namespace

namespace {

// One list for the whole process, created on first use. Callers get a reference, so their changes
// are seen by every later lookup.
std::vector<CVirtualPrinter>& VirtualPrinters() {
  static std::vector<CVirtualPrinter> printers;
  return printers;
}

}  // namespace

void AddVirtualPrinter(const CVirtualPrinter& printer) {
  // Removing first keeps names unique without regard to case. A printer added again therefore
  // replaces the old one and moves to the end of the list.
  RemoveVirtualPrinter(printer.name);
  VirtualPrinters().push_back(printer);
}

void RemoveVirtualPrinter(const CString& name) {
  auto& printers = VirtualPrinters();
  printers.erase(std::remove_if(printers.begin(), printers.end(),
                                [&](const CVirtualPrinter& each) { return each.name.CompareNoCase(name) == 0; }),
                 printers.end());
}

// Pass a null printer to ask only whether the name exists. When it is not found, the target is
// left as it was.
bool FindVirtualPrinter(const CString& name, CVirtualPrinter* printer) {
  for (const CVirtualPrinter& each : VirtualPrinters()) {
    if (each.name.CompareNoCase(name) != 0) continue;
    if (printer) *printer = each;
    return true;
  }
  return false;
}

std::vector<CString> GetPrinterNames() {
  // Qt needs its application object before printers are queried, so this must stay ahead of the
  // QPrinterInfo calls.
  EnsureGuiApplication();
  std::vector<CString> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    names.emplace_back(name.toLocal8Bit().constData());
  }
  for (const CVirtualPrinter& each : VirtualPrinters()) names.push_back(each.name);
  // The PDF printer is added unconditionally, so the list is never empty.
  names.emplace_back(kPdfPrinterName);
  return names;
}

// Falls back in steps: the system default, then the first printer the system lists, then the PDF
// printer. Virtual printers are not considered, so adding one does not change the default.
CString GetDefaultPrinterName() {
  EnsureGuiApplication();
  const QString name = QPrinterInfo::defaultPrinterName();
  if (!name.isEmpty()) return CString(name.toLocal8Bit().constData());
  const QStringList all = QPrinterInfo::availablePrinterNames();
  if (!all.isEmpty()) return CString(all.front().toLocal8Bit().constData());
  return CString(kPdfPrinterName);
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode) {
  return MakePrinterDC(driver, device, output, devMode, false);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devMode) {
  return MakePrinterDC(driver, device, output, devMode, true);
}

int StartDoc(HDC dc, const DOCINFO* info) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  if (!printer || !info) return SP_ERROR;
  // The local keep holds the DC until the call returns. The other job functions below use the same
  // pattern.
  return printer->StartDoc(*info);
}

int StartPage(HDC dc) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  return printer ? printer->StartPage() : SP_ERROR;
}

int EndPage(HDC dc) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  return printer ? printer->EndPage() : SP_ERROR;
}

int EndDoc(HDC dc) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  return printer ? printer->EndDoc() : SP_ERROR;
}

int AbortDoc(HDC dc) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  return printer ? printer->AbortDoc() : SP_ERROR;
}

bool IsPrinterJobOpen(HDC dc) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  return printer && printer->JobOpen();
}

// Answers 0 for a DC that is not a printer and for an unsupported escape, but SP_ERROR when a
// supported one lacks its buffer, so callers can tell the two apart.
int Escape(HDC dc, int escape, int inBytes, LPCSTR in, LPVOID out) {
  std::shared_ptr<GdiDc> keep;
  PrinterBackend* printer = PrinterOf(dc, &keep);
  if (!printer) return 0;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in || inBytes < static_cast<int>(sizeof(int))) return SP_ERROR;
      int asked = 0;
      // The argument arrives as characters, which need not be aligned for an int, so its bytes are
      // copied instead of read through a cast pointer.
      std::memcpy(&asked, in, sizeof asked);
      // This list must match the cases handled below, or programs that ask first would get a wrong
      // answer.
      return asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ||
                     asked == GETSCALINGFACTOR
                 ? 1
                 : 0;
    }
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET:
    case GETSCALINGFACTOR: {
      if (!out) return SP_ERROR;
      // GETSCALINGFACTOR keeps this zero pair. Scaling factors are exponents of two, so 0 means no
      // scaling.
      POINT p{0, 0};
      if (escape == GETPHYSPAGESIZE) p = {printer->PhysicalWidth(), printer->PhysicalHeight()};
      if (escape == GETPRINTINGOFFSET) p = {printer->OffsetX(), printer->OffsetY()};
      std::memcpy(out, &p, sizeof p);
      return 1;
    }
    default: return 0;
  }
}

// Looks the name up among virtual printers first, then as the PDF printer, then in the system. The
// output is written only after the lookup succeeds, so an unknown name returns false and leaves it
// alone.
bool GetPrinterDefaults(const CString& device, DEVMODE* devMode) {
  if (!devMode) return false;
  EnsureGuiApplication();
  QPageSize size(QPageSize::A4);
  int dpi = kPdfPrinterDpi;
  const QString name = QString::fromLocal8Bit(static_cast<const char*>(device));
  CVirtualPrinter virtualPrinter;
  if (FindVirtualPrinter(device, &virtualPrinter)) {
    // At least 1, so the divisions below cannot be by zero. The paper is given in dots: 2550 by
    // 3300 at 300 dpi becomes 8.5 by 11 inches.
    const double dpiF = std::max(virtualPrinter.dpi, 1);
    size = QPageSize(QSizeF(virtualPrinter.paper.cx / dpiF, virtualPrinter.paper.cy / dpiF), QPageSize::Inch);
    dpi = virtualPrinter.dpi;
  } else if (name.compare(QString::fromLatin1(kPdfPrinterName), Qt::CaseInsensitive) != 0) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return false;
    size = info.defaultPageSize().isValid() ? info.defaultPageSize() : size;
    QPrinter printer(info, QPrinter::HighResolution);
    dpi = printer.resolution();
  }
  *devMode = DEVMODE{};
  CopyName(devMode->dmDeviceName, sizeof devMode->dmDeviceName, name);
  devMode->dmSpecVersion = DM_SPECVERSION;
  devMode->dmSize = sizeof(DEVMODE);
  devMode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                      DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_COLLATE;
  devMode->dmOrientation = DMORIENT_PORTRAIT;
  devMode->dmPaperSize = PaperCode(size);
  const QSizeF mm = size.size(QPageSize::Millimeter);
  // DEVMODE measures paper in tenths of a millimetre, so A4, 210 by 297 mm, is stored as 2100 by
  // 2970.
  devMode->dmPaperWidth = static_cast<SHORT>(std::lround(mm.width() * 10));
  devMode->dmPaperLength = static_cast<SHORT>(std::lround(mm.height() * 10));
  devMode->dmScale = 100;
  devMode->dmCopies = 1;
  devMode->dmPrintQuality = static_cast<SHORT>(dpi);
  devMode->dmYResolution = static_cast<SHORT>(dpi);
  devMode->dmColor = DMCOLOR_COLOR;
  CopyName(devMode->dmFormName, sizeof devMode->dmFormName, size.name());
  return true;
}

// Returns a new global block that the caller must free, or null when there is no memory.
HGLOBAL CreateDevModeHandle(const DEVMODE& devMode) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
  if (!block) return nullptr;
  DEVMODE copy = devMode;
  copy.dmSize = sizeof(DEVMODE);
  // Only the structure itself is copied, so a driver size taken over from the source would
  // announce bytes that the block does not have.
  copy.dmDriverExtra = 0;
  std::memcpy(GlobalLock(block), &copy, sizeof copy);
  GlobalUnlock(block);
  return block;
}

HGLOBAL CreateDevNamesHandle(const CString& driver, const CString& device, const CString& output, bool isDefault) {
  // The 3 is for the terminators of the three names.
  const std::size_t total = sizeof(DEVNAMES) + driver.GetLength() + device.GetLength() + output.GetLength() + 3;
  if (total > 0xFFFF) return nullptr;  // the offsets are 16-bit
  // GHND clears the memory, and the terminators rely on it: the names are copied without theirs.
  HGLOBAL block = GlobalAlloc(GHND, total);
  if (!block) return nullptr;
  char* base = static_cast<char*>(GlobalLock(block));
  DEVNAMES names{};
  std::size_t at = sizeof(DEVNAMES);
  auto put = [&](const CString& text, WORD* offset) {
    *offset = static_cast<WORD>(at);
    std::memcpy(base + at, static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()));
    // The extra one steps over the zero byte that ends the name. After an 8-byte header, "CUPS"
    // goes to offset 8 and the next name to 8 + 4 + 1 = 13.
    at += static_cast<std::size_t>(text.GetLength()) + 1;
  };
  put(driver, &names.wDriverOffset);
  put(device, &names.wDeviceOffset);
  put(output, &names.wOutputOffset);
  names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  // Written last, because the offsets are known only after the names are placed.
  std::memcpy(base, &names, sizeof names);
  GlobalUnlock(block);
  return block;
}

// Succeeds with both blocks or with neither: the outputs are set only at the end, and the caller
// then owns both.
bool GetDefaultPrinterHandles(HGLOBAL* devMode, HGLOBAL* devNames) {
  if (!devMode || !devNames) return false;
  const CString device = GetDefaultPrinterName();
  DEVMODE dm{};
  if (!GetPrinterDefaults(device, &dm)) return false;
  const bool pdf = device.CompareNoCase(kPdfPrinterName) == 0;
  HGLOBAL mode = CreateDevModeHandle(dm);
  HGLOBAL names = CreateDevNamesHandle(pdf ? CString(kPdfPrinterDriver) : CString("CUPS"), device,
                                       pdf ? CString("FILE:") : CString(""), true);
  // One allocation may have worked while the other failed, so the one that exists is freed here.
  if (!mode || !names) {
    if (mode) GlobalFree(mode);
    if (names) GlobalFree(names);
    return false;
  }
  *devMode = mode;
  *devNames = names;
  return true;
}

bool ReadDevMode(HGLOBAL block, DEVMODE* devMode) {
  const SIZE_T size = GlobalSize(block);
  const void* data = GlobalLock(block);
  if (!data || !devMode) {
    if (data) GlobalUnlock(block);
    return false;
  }
  // Older, shorter forms keep their fields; the rest reads as zero.
  constexpr std::size_t kLeast = offsetof(DEVMODE, dmFormName);
  DEVMODE read{};
  bool ok = size >= kLeast;
  if (ok) {
    WORD declared = 0;
    std::memcpy(&declared, static_cast<const char*>(data) + offsetof(DEVMODE, dmSize), sizeof declared);
    // Takes the smallest of the real block size, the size the block declares and our structure, so
    // a declared size that is too large cannot cause a read past the block.
    const std::size_t take = std::min<std::size_t>({size, declared, sizeof(DEVMODE)});
    ok = take >= kLeast;
    if (ok) std::memcpy(&read, data, take);
  }
  GlobalUnlock(block);
  if (!ok) return false;
  // The block may come from elsewhere with a name that fills its field, so both names are
  // terminated before use as strings.
  read.dmDeviceName[CCHDEVICENAME - 1] = '\0';
  read.dmFormName[CCHFORMNAME - 1] = '\0';
  *devMode = read;
  return true;
}

// Checks all three offsets, and any output may be null. The names are read in turn, so when a
// later one is refused the earlier outputs may already have changed; use them only when the result
// is true.
bool ReadDevNames(HGLOBAL block, CString* driver, CString* device, CString* output, bool* isDefault) {
  const SIZE_T size = GlobalSize(block);
  const char* base = static_cast<const char*>(GlobalLock(block));
  if (!base) return false;
  bool ok = size >= sizeof(DEVNAMES);
  if (ok) {
    DEVNAMES names{};
    std::memcpy(&names, base, sizeof names);
    ok = NameAt(base, size, names.wDriverOffset, driver) && NameAt(base, size, names.wDeviceOffset, device) &&
         NameAt(base, size, names.wOutputOffset, output);
    if (ok && isDefault) *isDefault = (names.wDefault & DN_DEFAULTPRN) != 0;
  }
  GlobalUnlock(block);
  return ok;
}

// Unreadable names mean no DC, but a missing or unreadable settings block only means that the DC
// is made without settings. Both handles stay with the caller.
HDC CreatePrinterDCFromHandles(HGLOBAL devNames, HGLOBAL devMode) {
  CString driver, device, output;
  if (!ReadDevNames(devNames, &driver, &device, &output)) return nullptr;
  DEVMODE dm{};
  const bool haveMode = devMode && ReadDevMode(devMode, &dm);
  return CreateDC(driver, device, output, haveMode ? &dm : nullptr);
}
