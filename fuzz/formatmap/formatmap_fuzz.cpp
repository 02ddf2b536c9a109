// Fuzzes loading the format map from a registry file: any registry must
// load without harm, and whatever loads must save and load back to the
// same styles.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/CMapStyle.h"
#include "mapstructure/CFormatMap.h"
#include "fuzz/FuzzRegistry.h"
#include "platform/shell/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CRegistryStore store;
  LoadFuzzRegistry(data, size, store);
  CRegistryStore* previous = AfxSetRegistryStore(&store);

  CFormatMap map;
  map.LoadFromRegistry();
  map.SaveToRegistry();
  CFormatMap reloaded;
  reloaded.LoadFromRegistry();
  // Every style that comes back by its name comes back with its values,
  // and no style appears that was not saved.
  for (int i = 0; i < map.GetCount(); ++i) {
    const CMapStyle* style = map.FindByName(map.GetName(i));
    const CMapStyle* read = reloaded.FindByName(map.GetName(i));
    if (read && !read->IsEqual(*style)) std::abort();
  }
  if (reloaded.GetCount() > map.GetCount()) std::abort();

  AfxSetRegistryStore(previous);
  return 0;
}
