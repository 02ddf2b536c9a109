// Starts a program the user configured (a web browser) by its path, with an argument list and never through a shell.
#pragma once

#include <string>
#include <vector>

class IProgramStarter {
 public:
  virtual ~IProgramStarter() = default;
  // Starts program (a native absolute path, not looked up on the PATH)
  // with arguments after its name, and does not wait for it. 0 when it
  // started, else the errno value that says why not.
  virtual int Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The starter in use; the one that starts real processes unless another is set.
IProgramStarter& GetProgramStarter();
// Replaces the starter for the whole process; nullptr restores the real one.
void SetProgramStarter(IProgramStarter* starter);
