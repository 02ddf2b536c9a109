// The shell's execute commands ([open("…")], [print("…")], [printto("…","…","…","…")]) as text and parsed.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/CString.h"

// The window messages of the shell's conversation with a running program:
// a client asks who serves a topic, hands over a command text, and hears
// whether it was taken.
constexpr unsigned WM_DDE_INITIATE = 0x03E0;
constexpr unsigned WM_DDE_ACK = 0x03E4;
constexpr unsigned WM_DDE_EXECUTE = 0x03E8;

enum class DdeVerb { Open, Print, PrintTo };

struct DdeCommand {
  DdeVerb verb = DdeVerb::Open;
  CString file;
  // Only for PrintTo.
  CString printer;
  CString driver;
  CString port;
};

// Reads exactly one command. Verbs compare without regard to case; every
// argument is a double-quoted text in which "" stands for one quote; blanks
// may surround the brackets and arguments. Anything else (another verb, a
// wrong argument count, an empty file name, a zero byte, trailing text) is
// refused.
std::optional<DdeCommand> ParseDdeCommand(std::string_view text);

// The command's text in the form ParseDdeCommand reads.
CString FormatDdeCommand(const DdeCommand& command);
