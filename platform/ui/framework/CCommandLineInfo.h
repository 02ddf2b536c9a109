// The program's command line as the shell gives it: what to do first
// (new, open, print, print to, wait for DDE, unregister) and the file.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"

class CCommandLineInfo : public CObject {
 public:
  CCommandLineInfo() = default;

  // One argument; flag when it began with '/' or '-' (which is removed),
  // last for the final argument.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  enum ShellCommand { FileNew = 0, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  ShellCommand m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 protected:
  void ParseParamFlag(const char* param);
  void ParseParamNotFlag(const char* param);
  void ParseLast(BOOL last);
};

// Feeds the arguments after the program's name to info.
void AfxParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv);
