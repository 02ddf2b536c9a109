// The text block's record: its byte layout in both forms, the layouts of
// older files, the runs a reader and a writer keep, and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ByteBuilder.h"

using bytes::ByteBuilder;
using bytes::StringForm;

namespace {

constexpr BYTE Plain = CellPlainValue;

std::vector<BYTE> Store(CTextBlock& block, bool framework) {
  CMemFile file;
  if (framework) {
    CArchive ar(&file, CArchive::store);
    block.Serialize(ar);
    ar.Close();
  } else {
    CArchiveStream ar(&file, CArchiveStream::store);
    block.Serialize(ar, 37);
    ar.Flush();
  }
  return bytes::FileBytes(file);
}

// Reads the record and expects it to end exactly where the data does.
void Load(CTextBlock& block, std::vector<BYTE> bytes, int version, bool framework = false) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  if (framework) {
    CArchive ar(&file, CArchive::load);
    block.Serialize(ar);
    EXPECT_EQ(0u, ar.BytesLeft());
  } else {
    CArchiveStream ar(&file, CArchiveStream::load);
    block.Serialize(ar, version);
    EXPECT_EQ(0u, ar.BytesLeft()) << "version " << version;
  }
}

int LoadCause(CTextBlock& block, std::vector<BYTE> bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  try {
    block.Serialize(ar, 37);
  } catch (CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}

// A text block record as a file of a given version lays it out, from the
// gate table.
struct TextRecord {
  int version = 37;
  bool framework = false;
  int verticalAlign = 4;
  int hAlign = 2;
  std::string text = "Hello";
  std::vector<int> charEnds = {2, 5};
  std::vector<int> paraEnds = {5};

  std::vector<BYTE> Build() const {
    ByteBuilder b(framework ? StringForm::Framework : StringForm::Native);
    b.DoubleCell(80, Plain).DoubleCell(30, Plain);  // TextWidth, TextHeight
    b.DoubleCell(40, Plain).DoubleCell(15, Plain);  // text GPinX, GPinY
    b.DoubleCell(0, Plain);                         // TextAngle
    b.DoubleCell(40, Plain).DoubleCell(15, Plain);  // text LocPinX, LocPinY
    b.ByteCell(verticalAlign, Plain);
    b.DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain).DoubleCell(4, Plain);
    b.ByteCell(7, Plain);                     // TextBkgnd
    b.Double(5).Double(6).Double(0.25);       // transform
    if (version >= 24)
      b.StringCell(text, Plain);  // TheText
    else
      b.String(text);
    b.Int32(static_cast<int>(charEnds.size()));
    for (std::size_t i = 0; i < charEnds.size(); ++i) {
      const int style = static_cast<int>(i) + 1;
      b.Int32(charEnds[i]);
      if (version >= 29) {
        b.IntCell(2, Plain).ByteCell(3, Plain).ByteCell(style, Plain);
        // The spare records: the style again natively, anything otherwise.
        if (framework)
          b.ByteCell(0, Plain).ByteCell(0, Plain);
        else
          b.ByteCell(style, Plain).ByteCell(style, Plain);
      } else {
        b.Int32(2).Int8(3).Int8(style).Int8(0).Int8(0);
      }
      b.IntCell(12, Plain);
    }
    b.Int32(static_cast<int>(paraEnds.size()));
    for (int end : paraEnds) {
      b.Int32(end).DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain);
      b.ByteCell(hAlign, Plain).DoubleCell(0.5, Plain).DoubleCell(0, Plain).IntCell(6, Plain);
    }
    if (version >= 33) b.Double(10).Double(11).Double(90).Double(41);
    return b.bytes();
  }
};

// The block that TextRecord describes at version 37.
void FillBlock(CTextBlock& block) {
  block.DeleteCharRuns();
  block.DeleteParagraphRuns();
  block.TextWidth.SetDouble(80);
  block.TextHeight.SetDouble(30);
  block.TextOriginX.SetDouble(40);
  block.TextOriginY.SetDouble(15);
  block.TextPinX.SetDouble(40);
  block.TextPinY.SetDouble(15);
  block.VerticalAlign.SetValue(4);
  block.TopMargin.SetDouble(1);
  block.BottomMargin.SetDouble(2);
  block.LeftMargin.SetDouble(3);
  block.RightMargin.SetDouble(4);
  block.TextBkgnd.SetValue(7);
  block.m_Placement = CPointTransform(5, 6, 0.25, 1, 1);
  block.TheText.SetText("Hello");
  for (int end : {2, 5}) {
    auto* run = new CCharRun;
    run->m_EndPosition = end;
    run->Font.SetValue(2);
    run->Color.SetValue(3);
    run->Style.SetValue(static_cast<BYTE>(block.m_Character.GetSize() + 1));
    run->Size.SetValue(12);
    block.m_Character.Add(run);
  }
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = 5;
  paragraph->LeftInd.SetDouble(1);
  paragraph->RightInd.SetDouble(2);
  paragraph->FirstInd.SetDouble(3);
  paragraph->HAlign.SetValue(2);
  paragraph->HeightValue1.SetDouble(0.5);
  paragraph->HeightValue3.SetValue(6);
  block.m_Paragraf.Add(paragraph);
  block.m_TextMin = CDoublePoint(10, 11);
  block.m_TextMax = CDoublePoint(90, 41);
}

