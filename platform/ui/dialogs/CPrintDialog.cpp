// The print dialog: scripted in tests, the toolkit's print dialog otherwise,
// and without any dialog for the default printer.
#include "platform/ui/dialogs/CPrintDialog.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/PromptSupport.h"
#include "platform/ui/framework/CPrintInfo.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"

// Chooses a printer, its settings, the copies and the page range, with the state held in m_pd.
// DoModal makes sure there are device names, takes an answer from a test script or from
// RunToolkitDialog, and passes an IDOK answer through Complete, which puts copies, flags and range
// in order and makes a DC when one is asked for. RunToolkitDialog carries m_pd into a QPrinter and
// back, and hands print setup to RunPageSetup. AfxDoPrintDialog wraps this with the application's
// printer: copies of its blocks go in, and the chosen blocks go back through SelectPrinter.
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

namespace {

struct DeviceNames {
  CString driver, device, output;
};

bool ReadNames(HGLOBAL block, DeviceNames* names) {
  // A null or unreadable block gives false, which the name accessors turn into an empty string.
  return block && ReadDevNames(block, &names->driver, &names->device, &names->output);
}

bool IsPdfDevice(const CString& device) { return device.CompareNoCase(kPdfPrinterName) == 0; }

// A port that names a file rather than the "FILE:" placeholder.
bool IsOutputFile(const CString& port) { return !port.IsEmpty() && port.CompareNoCase("FILE:") != 0; }

// Gives the caller a block of its own with the same bytes, so that the application and the dialog
// can free theirs independently. A null block, or one that cannot be locked, gives null.
HGLOBAL CopyBlock(HGLOBAL block) {
  if (!block) return nullptr;
  const SIZE_T size = GlobalSize(block);
  const void* source = GlobalLock(block);
  if (!source) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (void* target = copy ? GlobalLock(copy) : nullptr) {
    std::copy_n(static_cast<const BYTE*>(source), size, static_cast<BYTE*>(target));
    GlobalUnlock(copy);
  }
  GlobalUnlock(block);
  return copy;
}

// The handle is taken by reference and nulled, so a second call on the same member does nothing.
void FreeBlock(HGLOBAL& block) {
  if (block) GlobalFree(block);
  block = nullptr;
}

// Takes over the replacement and frees the old block. Equal handles are not freed, since the
// member would then point at freed memory.
void ReplaceBlock(HGLOBAL& block, HGLOBAL replacement) {
  if (block != replacement) FreeBlock(block);
  block = replacement;
}

}  // namespace

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent) : CCommonDialog(parent) {
  m_pd.lStructSize = sizeof(PRINTDLG);
  // PD_RETURNDC is added whatever flags are passed, so a caller that wants no DC has to clear the
  // bit after construction, as AfxRunPrintDialog does.
  m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP | PD_RETURNDC : PD_RETURNDC);
  m_pd.nMinPage = 1;
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
  m_pd.nCopies = 1;
}

// The blocks and the DC are the caller's, as with the system's dialog.
CPrintDialog::~CPrintDialog() = default;

LPDEVMODE CPrintDialog::GetDevMode() const {
  DEVMODE checked{};
  // ReadDevMode serves as the check here and its copy is dropped. The pointer returned is into the
  // block itself, so a change made through it lands in m_pd.hDevMode.
  if (!m_pd.hDevMode || !ReadDevMode(m_pd.hDevMode, &checked)) return nullptr;
  auto* mode = static_cast<LPDEVMODE>(GlobalLock(m_pd.hDevMode));
  GlobalUnlock(m_pd.hDevMode);
  return mode;
}

CString CPrintDialog::GetDriverName() const {
  DeviceNames names;
  return ReadNames(m_pd.hDevNames, &names) ? names.driver : CString();
}

CString CPrintDialog::GetDeviceName() const {
  DeviceNames names;
  return ReadNames(m_pd.hDevNames, &names) ? names.device : CString();
}

CString CPrintDialog::GetPortName() const {
  DeviceNames names;
  return ReadNames(m_pd.hDevNames, &names) ? names.output : CString();
}

