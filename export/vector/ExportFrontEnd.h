// The flat calls through which the EPS and PDF exports drive the vector
// writers: the PostScript ones work on the one program-wide writer, the PDF
// ones on the one PDF writer of a running PDF export.
#pragma once

#include <vector>

#include "export/vector/CPdfWriter.h"
#include "export/vector/CPostScriptWriter.h"
#include "export/vector/ExportRecords.h"

// The program-wide PostScript writer ("pswrite").
CPostScriptWriter& PsExportWriter();
// Replaces it with a fresh one, as at program start (for tests).
void PsExportResetWriter();

void PsExportSetTextScale(double scale);
void PsExportAddGlyph(int key, const ExportGlyph& glyph);
void PsExportSelectEps();
void PsExportSelectDocument();
void PsExportSetOptions(bool hatchLines, bool gradientBands, bool type3Fonts);
void PsExportSetFileName(const char* path);
void PsExportAddColor(int red, int green, int blue);
void PsExportSetFont(int key, const ExportFont& font);
void PsExportSetPageGeometry(double originX, double originY, double width, double height);
void PsExportSetScale(double scale);
// 0, or -1 when the file cannot be created.
int PsExportBeginDocument();
// 0, or -1 when the file could not be completed; nothing then replaces an
// old file.
int PsExportEndDocument();
void PsExportBeginPage();
void PsExportEndPage();
void PsExportFillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4);
void PsExportFillPath(CExportPath& path, CExportPaintRecord& paint);
void PsExportStrokePath(CExportPath& path, CExportPaintRecord& paint);
void PsExportLineEnd(const std::vector<CExportPathPoint>& points, int code, int color, int weight);
// Angle in degrees.
void PsExportText(double x, double y, const char* text, double angle, int flags);
void PsExportSelectFont(int fontNumber, double size, int style);
void PsExportSetColor(int color);
// Converts the record's placement to points, in place, and draws it.
void PsExportImage(CExportImage& image);

// The writer of the running PDF export, or null.
CPdfWriter* PdfExportWriter();
// 1, -1 when the file cannot be created, 2 when a PDF export runs already.
int PdfExportOpen(const char* path, short pageCount);
void PdfExportFinish();
// 0, or -1 when there is no writer or the file could not be completed.
int PdfExportClose();
void PdfExportSetInfo(const char* title, const char* subject, const char* author, const char* creator);
void PdfExportSetPageInfo(int page, const char* title, int firstLink, int endLink);
void PdfExportSetPageSize(double width, double height);
void PdfExportSetScale(double scale);
void PdfExportSetOrigin(double x, double y);
void PdfExportAddColor(int red, int green, int blue);
void PdfExportAddFont(const PdfFontRecord& font);
bool PdfExportAddFontFile(std::vector<unsigned char> data, const char* face, int style);
void PdfExportAddEncoding(int codePage);
void PdfExportAddPattern(int patternNumber);
void PdfExportAddShading(int type, int color1, int color2);
void PdfExportAddImage(std::vector<unsigned char> rgb, int width, int height, int key, int kind);
// Corners in page units.
void PdfExportAddAnnotation(double x0, double y0, double x1, double y1, int target, const char* text);
void PdfExportBeginPage();
void PdfExportEndPage();
void PdfExportFillBackground(int red, int green, int blue);
void PdfExportFillQuad(int color, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4);
void PdfExportFillPath(CExportPath& path, CExportPaintRecord& paint);
void PdfExportStrokePath(CExportPath& path, CExportPaintRecord& paint);
void PdfExportLineEnd(const std::vector<CExportPathPoint>& points, int code, int color, int weight);
// Angle in radians, size in points; style bits 0-1 bold and italic, 4-5
// outline, 6-7 character spacing.
void PdfExportText(double x, double y, const char* text, double angle, int fontNumber, double size, int color,
                   int style);
// Corner in page units, size in tenths of a millimetre (negative to
// mirror), angle in radians.
void PdfExportDrawImage(int key, double x, double y, double width, double height, double angle);
void PdfExportSetTextScale(double scale);
