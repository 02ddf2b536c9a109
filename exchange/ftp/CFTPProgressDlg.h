// The progress of one FTP transfer: what moves, the status texts, the bar,
// elapsed and remaining time and the speed; Cancel raises a flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "exchange/ftp/CThreadDlg.h"

class CFTPProgressDlg : public CThreadDlg {
 public:
  explicit CFTPProgressDlg(CWnd* parent = nullptr);

  // Called from the worker's thread; the controls change through messages
  // carried to the user-interface thread.
  void ShowTransfer(int bDownload, LPCTSTR name, LPCTSTR server);
  // At most once per second of the clock; earlier calls change nothing.
  void UpdateProgress(LPCTSTR status, UINT done, UINT total);
  void SetFileCount(int count);
  void NextFile();

  int m_nFilesDone = 0;
  int m_nFileCount = 1;
  std::int64_t m_tStart;
  std::int64_t m_tLastUpdate;
  CWnd* m_pProgress = nullptr;
  CWnd* m_pStatusLine = nullptr;
  CWnd* m_pTitleLine = nullptr;
  CWnd* m_pElapsed = nullptr;
  CWnd* m_pRemaining = nullptr;
  CWnd* m_pSpeed = nullptr;
  // Written by Cancel on the user-interface thread, read by the worker.
  std::atomic<int> m_bCancelled{0};

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;

 private:
  // The controls' handles, which the worker's thread may use in messages;
  // null until the dialog found them all.
  std::atomic<bool> m_bControlsFound{false};
  HWND m_hProgress = nullptr;
  HWND m_hStatusLine = nullptr;
  HWND m_hTitleLine = nullptr;
  HWND m_hElapsed = nullptr;
  HWND m_hRemaining = nullptr;
  HWND m_hSpeed = nullptr;
};

// "%d : %d : %d" of hours, minutes and seconds of a time in seconds.
CString FormatFtpDuration(double seconds);
