// The vector picture: Windows and enhanced metafile loading and sizing,
// refusals, handle ownership, copies, alignment and playback on screens and
// metafile devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinMetaFile.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/support/TreePaths.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Metafile fields are little-endian, so the low byte goes first: 1440 is 0x05A0 and is written as
// A0 05. Bits above the sixteenth are dropped.
void Append16(std::vector<BYTE>& bytes, int value) {
  bytes.push_back(static_cast<BYTE>(value & 0xFF));
  bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

// A 24 x 24 unit Windows metafile: a red square without outline from
// (6, 6) to (18, 18); withWindowExt puts its window-extent record first.
std::vector<BYTE> RedSquareWmf(bool withWindowExt = true) {
  // A record starts with its length in 16-bit words, counting the length field itself, followed by
  // the function number. The brush record, for example, has 7 words, or 14 bytes. The brush is
  // created first and takes object slot 0, the pen takes slot 1, and the two select records refer
  // to them by these numbers, so the creation order matters.
  std::vector<BYTE> records = {
      0x07, 0x00, 0x00, 0x00, 0xFC, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,  // red solid brush
      0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x05, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // null pen
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,              // select the brush
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x01, 0x00,              // select the pen
      0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0x12, 0x00, 0x12, 0x00,  // Rectangle: bottom, right,
      0x06, 0x00, 0x06, 0x00,                                      //   top, left
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // end of file
  };
  if (withWindowExt) {
    // The extent record holds the height before the width, both 24 here. It goes in front so that
    // the window is set before the rectangle is drawn.
    const std::vector<BYTE> extent = {0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x18, 0x00, 0x18, 0x00};
    records.insert(records.begin(), extent.begin(), extent.end());
  }
  // The 18-byte header begins with type 1, a header length of 9 words and version 0x0300. Tests
  // below change bytes 0 and 5 to spoil the type and the version.
  std::vector<BYTE> bytes = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03};
  // The total is in words and includes the header. Without the extent record there are 66 bytes of
  // records, giving 9 + 33 = 42; the extent adds 5 words for 47.
  const auto words = static_cast<int>(9 + records.size() / 2);
  Append16(bytes, words);
  Append16(bytes, 0);
  Append16(bytes, 2);  // object slots
  // The longest record is the pen's, with 8 words. Adding a longer one means raising this number.
  Append16(bytes, 8);  // largest record
  Append16(bytes, 0);
  Append16(bytes, 0);
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

// The 22-byte placeable header with a box and units per inch, then body.
std::vector<BYTE> Placeable(int left, int top, int right, int bottom, int inch, const std::vector<BYTE>& body) {
  // The key is stored low byte first and reads back as 0x9AC6CDD7. After it come a two-byte
  // handle, five 16-bit values and six more bytes: 4 + 2 + 10 + 6 = 22.
  std::vector<BYTE> bytes = {0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00};
  for (int value : {left, top, right, bottom, inch}) Append16(bytes, value);
  bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});  // reserved, checksum (not read)
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// An enhanced metafile with the given frame (0.01 mm), filled red.
HENHMETAFILE RedEmf(LONG frameWidth, LONG frameHeight) {
  const RECT frame{0, 0, frameWidth, frameHeight};
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  // The frame is turned into pixels at 96 dpi with 2540 hundredths of a millimetre to the inch,
  // rounding down: 5000 x 2500 gives 188 x 94 pixels.
  const int width = static_cast<int>(frameWidth * 96 / 2540);
  const int height = static_cast<int>(frameHeight * 96 / 2540);
  CDC::FromHandle(dc)->FillSolidRect(0, 0, width, height, kRed);
  // Closing ends the recording DC and yields the metafile handle. The caller owns it and must
  // delete it or pass it to a picture.
  return CloseEnhMetaFile(dc);
}

