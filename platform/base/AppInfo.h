// Where the program runs from and the version record compiled into it.
#pragma once

#include "platform/base/CString.h"

// The executable's full path, empty when the system cannot tell.
CString AfxGetModuleFileName();

// The executable's folder with a trailing '/', or the folder set for testing.
CString AfxGetModuleFolder();

// Makes AfxGetModuleFolder return `folder` (a '/' is added when missing);
// nullptr or an empty folder goes back to the executable's. The module file
// name is not affected.
void AfxSetModuleFolderForTesting(const char* folder);

// A value of the version record: "ProductVersion" and "FileVersion" (four
// numbers, "1.0.0.0"), "ProductName", "CompanyName", "FileDescription",
// "LegalCopyright". Keys match exactly; an unknown key gives "".
CString AfxGetVersionString(const char* key);
