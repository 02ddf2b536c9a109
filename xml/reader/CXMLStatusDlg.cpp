// The parsing status window and the result dialog of an XML import.
#include "xml/reader/CXMLStatusDlg.h"

#include <cstdio>

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/base/Clock.h"
#include "platform/base/CrtCompat.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"

// Drives a modeless window with the caption, current line and running time of an import, and
// afterwards fills a dialog with its figures and warnings. The clock is worked out from the start
// ticks at each update, which comes from the one-second timer or from a direct call while the
// parse dispatches no messages. StartClock has to come before the first update, as the ticks start
// at 0. The result dialog holds references to the statistics and the warnings text, so both must
// outlive it, while the control objects it attaches are its own.
BEGIN_MESSAGE_MAP(CXMLStatusDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CXMLStatusDlg::~CXMLStatusDlg() {
  // KillTimer needs the window handle, so it comes before DestroyWindow; a window that was never
  // made skips both.
  if (m_Timer != 0 && GetSafeHwnd() != nullptr) KillTimer(m_Timer);
  m_Timer = 0;
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

bool CXMLStatusDlg::CreateStatus(CWnd* parent) {
  if (!Create(IDD, parent)) return false;
  ShowWindow(SW_SHOW);
  return true;
}

BOOL CXMLStatusDlg::OnInitDialog() {
  // Set here because the timer needs the window handle, which exists by the time the dialog is
  // initialised.
  m_Timer = SetTimer(TimerId, 1000);
  return CDialog::OnInitDialog();
}

void CXMLStatusDlg::SetCaption(const char* text) { SetDlgItemText(IDC_XML_STATUS_CAPTION, text); }

void CXMLStatusDlg::SetLine(const char* text) {
  SetDlgItemText(IDC_XML_STATUS_LINE, text);
  const RECT area{10, 12, 175, 24};
  // Only marks the strip; the painting waits for the next paint message or for Repaint or
  // RepaintInvalid.
  InvalidateRect(&area, TRUE);
}

void CXMLStatusDlg::ShowTime(int hours, int minutes, int seconds) {
  auto shown = [](int value) {
    // 75 is shown as 60, while 260 (0x104) keeps only its low byte and is shown as 4.
    const int low = value & 0xFF;
    return low > 60 ? 60 : low;
  };
  // The limited values are kept, as UpdateClock starts from the hours and minutes shown last.
  m_Hours = shown(hours);
  m_Minutes = shown(minutes);
  m_Seconds = shown(seconds);
  SetDlgItemText(IDC_XML_TIME, CrtFormat("%02i:%02i:%02i", m_Hours, m_Minutes, m_Seconds).c_str());
  const RECT area{96, 29, 176, 38};
  InvalidateRect(&area, TRUE);
}

void CXMLStatusDlg::StartClock() {
  ShowTime(0, 0, 0);
  m_StartTicks = AfxGetClock().Milliseconds();
}

void CXMLStatusDlg::UpdateClock(bool repaintNow) {
  const std::uint64_t elapsed = AfxGetClock().Milliseconds() - m_StartTicks;
  // 3,725,000 ms give 3725 s, then 62 min 5 s, then 1 h 2 min 5 s, shown as 01:02:05.
  std::uint64_t seconds = elapsed / 1000;
  int hours = m_Hours;
  int minutes = m_Minutes;
  // A value is carried only once it reaches 60, so the larger ones keep
  // what they showed while the smaller run.
  if (seconds >= 60) {
    std::uint64_t allMinutes = seconds / 60;
    seconds %= 60;
    if (allMinutes >= 60) {
      const std::uint64_t allHours = allMinutes / 60;
      allMinutes %= 60;
      // 24 stands for any longer run and becomes 23:59:59 below; the test before the cast also
      // keeps a huge count from overflowing the int.
      hours = allHours > 23 ? 24 : static_cast<int>(allHours);
    }
    minutes = static_cast<int>(allMinutes);
  }
  if (hours > 23) {
    ShowTime(23, 59, 59);
  } else {
    ShowTime(hours, minutes, static_cast<int>(seconds));
  }
  if (repaintNow) {
    const RECT area{78, 32, 107, 40};
    RedrawWindow(&area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

void CXMLStatusDlg::Repaint() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void CXMLStatusDlg::RepaintInvalid() { UpdateWindow(); }

void CXMLStatusDlg::OnTimer(UINT_PTR id) {
  if (id != TimerId) return;
  UpdateClock(false);
  const RECT area{79, 33, 106, 39};
  RedrawWindow(&area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BEGIN_MESSAGE_MAP(CXMLResultDlg, CItemDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The edit, then the static texts, in the order ShowStatistics fills them.
constexpr int kXmlResultControlIds[] = {IDC_XML_WARNINGS, IDC_XML_TIME,       IDC_XML_TOTAL_LINES,
                                        IDC_XML_STATE,    IDC_XML_DOCUMENT,   IDC_XML_PAGES,
                                        IDC_XML_SHAPES,   IDC_XML_LINES,      IDC_XML_TEMPLATE,
                                        IDC_XML_WARNING_COUNT, IDC_XML_INVALID, IDC_XML_PAGES_LABEL,
                                        IDC_XML_SHAPES_LABEL,  IDC_XML_LINES_LABEL, IDC_XML_WARNINGS_LABEL,
                                        IDC_XML_TEMPLATE_LABEL, IDC_XML_INVALID_LABEL};

}  // namespace

CXMLResultDlg::CXMLResultDlg(CWnd* parent, const CXmlImportStatistics& statistics, std::string& warnings)
    : CItemDialog(IDD, parent), m_Statistics(statistics), m_Warnings(warnings) {}

CXMLResultDlg::~CXMLResultDlg() { DeleteControls(); }

void CXMLResultDlg::DeleteControls() {
  for (CDlgControl*& control : m_Controls) {
    delete control;
    // Set to null so that OnDestroy and the destructor can both come here without deleting a
    // control twice.
    control = nullptr;
  }
}

BOOL CXMLResultDlg::OnInitDialog() {
  static_assert(sizeof kXmlResultControlIds / sizeof kXmlResultControlIds[0] == ControlCount);
  CDlgControl* edit[1] = {};
  if (!AttachDlgControlsOrEnd(*this, kXmlResultControlIds, 1, CDlgControl::kEdit, edit)) return TRUE;
  m_Controls[0] = edit[0];
  if (!AttachDlgControlsOrEnd(*this, kXmlResultControlIds + 1, ControlCount - 1, CDlgControl::kStatic,
                              m_Controls + 1)) {
    // The edit was attached already and is released with the rest. The warnings text stays as it
    // was, since it is emptied only after it has been shown.
    DeleteControls();
    return TRUE;
  }
  CString ready;
  ready.LoadString(IDS_XML_RESULT_READY);
  CString error;
  error.LoadString(IDS_XML_RESULT_ERROR);
  m_Controls[0]->SetText(m_Warnings.c_str());
  ShowStatistics(m_Statistics.succeeded ? ready : error);
  m_Warnings.clear();
  return CItemDialog::OnInitDialog();
}

// The indexes follow kXmlResultControlIds, so a change of order there has to be made here too.
// Entries 11 to 16 are labels, attached but given no text.
void CXMLResultDlg::ShowStatistics(const CString& state) {
  const CXmlImportStatistics& s = m_Statistics;
  m_Controls[1]->SetText(CrtFormat("%02d:%02d:%02d", s.hours, s.minutes, s.seconds).c_str());
  m_Controls[2]->SetText(CrtFormat("%d", s.lineCount).c_str());
  m_Controls[3]->SetText(state);
  m_Controls[4]->SetText(s.documentTitle);
  m_Controls[5]->SetText(CrtFormat("%d", s.pageCount).c_str());
  m_Controls[6]->SetText(CrtFormat("%d", s.shapeCount).c_str());
  m_Controls[7]->SetText(CrtFormat("%d", s.lineCount).c_str());
  m_Controls[8]->SetText(s.templateUsed ? "YES" : "NO");
  m_Controls[9]->SetText(CrtFormat("%d", s.warningCount).c_str());
  m_Controls[10]->SetText(CrtFormat("%d", s.invalidCount).c_str());
}

void CXMLResultDlg::OnDestroy() {
  DeleteControls();
  CItemDialog::OnDestroy();
}
