// The recording device context, the window-extent query, and finding a
// Windows metafile's own window extent.
#include <gtest/gtest.h>

#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/WinMetaFile.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A metafile header of the given size in words, then the records.
std::vector<BYTE> Wmf(const std::vector<BYTE>& records) {
  // Counts 16-bit words: 9 for the header plus half the record bytes, so 24 bytes of records give
  // 21. The count is kept in one byte, so a file built here must stay within 255 words.
  const auto words = static_cast<BYTE>(9 + records.size() / 2);
  std::vector<BYTE> bytes = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, words, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00};
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

const std::vector<BYTE> kSetMapMode = {0x04, 0x00, 0x00, 0x00, 0x03, 0x01, 0x08, 0x00};
// Each record starts with its own length in words, here 5 for 10 bytes. The extent is stored
// height first, so 200 comes before 300.
const std::vector<BYTE> kWindowExt300x200 = {0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0xC8, 0x00, 0x2C, 0x01};
const std::vector<BYTE> kEof = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(MetaFileDCRecording, ClosedRecordingPlaysWhatWasDrawn) {
  CMetaFileDC recorder;
  const RECT frame{0, 0, 1058, 1058};  // 40 pixels at 96 dpi, in 0.01 mm
  ASSERT_TRUE(recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr));
  EXPECT_FALSE(recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr)) << "already recording";
  recorder.FillSolidRect(10, 10, 20, 20, kBlue);
  // Closing hands the metafile to the caller, who must delete it, and leaves the recorder without
  // a DC, so a second close has nothing to return.
  HENHMETAFILE metafile = recorder.CloseEnhanced();
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(recorder.m_hDC, nullptr);
  EXPECT_EQ(recorder.CloseEnhanced(), nullptr) << "nothing left to close";

  RasterCanvas canvas(40, 40);
  const RECT target{0, 0, 40, 40};
  ASSERT_TRUE(canvas.dc.PlayMetaFile(metafile, &target));
  // Frame and target are both 40 pixels wide, so the picture plays at its own size: the square
  // covers 10 to 29 each way, with the two white probes on either side of it.
  EXPECT_EQ(canvas.dc.GetPixel(20, 20), kBlue);
  EXPECT_EQ(canvas.dc.GetPixel(5, 5), kWhite);
  EXPECT_EQ(canvas.dc.GetPixel(35, 35), kWhite);
  DeleteEnhMetaFile(metafile);
}

TEST(MetaFileDCRecording, UnclosedRecordingIsDiscardedWithItsDc) {
  // Counts are compared with those taken beforehand, so objects already alive elsewhere in the
  // process do not matter.
  const int metafilesBefore = CountLiveEnhMetaFiles();
  const int dcsBefore = gdi::CountLiveDcs();
  {
    CMetaFileDC recorder;
    ASSERT_TRUE(recorder.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
    recorder.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(gdi::CountLiveDcs(), dcsBefore + 1);
  }
  // Leaving the scope without CloseEnhanced makes the destructor give up both the DC and the
  // unfinished recording.
  EXPECT_EQ(gdi::CountLiveDcs(), dcsBefore);
  EXPECT_EQ(CountLiveEnhMetaFiles(), metafilesBefore);
}

TEST(MetaFileDCWindowExt, AnswersTheDcsWindowExtent) {
  HDC screen = CreateDC(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  SIZE extent{};
  ASSERT_TRUE(GetWindowExtEx(screen, &extent));
  EXPECT_EQ(extent.cx, 1);
  EXPECT_EQ(extent.cy, 1);
  // The mode has to come first, because MM_TEXT keeps its extent fixed at 1 by 1 and ignores
  // SetWindowExt.
  SetMapMode(screen, MM_ANISOTROPIC);
  CDC::FromHandle(screen)->SetWindowExt(300, 200);
  ASSERT_TRUE(GetWindowExtEx(screen, &extent));
  EXPECT_EQ(extent.cx, 300);
  EXPECT_EQ(extent.cy, 200);
  DeleteDC(screen);
  EXPECT_FALSE(GetWindowExtEx(screen, &extent)) << "a deleted DC";
}

TEST(MetaFileDCWindowExt, FindsTheMetafilesOwnExtentOrNone) {
  // A record claiming more words than the file holds.
  const std::vector<BYTE> overlong = {0x40, 0x00, 0x00, 0x00, 0x03, 0x01, 0x08, 0x00};
  // A window-extent record too short to hold its extent.
  const std::vector<BYTE> shortExt = {0x03, 0x00, 0x00, 0x00, 0x0C, 0x02};
  // Every case but the first must end the search without an extent. The overlong record claims
  // 0x40 words, or 128 bytes, in a 42 byte file, so the valid extent record after it must not be
  // reached.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    bool found;
  } cases[] = {
      {"after another record", Wmf(Join({kSetMapMode, kWindowExt300x200, kEof})), true},
      {"no extent record", Wmf(Join({kSetMapMode, kEof})), false},
      {"extent after the end record", Wmf(Join({kEof, kWindowExt300x200})), false},
      {"overlong record before it", Wmf(Join({overlong, kWindowExt300x200, kEof})), false},
      {"extent record cut short", Wmf(Join({shortExt, kEof})), false},
      {"no metafile header", Join({kWindowExt300x200, kEof}), false},
  };
  for (const auto& c : cases) {
    SIZE extent{-1, -1};
    EXPECT_EQ(FindMetaFileWindowExt(c.bytes.data(), c.bytes.size(), &extent), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(extent.cx, 300) << c.name;
      EXPECT_EQ(extent.cy, 200) << c.name;
    }
  }
}

}  // namespace
