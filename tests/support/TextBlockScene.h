// A text block on a box of a page, with the screen pinned at 96 dpi, Arial
// (its Liberation substitute) at font index 0 and a recording output
// device, for the tests of text layout, drawing, output and handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "core/CGdiOutputDevice.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextMeasure.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace textblock_scene {

// A box whose text block is the real one, so formulas reach its layout.
class TextBox : public mapobject_kinds::TestBox {
 public:
  IFormulaTextBlock* GetTextBlock(int) override { return m_pBlock; }
  CTextBlock* m_pBlock = nullptr;
};

struct Run {
  int end;
  int size = 10;
  int style = 0;
  int font = 0;
  int colour = 0;
};

struct Para {
  int end;
  double left = 0.0;
  double right = 0.0;
  double first = 0.0;
  int align = 0;
};

struct Scene {
  Scene() {
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.context.UpdateScale();
    page.drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    box = page.root.Add<TextBox>(1);
    box->m_Cells.Width.SetDouble(100.0);
    box->m_Cells.Height.SetDouble(40.0);
    box->UpdateGeometry();
    block = std::make_unique<CTextBlock>(box, FALSE);
    box->m_pBlock = block.get();
    block->TextWidth.SetDouble(100.0);
    block->TextHeight.SetDouble(40.0);
    dc.Attach(CreateRecordingDC(800, 600, 96));
    auto owned = std::make_unique<CGdiOutputDevice>(&dc);
    device = owned.get();
    page.context.SetOutputDevice(std::move(owned));
    SetRuns({{0}});
    SetParas({{0}});
  }
  ~Scene() {
    page.context.SetOutputDevice(nullptr);
    block.reset();
    SetScreenDpiForTesting(96);
  }

  void SetRuns(const std::vector<Run>& runs) {
    block->DeleteCharRuns();
    for (const Run& r : runs) {
      auto* run = new CCharRun;
      run->m_EndPosition = r.end;
      run->Size.SetValue(r.size);
      run->Style.SetValue(static_cast<BYTE>(r.style));
      run->Font.SetValue(r.font);
      run->Color.SetValue(static_cast<BYTE>(r.colour));
      block->m_Character.Add(run);
    }
  }
  void SetParas(const std::vector<Para>& paras) {
    block->DeleteParagraphRuns();
    for (const Para& p : paras) {
      auto* run = new CParaRun;
      run->m_EndPosition = p.end;
      run->LeftInd.SetDouble(p.left);
      run->RightInd.SetDouble(p.right);
      run->FirstInd.SetDouble(p.first);
      run->HAlign.SetValue(static_cast<BYTE>(p.align));
      block->m_Paragraf.Add(run);
    }
  }
  // One run and one paragraph over the whole text.
  void SetText(const std::string& text, int size = 10) {
    block->TheText.SetText(CString(text));
    SetRuns({{static_cast<int>(text.size()), size}});
    SetParas({{static_cast<int>(text.size())}});
  }

  // The width layout gives text in font 0 at size points on the screen:
  // pixels less the overhang, at 0.4 pixels per unit (96 dpi, scale 1).
  double Width(const std::string& text, int size = 10, int style = 0, BYTE charset = 0) const {
    CDC* screen = CDC::FromHandle(::GetDC(nullptr));
    LOGFONT logFont{};
    logFont.lfHeight = textmeasure::FontHeightFor(size, 0.4);
    logFont.lfWeight = (style & 1) != 0 ? 700 : 400;
    logFont.lfCharSet = charset;
    std::snprintf(logFont.lfFaceName, sizeof(logFont.lfFaceName), "%s", "Arial");
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* old = screen->SelectObject(&font);
    TEXTMETRIC metrics{};
    screen->GetTextMetrics(&metrics);
    const double pixels = screen->GetTextExtent(CString(text)).cx - metrics.tmOverhang;
    screen->SelectObject(old);
    ::ReleaseDC(nullptr, screen->GetSafeHdc());
    return pixels / 0.4;
  }

  std::vector<std::string> Calls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  mapobject_kinds::KindsPage page;
  TextBox* box = nullptr;
  std::unique_ptr<CTextBlock> block;
  CDC dc;
  CGdiOutputDevice* device = nullptr;
};

}  // namespace textblock_scene
