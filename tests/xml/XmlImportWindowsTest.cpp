// The windows of an XML import: the status window's clock and the result
// dialog with its statistics and warnings.
#include <gtest/gtest.h>

#include <map>

#include "platform/base/TestClock.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "resources/resource.h"
#include "tests/xml/XmlReaderFixture.h"
#include "xml/reader/CXMLStatusDlg.h"

namespace {

// The buffer starts zeroed, so a control that yields no text compares as an empty string. Text
// beyond 4095 characters is cut, which bounds what a test can compare.
std::string ItemText(HWND dialog, int id) {
  char text[4096] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

class XmlImportWindowsTest : public XmlReaderTest {
 protected:
  // The test clock replaces the application's clock for the life of the fixture. Members are built
  // before this body runs, so the address handed over is that of a live object.
  XmlImportWindowsTest() { m_PreviousClock = AfxSetClock(&m_Clock); }
  // The previous clock goes back in before m_Clock is destroyed, so no later test reads a dead
  // clock.
  ~XmlImportWindowsTest() override { AfxSetClock(m_PreviousClock); }

  CTestClock m_Clock;
  IClock* m_PreviousClock = nullptr;
  UiTestDriver m_Driver;
};

TEST_F(XmlImportWindowsTest, TheStatusClockCarriesAtSixtyAndStopsAtTheEndOfADay) {
  CXMLStatusDlg status;
  ASSERT_TRUE(status.CreateStatus(nullptr));
  status.StartClock();
  EXPECT_EQ(ItemText(status.GetSafeHwnd(), IDC_XML_TIME), "00:00:00");
  struct Case {
    std::uint64_t seconds;
    const char* shown;
  } const cases[] = {{59, "00:00:59"}, {3723, "01:02:03"}, {86399, "23:59:59"}, {90000, "23:59:59"}};
  for (const Case& c : cases) {
    // The extra 999 milliseconds check that part seconds are dropped: 59999 ms still shows 59
    // seconds. 3723 is 3600 + 2 * 60 + 3, and 90000 lies past 86399, so the display holds at
    // 23:59:59.
    m_Clock.SetMilliseconds(c.seconds * 1000 + 999);
    status.UpdateClock(true);
    EXPECT_EQ(ItemText(status.GetSafeHwnd(), IDC_XML_TIME), c.shown) << c.seconds;
  }
  status.SetCaption(" Parsing XML file... ");
  status.SetLine("Current line:       1000");
  EXPECT_EQ(ItemText(status.GetSafeHwnd(), IDC_XML_STATUS_LINE), "Current line:       1000");
}

TEST_F(XmlImportWindowsTest, TheResultShowsTheStatisticsAndEmptiesTheWarnings) {
  CXmlImportStatistics statistics;
  statistics.hours = 1;
  statistics.minutes = 2;
  statistics.seconds = 3;
  statistics.lineCount = 1234;
  statistics.pageCount = 2;
  statistics.shapeCount = 7;
  statistics.warningCount = 2;
  statistics.invalidCount = 1;
  statistics.templateUsed = true;
  statistics.documentTitle = "Plan";
  std::string warnings = "WARNING: one.Line: 3\r\nWARNING: two.Line: 9\r\n";
  std::map<int, std::string> shown;
  // The answer must be queued before DoModal, which blocks until the dialog ends. The controls
  // exist just while the dialog runs, so their texts are copied into the map here and compared
  // afterwards.
  m_Driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&shown](HWND dialog, const CString&) -> INT_PTR {
    for (int id : {IDC_XML_TIME, IDC_XML_TOTAL_LINES, IDC_XML_STATE, IDC_XML_DOCUMENT, IDC_XML_PAGES, IDC_XML_SHAPES,
                   IDC_XML_LINES, IDC_XML_TEMPLATE, IDC_XML_WARNING_COUNT, IDC_XML_INVALID, IDC_XML_WARNINGS})
      shown[id] = ItemText(dialog, id);
    return IDOK;
  });
  CXMLResultDlg dialog(nullptr, statistics, warnings);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown[IDC_XML_TIME], "01:02:03");
  // One lineCount feeds two controls, this one and IDC_XML_LINES.
  EXPECT_EQ(shown[IDC_XML_TOTAL_LINES], "1234");
  EXPECT_EQ(shown[IDC_XML_LINES], "1234");
  EXPECT_EQ(shown[IDC_XML_STATE], "error");
  EXPECT_EQ(shown[IDC_XML_DOCUMENT], "Plan");
  EXPECT_EQ(shown[IDC_XML_PAGES], "2");
  EXPECT_EQ(shown[IDC_XML_SHAPES], "7");
  EXPECT_EQ(shown[IDC_XML_TEMPLATE], "YES");
  EXPECT_EQ(shown[IDC_XML_WARNING_COUNT], "2");
  EXPECT_EQ(shown[IDC_XML_INVALID], "1");
  EXPECT_EQ(shown[IDC_XML_WARNINGS], "WARNING: one.Line: 3\r\nWARNING: two.Line: 9\r\n");
  // The dialog works on the caller's string by reference. The text was copied from the control
  // before the string was found empty.
  EXPECT_TRUE(warnings.empty());
}

TEST_F(XmlImportWindowsTest, ShapesReportTheirLinesForTheStatusWindow) {
  std::string shapes;
  for (int line = 0; line < 3; ++line) shapes += "<Shapes><Shape Type='Shape'/></Shapes>\n";
  EXPECT_TRUE(Parse(Document("<Pages><Page>\n" + shapes + "</Page></Pages>")));
  EXPECT_EQ(m_Builder.statusLines, (std::vector<int>{4, 5, 6}));
}

}  // namespace
