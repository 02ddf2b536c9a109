// The export's picture store and shape property tables, read back with the
// import's record reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/PatternBrushes.h"
#include "exchange/officedrawing/CBlipStore.h"
#include "exchange/officedrawing/CShapePropertyTable.h"
#include "export/raster/JpegFiles.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/gdi/EnhMetaFile.h"
#include "storage/CMemoryStream.h"
#include "storage/CZlibCodec.h"
#include "tests/exchange/presentation/OfficeDrawingRecords.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShapeScene.h"

namespace {

using odraw_test::Body;
using odraw_test::BodyU16;
using odraw_test::BodyU32;
using odraw_test::ParseStream;
using odraw_test::RecordNode;

// Copies four bytes out in host byte order, so the expected values hold on a little-endian
// machine. The copy lets the offset be unaligned, which the pattern blip needs: its bitmap header
// starts at body byte 17. The range is not checked, so at + 4 must not pass the end of bytes.
std::uint32_t OdrawU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
// The 16-bit counterpart, with the same freedom of alignment and the same unchecked range.
std::uint16_t OdrawU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// Eight different rows whose order reversed is another sequence, so a blip stored the wrong way up
// cannot match.
const std::uint8_t kStripes[8] = {0xFF, 0x00, 0xF0, 0x0F, 0xAA, 0x55, 0x81, 0x18};

// An empty store leaves out even the container header, both when blips are referred to and when
// they are inlined. Entry indexes start at 1, so with no entries 0 and 1 are both out of range.
TEST(BlipStore, AnEmptyStoreWritesNothing) {
  CBlipStore store;
  CMemoryStream out(64, 64);
  CMemoryStream pictures(64, 64);
  EXPECT_EQ(store.GetStoreSize(nullptr), 0u);
  EXPECT_EQ(store.GetStoreSize(&pictures), 0u);
  store.WriteStoreContainer(out, &pictures);
  EXPECT_EQ(out.Seek(STREAM_SEEK_END_POS), 0u);
  std::uint32_t reserved[3];
  EXPECT_FALSE(store.GetEntryInfo(0, reserved));
  EXPECT_FALSE(store.GetEntryInfo(1, reserved));
}

// The same three blips are written in both forms of the store. Equal rows are not merged: each
// call appends its own blip and returns the next index, 1 to 3.
TEST(BlipStore, BseRecordsPointIntoThePictureStreamOrCarryTheirBlips) {
  CBlipStore store;
  CMemoryStream pictures(64, 64);
  // Four bytes in front of the first blip keep offsets from agreeing by chance with positions
  // counted from the first blip. The blips start at 4, 109 and 214.
  pictures.Write("lead", 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.AddPatternBlip(pictures, kStripes, 8), static_cast<std::uint32_t>(i + 1));
  // 25 + 32 + 48 = 105 bytes for a whole blip, its 8-byte record header included.
  const std::uint32_t blip = 25 + 8 * 4 + 48;  // header 25, data 8 x 4 + 48

  // Referring form: three BSEs of 44 bytes, each pointing at its blip.
  CMemoryStream out(64, 64);
  store.WriteStoreContainer(out, nullptr);
  RecordNode tree = ParseStream(out);
  ASSERT_EQ(tree.children.size(), 1u);
  const RecordNode& container = tree.children[0];
  EXPECT_EQ(container.header.type, 0xF001);
  EXPECT_EQ(container.header.instance, 3);
  EXPECT_EQ(container.header.length, 132u);
  // The size reported for the store counts the container's own 8-byte header: 3 x 44 + 8 = 140.
  EXPECT_EQ(store.GetStoreSize(nullptr), 140u);
  ASSERT_EQ(container.children.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const RecordNode& bse = container.children[i];
    EXPECT_EQ(bse.header.type, 0xF007);
    EXPECT_EQ(bse.header.version, 2);
    EXPECT_EQ(bse.header.instance, 7);
    EXPECT_EQ(bse.header.length, 36u);
    const std::vector<std::uint8_t> body = Body(out, bse);
    EXPECT_EQ(body[0], 7);
    EXPECT_EQ(body[1], 7);
    EXPECT_EQ(OdrawU32(body, 20), blip) << "size";
    EXPECT_EQ(OdrawU32(body, 24), 1u) << "references";
    EXPECT_EQ(OdrawU32(body, 28), 4 + i * blip) << "foDelay is the blip's offset";
    // The 16 identifier bytes follow the two type bytes at the start of the BSE body and must
    // equal those kept in the entry.
    EXPECT_EQ(std::memcmp(body.data() + 2, store.GetEntry(i + 1)->m_Identifier, 16), 0);
  }
  // Identifiers count on from one store to the next.
  EXPECT_EQ(OdrawU32(std::vector<std::uint8_t>(store.GetEntry(2)->m_Identifier, store.GetEntry(2)->m_Identifier + 16), 0),
            OdrawU32(std::vector<std::uint8_t>(store.GetEntry(1)->m_Identifier, store.GetEntry(1)->m_Identifier + 16), 0) + 1);

  // Inline form: each BSE is followed by its blip, the picture stream keeps
  // its position.
  pictures.Seek(2);
  CMemoryStream inlined(64, 64);
  store.WriteStoreContainer(inlined, &pictures);
  // WriteStoreContainer has to seek in the picture stream to copy the blips. It must come back to
  // where it found the stream, or a caller's next write would land among the blips.
  EXPECT_EQ(pictures.Tell(), 2u);
  RecordNode inlineTree = ParseStream(inlined);
  const RecordNode& full = inlineTree.children[0];
  // 3 x (44 + 105) = 447: each BSE grows by the whole blip, the blip's record header included.
  EXPECT_EQ(full.header.length, 3 * (44 + blip));
  ASSERT_EQ(full.children.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const RecordNode& bse = full.children[i];
    EXPECT_EQ(bse.header.length, 36 + blip) << "the blip lies inside its BSE";
    EXPECT_EQ(BodyU32(inlined, bse, 28), 0u) << "no offset for an inline blip";
    RecordNode copied;
    // A BSE has version 2 and not a container's 0xF, so ParseStream does not descend into it. Its
    // blip is parsed here by hand, from behind the 36 fixed bytes up to the BSE's end.
    odraw_test::ParseRecords(inlined, bse.header.BodyStart() + 36, bse.header.End(), copied.children);
    ASSERT_EQ(copied.children.size(), 1u);
    const RecordNode& blipRecord = copied.children[0];
    // The blip's record type is 0xF018 plus the blip type, here 0xF01F, the type the pattern blip
    // also has in the picture stream.
    EXPECT_EQ(blipRecord.header.type, 0xF018 + 7);
    EXPECT_EQ(blipRecord.header.instance, 0x7A8);
    EXPECT_EQ(blipRecord.header.length, blip - 8);
    // Byte for byte the blip of the picture stream.
    std::vector<std::uint8_t> original(blip - 8);
    // Skips the 4 leading bytes, the blips before this one and the 8-byte record header. For the
    // second blip that is 4 + 105 + 8 = 117.
    pictures.Seek(4 + i * blip + 8);
    pictures.Read(original.data(), blip - 8);
    EXPECT_EQ(Body(inlined, blipRecord), original);
  }
}

TEST(BlipStore, ALargeBlipIsCopiedWhole) {
  // More than one 256 KiB piece.
  const std::uint32_t dataSize = 0x40000 + 1000;
  CMemoryStream pictures(64, 0x10000);
  // Room for the 25 header bytes and the data: 263169 bytes in all. They are filler and form no
  // valid record, so nothing here depends on a blip writer.
  std::vector<std::uint8_t> blip(dataSize + 25);
  for (std::size_t i = 0; i < blip.size(); ++i) blip[i] = static_cast<std::uint8_t>(i * 7);
  pictures.Write(blip.data(), static_cast<std::uint32_t>(blip.size()));
  CBlipStore store;
  // The entry is built by hand and has to describe the bytes just written: header and data size
  // together give the blip's length. The offset is not set, and the comparison below needs it to
  // be 0, where the blip starts.
  auto entry = std::make_unique<CBlipEntry>();
  entry->m_BlipType = BLIP_JPEG;
  entry->m_HeaderSize = 25;
  entry->m_DataSize = dataSize;
  store.Add(std::move(entry));
  CMemoryStream out(64, 0x10000);
  store.WriteStoreContainer(out, &pictures);
  RecordNode tree = ParseStream(out);
  const RecordNode& bse = tree.children[0].children.at(0);
  RecordNode inside;
  odraw_test::ParseRecords(out, bse.header.BodyStart() + 36, bse.header.End(), inside.children);
  const RecordNode& copied = inside.children.at(0);
  // The first eight filler bytes would read as another type, so this header was made from the
  // entry and not copied from the picture stream.
  EXPECT_EQ(copied.header.type, 0xF01D);
  const std::vector<std::uint8_t> body = Body(out, copied);
  ASSERT_EQ(body.size(), blip.size() - 8);
  // The comparison starts behind the first 8 bytes, whose place the new record header takes. The
  // remaining 263161 bytes must come through unchanged, across the border between the pieces.
  EXPECT_TRUE(std::equal(body.begin(), body.end(), blip.begin() + 8));
}

// The blip is read straight from the picture stream. Its body is 16 identifier bytes, a tag byte,
// a 40-byte bitmap header, two 4-byte colours and the lines.
TEST(BlipStore, APatternBlipIsABottomUpOneBitDib) {
  CBlipStore store;
  CMemoryStream pictures(64, 64);
  store.AddPatternBlip(pictures, kStripes, 8);
  RecordNode tree = ParseStream(pictures);
  const RecordNode& blip = tree.children.at(0);
  EXPECT_EQ(blip.header.version, 0);
  EXPECT_EQ(blip.header.instance, 0x7A8);
  EXPECT_EQ(blip.header.type, 0xF01F);
  // 32 + 48 + 17 = 97, which is the 105 bytes of the whole blip without its record header.
  EXPECT_EQ(blip.header.length, 8u * 4 + 48 + 17);
  const std::vector<std::uint8_t> body = Body(pictures, blip);
  EXPECT_EQ(body[16], 0xFF) << "tag";
  // Offset of the bitmap header in the body: 16 identifier bytes and the tag. The colours follow
  // at info + 40 and the lines at info + 48.
  const std::size_t info = 17;
  EXPECT_EQ(OdrawU32(body, info + 0), 40u);
  EXPECT_EQ(OdrawU32(body, info + 4), 8u);
  EXPECT_EQ(OdrawU32(body, info + 8), 8u);
  EXPECT_EQ(OdrawU16(body, info + 12), 1);
  EXPECT_EQ(OdrawU16(body, info + 14), 1);
  // A bitmap line is padded to four bytes, so eight lines of eight one-bit pixels take 32 bytes
  // and not 8.
  EXPECT_EQ(OdrawU32(body, info + 20), 32u);
  // Pixels per metre: 2953 x 0.0254 is about 75 dots per inch.
  EXPECT_EQ(OdrawU32(body, info + 24), 2953u);
  EXPECT_EQ(OdrawU32(body, info + 32), 2u);
  EXPECT_EQ(OdrawU32(body, info + 40), 0x00FFFFFFu) << "bit 0 white";
  EXPECT_EQ(OdrawU32(body, info + 44), 0u) << "bit 1 black";
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(OdrawU32(body, info + 48 + 4 * line), kStripes[7 - line]) << "stored line " << line;
}

TEST(BlipStore, AJpegBlipHoldsThePictureTopDownInRgb) {
  // Red over blue, 16 x 16: whole blocks, so that no colour is averaged.
  std::vector<std::uint32_t> pixels(256, 0xFF0000);
  // 128 pixels are eight rows of 16, so the colour changes exactly on the border of an 8 x 8
  // block.
  std::fill(pixels.begin() + 128, pixels.end(), 0x0000FF);
  CRasterPictureObject picture;
  picture.m_Bitmap = MakeTestBitmap(16, 16, pixels.data());
  CBlipStore store;
  CMemoryStream pictures(64, 64);
  // Two bytes in front make the entry's offset differ from 0.
  pictures.Write("xy", 2);
  ASSERT_EQ(store.AddPictureBlip(pictures, &picture, nullptr), 1u);
  const CBlipEntry* entry = store.GetEntry(1);
  EXPECT_EQ(entry->m_BlipType, BLIP_JPEG);
  EXPECT_EQ(entry->m_HeaderSize, 25u);
  EXPECT_EQ(entry->m_Offset, 2u);
  RecordNode tree;
  // ParseStream would take the two leading bytes for the start of a header, so the parse begins
  // behind them. The seek supplies the end of the stream.
  odraw_test::ParseRecords(pictures, 2, pictures.Seek(STREAM_SEEK_END_POS), tree.children);
  const RecordNode& blip = tree.children.at(0);
  EXPECT_EQ(blip.header.instance, 0x46A);
  EXPECT_EQ(blip.header.type, 0xF01D);
  // The entry's header size of 25 includes the 8-byte record header, which a record's length
  // leaves out. That leaves 17 bytes in front of the JPEG data.
  EXPECT_EQ(blip.header.length, entry->m_DataSize + 17);
  const std::vector<std::uint8_t> body = Body(pictures, blip);
  EXPECT_EQ(body[16], 0xFF);
  std::vector<BYTE> decoded;
  int width = 0;
  // The first callback learns the size and allocates the rows, the second hands out the address of
  // row y. The rows have no padding, so a row is width x 3 bytes and the row callback relies on
  // the width stored by the first.
  ASSERT_TRUE(DecodeJpeg(
      body.data() + 17, body.size() - 17,
      [&](int w, int h, int components) {
        width = w;
        decoded.resize(static_cast<std::size_t>(w * h * components));
        return components == 3;
      },
      [&](int y) { return decoded.data() + y * width * 3; }));
  // 16 x 16 x 3 bytes. The asserted size also makes the fixed indexes below valid.
  ASSERT_EQ(decoded.size(), 768u);
  // JPEG is lossy, so the colours are checked against limits and not for equality. Byte 0 of a
  // pixel is red and byte 2 blue, which fails if the channels are swapped.
  EXPECT_GT(decoded[0], 200) << "the top row is red";
  EXPECT_LT(decoded[2], 60);
  // The first byte of the last row, 15 x 16 x 3 = 720.
  const std::size_t bottom = 15 * 16 * 3;
  EXPECT_GT(decoded[bottom + 2], 200) << "the bottom row is blue";
  EXPECT_LT(decoded[bottom], 60);
  // The test made the bitmap and deletes it. Clearing the member keeps a dead handle out of the
  // picture when it is destroyed.
  DeleteObject(picture.m_Bitmap);
  picture.m_Bitmap = nullptr;
}

TEST(BlipStore, AMetafileBlipIsDeflatedWithItsSizes) {
  CVectorPictureObject picture;
  picture.m_Metafile = MakeTestMetafile();
  // With no buffer the call returns the number of bytes needed, and the second call fills a buffer
  // of that size. These bytes are the reference for the inflated blip.
  const UINT size = GetEnhMetaFileBits(picture.m_Metafile, 0, nullptr);
  std::vector<BYTE> raw(size);
  GetEnhMetaFileBits(picture.m_Metafile, size, raw.data());
  CBlipStore store;
  CMemoryStream pictures(64, 64);
  const CRectangle rect(0, 0, 999, 499);  // 1000 x 500
  ASSERT_EQ(store.AddPictureBlip(pictures, &picture, &rect), 1u);
  RecordNode tree = ParseStream(pictures);
  const RecordNode& blip = tree.children.at(0);
  EXPECT_EQ(blip.header.instance, 0x3D4);
  EXPECT_EQ(blip.header.type, 0xF01A);
  const std::uint32_t compressed = store.GetEntry(1)->m_DataSize;
  // The 50 bytes in front of the compressed data are 16 identifier bytes and 34 bytes of sizes,
  // bounds and encoding.
  EXPECT_EQ(blip.header.length, compressed + 50);
  const std::vector<std::uint8_t> body = Body(pictures, blip);
  EXPECT_EQ(OdrawU32(body, 16), size);
  // 1000 x 1027 / 10000 is 102.7 and the fraction is cut off, not rounded. The height gives 51.35
  // and so 51.
  EXPECT_EQ(OdrawU32(body, 28), 102u) << "1000 / 10000 x 1027";
  EXPECT_EQ(OdrawU32(body, 32), 51u);
  // The same extent in English Metric Units, 360 to a unit: 1000 x 360 and 500 x 360.
  EXPECT_EQ(OdrawU32(body, 36), 360000u);
  EXPECT_EQ(OdrawU32(body, 40), 180000u);
  EXPECT_EQ(OdrawU32(body, 44), compressed);
  // The two bytes before the data name the encoding: 0 for deflate, 0xFE for no filter.
  EXPECT_EQ(body[48], 0);
  EXPECT_EQ(body[49], 0xFE);
  std::vector<std::uint8_t> packedBytes(body.begin() + 50, body.end());
  CMemoryStream packed(packedBytes.data(), compressed, STG_READ);
  std::vector<BYTE> unpacked(size);
  CZlibCodec inflater;
  // The output buffer has exactly the size recorded in the blip, so a full count means that the
  // recorded size and the data agree.
  EXPECT_EQ(inflater.Decompress(packed, unpacked.data(), size), static_cast<std::int32_t>(size));
  EXPECT_EQ(unpacked, raw);
  DeleteEnhMetaFile(picture.m_Metafile);
  picture.m_Metafile = nullptr;
}

// Three ways to fail: a raster picture without a bitmap, a vector picture without a metafile, and
// no picture at all. Each returns 0, which cannot be mistaken for an entry because indexes start
// at 1, and each raises the left-out count.
TEST(BlipStore, APictureThatCannotBeEncodedGetsNoEntry) {
  CRasterPictureObject noBitmap;
  CVectorPictureObject noMetafile;
  CBlipStore store;
  CMemoryStream pictures(64, 64);
  EXPECT_EQ(store.AddPictureBlip(pictures, &noBitmap, nullptr), 0u);
  EXPECT_EQ(store.AddPictureBlip(pictures, &noMetafile, nullptr), 0u);
  EXPECT_EQ(store.AddPictureBlip(pictures, nullptr, nullptr), 0u);
  EXPECT_EQ(store.GetCount(), 0u);
  EXPECT_EQ(store.GetLeftOutCount(), 3u);
  // A failed picture must not leave bytes behind, as an entry's offset is a position in this
  // stream.
  EXPECT_EQ(pictures.Seek(STREAM_SEEK_END_POS), 0u) << "nothing written for them";

  // Nor does the shape refer to one.
  const CRectangle rect(0, 0, 9, 9);
  CShapePropertyTable table(&store, &pictures, &rect);
  // AddPicture reports the failure and leaves the picture property 0x0104 out, so that no shape
  // names index 0.
  EXPECT_FALSE(table.AddPicture(&noBitmap));
  std::uint32_t value = 0;
  EXPECT_FALSE(table.GetPropertyValue(0x0104, value));
}

// ---- Property tables ----

struct WrittenTable {
  // Id and value pairs in the order written. The ids keep their two flag bits, so a test can look
  // at those as well.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> entries;
  // The data of the complex properties, which lies behind all the entries in the entries' order.
  std::vector<std::uint8_t> data;
  CPptRecordHeader header;
};

// Writes the table to a fresh stream and takes it apart. The record's instance is the number of
// properties, 6 bytes each, and what the length holds beyond them is complex data. With 4
// properties and a length of 29, 5 data bytes remain.
WrittenTable WriteAndReadTable(const CShapePropertyTable& table) {
  CMemoryStream out(64, 64);
  table.Write(out, 3);
  out.Seek(0);
  WrittenTable written;
  ReadRecordHeader(out, written.header);
  for (std::uint32_t i = 0; i < written.header.instance; ++i) {
    std::uint16_t id = 0;
    std::uint32_t value = 0;
    out.ReadUInt16(id).ReadUInt32(value);
    written.entries.emplace_back(id, value);
  }
  const std::uint32_t rest = written.header.length - 6 * written.header.instance;
  written.data.resize(rest);
  if (rest > 0) out.Read(written.data.data(), rest);
  return written;
}

// Looks a property up by number, without the two top flag bits: the ids 0x4186 and 0xC145 are
// found as 0x0186 and 0x0145. A missing property gives 0, the same as a stored 0, so a test that
// must tell them apart passes present.
std::uint32_t TableValue(const WrittenTable& table, std::uint16_t number, bool* present = nullptr) {
  for (const auto& [id, value] : table.entries)
    if ((id & 0x3FFF) == number) {
      if (present) *present = true;
      return value;
    }
  if (present) *present = false;
  return 0;
}

TEST(ShapePropertyTable, WritesSortedWithReplacementsAndDataLast) {
  // A table without properties still writes its 8-byte record header.
  EXPECT_EQ(WriteAndReadTable(CShapePropertyTable()).header.instance, 0);
  EXPECT_EQ(WriteAndReadTable(CShapePropertyTable()).header.length, 0u);

  // The properties go in out of order and two of them twice. The order written follows the number
  // without its flags, so 0xC146 comes before 0x01C0. A replaced property takes its old data with
  // it, leaving 3 + 2 data bytes.
  CShapePropertyTable table;
  table.AddProperty(0x01C0, 1);
  table.AddComplexProperty(0x0145, true, 4, {1, 2, 3, 4});
  table.AddProperty(0x0004, 2);
  table.AddComplexProperty(0x0146, true, 2, {9, 9});
  table.AddProperty(0x01C0, 7);  // replaces
  table.AddComplexProperty(0x0145, true, 3, {5, 6, 7});  // replaces, shorter data
  const WrittenTable written = WriteAndReadTable(table);
  EXPECT_EQ(written.header.type, 0xF00B);
  EXPECT_EQ(written.header.version, 3);
  EXPECT_EQ(written.header.instance, 4);
  EXPECT_EQ(written.header.length, 4u * 6 + 3 + 2);
  const std::vector<std::pair<std::uint16_t, std::uint32_t>> expected = {
      {0x0004, 2}, {0xC145, 3}, {0xC146, 2}, {0x01C0, 7}};
  EXPECT_EQ(written.entries, expected);
  EXPECT_EQ(written.data, (std::vector<std::uint8_t>{5, 6, 7, 9, 9}));
}

// Angles are hundredths of a degree, the property 16.16 fixed point. 4550 loses its half degree
// and becomes 45, or 0x2D. -9000 is turned into 270, or 0x10E, while 45000 stays 450, or 0x1C2,
// and is not brought below a full turn.
TEST(ShapePropertyTable, RotationUsesWholeDegreesInFixedPoint) {
  const std::pair<int, std::uint32_t> cases[] = {
      {9000, 0x005A0000}, {4550, 0x002D0000}, {-9000, 0x010E0000}, {36000 + 9000, 0x01C20000}};
  for (const auto& [angle, expected] : cases) {
    CShapePropertyTable table;
    table.SetRotation(angle);
    std::uint32_t value = 0;
    ASSERT_TRUE(table.GetPropertyValue(0x0004, value)) << angle;
    EXPECT_EQ(value, expected) << angle;
  }
  CShapePropertyTable none;
  // No turn adds no property, so the table stays empty.
  none.SetRotation(0);
  EXPECT_EQ(none.GetPropertyCount(), 0u);
}

TEST(ShapePropertyTable, DashAndArrowTables) {
  // Indexed by line pattern, 0 to 17. Several patterns share a dash style: 2, 7 and 11 all give 1.
  const int dashes[] = {0, 0, 1, 3, 4, 5, 8, 1, 2, 10, 2, 1, 2, 4, 7, 5, 9, 0};
  for (int pattern = 0; pattern <= 17; ++pattern)
    EXPECT_EQ(DashStyleForLinePattern(pattern), static_cast<std::uint32_t>(dashes[pattern])) << pattern;
  // Pairs of line end style and arrowhead. -1 stands for no arrowhead, and the pairs include a gap
  // in the numbering, 9, and a style past the last arrow, 28.
  const std::pair<int, int> arrows[] = {{1, 2}, {20, 2}, {2, 1}, {17, 1}, {3, 5}, {12, 4},
                                        {13, 4}, {26, 3}, {27, 3}, {0, -1}, {9, -1}, {28, -1}};
  for (const auto& [style, head] : arrows) EXPECT_EQ(ArrowheadForLineEnd(style), head) << style;
}

// A scene with one filled 200 x 100 section, and what AddLineAndFill needs beside the shape. Store
// and picture stream live as long as the scene, so picture indexes run on from one Build to the
// next.
struct FillScene : shape_scene::Scene {
  FillScene() {
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true);
    // Entry i is the grey with i in each channel, so a colour in the output shows which entry it
    // came from. The top byte is set to 1 to show that only 24 bits are written.
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<COLORREF>(0x01000000u | static_cast<unsigned>(i) * 0x010101u);
  }
  // Starts a new table for the shape as it now stands, so no property is left from an earlier
  // call. The pictures added by earlier calls do remain.
  WrittenTable Build(bool noFill = false) {
    CShapePropertyTable table(&store, &pictures, &rect);
    table.AddLineAndFill(shape, palette, 256, nullptr, noFill);
    return WriteAndReadTable(table);
  }
  COLORREF palette[256];
  CBlipStore store;
  CMemoryStream pictures{64, 64};
  CRectangle rect{0, 0, 99, 99};
};