std::vector<BYTE> Bits(HENHMETAFILE metafile) {
  // The first call has no buffer and returns the size needed; the second fills the vector. The
  // bytes are a copy, so they stay valid after the handle is deleted.
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

class TempFiles {
 public:
  // Files are removed when the object goes, so it has to outlive the loads that use its paths.
  ~TempFiles() {
    for (const std::string& path : m_Paths) std::remove(path.c_str());
  }
  std::string Write(const std::vector<BYTE>& bytes) {
    // The number of files written so far keeps names apart within one object. Two objects alive
    // together would produce the same names, so a test uses a single one.
    std::string path = testing::TempDir() + "vector_picture_" + std::to_string(m_Paths.size()) + ".bin";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    m_Paths.push_back(path);
    return path;
  }

 private:
  std::vector<std::string> m_Paths;
};

// A vector picture on a page at 96 dpi (0.4 pixels per unit at scale 1)
// drawing on a raster DC of 240 x 140 pixels or on a recording DC.
struct PictureScene {
  explicit PictureScene(bool recording = false) {
    // The dpi is fixed so that the pixel positions expected below do not depend on the machine's
    // screen.
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.context.UpdateScale();
    picture = page.root.Add<CVectorPictureObject>();
    dc.Attach(recording ? CreateRecordingDC(240, 140, 96) : CreateRasterDC(240, 140, kWhite));
    auto owned = std::make_unique<CGdiOutputDevice>(&dc);
    // The context takes ownership of the device; this plain pointer stays behind so that tests can
    // set m_PrintingMark on it.
    device = owned.get();
    page.context.SetOutputDevice(std::move(owned));
    // The repaint area is made huge so that a picture is not skipped for lying outside it. One
    // test narrows it later to see that refusal.
    page.context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
  }
  // Members are destroyed in reverse order, so dc goes before page. Dropping the device here,
  // while dc still exists, keeps the context from holding a device that points to a destroyed DC.
  ~PictureScene() { page.context.SetOutputDevice(nullptr); }
  PictureScene(const PictureScene&) = delete;
  PictureScene& operator=(const PictureScene&) = delete;

  void SetScale(double scale) {
    page.drawing.scale.SetDouble(scale);
    page.context.UpdateScale();
  }
  // The box from page (0, 0) to (width, height), upright.
  void PlaceBox(double width, double height) {
    // The local pin and the page origin both get the centre of the box, which makes local and page
    // coordinates equal. A box of 250 x 100 then covers 250 * 0.4 = 100 by 40 pixels.
    for (auto [cell, value] : {std::pair{&picture->m_Cells.Width, width}, {&picture->m_Cells.Height, height},
                               {&picture->m_Cells.LocPinX, width / 2}, {&picture->m_Cells.LocPinY, height / 2},
                               {&picture->m_Cells.OriginX, width / 2}, {&picture->m_Cells.OriginY, height / 2}}) {
      cell->ClearFormula();
      cell->SetDouble(value);
    }
    // The child offset is the page origin minus the local pin turned around: the local corner lies
    // half the size away from the pin. It is set by hand along with the extent because the cells
    // are written directly.
    picture->SetChildOffset(-width / 2, -height / 2);
    picture->m_ExtentRect = CDoubleRect(0, width, 0, height);
  }

  mapobject_kinds::KindsPage page;
  CVectorPictureObject* picture = nullptr;
  CDC dc;
  CGdiOutputDevice* device = nullptr;
};

TEST(VectorPictureConstruction, StartsEmptyWithRotationAndFlipsLocked) {
  CVectorPictureObject picture;
  EXPECT_TRUE(picture.IsEmpty());
  EXPECT_EQ(picture.GetType(), 7);
  EXPECT_EQ(picture.GetDblClickAction(), 1);
  // Masking with the three bits first means other protection bits cannot affect the comparison.
  EXPECT_EQ(picture.m_Protection & (LockRotate | LockFlipX | LockFlipY), LockRotate | LockFlipX | LockFlipY);
  EXPECT_EQ(picture.m_Protection & (LockWidth | LockHeight | LockAspect), 0) << "resizing stays free";
}

TEST(VectorPictureWmf, PlaceableHeaderGivesTheSizeWhateverTheScale) {
  TempFiles files;
  const std::string path = files.Write(Placeable(0, 0, 1440, 720, 1440, RedSquareWmf()));
  // At 1440 units to the inch, 1440 units are 254 tenths of a millimetre and 720 are 127. The same
  // numbers are expected at scale 2, unlike an enhanced metafile, whose size follows the drawing
  // scale.
  for (double scale : {1.0, 2.0}) {
    PictureScene scene;
    scene.SetScale(scale);
    ASSERT_NE(scene.picture->LoadWmfFile(path.c_str()), 0) << scale;
    EXPECT_FALSE(scene.picture->IsEmpty());
    EXPECT_DOUBLE_EQ(scene.picture->m_Cells.Width.GetValue(), 254.0) << scale;
    EXPECT_DOUBLE_EQ(scene.picture->m_Cells.Height.GetValue(), 127.0) << scale;
    EXPECT_EQ(scene.picture->m_Header.key, 0x9AC6CDD7u);
    EXPECT_EQ(scene.picture->m_Header.right, 1440);
    EXPECT_EQ(scene.picture->m_Header.bottom, 720);
    EXPECT_EQ(scene.picture->m_Header.inch, 1440);
  }
}

TEST(VectorPictureWmf, WithoutUsablePlaceableHeaderTheSizeIsFiniteAndFromTheWindowExtent) {
  // 24 units of window extent at the screen's 96 dpi are 63.5 tenths of a mm.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    double size;
  } cases[] = {
      {"no placeable header", RedSquareWmf(), 63.5},
      {"inch field 0", Placeable(0, 0, 1440, 720, 0, RedSquareWmf()), 63.5},
      {"no window extent either", RedSquareWmf(false), 2.0},  // the scale value
  };
  for (const auto& c : cases) {
    PictureScene scene;
    // A scale other than 1 tells the cases apart: 63.5 stays unscaled, while the file with no size
    // at all gets the scale, 2, for both sides.
    scene.SetScale(2.0);
    CMemFile file(const_cast<BYTE*>(c.bytes.data()), static_cast<UINT>(c.bytes.size()));
    // The type check and the load use the same file object with no seek between them, so the check
    // must not leave the file in a state that spoils the load.
    EXPECT_EQ(scene.picture->IsWindowsMetafile(&file), 1) << c.name;
    ASSERT_EQ(scene.picture->ReadWmf(&file), 1) << c.name;
    const double width = scene.picture->m_Cells.Width.GetValue();
    const double height = scene.picture->m_Cells.Height.GetValue();
    EXPECT_TRUE(std::isfinite(width) && std::isfinite(height)) << c.name;
    EXPECT_DOUBLE_EQ(width, c.size) << c.name;
    EXPECT_DOUBLE_EQ(height, c.size) << c.name;
  }
  PictureScene scene;
  const std::vector<BYTE> bare = RedSquareWmf();
  CMemFile file(const_cast<BYTE*>(bare.data()), static_cast<UINT>(bare.size()));
  // A value is planted first so that the zero found afterwards proves that loading cleared the
  // record.
  scene.picture->m_Header.inch = 7;
  ASSERT_EQ(scene.picture->ReadWmf(&file), 1);
  EXPECT_EQ(scene.picture->m_Header.key, 0u) << "a file without the key leaves the header record zero";
  EXPECT_EQ(scene.picture->m_Header.inch, 0);
}

