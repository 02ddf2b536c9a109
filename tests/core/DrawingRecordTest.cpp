// The drawing's settings record: its byte layout in both archive forms, the
// layouts of older native files, the two palette forms, guarded cells and
// values a file cannot mean.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CDrawing.h"
#include "core/CFontMap.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/shell/Resources.h"
#include "tests/support/ByteBuilder.h"

using bytes::ByteBuilder;
using bytes::StringForm;

namespace {

constexpr BYTE Plain = CellPlainValue;

class DrawingRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

// Writes the record in the native form at version 37, with palette form 0, and returns the bytes.
// Fonts go through the map, so it has to hold the entries that the record should list.
std::vector<BYTE> Store(CDrawing& drawing, CFontMap* fonts) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  drawing.Serialize(ar, 37, fonts, 0);
  // The stream buffers what it writes, so the length of the file is right only after the flush.
  // Writing leaves the file position at the end, hence the seek before reading back.
  ar.Flush();
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Reads the record and expects it to end exactly where the data does.
void Load(CDrawing& drawing, std::vector<BYTE> bytes, int version, CFontMap* fonts, int paletteForm = 0) {
  // The file works on the bytes of the vector, which was passed by value: the caller's data stays
  // untouched and the copy lives until the reading is done.
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  drawing.Serialize(ar, version, fonts, paletteForm);
  // A field read with the wrong width, or at a version that lacks it, shifts what follows.
  // Checking for leftover bytes catches a record read too short, even where the compared fields
  // happen to match.
  EXPECT_EQ(0u, ar.BytesLeft()) << "version " << version;
}

// Red and green run in opposite directions and blue is constant, so a shifted index or swapped
// components give another colour. Entry 200 is (200, 55, 7).
COLORREF PaletteEntry(int i) { return RGB(static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7); }

// The record as a file of a given version lays it out, from the gate
// table; fields that a test varies are members.
struct DrawingRecord {
  // The defaults match what FillDrawing sets, so an unchanged record at version 37 is the expected
  // output of a store. A test that changes a field here changes the input of a load.
  int version = 37;
  bool paletteTriples = false;
  double shadowY = 15;
  double pageWidth = 2970;
  double scale = 1000;
  int preset = 0;
  int paperSizeType = 2;
  int paperIndex = 3;
  int currentLayer = 4;
  int secondSwitch = 1;
  int undoDepth = 50;
  int linePattern = 2;
  int alignment = 4;
  std::string face = "Courier New";

  std::vector<BYTE> Build() const {
    ByteBuilder b;
    // From version 17 the font carries a 16-bit id before its face name; here it is 3, the id that
    // the tests look for in the font map.
    if (version >= 17) {
      b.Int32(1).Int16(3).String(face).Int8(0);
    } else {
      b.Int32(1).String("Courier New").Int8(0);  // no ids
    }
    b.Int32(2);                                        // PageOrientation
    b.Double(shadowY).Double(25);                      // ShadowOffset
    b.String("1000").String("1");                      // scale texts
    b.Double(scale).Double(7).String("me");            // scale, SnapSettings, Author
    b.Int32(preset).Int32(paperIndex);                 // scale preset, paper size
    b.String("co").String("d").String("s").String("t");
    b.Int32(paperSizeType).Int32(1);                   // PageSizeType, units type
    b.Double(pageWidth).Double(2100).Int32(currentLayer);
    // The values differ from layer to layer in lock, name and colour, so layers read in the wrong
    // order are noticed.
    for (int i = 0; i < 9; ++i) b.Int8(1).Int8(i % 2).String("L" + std::to_string(i)).Int8(1).Int32(0x123456 + i);
    for (int i = 0; i < 256; ++i) {
      const COLORREF colour = PaletteEntry(i);
      // A triple takes 12 bytes and a packed colour 4, so the palette is 3072 bytes in one form
      // and 1024 in the other. Reading the wrong form puts the rest of the record out of step.
      if (paletteTriples)
        b.Int32(GetRValue(colour)).Int32(GetGValue(colour)).Int32(GetBValue(colour));
      else
        b.Int32(static_cast<int>(colour));
    }
    if (version >= 9) {
      b.Int8(2);
      // One field changes its width inside a block that is otherwise the same: the fill colour is
      // a bare byte below version 20 and a cell from 20 on. The reader has to decide this
      // separately from the gate at 9.
      if (version < 20)
        b.Int8(9);
      else
        b.ByteCell(9, Plain);
      b.Int32(3).Int8(4).Int8(5).Int32(6);
      b.Int32(linePattern).Int32(3).Int8(7).Int32(1).Int32(2).Int32(3);
    }
    if (version >= 10) {
      // From version 29 the character format consists of cells and includes a size, here 14. The
      // older form has plain values and no size, so a drawing read from it keeps its own.
      if (version >= 29)
        b.IntCell(1, Plain).ByteCell(2, Plain).ByteCell(3, Plain).ByteCell(3, Plain).ByteCell(3, Plain).IntCell(14, Plain);
      else
        b.Int32(1).Int8(2).Int8(3).Int8(0).Int8(0);
    }
    if (version >= 13) b.Int8(0).Int8(secondSwitch);
    if (version >= 34) b.Int32(undoDepth);
    // The same gate as the character format, yet a separate block: the switches from 13 and the
    // undo depth from 34 stand between the two, and merging them would change the byte order of
    // newer files.
    if (version >= 10) {
      b.DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain).ByteCell(alignment, Plain);
      b.DoubleCell(0.5, Plain).DoubleCell(0, Plain).IntCell(6, Plain);
      b.ByteCell(alignment, Plain).DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain);
      b.DoubleCell(4, Plain).ByteCell(5, Plain);
    }
    return b.bytes();
  }
};

