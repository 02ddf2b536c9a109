// The map style's marks, its copies and its record in the map settings
// chunk.
#include <gtest/gtest.h>

#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapStyle.h"
#include "platform/base/CMemFile.h"
#include "platform/shell/Resources.h"
#include "tests/support/ByteBuilder.h"

using bytes::ByteBuilder;

namespace {

// A style whose every value differs from the others and from the
// defaults, so that a field read into the wrong place shows.
void GiveDistinctValues(CMapStyle& style) {
  // The running number ties this function to DistinctRecord, which spells out the same values as
  // literals. Adding or moving an Assign call shifts every later value, so both have to change
  // together. The code pages get fixed values because numbers from 1000 up do not fit their byte.
  int next = 1000;
  style.sub_line_color.Assign(next++);
  style.sub_line_width.Assign(next++);
  style.sub_line_style.Assign(next++);
  style.topic_line_color.Assign(next++);
  style.topic_line_width.Assign(next++);
  style.topic_line_style.Assign(next++);
  style.topic_fill_fore.Assign(next++);
  style.topic_fill_back.Assign(next++);
  style.topic_fill_pattern.Assign(next++);
  style.topic_bold.Assign(next++);
  style.topic_italic.Assign(next++);
  style.topic_underline.Assign(next++);
  style.topic_strikeout.Assign(next++);
  for (CStyleValue& value : style.topic_reserved) value.Assign(next++);
  style.topic_alignment.Assign(next++);
  style.topic_font_name.Assign("Topic Face");
  style.topic_code_page.Assign(161);
  style.topic_font_size.Assign(next++);
  style.topic_text_fore.Assign(next++);
  style.topic_text_back.Assign(next++);
  style.topic_text_transparent.Assign(next++);
  style.sub_bold.Assign(next++);
  style.sub_italic.Assign(next++);
  style.sub_underline.Assign(next++);
  style.sub_strikeout.Assign(next++);
  for (CStyleValue& value : style.sub_reserved) value.Assign(next++);
  style.sub_alignment.Assign(next++);
  style.sub_font_name.Assign("Sub Face");
  style.sub_code_page.Assign(204);
  style.sub_font_size.Assign(next++);
  style.sub_text_fore.Assign(next++);
  style.sub_text_back.Assign(next++);
  style.sub_text_transparent.Assign(next++);
  style.sub_shape.Assign(next++);
  style.topic_shape.Assign(next++);
  style.m_Name = "Mine";
}

// The record of the style above, field by field in stored order.
ByteBuilder DistinctRecord() {
  // Built from literals and not through Serialize, so that a change in the stored layout cannot
  // alter the expected bytes along with the written ones.
  ByteBuilder record;
  for (int value = 1000; value <= 1012; ++value) record.Int32(value);  // sub line .. topic_strikeout
  // The slots were assigned 1013 to 1017 in index order, but slot 1 is stored before slot 0. The
  // sub reserved values further down have no such swap.
  record.Int32(1014).Int32(1013).Int32(1015).Int32(1016).Int32(1017);  // topic reserved: second, first, rest
  record.Int8(161);                                                    // topic_code_page
  record.Int32(1019).Int32(1020).Int32(1021).Int32(1022);              // topic size, fore, back, transparent
  // Both font names sit together, the sub-topic one first, before the rest of the sub-topic
  // values.
  record.NativeString("Sub Face");                                     // sub_font_name
  record.NativeString("Topic Face");                                   // topic_font_name
  // Four switches, 1023 to 1026, followed by five reserved values, 1027 to 1031, in index order.
  for (int value = 1023; value <= 1031; ++value) record.Int32(value);  // sub switches, sub reserved
  record.Int8(204);                                                    // sub_code_page
  record.Int32(1033).Int32(1034).Int32(1035).Int32(1036);              // sub size, fore, back, transparent
  record.Int32(1037).Int32(1038);                                      // sub_shape, topic_shape
  // The alignments are stored after the shapes, apart from the text formats they belong to, so
  // their numbers step back here.
  record.Int32(1018).Int32(1032);                                      // topic_alignment, sub_alignment
  record.NativeString("Mine");                                         // name
  return record;
}

std::vector<BYTE> Store(CMapStyle& style) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  style.Serialize(ar, 4);
  // The archive is still open when the bytes are fetched, so whatever it has buffered must reach
  // the file first.
  ar.Flush();
  return bytes::FileBytes(file);
}