TEST(VectorPictureWmf, RefusedFilesLeaveThePictureAsItWas) {
  std::vector<BYTE> typeThree = RedSquareWmf();
  // Byte 0 is the low byte of the type field, and byte 5 below is the high byte of the version,
  // which turns 0x0300 into 0x0200.
  typeThree[0] = 3;
  std::vector<BYTE> badVersion = RedSquareWmf();
  badVersion[5] = 0x02;
  const std::vector<BYTE> good = Placeable(0, 0, 1440, 720, 1440, RedSquareWmf());
  // The cuts sit one byte below a limit: 21 of the 22 placeable bytes, and 39 of the 22 + 18 = 40
  // that both headers need. The last case passes the type check and is refused later, so the old
  // picture has to survive until a new handle really exists.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    int isWindowsMetafile;
  } cases[] = {
      {"empty", {}, 0},
      {"key only", {0xD7, 0xCD, 0xC6, 0x9A}, 0},
      {"key, 21 bytes", std::vector<BYTE>(good.begin(), good.begin() + 21), 0},
      {"placeable header, metafile header cut short", std::vector<BYTE>(good.begin(), good.begin() + 39), 0},
      {"type 3", typeThree, 0},
      {"header the drawing layer does not accept", badVersion, 1},
  };
  for (const auto& c : cases) {
    PictureScene scene;
    CMemFile goodFile(const_cast<BYTE*>(good.data()), static_cast<UINT>(good.size()));
    // A good picture is loaded first, so that a refusal has a handle, a header and a size it could
    // damage.
    ASSERT_EQ(scene.picture->ReadWmf(&goodFile), 1);
    const HENHMETAFILE before = scene.picture->m_Metafile;
    const int liveBefore = CountLiveEnhMetaFiles();
    std::vector<BYTE> bytes = c.bytes;
    // An empty vector may return a null data pointer; reserving one byte gives the empty case a
    // real address with size 0.
    bytes.reserve(1);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_EQ(scene.picture->IsWindowsMetafile(&file), c.isWindowsMetafile) << c.name;
    EXPECT_EQ(scene.picture->ReadWmf(&file), 0) << c.name;
    EXPECT_EQ(scene.picture->m_Metafile, before) << c.name;
    EXPECT_EQ(scene.picture->m_Header.inch, 1440) << c.name;
    EXPECT_DOUBLE_EQ(scene.picture->m_Cells.Width.GetValue(), 254.0) << c.name;
    // The count shows that a refused load neither leaks a new handle nor deletes the old one.
    EXPECT_EQ(CountLiveEnhMetaFiles(), liveBefore) << c.name;
  }
  CVectorPictureObject picture;
  // A missing file is answered with 0 here, whereas LoadEmfFile throws in the same situation.
  EXPECT_EQ(picture.LoadWmfFile("/nonexistent/picture.wmf"), 0);
}

// A memory file that keeps the largest read asked of it.
class ReadCountingFile : public CMemFile {
 public:
  ReadCountingFile(BYTE* buffer, UINT size) : CMemFile(buffer, size) {}
  UINT Read(void* buffer, UINT count) override {
    // The count requested is recorded, not the count delivered, because an oversized request would
    // otherwise be hidden by the short read at the end of the file.
    largestRead = std::max(largestRead, count);
    return CMemFile::Read(buffer, count);
  }
  UINT largestRead = 0;
};