// The drawing that DrawingRecord describes at version 37.
void FillDrawing(CDrawing& drawing) {
  // The values follow the order of the record so that the two can be compared side by side. A
  // field added to one needs its counterpart in the other, or the comparison of whole records
  // fails.
  drawing.PageOrientation = 2;
  // The record stores the Y offset before the X offset: 15 comes first in the bytes and 25 second.
  drawing.ShadowOffsetY = 15;
  drawing.ShadowOffsetX = 25;
  // The arguments are in the opposite order from the file, which holds the right side "1000"
  // before the left side "1". The scale itself is a separate number and is set through its cell.
  drawing.SetRatio("1", "1000");
  drawing.GetScaleCell()->SetDouble(1000);
  drawing.SnapSettings = 7;
  drawing.Author = "me";
  drawing.SetPresetIndex(0);
  drawing.SetPageSizeIndex(3);
  drawing.Company = "co";
  drawing.Desc = "d";
  drawing.Subject = "s";
  drawing.Title = "t";
  drawing.PageSizeType = 2;
  drawing.PageWidth = 2970;
  drawing.PageHeight = 2100;
  drawing.SetCurrentLayer(4);
  for (int i = 0; i < 9; ++i) {
    drawing.SetLayerVisible(i, 1);
    drawing.SetLayerLocked(i, static_cast<BYTE>(i % 2));
    drawing.SetLayerName(i, ("L" + std::to_string(i)).c_str());
    drawing.SetLayerColored(i, 1);
    drawing.SetLayerColor(i, static_cast<COLORREF>(0x123456 + i));
  }
  for (int i = 0; i < 256; ++i) drawing.SetPaletteColor(static_cast<BYTE>(i), PaletteEntry(i));
  drawing.m_DefaultFill.m_FillPatColor = 2;
  drawing.m_DefaultFill.FillForegnd.SetValue(9);
  drawing.m_DefaultFill.m_FillPattern = 3;
  drawing.m_DefaultFill.m_ShadowPatColor = 4;
  drawing.m_DefaultFill.m_ShadowColor = 5;
  drawing.m_DefaultFill.m_ShadowPattern = 6;
  drawing.m_DefaultLine = CLineFormat{2, 3, 7, 1, 2, 3};
  drawing.m_DefaultCharRun.Font.SetValue(1);
  drawing.m_DefaultCharRun.Color.SetValue(2);
  drawing.m_DefaultCharRun.Style.SetValue(3);
  drawing.m_DefaultCharRun.Size.SetValue(14);
  drawing.m_ShowGuides = 0;
  drawing.m_ShowConnectionPoints = 1;
  drawing.GetUndoList()->SetUndoDepth(50);
  CParaRun& paragraph = drawing.m_DefaultParaRun;
  paragraph.LeftInd.SetDouble(1);
  paragraph.RightInd.SetDouble(2);
  paragraph.FirstInd.SetDouble(3);
  paragraph.HAlign.SetValue(4);
  paragraph.HeightValue1.SetDouble(0.5);
  paragraph.HeightValue3.SetValue(6);
  CTextBlockCells& box = drawing.m_DefaultTextBlock;
  box.VAlign.SetValue(4);
  box.TopMargin.SetDouble(1);
  box.BottomMargin.SetDouble(2);
  box.LeftMargin.SetDouble(3);
  box.RightMargin.SetDouble(4);
  box.TextBkgnd.SetValue(5);
}

