// MatchWildcard: "*" and "?" patterns with backslash escapes.
#include "storage/MatchWildcard.h"

namespace {

// A backslash makes only a following "*" or "?" literal; before anything
// else it is an ordinary character.
bool IsEscape(const char* p) { return p[0] == '\\' && (p[1] == '*' || p[1] == '?'); }

}  // namespace

bool MatchWildcard(const char* pattern, const char* text) {
  if (pattern == nullptr || text == nullptr) return false;
  const char* p = pattern;
  const char* t = text;
  // The place after the last asterisk and the text position it was tried
  // from: a mismatch retries there one character later, so "*" can take
  // any run.
  const char* starPattern = nullptr;
  const char* starText = nullptr;
  while (*t != '\0') {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      starPattern = p;
      starText = t;
      continue;
    }
    const bool escaped = IsEscape(p);
    const char want = escaped ? p[1] : *p;
    if (want != '\0' && ((*p == '?' && !escaped) || want == *t)) {
      p += escaped ? 2 : 1;
      ++t;
    } else if (starPattern != nullptr) {
      p = starPattern;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}