TEST(VectorPictureWmf, SizeFieldIsOnlyReadAsFarAsTheFileGoes) {
  // The header claims 2^31 - 1 words; only the bytes present are asked for.
  std::vector<BYTE> bytes = Placeable(0, 0, 1440, 720, 1440, RedSquareWmf());
  // The size field starts at byte 6 of the metafile header, which itself follows the 22 placeable
  // bytes. The four bytes spell 0x7FFFFFFF, low byte first; doubled into bytes, that no longer
  // fits a signed 32-bit number.
  bytes[22 + 6] = 0xFF;
  bytes[22 + 7] = 0xFF;
  bytes[22 + 8] = 0xFF;
  bytes[22 + 9] = 0x7F;
  PictureScene scene;
  ReadCountingFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  EXPECT_EQ(scene.picture->ReadWmf(&file), 1);
  EXPECT_FALSE(scene.picture->IsEmpty());
  // The largest request is everything after the placeable header: 18 header bytes and 76 bytes of
  // records, 94 in all.
  EXPECT_EQ(file.largestRead, bytes.size() - 22);
}

TEST(VectorPictureEmf, FrameGivesTheSizeAtTheDrawingScale) {
  TempFiles files;
  HENHMETAFILE source = RedEmf(5000, 2500);
  const std::string path = files.Write(Bits(source));
  // The bytes are already in the file, so the source handle can go before any picture loads it.
  DeleteEnhMetaFile(source);
  // The frame's 5000 hundredths of a millimetre are 500 tenths, multiplied by the drawing scale:
  // 500 at scale 1 and 1000 at scale 2.
  const struct {
    double scale, width, height;
  } cases[] = {{1.0, 500.0, 250.0}, {2.0, 1000.0, 500.0}};
  for (const auto& c : cases) {
    PictureScene scene;
    scene.SetScale(c.scale);
    scene.picture->m_Header.inch = 1440;
    EXPECT_EQ(scene.picture->LoadEmfFile(path.c_str()), 1);
    EXPECT_DOUBLE_EQ(scene.picture->m_Cells.Width.GetValue(), c.width) << c.scale;
    EXPECT_DOUBLE_EQ(scene.picture->m_Cells.Height.GetValue(), c.height) << c.scale;
    EXPECT_EQ(scene.picture->m_Header.inch, 0) << "an enhanced metafile clears the placeable header";
  }
}

TEST(VectorPictureEmf, UnreadableFileThrowsZeroAndKeepsThePicture) {
  TempFiles files;
  const std::string notAMetafile = files.Write({'n', 'o', 't', ' ', 'e', 'm', 'f'});
  PictureScene scene;
  HENHMETAFILE held = RedEmf(5000, 2500);
  ASSERT_EQ(scene.picture->SetMetafile(held), 1);
  for (const std::string& path : {notAMetafile, std::string("/nonexistent/picture.emf")}) {
    // Failure is reported by throwing the int 0, so the handler catches int. Reaching the line
    // after the call means nothing was thrown, which is recorded as a failure.
    try {
      scene.picture->LoadEmfFile(path.c_str());
      ADD_FAILURE() << path << " loaded";
    } catch (int thrown) {
      EXPECT_EQ(thrown, 0);
    }
    // The picture owns the handle since SetMetafile; held serves here just to compare identity,
    // and the test must not delete it.
    EXPECT_EQ(scene.picture->m_Metafile, held) << path;
    EXPECT_DOUBLE_EQ(scene.picture->m_Cells.Width.GetValue(), 500.0) << path;
  }
}

TEST(VectorPictureHandles, ReplacedHandlesAreReleasedAndTheDestructorReleasesTheLast) {
  // Handles are counted against this starting number, so metafiles left alive elsewhere do not
  // disturb the test.
  const int live = CountLiveEnhMetaFiles();
  const std::vector<BYTE> wmf = RedSquareWmf();
  {
    PictureScene scene;
    CVectorPictureObject& picture = *scene.picture;
    EXPECT_EQ(picture.SetMetafile(RedEmf(1000, 1000)), 1);
    // The second handle replaces the first, which must be deleted at that moment: the count stays
    // one above the start. The width follows the new frame, 2000 hundredths or 200 tenths.
    EXPECT_EQ(picture.SetMetafile(RedEmf(2000, 1000)), 1);
    EXPECT_DOUBLE_EQ(picture.m_Cells.Width.GetValue(), 200.0);
    EXPECT_EQ(CountLiveEnhMetaFiles(), live + 1);
    picture.AttachMetafile(RedEmf(1000, 1000));
    EXPECT_DOUBLE_EQ(picture.m_Cells.Width.GetValue(), 200.0) << "attaching keeps the box";
    // Passing the held handle back must not delete it first, or the picture would keep a dead
    // handle. Both ways of setting a metafile are tried.
    picture.AttachMetafile(picture.m_Metafile);
    picture.SetMetafile(picture.m_Metafile);
    EXPECT_EQ(CountLiveEnhMetaFiles(), live + 1);
    EXPECT_FALSE(picture.IsEmpty()) << "taking over the held handle again keeps it";
    CMemFile file(const_cast<BYTE*>(wmf.data()), static_cast<UINT>(wmf.size()));
    ASSERT_EQ(picture.ReadWmf(&file), 1);
    // Loading a Windows metafile also leaves one enhanced metafile behind, in place of the one
    // held before.
    EXPECT_EQ(CountLiveEnhMetaFiles(), live + 1);
    picture.Clear();
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(CountLiveEnhMetaFiles(), live);
    // A last handle is set so that the destructor has something to release when the block ends.
    picture.SetMetafile(RedEmf(1000, 1000));
  }
  EXPECT_EQ(CountLiveEnhMetaFiles(), live);
}