TEST_F(DrawingRecordTest, WritesTheCurrentLayout) {
  CDrawing drawing;
  FillDrawing(drawing);
  CFontMap fonts;
  // The id 3 has to match the one in DrawingRecord, as the store writes ids and faces from this
  // map.
  fonts.Insert(3, CFontEntry("Courier New", 0, 0));
  EXPECT_EQ(DrawingRecord{}.Build(), Store(drawing, &fonts));

  // The same bytes read into a new drawing are written again unchanged.
  CDrawing read;
  // The second half starts from a drawing with default values and an empty map. Equal bytes after
  // load and store show that no field of the record was dropped or altered on the way in.
  CFontMap readFonts;
  Load(read, DrawingRecord{}.Build(), 37, &readFonts);
  EXPECT_EQ(DrawingRecord{}.Build(), Store(read, &readFonts));
}

TEST_F(DrawingRecordTest, ReadsEveryOlderLayoutByItsGates) {
  // The versions lie on both sides of each gate, such as 8 and 9, 16 and 17, or 33 and 34, so a
  // gate that is off by one fails for one of the pair.
  for (int version : {2, 3, 8, 9, 10, 12, 13, 16, 17, 19, 20, 22, 23, 28, 29, 33, 34, 37}) {
    SCOPED_TRACE(version);
    DrawingRecord record;
    record.version = version;
    CDrawing drawing;
    // Set beforehand because the record has no value for it: only a flag that was on can show that
    // reading the switches turns it off.
    drawing.m_Command33231 = 1;
    // A drawing may bring fonts of its own, so the test compares with this count and doesn't
    // assume an empty table.
    const int fontsBefore = drawing.GetFontTable().GetCount();
    CFontMap fonts;
    Load(drawing, record.Build(), version, &fonts);

    // Fonts: an id table from 17, before it a list appended to the drawing's.
    if (version >= 17) {
      ASSERT_EQ(1, fonts.GetCount());
      EXPECT_EQ(3, fonts.GetAt(0)->m_Id);
      EXPECT_EQ(fontsBefore, drawing.GetFontTable().GetCount());
    } else {
      EXPECT_EQ(0, fonts.GetCount());
      // The older form has no ids to file the font under, so it goes to the end of the drawing's
      // table and the index fontsBefore is where it must stand.
      ASSERT_EQ(fontsBefore + 1, drawing.GetFontTable().GetCount());
      EXPECT_TRUE(drawing.GetFontTable().GetAt(fontsBefore)->HasFaceName("Courier New"));
    }
    EXPECT_DOUBLE_EQ(25, drawing.ShadowOffsetX);
    EXPECT_STREQ("1000", drawing.GetRatioRight());
    EXPECT_DOUBLE_EQ(1000, drawing.GetScale());
    EXPECT_STREQ("t", drawing.Title);
    EXPECT_EQ(3, drawing.GetPageSizeIndex());
    EXPECT_EQ(4, drawing.GetCurrentLayer());
    EXPECT_STREQ("L8", drawing.GetLayerName(8));
    EXPECT_EQ(PaletteEntry(200), drawing.GetPaletteColor(200));

    // Default fill and line from 9; the fill colour as a byte before 20.
    EXPECT_EQ(version >= 9 ? 3 : 1, drawing.m_DefaultFill.m_FillPattern);
    // Below the gate the drawing keeps what its constructor set. At version 8 the fill colour
    // stays 15; from 9 on it is 9, whether it was stored as a byte or as a cell.
    EXPECT_EQ(version >= 9 ? 9 : 15, drawing.m_DefaultFill.FillForegnd.GetValue());
    EXPECT_EQ(version >= 9 ? 3 : 2, drawing.m_DefaultLine.LineEndSize);
    // Character format from 10, its size from 29.
    EXPECT_EQ(version >= 10 ? 3 : 0, drawing.m_DefaultCharRun.Style.GetValue());
    // Versions 10 to 28 have a character format without a size, so the size stays at the
    // constructor's 10 while the style is already read as 3.
    EXPECT_EQ(version >= 29 ? 14 : 10, drawing.m_DefaultCharRun.Size.GetValue());
    // Switches from 13; reading them clears the third.
    EXPECT_EQ(version >= 13 ? 0 : 1, drawing.m_ShowGuides);
    EXPECT_EQ(version >= 13 ? 0 : 1, drawing.m_Command33231);
    EXPECT_EQ(version >= 34 ? 50 : 30, drawing.GetUndoList()->GetUndoDepth());
    // Paragraph and text box from 10, old alignment codes below 23.
    const int alignment = version < 10 ? -1 : version < 23 ? 2 : 4;
    // The file holds 4 for both alignments in every version that has them. Below 23 the reader
    // translates that code to 2, and from 23 it takes 4 as it is. The value -1 stands for versions
    // without the block, where the constructor's value remains.
    if (alignment >= 0) {
      EXPECT_EQ(alignment, drawing.m_DefaultParaRun.HAlign.GetValue());
      EXPECT_EQ(alignment, drawing.m_DefaultTextBlock.VAlign.GetValue());
      EXPECT_DOUBLE_EQ(4, drawing.m_DefaultTextBlock.RightMargin.GetValue());
      EXPECT_EQ(6, drawing.m_DefaultParaRun.HeightValue3.GetValue());
    } else {
      EXPECT_EQ(1, drawing.m_DefaultTextBlock.VAlign.GetValue());
    }
  }
}

