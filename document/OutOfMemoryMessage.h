// What a command says when it could not get the memory it needed (its
// dialog or a buffer): string 33197 under the program's title.
#pragma once

#include "document/LoadText.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"

inline void ShowOutOfMemoryMessage() {
  ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}
