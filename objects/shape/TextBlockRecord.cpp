// The text block's record at the end of a shape's: its cells, placement,
// text and runs, in the native archive stream (older layouts by version)
// and in the framework archive (the current layout).
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/RecordFields.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CArchive.h"

using namespace record_fields;

namespace {

constexpr int CurrentVersion = 37;

// The least bytes of a run in any layout.
constexpr unsigned CharRunBytes = 4 + 4 + 1 + 1 + 2 + IntCellBytes;
constexpr unsigned ParaRunBytes = 4 + 5 * DoubleCellBytes + ByteCellBytes + IntCellBytes;

template <class Archive>
constexpr bool IsNative = std::is_same_v<Archive, CArchiveStream>;

template <class Archive>
void SerializeBlockCells(Archive& ar, CTextBlock& block) {
  block.TextWidth.Serialize(ar);
  block.TextHeight.Serialize(ar);
  block.TextOriginX.Serialize(ar);
  block.TextOriginY.Serialize(ar);
  block.TextAngle.Serialize(ar);
  block.TextPinX.Serialize(ar);
  block.TextPinY.Serialize(ar);
  block.VerticalAlign.Serialize(ar);
  block.TopMargin.Serialize(ar);
  block.BottomMargin.Serialize(ar);
  block.LeftMargin.Serialize(ar);
  block.RightMargin.Serialize(ar);
  block.TextBkgnd.Serialize(ar);
}

template <class Archive>
void SerializeParaRun(Archive& ar, CParaRun& run) {
  if (ar.IsStoring())
    ar << run.m_EndPosition;
  else
    ar >> run.m_EndPosition;
  SerializeParagraphCells(ar, run);
}

CCharRun* NewDefaultCharRun() {
  auto* run = new CCharRun;
  if (!record_fields::IsGuarded(run->Size)) run->Size.SetValue(10);
  return run;
}

// The runs a file keeps: the list tidied as MergeCharRuns and
// MergeParagraphRuns tidy it (no null entries, no run equal to the one
// before it, no leading empty runs while others follow), worked out on the
// side so that writing a block never changes it.
template <class Run>
std::vector<Run*> RunsToWrite(const CSlimArray<Run*, Run*>& runs) {
  std::vector<Run*> kept;
  for (int i = 0; i < runs.GetSize(); ++i) {
    Run* run = runs[i];
    if (run == nullptr) continue;
    if (!kept.empty() && run->IsSameFormat(*kept.back())) continue;
    kept.push_back(run);
  }
  std::size_t empty = 0;
  while (kept.size() - empty > 1 && kept[empty]->m_EndPosition == 0) ++empty;
  kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(empty));
  return kept;
}

template <class Archive>
void WriteRecord(Archive& ar, CTextBlock& block) {
  SerializeBlockCells(ar, block);
  ar << block.m_Placement.m_offsetX << block.m_Placement.m_offsetY << block.m_Placement.m_angle;
  block.TheText.Serialize(ar);

  // A block without runs is written with the default run, as a reader
  // gives it one anyway.
  std::vector<CCharRun*> characters = RunsToWrite(block.m_Character);
  std::unique_ptr<CCharRun> defaultCharacter;
  if (characters.empty()) {
    defaultCharacter.reset(NewDefaultCharRun());
    characters.push_back(defaultCharacter.get());
  }
  ar << static_cast<int>(characters.size());
  CByteCell spare;
  for (CCharRun* run : characters) {
    ar << run->m_EndPosition;
    run->Font.Serialize(ar);
    run->Color.Serialize(ar);
    run->Style.Serialize(ar);
    // Readers drop the two spare records; the native form has always
    // repeated the style there.
    for (int copy = 0; copy < 2; ++copy) {
      if constexpr (IsNative<Archive>)
        run->Style.Serialize(ar);
      else
        spare.Serialize(ar);
    }
    run->Size.Serialize(ar);
  }

  std::vector<CParaRun*> paragraphs = RunsToWrite(block.m_Paragraf);
  std::unique_ptr<CParaRun> defaultParagraph;
  if (paragraphs.empty()) {
    defaultParagraph = std::make_unique<CParaRun>();
    paragraphs.push_back(defaultParagraph.get());
  }
  ar << static_cast<int>(paragraphs.size());
  for (CParaRun* run : paragraphs) SerializeParaRun(ar, *run);

  ar << block.m_TextMin.x << block.m_TextMin.y << block.m_TextMax.x << block.m_TextMax.y;
}