TEST(ShapePropertyTable, FillPatternsBecomeSolidPatternOrGradientFills) {
  FillScene scene;
  scene.shape->FillForegnd.SetValue(4);
  scene.shape->m_FillPatColor = 5;

  scene.shape->m_FillPattern = 1;
  WrittenTable solid = scene.Build();
  EXPECT_EQ(TableValue(solid, 0x0181), 0x040404u) << "palette entry, 24 bits";
  EXPECT_EQ(TableValue(solid, 0x0183), 0x050505u);
  bool present = true;
  // A plain fill writes no fill type. Its absence has to be asked for, because TableValue gives 0
  // either way.
  TableValue(solid, 0x0180, &present);
  EXPECT_FALSE(present);
  TableValue(solid, 0x01BF, &present);
  EXPECT_FALSE(present) << "a filled section is filled";

  scene.shape->m_FillPattern = 5;
  WrittenTable pattern = scene.Build();
  // Fill type 1 is the pattern fill, and its picture is the first in the scene's store.
  EXPECT_EQ(TableValue(pattern, 0x0180), 1u);
  EXPECT_EQ(TableValue(pattern, 0x0186), 1u);
  bool flagged = false;
  // TableValue masks the flags off, so the raw ids are searched for 0x4186.
  for (const auto& [id, value] : pattern.entries) flagged = flagged || id == 0x4186;
  EXPECT_TRUE(flagged) << "the pattern is a picture index";
  // The pattern's rows as the table holds them, bottom-up in the blip.
  const WORD* rows = GetFillPatternRows(5);
  // The pattern's blip is the first in the stream. Its lines follow the 8-byte record header, 17
  // bytes of identifier and tag, and 48 bytes of bitmap header and colours.
  scene.pictures.Seek(8 + 17 + 48);
  for (int line = 0; line < 8; ++line) {
    std::uint32_t stored = 0;
    scene.pictures.ReadUInt32(stored);
    EXPECT_EQ(stored, static_cast<std::uint32_t>(rows[7 - line] & 0xFF)) << line;
  }

  // Patterns without rows: 45 is written solid, 0 as no fill.
  const std::uint32_t blips = scene.store.GetCount();
  scene.shape->m_FillPattern = 45;
  WrittenTable noRows = scene.Build();
  TableValue(noRows, 0x0180, &present);
  EXPECT_FALSE(present);
  TableValue(noRows, 0x0186, &present);
  EXPECT_FALSE(present);
  EXPECT_EQ(scene.store.GetCount(), blips) << "no pattern picture for 45";

  scene.shape->m_FillPattern = 0;
  // The upper half says which flags are given, the lower half their values. The filled flag 0x10
  // is given and off.
  EXPECT_EQ(TableValue(scene.Build(), 0x01BF), 0x00100000u);

  scene.shape->m_FillPattern = 50;
  WrittenTable gradient = scene.Build();
  EXPECT_EQ(TableValue(gradient, 0x0180), 7u);
  // -90 degrees in 16.16 fixed point: 0xFFA6 is -90 as a signed 16-bit number.
  EXPECT_EQ(TableValue(gradient, 0x018B), 0xFFA60000u);
  EXPECT_EQ(TableValue(gradient, 0x018C), 100u);
}

