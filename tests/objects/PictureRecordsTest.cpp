// The records of the raster and the vector picture: their layouts and
// round trips in both forms, the raster picture of files before version 11,
// and blocks that hold no usable picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "export/raster/DibUtils.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/objects/KindRecordSupport.h"
#include "tests/support/PictureFixtures.h"

using namespace kind_records;
using bytes::ByteBuilder;

namespace {

// A 32-bit bitmap of the screen, 3 by 2, each pixel a different colour.
HBITMAP MakeBitmap() {
  const std::uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090};
  return MakeTestBitmap(3, 2, pixels);
}

// The packed DIB the writers store for the bitmap.
Bytes DibBytes(HBITMAP bitmap) {
  HGLOBAL dib = BitmapToDib(bitmap, nullptr);
  const auto* data = static_cast<const BYTE*>(GlobalLock(dib));
  Bytes out(data, data + GlobalSize(dib));
  GlobalUnlock(dib);
  GlobalFree(dib);
  return out;
}

Bytes MetafileBits(HENHMETAFILE metafile) {
  Bytes bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
  return bits;
}

TEST(RasterPictureRecord, BitmapBlockAndReservedPairRoundTripInBothForms) {
  CRasterPictureObject picture;
  picture.SetBitmap(MakeBitmap(), nullptr, 0, 0, FALSE);
  ASSERT_NE(nullptr, picture.m_Bitmap);
  picture.m_Extra1 = 7;
  picture.m_Extra2 = 0xFFFFFFFF;
  const Bytes dib = DibBytes(picture.m_Bitmap);
  // The forms store the same block: its size, the packed DIB, then the pair.
  const Bytes tail = Cat({ByteBuilder().Int32(static_cast<int>(dib.size())), dib, ByteBuilder().Int32(7).Int32(-1)});
  const Bytes native = NativeRecord(picture);
  const Bytes framework = FrameworkRecord(picture);
  EXPECT_EQ(Cat({NativeCommonBlock(picture), tail}), native);
  EXPECT_EQ(Cat({FrameworkCommonBlock(picture), tail}), framework);

  CRasterPictureObject fromNative;
  EXPECT_FALSE(LoadNative(fromNative, native));
  CRasterPictureObject fromFramework;
  LoadFramework(fromFramework, framework);
  for (CRasterPictureObject* read : {&fromNative, &fromFramework}) {
    ASSERT_NE(nullptr, read->m_Bitmap);
    EXPECT_EQ(dib, DibBytes(read->m_Bitmap));
    EXPECT_EQ(7u, read->m_Extra1);
    EXPECT_EQ(0xFFFFFFFFu, read->m_Extra2);
  }
  EXPECT_EQ(native, NativeRecord(fromNative));
  EXPECT_EQ(framework, FrameworkRecord(fromFramework));
}

TEST(RasterPictureRecord, PictureWithoutBitmapWritesANullBlock) {
  CRasterPictureObject picture;
  const Bytes tail = ByteBuilder().Int32(-1).Int32(0).Int32(0);
  EXPECT_EQ(Cat({NativeCommonBlock(picture), tail}), NativeRecord(picture));
  EXPECT_EQ(Cat({FrameworkCommonBlock(picture), tail}), FrameworkRecord(picture));
  CRasterPictureObject read;
  EXPECT_FALSE(LoadNative(read, NativeRecord(picture)));
  EXPECT_EQ(nullptr, read.m_Bitmap);
}

// Version 10 kept a string where the block is: read and dropped, and the
// reserved pair follows it.
TEST(RasterPictureRecord, BeforeVersion11AStringStandsWhereTheBitmapIs) {
  CRasterPictureObject picture;
  EXPECT_FALSE(LoadNative(picture, Cat({OldCommonBlock(10), ByteBuilder().NativeString("C:\\PICS\\OLD.BMP").Int32(3).Int32(4)}),
                          10));
  EXPECT_EQ(nullptr, picture.m_Bitmap);
  EXPECT_EQ(3u, picture.m_Extra1);
  EXPECT_EQ(4u, picture.m_Extra2);
}

