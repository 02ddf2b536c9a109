// POSITION, the opaque cursor with which lists and maps are walked.
#pragma once

// Callers only store a POSITION, pass it back and compare it with nullptr;
// what it points to is private to the collection that gave it out.
using POSITION = struct __POSITION*;