int CPrintDialog::GetCopies() const {
  // Complete moves the count into the device mode and leaves nCopies at 1, so the device mode is
  // asked first. For three copies dmCopies is 3 and nCopies is 1, and the answer is 3. Without a
  // positive count there, nCopies answers.
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    DEVMODE mode{};
    if (m_pd.hDevMode && ReadDevMode(m_pd.hDevMode, &mode) && (mode.dmFields & DM_COPIES) && mode.dmCopies > 0)
      return mode.dmCopies;
  }
  return m_pd.nCopies;
}

HDC CPrintDialog::CreatePrinterDC() {
  // The old DC goes first, so repeated calls do not pile up DCs. Without device names the member
  // ends up null.
  if (m_pd.hDC) DeleteDC(m_pd.hDC);
  m_pd.hDC = m_pd.hDevNames ? CreatePrinterDCFromHandles(m_pd.hDevNames, m_pd.hDevMode) : nullptr;
  return m_pd.hDC;
}

BOOL CPrintDialog::FillDefaultBlocks() {
  HGLOBAL mode = nullptr;
  HGLOBAL names = nullptr;
  // Both handles are fetched before a member is touched, so a failure leaves m_pd as it was. They
  // are replaced as a pair because device settings belong to a particular printer.
  if (!GetDefaultPrinterHandles(&mode, &names)) return FALSE;
  ReplaceBlock(m_pd.hDevMode, mode);
  ReplaceBlock(m_pd.hDevNames, names);
  return TRUE;
}

BOOL CPrintDialog::GetDefaults() {
  FreeBlock(m_pd.hDevMode);
  FreeBlock(m_pd.hDevNames);
  if (!FillDefaultBlocks()) return FALSE;
  if (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC)) CreatePrinterDC();
  return TRUE;
}

// The steps depend on their order: the device mode must be readable before the copy count is
// written into it, and the DC comes last so that it is made from the final settings.
BOOL CPrintDialog::Complete() {
  DeviceNames names;
  if (!ReadNames(m_pd.hDevNames, &names)) return FALSE;
  DEVMODE mode{};
  if (!m_pd.hDevMode || !ReadDevMode(m_pd.hDevMode, &mode)) {
    // A printer without settings starts from its own defaults.
    if (!GetPrinterDefaults(names.device, &mode)) return FALSE;
    ReplaceBlock(m_pd.hDevMode, CreateDevModeHandle(mode));
    if (!m_pd.hDevMode) return FALSE;
  }
  if (m_pd.nCopies == 0) m_pd.nCopies = 1;
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    // The printer makes the copies: the count travels in the device mode.
    if (m_pd.nCopies > 1 || !(mode.dmFields & DM_COPIES)) {
      // dmCopies is a signed 16-bit field, so the count is capped at 32767. Uncapped, 40000 would
      // turn negative and GetCopies would pass over it.
      mode.dmCopies = static_cast<SHORT>(std::min<int>(m_pd.nCopies, 0x7FFF));
      mode.dmFields |= DM_COPIES;
      ReplaceBlock(m_pd.hDevMode, CreateDevModeHandle(mode));
      if (!m_pd.hDevMode) return FALSE;
    }
    // With the count in the device mode, a caller looping over nCopies must see 1, or three copies
    // would become nine.
    m_pd.nCopies = 1;
  }
  if (m_pd.Flags & PD_PRINTSETUP) {
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
  } else {
    if ((m_pd.Flags & PD_NOSELECTION) && (m_pd.Flags & PD_SELECTION)) m_pd.Flags &= ~PD_SELECTION;
    if ((m_pd.Flags & PD_NOPAGENUMS) && (m_pd.Flags & PD_PAGENUMS)) m_pd.Flags &= ~PD_PAGENUMS;
    if (m_pd.Flags & PD_PAGENUMS) {
      // The dialog takes only a range inside the document's pages.
      const WORD low = std::min(m_pd.nMinPage, m_pd.nMaxPage);
      const WORD high = std::max(m_pd.nMinPage, m_pd.nMaxPage);
      // Both ends are clamped first and then put in order. With pages 1 to 10, a range of 12 to 3
      // becomes 10 to 3 and is swapped to 3 to 10.
      m_pd.nFromPage = std::clamp(m_pd.nFromPage, low, high);
      m_pd.nToPage = std::clamp(m_pd.nToPage, low, high);
      if (m_pd.nFromPage > m_pd.nToPage) std::swap(m_pd.nFromPage, m_pd.nToPage);
    }
    // A PDF device writes to a file whatever the dialog reported, so PrintToFile has to answer
    // TRUE for it.
    if (IsPdfDevice(names.device)) m_pd.Flags |= PD_PRINTTOFILE;
  }
  // A DC that was asked for but could not be made fails the whole answer, and DoModal then returns
  // IDCANCEL.
  if (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC)) return CreatePrinterDC() != nullptr;
  return TRUE;
}

