// The FTP transfer's progress dialog.
#include "exchange/ftp/CFTPProgressDlg.h"

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "resources/resource.h"

namespace {

// The dialog shows a transfer's progress, working out times and speed from the clock, the byte
// counts and the bar's position. The bar gives each file 100 units, so finished files and the
// current percentage add up to one position. OnInitDialog stores the control handles and then sets
// m_bControlsFound; until then ShowTransfer and UpdateProgress do nothing, while SetFileCount only
// stores its count for the range set there. Cancelling just raises a flag and hides the window.
CString FtpProgressString(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

void SetFtpControlText(HWND control, const CString& text) {
  ::SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
}

}  // namespace

// Parts are not padded with zeros: 3725 seconds leave 125 after one hour and give "1 : 2 : 5".
CString FormatFtpDuration(double seconds) {
  const int hours = static_cast<int>(std::floor(seconds / 3600));
  const int rest = static_cast<int>(std::fmod(seconds, 3600.0));
  CString text;
  text.Format("%d : %d : %d", hours, rest / 60, rest % 60);
  return text;
}

CFTPProgressDlg::CFTPProgressDlg(CWnd* parent)
    : CThreadDlg(IDD_FTP_PROGRESS, parent),
      m_tStart(AfxGetClock().UnixTime()),
      m_tLastUpdate(m_tStart) {}

BOOL CFTPProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Restarts the clock, so the time between construction and display does not count as elapsed.
  m_tStart = m_tLastUpdate = AfxGetClock().UnixTime();
  m_pProgress = GetDlgItem(IDC_FTP_PROGRESS);
  m_pTitleLine = GetDlgItem(IDC_FTP_TITLE);
  m_pStatusLine = GetDlgItem(IDC_FTP_STATUS);
  m_pElapsed = GetDlgItem(IDC_FTP_ELAPSED);
  m_pRemaining = GetDlgItem(IDC_FTP_REMAINING);
  m_pSpeed = GetDlgItem(IDC_FTP_SPEED);
  if (!m_pProgress || !m_pTitleLine || !m_pStatusLine || !m_pElapsed || !m_pRemaining || !m_pSpeed) {
    // The starter is not let go: it learns of the failure when the
    // dialog's thread ends.
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // Plain handles serve calls from the worker's thread, because a CWnd from GetDlgItem belongs to
  // the thread that asked for it.
  m_hProgress = m_pProgress->m_hWnd;
  m_hTitleLine = m_pTitleLine->m_hWnd;
  m_hStatusLine = m_pStatusLine->m_hWnd;
  m_hElapsed = m_pElapsed->m_hWnd;
  m_hRemaining = m_pRemaining->m_hWnd;
  m_hSpeed = m_pSpeed->m_hWnd;
  // Three files give the range 0 to 300. A count set earlier through SetFileCount takes effect
  // here.
  m_pProgress->SendMessage(PBM_SETRANGE32, 0, m_nFileCount * 100);
  SetWindowText(FtpProgressString(IDS_FTP_PROGRESS));
  m_pTitleLine->SetWindowText(FtpProgressString(IDS_FTP_WAIT));
  // Only now are the worker's calls safe: the controls are in place.
  m_bControlsFound = true;
  return SignalInitialised();
}

// The base is not called: the window stays alive though hidden, so later updates still reach valid
// handles.
void CFTPProgressDlg::OnCancel() {
  m_bCancelled = 1;
  ShowWindow(SW_HIDE);
}

void CFTPProgressDlg::ShowTransfer(int bDownload, LPCTSTR name, LPCTSTR server) {
  if (!m_bControlsFound) return;
  CString text;
  text.Format(FtpProgressString(bDownload ? IDS_FTP_DOWNLOADING : IDS_FTP_UPLOADING), name != nullptr ? name : "",
              server != nullptr ? server : "");
  SetFtpControlText(m_hTitleLine, text);
}

void CFTPProgressDlg::SetFileCount(int count) {
  // A count below two leaves the stored count and the range as they were.
  if (count < 2) return;
  m_nFileCount = count;
  if (m_bControlsFound) ::SendMessage(m_hProgress, PBM_SETRANGE32, 0, count * 100);
}

void CFTPProgressDlg::NextFile() { ++m_nFilesDone; }

void CFTPProgressDlg::UpdateProgress(LPCTSTR status, UINT done, UINT total) {
  if (!m_bControlsFound) return;
  // Whole seconds: an update in the second of the last one is dropped
  // whole, which keeps the 1024-byte loop from flooding the dialog.
  const std::int64_t now = AfxGetClock().UnixTime();
  if (now == m_tLastUpdate) return;
  m_tLastUpdate = now;

  CString caption;
  int position = 0;
  if (total != 0) {
    // Divided as double, so 512 of 2048 gives 25 and not 0. The cap keeps a done count above total
    // from running into the next file's hundred.
    const int percent = std::min(100, static_cast<int>(std::floor(static_cast<double>(done) / total * 100)));
    caption.Format("%s %d%%", static_cast<const char*>(FtpProgressString(IDS_FTP_PROGRESS)), percent);
    // With one file finished and 25 percent of the second, the bar stands at 125.
    position = m_nFilesDone * 100 + percent;
  } else {
    // Without a total there is no percentage; position stays 0 and the bar is left where it is.
    caption.Format("%s %d Kb", static_cast<const char*>(FtpProgressString(IDS_FTP_PROGRESS)),
                   static_cast<int>(done / 1024));
  }
  SetFtpControlText(m_hWnd, caption);
  PBRANGE range{0, 0};
  ::SendMessage(m_hProgress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  // A position past the end of the range is not sent, and neither is 0.
  if (position != 0 && position <= range.iHigh) ::SendMessage(m_hProgress, PBM_SETPOS, position, 0);
  if (status != nullptr) SetFtpControlText(m_hStatusLine, status);

  const double elapsed = static_cast<double>(m_tLastUpdate - m_tStart);
  SetFtpControlText(m_hElapsed, FormatFtpDuration(elapsed));
  const int shown = static_cast<int>(::SendMessage(m_hProgress, PBM_GETPOS, 0, 0));
  // Assumes steady progress: at 50 of 200 after 30 seconds, (4 - 1) * 30 leaves 90 seconds, shown
  // as "0 : 1 : 30". A bar still at 0 would divide by zero.
  if (shown != 0) SetFtpControlText(m_hRemaining, FormatFtpDuration((static_cast<double>(range.iHigh) / shown - 1) * elapsed));
  if (elapsed != 0) {
    CString speed;
    // 2048 bytes in 4 seconds give 0.5; the test above keeps a zero elapsed time out of the
    // division.
    speed.Format("%f Kb/s.", done / (elapsed * 1024));
    SetFtpControlText(m_hSpeed, speed);
  }
}
