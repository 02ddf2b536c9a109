// The hyperlink-page data that travels in "HYPL" chunks: its memory blocks
// are handed on in whole 4096-byte steps.
#pragma once

#include "platform/base/CMemFile.h"

constexpr UINT HyperlinkGrowStep = 4096;

// Grows the data to the next whole step with zeros, so that the bytes
// after the end word carry nothing of the process's memory. An empty file
// stays empty.
void PadToHyperlinkGrowStep(CMemFile& file);
