// The table of fuzz targets that the replay program can run, by name.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

// Ends with an entry whose name is null.
extern const FuzzReplayTarget kFuzzReplayTargets[];