// Taking the data by value gives the file a writable buffer of its own that outlives both the file
// and the archive.
void Load(CMapStyle& style, std::vector<BYTE> data, int version) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  style.Serialize(ar, version);
  // Catches a reader that stops early: its values could all be right while a trailing field was
  // left unread.
  EXPECT_EQ(0u, ar.BytesLeft());
}

// Looks at a sample of entries: plain numbers, a reserved slot, a font name, a code page and the
// last shape. False therefore speaks for these entries, not for the whole style.
bool AnyChanged(const CMapStyle& style) {
  return style.sub_line_color.IsChanged() || style.topic_reserved[0].IsChanged() || style.topic_font_name.IsChanged() ||
         style.sub_code_page.IsChanged() || style.topic_shape.IsChanged();
}

}  // namespace

// Writing and reading are each held against the hand-built record. A plain round trip would miss a
// mistake made the same way in both directions, such as two fields swapped on both sides.
TEST(MapStyleRecord, WritesEveryValueInStoredOrderAndReadsItBack) {
  CMapStyle written;
  GiveDistinctValues(written);
  EXPECT_EQ(DistinctRecord().bytes(), Store(written));

  CMapStyle read;
  Load(read, DistinctRecord(), 4);
  EXPECT_TRUE(read.IsEqual(written));
  EXPECT_EQ(CString("Mine"), read.m_Name);
  // Slot 1 has to receive the first of the stored topic reserved values, which pins down the
  // swapped order on the reading side.
  EXPECT_EQ(1014, read.topic_reserved[1].Get());
  // Read values are set, and the changed marks the reading raised are
  // cleared again.
  EXPECT_TRUE(read.topic_shape.IsSet());
  EXPECT_FALSE(AnyChanged(read));
  EXPECT_EQ(DistinctRecord().bytes(), Store(read));
}

TEST(MapStyleRecord, VersionZeroHasNoName) {
  std::vector<BYTE> data = DistinctRecord();
  // The name takes four bytes of count and four letters, eight in all, and is the last field of
  // the record.
  data.resize(data.size() - 8);  // without the name's count and bytes
  CMapStyle read;
  // Set beforehand so that a version 0 read which touched the name would show.
  read.m_Name = "Kept";
  Load(read, data, 0);
  EXPECT_EQ(CString("Kept"), read.m_Name);
  // The last value before the name is still read, so the older version drops only the name.
  EXPECT_EQ(1038, read.topic_shape.Get());
}

TEST(MapStyleRecord, ARecordCutShortFailsAsEndOfData) {
  std::vector<BYTE> data = DistinctRecord();
  // 30 bytes hold seven whole 32-bit values and half of the eighth, so the data ends in the middle
  // of topic_fill_back.
  data.resize(30);
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  CMapStyle read;
  try {
    read.Serialize(ar, 4);
    // Reached only if Serialize returns normally. FAIL also leaves the test, so the value check
    // after the handler runs only when the exception came.
    FAIL() << "a short record was read";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
  }
  // What was read before the cut stays.
  EXPECT_EQ(1000, read.sub_line_color.Get());
}