TEST_F(DrawingRecordTest, PaletteFormSwitchReadsColourTriples) {
  // The flag says how the palette is written and the number says what the reader is told. The last
  // case sets the number to 1 at version 2 with packed colours, and the reader has to ignore it
  // there.
  struct Case {
    bool triples;
    int paletteForm;
    int version;
  };
  // The switch counts from version 3.
  for (const Case& c : {Case{true, 1, 37}, Case{true, 1, 3}, Case{false, 0, 37}, Case{false, 1, 2}}) {
    DrawingRecord record;
    record.version = c.version;
    record.paletteTriples = c.triples;
    CDrawing drawing;
    CFontMap fonts;
    Load(drawing, record.Build(), c.version, &fonts, c.paletteForm);
    EXPECT_EQ(PaletteEntry(1), drawing.GetPaletteColor(1)) << c.version;
    // The last entry is right only if the 255 before it were read with the right width.
    EXPECT_EQ(PaletteEntry(255), drawing.GetPaletteColor(255)) << c.version;
  }
}

// A cell that holds a user's formula is not overwritten by a load. The file's 1000 is still
// consumed, as Load checks that no bytes are left, but the cell keeps 2.
TEST_F(DrawingRecordTest, GuardedScaleKeepsItsValue) {
  CDrawing drawing;
  drawing.GetScaleCell()->SetDouble(2);
  drawing.GetScaleCell()->SetStateBits(CellUserFormula);
  CFontMap fonts;
  Load(drawing, DrawingRecord{}.Build(), 37, &fonts);
  EXPECT_DOUBLE_EQ(2, drawing.GetScale());
}

TEST_F(DrawingRecordTest, ValuesAFileCannotMeanKeepTheDrawingsOwn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  DrawingRecord record;
  // Several fields are spoiled in one record, which also shows that a refused value doesn't end
  // the reading: the fields after it are still taken from their places.
  record.shadowY = nan;
  record.pageWidth = infinity;
  record.scale = -infinity;
  record.preset = 17;
  // The index 6 is out of range for the record's page size type 2. Further down type 3 accepts
  // even 40, so the limit depends on the type, which stands later in the file than the index.
  record.paperIndex = 6;
  record.currentLayer = 9;
  record.undoDepth = 5000;
  record.linePattern = 17;
  CDrawing drawing;
  CFontMap fonts;
  Load(drawing, record.Build(), 37, &fonts);
  EXPECT_DOUBLE_EQ(20, drawing.ShadowOffsetY);
  EXPECT_DOUBLE_EQ(CDrawing().PageWidth, drawing.PageWidth);
  EXPECT_DOUBLE_EQ(1, drawing.GetScale());
  EXPECT_EQ(ScalePresetOneToOne, drawing.GetPresetIndex());
  EXPECT_EQ(CDrawing().GetPageSizeIndex(), drawing.GetPageSizeIndex());
  EXPECT_EQ(0, drawing.GetCurrentLayer());
  // The undo depth is the exception among these fields: 5000 is brought to the nearest limit,
  // 1000, and doesn't fall back to the default of 30.
  EXPECT_EQ(1000, drawing.GetUndoList()->GetUndoDepth());
  EXPECT_EQ(1, drawing.m_DefaultLine.LinePattern);

  // A custom page size accepts any paper index; the undo depth is at least 1.
  record = DrawingRecord{};
  record.paperSizeType = 3;
  record.paperIndex = 40;
  record.undoDepth = -3;
  CDrawing custom;
  CFontMap customFonts;
  Load(custom, record.Build(), 37, &customFonts);
  EXPECT_EQ(40, custom.GetPageSizeIndex());
  EXPECT_EQ(1, custom.GetUndoList()->GetUndoDepth());

  // A page no zoom can show is read as the longest side the program takes.
  record = DrawingRecord{};
  // Unlike the infinite width above, this one is a finite number. It is cut to the longest
  // permitted side, whereas infinity leaves the drawing's own width in place.
  record.pageWidth = 1.0e300;
  CDrawing huge;
  CFontMap hugeFonts;
  Load(huge, record.Build(), 37, &hugeFonts);
  EXPECT_DOUBLE_EQ(CDrawing::kMaxPageLength, huge.PageWidth);
}

