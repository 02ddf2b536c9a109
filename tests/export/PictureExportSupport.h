// A map window with page 0 shown at zoom 1 (0.4 pixels per unit), the
// picture export services installed, a private output folder and a
// recording prompt: what the rendering, writer and icon tests share.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/DocumentServices.h"
#include "export/page/RenderMapToBitmap.h"
#include "export/pictures/CPictureExportServices.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/PointNudgeSupport.h"

namespace picture_export {

class PictureExportFixture : public point_nudge::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    ShowAtZoomOne();
    m_previousServices = SetExportServices(&m_services);
    char pattern[] = "/tmp/tessivo-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  void TearDown() override {
    SetExportServices(m_previousServices);
    if (!m_folder.empty()) {
      ::chmod(m_folder.c_str(), 0700);
      std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    PageFixture::TearDown();
  }

  std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }
  static bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
  }
  static std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The request for the page's objects at zoom 1 on a white background.
  void AskForObjects(CPictureExportRequest& request, int mode = 1) {
    request.m_pPage = Page();
    request.m_Mode = mode;
    request.m_OriginalSize = 1;
    request.m_Zoom = 1.0;
    request.m_BitCount = 24;
    request.m_Background = RGB(255, 255, 255);
  }
  // The colour at (x, y) of a bitmap.
  static COLORREF PixelOf(CBitmap& bitmap, int x, int y) {
    CDC memory;
    EXPECT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap* old = memory.SelectObject(&bitmap);
    const COLORREF colour = memory.GetPixel(x, y);
    memory.SelectObject(old);
    return colour;
  }
  static CSize SizeOf(CBitmap& bitmap) {
    BITMAP info{};
    EXPECT_NE(bitmap.GetBitmap(&info), 0);
    return CSize(info.bmWidth, info.bmHeight);
  }

  CPictureExportServices m_services;
  IExportServices* m_previousServices = nullptr;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
  std::string m_folder;
};

}  // namespace picture_export
