// The print and print-setup dialog: the printer, its settings and the page
// range, exchanged as movable DEVMODE and DEVNAMES blocks.
#pragma once

#include "platform/gdi/PrinterTypes.h"
#include "platform/ui/dialogs/CCommonDialog.h"

class CPrintInfo;
class QPrinter;
class QWidget;
class CView;

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;
constexpr DWORD PD_CURRENTPAGE = 0x00400000;
constexpr DWORD PD_NOCURRENTPAGE = 0x00800000;

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // DEVMODE; the dialog's to free when it replaces it
  HGLOBAL hDevNames;  // DEVNAMES
  HDC hDC;            // with PD_RETURNDC or PD_RETURNIC; the caller's to delete
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  void* lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLG = PRINTDLG*;

class CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)

 public:
  explicit CPrintDialog(BOOL printSetupOnly,
                        DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                      PD_NOSELECTION,
                        CWnd* parent = nullptr);
  ~CPrintDialog() override;

  PRINTDLG m_pd{};

  // IDOK with the chosen printer in m_pd.hDevNames and m_pd.hDevMode (a
  // missing block is filled with the default printer's first), the range
  // in the flags and pages, and a DC with PD_RETURNDC. IDCANCEL leaves the
  // blocks and range as they were. A script fills m_pd through the dialog
  // object (CWnd::FromHandle of the window it is given).
  INT_PTR DoModal() override;
  // The default printer without any dialog, as PD_RETURNDEFAULT asks;
  // FALSE when there is no printer. Blocks already held are freed first.
  BOOL GetDefaults();

  // A DC for the chosen printer, kept in m_pd.hDC (the previous one is
  // deleted); null when the blocks name no printer.
  HDC CreatePrinterDC();
  HDC GetPrinterDC() const { return m_pd.hDC; }
  // The checked device mode, or null; it lives while m_pd.hDevMode does.
  LPDEVMODE GetDevMode() const;
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
  int GetCopies() const;
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }

 protected:
  // The answer of the toolkit's dialog; fills m_pd on IDOK.
  INT_PTR RunToolkitDialog();
  // Print setup through the toolkit's page-setup dialog: the size and
  // orientation of the sheet go into m_pd.hDevMode on IDOK.
  INT_PTR RunPageSetup(QPrinter& printer, const CString& device, QWidget* parent);
  // Checks what the dialog gave back and completes it (copies, range, DC);
  // FALSE when the blocks name no printer.
  BOOL Complete();
  BOOL FillDefaultBlocks();
};

// Runs the dialog on the application's printer: the dialog starts from the
// application's blocks and, on IDOK, the application keeps the chosen ones.
INT_PTR AfxDoPrintDialog(CPrintDialog* dialog);
// The framework's File > Print Setup.
void AfxOnFilePrintSetup();
// Makes the framework's print runs ask through CPrintDialog.
void AfxInstallPrintDialog();
// What the installed dialog does for a print run: TRUE to print, with the
// chosen printer kept by the application and the range and output file in
// info.
BOOL AfxRunPrintDialog(CView* view, CPrintInfo* info);
