// JPEG coding over libjpeg in memory, with its fatal errors turned into
// return values, and the RGB-buffer writer of the exports.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// Decodes a JPEG. begin(width, height, components) is called once the size
// is known (1 for grey, 3 for RGB) and answers false to stop; row(y) then
// gives where each decoded row, top row first, is to go (width x components
// bytes). False on any error, with libjpeg's message in *error when given.
bool DecodeJpeg(const BYTE* data, std::size_t size, const std::function<bool(int, int, int)>& begin,
                const std::function<BYTE*(int)>& row, std::string* error = nullptr);

// Encodes top-down rows of width x components bytes (3: red, green, blue;
// 1: grey) at the quality (1 to 100) with baseline tables. False on error.
bool EncodeJpeg(const std::function<const BYTE*(int)>& row, int width, int height, int components, int quality,
                std::vector<BYTE>& out, std::string* error = nullptr);

// Writes rows of red, green, blue bytes (top row first, no gaps) as a JPEG
// file, in colour or as grey (0.299 red + 0.587 green + 0.114 blue). False
// for a null buffer, a size outside the limits or any failure, which is
// also shown in a message box; an old file stays as it was then.
bool WriteJpegFromBuffer(const char* fileName, const BYTE* pixels, int width, int height, bool color, int quality);