TEST(VectorPictureCopy, CopyHasItsOwnMetafileWithTheSameRecordsAndHeader) {
  PictureScene scene;
  // The box starts at (10, 20) instead of zero, so that a lost left or top field would show in the
  // header comparison.
  const std::vector<BYTE> bytes = Placeable(10, 20, 1450, 740, 1440, RedSquareWmf());
  CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  ASSERT_EQ(scene.picture->ReadWmf(&file), 1);
  const int live = CountLiveEnhMetaFiles();

  CMapObject* clone = scene.picture->Clone();
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<CVectorPictureObject*>(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->m_Metafile, scene.picture->m_Metafile);
  // The handles must differ, so equality is judged by the recorded bytes.
  EXPECT_EQ(Bits(copy->m_Metafile), Bits(scene.picture->m_Metafile));
  EXPECT_EQ(std::memcmp(&copy->m_Header, &scene.picture->m_Header, sizeof(PlacementHeader)), 0);
  EXPECT_EQ(CountLiveEnhMetaFiles(), live + 1);
  // The records are taken before the original's metafile is deleted, to have something to compare
  // with afterwards.
  const std::vector<BYTE> records = Bits(copy->m_Metafile);
  scene.picture->DeleteMetafile();
  EXPECT_EQ(Bits(copy->m_Metafile), records) << "the copy outlives the original's metafile";
  delete clone;
  // The count went to live + 1 with the clone, back to live when the original's metafile was
  // deleted, and to live - 1 with the clone gone.
  EXPECT_EQ(CountLiveEnhMetaFiles(), live - 1);
}

TEST(VectorPictureCopy, MetafileThatCannotBeCopiedMakesCloneAnswerNull) {
  PictureScene scene;
  HENHMETAFILE gone = RedEmf(1000, 1000);
  scene.picture->AttachMetafile(gone);
  DeleteEnhMetaFile(gone);  // behind the picture's back: no copy can be made
  const int live = CountLiveEnhMetaFiles();
  EXPECT_EQ(scene.picture->Clone(), nullptr);
  // The unchanged count shows that the failed clone left no handle behind.
  EXPECT_EQ(CountLiveEnhMetaFiles(), live);
  // The handle is already deleted, so it is cleared here to keep the picture's destructor from
  // deleting it a second time.
  scene.picture->m_Metafile = nullptr;

  CVectorPictureObject empty;
  std::unique_ptr<CMapObject> copy(empty.Clone());
  ASSERT_NE(copy, nullptr) << "an empty picture copies as an empty one";
  EXPECT_TRUE(static_cast<CVectorPictureObject*>(copy.get())->IsEmpty());
}

TEST(VectorPictureAlign, PlacesTheSizeInTheRectangle) {
  const RECT box{10, 20, 110, 80};  // 100 x 60
  // Modes 1 to 9 run left, centre, right through the top, middle and bottom rows, and the other
  // modes shown except 11 fill the box. For 41 x 31 in mode 5 the spare room is 59 x 29, whose
  // halves become 29 and 14. Mode 11 keeps proportions: 40 x 40 grows by 60 / 40 = 1.5 to 60 x 60
  // and is centred, while 200 x 40 shrinks by half to 100 x 20.
  const struct {
    int mode;
    SIZE size;
    RECT expected;
  } cases[] = {
      {1, {40, 30}, {10, 20, 50, 50}},   {2, {40, 30}, {40, 20, 80, 50}},   {3, {40, 30}, {70, 20, 110, 50}},
      {4, {40, 30}, {10, 35, 50, 65}},   {5, {40, 30}, {40, 35, 80, 65}},   {6, {40, 30}, {70, 35, 110, 65}},
      {7, {40, 30}, {10, 50, 50, 80}},   {8, {40, 30}, {40, 50, 80, 80}},   {9, {40, 30}, {70, 50, 110, 80}},
      {10, {40, 30}, box},               {-1, {40, 30}, box},               {12, {500, 500}, box},
      {5, {41, 31}, {39, 34, 80, 65}},   // halves round toward zero
      {1, {300, 200}, box},              // never outside the rectangle
      {5, {300, 200}, box},
      {11, {40, 40}, {30, 20, 90, 80}},  // taller than the box: width fitted
      {11, {200, 40}, {10, 40, 110, 60}},
  };
  for (const auto& c : cases) {
    // AlignRect changes the rectangle in place, so a fresh copy of the box is needed for each
    // case.
    RECT rect = box;
    CVectorPictureObject::AlignRect(&rect, &c.size, c.mode);
    EXPECT_EQ(rect.left, c.expected.left) << "mode " << c.mode;
    EXPECT_EQ(rect.top, c.expected.top) << "mode " << c.mode;
    EXPECT_EQ(rect.right, c.expected.right) << "mode " << c.mode;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << "mode " << c.mode;
  }
}

