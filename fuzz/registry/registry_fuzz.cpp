// Fuzzes the registry file reader: any bytes must load without harm, and
// what loads must write out and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/shell/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CRegistryStore loaded;
  ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size), loaded);
  const std::string text = SerializeRegistryText(loaded);

  CRegistryStore reloaded;
  if (!ParseRegistryText(text, reloaded) || !(reloaded == loaded) || SerializeRegistryText(reloaded) != text)
    std::abort();
  return 0;
}
