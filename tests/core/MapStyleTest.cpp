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
  ByteBuilder record;
  for (int value = 1000; value <= 1012; ++value) record.Int32(value);  // sub line .. topic_strikeout
  record.Int32(1014).Int32(1013).Int32(1015).Int32(1016).Int32(1017);  // topic reserved: second, first, rest
  record.Int8(161);                                                    // topic_code_page
  record.Int32(1019).Int32(1020).Int32(1021).Int32(1022);              // topic size, fore, back, transparent
  record.NativeString("Sub Face");                                     // sub_font_name
  record.NativeString("Topic Face");                                   // topic_font_name
  for (int value = 1023; value <= 1031; ++value) record.Int32(value);  // sub switches, sub reserved
  record.Int8(204);                                                    // sub_code_page
  record.Int32(1033).Int32(1034).Int32(1035).Int32(1036);              // sub size, fore, back, transparent
  record.Int32(1037).Int32(1038);                                      // sub_shape, topic_shape
  record.Int32(1018).Int32(1032);                                      // topic_alignment, sub_alignment
  record.NativeString("Mine");                                         // name
  return record;
}

std::vector<BYTE> Store(CMapStyle& style) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  style.Serialize(ar, 4);
  ar.Flush();
  return bytes::FileBytes(file);
}

void Load(CMapStyle& style, std::vector<BYTE> data, int version) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  style.Serialize(ar, version);
  EXPECT_EQ(0u, ar.BytesLeft());
}

bool AnyChanged(const CMapStyle& style) {
  return style.sub_line_color.IsChanged() || style.topic_reserved[0].IsChanged() || style.topic_font_name.IsChanged() ||
         style.sub_code_page.IsChanged() || style.topic_shape.IsChanged();
}

}  // namespace

TEST(MapStyleRecord, WritesEveryValueInStoredOrderAndReadsItBack) {
  CMapStyle written;
  GiveDistinctValues(written);
  EXPECT_EQ(DistinctRecord().bytes(), Store(written));

  CMapStyle read;
  Load(read, DistinctRecord(), 4);
  EXPECT_TRUE(read.IsEqual(written));
  EXPECT_EQ(CString("Mine"), read.m_Name);
  EXPECT_EQ(1014, read.topic_reserved[1].Get());
  // Read values are set, and the changed marks the reading raised are
  // cleared again.
  EXPECT_TRUE(read.topic_shape.IsSet());
  EXPECT_FALSE(AnyChanged(read));
  EXPECT_EQ(DistinctRecord().bytes(), Store(read));
}

TEST(MapStyleRecord, VersionZeroHasNoName) {
  std::vector<BYTE> data = DistinctRecord();
  data.resize(data.size() - 8);  // without the name's count and bytes
  CMapStyle read;
  read.m_Name = "Kept";
  Load(read, data, 0);
  EXPECT_EQ(CString("Kept"), read.m_Name);
  EXPECT_EQ(1038, read.topic_shape.Get());
}

TEST(MapStyleRecord, ARecordCutShortFailsAsEndOfData) {
  std::vector<BYTE> data = DistinctRecord();
  data.resize(30);
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  CMapStyle read;
  try {
    read.Serialize(ar, 4);
    FAIL() << "a short record was read";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
  }
  // What was read before the cut stays.
  EXPECT_EQ(1000, read.sub_line_color.Get());
}

TEST(MapStyle, CopiesCarryValuesAndPendingChanges) {
  CMapStyle source;
  source.topic_bold.Assign(1);  // pending change
  source.ClearFlags();
  source.sub_font_size.Assign(30);  // pending change
  source.m_Name = "Source";

  CMapStyle copy(source);
  EXPECT_TRUE(copy.IsEqual(source));
  EXPECT_EQ(CString("Source"), copy.m_Name);
  EXPECT_TRUE(copy.sub_font_size.IsChanged());
  EXPECT_FALSE(copy.topic_bold.IsChanged());
  EXPECT_TRUE(copy.topic_shape.IsSet());

  // Copying into a style marks what differed and what was pending.
  CMapStyle target;
  target.topic_shape.Assign(7);
  target.ClearFlags();
  target.CopyFrom(source);
  EXPECT_EQ(3, target.topic_shape.Get());
  EXPECT_TRUE(target.topic_shape.IsChanged());
  EXPECT_TRUE(target.sub_font_size.IsChanged());
  EXPECT_FALSE(target.topic_fill_fore.IsChanged());

  target.ClearFlags();
  EXPECT_FALSE(target.topic_shape.IsChanged());
  EXPECT_TRUE(target.topic_shape.IsSet());
  EXPECT_EQ(3, target.topic_shape.Get());
}

TEST(MapStyle, TheDefaultStyleIsWhollySetAndUnchanged) {
  AfxSetResourceTables(&TessivoResourceTables());
  CMapStyle style;
  AfxSetResourceTables(nullptr);
  EXPECT_EQ(CString("Default"), style.m_Name);
  EXPECT_TRUE(style.sub_line_color.IsSet());
  EXPECT_TRUE(style.sub_font_name.IsSet());
  EXPECT_FALSE(AnyChanged(style));
  EXPECT_EQ(123, style.sub_line_color.Get());
  EXPECT_EQ(CString("Arial"), style.topic_font_name.Get());
  EXPECT_EQ(14, style.topic_font_size.Get());
  EXPECT_EQ(12, style.sub_font_size.Get());
  EXPECT_EQ(1, style.sub_shape.Get());
  EXPECT_EQ(3, style.topic_shape.Get());
}