// Fill pattern 0 alone would turn the fill off. With text and a background cell of 9, the shape is
// filled with palette entry 9 and the no-fill flag must not appear.
TEST(ShapePropertyTable, TextBackgroundFillsEvenWithoutAFillPattern) {
  FillScene scene;
  scene.shape->m_FillPattern = 0;
  scene.shape->m_TextBlock->TheText.SetText(CString("Topic"));
  scene.shape->m_TextBlock->TextBkgnd.SetValue(9);
  const WrittenTable table = scene.Build();
  EXPECT_EQ(TableValue(table, 0x0181), 0x090909u);
  bool present = true;
  TableValue(table, 0x01BF, &present);
  EXPECT_FALSE(present);
}

TEST(ShapePropertyTable, LinesWithPatternsArrowsAndShadows) {
  FillScene scene;
  scene.shape->m_LineColor = 3;
  scene.shape->m_LineWeight = 5;
  scene.shape->m_LinePattern = 3;
  scene.shape->m_ShadowPattern = 1;
  scene.shape->m_ShadowColor = 200;
  WrittenTable table = scene.Build();
  EXPECT_EQ(TableValue(table, 0x01C0), 0x030303u);
  // The line's background colour is the inverse of its colour, here 0xFCFCFC.
  EXPECT_EQ(TableValue(table, 0x01C2), 0x030303u ^ 0xFFFFFFu);
  // A weight of 5 becomes 18000 English Metric Units, 3600 to a step.
  EXPECT_EQ(TableValue(table, 0x01CB), 5u * 3600);
  EXPECT_EQ(TableValue(table, 0x01CE), 3u);
  EXPECT_EQ(TableValue(table, 0x01FF), 0x00080008u);
  EXPECT_EQ(TableValue(table, 0x0201), 0xC8C8C8u);
  // The shadow's offset: 76200 English Metric Units are 6 points.
  EXPECT_EQ(TableValue(table, 0x0205), 76200u);
  EXPECT_EQ(TableValue(table, 0x023F), 0x00020002u);

  // An open outline with arrows.
  CGeometrySection* open = scene.shape->GetSection(0);
  // An unfilled section makes the outline open. That adds the arrow flag, so 0x00080008 becomes
  // 0x00180018.
  open->Filled.SetValue(0);
  scene.shape->m_LineBegin = 3;
  scene.shape->m_LineEnd = 13;
  scene.shape->m_LineEndSize = 3;
  table = scene.Build();
  EXPECT_EQ(TableValue(table, 0x01FF), 0x00180018u);
  // Line ends 3 and 13 go through the table tested above and give the heads 5 and 4.
  EXPECT_EQ(TableValue(table, 0x01D0), 5u);
  EXPECT_EQ(TableValue(table, 0x01D1), 4u);
  EXPECT_EQ(TableValue(table, 0x01D2), 2u);
  EXPECT_EQ(TableValue(table, 0x01D5), 2u);

  // No line: only the line's colours, width, geometry booleans and arrows.
  scene.shape->m_LinePattern = 0;
  table = scene.Build();
  // Both flags, 0x08 for the line and 0x01, are given in the upper half and off in the lower.
  EXPECT_EQ(TableValue(table, 0x01FF), 0x00090000u);
  bool present = true;
  TableValue(table, 0x01CE, &present);
  EXPECT_FALSE(present);
}

