// Fuzzes the stored list of the user's own topical sets: any value splits
// within its length into at most the cap of non-empty paths, and the list
// written back splits to the same paths.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dialogs/CustomLibraryList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input, so that a read past the value is caught.
  const std::vector<BYTE> value(data, data + size);
  const std::vector<CString> paths = custom_libraries::Split(value.empty() ? nullptr : value.data(), value.size());
  if (static_cast<int>(paths.size()) > custom_libraries::kMaxPaths) std::abort();
  for (const CString& path : paths)
    if (path.IsEmpty()) std::abort();
  const std::vector<BYTE> joined = custom_libraries::Join(paths);
  const std::vector<CString> again = custom_libraries::Split(joined.empty() ? nullptr : joined.data(), joined.size());
  if (again.size() != paths.size()) std::abort();
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (again[i] != paths[i]) std::abort();
  return 0;
}
