// The shell's commands between starts of the program: a later start hands
// its open, print or print-to to the one already running, over the
// single-instance channel that stands in for DDE.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "platform/base/Paths.h"
#include "platform/ui/shell/CInstanceChannel.h"
#include "platform/ui/shell/DdeCommand.h"

namespace {

// The program's own name when it has none yet.
constexpr const char* kDefaultChannelName = "tessivo";

// The shell command a start with this command line hands over; false for a
// start that has nothing to hand over.
bool ShellCommandOf(const CCommandLineInfo& info, DdeCommand& command) {
  if (info.m_bRunEmbedded || info.m_bRunAutomated || info.m_strFileName.IsEmpty()) return false;
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
      command.verb = DdeVerb::Open;
      break;
    case CCommandLineInfo::FilePrint:
      command.verb = DdeVerb::Print;
      break;
    case CCommandLineInfo::FilePrintTo:
      command.verb = DdeVerb::PrintTo;
      command.printer = info.m_strPrinterName;
      command.driver = info.m_strDriverName;
      command.port = info.m_strPortName;
      break;
    default:
      return false;
  }
  command.file = AbsoluteCommandLineFile(info.m_strFileName);
  return true;
}

}  // namespace

CString AbsoluteCommandLineFile(const CString& file) {
  if (file.IsEmpty() || file[0] == '/') return file;
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  if (error) return file;
  // The working directory is a native (UTF-8) path, the file a stored one;
  // the layer resolves "." and ".." when the file is opened.
  CString absolute = PathFromNative(directory.string());
  if (absolute.IsEmpty() || absolute[absolute.GetLength() - 1] != '/') absolute += "/";
  absolute += file;
  return absolute;
}

BOOL CPlexarApp::StartInstanceChannel() {
  const std::string name = m_pszExeName.IsEmpty() ? kDefaultChannelName : m_pszExeName.Str();
  CCommandLineInfo info;
  ParseCommandLine(info);
  DdeCommand command;
  const bool handsOver = ShellCommandOf(info, command);
  auto handedOver = [&] {
    return handsOver &&
           CInstanceChannel::Send(name, FormatDdeCommand(command)) == CInstanceChannel::SendResult::Acknowledged;
  };
  if (handedOver()) return FALSE;

  auto channel = std::make_unique<CInstanceChannel>(name);
  const CInstanceChannel::ListenResult listening = channel->Listen();
  // Two starts at once (two files opened together): the one that got the
  // channel first serves it, and is answering by now.
  if (listening == CInstanceChannel::ListenResult::AlreadyRunning && handedOver()) return FALSE;
  // Otherwise a start that cannot serve runs on its own, as it would have
  // without the channel.
  if (listening != CInstanceChannel::ListenResult::Listening) return TRUE;
  channel->SetMaxCommandBytes(CMainFrame::kMaxDdeCommandBytes);
  channel->SetCommandHandler([this](const CString& text, const DdeCommand&) { HandOverShellCommand(text); });
  m_pInstanceChannel = std::move(channel);
  return TRUE;
}

void CPlexarApp::HandOverShellCommand(const CString& command) {
  CMainFrame* frame = GetMainFrame();
  if (frame == nullptr) {
    m_EarlyShellCommands.push_back(command);
    return;
  }
  while (!m_EarlyShellCommands.empty()) {
    const CString early = m_EarlyShellCommands.front();
    m_EarlyShellCommands.pop_front();
    frame->ExecuteShellCommand(early);
  }
  if (!command.IsEmpty()) frame->ExecuteShellCommand(command);
}
