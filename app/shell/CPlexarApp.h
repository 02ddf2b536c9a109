// The application object: the program-wide folders and settings so far;
// start-up, shut-down and the commands come with the program itself.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/framework/CWinApp.h"

class CPlexarApp : public CWinApp {
 public:
  // Takes the program folder from the executable's folder and registers
  // the settings object as the one the model reads.
  CPlexarApp();
  ~CPlexarApp() override;

  // Reads "Default values" over the settings object and works out the
  // folders that have no stored value. A stored length that is not a
  // finite number in its range leaves the length as it was.
  void LoadSettings();
  // Writes the settings object, the quick-symbol texts and the format map.
  // When something cannot be written the user is warned, once per run.
  void SaveSettings();

  // Without a trailing backslash.
  CString m_ProgramFolder;
  // The working folders, which the file dialogs change while the program
  // runs; the settings keep the ones chosen in Preferences.
  CString m_DrawingFolder;
  CString m_LibraryFolder;
  CString m_HelpFolder;
  CString m_TemplateFolder;
  // Read from the settings, never written back.
  CString m_CentralThemesFolder;
  CString m_ImagesFolder;

 private:
  bool m_SettingsWriteWarned = false;
};

// The browser program that a shell open command starts: the first token
// when it is quoted, else the text up to and including the first ".exe"
// (any case) that ends a name; empty when neither is there.
CString BrowserProgramOfOpenCommand(const CString& command);
// The browser of web pages registered under the classes root (".htm", then
// ".html"), when its open command names an executable file; else empty.
CString FindRegisteredBrowser();