// Follows the two marks an entry carries, set and changed, through the copy constructor, CopyFrom
// and ClearFlags. The constructor takes the marks over as they are, while CopyFrom also compares
// with what the target held before.
TEST(MapStyle, CopiesCarryValuesAndPendingChanges) {
  CMapStyle source;
  source.topic_bold.Assign(1);  // pending change
  // Lowers the changed mark of topic_bold but leaves its value at 1, so the source now has one
  // settled and, after the next line, one pending difference from the defaults.
  source.ClearFlags();
  source.sub_font_size.Assign(30);  // pending change
  source.m_Name = "Source";

  CMapStyle copy(source);
  EXPECT_TRUE(copy.IsEqual(source));
  EXPECT_EQ(CString("Source"), copy.m_Name);
  EXPECT_TRUE(copy.sub_font_size.IsChanged());
  // The value 1 differs from the default 0, yet no change is reported: the copy inherits the
  // cleared mark instead of comparing with the defaults.
  EXPECT_FALSE(copy.topic_bold.IsChanged());
  EXPECT_TRUE(copy.topic_shape.IsSet());

  // Copying into a style marks what differed and what was pending.
  CMapStyle target;
  // Gives the target a settled value that differs from the source's 3, so the mark after CopyFrom
  // can come only from that difference, as the source has no pending change there.
  target.topic_shape.Assign(7);
  target.ClearFlags();
  target.CopyFrom(source);
  EXPECT_EQ(3, target.topic_shape.Get());
  EXPECT_TRUE(target.topic_shape.IsChanged());
  EXPECT_TRUE(target.sub_font_size.IsChanged());
  // Equal on both sides and pending on neither, so copying raises no mark.
  EXPECT_FALSE(target.topic_fill_fore.IsChanged());

  // Clearing lowers the changed marks only; the values and the set marks stay.
  target.ClearFlags();
  EXPECT_FALSE(target.topic_shape.IsChanged());
  EXPECT_TRUE(target.topic_shape.IsSet());
  EXPECT_EQ(3, target.topic_shape.Get());
}

TEST(MapStyle, TheDefaultStyleIsWhollySetAndUnchanged) {
  // The style's name comes from the resource tables, so they must be in place while the
  // constructor runs. They can go straight afterwards, because the finished style keeps its name.
  AfxSetResourceTables(&TessivoResourceTables());
  CMapStyle style;
  AfxSetResourceTables(nullptr);
  EXPECT_EQ(CString("Default"), style.m_Name);
  EXPECT_TRUE(style.sub_line_color.IsSet());
  EXPECT_TRUE(style.sub_font_name.IsSet());
  // Filling a fresh style with the defaults must not count as a change.
  EXPECT_FALSE(AnyChanged(style));
  EXPECT_EQ(123, style.sub_line_color.Get());
  EXPECT_EQ(CString("Arial"), style.topic_font_name.Get());
  EXPECT_EQ(14, style.topic_font_size.Get());
  EXPECT_EQ(12, style.sub_font_size.Get());
  EXPECT_EQ(1, style.sub_shape.Get());
  EXPECT_EQ(3, style.topic_shape.Get());
}

