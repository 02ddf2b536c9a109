// The fixed version record of the operating system.
#include "platform/base/OsVersion.h"

#include <cstring>

BOOL GetVersionEx(OSVERSIONINFO* info) {
  // The caller must set dwOSVersionInfoSize to 148 before the call; a null record or any other
  // size returns FALSE with nothing written.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}
