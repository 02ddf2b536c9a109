// What a compiled resource script holds, ready to be written out as C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StringResource {
  std::uint32_t id = 0;
  std::string text;  // Windows-1252 bytes, no NUL
  std::string file;  // where the entry was written, for messages
  int line = 0;
};

struct ResourceScript {
  std::vector<StringResource> strings;  // ascending id, no id twice
};
