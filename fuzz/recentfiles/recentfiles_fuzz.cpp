// Fuzz target: the recent-file list read from a settings file of arbitrary
// bytes, as another program or a hand edit may leave it, then shown as the
// File menu shows it: each entry's display name, cut to the menu's width,
// with and without the current folder taken off. A display name is never
// longer than its entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/shell/CRecentFileList.h"
#include "platform/shell/Profile.h"
#include "platform/shell/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t{1} << 20)) return 0;
  CRegistryStore store;
  ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size), store);
  CRegistryStore* previous = AfxSetRegistryStore(&store);
  CProfileSettings& profile = AfxGetProfile();
  profile.SetRegistryKey("Brightfold");
  profile.SetProfileName("Tessivo");
  CRecentFileList list(0xE110, "Recent File List", "File%d", 4, 30);
  list.ReadList();
  static const char kFolder[] = "C:\\Maps";
  for (int i = 0; i < list.GetSize(); ++i) {
    for (bool atLeastName : {false, true}) {
      CString name;
      if (list.GetDisplayName(name, i, kFolder, sizeof kFolder - 1, atLeastName) &&
          name.GetLength() > list[i].GetLength())
        std::abort();
      list.GetDisplayName(name, i, nullptr, 0, atLeastName);
    }
  }
  AfxSetRegistryStore(previous);
  return 0;
}
