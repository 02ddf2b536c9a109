// The user's own topical sets of the central-theme page: library paths kept
// in the registry value "CUSTOM_LIBS" (binary), each path followed by one
// zero byte, an empty list stored with length 0.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace custom_libraries {

inline constexpr const char* kKey = "Software\\Brightfold\\Tessivo";
inline constexpr const char* kValue = "CUSTOM_LIBS";
// More paths than anyone adds by hand; the rest of a larger value is
// ignored.
inline constexpr int kMaxPaths = 256;

// The paths of a value, split within its size only: a last path without its
// zero byte still counts, empty entries are skipped, at most kMaxPaths.
std::vector<CString> Split(const BYTE* data, std::size_t size);
// The value for paths: each path and one zero byte.
std::vector<BYTE> Join(const std::vector<CString>& paths);

// The stored paths; none when the key or the value is missing.
std::vector<CString> Read();
// Creates the key when missing; writes nothing when it cannot.
void Write(const std::vector<CString>& paths);

}  // namespace custom_libraries