// A block read in full that is no DIB leaves the picture without a bitmap
// and the rest of the record in step; a size that cannot be a block ends
// the read.
TEST(RasterPictureRecord, BlocksThatHoldNoBitmap) {
  CRasterPictureObject source;
  const Bytes garbage = ByteBuilder().Int32(8).Raw("notadib!").Int32(5).Int32(6);
  CRasterPictureObject native;
  EXPECT_TRUE(LoadNative(native, Cat({NativeCommonBlock(source), garbage})));
  CRasterPictureObject framework;
  LoadFramework(framework, Cat({FrameworkCommonBlock(source), garbage}));
  for (CRasterPictureObject* read : {&native, &framework}) {
    EXPECT_EQ(nullptr, read->m_Bitmap);
    EXPECT_EQ(5u, read->m_Extra1);
  }

  for (int size : {-2, 1000}) {
    const Bytes block = ByteBuilder().Int32(size).Raw("short").Int32(0).Int32(0);
    CRasterPictureObject fromNative;
    EXPECT_NE(0, NativeReadCause(fromNative, Cat({NativeCommonBlock(source), block}))) << size;
    CRasterPictureObject fromFramework;
    EXPECT_NE(0, FrameworkReadCause(fromFramework, Cat({FrameworkCommonBlock(source), block}))) << size;
  }
}

// The header field by field, its two padding bytes, then the metafile's
// size and bits.
TEST(VectorPictureRecord, HeaderAndMetafileRoundTripInBothForms) {
  for (bool withMetafile : {false, true}) {
    CVectorPictureObject picture;
    picture.m_Header = PlacementHeader{0x9AC6CDD7, 0, -1, 2, 300, 400, 1440, 0, 0x1234};
    Bytes bits;
    if (withMetafile) {
      picture.AttachMetafile(MakeTestMetafile());
      bits = MetafileBits(picture.m_Metafile);
      ASSERT_FALSE(bits.empty());
    }
    const Bytes tail = Cat({ByteBuilder()
                                .Int32(0x9AC6CDD7)  // key
                                .Int16(0)           // handle
                                .Int16(-1)          // left
                                .Int16(2)           // top
                                .Int16(300)         // right
                                .Int16(400)         // bottom
                                .Int16(1440)        // units per inch
                                .Int32(0)           // reserved
                                .Int16(0x1234)      // checksum
                                .Int16(0)           // padding
                                .Int32(static_cast<int>(bits.size())),
                            bits});
    const Bytes native = NativeRecord(picture);
    const Bytes framework = FrameworkRecord(picture);
    EXPECT_EQ(Cat({NativeCommonBlock(picture), tail}), native) << withMetafile;
    EXPECT_EQ(Cat({FrameworkCommonBlock(picture), tail}), framework) << withMetafile;

    CVectorPictureObject fromNative;
    EXPECT_FALSE(LoadNative(fromNative, native));
    CVectorPictureObject fromFramework;
    LoadFramework(fromFramework, framework);
    for (CVectorPictureObject* read : {&fromNative, &fromFramework}) {
      EXPECT_EQ(withMetafile, read->m_Metafile != nullptr);
      if (read->m_Metafile != nullptr) EXPECT_EQ(bits, MetafileBits(read->m_Metafile));
      EXPECT_EQ(300, read->m_Header.right);
      EXPECT_EQ(0x1234, read->m_Header.checksum);
    }
    EXPECT_EQ(native, NativeRecord(fromNative));
    EXPECT_EQ(framework, FrameworkRecord(fromFramework));
  }
}

TEST(VectorPictureRecord, BitsThatMakeNoMetafile) {
  CVectorPictureObject source;
  const Bytes header = ByteBuilder().Zeros(24);
  CVectorPictureObject native;
  EXPECT_TRUE(LoadNative(native, Cat({NativeCommonBlock(source), header, ByteBuilder().Int32(6).Raw("abcdef")})));
  EXPECT_EQ(nullptr, native.m_Metafile);

  for (int size : {-1, 1000}) {
    const Bytes tail = Cat({header, ByteBuilder().Int32(size).Raw("abcdef")});
    CVectorPictureObject fromNative;
    EXPECT_NE(0, NativeReadCause(fromNative, Cat({NativeCommonBlock(source), tail}))) << size;
    EXPECT_EQ(nullptr, fromNative.m_Metafile);
    CVectorPictureObject fromFramework;
    EXPECT_NE(0, FrameworkReadCause(fromFramework, Cat({FrameworkCommonBlock(source), tail}))) << size;
  }
}

}  // namespace