// Each value taken as its default marks the stream, so that the open warns
// once; a record of good values leaves it clean.
TEST_F(DrawingRecordTest, ValuesTakenAsDefaultsMarkTheStreamDamaged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything. The NaN is
    // therefore handed in as the second argument, and rows that use a fixed value ignore it.
    void (*spoil)(DrawingRecord&, double);
    bool damaged;
  };
  const Case cases[] = {
      {"clean", [](DrawingRecord&, double) {}, false},
      {"shadow offset", [](DrawingRecord& r, double bad) { r.shadowY = bad; }, true},
      {"page width", [](DrawingRecord& r, double bad) { r.pageWidth = bad; }, true},
      {"page width of a kilometre", [](DrawingRecord& r, double) { r.pageWidth = CDrawing::kMaxPageLength; }, false},
      // Brought back to the longest side, so no longer what the file said.
      {"page width of 1e300", [](DrawingRecord& r, double) { r.pageWidth = 1.0e300; }, true},
      {"scale", [](DrawingRecord& r, double bad) { r.scale = bad; }, true},
      {"scale preset", [](DrawingRecord& r, double) { r.preset = ScalePresetCount; }, true},
      {"paper index", [](DrawingRecord& r, double) { r.paperIndex = -1; }, true},
      {"custom paper index", [](DrawingRecord& r, double) {
         // Both fields have to change together: the index 40 is in order for type 3 alone, and
         // with the default type 2 the row would expect damage.
         r.paperSizeType = 3;
         r.paperIndex = 40;
       }, false},
      {"current layer", [](DrawingRecord& r, double) { r.currentLayer = LayerCount; }, true},
      {"line pattern", [](DrawingRecord& r, double) { r.linePattern = 17; }, true},
      // Brought into range, so no longer what the file said.
      {"undo depth 0", [](DrawingRecord& r, double) { r.undoDepth = 0; }, true},
      {"undo depth 1001", [](DrawingRecord& r, double) { r.undoDepth = 1001; }, true},
      {"undo depth 1000", [](DrawingRecord& r, double) { r.undoDepth = 1000; }, false},
      {"face name of 31 bytes", [](DrawingRecord& r, double) { r.face = std::string(31, 'F'); }, false},
      {"face name cut to 31 bytes", [](DrawingRecord& r, double) { r.face = std::string(40, 'F'); }, true},
  };
  for (const Case& c : cases) {
    DrawingRecord record;
    c.spoil(record, nan);
    std::vector<BYTE> bytes = record.Build();
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    // The stream is opened here and not through Load, because the damage mark belongs to the
    // stream and has to be read before the stream goes away.
    CArchiveStream ar(&file, CArchiveStream::load);
    CDrawing drawing;
    CFontMap fonts;
    drawing.Serialize(ar, 37, &fonts, 0);
    // The comparison with FALSE turns the BOOL into a bool, so the two sides compare as true or
    // false whatever nonzero value the stream answers.
    EXPECT_EQ(c.damaged, ar.IsDamaged() != FALSE) << c.name;
  }
}

