// The operating system's version record as the program reads it once at
// start: this system always reports an NT platform of a fixed version.
#pragma once

#include "platform/base/WinTypes.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// 148 bytes, as callers size the record.
struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFO) == 148);

// Fills the record; FALSE, leaving it alone, when its size field is not
// the record's size.
BOOL GetVersionEx(OSVERSIONINFO* info);
