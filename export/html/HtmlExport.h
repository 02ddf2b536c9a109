// The web-page export: each chosen page of a map becomes an HTML page with a
// picture of the page, an image map of the objects' links and back/next
// navigation, optionally with the documents the pages link to, in a folder
// of its own with a desktop link beside it.
#pragma once

#include "document/DocumentServices.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CPictureExportRequest;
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

// Draws a page picture for the export: the request's page in the picture
// format (0 GIF, 1 JPEG, 2 PNG), filling the request's origin and scale.
// False when nothing complete was written.
class IHtmlPictureWriter {
 public:
  virtual ~IHtmlPictureWriter() = default;
  virtual bool WritePicture(CPlexarDoc& document, const CString& path, CPictureExportRequest& request, int format,
                            int quality, IProgressStepper* progress) = 0;
};
// Installs a writer (null: the built-in one, which renders with
// RenderMapToBitmap and writes with WriteBitmapInFormat); answers the one
// installed before.
IHtmlPictureWriter* SetHtmlPictureWriter(IHtmlPictureWriter* writer);

// Writes bitmap as a GIF (format 0), JPEG (1, at quality) or PNG (2)
// file; false when no complete file was written.
bool WriteBitmapInFormat(const CString& path, HBITMAP bitmap, int format, int quality, IProgressStepper* progress);
// Saves a bitmap as an indexed picture of at most 256 colours, its format
// chosen by the file name's extension; false when it was not written.
bool WriteBitmapAsIndexedImage(const CString& path, HBITMAP bitmap, IProgressStepper* progress);

// Writes the pages and pictures of options.PagePositions of document:
// target names the first page file, title is the name the pages are linked
// under. Appends every file written to options.FilesWritten. False at the
// first file that could not be written, whose path goes to *failedFile.
bool WriteHtmlPages(CPlexarDoc& document, const CString& target, const CString& title, CHtmlExportOptions& options,
                    CString* failedFile);

// The desktop's shortcut to target: a desktop-entry link file at linkPath
// (written in one step), shown as description. 0 when written, negative
// when not.
long CreateShellLink(const CString& target, const CString& linkPath, const CString& description);

class CHtmlExportServices : public IExportServices {
 public:
  BOOL ExportHtml(CPlexarDoc& document, LPCTSTR path) override;
};
