// MatchWildcard: matching a text against a pattern with "*" and "?".
#pragma once

// True when text matches pattern byte by byte, case-sensitive: "*" matches
// any run (also an empty one), "?" any one character, and a backslash before
// "*" or "?" makes it literal.
bool MatchWildcard(const char* pattern, const char* text);