namespace {

// The resource texts the style names come from, for one test.
class MapStyleNames : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

// Unset, set to a, set to b, back to a: the marks after each step.
template <class Entry, class T>
void CheckAssignmentRule(const T& a, const T& b) {
  // A bare entry starts unset, unlike those inside a CMapStyle, whose constructor has already
  // filled them. The two values passed in must differ, or the step to b would raise no mark.
  Entry entry;
  EXPECT_FALSE(entry.IsSet());
  entry.Assign(a);
  EXPECT_TRUE(entry.IsSet());
  EXPECT_FALSE(entry.IsChanged()) << "the first value is no change";
  entry.Assign(a);
  EXPECT_FALSE(entry.IsChanged()) << "the same value again is no change";
  entry.Assign(b);
  EXPECT_EQ(b, entry.Get());
  EXPECT_TRUE(entry.IsChanged());
  // The changed mark records that an assignment altered the value. It is not a comparison with the
  // first value, so returning to a does not lower it.
  entry.Assign(a);
  EXPECT_EQ(a, entry.Get());
  EXPECT_TRUE(entry.IsChanged()) << "going back keeps the change";
  EXPECT_TRUE(entry.IsSet());
}

// Filled by position from the table, so the order of the members has to match the order of the
// columns.
struct TextFormatRow {
  const char* face;
  int size;
  int bold, italic, underline;
  int fore, back, transparent;
};

// The built-in styles as published: lines, fills and shapes (sub line
// colour, width, pattern, topic line colour, width, pattern, fill fore,
// fill back, fill pattern, sub shape, topic shape), then the main-topic
// and sub-topic text formats.
struct BuiltInRow {
  const char* name;
  // The columns are matched by index with the pointer array in ExpectBuiltIn. A new column needs a
  // change in the table, in that array and in the count of 11.
  int lines[11];
  TextFormatRow topic;
  TextFormatRow sub;
};

// A row's position is the index passed to SetBuiltIn, so the rows must not be reordered. Row 9,
// Fire, for example, expects sub-topic lines of colour 1, width 4 and pattern 11, with sub shape 0
// and topic shape 5.
const BuiltInRow BuiltInTable[] = {
    {"Default",
     {123, 4, 1, 123, 4, 1, 124, 15, 1, 1, 3},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Straight",
     {123, 4, 1, 123, 4, 1, 124, 15, 1, 1, 3},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Arrow",
     {123, 4, 1, 123, 4, 1, 7, 15, 52, 3, 6},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Cloudy",
     {123, 4, 1, 123, 4, 1, 5, 15, 52, 1, 7},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Rectangular",
     {123, 4, 1, 123, 4, 1, 1, 2, 52, 2, 8},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Round",
     {123, 4, 1, 123, 4, 1, 5, 4, 52, 1, 9},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Star",
     {123, 4, 1, 123, 4, 1, 2, 1, 52, 1, 10},
     {"Arial", 14, 0, 0, 0, 0, 15, 1},
     {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {"Ant",
     {0, 8, 5, 0, 8, 8, 3, 11, 50, 0, 5},
     {"Times New Roman", 12, 0, 1, 0, 0, 15, 1},
     {"Times New Roman", 10, 0, 1, 0, 0, 15, 1}},
    {"Ant2",
     {119, 8, 5, 119, 8, 8, 1, 9, 50, 0, 5},
     {"Times New Roman", 12, 0, 1, 0, 0, 15, 1},
     {"Times New Roman", 10, 0, 1, 0, 0, 15, 1}},
    {"Fire",
     {1, 4, 11, 231, 4, 1, 224, 231, 51, 0, 5},
     {"Tahoma", 11, 1, 0, 0, 0, 15, 1},
     {"Tahoma", 10, 1, 0, 0, 0, 15, 1}},
    {"Danger",
     {0, 16, 1, 0, 16, 1, 224, 0, 5, 0, 2},
     {"Impact", 11, 0, 0, 0, 0, 224, 0},
     {"Impact", 10, 0, 0, 0, 0, 224, 0}},
    {"Hatch",
     {0, 1, 1, 0, 24, 7, 0, 15, 1, 0, 4},
     {"Arial Black", 18, 0, 0, 0, 200, 223, 0},
     {"Arial", 9, 0, 0, 0, 0, 15, 1}},
    {"Green",
     {141, 4, 1, 15, 8, 1, 143, 156, 52, 0, 8},
     {"Tahoma", 9, 1, 0, 0, 15, 15, 1},
     {"Verdana", 10, 1, 0, 0, 0, 15, 1}},
    {"Verdigris",
     {129, 8, 1, 129, 4, 1, 133, 128, 53, 1, 6},
     {"Times New Roman", 11, 1, 0, 0, 0, 0, 1},
     {"Arial", 9, 1, 0, 0, 0, 15, 1}},
    {"Cactus",
     {1, 8, 1, 161, 8, 1, 1, 15, 1, 0, 2},
     {"Courier New", 11, 1, 0, 0, 1, 15, 1},
     {"Courier New", 10, 1, 0, 0, 161, 15, 1}},
    {"Monochrome",
     {0, 4, 1, 0, 1, 1, 240, 255, 52, 0, 7},
     {"Arial", 14, 0, 0, 1, 15, 15, 1},
     {"Arial", 10, 1, 0, 0, 0, 15, 1}},
    {"Neon", {6, 8, 1, 6, 8, 1, 112, 15, 52, 2, 8}, {"Arial", 9, 1, 0, 0, 0, 15, 1}, {"Arial", 9, 1, 0, 0, 0, 15, 1}},
    {"RedAndFat",
     {1, 16, 1, 1, 16, 1, 1, 15, 8, 1, 6},
     {"Impact", 14, 0, 0, 0, 0, 1, 0},
     {"Impact", 12, 0, 0, 0, 0, 15, 1}},
    {"Sunray",
     {9, 4, 1, 9, 4, 7, 2, 15, 1, 1, 5},
     {"Times New Roman", 12, 0, 1, 1, 0, 15, 1},
     {"Times New Roman", 11, 0, 1, 1, 0, 15, 1}},
    {"Sunray2",
     {9, 4, 8, 9, 4, 10, 2, 15, 22, 1, 5},
     {"Times New Roman", 12, 0, 1, 1, 1, 15, 1},
     {"Times New Roman", 11, 0, 1, 1, 1, 15, 1}},
    {"Standard", {0, 1, 1, 0, 1, 1, 0, 15, 1, 0, 0}, {"Arial", 9, 0, 0, 0, 0, 15, 1}, {"Arial", 9, 0, 0, 0, 0, 15, 1}},
    {"Tomato",
     {0, 12, 10, 0, 8, 10, 229, 15, 1, 0, 9},
     {"Tahoma", 10, 1, 0, 0, 0, 15, 1},
     {"Arial", 9, 1, 0, 0, 229, 15, 1}},
    {"Waterfall",
     {5, 8, 1, 5, 4, 4, 124, 5, 53, 0, 6},
     {"Microsoft Sans Serif", 12, 1, 0, 0, 15, 5, 0},
     {"Microsoft Sans Serif", 9, 1, 0, 0, 0, 15, 1}},

};

// The entries come one by one because a style keeps its main-topic and sub-topic formats as
// separate members. Seven of them share one type, so swapped arguments would still compile; keep
// the calls in the order of the parameters.
void ExpectTextFormat(const TextFormatRow& row, const CStringProperty& face, const CStyleValue& size,
                      const CStyleValue& bold, const CStyleValue& italic, const CStyleValue& underline,
                      const CStyleValue& fore, const CStyleValue& back, const CStyleValue& transparent) {
  EXPECT_EQ(CString(row.face), face.Get());
  EXPECT_EQ(row.size, size.Get());
  EXPECT_EQ(row.bold, bold.Get());
  EXPECT_EQ(row.italic, italic.Get());
  EXPECT_EQ(row.underline, underline.Get());
  EXPECT_EQ(row.fore, fore.Get());
  EXPECT_EQ(row.back, back.Get());
  EXPECT_EQ(row.transparent, transparent.Get());
}

// The character set is passed in because the table has no column for it. The caller takes it from
// a default style, so each built-in style is expected to share that value.
void ExpectBuiltIn(const BuiltInRow& row, const CMapStyle& style, BYTE charset) {
  EXPECT_EQ(CString(row.name), style.m_Name);
  // Lists the entries in the column order of BuiltInRow::lines, which lets one loop compare them
  // and name the failing column.
  const CStyleValue* lines[11] = {&style.sub_line_color,   &style.sub_line_width,   &style.sub_line_style,
                                  &style.topic_line_color, &style.topic_line_width, &style.topic_line_style,
                                  &style.topic_fill_fore,  &style.topic_fill_back,  &style.topic_fill_pattern,
                                  &style.sub_shape,        &style.topic_shape};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(row.lines[i], lines[i]->Get()) << "column " << i;
  ExpectTextFormat(row.topic, style.topic_font_name, style.topic_font_size, style.topic_bold, style.topic_italic,
                   style.topic_underline, style.topic_text_fore, style.topic_text_back, style.topic_text_transparent);
  ExpectTextFormat(row.sub, style.sub_font_name, style.sub_font_size, style.sub_bold, style.sub_italic,
                   style.sub_underline, style.sub_text_fore, style.sub_text_back, style.sub_text_transparent);
  // These entries have no table columns, since they are expected to be 0 in every built-in style.
  EXPECT_EQ(0, style.topic_strikeout.Get());
  EXPECT_EQ(0, style.sub_strikeout.Get());
  EXPECT_EQ(0, style.topic_alignment.Get());
  EXPECT_EQ(0, style.sub_alignment.Get());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(0, style.topic_reserved[i].Get());
    EXPECT_EQ(0, style.sub_reserved[i].Get());
  }
  EXPECT_EQ(charset, style.topic_code_page.Get());
  EXPECT_EQ(charset, style.sub_code_page.Get());
}

}  // namespace

TEST(MapStyle, EveryEntryKindFollowsTheAssignmentRule) {
  CheckAssignmentRule<CStyleValue>(5, 6);
  // BYTE is named explicitly because the literals would otherwise make the value type int.
  CheckAssignmentRule<CStyleByteValue, BYTE>(5, 6);
  // Faces compare case-sensitively.
  CheckAssignmentRule<CStringProperty, CString>(CString("Arial"), CString("arial"));
}

TEST_F(MapStyleNames, BuiltInStylesMatchThePublishedTables) {
  const CMapStyle defaults;
  const BYTE charset = defaults.topic_code_page.Get();
  // 23 is the number of table rows, with valid indexes 0 to 22. A new built-in style needs a row
  // and a higher bound here, as well as a new past-the-end index in the out-of-range test.
  for (int index = 0; index < 23; ++index) {
    SCOPED_TRACE(index);
    // A new style for each index, so that no value left over from the previous one can hide an
    // entry that SetBuiltIn fails to assign.
    CMapStyle style;
    style.SetBuiltIn(index);
    ExpectBuiltIn(BuiltInTable[index], style, charset);
  }
}

TEST_F(MapStyleNames, TheDefaultStyleIsBuiltInStyleZero) {
  const CMapStyle defaults;
  CMapStyle zero;
  // Goes through Ant first, which differs from the defaults in lines, fills, shapes and fonts.
  // Otherwise index 0 could do nothing and still pass on the constructor's values.
  zero.SetBuiltIn(7);
  zero.SetBuiltIn(0);
  EXPECT_TRUE(defaults.IsEqual(zero));
  // IsEqual leaves the name out, so it needs its own check.
  EXPECT_EQ(CString("Default"), zero.m_Name);

  // Straight has the values of Default under another name.
  CMapStyle straight;
  straight.SetBuiltIn(1);
  EXPECT_TRUE(straight.IsEqual(defaults));
  EXPECT_EQ(CString("Straight"), straight.m_Name);
}

TEST_F(MapStyleNames, IndexesOutsideTheBuiltInsGiveTheDefaultsThroughTheRule) {
  const CMapStyle defaults;
  // One below the first index, the default style itself, and one past the last index, 22.
  for (int index : {-1, 0, 23}) {
    SCOPED_TRACE(index);
    CMapStyle style;
    style.SetBuiltIn(9);  // Fire: Tahoma, bold, other lines
    // Settles Fire's values, so the marks checked below can come only from the second SetBuiltIn.
    style.ClearFlags();
    style.SetBuiltIn(index);
    EXPECT_TRUE(style.IsEqual(defaults));
    EXPECT_EQ(CString("Default"), style.m_Name);
    // What went back to the defaults is marked changed; what Fire shares
    // with them is not.
    EXPECT_TRUE(style.topic_font_name.IsChanged());
    EXPECT_TRUE(style.sub_line_style.IsChanged());
    // The sub line width is 4 in both Fire and the defaults, so assigning it again raises no mark.
    // The pattern goes from 11 to 1 and the topic face from Tahoma to Arial, and both are marked.
    EXPECT_FALSE(style.sub_line_width.IsChanged());
  }
}

TEST_F(MapStyleNames, SetDefaultsLowersEveryMarkOfAUsedStyle) {
  CMapStyle style;
  // Hatch changes the topic face from Arial to Arial Black.
  style.SetBuiltIn(11);
  // Without a raised mark at this point, the checks after SetDefaults would prove nothing, so the
  // test stops here if it is missing.
  ASSERT_TRUE(style.topic_font_name.IsChanged());
  style.m_Name = "Mine";
  // Restores the same values as SetBuiltIn(0) but leaves no changed marks behind, whereas
  // SetBuiltIn marks each entry it alters.
  style.SetDefaults();
  EXPECT_TRUE(style.IsEqual(CMapStyle()));
  EXPECT_EQ(CString("Default"), style.m_Name);
  EXPECT_FALSE(AnyChanged(style));
  EXPECT_FALSE(style.topic_font_name.IsChanged());
  EXPECT_TRUE(style.topic_font_name.IsSet());
}

TEST(MapStyle, EqualityIgnoresNameAndMarksButNotAnyValue) {
  CMapStyle a;
  CMapStyle b;
  b.m_Name = "Other";
  // Going from 0 to 1 and back to 0 leaves the value equal but the changed mark raised, so the two
  // styles now differ only in name and marks.
  b.topic_bold.Assign(1);
  b.topic_bold.Assign(0);  // changed, same value
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_FALSE(a != b);

  struct Change {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*apply)(CMapStyle&);
  };
  // Each row alters a single entry, so a comparison that forgets that entry fails under its own
  // label. The rows cover the last reserved slot, letter case in a face, a byte entry and the
  // final shape.
  const Change changes[] = {
      {"reserved value", [](CMapStyle& s) { s.sub_reserved[4].Assign(1); }},
      {"face case", [](CMapStyle& s) { s.topic_font_name.Assign("ARIAL"); }},
      {"character set", [](CMapStyle& s) { s.sub_code_page.Assign(static_cast<BYTE>(s.sub_code_page.Get() + 1)); }},
      {"last entry", [](CMapStyle& s) { s.topic_shape.Assign(0); }},
  };
  for (const Change& change : changes) {
    // Starts from the defaults each time, so the applied change is the only difference from a.
    CMapStyle c;
    change.apply(c);
    EXPECT_FALSE(a.IsEqual(c)) << change.what;
    EXPECT_TRUE(a != c) << change.what;
  }
}