// The value of 0x0145 leaves out the 6-byte array header, hence the + 6. For five vertices it is
// 20, so the segments' count stands at byte 26 and the first segment at 32.
std::vector<std::uint16_t> FreeformSegments(const WrittenTable& table) {
  // Vertex data first (0x145), then the segments (0x146).
  const std::uint32_t vertexBytes = TableValue(table, 0x0145) + 6;
  std::vector<std::uint16_t> segments;
  const std::uint16_t count = OdrawU16(table.data, vertexBytes);
  for (std::uint16_t i = 0; i < count; ++i) segments.push_back(OdrawU16(table.data, vertexBytes + 6 + 2u * i));
  return segments;
}

TEST(ShapePropertyTable, FreeformSegmentsOfFilledAndRetracedSections) {
  shape_scene::Scene scene;
  shape_scene::AddSection(scene.shape, shape_scene::Rectangle(0, 0, 200, 100), true);
  CShapePropertyTable one;
  CRectangle rect(10, 20, 463, 246);
  one.AddGeometry(scene.shape, rect, 0, 0);
  const WrittenTable filled = WriteAndReadTable(one);
  EXPECT_EQ(OdrawU16(filled.data, 0), 5) << "five vertices";
  // This element size marks vertices of four bytes, two 16-bit coordinates each: 5 x 4 gives the
  // 20 checked next.
  EXPECT_EQ(OdrawU16(filled.data, 4), 0xFFF0);
  EXPECT_EQ(TableValue(filled, 0x0145), 20u);
  EXPECT_EQ(TableValue(filled, 0x0144), 4u);
  // 0x4000 moves to the first vertex, each 0xAC00 belongs to one of the four lines or to the last
  // point, the 1 stands between them, and 0x8000 ends the path.
  const std::vector<std::uint16_t> five = {0x4000, 0xAC00, 1, 0xAC00, 1, 0xAC00, 1, 0xAC00, 1, 0xAC00, 0x8000};
  EXPECT_EQ(FreeformSegments(filled), five);
  // The corner (200, 100) in master units.
  EXPECT_EQ(OdrawU16(filled.data, 6 + 4 * 2), static_cast<std::uint16_t>(static_cast<int>(200 * 2.26772)));

  // Two sections, the second open: it is retraced and each is closed.
  shape_scene::AddSection(scene.shape, shape_scene::Rectangle(0, 0, 50, 50), false);
  CShapePropertyTable two;
  two.AddGeometry(scene.shape, rect, 0, 0);
  const WrittenTable retraced = WriteAndReadTable(two);
  EXPECT_EQ(OdrawU16(retraced.data, 0), 15) << "5 + 2 x 5 vertices";
  // The first section now ends with 0x6001, a close, where 0x8000 stood before: the path goes on
  // with the next section.
  std::vector<std::uint16_t> expected = {0x4000, 0xAC00, 1, 0xAC00, 1, 0xAC00, 1, 0xAC00, 1, 0xAC00, 0x6001};
  // Forward: a move, four lines and the last point; then a line back to
  // the start of the retrace, whose last point ends it.
  std::vector<std::uint16_t> open = {0x4000};
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) open.insert(open.end(), {0xAC00, 1});
    open.push_back(0xAC00);
    if (pass == 0) open.push_back(0x0001);
  }
  open.insert(open.end(), {0x6001, 0x8000});
  expected.insert(expected.end(), open.begin(), open.end());
  EXPECT_EQ(FreeformSegments(retraced), expected);
}

