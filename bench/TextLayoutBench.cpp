// Benchmark: laying out many topic-sized text blocks (one to three lines,
// one to three runs, Latin and Shift-JIS text) at 96 dpi, and the text
// height the size formulas ask for; reported per text block.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TextBlockScene.h"

namespace {

using textblock_scene::Scene;

const char* const kLatin[] = {"Main topic", "Budget review\nQ3 figures", "Follow up with the design team about",
                              "Risks - schedule, staffing\nand the vendor contract\nrenewal"};
// Shift-JIS: "日本語テキスト" and "会議" twice with a line break.
const char* const kJapanese[] = {"\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67",
                                 "\x89\xEF\x8B\x63\n\x89\xEF\x8B\x63 \x93\xFA\x96\x7B"};

// The blocks are built on scene.box, so scene is declared before them: members are destroyed in
// reverse order, and the blocks go first.
struct Blocks {
  explicit Blocks(int count) {
    scene.page.drawing.GetFontTable().Add(CFontEntry("Arial", SHIFTJIS_CHARSET, 0));
    for (int i = 0; i < count; ++i) {
      auto block = std::make_unique<CTextBlock>(scene.box, FALSE);
      const bool japanese = i % 4 == 3;
      const std::string text = japanese ? kJapanese[i % 2] : kLatin[i % 4];
      // The length counts bytes, so a two-byte Shift-JIS character counts as 2. The run and
      // paragraph ends below are in the same unit.
      const int length = static_cast<int>(text.size());
      block->TheText.SetText(CString(text));
      block->TextWidth.SetDouble(250.0);
      block->TextHeight.SetDouble(80.0);
      const int runs = 1 + i % 3;
      for (int r = 0; r < runs; ++r) {
        auto* run = new CCharRun;
        // Ends are positions from the start of the text, not run lengths, and the last one must
        // equal the text's length. "Main topic" has 10 bytes and splits into three runs at 3, 6
        // and 10. The 14-byte Japanese text splits at 4, 9 and 14, or at 7 and 14 for two runs,
        // which falls between characters; a new Japanese text needs the same check, since this sum
        // knows nothing of two-byte characters.
        run->m_EndPosition = r + 1 == runs ? length : length * (r + 1) / runs;
        // Each run differs from the one before in size (10, 12, 14) and style, so the layout has
        // to measure them separately.
        run->Size.SetValue(10 + 2 * r);
        run->Style.SetValue(static_cast<BYTE>(r));
        run->Font.SetValue(japanese ? 1 : 0);
        block->m_Character.Add(run);
      }
      auto* paragraph = new CParaRun;
      // One paragraph run covers the whole text, line breaks included.
      paragraph->m_EndPosition = length;
      paragraph->HAlign.SetValue(1);
      block->m_Paragraf.Add(paragraph);
      blocks.push_back(std::move(block));
    }
  }
  Scene scene;
  std::vector<std::unique_ptr<CTextBlock>> blocks;
};

// The count is what one iteration handles, not the total over the run; the flags multiply it by
// the iterations and invert the rate into seconds per block.
void PerBlock(benchmark::State& state, std::size_t count) {
  state.counters["seconds_per_block"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TextLayout(benchmark::State& state) {
  Blocks set(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& block : set.blocks) {
      // The extents are written to the block's own fields, as well as the lines that DeleteLines
      // removes right after. That removal keeps lines from carrying over into the next pass, and
      // its cost is part of the reported time.
      block->Layout(block->GetText(), block->TextWidth.GetValue(), nullptr, &block->m_TextMin, &block->m_TextMax, 1);
      block->DeleteLines();
    }
    // Nothing reads the results, so this makes the compiler treat the writes to memory as seen.
    benchmark::ClobberMemory();
  }
  PerBlock(state, set.blocks.size());
}
BENCHMARK(BM_TextLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// As "_TextHeight(TheText;TextWidth)" asks it when a topic's size formula
// is recalculated.
void BM_TextHeightFor(benchmark::State& state) {
  Blocks set(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double total = 0.0;
    // The heights are summed only to keep the calls alive. The width is the 250 given to each
    // block when it was built.
    for (auto& block : set.blocks) total += block->GetTextHeightFor(block->GetText(), block->TextWidth.GetValue());
    benchmark::DoNotOptimize(total);
  }
  PerBlock(state, set.blocks.size());
}
BENCHMARK(BM_TextHeightFor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
