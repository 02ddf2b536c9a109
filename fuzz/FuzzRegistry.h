// Registry text from a fuzz input, loaded into a store within limits far
// beyond what the settings and the format map read, so that a huge input is
// refused whole rather than allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shell/RegistryStore.h"

inline void LoadFuzzRegistry(const std::uint8_t* data, std::size_t size, CRegistryStore& store) {
  RegistryLimits limits;
  limits.keys = 4096;
  limits.values = 16384;
  limits.bytes = 16 * 1024 * 1024;
  RegistryLoadBudget budget(limits);
  ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size), store, &budget);
}