TEST(ShapePropertyTable, FreeformExtentsTurnWithTheShapeAndNegativeVerticesMoveTheAnchor) {
  shape_scene::Scene scene;
  // 100 x 50 with a point 10 to the left of the local origin.
  shape_scene::AddSection(scene.shape, {{-10, 0}, {90, 0}, {90, 50}, {-10, 0}}, true);
  // 22 master units, from 22.67 cut off. Both the extent and the anchor have to move by this same
  // number.
  const int shift = static_cast<int>(10 * 2.26772);
  struct Case {
    const char* name;
    double radians;
    const char* text;
    bool swapped;
  };
  // Around a quarter turn the anchor's sides trade places, so the width of 300 is read from its
  // height. A shape with text keeps its sides even then, and 44.9 degrees lies just short of the
  // change.
  const Case cases[] = {
      {"unturned", 0, "", false},
      {"a quarter turn", 3.1415926535 / 2, "", true},
      {"just below 45 degrees", 44.9 * 3.1415926535 / 180, "", false},
      {"three quarters", -3.1415926535 / 2, "", true},
      {"a quarter turn with text", 3.1415926535 / 2, "Topic", false},
  };
  for (const Case& c : cases) {
    scene.shape->m_TextBlock->TheText.SetText(CString(c.text));
    CShapePropertyTable table;
    table.SetShapeAngle(c.radians);
    // A new rectangle for each case, because AddGeometry moves the anchor it is given.
    CRectangle rect(100, 200, 399, 299);  // 300 x 100
    table.AddGeometry(scene.shape, rect, 0, 0);
    const WrittenTable written = WriteAndReadTable(table);
    // The right extent grows by the shift: 299 + 22 = 321, or 99 + 22 = 121 when the sides are
    // swapped. The anchor moves back by 22, on its left side or, when swapped, on its top.
    EXPECT_EQ(TableValue(written, 0x0142), (c.swapped ? 99u : 299u) + shift) << c.name;
    EXPECT_EQ(rect.Left(), c.swapped ? 100 : 100 - shift) << c.name;
    EXPECT_EQ(rect.Top(), c.swapped ? 200 - shift : 200) << c.name;
    EXPECT_EQ(OdrawU16(written.data, 6), 0) << c.name << ": the leftmost vertex is moved to 0";
  }
  EXPECT_EQ(scene.shape->m_Cells.Angle.GetValue(), 0.0) << "the shape's angle is not touched";
}

