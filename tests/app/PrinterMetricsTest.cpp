// The printer metrics the application derives from its printer: the
// conversion to tenths of a millimetre, a printer with margins, the
// orientation and scale it sets, and no printer at all.
#include <gtest/gtest.h>

#include "app/shell/CPlexarApp.h"
#include "app/shell/PrinterMetrics.h"
#include "platform/gdi/Printer.h"

namespace {

TEST(PrinterMetrics, DevicePixelsBecomeTruncatedTenthsOfAMillimetre) {
  CPrinterGeometry geometry;
  geometry.dpiX = geometry.dpiY = 600;
  geometry.offset = {100, 150};
  geometry.physical = {5100, 6600};
  geometry.printable = {4875, 6375};
  const CPrinterMetrics m = ComputePrinterMetrics(geometry);
  // 100 / 600 * 254 = 42.33.
  EXPECT_EQ(m.marginLeft, 42);
  EXPECT_EQ(m.marginTop, 63);
  // 125 px and 75 px.
  EXPECT_EQ(m.marginRight, 52);
  EXPECT_EQ(m.marginBottom, 31);
  EXPECT_EQ(m.paperWidth, 2159);
  EXPECT_EQ(m.paperHeight, 2794);
  // (5000 / 600 * 254 = 2116.67) - 52.
  EXPECT_EQ(m.printableWidth, 2064);
  // (6450 / 600 * 254 = 2730.5) - 31.
  EXPECT_EQ(m.printableHeight, 2699);
  EXPECT_EQ(m.largestMargin, 63);
  EXPECT_EQ(ComputePrinterMetrics(CPrinterGeometry{}).paperWidth, 0);
}

class PrinterSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    CVirtualPrinter printer;
    printer.name = "Metrics Printer";
    printer.paper = {5100, 6600};
    printer.margins = {100, 150, 125, 75};
    AddVirtualPrinter(printer);
  }
  void TearDown() override { RemoveVirtualPrinter("Metrics Printer"); }
  // Makes device the application's printer, printing scaled or not.
  void Choose(const char* device, SHORT scale = 100) {
    DEVMODE mode{};
    GetPrinterDefaults(device, &mode);
    mode.dmScale = scale;
    m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, device, "FILE:", false), CreateDevModeHandle(mode));
  }
  SHORT StoredScale() {
    DEVMODE mode{};
    EXPECT_TRUE(ReadDevMode(m_app.m_hDevMode, &mode));
    return mode.dmScale;
  }

  CPlexarApp m_app;
};

TEST_F(PrinterSettings, MetricsFollowThePrinterAndItsOrientation) {
  Choose("Metrics Printer");
  m_app.UpdatePrinterMetrics(FALSE);
  const CPrinterMetrics& m = m_app.GetPrinterMetrics();
  EXPECT_EQ(m.marginLeft, 42);
  EXPECT_EQ(m.marginTop, 63);
  EXPECT_EQ(m.paperWidth, 2159);
  EXPECT_EQ(m.orientation, 1);
  EXPECT_EQ(m.scale, 100);

  m_app.SetPrinterOrientation(2, 100);
  EXPECT_EQ(m.orientation, 2);
  EXPECT_EQ(m.paperWidth, 2794);
  // Turned to the left, the sheet's top edge is on the left.
  EXPECT_EQ(m.marginLeft, 63);
  // The same values again recompute nothing.
  m_app.m_PrinterMetrics.paperWidth = -7;
  m_app.SetPrinterOrientation(2, 100);
  EXPECT_EQ(m.paperWidth, -7);
}

TEST_F(PrinterSettings, ScaleOfZeroOrLessIsStoredAsAHundredOnlyForAScalingPrinter) {
  for (int scale : {0, -5}) {
    Choose("Metrics Printer", 50);
    m_app.UpdatePrinterMetrics(FALSE);
    m_app.SetPrinterOrientation(1, scale);
    EXPECT_EQ(StoredScale(), 100) << scale;
    EXPECT_EQ(m_app.GetPrinterMetrics().scale, 100) << scale;
  }
  Choose("Metrics Printer", 0);
  m_app.UpdatePrinterMetrics(FALSE);
  m_app.SetPrinterOrientation(2, 80);
  EXPECT_EQ(StoredScale(), 0);
}

TEST_F(PrinterSettings, NoPrinterGivesZeros) {
  Choose("No Such Printer 5d1e");
  m_app.UpdatePrinterMetrics(FALSE);
  const CPrinterMetrics& m = m_app.GetPrinterMetrics();
  EXPECT_EQ(m.paperWidth, 0);
  EXPECT_EQ(m.printableHeight, 0);
  EXPECT_EQ(m.marginLeft, 0);
  EXPECT_EQ(m.largestMargin, 0);
  EXPECT_EQ(m.orientation, 0);
}

}  // namespace
