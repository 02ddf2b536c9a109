// Writes a ResourceScript as the C++ source file that is compiled into the program.
#pragma once

#include <string>

#include "tools/rc/ResourceScript.h"

// The whole file text; the same script always gives the same bytes.
// scriptName appears only in the heading comment.
std::string EmitResourceSource(const ResourceScript& script, const std::string& scriptName);

// text as the body of a C++ string literal (without the quotes).
std::string CppStringBody(const std::string& text);
