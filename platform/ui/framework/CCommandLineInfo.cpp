// Command-line switches and file names as the shell passes them.
#include "platform/ui/framework/CCommandLineInfo.h"

#include <strings.h>

#include <cstring>

// Turns command-line arguments into a shell command, run flags and file and printer names.
// AfxParseCommandLine decides which arguments are switches and feeds them in order to ParseParam,
// which sorts each into a switch or a name. ParseLast runs after the argument is stored, so a file
// name given last still counts.
void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last) {
  if (!param) return;
  if (flag) {
    ParseParamFlag(param);
  } else {
    ParseParamNotFlag(param);
  }
  ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const char* param) {
  // Case is ignored, and a later command switch replaces an earlier one. An unknown switch changes
  // nothing.
  if (strcasecmp(param, "pt") == 0) {
    m_nShellCommand = FilePrintTo;
  } else if (strcasecmp(param, "p") == 0) {
    m_nShellCommand = FilePrint;
  } else if (strcasecmp(param, "Unregister") == 0 || strcasecmp(param, "Unregserver") == 0) {
    m_nShellCommand = AppUnregister;
  } else if (strcasecmp(param, "dde") == 0) {
    m_nShellCommand = FileDDE;
  } else if (strcasecmp(param, "Embedding") == 0) {
    m_bRunEmbedded = TRUE;
    m_bShowSplash = FALSE;
  } else if (strcasecmp(param, "Automation") == 0) {
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  }
}

void CCommandLineInfo::ParseParamNotFlag(const char* param) {
  // Names fill the fields by position. After "/pt", the arguments "a.txt lpr drv port" become
  // file, printer, driver and port. Without that switch before them, names after the first are
  // dropped.
  if (m_strFileName.IsEmpty()) {
    m_strFileName = param;
  } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
    m_strPrinterName = param;
  } else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) {
    m_strDriverName = param;
  } else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) {
    m_strPortName = param;
  }
}

void CCommandLineInfo::ParseLast(BOOL last) {
  // Only the initial FileNew is turned into FileOpen, so "/p a.txt" stays a print command.
  if (last && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

void AfxParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* param = argv[i];
    if (!param) continue;
    // A POSIX path also begins with '/': switches never hold a second one.
    const bool slashSwitch = param[0] == '/' && !std::strchr(param + 1, '/');
    const BOOL flag = (param[0] == '-' || slashSwitch) ? TRUE : FALSE;
    info.ParseParam(flag ? param + 1 : param, flag, i == argc - 1);
  }
}
