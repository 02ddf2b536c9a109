// CPdfWriter: writes one PDF file in a single pass: every resource is
// registered first, Finish numbers and writes all objects but the page
// contents, then each page's content stream follows, then the
// cross-reference table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/vector/CExportPathDevice.h"

struct PdfXrefEntry {
  std::uint64_t offset = 0;
  bool inUse = false;
};

struct PdfPageEntry {
  int parent = 0;
  int page = 0;
  int contents = 0;
  int firstAnnotation = 0;  // indexes into the annotation list
  int endAnnotation = 0;
  std::string title;
};

struct PdfShadingRecord {
  int type = 50;
  int color1 = 0;
  int color2 = 0;
  int index = 0;
  int key = 0;  // type x 65536 + (color1 & 255) x 256 + (color2 & 255)
};

struct PdfImageRecord {
  std::vector<unsigned char> rgb;  // width x height x 3 bytes, top row first
  int width = 0;
  int height = 0;
  int key = 0;
  unsigned char mask = 0;  // pixels of 250, 250, 250 are transparent
};

struct PdfAnnotationRecord {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points
  // A page of this export (0 and up), -3 an Internet address, any other
  // negative value a file.
  int target = 0;
  std::string text;
};

struct PdfFontRecord {
  int key = 0;  // font number + (style << 24)
  char faceName[256] = {};
  int style = 0;  // bit 0 bold, bit 1 italic
  int codePage = -1;
  int firstChar = 0;
  int lastChar = 255;
  int widths[256] = {};
  int ascent = 0;
  int capHeight = 0;
  int descent = 0;
  int flags = 0;
  int fontBBox[4] = {};
  int italicAngle = 0;
  int stemV = 0;
  // Metrics the writer does not read.
  int averageWidth = 0;
  int leading = 0;
  int maximumWidth = 0;
  int averageWidth2 = 0;
  int reserved = 0;
  int xHeight = 0;
};

struct PdfEncodingRecord {
  unsigned char codePageFlag = 1;
  int codePage = 0;
  unsigned char codePageLowByte = 0;
  std::vector<std::string> glyphNames;
};

struct PdfFontFileRecord {
  std::string faceName;
  int style = 0;
  std::vector<unsigned char> data;  // the whole TrueType file
};

class CPdfWriter : public CExportPathDevice {
 public:
  CPdfWriter();
  ~CPdfWriter() override = default;

  // The number of pages; set before Open.
  void SetPageCount(int pages) { m_pageCount = pages; }
  int GetPageCount() const { return m_pageCount; }

  // Starts the file: 1, or -1 when it cannot be created.
  int Open();
  void Finish();
  // Writes the cross-reference table and publishes the file: 0, or -1
  // when the file could not be completed (any old file then stays).
  int Close();

  // Collecting phase.
  void SetPageSize(double width, double height);  // page units; 18 to 14400 points
  void SetOrigin(double x, double y);             // page units
  void SetInfo(const char* title, const char* subject, const char* author, const char* creator);
  void SetPageInfo(int page, const char* title, int firstLink, int endLink);
  void AddPattern(int number);  // fill type - 2
  void AddShading(int type, int color1, int color2);
  void AddImage(std::vector<unsigned char> rgb, int width, int height, int key, int maskFlag);
  void AddAnnotation(double x0, double y0, double x1, double y1, int target, const char* text);
  void AddFont(const PdfFontRecord& font);
  // True when the face and style are held already; the data is dropped.
  bool AddFontFile(std::vector<unsigned char> data, const char* face, int style);
  void AddEncoding(int codePage);
  bool HasPattern(int number) const;

  // Page units to PDF points, snapped.
  void ToPdfPoint(double& x, double& y) const;
  static double Snap(double value);

  // Content streams.
  void BeginPageContent();
  void EndPageContent();
  void SetColorSpace(bool plainColor);
  void SetPatternColor(const ExportColor& color, int number);
  void FillShading(int key, double x0, double yTop, double x1, double yBottom);
  using CExportPathDevice::SetDash;
  void SetDash(int style);
  // Angle in radians; size in points; flags bits 0-1 style, 4-5 outline,
  // 6-7 character spacing.
  void ShowText(double x, double y, const std::string& text, double angle, double size, int fontNumber, int flags);
  void DrawImage(int key, double angle, double width, double height, double x, double y);
  void Ellipse(double x0, double y0, double x1, double y1);
  void FillPageBackground();
  void SaveState() { Write("q\n"); }
  void RestoreState() { Write("Q\n"); }
  void SetLineWidth(double width) override;
  void Paint(int mode) override;

  // "/" and the font's name: unsafe bytes escaped, the style appended.
  static std::string FontName(const char* face, int style, int position);
  // Writes the data in base 85 between "stream" and "endstream"; answers
  // the bytes of the stream body.
  int WriteStreamData(const unsigned char* data, std::size_t length);
  static std::string FileUrl(const std::string& path);

  // The object numbers, fixed by Finish.
  struct Layout {
    int info = 1, patterns = 2, shadings = 0, fontPrograms = 0, encodings = 0, fonts = 0, helvetica = 0;
    int images = 0, annotations = 0, catalog = 0, outlineRoot = 0, outlineEntries = 0, pageTree = 0;
    int pageObjects = 0, pageContents = 0;
  };
  void LayoutObjectNumbers();
  const Layout& GetLayout() const { return m_layout; }
  const std::vector<PdfPageEntry>& GetPages() const { return m_pages; }
  // The version written in the header: 11, 12 or 13.
  int Version() const;

 private:
  void WriteHeaderOnce();
  void BeginObject();
  void EndObject();
  void ReserveObject();
  void WritePdfString(const char* key, const std::string* text);
  void WriteInfo();
  void WritePatterns();
  void WriteShadings();
  void WriteFonts();
  void WriteImages();
  void WriteAnnotations();
  void WriteOutline();
  void WritePageObjects();
  bool AnnotationIsWritten(const PdfAnnotationRecord& annotation) const;
  int FindFontPosition(int key) const;

  int m_pageCount = 1;
  std::uint64_t m_streamStart = 0;
  std::vector<PdfXrefEntry> m_xref;
  std::vector<PdfPageEntry> m_pages;
  std::vector<int> m_patterns;
  std::vector<PdfAnnotationRecord> m_annotations;
  std::vector<PdfShadingRecord> m_shadings;
  std::vector<PdfImageRecord> m_images;
  std::vector<PdfFontRecord> m_fonts;
  std::vector<PdfEncodingRecord> m_encodings;
  std::vector<PdfFontFileRecord> m_fontFiles;
  Layout m_layout;
  std::string m_title, m_subject, m_author, m_creator;
  int m_objectNumber = 1;
  int m_generation = 0;
  double m_pdfOriginX = 0;
  double m_pdfOriginY = 0;
  bool m_headerWritten = false;
  bool m_finished = false;
  int m_contentsWritten = 0;
};
