// The map view's answer to the picture export options' preview request: a
// bitmap of the request's picture at its colour depth, and nothing for a
// request that is not a live one of this process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/CPageContext.h"
#include "export/page/RenderMapToBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WindowApi.h"
#include "tests/view/PointNudgeSupport.h"

namespace {

// Not in the default palette, so reducing to 8 bits or fewer changes it.
constexpr COLORREF kBackground = RGB(0x12, 0x9A, 0x56);

class PreviewNotify : public point_nudge::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    CShapeObject* box = AddBox(500, 400, 200, 100);
    box->RefreshGeometry();
    m_request.m_pPage = Page();
    m_request.m_Mode = 1;
    m_request.m_OriginalSize = 1;
    m_request.m_Zoom = 1.0;
    m_request.m_Background = kBackground;
  }

  std::unique_ptr<CBitmap> Ask(LPARAM request) {
    const LRESULT result = ::SendMessage(m_view->GetSafeHwnd(), CPlexarView::GetImageExportPreviewMessage(), 0, request);
    return std::unique_ptr<CBitmap>(reinterpret_cast<CBitmap*>(result));
  }
  std::unique_ptr<CBitmap> Ask(CPictureExportRequest& request) { return Ask(reinterpret_cast<LPARAM>(&request)); }
  static COLORREF Corner(CBitmap& bitmap) {
    CDC memory;
    EXPECT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap* old = memory.SelectObject(&bitmap);
    const COLORREF colour = memory.GetPixel(0, 0);
    memory.SelectObject(old);
    return colour;
  }

  CPictureExportRequest m_request;
};

TEST_F(PreviewNotify, TheDepthOfTheRequestDecidesTheColours) {
  m_request.m_BitCount = 24;
  std::unique_ptr<CBitmap> full = Ask(m_request);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(full->GetSafeHandle(), nullptr);
  BITMAP fullInfo{};
  ASSERT_NE(full->GetBitmap(&fullInfo), 0);
  // The box's extent at the screen's resolution, plus one pixel.
  EXPECT_EQ(fullInfo.bmWidth, static_cast<LONG>(std::trunc(200 * m_request.m_ScaleX + 0.5)) + 1);
  EXPECT_EQ(fullInfo.bmHeight, static_cast<LONG>(std::trunc(100 * m_request.m_ScaleY + 0.5)) + 1);
  EXPECT_EQ(m_request.m_OriginX, 400);
  EXPECT_EQ(m_request.m_OriginY, 350);
  EXPECT_EQ(Corner(*full), RGB(0, 0, 0)) << "the box's outline is drawn at its corner";

  // The whole page, whose top-left corner is empty.
  m_request.m_Mode = 0;
  full = Ask(m_request);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(full->GetBitmap(&fullInfo), 0);
  EXPECT_EQ(Corner(*full), kBackground);
  m_request.m_BitCount = 8;
  std::unique_ptr<CBitmap> reduced = Ask(m_request);
  ASSERT_NE(reduced, nullptr);
  BITMAP reducedInfo{};
  ASSERT_NE(reduced->GetBitmap(&reducedInfo), 0);
  EXPECT_EQ(reducedInfo.bmWidth, fullInfo.bmWidth);
  EXPECT_EQ(reducedInfo.bmHeight, fullInfo.bmHeight);
  EXPECT_NE(Corner(*reduced), kBackground) << "the background went through an 8-bit colour table";
}

TEST_F(PreviewNotify, AFittedPictureStretchesTheExtentToTheRequestedSize) {
  CPageContext* current = CPageContext::GetCurrent();
  m_request.m_OriginalSize = 0;
  m_request.m_Width = 300;
  m_request.m_Height = 50;
  std::unique_ptr<CBitmap> fitted = Ask(m_request);
  ASSERT_NE(fitted, nullptr);
  BITMAP info{};
  ASSERT_NE(fitted->GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 300);
  EXPECT_EQ(info.bmHeight, 50);
  // The box is 200 by 100 page units.
  EXPECT_NEAR(m_request.m_ScaleX, 1.5, 0.01);
  EXPECT_NEAR(m_request.m_ScaleY, 0.5, 0.01);
  EXPECT_EQ(CPageContext::GetCurrent(), current) << "the pass leaves the current context as it found it";
}

TEST_F(PreviewNotify, OnlyALiveRequestWithAPictureDepthIsAnswered) {
  EXPECT_EQ(Ask(0), nullptr);
  for (const WORD bits : {0, 2, 7, 48}) {
    m_request.m_BitCount = bits;
    EXPECT_EQ(Ask(m_request), nullptr) << bits;
  }
  m_request.m_BitCount = 24;
  // The same bytes at another address are not a request of this process.
  alignas(CPictureExportRequest) unsigned char forged[sizeof(CPictureExportRequest)];
  std::memcpy(forged, static_cast<const void*>(&m_request), sizeof forged);
  EXPECT_EQ(Ask(reinterpret_cast<LPARAM>(forged)), nullptr);
  {
    auto gone = std::make_unique<CPictureExportRequest>();
    const auto address = reinterpret_cast<LPARAM>(gone.get());
    gone.reset();
    EXPECT_EQ(Ask(address), nullptr) << "a request that has ended";
  }
  EXPECT_NE(Ask(m_request), nullptr);
}

}  // namespace
