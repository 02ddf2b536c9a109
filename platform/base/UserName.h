// The name the user is logged on with.
#pragma once

#include "platform/base/WinTypes.h"

// Copies the login name and its terminating zero into buffer. *size is the
// buffer's size on entry and the bytes copied, terminator included, on
// return. FALSE when the system knows no name, or when the buffer is too
// small (then *size is the size needed and the buffer is left alone).
BOOL GetUserName(LPSTR buffer, LPDWORD size);
