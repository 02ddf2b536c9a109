// The login name, from the password database with the environment as the
// fallback for accounts it does not list (containers, some remote logins).
#include "platform/base/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

BOOL GetUserName(LPSTR buffer, LPDWORD size) {
  if (!size) return FALSE;
  std::string name;
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  if (name.empty()) {
    if (const char* user = std::getenv("USER")) name = user;
  }
  if (name.empty()) return FALSE;
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = needed;
  return TRUE;
}
