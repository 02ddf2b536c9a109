// The shell's execute commands ([open("…")], [print("…")], [printto("…","…","…","…")]) as text and parsed.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/CString.h"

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
