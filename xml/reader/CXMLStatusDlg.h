// The small window that shows what a long XML import is doing and for how
// long it has run, and the dialog of its statistics and warnings after it.
#pragma once

#include <cstdint>

#include "app/controls/CItemDialog.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CDialog.h"
#include "xml/reader/XmlReaderFrame.h"

class CDlgControl;

class CXMLStatusDlg : public CDialog {
 public:
  static constexpr UINT IDD = 429;
  static constexpr UINT_PTR TimerId = 21;

  CXMLStatusDlg() = default;
  // Stops the timer before the window goes.
  ~CXMLStatusDlg() override;

  // Makes the window from its template with parent as owner, starts the
  // one-second timer and shows it; false when no window could be made.
  bool CreateStatus(CWnd* parent);

  void SetCaption(const char* text);
  void SetLine(const char* text);
  // Each value is taken as its low byte and shown as at most 60.
  void ShowTime(int hours, int minutes, int seconds);
  void StartClock();
  // The time since StartClock; repaintNow redraws the time at once (the
  // parse dispatches no messages).
  void UpdateClock(bool repaintNow);
  // Redraws the whole window at once; RepaintInvalid only what is already
  // marked for it.
  void Repaint();
  void RepaintInvalid();

  int m_Hours = 0;
  int m_Minutes = 0;
  int m_Seconds = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  std::uint64_t m_StartTicks = 0;
  UINT_PTR m_Timer = 0;
};

class CXMLResultDlg : public CItemDialog {
 public:
  static constexpr UINT IDD = 430;

  // The dialog shows statistics; warnings is the parse's warnings text,
  // which the dialog empties once shown.
  CXMLResultDlg(CWnd* parent, const CXmlImportStatistics& statistics, std::string& warnings);
  ~CXMLResultDlg() override;
  CXMLResultDlg(const CXMLResultDlg&) = delete;
  CXMLResultDlg& operator=(const CXMLResultDlg&) = delete;

  // The driver shows the dialog only when this answers true.
  static bool ShouldShow(bool warningsCounted) { return warningsCounted; }

 protected:
  BOOL OnInitDialog() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowStatistics(const CString& state);
  void DeleteControls();

  const CXmlImportStatistics& m_Statistics;
  std::string& m_Warnings;
  static constexpr int ControlCount = 17;
  CDlgControl* m_Controls[ControlCount] = {};
};
