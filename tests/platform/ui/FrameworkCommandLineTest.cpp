// Command-line parsing: switches with '/' or '-', file names, print-to
// arguments, and POSIX paths that are not switches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/framework/CCommandLineInfo.h"

namespace {

// Runs argument lists through AfxParseCommandLine and compares the CCommandLineInfo it fills with
// a table of expected commands, names and flags. A Case leaves out the program's name, which the
// loop puts in front because the parser takes a full argv. The table includes switches in either
// letter case, an absolute POSIX path that opens as a file, and an unknown switch that is passed
// over. A second test reads the print-to driver and port, for which the table has no columns.
struct Case {
  std::vector<const char*> args;  // after the program's name
  CCommandLineInfo::ShellCommand command;
  const char* file;
  const char* printer;
  bool embedded;
  bool automated;
};

TEST(FrameworkCommandLine, ParsesTheShellsSwitches) {
  // A bare file name turns FileNew into FileOpen, but a print or DDE switch keeps its own command
  // with a file beside it, even when the file comes before "/dde".
  const Case cases[] = {
      {{}, CCommandLineInfo::FileNew, "", "", false, false},
      {{"C:\\Maps\\a.pxd"}, CCommandLineInfo::FileOpen, "C:\\Maps\\a.pxd", "", false, false},
      {{"/home/u/a.pxd"}, CCommandLineInfo::FileOpen, "/home/u/a.pxd", "", false, false},
      {{"/p", "a.pxd"}, CCommandLineInfo::FilePrint, "a.pxd", "", false, false},
      {{"-P", "a.pxd"}, CCommandLineInfo::FilePrint, "a.pxd", "", false, false},
      {{"/pt", "a.pxd", "Office", "drv", "LPT1"}, CCommandLineInfo::FilePrintTo, "a.pxd", "Office", false, false},
      {{"/dde"}, CCommandLineInfo::FileDDE, "", "", false, false},
      {{"a.pxd", "/dde"}, CCommandLineInfo::FileDDE, "a.pxd", "", false, false},
      {{"/Unregister"}, CCommandLineInfo::AppUnregister, "", "", false, false},
      {{"-unregserver"}, CCommandLineInfo::AppUnregister, "", "", false, false},
      {{"/Embedding"}, CCommandLineInfo::FileNew, "", "", true, false},
      {{"-Automation"}, CCommandLineInfo::FileNew, "", "", false, true},
      {{"/unknown", "b.pxd"}, CCommandLineInfo::FileOpen, "b.pxd", "", false, false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tessivo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CCommandLineInfo info;
    AfxParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
    // front() must not be called on an empty vector, so the row without arguments gets a label of
    // its own.
    const std::string label = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(info.m_nShellCommand, c.command) << label;
    EXPECT_STREQ(info.m_strFileName, c.file) << label;
    EXPECT_STREQ(info.m_strPrinterName, c.printer) << label;
    EXPECT_EQ(info.m_bRunEmbedded != FALSE, c.embedded) << label;
    EXPECT_EQ(info.m_bRunAutomated != FALSE, c.automated) << label;
    EXPECT_EQ(info.m_bShowSplash != FALSE, !c.embedded && !c.automated) << label;
  }
}

TEST(FrameworkCommandLine, PrintToKeepsDriverAndPort) {
  const char* argv[] = {"tessivo", "/pt", "a.pxd", "Office", "drv", "LPT1"};
  CCommandLineInfo info;
  // The count of 6 is the program's name, the switch, and its four values in the order file,
  // printer, driver, port.
  AfxParseCommandLine(info, 6, argv);
  EXPECT_STREQ(info.m_strDriverName, "drv");
  EXPECT_STREQ(info.m_strPortName, "LPT1");
}

}  // namespace