INT_PTR CPrintDialog::RunToolkitDialog() {
  DeviceNames names;
  // The result can be ignored: on failure the names stay empty, neither branch below picks a
  // printer, and the QPrinter keeps its own choice.
  ReadNames(m_pd.hDevNames, &names);
  DEVMODE mode{};
  const bool haveMode = m_pd.hDevMode && ReadDevMode(m_pd.hDevMode, &mode);

  QPrinter printer(QPrinter::HighResolution);
  if (IsPdfDevice(names.device)) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (IsOutputFile(names.output)) printer.setOutputFileName(ui::ToQt(names.output));
  } else if (!names.device.IsEmpty()) {
    printer.setPrinterName(ui::ToQt(names.device));
  }
  if (haveMode && (mode.dmFields & DM_ORIENTATION))
    printer.setPageOrientation(mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
  printer.setCopyCount(std::max<int>(1, m_pd.nCopies));

  QWidget* parent = nullptr;
  if (ui::WndRecord* r = ui::Find(Owner())) parent = r->widget;
  const bool setup = (m_pd.Flags & PD_PRINTSETUP) != 0;
  // Print setup leaves here, after the printer, output format and orientation are in place,
  // because RunPageSetup works on this same QPrinter.
  if (setup) return RunPageSetup(printer, names.device, parent);
  QPrintDialog dialog(&printer, parent);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  if (!setup && !(m_pd.Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  if (!setup && !(m_pd.Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (!setup && !(m_pd.Flags & PD_HIDEPRINTTOFILE)) options |= QAbstractPrintDialog::PrintToFile;
  options |= QAbstractPrintDialog::PrintCollateCopies;
  dialog.setOptions(options);
  if (!setup) {
    // A maximum below the minimum is raised to it, so limits of 5 and 3 are passed as 5 to 5.
    dialog.setMinMax(m_pd.nMinPage, std::max(m_pd.nMinPage, m_pd.nMaxPage));
    if (m_pd.Flags & PD_PAGENUMS) dialog.setFromTo(m_pd.nFromPage, m_pd.nToPage);
    // A page range wins over a selection when both flags are set.
    dialog.setPrintRange((m_pd.Flags & PD_PAGENUMS)   ? QAbstractPrintDialog::PageRange
                         : (m_pd.Flags & PD_SELECTION) ? QAbstractPrintDialog::Selection
                                                       : QAbstractPrintDialog::AllPages);
  }
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;

  // The format is read back from the printer, not from the names passed in, because the user may
  // have switched to or from PDF output in the dialog.
  const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
  const CString device = pdf ? CString(kPdfPrinterName) : ui::FromQt(printer.printerName());
  const CString driver = pdf ? CString(kPdfPrinterDriver) : CString("CUPS");
  const CString port = pdf ? (printer.outputFileName().isEmpty() ? CString("FILE:") : ui::FromQt(printer.outputFileName()))
                           : CString("");
  DEVMODE chosen{};
  // The settings start from the defaults of the device just chosen, which may differ from the one
  // m_pd described. The orientation is laid over them, and the copy count goes through nCopies.
  if (!GetPrinterDefaults(device, &chosen)) return IDCANCEL;
  chosen.dmOrientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  chosen.dmFields |= DM_ORIENTATION;
  HGLOBAL newMode = CreateDevModeHandle(chosen);
  HGLOBAL newNames = CreateDevNamesHandle(driver, device, port, device.CompareNoCase(GetDefaultPrinterName()) == 0);
  // Both new blocks must exist before either member changes, so that m_pd does not pair one
  // printer's names with another's settings. Whichever one was made is freed.
  if (!newMode || !newNames) {
    if (newMode) GlobalFree(newMode);
    if (newNames) GlobalFree(newNames);
    return IDCANCEL;
  }
  ReplaceBlock(m_pd.hDevMode, newMode);
  ReplaceBlock(m_pd.hDevNames, newNames);
  m_pd.nCopies = static_cast<WORD>(std::clamp(printer.copyCount(), 1, 0xFFFF));
  // Earlier choices are cleared before the dialog's are set, or an old range would survive a
  // switch to printing everything. Complete sets PD_PRINTTOFILE again for a PDF device.
  m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
  if (printer.collateCopies()) m_pd.Flags |= PD_COLLATE;
  if (!setup) {
    switch (dialog.printRange()) {
      case QAbstractPrintDialog::PageRange:
        m_pd.Flags |= PD_PAGENUMS;
        // This clamp makes the page fit a WORD; Complete narrows it to the document's pages
        // afterwards.
        m_pd.nFromPage = static_cast<WORD>(std::clamp(dialog.fromPage(), 0, 0xFFFF));
        m_pd.nToPage = static_cast<WORD>(std::clamp(dialog.toPage(), 0, 0xFFFF));
        break;
      case QAbstractPrintDialog::Selection:
        m_pd.Flags |= PD_SELECTION;
        break;
      default:
        break;
    }
  }
  return IDOK;
}

INT_PTR CPrintDialog::RunPageSetup(QPrinter& printer, const CString& device, QWidget* parent) {
  if (device.IsEmpty()) return IDCANCEL;
  if (IsPdfDevice(device)) {
    DEVMODE mode{};
    if (m_pd.hDevMode && ReadDevMode(m_pd.hDevMode, &mode) && (mode.dmFields & DM_PAPERWIDTH) &&
        (mode.dmFields & DM_PAPERLENGTH) && mode.dmPaperWidth > 0 && mode.dmPaperLength > 0) {
      // Device mode paper sizes are in tenths of a millimetre: 2100 by 2970 becomes 210.0 by 297.0
      // mm.
      printer.setPageSize(
          QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0), QPageSize::Millimeter));
    }
  }
  // The platform's page setup: the sheet's size and orientation for the
  // printer chosen already.
  QPageSetupDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  DEVMODE chosen{};
  // The settings already held are the base, so fields that page setup does not cover survive. The
  // printer's defaults step in when there are none to read.
  if (!m_pd.hDevMode || !ReadDevMode(m_pd.hDevMode, &chosen)) {
    if (!GetPrinterDefaults(device, &chosen)) return IDCANCEL;
  }
  const QPageLayout layout = printer.pageLayout();
  chosen.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // This is the sheet's size before orientation is applied: A4 in landscape still gives 210 by
  // 297, with the turn recorded in dmOrientation.
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  // Rounding guards against a product just below the whole number: 215.9 mm must be stored as
  // 2159, not cut to 2158.
  chosen.dmPaperWidth = static_cast<SHORT>(std::lround(paper.width() * 10));
  chosen.dmPaperLength = static_cast<SHORT>(std::lround(paper.height() * 10));
  chosen.dmFields |= DM_ORIENTATION | DM_PAPERWIDTH | DM_PAPERLENGTH;
  HGLOBAL newMode = CreateDevModeHandle(chosen);
  if (!newMode) return IDCANCEL;
  ReplaceBlock(m_pd.hDevMode, newMode);
  return IDOK;
}

INT_PTR CPrintDialog::DoModal() {
  if (m_pd.Flags & PD_RETURNDEFAULT) {
    // Only the default printer is asked for; blocks given in are an error.
    if (m_pd.hDevMode || m_pd.hDevNames) return IDCANCEL;
    return GetDefaults() ? IDOK : IDCANCEL;
  }
  // Missing names bring in both default blocks, so a device mode passed without names is replaced
  // too.
  if (!m_pd.hDevNames && !FillDefaultBlocks()) return IDCANCEL;

  // Kept so that a cancel gives the caller back what it gave.
  const PRINTDLG before = m_pd;
  // IDCANCEL stands unless something answers, so an unattended run without a script ends as a
  // cancel instead of waiting for input.
  INT_PTR result = IDCANCEL;
  if (AskScript(UiTestDriver::Prompt::ModalDialog, (m_pd.Flags & PD_PRINTSETUP) ? "Print Setup" : "Print",
                &result)) {
    DestroyWindow();
  } else if (!ui::PromptsUnattended()) {
    result = RunToolkitDialog();
  }
  if (result == IDOK && Complete()) return IDOK;
  if (m_pd.hDevMode != before.hDevMode) FreeBlock(m_pd.hDevMode);
  if (m_pd.hDevNames != before.hDevNames) FreeBlock(m_pd.hDevNames);
  if (m_pd.hDC && m_pd.hDC != before.hDC) DeleteDC(m_pd.hDC);
  m_pd = before;
  return IDCANCEL;
}

INT_PTR AfxDoPrintDialog(CPrintDialog* dialog) {
  if (!dialog) return IDCANCEL;
  CWinApp* app = AfxGetApp();
  if (app) {
    // The dialog gets copies because it frees the blocks it replaces, while the application's own
    // must outlive a cancel.
    dialog->m_pd.hDevMode = CopyBlock(app->m_hDevMode);
    dialog->m_pd.hDevNames = CopyBlock(app->m_hDevNames);
  }
  const INT_PTR result = dialog->DoModal();
  if (result == IDOK && app) {
    app->SelectPrinter(dialog->m_pd.hDevNames, dialog->m_pd.hDevMode);
    // The application owns the chosen blocks from now on; the dialog keeps
    // copies so that its accessors still answer.
    dialog->m_pd.hDevMode = CopyBlock(app->m_hDevMode);
    dialog->m_pd.hDevNames = CopyBlock(app->m_hDevNames);
  }
  return result;
}

void AfxOnFilePrintSetup() {
  CPrintDialog dialog(TRUE);
  // No DC is wanted here, so none is made that would have to be deleted. The result is not needed
  // either, since AfxDoPrintDialog has already handed the choice to the application.
  dialog.m_pd.Flags &= ~PD_RETURNDC;
  AfxDoPrintDialog(&dialog);
  FreeBlock(dialog.m_pd.hDevMode);
  FreeBlock(dialog.m_pd.hDevNames);
}

BOOL AfxRunPrintDialog(CView* view, CPrintInfo* info) {
  if (!info) return FALSE;
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION, view);
  dialog.m_pd.Flags &= ~PD_RETURNDC;
  // Page numbers in m_pd are WORDs; capping keeps page 70000 at 65535, where a plain cast would
  // wrap it to 4464.
  dialog.m_pd.nMinPage = static_cast<WORD>(std::min<UINT>(info->GetMinPage(), 0xFFFF));
  dialog.m_pd.nMaxPage = static_cast<WORD>(std::min<UINT>(info->GetMaxPage(), 0xFFFF));
  dialog.m_pd.nFromPage = dialog.m_pd.nMinPage;
  dialog.m_pd.nToPage = dialog.m_pd.nMaxPage;
  const INT_PTR result = AfxDoPrintDialog(&dialog);
  BOOL ok = FALSE;
  if (result == IDOK) {
    ok = TRUE;
    // Without a page range, info keeps the pages it came with.
    if (dialog.PrintRange()) {
      info->SetFromPage(dialog.m_pd.nFromPage);
      info->SetToPage(dialog.m_pd.nToPage);
    }
    info->m_bPrintToFile = dialog.PrintToFile();
    const CString port = dialog.GetPortName();
    if (IsPdfDevice(dialog.GetDeviceName()) && IsOutputFile(port)) info->m_strOutputFile = port;
  }
  // The blocks are freed on a cancel as well, and after the accessors above have read the names
  // from them.
  FreeBlock(dialog.m_pd.hDevMode);
  FreeBlock(dialog.m_pd.hDevNames);
  return ok;
}

void AfxInstallPrintDialog() { AfxSetPrintDialogHook(&AfxRunPrintDialog); }