TEST(MapStyle, ShapesNameTheirBranchMasters) {
  // Topic shapes 1 to 10 give master shape + 6, so 3 gives 9. Sub shapes 1, 2 and 3 give 5, 6 and
  // 17, and the others give 2. Shape 0 and the values just outside the range, -1 and 11, fall back
  // to 3 for topics and 2 for sub-topics.
  const struct {
    int shape;
    int topicMaster;
    int subMaster;
  } cases[] = {
      {-1, 3, 2}, {0, 3, 2},  {1, 7, 5},  {2, 8, 6},  {3, 9, 17},  {4, 10, 2}, {5, 11, 2},
      {6, 12, 2}, {7, 13, 2}, {8, 14, 2}, {9, 15, 2}, {10, 16, 2}, {11, 3, 2},
  };
  for (const auto& c : cases) {
    CMapStyle style;
    // Both entries get the same number, yet the two lookups have to stay apart: shape 3 gives 9 as
    // a topic and 17 as a sub-topic.
    style.topic_shape.Assign(c.shape);
    style.sub_shape.Assign(c.shape);
    EXPECT_EQ(c.topicMaster, style.GetTopicMaster()) << "topic_shape " << c.shape;
    EXPECT_EQ(c.subMaster, style.GetSubTopicMaster()) << "sub_shape " << c.shape;
  }
}
