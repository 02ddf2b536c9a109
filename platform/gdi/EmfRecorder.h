// The metafile device: a CDC backend that writes what is drawn on it as
// enhanced metafile records, closed into an HENHMETAFILE.
#pragma once

#include "platform/gdi/EnhMetaFile.h"

// A DC recording into a new metafile. Its size and resolution are the
// reference DC's (the screen's when null); frame, in 0.01 mm, sets the
// picture's frame, otherwise the drawn bounds do. With a file name the file
// is created now and written on closing. description, when not null, is
// "application\0picture\0\0" and must end with its two nulls.
HDC CreateEnhMetaFile(HDC reference, LPCSTR fileName, const RECT* frame, LPCSTR description);
// Ends the recording, deletes the DC and answers the metafile; null when
// its file cannot be written.
HENHMETAFILE CloseEnhMetaFile(HDC dc);
