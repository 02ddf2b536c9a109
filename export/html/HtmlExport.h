// The web-page export: each chosen page of a map becomes an HTML page with a
// picture of the page, an image map of the objects' links and back/next
// navigation, optionally with the documents the pages link to, in a folder
// of its own with a desktop link beside it.
#pragma once

#include "document/DocumentServices.h"
#include "export/pictures/CPictureExportServices.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CPlexarDoc;
class IProgressStepper;
struct CHtmlExportOptions;

// The twelve options one export leaves for the next, for the rest of the run.
struct CHtmlRememberedOptions {
  int PictureFormat = 0;
  int Quality = 75;
  int Mode = 0;
  int UseZoom = 0;
  int OriginalSize = 1;
  int Width = 200;
  int Height = 200;
  COLORREF Background = RGB(255, 255, 255);
  int ObjectHyperlinks = 1;
  int PageLinks = 1;
  int LinkedDocuments = 1;
  int CreateFolder = 1;
};
CHtmlRememberedOptions& RememberedHtmlOptions();
// For tests: the options as at the start of the run.
void ResetRememberedHtmlOptionsForTesting();

// Writes bitmap as a GIF (format 0), JPEG (1, at quality) or PNG (2)
// file; false when no complete file was written.
bool WriteBitmapInFormat(const CString& path, HBITMAP bitmap, int format, int quality, IProgressStepper* progress);
// Saves a bitmap as an indexed picture of at most 256 colours, its format
// chosen by the file name's extension; false when it was not written.
bool WriteBitmapAsIndexedImage(const CString& path, HBITMAP bitmap, IProgressStepper* progress);

// What stopped WriteHtmlPages: the file, and whether its writer has
// already told the user.
struct CHtmlWriteFailure {
  CString file;
  bool reported = false;
};

// Writes the pages and pictures of options.PagePositions of document, the
// pictures through the picture writers of services: target names the first
// page file, title is the name the pages are linked under. Appends every
// file written to options.FilesWritten. False at the first file that could
// not be written, described in *failure.
bool WriteHtmlPages(IExportServices& services, CPlexarDoc& document, const CString& target, const CString& title,
                    CHtmlExportOptions& options, CHtmlWriteFailure* failure);

// The desktop's shortcut to target: a desktop-entry link file at linkPath
// (written in one step), shown as description. 0 when written, negative
// when not.
long CreateShellLink(const CString& target, const CString& linkPath, const CString& description);

// The export services of the application: the picture writers and the
// web-page export, which draws its pictures through them.
class CHtmlExportServices : public CPictureExportServices {
 public:
  BOOL ExportHtml(CPlexarDoc& document, LPCTSTR path) override;
};
