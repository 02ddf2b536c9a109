// Fuzz target: a shell command text as a later start or the desktop hands it
// to the running program, through the main frame's DDE handling into the
// application's document manager. Only a well-formed [open], [print] or
// [printto] that fits the frame's buffer may reach a file, each exactly
// once and with the file it names; a print-to only on a printer there is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/Printer.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/shell/DdeCommand.h"
#include "resources/resource.h"

namespace {

// Records the files the commands would open and opens none of them, so that
// no input reaches the file system.
class RecordingApp : public CPlexarApp {
 public:
  CDocument* OpenDocumentFile(LPCTSTR path) override {
    opened.emplace_back(path != nullptr ? path : "<null>");
    return nullptr;
  }
  std::vector<std::string> opened;
};

struct SilentPrompt : IPrompt {
  int ShowMessage(const CString&, const CString&, UINT) override { return 1; }
};

struct Program {
  Program() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxSetRegistryStore(&store);
    AfxSetResourceTables(&TessivoResourceTables());
    SetPrompt(&prompt);
    frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) std::abort();
    app.m_pMainWnd = frame;
  }
  ~Program() {
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
  }
  CRegistryStore store;
  SilentPrompt prompt;
  RecordingApp app;
  CMainFrame* frame = nullptr;
};

Program& TheProgram() {
  static Program program;
  return program;
}

// What a text may open: the file of a well-formed command that fits.
std::vector<std::string> Expected(const std::string& text) {
  if (text.size() > static_cast<size_t>(CMainFrame::kMaxDdeCommandBytes)) return {};
  const std::optional<DdeCommand> command = ParseDdeCommand(text);
  if (!command) return {};
  if (command->verb == DdeVerb::PrintTo) {
    const std::vector<CString> printers = GetPrinterNames();
    const bool exists = std::any_of(printers.begin(), printers.end(),
                                    [&](const CString& name) { return name.CompareNoCase(command->printer) == 0; });
    if (!exists) return {};
  }
  return {command->file.Str()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Program& program = TheProgram();
  // The conversation carries a zero-terminated text.
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> expected = Expected(text);

  program.app.opened.clear();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  const LRESULT taken = program.frame->SendMessage(WM_DDE_EXECUTE, 0, reinterpret_cast<LPARAM>(block));
  GlobalFree(block);
  if ((taken != 0) != (text.size() <= static_cast<size_t>(CMainFrame::kMaxDdeCommandBytes))) std::abort();
  if (program.app.opened != expected) std::abort();
  if (program.frame->GetPendingShellCommandCount() != 0) std::abort();

  // The channel's way in hands the same text to the frame.
  program.app.opened.clear();
  program.frame->ExecuteShellCommand(CString(text.c_str(), static_cast<int>(text.size())));
  if (program.app.opened != expected) std::abort();
  return 0;
}
