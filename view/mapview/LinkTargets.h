// How the map view reads a hyperlink's target text: absolute or relative,
// program and parameters, and the place a relative target resolves to.
// Every operation works on copies: the stored target never changes.
#pragma once

#include "platform/base/CString.h"

// Absolute when a ':' or two backslashes in a row come within the text's
// first length - 2 characters, or when the path policy maps the text
// (without a leading double quote) without a base.
bool IsAbsoluteLinkTarget(const CString& target);

// A program link's file and parameters: after a leading double quote the
// file runs to the next one and the parameters start one character after
// it; otherwise the file runs to the first blank and the parameters follow
// it. A quote that is never closed makes the whole text the file.
void SplitProgramTarget(const CString& target, CString& file, CString& parameters);

// A relative target below the document's folder (folder "\" target); the
// target as it is when the folder is empty or the target is absolute.
CString ResolveLinkTarget(const CString& folder, const CString& target);

// Opens a link to another program or file. A relative target is the file
// with no parameters; an absolute one is split. The file opens as the
// launcher judges it (a program asks the user first and gets the
// parameters as its arguments, never through a shell); when that fails for
// another reason than the user's refusal the folder's search of the file is
// tried. Returns 0, or the errno value that says why nothing opened.
int OpenProgramLink(const CString& folder, const CString& target);