std::vector<BYTE> ReadFixture(const char* name) {
  std::ifstream in(treepaths::TestData() + "/metafiles/" + name, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error, so the caller has to check
  // for that.
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels of a picture drawn into the device box (0, 0) - (100, 40).
struct Probe {
  int x, y;
  COLORREF color;
};
void ExpectPixels(CDC& dc, std::initializer_list<Probe> probes, const char* what) {
  for (const Probe& p : probes) EXPECT_EQ(dc.GetPixel(p.x, p.y), p.color) << what << " at " << p.x << "," << p.y;
}

TEST(VectorPictureDraw, EnhancedMetafileFillsTheBoxOnEveryDeviceButMetafileOutput) {
  // Mark 3 is left out because it takes the path through a Windows metafile in output mode 0,
  // which has its own test below.
  for (int kind : {1, 2, 5}) {
    PictureScene scene;
    scene.picture->AttachMetafile(RedEmf(5000, 2500));
    scene.PlaceBox(250, 100);  // 100 x 40 pixels
    scene.device->m_PrintingMark = kind;
    EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE) << kind;
    // The 2:1 frame is stretched to the 100 x 40 box. The red probes sit near two opposite corners
    // and in the middle, and the white ones lie 2 pixels past the right and bottom edges.
    ExpectPixels(scene.dc, {{1, 1, kRed}, {50, 20, kRed}, {98, 38, kRed}, {102, 20, kWhite}, {50, 42, kWhite}},
                 "upright");
  }
}

TEST(VectorPictureDraw, TurnedPictureIsPlayedUprightBetweenItsTurnedCorners) {
  PictureScene scene;
  scene.picture->AttachMetafile(RedEmf(5000, 2500));
  scene.PlaceBox(250, 100);
  scene.picture->m_Cells.Angle.SetFormula("=90deg");
  // The arc cosine of 0 is pi/2, the angle in radians that matches the formula. It is stored after
  // the formula so that the cell holds both.
  scene.picture->m_Cells.Angle.SetDouble(std::acos(0.0));
  EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE);
  // Corners (0, 0) and (W, H) turned about the pin at (50, 20) span
  // x 30..70 and y -30..70 on the device.
  ExpectPixels(scene.dc, {{50, 60, kRed}, {32, 5, kRed}, {68, 65, kRed}, {10, 20, kWhite}, {90, 20, kWhite}},
               "turned");
}

TEST(VectorPictureDraw, NothingIsDrawnWhileEditedOrWithoutAMetafile) {
  PictureScene scene;
  scene.PlaceBox(250, 100);
  // TRUE here means the draw step was passed, not that anything was painted; the pixel check below
  // confirms the white background.
  EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE) << "an empty picture draws nothing and says so";
  scene.picture->AttachMetafile(RedEmf(5000, 2500));
  scene.picture->SetGeometryEditMode(5);
  EXPECT_EQ(scene.picture->IsVisibleInView(), FALSE);
  ExpectPixels(scene.dc, {{50, 20, kWhite}}, "edited or empty");
  // Edit mode is ended before the repaint area is moved, so that the second FALSE can come from
  // the area alone.
  scene.picture->SetGeometryEditMode(-1);
  scene.page.context.m_DirtyRect = CDoubleRect(1000, 2000, 1000, 2000);
  EXPECT_EQ(scene.picture->IsVisibleInView(), FALSE) << "outside the repaint area";
}

