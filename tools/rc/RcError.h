// The error the resource compiler reports: a message tied to a place in a script.
#pragma once

#include <stdexcept>
#include <string>

class RcError : public std::runtime_error {
 public:
  // A line of 0 means the message concerns the file as a whole.
  RcError(std::string file, int line, std::string message);

  const std::string& File() const { return m_file; }
  int Line() const { return m_line; }
  const std::string& Message() const { return m_message; }

 private:
  std::string m_file;
  int m_line;
  std::string m_message;
};
