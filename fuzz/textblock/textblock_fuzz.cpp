// Fuzz target: a text block built from arbitrary bytes (charset, box, margins,
// runs with any ends, fonts, sizes and styles, paragraphs, text), then laid
// out, drawn on a recording device at two zooms, hit for caret positions,
// edited and formatted, and written as RTF and HTML.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/support/TextBlockScene.h"

namespace {

// Reads the input front to back; past its end every read gives 0.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Short() { return Byte() | (Byte() << 8); }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  double Signed(double unit) { return static_cast<std::int8_t>(Byte()) * unit; }
};

constexpr BYTE kCharsets[] = {ANSI_CHARSET, SHIFTJIS_CHARSET, GB2312_CHARSET, HANGEUL_CHARSET,
                              CHINESEBIG5_CHARSET, GREEK_CHARSET, DEFAULT_CHARSET, SYMBOL_CHARSET};
constexpr std::size_t kMaxText = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  textblock_scene::Scene scene;
  scene.page.drawing.GetFontTable().Add(CFontEntry("Courier New", kCharsets[in.Byte() % 8], 0));
  CTextBlock& block = *scene.block;
  block.TextWidth.SetDouble(in.Signed(8.0));
  block.TextHeight.SetDouble(in.Signed(4.0));
  block.LeftMargin.SetDouble(in.Signed(1.0));
  block.RightMargin.SetDouble(in.Signed(1.0));
  block.TopMargin.SetDouble(in.Signed(1.0));
  block.BottomMargin.SetDouble(in.Signed(1.0));
  block.VerticalAlign.SetValue(in.Byte() % 4);
  block.TextBkgnd.SetValue(in.Byte());
  block.TextAngle.SetDouble(in.Signed(0.05));

  std::vector<textblock_scene::Run> runs(in.Byte() % 9);
  for (textblock_scene::Run& run : runs) {
    run.end = in.Short() - 256;
    run.size = in.Int();
    run.style = in.Byte();
    run.font = static_cast<std::int8_t>(in.Byte());
    run.colour = in.Byte();
  }
  std::vector<textblock_scene::Para> paras(in.Byte() % 5);
  for (textblock_scene::Para& para : paras) {
    para.end = in.Short() - 256;
    para.left = in.Signed(2.0);
    para.right = in.Signed(2.0);
    para.first = in.Signed(2.0);
    para.align = in.Byte() % 4;
  }
  const std::size_t rest = in.at < size ? std::min(size - in.at, kMaxText) : 0;
  const CString text(std::string_view(reinterpret_cast<const char*>(data + in.at), rest));
  block.TheText.SetText(text);
  scene.SetRuns(runs);
  scene.SetParas(paras);

  block.Layout(text, block.TextWidth.GetValue(), scene.device, &block.m_TextMin, &block.m_TextMax, 1);
  block.DeleteLines();
  block.Draw(1, 0);
  scene.device->m_PrintingMark = 3;
  scene.page.context.SetZoom(1.7);
  scene.page.context.UpdateScale();
  block.Draw(0, RGB(1, 2, 3));
  const POINT origin{3, 4};
  block.DrawInRect(scene.device, &origin, &scene.page.drawing);
  // Each caret query lays the text out again, so a few points do.
  block.CharPositionAt({-5.0, block.m_TextMin.y});
  block.CharPositionAt({7.0, (block.m_TextMin.y + block.m_TextMax.y) / 2});
  block.CharPositionAt({60.0, block.m_TextMax.y});
  ClearRecordedCalls(scene.dc.m_hDC);

  CString rtf;
  CDWordArray colours;
  colours.Add(RGB(0, 0, 0));
  colours.Add(RGB(255, 0, 0));
  block.AppendRtf(rtf, 0, &colours);
  if (FILE* sink = std::fopen("/dev/null", "wb")) {
    block.WriteRtf(sink, 0, &colours);
    block.WriteHtml(sink);
    std::fclose(sink);
  }

  CTextRangeEdit edit;
  edit.start = text.GetLength() / 3;
  edit.end = text.GetLength() / 2;
  edit.text = CString("x\n");
  block.ReplaceRange(&edit, 0);
  CTextFormatChange bold;
  bold.value = 1;
  bold.mask = 1;
  bold.start = 1;
  bold.end = 3;
  block.SetCharFormat(bold, false, false);
  block.GetTextHeightFor(block.GetText(), block.TextWidth.GetValue());
  return 0;
}
