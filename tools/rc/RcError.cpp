// Formats resource compiler errors the way compilers do, so editors can jump to them.
#include "tools/rc/RcError.h"

#include <utility>

namespace {

std::string Located(const std::string& file, int line, const std::string& message) {
  std::string where = file;
  if (line > 0) where += ":" + std::to_string(line);
  return where + ": error: " + message;
}

}  // namespace

RcError::RcError(std::string file, int line, std::string message)
    : std::runtime_error(Located(file, line, message)),
      m_file(std::move(file)),
      m_line(line),
      m_message(std::move(message)) {}
