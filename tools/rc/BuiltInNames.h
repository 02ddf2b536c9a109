// Names a script may use without defining them: window, dialog and control styles, virtual keys, dialog ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The value of a predefined name, or nullopt when the name is not one.
std::optional<std::uint32_t> BuiltInValue(const std::string& name);

// Whether the table is in the order the lookup's binary search needs.
bool BuiltInNamesAreSorted();