TEST(TextBlockRecordTest, WritesTheCurrentLayoutInBothForms) {
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    CTextBlock block;
    FillBlock(block);
    TextRecord record;
    record.framework = framework;
    EXPECT_EQ(record.Build(), Store(block, framework));
  }
}

TEST(TextBlockRecordTest, ReadsEveryOlderLayoutByItsGates) {
  for (int version : {4, 5, 21, 22, 23, 24, 28, 29, 32, 33, 37}) {
    SCOPED_TRACE(version);
    TextRecord record;
    record.version = version;
    CTextBlock block;
    Load(block, record.Build(), version);
    EXPECT_STREQ("Hello", block.TheText.GetText());
    // Alignment codes 1, 2, 4 of versions below 22 are 0, 1, 2.
    EXPECT_EQ(version < 22 ? 2 : 4, block.VerticalAlign.GetValue());
    ASSERT_EQ(1, block.m_Paragraf.GetSize());
    EXPECT_EQ(version < 22 ? 1 : 2, block.m_Paragraf[0]->HAlign.GetValue());
    EXPECT_DOUBLE_EQ(0.5, block.m_Paragraf[0]->HeightValue1.GetValue());
    EXPECT_EQ(6, block.m_Paragraf[0]->HeightValue3.GetValue());
    ASSERT_EQ(2, block.m_Character.GetSize());
    const CCharRun& run = *block.m_Character[1];
    EXPECT_EQ(5, run.m_EndPosition);
    EXPECT_EQ(2, run.Font.GetValue());
    EXPECT_EQ(3, run.Color.GetValue());
    EXPECT_EQ(2, run.Style.GetValue());
    EXPECT_EQ(12, run.Size.GetValue());
    EXPECT_DOUBLE_EQ(0.25, block.m_Placement.m_angle);
    EXPECT_DOUBLE_EQ(6, block.m_Placement.m_offsetY);
    // The extent is stored from version 33; until then layout gives it.
    EXPECT_DOUBLE_EQ(version >= 33 ? 90 : 0, block.m_TextMax.x);
    // Before version 5 the local pin is a zero share of the box.
    const double pinY = version < 5 ? 0 : 15;
    EXPECT_DOUBLE_EQ(pinY, block.TextPinY.GetValue());
    EXPECT_EQ(version < 5, block.TextPinY.HasKind(CellScaledReference));
    EXPECT_DOUBLE_EQ(-pinY, block.m_Offset.y);
  }
}

TEST(TextBlockRecordTest, OnlyTheOldAlignmentCodesConvert) {
  const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {4, 2}, {3, 3}, {0, 0}};
  for (const auto& [stored, read] : cases) {
    TextRecord record;
    record.version = 21;
    record.verticalAlign = stored;
    record.hAlign = stored;
    CTextBlock block;
    Load(block, record.Build(), 21);
    EXPECT_EQ(read, block.VerticalAlign.GetValue()) << stored;
    EXPECT_EQ(read, block.m_Paragraf[0]->HAlign.GetValue()) << stored;
  }
}

TEST(TextBlockRecordTest, PlainTextOfOldFilesLeavesAGuardedTextAlone) {
  TextRecord record;
  record.version = 23;
  CTextBlock block;
  block.TheText.SetFormula("=\"Fixed\"");
  block.TheText.SetText("Fixed");
  block.TheText.SetStateBits(CellUserFormula);
  Load(block, record.Build(), 23);
  EXPECT_STREQ("Fixed", block.TheText.GetText());
  EXPECT_STREQ("=\"Fixed\"", block.TheText.GetFormula());
}

TEST(TextBlockRecordTest, ReaderKeepsOneRunOfEachKindThatReachesTheTextEnd) {
  struct Case {
    std::vector<int> charEnds;
    std::vector<int> paraEnds;
    bool framework;
    int lastCharEnd;
    int lastParaEnd;
  };
  const Case cases[] = {
      // No runs stored: one default run of each kind.
      {{}, {}, false, 5, 5},
      {{}, {}, true, 0, 0},
      // A last run short of the text is stretched natively only.
      {{1, 3}, {4}, false, 5, 5},
      {{1, 3}, {4}, true, 3, 4},
      // One that runs past it stays.
      {{9}, {7}, false, 9, 7},
  };
  for (const Case& c : cases) {
    TextRecord record;
    record.framework = c.framework;
    record.charEnds = c.charEnds;
    record.paraEnds = c.paraEnds;
    CTextBlock block;
    Load(block, record.Build(), 37, c.framework);
    const int charRuns = block.m_Character.GetSize();
    ASSERT_EQ(std::max<std::size_t>(1, c.charEnds.size()), static_cast<std::size_t>(charRuns));
    ASSERT_EQ(std::max<std::size_t>(1, c.paraEnds.size()), static_cast<std::size_t>(block.m_Paragraf.GetSize()));
    EXPECT_EQ(c.lastCharEnd, block.m_Character[charRuns - 1]->m_EndPosition);
    EXPECT_EQ(c.lastParaEnd, block.m_Paragraf[block.m_Paragraf.GetSize() - 1]->m_EndPosition);
    if (c.charEnds.empty()) {
      EXPECT_EQ(10, block.m_Character[0]->Size.GetValue());
      EXPECT_EQ(0, block.m_Character[0]->Font.GetValue());
    }
  }
}