TEST(VectorPictureDraw, MetafileOutputInModeZeroReceivesAWindowsMetafile) {
  // The counts are taken before the block and compared after it, when the scene with its DC and
  // picture is gone. A difference would point to a handle left over from the conversion.
  const int liveEnhanced = CountLiveEnhMetaFiles();
  const int liveWindows = CountLiveMetaFiles();
  const int liveDcs = gdi::CountLiveDcs();
  const int liveObjects = gdi::CountLiveObjects();
  {
    PictureScene scene;
    scene.picture->AttachMetafile(RedEmf(5000, 2500));
    scene.PlaceBox(250, 100);
    scene.device->m_PrintingMark = 3;
    EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE);
    ExpectPixels(scene.dc, {{1, 1, kRed}, {50, 20, kRed}, {98, 38, kRed}, {102, 20, kWhite}, {50, 42, kWhite}},
                 "through a Windows metafile");
  }
  EXPECT_EQ(CountLiveEnhMetaFiles(), liveEnhanced);
  EXPECT_EQ(CountLiveMetaFiles(), liveWindows);
  EXPECT_EQ(gdi::CountLiveDcs(), liveDcs);
  EXPECT_EQ(gdi::CountLiveObjects(), liveObjects);

  // The Windows metafile sets its own window; played directly, nothing does.
  const struct {
    int kind, outputMode;
    bool windowsMetafile;
  } cases[] = {{3, 0, true}, {3, 1, false}, {1, 0, false}, {2, 0, false}};
  for (const auto& c : cases) {
    PictureScene scene(true);
    scene.picture->AttachMetafile(RedEmf(5000, 2500));
    scene.PlaceBox(250, 100);
    scene.device->m_PrintingMark = c.kind;
    scene.page.context.SetOutputMode(c.outputMode);
    // Calls recorded during setup are thrown away so that a window extent found below comes from
    // drawing the picture.
    ClearRecordedCalls(scene.dc.m_hDC);
    EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE);
    const std::vector<std::string> calls = GetRecordedCalls(scene.dc.m_hDC);
    // Searching backwards from position 0 can match just at the start of the text, so this tests
    // for a prefix whatever the arguments are.
    const bool setsWindow = std::any_of(calls.begin(), calls.end(),
                                        [](const std::string& call) { return call.rfind("SetWindowExt(", 0) == 0; });
    EXPECT_EQ(setsWindow, c.windowsMetafile) << "kind " << c.kind << " mode " << c.outputMode;
  }
}

TEST(VectorPictureDraw, WindowsMetafileShowsItsWholeWindowInTheBox) {
  PictureScene scene;
  const std::vector<BYTE> bytes = RedSquareWmf();
  CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  ASSERT_EQ(scene.picture->ReadWmf(&file), 1);
  scene.PlaceBox(250, 100);
  // The 24-unit window fills 100 x 40 pixels, so the square runs from 6 * 100 / 24 = 25 across and
  // 10 down. Ending at unit 17 puts its right edge near 70 and its bottom edge near 28, which is
  // why the red probe stops at (68, 26).
  EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE);
  // The square covers the middle half of the 24-unit window each way (its
  // right and bottom edges end a unit early without a pen).
  ExpectPixels(scene.dc, {{50, 20, kRed}, {28, 12, kRed}, {68, 26, kRed}, {20, 20, kWhite}, {50, 5, kWhite},
                          {80, 35, kWhite}},
               "window");
}

// A picture of 254 x 127 units loaded at page (127, 63.5), so that local
// and page coordinates agree.
struct LoadedPicture : PictureScene {
  LoadedPicture() {
    // The pin is placed at half the expected size, 254 / 2 and 127 / 2, before loading, so the
    // sized box covers page (0, 0) to (254, 127). The bytes member is initialised before this body
    // runs, although it is declared below it.
    picture->SetPosition(127, 63.5);
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    picture->ReadWmf(&file);
  }
  std::vector<BYTE> bytes = Placeable(0, 0, 1440, 720, 1440, RedSquareWmf());
};

