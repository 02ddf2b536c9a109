// Starts helper programs (mail composer, desktop database tools) from an argument list, never through a shell.
#pragma once

#include <string>
#include <vector>

class IProcessSpawner {
 public:
  virtual ~IProcessSpawner() = default;
  // Whether a program of that name can be found on the PATH.
  virtual bool IsAvailable(const std::string& program) = 0;
  // Runs argv[0] (looked up on the PATH) with argv as its arguments and
  // waits for it. Returns its exit status, or -1 when it could not be
  // started or did not end normally.
  virtual int Run(const std::vector<std::string>& argv) = 0;
};

// The spawner in use; the one that starts real processes unless another is set.
IProcessSpawner& GetProcessSpawner();
// Replaces the spawner for the whole process; nullptr restores the real one.
void SetProcessSpawner(IProcessSpawner* spawner);