// The framework record of the drawing that FillDrawing makes: the native
// record's page setup with the framework's strings, int32 palette values,
// the default fill and line, then int32 switches and the undo depth.
std::vector<BYTE> FrameworkRecord(int version, int switchWord) {
  // In this builder String writes the framework's form, so the font face needs NativeString to
  // keep its own. There are no character, paragraph or text box fields in this record, although
  // FillDrawing sets them.
  ByteBuilder b(StringForm::Framework);
  b.Int32(1).Int16(3).NativeString("Courier New").Int8(0);  // font table: faces are int32-counted here too
  b.Int32(2).Double(15).Double(25);                          // PageOrientation, ShadowOffset
  b.String("1000").String("1");                              // scale texts
  b.Double(1000).Double(7).String("me");                     // scale, SnapSettings, Author
  b.Int32(0).Int32(3);                                       // scale preset, paper size
  b.String("co").String("d").String("s").String("t");
  b.Int32(2).Int32(1);                                       // PageSizeType, units type
  b.Double(2970).Double(2100).Int32(4);                      // page size, current layer
  for (int i = 0; i < 9; ++i) b.Int8(1).Int8(i % 2).String("L" + std::to_string(i)).Int8(1).Int32(0x123456 + i);
  for (int i = 0; i < 256; ++i) b.Int32(static_cast<int>(PaletteEntry(i)));
  b.Int8(2).ByteCell(9, Plain).Int32(3).Int8(4).Int8(5).Int32(6);  // default fill
  b.Int32(2).Int32(3).Int8(7).Int32(1).Int32(2).Int32(3);          // default line
  b.Int32(0);                                                      // guides shown
  // A whole 32-bit word carries two flags, where the native form has a byte for the one. The
  // option therefore survives this form, while a native load clears it.
  b.Int32(switchWord);                                             // connection points, bit 1 their option
  if (version >= 34) b.Int32(50);                                  // UndoDepth
  return b.bytes();
}

std::vector<BYTE> StoreFramework(CDrawing& drawing, int version, CFontMap* fonts) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  drawing.Serialize(ar, version, fonts);
  // Closing writes out the archive's buffer, so it has to come before the bytes are taken from the
  // file.
  ar.Close();
  return bytes::FileBytes(file);
}

TEST_F(DrawingRecordTest, FrameworkFormRoundTripsWithItsSwitchWordAndUndoDepthFrom34) {
  struct Case {
    int version;
    int connectionPoints;
    int option;
  };
  for (const Case& c : {Case{37, 1, 1}, Case{37, 0, 1}, Case{34, 1, 0}, Case{33, 1, 1}}) {
    SCOPED_TRACE(c.version);
    // Connection points take the lowest bit and the option the next one: 1 and 1 give 3, 0 and 1
    // give 2, 1 and 0 give 1. The cases thus show each flag on without the other.
    const int word = c.connectionPoints | c.option << 1;
    CDrawing drawing;
    FillDrawing(drawing);
    drawing.m_ShowConnectionPoints = c.connectionPoints;
    drawing.m_Command33231 = c.option;
    CFontMap fonts;
    fonts.Insert(3, CFontEntry("Courier New", 0, 0));
    const std::vector<BYTE> expected = FrameworkRecord(c.version, word);
    EXPECT_EQ(expected, StoreFramework(drawing, c.version, &fonts));

    CDrawing read;
    // The flags start at the opposite of what the record holds, so a flag that the load doesn't
    // set fails the check below.
    read.m_ShowGuides = 1;
    read.m_ShowConnectionPoints = 1 - c.connectionPoints;
    read.m_Command33231 = 1 - c.option;
    CFontMap readFonts;
    // The file needs bytes it may write to, and the expected record is compared once more at the
    // end, so the load works on a copy.
    std::vector<BYTE> data = expected;
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    read.Serialize(ar, c.version, &readFonts);
    EXPECT_EQ(0u, ar.BytesLeft());
    EXPECT_EQ(0, read.m_ShowGuides);
    EXPECT_EQ(c.connectionPoints, read.m_ShowConnectionPoints);
    EXPECT_EQ(c.option, read.m_Command33231);
    // The record of version 33 has no undo depth, so the new drawing keeps its 30 although the
    // drawing that was stored had 50.
    EXPECT_EQ(c.version >= 34 ? 50 : 30, read.GetUndoList()->GetUndoDepth());
    ASSERT_EQ(1, readFonts.GetCount());
    EXPECT_EQ(3, readFonts.GetAt(0)->m_Id);
    // Storing again at the same version gives the same bytes. At 33 the differing undo depth of
    // the two drawings can't show, as it isn't written there.
    EXPECT_EQ(expected, StoreFramework(read, c.version, &readFonts));
  }
}

}  // namespace
