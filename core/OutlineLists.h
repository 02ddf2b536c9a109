// List operations of the outline view and the numbered-outline import:
// numbering levels and cutting a list of widths at an offset.
#pragma once

#include "platform/base/CArray.h"

// The level of a topic numbered current ("1.2.3") that follows one numbered
// previous: at most one deeper than previous, and no deeper than current's
// own count of non-empty digit groups.
int OutlineNumberLevel(const char* previous, const char* current);

// Cuts widths so that they add up to offset: the entry in which offset falls
// is shortened to end there and the entries after it are dropped; an offset
// past the total appends the rest. Returns the new count.
int FindSlotByOffset(CArray<int, int>& widths, int offset);
