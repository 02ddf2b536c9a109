// The settings the export commands keep for the process, and the writers
// of other layers they reach through a registration: the presentation and
// the outline writers.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CPlexarDoc;

// What the picture, EPS and PDF exports remember between two exports until
// the program ends; never written to the registry.
struct CPictureExportSettings {
  // The Graphic File dialog's entry, from 1 (0: the first entry).
  int typeIndex = 0;
  // 0 the whole page, 1 all objects, 2 the selected objects.
  int objectsMode = 2;
  int originalSize = 1;
  int useViewZoom = 1;
  int width = 200;
  int height = 200;
  int bitCount = 24;
  int jpegQuality = 75;
  int showPreview = 1;
  int epsObjectsMode = 0;
  // Hatch lines and gradient bands; the dialog sets both from one box.
  BYTE epsAiPatterns[2] = {0, 0};
  BYTE epsEmbedFonts = 0;
  int pdfObjectsMode = 0;
  BYTE pdfEmbedFonts = 0;
};
CPictureExportSettings& RememberedPictureExportSettings();
// Back to the start values, as a new process has them.
void ResetPictureExportSettingsForTesting();

// The presentation writer ("Exporting presentations"): writes every page
// of document to path; FALSE when it could not, having said so.
class IPresentationExportWriter {
 public:
  virtual ~IPresentationExportWriter() = default;
  virtual BOOL ExportPresentation(const CString& path, CPlexarDoc& document) = 0;
};
// Each answers the writer registered before; null: the format is not
// available, and its commands say so and write nothing.
IPresentationExportWriter* SetPresentationExportWriter(IPresentationExportWriter* writer);
IPresentationExportWriter* GetPresentationExportWriter();

// The outline writers of the map operations: the whole document's outline
// as text (kind 0), RTF (1) or HTML (2); FALSE when nothing was written.
class IOutlineExportWriter {
 public:
  virtual ~IOutlineExportWriter() = default;
  virtual BOOL ExportOutline(CPlexarDoc& document, int kind, const CString& path) = 0;
};
IOutlineExportWriter* SetOutlineExportWriter(IOutlineExportWriter* writer);
IOutlineExportWriter* GetOutlineExportWriter();
