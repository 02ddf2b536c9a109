// Runs one fuzz target over every file of its corpus folders, so that normal
// builds and CI check each seed and each crash input once found:
//   fuzz_replay <target> <file or folder>...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ReplayTargets.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const FuzzReplayTarget* target = nullptr;
  if (argc > 1)
    for (const FuzzReplayTarget* t = kFuzzReplayTargets; t->name; ++t)
      if (std::strcmp(t->name, argv[1]) == 0) target = t;
  if (!target) {
    std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
    for (const FuzzReplayTarget* t = kFuzzReplayTargets; t->name; ++t) std::fprintf(stderr, " %s", t->name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    fs::path arg(argv[i]);
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::directory_iterator(arg))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no corpus inputs\n");
    return 1;
  }
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target->run(bytes.data(), bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return 0;
}