TEST(TextBlockRecordTest, WritingNeverChangesTheBlockItWrites) {
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    // A block without runs is written with a default run of each kind and
    // keeps having none.
    CTextBlock block;
    FillBlock(block);
    block.DeleteCharRuns();
    block.DeleteParagraphRuns();
    std::vector<BYTE> bytes = Store(block, framework);
    EXPECT_EQ(0, block.m_Character.GetSize());
    EXPECT_EQ(0, block.m_Paragraf.GetSize());
    CTextBlock read;
    Load(read, bytes, 37, framework);
    ASSERT_EQ(1, read.m_Character.GetSize());
    EXPECT_EQ(10, read.m_Character[0]->Size.GetValue());
    ASSERT_EQ(1, read.m_Paragraf.GetSize());

    // A run repeated with the same end and format is written once, and
    // stays in the block, as a second snapshot must find it.
    CTextBlock twice;
    FillBlock(twice);
    twice.m_Character.Add(new CCharRun(*twice.m_Character[1]));
    twice.m_Paragraf.Add(new CParaRun(*twice.m_Paragraf[0]));
    TextRecord record;
    record.framework = framework;
    EXPECT_EQ(record.Build(), Store(twice, framework));
    EXPECT_EQ(3, twice.m_Character.GetSize());
    EXPECT_EQ(2, twice.m_Paragraf.GetSize());
    EXPECT_EQ(record.Build(), Store(twice, framework));
  }
}

// Runs that end at 0 ahead of the last cover no text: a read drops them
// all, so that what it keeps writes the same each time, however often the
// block goes through a file.
TEST(TextBlockRecordTest, LeadingEmptyRunsGoAtOnceSoWritingIsStable) {
  for (bool framework : {true, false}) {
    SCOPED_TRACE(framework);
    TextRecord record;
    record.framework = framework;
    record.charEnds = {0, 0, 0, 5};
    record.paraEnds = {0, 0, 5};
    CTextBlock first;
    Load(first, record.Build(), 37, framework);
    ASSERT_EQ(1, first.m_Character.GetSize());
    EXPECT_EQ(5, first.m_Character[0]->m_EndPosition);
    EXPECT_EQ(4, first.m_Character[0]->Style.GetValue());
    EXPECT_EQ(1, first.m_Paragraf.GetSize());
    std::vector<BYTE> written = Store(first, false);
    for (int round = 0; round < 2; ++round) {
      CTextBlock next;
      Load(next, written, 37);
      EXPECT_EQ(written, Store(next, false)) << "round " << round;
    }
  }
}

TEST(TextBlockRecordTest, RoundTripsInBothForms) {
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    CTextBlock block;
    FillBlock(block);
    block.TheText.SetFormula("=\"Hello\"");
    block.TextWidth.SetFormula("=Width*0.5");
    const std::vector<BYTE> bytes = Store(block, framework);
    CTextBlock read;
    Load(read, bytes, 37, framework);
    EXPECT_EQ(bytes, Store(read, framework));
    EXPECT_STREQ("=Width*0.5", read.TextWidth.GetFormula());
  }
}

TEST(TextBlockRecordTest, DamagedRunCountsEndTheRead) {
  TextRecord record;
  std::vector<BYTE> bytes = record.Build();
  // The character run count sits after 13 cells, the transform and the text.
  const std::size_t countAt = 7 * 9 + 2 + 4 * 9 + 2 + 3 * 8 + 4 + 5 + 1;
  for (int i = 0; i < 4; ++i) bytes[countAt + static_cast<std::size_t>(i)] = i == 3 ? 0x7F : 0xFF;
  CTextBlock block;
  EXPECT_EQ(CArchiveException::endOfFile, LoadCause(block, bytes));
  EXPECT_EQ(0, block.m_Character.GetSize());

  // Cut inside the second run: the first stays with the block.
  std::vector<BYTE> cut = record.Build();
  cut.resize(countAt + 4 + 36);
  CTextBlock cutBlock;
  EXPECT_EQ(CArchiveException::endOfFile, LoadCause(cutBlock, cut));
  EXPECT_EQ(2, cutBlock.m_Character.GetSize());
}

}  // namespace