template <class Archive>
void ReadCharRun(Archive& ar, CCharRun& run, int version) {
  ar >> run.m_EndPosition;
  ReadRunFormat(ar, run, version);
  run.Size.Serialize(ar);
}

// The last run ends no earlier than the text.
template <class Run>
void ReachTextEnd(CSlimArray<Run*, Run*>& runs, int length) {
  if (runs.GetSize() == 0) return;
  Run& last = *runs[runs.GetSize() - 1];
  if (last.m_EndPosition < length) last.m_EndPosition = length;
}

// version is the file's for the native form, the current one for the
// framework form.
template <class Archive>
void ReadRecord(Archive& ar, CTextBlock& block, int version) {
  // Runs a constructor made would stand before the stored ones.
  block.DeleteCharRuns();
  block.DeleteParagraphRuns();

  SerializeBlockCells(ar, block);
  if (version < 22) ConvertOldAlignment(block.VerticalAlign);
  ar >> block.m_Placement.m_offsetX >> block.m_Placement.m_offsetY >> block.m_Placement.m_angle;
  if (version >= 24) {
    block.TheText.Serialize(ar);
  } else {
    const CString text = Read<CString>(ar);
    if (!record_fields::IsGuarded(block.TheText)) block.TheText.SetText(text);
  }

  // Each run is owned by the block before its fields are read, so that a
  // read cut short leaves nothing behind.
  const int charRuns = ReadCount(ar, CharRunBytes);
  ReserveForRead(block.m_Character, charRuns);
  for (int i = charRuns; i > 0; --i) {
    auto* run = new CCharRun;
    if (!record_fields::IsGuarded(run->Size)) run->Size.SetValue(10);
    block.m_Character.Add(run);
    ReadCharRun(ar, *run, version);
  }
  if (block.m_Character.GetSize() == 0) block.m_Character.Add(NewDefaultCharRun());

  const int paraRuns = ReadCount(ar, ParaRunBytes);
  ReserveForRead(block.m_Paragraf, paraRuns);
  for (int i = paraRuns; i > 0; --i) {
    auto* run = new CParaRun;
    block.m_Paragraf.Add(run);
    SerializeParaRun(ar, *run);
    if (version < 22) ConvertOldAlignment(run->HAlign);
  }
  if (block.m_Paragraf.GetSize() == 0) block.m_Paragraf.Add(new CParaRun);

  if (version < 5) {
    if (!record_fields::IsGuarded(block.TextPinX)) block.TextPinX.SetDouble(0.0);
    if (!record_fields::IsGuarded(block.TextPinY)) block.TextPinY.SetDouble(0.0);
    block.TextPinX.SetScaledReference(&block.TextWidth, 0.0);
    block.TextPinY.SetScaledReference(&block.TextHeight, 0.0);
  }
  if (version >= 33) ar >> block.m_TextMin.x >> block.m_TextMin.y >> block.m_TextMax.x >> block.m_TextMax.y;

  block.m_Offset = CDoublePoint(-block.TextPinX.GetValue(), -block.TextPinY.GetValue());
  if constexpr (IsNative<Archive>) {
    const int length = block.TheText.GetText().GetLength();
    ReachTextEnd(block.m_Character, length);
    ReachTextEnd(block.m_Paragraf, length);
  }
  // The block keeps the runs a write would keep, so that what is built from
  // them (a library's font table) and what is written again stay the same.
  block.MergeCharRuns();
  block.MergeParagraphRuns();
}

}  // namespace

void CTextBlock::Serialize(CArchiveStream& ar, int version) {
  if (ar.IsStoring())
    WriteRecord(ar, *this);
  else
    ReadRecord(ar, *this, version);
}

void CTextBlock::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    WriteRecord(ar, *this);
  else
    ReadRecord(ar, *this, CurrentVersion);
}