TEST(ShapePropertyTable, PolygonsBecomeOneFreeformFromTheAnchorsCorner) {
  CShapePropertyTable table;
  const CRectangle rect(100, 100, 399, 199);
  // Tenths of a millimetre: 254 is 576 master units.
  table.AddPolygonGeometry({{{254, 254}, {508, 254}}, {{0, 508}}}, rect);
  const WrittenTable written = WriteAndReadTable(table);
  EXPECT_EQ(TableValue(written, 0x0142), 299u);
  EXPECT_EQ(TableValue(written, 0x0143), 99u);
  EXPECT_EQ(TableValue(written, 0x0145), 12u);
  EXPECT_EQ(TableValue(written, 0x0146), 20u);
  // Count, count again, element size, then the points less the anchor's corner: 576 - 100 = 476
  // and 1152 - 100 = 1052. The x of the last point would be -100.
  const std::vector<std::uint16_t> vertices = {3, 3, 0xFFF0, 476, 476, 1052, 476, 0, 1052};
  for (std::size_t i = 0; i < vertices.size(); ++i)
    EXPECT_EQ(OdrawU16(written.data, 2 * i), vertices[i]) << "vertex word " << i << " (negative x clamped to 0)";
  // The two polygons give one move for three points, so the second continues the path of the
  // first.
  const std::vector<std::uint16_t> segments = {0x4000, 0xAC00, 1, 0xAC00, 1, 0xAC00, 0x8000};
  EXPECT_EQ(FreeformSegments(written), segments);
}

TEST(ShapePropertyTable, VerticesBeyondSixteenBitsAreClamped) {
  shape_scene::Scene scene;
  shape_scene::SetPlain(scene.shape->m_Cells.Width, 20000);
  shape_scene::AddSection(scene.shape, {{0, 0}, {20000, 0}, {20000, 10}}, true);
  CShapePropertyTable table;
  CRectangle rect(0, 0, 45354, 22);
  table.AddGeometry(scene.shape, rect, 0, 0);
  const WrittenTable written = WriteAndReadTable(table);
  // The x of the second vertex. 20000 units are 45354 master units, which would wrap to -20182 as
  // a signed 16-bit number.
  EXPECT_EQ(static_cast<std::int16_t>(OdrawU16(written.data, 6 + 4)), 32767) << "20000 x 2.26772 is past 32767";
}

}  // namespace