TEST(VectorPictureBox, ResizeHandlesFollowToolsAndLocks) {
  // Handle 4 is the corner at (254, 127), handle 1 the middle of the left side and handle 3 the
  // middle of the top. A distance of 4.9 hits and exactly 5 misses. A side handle needs its own
  // dimension unlocked, a corner needs both, so locking the height leaves handle 1 usable but not
  // 3 or 4.
  const struct {
    const char* name;
    double x, y;
    int tool, locks, handle;
  } cases[] = {
      {"4.9 right of handle 4", 258.9, 127, 0, 0, 4},
      {"5 right of handle 4", 259, 127, 0, 0, -1},
      {"resize tool", 0, 63.5, 19, 0, 1},
      {"rotate tool", 0, 63.5, 1, 0, -1},
      {"height locked: side", 0, 63.5, 0, LockHeight, 1},
      {"height locked: corner", 254, 127, 0, LockHeight, -1},
      {"height locked: top middle", 127, 127, 0, LockHeight, -1},
      {"width locked: top middle", 127, 127, 0, LockWidth, 3},
      {"both locked", 127, 127, 0, LockWidth | LockHeight, -1},
      {"aspect and width locked", 127, 127, 0, LockAspect | LockWidth, -1},
  };
  for (const auto& c : cases) {
    LoadedPicture scene;
    scene.page.context.m_Tool = c.tool;
    // The locks are added to those the picture starts with, which cover rotation and flips.
    scene.picture->m_Protection |= c.locks;
    // Both slots start at -1, which no expected hit uses, so a hit that fails to fill them is
    // noticed.
    int result[2] = {-1, -1};
    const int found = scene.picture->HitTestResizeHandle(c.x, c.y, result, 0, 1);
    EXPECT_EQ(found, c.handle >= 0 ? 1 : 0) << c.name;
    if (c.handle >= 0) {
      EXPECT_EQ(result[0], c.handle) << c.name;
      EXPECT_EQ(result[1], HIT_RESIZE_HANDLE) << c.name;
      // A hit is also remembered in the picture itself, where the index must agree with the one
      // written to result.
      EXPECT_EQ(scene.picture->GetHitIndex(), c.handle) << c.name;
    }
  }
  LoadedPicture scene;
  // The point tested next belongs to handle 4, yet switching off handle 0 is enough to lose it.
  scene.picture->m_ShapePoints.ElementAt(0).InUse = 0;
  int result[2] = {-1, -1};
  EXPECT_EQ(scene.picture->HitTestResizeHandle(254, 127, result, 0, 1), 0) << "a hidden handle 0 hides them all";
}

TEST(VectorPictureBox, BoundsAndRectangleSelectionCoverTheBox) {
  LoadedPicture scene;
  EXPECT_DOUBLE_EQ(scene.picture->m_BoundsCorner1.x, 0.0);
  EXPECT_DOUBLE_EQ(scene.picture->m_BoundsCorner1.y, 0.0);
  EXPECT_DOUBLE_EQ(scene.picture->m_BoundsCorner2.x, 254.0);
  EXPECT_DOUBLE_EQ(scene.picture->m_BoundsCorner2.y, 127.0);
  // The point lies outside the box, so a selection must come from the rectangle. That one starts
  // at x 254, exactly the box's right edge, and half a unit further on it no longer touches.
  const CDoublePoint point(300, 20);
  scene.page.context.m_HitRect = CDoubleRect(254, 400, 20, 50);
  EXPECT_EQ(scene.picture->HitTestBounds(&point, 1), scene.picture) << "a touching rectangle selects";
  scene.page.context.m_HitRect = CDoubleRect(254.5, 400, 20, 50);
  EXPECT_EQ(scene.picture->HitTestBounds(&point, 1), nullptr);
}

TEST(VectorPictureFixtures, MetafilesFromAnotherWriterLoadSizeAndPlay) {
  TempFiles files;
  // The first size is 2499 * 254 / 1200, about 528.96 tenths of a millimetre, and has no exact
  // binary form, hence the tolerance of 1e-9 below. The enhanced file is expected at 530 x 270.
  const struct {
    const char* name;
    bool windows;
    double width, height;
  } cases[] = {
      // Placeable box 2499 x 1249 at 1200 units per inch.
      {"shapes.wmf", true, 2499.0 * 254 / 1200, 1249.0 * 254 / 1200},
      // Frame 5299 x 2699 hundredths of a millimetre.
      {"shapes.emf", false, 530.0, 270.0},
  };
  for (const auto& c : cases) {
    const std::vector<BYTE> bytes = ReadFixture(c.name);
    // A missing fixture reads as no bytes; stopping here names it instead of failing later in a
    // loader.
    ASSERT_FALSE(bytes.empty()) << c.name;
    const std::string path = files.Write(bytes);
    PictureScene scene;
    if (c.windows) {
      ASSERT_EQ(scene.picture->LoadWmfFile(path.c_str()), 1) << c.name;
    } else {
      ASSERT_EQ(scene.picture->LoadEmfFile(path.c_str()), 1) << c.name;
    }
    EXPECT_NEAR(scene.picture->m_Cells.Width.GetValue(), c.width, 1e-9) << c.name;
    EXPECT_NEAR(scene.picture->m_Cells.Height.GetValue(), c.height, 1e-9) << c.name;
    scene.PlaceBox(500, 250);  // 200 x 100 pixels, the drawing's own size
    EXPECT_EQ(scene.picture->IsVisibleInView(), TRUE) << c.name;
    // The last probe, at x 215, lies past the picture's right edge at 200 but still on the
    // 240-pixel raster, so it would catch drawing that spills out of the box.
    ExpectPixels(scene.dc,
                 {{40, 30, RGB(255, 0, 0)},
                  {130, 35, RGB(0, 0, 255)},
                  {60, 80, RGB(0, 160, 0)},
                  {155, 82, RGB(0, 0, 0)},
                  {190, 10, kWhite},
                  {110, 65, kWhite},
                  {215, 50, kWhite}},
                 c.name);
  }
}

}  // namespace
