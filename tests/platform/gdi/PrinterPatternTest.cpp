// Pattern brushes on paper: the brush origin set on a printer DC places
// the pattern's phase as it does on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printer.h"
#include "tests/support/ExternalTools.h"

namespace fs = std::filesystem;

namespace {

// Prints one band of an 8 x 8 pattern whose only white pixels are column 0,
// with the brush origin at originX, and renders the band's first 16 device
// pixels at the printer's own 600 dpi. Empty when anything fails.
std::string PrintPatternRow(const fs::path& folder, int originX) {
  const std::string file = (folder / "pattern.pdf").string();
  DEVMODE dm{};
  dm.dmSize = sizeof(DEVMODE);
  dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmPrintQuality = 600;
  CDC cdc;
  if (!cdc.Attach(CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, &dm))) return {};
  DOCINFO info{sizeof(DOCINFO), "Pattern", file.c_str(), nullptr, 0};
  if (StartDoc(cdc, &info) <= 0 || StartPage(cdc) <= 0) return {};
  BYTE rows[16] = {};
  for (int i = 0; i < 8; ++i) rows[i * 2] = 0x80;
  CBitmap pattern;
  if (!pattern.CreateBitmap(8, 8, 1, 1, rows)) return {};
  CBrush brush(&pattern);
  cdc.SetTextColor(RGB(0, 0, 0));
  cdc.SetBkColor(RGB(255, 255, 255));
  cdc.SetBrushOrg(originX, 0);
  brush.UnrealizeObject();
  const RECT band{600, 600, 664, 616};
  cdc.FillRect(&band, &brush);
  if (EndPage(cdc) <= 0 || EndDoc(cdc) <= 0) return {};
  // The printable origin lies at the paper's corner for the PDF printer, so
  // device pixel x is rendered pixel x at the same resolution.
  const std::string base = (folder / "pattern").string();
  externaltools::Run("pdftoppm -r 600 -gray -x 600 -y 604 -W 16 -H 1 -singlefile '" + file + "' '" + base + "'");
  std::ifstream pgm(base + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  if (!(pgm >> magic >> width >> height >> maxValue) || magic != "P5" || width != 16) return {};
  pgm.get();
  std::string pixels(16, '\0');
  pgm.read(pixels.data(), 16);
  std::string row;
  for (char c : pixels) row += static_cast<unsigned char>(c) > 127 ? 'W' : '.';
  return row;
}

}  // namespace

TEST(PrinterPattern, BrushOriginShiftsThePatternPhase) {
  if (!externaltools::Have("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const fs::path folder = fs::path(testing::TempDir()) / "printer-pattern-origin";
  fs::remove_all(folder);
  fs::create_directories(folder);
  EXPECT_EQ(PrintPatternRow(folder, 0), "W.......W.......");
  EXPECT_EQ(PrintPatternRow(folder, 3), "...W.......W....");
  fs::remove_all(folder);
}
