// Platform-internal: the backend that draws on a printer or a PDF file
// through the toolkit's printer, keeping vectors and text as they are.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/PrinterTypes.h"

class CSafeSaveFile;
class QPainter;
class QPrinter;

class PrinterBackend : public GdiBackend {
 public:
  // A printer from the system (CUPS) by name, or the PDF-file printer;
  // null when there is no such device. devMode fields it marks apply.
  static std::unique_ptr<PrinterBackend> Create(const std::string& device, const DEVMODE* devMode, bool infoOnly);
  ~PrinterBackend() override;

  int DeviceCaps(int index) const override;
  bool IsPrinting() const override { return m_jobOpen; }

  void Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush, const GdiPathData& outline,
             const GdiStroke* pen, const GdiPaint* penPaint, const CRegionData* clip) override;
  bool Blt(const GdiBlt& blt, const CRegionData* clip) override;
  COLORREF SetPixel(int x, int y, COLORREF color, const CRegionData* clip) override;
  void Coverage(const BYTE* alpha, std::ptrdiff_t stride, int width, int height, int x, int y, COLORREF color,
                const CRegionData* clip) override;
  bool Glyphs(const CRealizedFont& font, double x, double y, std::string_view text, const int* deviceAdvances,
              int charExtra, COLORREF color, const CRegionData* clip, const GdiAffine& turn) override;

  int StartDoc(const DOCINFO& info);
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  bool JobOpen() const { return m_jobOpen; }
  void SetDefaultOutput(const std::string& path) { m_defaultOutput = path; }

  // Page geometry in device pixels.
  int PhysicalWidth() const { return m_physicalWidth; }
  int PhysicalHeight() const { return m_physicalHeight; }
  int OffsetX() const { return m_offsetX; }
  int OffsetY() const { return m_offsetY; }

 private:
  PrinterBackend() = default;
  void ApplySettings(const DEVMODE* devMode);
  void ComputeGeometry();
  void SetFixedMargins(bool landscape);
  // The painter of the open page with the clip set, or null.
  QPainter* Page(const CRegionData* clip);
  void Discard();
  // Copies what the printer wrote into the output and commits it.
  bool PublishOutput();
  void RemoveScratch();

  std::unique_ptr<QPrinter> m_printer;
  std::unique_ptr<QPainter> m_painter;
  bool m_pdf = false;
  // A virtual printer: paper, resolution and margins are its own.
  bool m_fixedGeometry = false;
  RECT m_margins{0, 0, 0, 0};
  double m_marginDpi = 600.0;
  bool m_infoOnly = false;
  bool m_jobOpen = false;
  bool m_pageOpen = false;
  bool m_failed = false;
  int m_pages = 0;
  std::string m_defaultOutput;
  std::unique_ptr<CSafeSaveFile> m_output;  // the file the job finishes as
  std::string m_partialPath;                // where the printer writes until EndDoc
  int m_physicalWidth = 0;
  int m_physicalHeight = 0;
  int m_offsetX = 0;
  int m_offsetY = 0;
};
